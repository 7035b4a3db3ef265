/*
 * Builds controls into a fixed array and lays them out again on every ImGui frame. Each add goes
 * through add(), which bounds the label and keeps a visible copy for ImGui. drawWidgets() clears
 * the per-frame event queue and rectangles, then walks the control tree from the top level in
 * creation order, recording each drawn control's rectangle and queueing value changes. Afterwards
 * takeEvent() and fire() write the live variables and call the callbacks outside the frame. Input
 * must be applied before NewFrame, drawWidgets must run between NewFrame and Render, and events
 * must be drained before the next drawWidgets.
 */
#include "PanelWindow.h"

#include <imgui.h>

#include <cstdio>
#include <cstring>

namespace {

constexpr float kDefaultTextWidth = 200.0f;  // pixels
constexpr float kBoxIndent = 8.0f;           // pixels, controls inside a box or rollout
constexpr float kBoxPadding = 4.0f;          // pixels, between a box's border and its controls

// Copies src into dst (size bytes), cut to fit and always terminated.
void copyBounded(char* dst, int size, const char* src) {
  // A size of 0 or less leaves dst untouched, so a text field with no live buffer (liveTextSize 0)
  // never receives text in fire().
  if (size <= 0) return;
  snprintf(dst, static_cast<size_t>(size), "%s", src != nullptr ? src : "");
}

// The label as ImGui shows it: ImGui hides everything from "##" on, so a
// blank goes between two '#' to keep the text visible as given.
void visibleLabel(char* dst, int size, const char* src) {
  // Example: "a##b" becomes "a# #b", so ImGui shows the whole label instead of just "a".
  int n = 0;
  for (const char* p = src; p != nullptr && *p != '\0' && n < size - 1; ++p) {
    if (*p == '#' && n > 0 && dst[n - 1] == '#') {
      // The blank, the '#' and the terminator need three bytes; with size 64 a blank is still
      // written at n = 61, but from n = 62 on the copy stops.
      if (n >= size - 2) break;
      dst[n++] = ' ';
    }
    dst[n++] = *p;
  }
  if (size > 0) dst[n] = '\0';
}

}  // namespace

PanelWindow::PanelWindow(const char* windowTitle, int px, int py) : x(px), y(py) {
  copyBounded(title, kPanelLabelSize, windowTitle);
  // The previously current context is restored at the end, so making a window does not switch
  // contexts; if none was current, the new one stays current.
  ImGuiContext* previous = ImGui::GetCurrentContext();
  context = ImGui::CreateContext();
  ImGui::SetCurrentContext(context);
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;  // no imgui.ini in the user's working directory
  io.LogFilename = nullptr;
  // These values hold only until a frame sets its own display size and time step.
  io.DisplaySize = ImVec2(400.0f, 900.0f);
  io.DeltaTime = 1.0f / 60.0f;
  // The font atlas must exist before the first frame, also without GL.
  unsigned char* pixels = nullptr;
  int w = 0, h = 0;
  io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
  ImGui::SetCurrentContext(previous != nullptr ? previous : context);
}

PanelWindow::~PanelWindow() {
  ImGui::DestroyContext(context);
}

// ---- building ----

int PanelWindow::add(int kind, int parent, const char* label, int id, PanelCallback cb) {
  if (controlCount >= kMaxControls) {
    fprintf(stderr, "PANEL FULL, NOT ADDED: %s\n", label != nullptr ? label : "");
    return -1;
  }
  // An index not yet added, including this control's own, falls back to the top level. A parent
  // therefore always precedes its children, and the recursive drawing cannot loop.
  if (parent < kPanelTopLevel || parent >= controlCount) parent = kPanelTopLevel;
  PanelControl& c = controls[controlCount];
  // Resets every field of a slot, so no state carries over from the default or from an earlier use
  // of the slot.
  c = PanelControl();
  c.kind = kind;
  c.parent = parent;
  copyBounded(c.label, kPanelLabelSize, label);
  visibleLabel(c.shown, kPanelLabelSize, c.label);
  c.id = id;
  c.callback = cb;
  return controlCount++;
}

int PanelWindow::addPanel(int parent, const char* panelTitle, bool embossed) {
  // Boxes get id -1 and no callback and never queue events.
  const int i = add(PANEL_BOX, parent, panelTitle, -1, nullptr);
  if (i >= 0) controls[i].embossed = embossed;
  return i;
}

int PanelWindow::addRollout(int parent, const char* rolloutTitle, bool open) {
  const int i = add(PANEL_ROLLOUT, parent, rolloutTitle, -1, nullptr);
  // ImGui applies DefaultOpen only the first time it sees the header; after that ImGui's own state
  // decides whether the rollout is open.
  if (i >= 0) controls[i].selected = open ? 1 : 0;  // open state at creation
  return i;
}

int PanelWindow::addCheckbox(int parent, const char* label, int* live, int id, PanelCallback cb) {
  const int i = add(PANEL_CHECKBOX, parent, label, id, cb);
  if (i >= 0) controls[i].live = live;
  return i;
}

int PanelWindow::addSeparator(int parent) {
  return add(PANEL_SEPARATOR, parent, "", -1, nullptr);
}

int PanelWindow::addEditText(int parent, const char* label, char* liveBuf, int bufSize, int id,
                             PanelCallback cb) {
  const int i = add(PANEL_EDIT_TEXT, parent, label, id, cb);
  if (i >= 0) {
    controls[i].liveText = liveBuf;
    // A missing buffer or a non-positive size is stored as 0, so fire() copies nothing and the
    // field falls back to kPanelTextSize.
    controls[i].liveTextSize = liveBuf != nullptr && bufSize > 0 ? bufSize : 0;
  }
  return i;
}

int PanelWindow::addButton(int parent, const char* label, int id, PanelCallback cb) {
  return add(PANEL_BUTTON, parent, label, id, cb);
}

int PanelWindow::addRadioGroup(int parent, int* live, int id, PanelCallback cb) {
  const int i = add(PANEL_RADIO_GROUP, parent, "", id, cb);
  if (i >= 0) controls[i].live = live;
  return i;
}

int PanelWindow::addReadout(int parent, const char* label, PanelTextSource source) {
  const int i = add(PANEL_READOUT, parent, label, -1, nullptr);
  if (i >= 0) controls[i].source = source;
  return i;
}

int PanelWindow::addRadioButton(int group, const char* label) {
  if (group < 0 || group >= controlCount || controls[group].kind != PANEL_RADIO_GROUP) {
    fprintf(stderr, "NO RADIO GROUP FOR %s\n", label != nullptr ? label : "");
    return -1;
  }
  // The entry carries the group's id, but changes are queued for the group's index, and findId
  // skips entries.
  const int i = add(PANEL_RADIO_BUTTON, group, label, controls[group].id, nullptr);
  // Example: the first entry added gets position 0, the second gets 1, and the group's count
  // becomes 2.
  if (i >= 0) controls[i].position = controls[group].entries++;
  return i;
}

void PanelWindow::setWidth(int control, int px) {
  if (control >= 0 && control < controlCount) controls[control].width = px;
}

void PanelWindow::syncLive() {
  for (int i = 0; i < controlCount; ++i) {
    PanelControl& c = controls[i];
    // Any nonzero value, for example 5, shows as checked.
    if (c.kind == PANEL_CHECKBOX && c.live != nullptr) c.checked = (*c.live != 0) ? 1 : 0;
    // The value is not clamped; a value that matches no position shows no entry as chosen.
    if (c.kind == PANEL_RADIO_GROUP && c.live != nullptr) c.selected = *c.live;
    if (c.kind == PANEL_EDIT_TEXT && c.liveText != nullptr) {
      // Example: a 1000-byte buffer reads 256 bytes; a 10-byte buffer reads 10 bytes and shows at
      // most 9 characters. With size 0 the field's text stays as it was.
      const int size = c.liveTextSize < kPanelTextSize ? c.liveTextSize : kPanelTextSize;
      char copy[kPanelTextSize];
      // The live buffer may be unterminated: read at most its size.
      memcpy(copy, c.liveText, static_cast<size_t>(size));
      copy[size > 0 ? size - 1 : 0] = '\0';
      copyBounded(c.text, size, copy);
    }
  }
}

// ---- frames ----

void PanelWindow::applyInput() {
  mouse.apply(ImGui::GetIO());
}

void PanelWindow::queueEvent(int control, int value) {
  // Changes beyond 32 in one frame are dropped, and their callbacks never run.
  if (eventCount >= kMaxEvents) return;  // more changes than one frame can make
  events[eventCount].control = control;
  events[eventCount].value = value;
  ++eventCount;
}

bool PanelWindow::takeEvent(PanelEvent* event) {
  // eventNext is reset only by drawWidgets(), so events can be taken once per frame.
  if (eventNext >= eventCount) return false;
  *event = events[eventNext++];
  return true;
}

void PanelWindow::fire(const PanelEvent& event) {
  if (event.control < 0 || event.control >= controlCount) return;
  PanelControl& c = controls[event.control];
  // The live variable is written before the callback runs, so the callback reads the new value.
  if ((c.kind == PANEL_CHECKBOX || c.kind == PANEL_RADIO_GROUP) && c.live != nullptr) {
    *c.live = event.value;
  }
  if (c.kind == PANEL_EDIT_TEXT && c.liveText != nullptr) {
    // The text is cut to the live buffer's size less the terminator.
    copyBounded(c.liveText, c.liveTextSize, c.text);
  }
  if (c.callback != nullptr) c.callback(c.id);
}

void PanelWindow::drawWidgets() {
  // Any events of the previous frame that were not yet taken are lost here.
  eventCount = 0;
  eventNext = 0;
  // Controls that are not drawn this frame, such as the children of a closed rollout, keep an
  // invalid rectangle.
  for (int i = 0; i < controlCount; ++i) controls[i].rect.valid = false;

  ImGui::SetNextWindowPos(ImVec2(0.0f, 0.0f));
  // AlwaysAutoResize fits the ImGui window to its controls, so its size is the content size that
  // PanelMaster gives the GLUT window.
  const ImGuiWindowFlags flags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_AlwaysAutoResize |
                                 ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings |
                                 ImGuiWindowFlags_NoBringToFrontOnFocus;
  ImGui::Begin(title, nullptr, flags);
  drawChildren(kPanelTopLevel);
  const ImVec2 size = ImGui::GetWindowSize();
  contentW = size.x;
  contentH = size.y;
  ImGui::End();
}

void PanelWindow::drawChildren(int parent) {
  for (int i = 0; i < controlCount; ++i) {
    if (controls[i].parent == parent) drawControl(i);
  }
}

void PanelWindow::drawControl(int index) {
  PanelControl& c = controls[index];
  // Two controls with the same label stay distinct in ImGui because their indexes differ.
  ImGui::PushID(index);  // ids need not be unique, indexes are
  bool hasRect = true;
  switch (c.kind) {
    case PANEL_BOX: {
      ImGui::BeginGroup();
      if (c.shown[0] != '\0') ImGui::TextUnformatted(c.shown);
      ImGui::Indent(kBoxIndent);
      drawChildren(index);
      ImGui::Unindent(kBoxIndent);
      ImGui::EndGroup();
      // The border is drawn after the group is laid out, since only then is the group's rectangle
      // known.
      if (c.embossed) {
        const ImVec2 a = ImGui::GetItemRectMin();
        const ImVec2 b = ImGui::GetItemRectMax();
        ImGui::GetWindowDrawList()->AddRect(ImVec2(a.x - kBoxPadding, a.y - kBoxPadding),
                                            ImVec2(b.x + kBoxPadding, b.y + kBoxPadding),
                                            ImGui::GetColorU32(ImGuiCol_Border));
        // The dummy adds space below the border, so the next control does not touch it.
        ImGui::Dummy(ImVec2(0.0f, kBoxPadding));
      }
      break;
    }
    case PANEL_ROLLOUT: {
      const ImGuiTreeNodeFlags open = c.selected != 0 ? ImGuiTreeNodeFlags_DefaultOpen : 0;
      const bool shown = ImGui::CollapsingHeader(c.shown, open);
      c.rect.x0 = ImGui::GetItemRectMin().x;
      c.rect.y0 = ImGui::GetItemRectMin().y;
      c.rect.x1 = ImGui::GetItemRectMax().x;
      c.rect.y1 = ImGui::GetItemRectMax().y;
      c.rect.valid = true;
      // The header's rectangle is taken before the children are drawn, because afterwards the last
      // item would be a child.
      hasRect = false;
      if (shown) {
        ImGui::Indent(kBoxIndent);
        drawChildren(index);
        ImGui::Unindent(kBoxIndent);
      }
      break;
    }
    case PANEL_CHECKBOX: {
      bool value = c.checked != 0;
      // Checkbox() returns true only on a click; only the shown state changes here, and the live
      // variable is written later by fire().
      if (ImGui::Checkbox(c.shown, &value)) {
        c.checked = value ? 1 : 0;
        queueEvent(index, c.checked);
      }
      break;
    }
    case PANEL_SEPARATOR:
      ImGui::Separator();
      break;
    case PANEL_EDIT_TEXT: {
      ImGui::AlignTextToFramePadding();
      ImGui::TextUnformatted(c.shown);
      ImGui::SameLine();
      ImGui::SetNextItemWidth(c.width > 0 ? static_cast<float>(c.width) : kDefaultTextWidth);
      // The field holds at most the live buffer's size less the terminator.
      int size = c.liveTextSize > 0 ? c.liveTextSize : kPanelTextSize;
      if (size > kPanelTextSize) size = kPanelTextSize;
      if (ImGui::InputText("##text", c.text, static_cast<size_t>(size),
                           ImGuiInputTextFlags_EnterReturnsTrue)) {
        c.enterHit = true;
      }
      if (ImGui::IsItemEdited()) c.edited = true;
      // Committed once when the field is left by Enter or after an edit.
      if (ImGui::IsItemDeactivated()) {
        if (c.enterHit || c.edited) queueEvent(index, 0);
        c.enterHit = false;
        c.edited = false;
      }
      break;
    }
    case PANEL_BUTTON:
      if (ImGui::Button(c.shown)) queueEvent(index, 0);
      break;
    case PANEL_READOUT:
      c.text[0] = '\0';
      if (c.source != nullptr) c.source(c.text, kPanelTextSize);
      c.text[kPanelTextSize - 1] = '\0';
      ImGui::AlignTextToFramePadding();
      ImGui::Text("%s %s", c.shown, c.text);
      break;
    case PANEL_RADIO_GROUP:
      drawRadioGroup(index);
      break;
    // Entries are skipped by drawChildren and drawn inside drawRadioGroup.
    case PANEL_RADIO_BUTTON:  // drawn by its group
    default:
      hasRect = false;
      break;
  }
  if (hasRect) {
    c.rect.x0 = ImGui::GetItemRectMin().x;
    c.rect.y0 = ImGui::GetItemRectMin().y;
    c.rect.x1 = ImGui::GetItemRectMax().x;
    c.rect.y1 = ImGui::GetItemRectMax().y;
    c.rect.valid = true;
  }
  ImGui::PopID();
}

void PanelWindow::drawRadioGroup(int index) {
  PanelControl& group = controls[index];
  ImGui::BeginGroup();
  // Entries always come after their group, because a group must exist before addRadioButton
  // accepts it.
  for (int i = index + 1; i < controlCount; ++i) {
    PanelControl& entry = controls[i];
    if (entry.kind != PANEL_RADIO_BUTTON || entry.parent != index) continue;
    ImGui::PushID(i);
    if (ImGui::RadioButton(entry.shown, group.selected == entry.position)) {
      group.selected = entry.position;
      queueEvent(index, entry.position);
    }
    entry.rect.x0 = ImGui::GetItemRectMin().x;
    entry.rect.y0 = ImGui::GetItemRectMin().y;
    entry.rect.x1 = ImGui::GetItemRectMax().x;
    entry.rect.y1 = ImGui::GetItemRectMax().y;
    entry.rect.valid = true;
    ImGui::PopID();
  }
  ImGui::EndGroup();
}

void PanelWindow::frame(const PanelInputState& input) {
  ImGuiContext* previous = ImGui::GetCurrentContext();
  ImGui::SetCurrentContext(context);
  ImGuiIO& io = ImGui::GetIO();
  io.DisplaySize = ImVec2(input.displayW, input.displayH);
  io.DeltaTime = 1.0f / 60.0f;
  applyInput();
  // A synthetic pointer overrides whatever the mouse queue applied just before, and it sets only
  // the left button.
  if (input.mouseX >= 0.0f && input.mouseY >= 0.0f) {
    io.MousePos = ImVec2(input.mouseX, input.mouseY);
    io.MouseDown[0] = input.leftDown;
  }
  ImGui::NewFrame();
  drawWidgets();
  ImGui::Render();
  PanelEvent event;
  while (takeEvent(&event)) fire(event);
  ImGui::SetCurrentContext(previous != nullptr ? previous : context);
}

// ---- state ----

PanelRect PanelWindow::controlRect(int index) const {
  // An index out of range gives an empty, invalid rectangle.
  if (index < 0 || index >= controlCount) return PanelRect();
  return controls[index].rect;
}

int PanelWindow::findId(int id) const {
  for (int i = 0; i < controlCount; ++i)
    if (controls[i].id == id && controls[i].kind != PANEL_RADIO_BUTTON) return i;
  return -1;
}

int PanelWindow::findLabel(int kind, const char* label) const {
  for (int i = 0; i < controlCount; ++i)
    if (controls[i].kind == kind && strcmp(controls[i].label, label) == 0) return i;
  return -1;
}

// A control-panel window: panels, rollouts, checkboxes, radio groups,
// buttons, text fields and readouts, laid out in creation order and drawn with Dear
// ImGui. Every control reports to its callback with the integer id it was given;
// checkboxes and radio groups write their new value into their live variable
// first, the text field copies its text into its live buffer first.
//
// This class only uses the ImGui core, so it also runs on a bare ImGui context
// without a window or GL (frame() below). PanelMaster puts it into a GLUT
// window of its own and drives it from the event loop.
//
// Controls are added once and never removed. Handles are control indexes;
// kPanelTopLevel stands for the window itself. An add beyond the capacity is
// reported and returns -1; a control added to the parent -1 afterwards lands
// at the top level.
#pragma once

#include "PanelControl.h"
#include "PanelMouseQueue.h"

struct ImGuiContext;

// Synthetic input of one frame, for driving a window without a display.
struct PanelInputState {
  // Pointer in pixels from the top-left corner, with the left button's state;
  // a negative position leaves the pointer to the window's mouse queue.
  float mouseX = -1.0f, mouseY = -1.0f;
  bool leftDown = false;
  float displayW = 1000.0f, displayH = 2000.0f;  // pixels of the layout space
};

// A value change reported by a control during a frame, handled after it.
struct PanelEvent {
  int control = -1;  // index of the control
  int value = 0;     // checkbox 0/1, radio position; unused otherwise
};

class PanelWindow {
 public:
  static constexpr int kMaxControls = 128;
  static constexpr int kMaxEvents = 32;  // per frame

  PanelWindow(const char* title, int x, int y);
  ~PanelWindow();
  PanelWindow(const PanelWindow&) = delete;
  PanelWindow& operator=(const PanelWindow&) = delete;

  // ---- building ----
  int addPanel(int parent, const char* title, bool embossed = true);
  int addRollout(int parent, const char* title, bool open = false);
  int addCheckbox(int parent, const char* label, int* live, int id, PanelCallback cb);
  int addSeparator(int parent);
  int addEditText(int parent, const char* label, char* liveBuf, int bufSize, int id,
                  PanelCallback cb);
  int addButton(int parent, const char* label, int id, PanelCallback cb);
  int addRadioGroup(int parent, int* live, int id, PanelCallback cb);
  // A line "<label> <value>" whose value source gives at every frame.
  int addReadout(int parent, const char* label, PanelTextSource source);
  // Adds an entry to a radio group; its position is the number of entries
  // added to the group before it.
  int addRadioButton(int group, const char* label);
  // Width of a text field in pixels.
  void setWidth(int control, int px);
  // The GLUT window that is made current for the callbacks and redisplayed
  // after them.
  void setMainGfxWindow(int glutWindowId) { mainWindowId = glutWindowId; }
  // Copies every live variable into the shown state once: checkboxes show
  // (live != 0), groups the entry at position live, the text field the live
  // text. The shown state is never written back from the program afterwards.
  void syncLive();

  // ---- frames ----
  // Hands queued pointer input to ImGui; call before ImGui's new frame.
  void applyInput();
  // Lays out the whole window for the current ImGui frame (between NewFrame
  // and Render) and queues the value changes the input caused.
  void drawWidgets();
  // Takes the next queued event; false when none is left.
  bool takeEvent(PanelEvent* event);
  // Writes the event's value into the control's live variable, then calls
  // the control's callback with its id.
  void fire(const PanelEvent& event);
  // One whole frame on this window's own ImGui context without a display:
  // input, layout, render, then every queued event is fired.
  void frame(const PanelInputState& input);

  // ---- state ----
  int count() const { return controlCount; }
  const PanelControl& control(int index) const { return controls[index]; }
  // Rectangle of a control in the last frame (invalid when it was hidden).
  PanelRect controlRect(int index) const;
  // First control index with this id, or -1.
  int findId(int id) const;
  // First control index of this kind with this label, or -1.
  int findLabel(int kind, const char* label) const;

  char title[kPanelLabelSize] = {};
  int x = 0, y = 0;               // pixels, screen position of the window
  int mainWindowId = 0;           // GLUT window of the main graphics, 0 = none
  int glutWindowId = 0;           // GLUT window of the panel, 0 = none
  float contentW = 0.0f;          // pixels, size of the laid-out controls
  float contentH = 0.0f;
  ImGuiContext* context = nullptr;  // this window's own ImGui context
  PanelMouseQueue mouse;            // pointer input waiting for the next frame

 private:
  int add(int kind, int parent, const char* label, int id, PanelCallback cb);
  void drawChildren(int parent);
  void drawControl(int index);
  void drawRadioGroup(int index);
  void queueEvent(int control, int value);

  PanelControl controls[kMaxControls];
  int controlCount = 0;
  PanelEvent events[kMaxEvents];
  int eventCount = 0;
  int eventNext = 0;
};

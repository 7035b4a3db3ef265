// panel_layout: where the controls of the "Control Panel" window lie, so that
// a test can click them with real X input.
//
//   panel_layout [--raw] [--frame-data] [--open ROLLOUT]...
//
// Builds the panel's controls as the program does for a data set (--raw: raw
// sensor data, with the "Create New Track" rollout; --frame-data: a saved
// frame track) on the window's own Dear ImGui context without a display, opens
// the named rollouts by clicking their headers in the order given, and prints
// the size the window takes to fit them, then one line per shown control:
//   size <width>x<height>
//   <kind> <x0> <y0> <x1> <y1> <label>
// kind is box, rollout, checkbox, separator, text, button, radio or readout; the
// rectangle is in pixels from the window's top-left corner. The layout is the
// one the program's window shows: the same library, font and style, with the
// window's top-left corner at pixel (0, 0).
#include <cmath>
#include <cstdio>
#include <cstring>

#include "PanelWindow.h"
#include "SessionSettings.h"
#include "ViewSettings.h"
#include "panelUI.h"

namespace {

const char* kindName(int kind) {
  switch (kind) {
    case PANEL_BOX: return "box";
    case PANEL_ROLLOUT: return "rollout";
    case PANEL_CHECKBOX: return "checkbox";
    case PANEL_SEPARATOR: return "separator";
    case PANEL_EDIT_TEXT: return "text";
    case PANEL_BUTTON: return "button";
    case PANEL_RADIO_BUTTON: return "radio";
    case PANEL_READOUT: return "readout";
    default: return nullptr;  // a radio group is listed by its entries
  }
}

// A few frames with the pointer in the window's corner padding: the layout
// and the recorded rectangles settle.
void settle(PanelWindow& win) {
  PanelInputState away;
  away.mouseX = 1.0f;
  away.mouseY = 1.0f;
  for (int i = 0; i < 3; ++i) win.frame(away);
}

// Hover, press and release on separate frames, as ImGui needs them.
void clickAt(PanelWindow& win, float x, float y) {
  PanelInputState in;
  in.mouseX = x;
  in.mouseY = y;
  win.frame(in);
  in.leftDown = true;
  win.frame(in);
  in.leftDown = false;
  win.frame(in);
}

void usage() {
  std::fprintf(stderr, "usage: panel_layout [--raw] [--frame-data] [--open ROLLOUT]...\n");
}

}  // namespace

int main(int argc, char** argv) {
  SessionSettings gui;
  ViewSettings view;
  gui.track.dataState = DATA_TRACK;
  const char* open[8] = {};
  int openCount = 0;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--raw") == 0) {
      gui.track.dataState = DATA_RAW;
    } else if (std::strcmp(argv[i], "--frame-data") == 0) {
      gui.contents.hasFrameData = 1;
    } else if (std::strcmp(argv[i], "--open") == 0 && i + 1 < argc && openCount < 8) {
      open[openCount++] = argv[++i];
    } else {
      usage();
      return 2;
    }
  }

  PanelWindow win("Control Panel", 0, 0);
  panelUI panel;
  panel.addControls(&win, &gui, &view);
  win.syncLive();
  settle(win);
  for (int k = 0; k < openCount; ++k) {
    const int r = win.findLabel(PANEL_ROLLOUT, open[k]);
    const PanelRect rect = win.controlRect(r);
    if (r < 0 || !rect.valid) {
      std::fprintf(stderr, "panel_layout: no rollout \"%s\" shown\n", open[k]);
      return 1;
    }
    clickAt(win, 0.5f * (rect.x0 + rect.x1), 0.5f * (rect.y0 + rect.y1));
    settle(win);
  }

  // The window is reshaped to its controls' size rounded up to whole pixels.
  std::printf("size %dx%d\n", static_cast<int>(std::ceil(win.contentW)),
              static_cast<int>(std::ceil(win.contentH)));
  for (int i = 0; i < win.count(); ++i) {
    const PanelControl& c = win.control(i);
    const char* kind = kindName(c.kind);
    const PanelRect rect = win.controlRect(i);
    if (kind == nullptr || !rect.valid) continue;
    std::printf("%s %.1f %.1f %.1f %.1f %s\n", kind, rect.x0, rect.y0, rect.x1, rect.y1, c.label);
  }
  return 0;
}

// One control of a control-panel window: what it is, where it sits, which id
// it reports, the program variable it mirrors and the state it shows.
#pragma once

// The callback every control reports to, with the control's id.
typedef void (*PanelCallback)(int id);

enum PanelControlKind {
  PANEL_BOX = 0,      // titled, bordered group of controls
  PANEL_ROLLOUT,      // collapsible section, made closed
  PANEL_CHECKBOX,     // reports 0 or 1
  PANEL_SEPARATOR,
  PANEL_EDIT_TEXT,    // one-line text field
  PANEL_BUTTON,       // reports no value
  PANEL_RADIO_GROUP,  // reports the position of the chosen entry, from 0
  PANEL_RADIO_BUTTON, // one entry of a radio group
  PANEL_READOUT       // a label and a value the program gives at every frame
};

// Writes the value a readout shows now into buf (size bytes, terminated).
typedef void (*PanelTextSource)(char* buf, int size);

// Handle of the top level of a window, as a parent.
constexpr int kPanelTopLevel = -1;
constexpr int kPanelLabelSize = 64;   // label text, 63 characters
constexpr int kPanelTextSize = 256;   // shown text of a text field, 255 characters

// Pixel rectangle of a control in its window, x right and y down from the
// top-left corner, as laid out in the last frame.
struct PanelRect {
  float x0 = 0.0f, y0 = 0.0f, x1 = 0.0f, y1 = 0.0f;
  bool valid = false;  // the control was shown in the last frame
};

struct PanelControl {
  int kind = PANEL_SEPARATOR;
  int parent = kPanelTopLevel;      // index of the containing control
  char label[kPanelLabelSize] = {}; // as given (bounded)
  char shown[kPanelLabelSize] = {}; // as displayed ("##" kept visible)
  int id = -1;                      // reported to the callback
  PanelCallback callback = nullptr;
  int* live = nullptr;              // checkbox / radio group: program variable
  char* liveText = nullptr;         // text field: program buffer ...
  int liveTextSize = 0;             // ... and its size in bytes
  bool embossed = false;            // box: drawn with a border
  int position = 0;                 // radio button: its position in the group
  int entries = 0;                  // radio group: entries added
  int width = 0;                    // text field: pixels, 0 = default
  PanelTextSource source = nullptr; // readout: its value, asked at every frame
  // Shown state, private to the window (never the program's variable).
  int checked = 0;                  // checkbox
  int selected = 0;                 // radio group: shown entry; rollout: 1 = made open
  char text[kPanelTextSize] = {};   // text field; readout: the value shown last
  bool edited = false;              // text field edited since it was entered
  bool enterHit = false;            // Enter pressed in the text field
  PanelRect rect;
};

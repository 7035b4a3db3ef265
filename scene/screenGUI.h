// The overlay controls of the main window, in the overlay space (x 0 ... 160
// from the left edge, y 0 ... 120 from the bottom edge, whatever the window
// size): the buttons "Set", "Rec", "Play"/"Stop", "SetAz" and "Rfrsh", the
// speed bar, the zoom control, the spectrogram brightness and frequency-zoom
// glyphs, the tag-rotation arrows and, in the dive-class mode, the bars of the
// dive list.
//
// One object per run, made by the entry point after the main window exists;
// never freed. The hit test (mouseAction) and visibleControls use no OpenGL.
#pragma once

class Toggle;
struct SessionSettings;
struct ViewSettings;

// The spectrogram's brightness glyph (lower) and frequency-zoom glyph (upper),
// overlay units: two 5 x 5 squares at x 2, y 2 and y 8. They are drawn over
// the lower left of the spectrogram panel, whose frequency labels keep clear
// of them.
constexpr float kSpectGlyphX = 2.0f;
constexpr float kSpectGlyphSize = 5.0f;
constexpr float kBrightnessGlyphY = 2.0f;
constexpr float kFrequencyGlyphY = 8.0f;

// The buttons at the bottom right, overlay units: boxes kButtonHeight high
// from y kButtonY, left edges and widths below. "Play" and "SetAz" share a
// place (one of them is shown at a time). Every box, with its 3-pixel outline,
// stays at least kButtonEdgeMargin inside the overlay's right edge, so the
// last one is whole at any window size (1 unit is 4.5 px at the first 720-px
// window, 8 px on a full 1280-px screen).
constexpr float kButtonY = 2.0f;
constexpr float kButtonHeight = 5.0f;
constexpr float kSetButtonX = 131.0f;
constexpr float kSetButtonWidth = 8.0f;
constexpr float kRecButtonX = 140.0f;
constexpr float kRecButtonWidth = 8.0f;
constexpr float kPlayButtonX = 150.0f;
constexpr float kPlayButtonWidth = 8.0f;
constexpr float kSetAzButtonX = 149.0f;
constexpr float kSetAzButtonWidth = 10.0f;  // the label "SetAz" takes 9.5 of it
constexpr float kButtonEdgeMargin = 1.0f;

// Which parts of the overlay controls screenGUI::Draw draws for a state of
// the shared record and of the window's view.
struct OverlayControls {
  bool diveBars = false;    // bars of the dive list (dive-class mode)
  bool play = false;        // "Play"/"Stop" (a complete track, controls shown)
  bool set = false;         // "Set"
  bool rec = false;         // "Rec"
  bool setAz = false;       // "SetAz" (calibrated tag, also with the controls hidden)
  bool refresh = false;     // "Rfrsh" (spectrogram shown)
  bool brightness = false;  // spectrogram brightness glyph
  bool frequency = false;   // spectrogram frequency-zoom glyph
  bool speedBar = false;
  bool rotate = false;      // tag-rotation arrows (calibrated tag)
  bool zoom = false;
};
OverlayControls visibleControls(const SessionSettings& gui, const ViewSettings& view);

class screenGUI {
 public:
  Toggle* recButton = nullptr;      // "Rec": lit between "Set" and "Rec"
  Toggle* setButton = nullptr;      // "Set"
  Toggle* playButton = nullptr;     // "Stop" lit / "Play" unlit, lit while playing
  Toggle* setAzButton = nullptr;    // "SetAz"
  Toggle* refreshButton = nullptr;  // "Rfrsh"
  SessionSettings* gui = nullptr;   // the shared record, not owned
  ViewSettings* view = nullptr;     // the window's view (play button, brightness), not owned
  float overlayWidth = 0.0f;        // overlay units across the window (160)
  float overlayHeight = 0.0f;       // overlay units up the window (120)

  screenGUI(SessionSettings* gui, ViewSettings* view, float width, float height);
  // Deletes the buttons (the program never destroys its controls; tests do).
  ~screenGUI();
  screenGUI(const screenGUI&) = delete;
  screenGUI& operator=(const screenGUI&) = delete;

  // Draws the controls for the current state (overlay projection set by the
  // caller); the depth test is off while drawing and on afterwards.
  void Draw();

  // Hit test of a pointer at (fx, fy), fractions of the window from its left
  // and bottom edges. Writes an OVERLAY_* code into code and returns the
  // control's value; the buttons and the spectrogram glyphs act here, the
  // caller acts on the codes of the speed bar, zoom, rotation, SetAz and Rfrsh.
  // The glyphs keep the brightness within 0.01 ... 100 and the frequency zoom
  // within kMinFreqZoom ... 1, so the other glyph always brings them back.
  float mouseAction(float fx, float fy, int& code);

  // Parts of Draw; (ox, oy) is the glyph's origin in overlay units.
  void drawDiveClasses();
  void drawSpeedControls(float ox, float oy);
  void drawRotateControls(float ox, float oy);
  void drawScaleControl(float ox, float oy);
  void drawSpectContrast(float ox, float oy);
  void drawSpectScale(float ox, float oy);
};

/*
 * Draws the overlay controls and hit-tests the pointer against them, both in overlay units.
 * visibleControls decides from the shared record and the view which parts Draw paints. mouseAction
 * turns a window fraction into overlay units and tests each control's area in turn, with later
 * matches overwriting the code. It changes the spectrogram brightness, the frequency zoom, the
 * Set/Rec state and playback itself, and leaves the speed, zoom, rotate, SetAz and refresh codes
 * to the caller. The constructor creates the five Toggle buttons and the destructor deletes them.
 */
#include "screenGUI.h"

#include <GL/gl.h>

#include <cmath>
#include <cstdio>

#include "HeldWithin.h"
#include "SessionSettings.h"
#include "SoundSpectrogram.h"
#include "ToggleButton.h"
#include "ViewSettings.h"
#include "overlayCodes.h"

namespace {

// Glyph origins, overlay units.
constexpr float kSpeedBarX = 109.0f;  // centre of the speed bar (also of the rotate arrows)
constexpr float kSpeedBarY = 2.0f;
constexpr float kZoomX = 125.0f;
constexpr float kZoomY = 2.0f;
// The glyph origins come from the header constants, so Draw and mouseAction use the same places.
constexpr float kBrightnessX = kSpectGlyphX;
constexpr float kBrightnessY = kBrightnessGlyphY;
constexpr float kFrequencyX = kSpectGlyphX;
constexpr float kFrequencyY = kFrequencyGlyphY;

// Lit colour type of the buttons (Toggle): 1 red, 6 grey.
constexpr int kRed = 1;
constexpr int kGrey = 6;

// Factors of the spectrogram glyphs (applied in float).
constexpr float kDarker = 0.9f;
// The two factors are not exact inverses: 1 × 0.9 × 1.12 = 1.008, so a darker then lighter click
// ends slightly brighter.
constexpr float kLighter = 1.12f;
// Two zoom-in clicks halve the frequency zoom, for example 1 → 0.7071 → 0.5; one zoom-out click
// undoes one zoom-in click.
constexpr float kFreqZoomIn = 0.7071f;
constexpr float kFreqZoomOut = 1.4142f;
// Bounds of the spectrogram brightness: a colour index spans 0 ... 599, so
// beyond these the panel is all black or all white; the glyphs can always
// bring it back.
constexpr float kMinBrightness = 0.01f;
constexpr float kMaxBrightness = 100.0f;

// Dive-list bars: one per dive, 0.4 units apart downward from y = 72.
constexpr float kDiveBarTop = 72.0f;
// Bar i has its top at 72 - 0.4 i, so bar 10 spans y 68 down to 67.8.
constexpr float kDiveBarPitch = 0.4f;
constexpr float kDiveBarHeight = 0.2f;

// Each helper opens and closes its own glBegin block, so it can be called between colour and
// matrix changes but never inside another block.
void quad(float x0, float y0, float x1, float y1) {
  glBegin(GL_QUADS);
  glVertex2f(x0, y0);
  glVertex2f(x1, y0);
  glVertex2f(x1, y1);
  glVertex2f(x0, y1);
  glEnd();
}

void outline(float x0, float y0, float x1, float y1) {
  glBegin(GL_LINE_LOOP);
  glVertex2f(x0, y0);
  glVertex2f(x1, y0);
  glVertex2f(x1, y1);
  glVertex2f(x0, y1);
  glEnd();
}

void line(float x0, float y0, float x1, float y1) {
  glBegin(GL_LINES);
  glVertex2f(x0, y0);
  glVertex2f(x1, y1);
  glEnd();
}

void triangleLoop(float x0, float y0, float x1, float y1, float x2, float y2) {
  glBegin(GL_LINE_LOOP);
  glVertex2f(x0, y0);
  glVertex2f(x1, y1);
  glVertex2f(x2, y2);
  glEnd();
}

void filledTriangle(float x0, float y0, float x1, float y1, float x2, float y2) {
  glBegin(GL_TRIANGLES);
  glVertex2f(x0, y0);
  glVertex2f(x1, y1);
  glVertex2f(x2, y2);
  glEnd();
}

}  // namespace

OverlayControls visibleControls(const SessionSettings& gui, const ViewSettings& view) {
  const bool shown = view.controlsMode == CONTROLS_SHOWN;
  const bool calibrated = gui.track.dataState == DATA_CALIBRATED;
  OverlayControls c;
  c.diveBars = gui.requests.interactionMode == MODE_DIVE_CLASSES;
  // Play needs DATA_TRACK, while rotate and SetAz need DATA_CALIBRATED, so with distinct states
  // the two sets never show together, as their shared place requires.
  c.play = shown && gui.track.dataState == DATA_TRACK;
  c.set = shown;
  c.rec = shown;
  c.setAz = calibrated;
  c.refresh = shown && gui.sound.showSpectrogram;
  // Both spectrogram glyphs appear exactly when the refresh button does.
  c.brightness = c.refresh;
  c.frequency = c.refresh;
  c.speedBar = shown;
  c.rotate = shown && calibrated;
  c.zoom = shown;
  return c;
}

screenGUI::screenGUI(SessionSettings* g, ViewSettings* v, float width, float height)
    : gui(g), view(v), overlayWidth(width), overlayHeight(height) {
  setButton = new Toggle(kSetButtonX, kButtonY, kSetButtonWidth, kButtonHeight, kGrey, "Set", "Set");
  recButton = new Toggle(kRecButtonX, kButtonY, kRecButtonWidth, kButtonHeight, kRed, "Rec", "Rec");
  // Rec starts unlit and lights only once "Set" opens a section.
  recButton->setState(false);
  playButton =
      new Toggle(kPlayButtonX, kButtonY, kPlayButtonWidth, kButtonHeight, kGrey, "Stop", "Play");
  setAzButton =
      new Toggle(kSetAzButtonX, kButtonY, kSetAzButtonWidth, kButtonHeight, kGrey, "SetAz", "SetAz");
  // The refresh button sits at the lower left, 12 units wide and 5 high, over the spectrogram
  // panel.
  refreshButton = new Toggle(8.0f, 2.0f, 12.0f, 5.0f, kGrey, "Rfrsh", "Rfrsh");
}

screenGUI::~screenGUI() {
  Toggle* buttons[] = {setButton, recButton, playButton, setAzButton, refreshButton};
  for (Toggle* b : buttons) delete b;
}

float screenGUI::mouseAction(float fx, float fy, int& code) {
  // For example, fx 0.5 with an overlay width of 160 gives px 80.
  const float px = fx * overlayWidth;   // overlay units from the left edge
  const float py = fy * overlayHeight;  // overlay units from the bottom edge
  const float d = px - kSpeedBarX;      // from the centre of the speed bar
  float value = 0.0f;
  code = OVERLAY_NONE;

  // Later matches overwrite earlier ones. The controls act also where they
  // are not drawn (hidden controls, other data states).
  if (py < 6.0f && std::fabs(d) < 15.0f) {
    code = OVERLAY_SPEED;
    // The value is signed and quadratic in the distance: d = 4 gives 8 and d = -10 gives -50, so
    // its size stays below 112.5.
    value = std::fabs(d) * d / 2.0f;
  }
  // The hit area is 7 units square, wider than the 5-unit glyph. Below y 4.5 it means -1 (the
  // minus), and above it means +1.
  if (py < 7.0f && px - kZoomX > 0.0f && px - kZoomX < 7.0f) {
    code = OVERLAY_ZOOM;
    value = py < 4.5f ? -1.0f : 1.0f;
  }
  // The spectrogram glyphs change their settings here and leave code as it was, which is
  // OVERLAY_NONE because the speed and zoom areas lie far to the right.
  if (py < 7.0f && px - kBrightnessX > 0.0f && px - kBrightnessX < 7.0f) {
    if (py < 4.5f) {
      // For example, 1.0 becomes 0.9, and a brightness already at 0.01 stays at 0.01.
      view->spectBrightness =
          heldWithin(view->spectBrightness * kDarker, kMinBrightness, kMaxBrightness);
      std::fprintf(stderr, "Darker\n");
      value = -1.0f;
    } else {
      view->spectBrightness =
          heldWithin(view->spectBrightness * kLighter, kMinBrightness, kMaxBrightness);
      std::fprintf(stderr, "Lighter\n");
      value = 1.0f;
    }
  }
  // The frequency glyph spans y 8 to 13. The split at 10.5 is its middle, 8 + 2.5: the lower half
  // zooms in and the upper half zooms out.
  if (py >= 7.0f && py < 13.0f && px - kFrequencyX > 0.0f && px - kFrequencyX < 7.0f) {
    if (py < 10.5f) {
      // The panel keeps a few rows, from which zooming out returns.
      gui->sound.spectFreqZoom = heldWithin(gui->sound.spectFreqZoom * kFreqZoomIn, kMinFreqZoom, 1.0f);
      std::fprintf(stderr, "increase Freq\n");
      value = -1.0f;
    } else {
      gui->sound.spectFreqZoom = heldWithin(gui->sound.spectFreqZoom * kFreqZoomOut, kMinFreqZoom, 1.0f);
      std::fprintf(stderr, "Decrease\n");
      value = 1.0f;
    }
  }
  // This band starts above the speed bar's (py < 6), so the two never match together. The point py
  // = 6 itself matches neither. Here d = 4 gives a value of -2.
  if (gui->track.dataState == DATA_CALIBRATED && py > 6.0f && py < 12.0f && std::fabs(d) < 6.0f) {
    code = OVERLAY_ROTATE;
    value = -d / 2.0f;
    std::fprintf(stderr, "ROTATE %g\n", static_cast<double>(value));
  }
  if (setButton->pick2D(px, py)) {
    code = OVERLAY_TOGGLE;
    gui->requests.pendingAction = ACTION_SET_TIME;
    // Set lights Rec and Rec clears it. Both clicks ask for an update and leave the action for the
    // caller to carry out.
    recButton->setState(true);  // a section is open until "Rec"
    gui->requests.updateRequested = true;
  }
  if (recButton->pick2D(px, py)) {
    code = OVERLAY_TOGGLE;
    gui->requests.pendingAction = ACTION_END_SECTION;
    gui->requests.updateRequested = true;
    recButton->setState(false);
  }
  // Play and SetAz share a place, so only the one that belongs to the data state is tested.
  if (gui->track.dataState == DATA_CALIBRATED) {
    if (setAzButton->pick2D(px, py)) code = OVERLAY_SET_AZIMUTH;
  } else if (playButton->pick2D(px, py)) {
    view->playing = playButton->ChangeState();
  }
  // Unlike the other areas, refresh responds only while the spectrogram is shown, as it is drawn.
  if (gui->sound.showSpectrogram && refreshButton->pick2D(px, py)) code = OVERLAY_REFRESH_SPECT;
  return value;
}

// ---- drawing ----

void screenGUI::Draw() {
  const OverlayControls show = visibleControls(*gui, *view);
  glDisable(GL_DEPTH_TEST);
  glColor4f(0.3f, 0.3f, 0.3f, 0.4f);

  if (show.diveBars) drawDiveClasses();
  if (show.play) playButton->Draw();
  if (show.set) setButton->Draw();
  if (show.rec) recButton->Draw();
  if (show.setAz) setAzButton->Draw();
  if (show.refresh) refreshButton->Draw();
  if (show.brightness) drawSpectContrast(kBrightnessX, kBrightnessY);
  if (show.frequency) drawSpectScale(kFrequencyX, kFrequencyY);
  if (show.speedBar) drawSpeedControls(kSpeedBarX, kSpeedBarY);
  if (show.rotate) drawRotateControls(kSpeedBarX, kSpeedBarY);
  if (show.zoom) drawScaleControl(kZoomX, kZoomY);

  glEnable(GL_DEPTH_TEST);
}

void screenGUI::drawDiveClasses() {
  // The dive list publishes at most kMaxDives entries.
  const int count = gui->selection.classCount < kMaxDives ? gui->selection.classCount : kMaxDives;
  for (int i = 0; i < count; ++i) {
    const float top = kDiveBarTop - kDiveBarPitch * static_cast<float>(i);
    if (gui->selection.classSelected[i]) {
      glColor3f(1.0f, 0.0f, 0.0f);
    } else {
      glColor4f(0.3f, 0.3f, 0.3f, 0.4f);
    }
    // Each bar starts at x 1 and grows with the class distance. The extra 1.3 keeps a distance of
    // 0 visible.
    quad(1.0f, top, gui->selection.classDistance[i] + 1.3f, top - kDiveBarHeight);
  }
  // Mark of the selected position of the list.
  const float s = kDiveBarTop - kDiveBarPitch * static_cast<float>(gui->selection.selectedClass);
  glColor3f(0.0f, 0.0f, 0.0f);
  // The black mark sits in the column x 0 ... 1, left of the bars, at the height of the selected
  // class's bar.
  quad(0.0f, s, 1.0f, s - kDiveBarHeight);
}

void screenGUI::drawSpeedControls(float ox, float oy) {
  glPushMatrix();
  glTranslatef(ox, oy, 0.0f);
  glColor4f(0.0f, 0.5f, 0.5f, 0.5f);
  // The bar spans x -15 ... 15 around its centre, the same range the hit test accepts.
  quad(-15.0f, 0.0f, 15.0f, 4.0f);
  glTranslatef(0.0f, 0.0f, 0.5f);
  glColor3f(0.5f, 1.0f, 1.0f);
  // Arrows growing outward: the farther from the centre, the faster.
  for (int k = 0; k < 2; ++k) {
    const float side = k == 0 ? 1.0f : -1.0f;  // right, then the mirror image
    // The arrows grow with their distance from the centre (1-2, 3-6 and 7.5-14 units), as the
    // speed value grows with the square of that distance.
    triangleLoop(side * 1.0f, 0.3f, side * 2.0f, 2.0f, side * 1.0f, 3.7f);
    triangleLoop(side * 3.0f, 0.3f, side * 6.0f, 2.0f, side * 3.0f, 3.7f);
    triangleLoop(side * 7.5f, 0.3f, side * 14.0f, 2.0f, side * 7.5f, 3.7f);
  }
  glPopMatrix();
}

void screenGUI::drawRotateControls(float ox, float oy) {
  glPushMatrix();
  // Drawn 5 units up, the arrows lie at y 7.3 ... 10.7 and reach x ±6, inside the rotate hit band.
  glTranslatef(ox, oy + 5.0f, 0.5f);
  glColor3f(0.5f, 0.5f, 0.5f);
  triangleLoop(3.0f, 0.3f, 6.0f, 2.0f, 3.0f, 3.7f);
  triangleLoop(-3.0f, 0.3f, -6.0f, 2.0f, -3.0f, 3.7f);
  line(-3.0f, 2.0f, 3.0f, 2.0f);
  glPopMatrix();
}

void screenGUI::drawScaleControl(float ox, float oy) {
  glPushMatrix();
  glTranslatef(ox, oy, 0.0f);
  glColor4f(0.5f, 0.5f, 0.5f, 0.8f);
  quad(0.0f, 0.0f, 5.0f, 5.0f);
  glColor3f(0.2f, 0.2f, 0.2f);
  outline(0.0f, 0.0f, 5.0f, 5.0f);
  glColor3f(1.0f, 1.0f, 1.0f);
  // A magnifier: lens outline with a plus above a minus, and the handle.
  glBegin(GL_LINE_LOOP);
  glVertex2f(0.5f, 4.5f);
  glVertex2f(4.5f, 4.5f);
  glVertex2f(3.5f, 2.5f);
  glVertex2f(1.5f, 2.5f);
  glEnd();
  line(2.5f, 4.2f, 2.5f, 3.0f);
  line(2.0f, 3.6f, 3.0f, 3.6f);
  line(2.2f, 2.0f, 2.8f, 2.0f);
  triangleLoop(1.5f, 2.5f, 3.5f, 2.5f, 2.5f, 0.4f);
  glPopMatrix();
}

void screenGUI::drawSpectContrast(float ox, float oy) {
  glPushMatrix();
  glTranslatef(ox, oy, 0.0f);
  glColor4f(0.0f, 0.0f, 0.0f, 0.7f);
  // The dark lower half ends at local y 2.5, which is absolute y 4.5, the same split at which
  // mouseAction darkens.
  quad(0.0f, 0.0f, 5.0f, 2.5f);
  glColor4f(0.8f, 0.8f, 0.8f, 0.5f);
  quad(0.0f, 2.5f, 5.0f, 5.0f);
  glColor3f(0.2f, 0.2f, 0.2f);
  outline(0.0f, 0.0f, 5.0f, 5.0f);
  glColor3f(1.0f, 1.0f, 1.0f);
  line(2.5f, 4.2f, 2.5f, 3.0f);  // plus on the light half
  line(2.0f, 3.6f, 3.0f, 3.6f);
  line(2.2f, 1.5f, 2.8f, 1.5f);  // minus on the dark half
  glPopMatrix();
}

void screenGUI::drawSpectScale(float ox, float oy) {
  glPushMatrix();
  glTranslatef(ox, oy, 0.0f);
  glColor4f(0.0f, 0.0f, 0.0f, 0.5f);
  quad(0.0f, 0.0f, 5.0f, 5.0f);
  glColor3f(0.2f, 0.2f, 0.2f);
  outline(0.0f, 0.0f, 5.0f, 5.0f);
  glColor4f(0.8f, 0.8f, 0.8f, 0.5f);
  // The upper triangle points up, in the half that zooms out (Decrease). The lower triangle points
  // down, in the half that zooms in.
  filledTriangle(1.0f, 3.0f, 4.0f, 3.0f, 2.5f, 4.5f);
  filledTriangle(1.0f, 2.0f, 4.0f, 2.0f, 2.5f, 0.5f);
  glPopMatrix();
}

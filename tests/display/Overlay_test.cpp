// The overlay controls and the time slider: the hit test, the buttons, the
// slider's input and value arithmetic and its profile, which controls are
// drawn for a state, the time-slider input of the central object (no display
// needed for these), the drawn controls on the test window, and the program
// on the demo data set playing, stepping and answering the overlay buttons
// with the callbacks called in-process.
//
// Overlay space: x 0 ... 160 from the left, y 0 ... 120 from the bottom.
#include <GL/freeglut.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "AppState.h"
#include "GLUTWindow.h"
#include "GlFeedback.h"
#include "GlTestEnv.h"
#include "MainWindowEnv.h"
#include "Scene.h"
#include "Session.h"
#include "SessionSettings.h"
#include "Slider.h"
#include "SoundSpectrogram.h"
#include "TempDirTest.h"
#include "ToggleButton.h"
#include "Track.h"
#include "ViewSettings.h"
#include "appMain.h"
#include "constants.h"
#include "overlayCodes.h"
#include "radioButtons.h"
#include "screenGUI.h"

namespace {

// Window fractions of an overlay point, as the mouse callbacks pass them.
float fx(float px) {
  return px / 160.0f;
}
float fy(float py) {
  return py / 120.0f;
}

// ---- hit test ----

struct HitCase {
  const char* name;
  float px, py;
  int dataState;
  bool spectrogram;
  int code;
  float value;
  const char* message;
  float brightness;  // after; starts at 1
  float freqZoom;    // after; starts at 0.8
  bool playing;      // after; starts off
};

TEST(OverlayHitTest, RegionsCodesValuesAndEffects) {
  const float dark = 0.9f, light = 1.12f;
  const HitCase cases[] = {
      {"speed bar left", 100, 3, DATA_RAW, false, OVERLAY_SPEED, -40.5f, "", 1, 0.8f, false},
      {"speed bar right", 120, 3, DATA_RAW, false, OVERLAY_SPEED, 60.5f, "", 1, 0.8f, false},
      {"speed bar centre", 109, 3, DATA_RAW, false, OVERLAY_SPEED, 0, "", 1, 0.8f, false},
      {"above the speed bar", 100, 6, DATA_RAW, false, OVERLAY_NONE, 0, "", 1, 0.8f, false},
      {"beyond the speed bar's end", 94, 3, DATA_RAW, false, OVERLAY_NONE, 0, "", 1, 0.8f, false},
      {"zoom in", 128, 4.5f, DATA_RAW, false, OVERLAY_ZOOM, 1, "", 1, 0.8f, false},
      {"zoom out", 128, 4, DATA_RAW, false, OVERLAY_ZOOM, -1, "", 1, 0.8f, false},
      {"zoom's left edge is outside", 125, 3, DATA_RAW, false, OVERLAY_NONE, 0, "", 1, 0.8f,
       false},
      {"darker", 4, 3, DATA_RAW, false, OVERLAY_NONE, -1, "Darker\n", dark, 0.8f, false},
      {"lighter", 4, 5, DATA_RAW, false, OVERLAY_NONE, 1, "Lighter\n", light, 0.8f, false},
      {"frequency zoom in", 4, 8, DATA_RAW, false, OVERLAY_NONE, -1, "increase Freq\n", 1,
       0.8f * 0.7071f, false},
      {"frequency zoom out, capped", 4, 12, DATA_RAW, false, OVERLAY_NONE, 1, "Decrease\n", 1,
       1.0f, false},
      {"frequency zoom out, shown", 4, 12, DATA_TRACK, true, OVERLAY_NONE, 1, "Decrease\n", 1,
       1.0f, false},
      {"darker and refresh", 8.5f, 3, DATA_RAW, true, OVERLAY_REFRESH_SPECT, -1, "Darker\n", dark,
       0.8f, false},
      {"darker, no refresh while hidden", 8.5f, 3, DATA_RAW, false, OVERLAY_NONE, -1, "Darker\n",
       dark, 0.8f, false},
      {"refresh", 14, 4, DATA_RAW, true, OVERLAY_REFRESH_SPECT, 0, "", 1, 0.8f, false},
      {"rotate", 112, 8, DATA_CALIBRATED, false, OVERLAY_ROTATE, -1.5f, "ROTATE -1.5\n", 1, 0.8f,
       false},
      {"no rotation before calibration", 112, 8, DATA_RAW, false, OVERLAY_NONE, 0, "", 1, 0.8f,
       false},
      {"play where no button is drawn", 154, 4, DATA_RAW, false, OVERLAY_NONE, 0, "", 1, 0.8f,
       true},
      {"play", 154, 4, DATA_TRACK, false, OVERLAY_NONE, 0, "", 1, 0.8f, true},
      {"SetAz instead of play", 154, 4, DATA_CALIBRATED, false, OVERLAY_SET_AZIMUTH, 0, "", 1,
       0.8f, false},
      {"SetAz is wider than play", 158.5f, 4, DATA_CALIBRATED, false, OVERLAY_SET_AZIMUTH, 0, "",
       1, 0.8f, false},
      {"beside play", 159.5f, 4, DATA_TRACK, false, OVERLAY_NONE, 0, "", 1, 0.8f, false},
      {"SetAz keeps clear of the right edge", 159.5f, 4, DATA_CALIBRATED, false, OVERLAY_NONE, 0,
       "", 1, 0.8f, false},
  };
  for (const HitCase& c : cases) {
    SCOPED_TRACE(c.name);
    SessionSettings gui;
    ViewSettings view;
    gui.track.dataState = c.dataState;
    gui.sound.showSpectrogram = c.spectrogram;
    gui.sound.spectFreqZoom = 0.8f;
    gui.requests.pendingAction = ACTION_NONE;
    screenGUI buttons(&gui, &view, 160.0f, 120.0f);
    int code = -7;
    StreamCapture cap(2);
    const float value = buttons.mouseAction(fx(c.px), fy(c.py), code);
    EXPECT_EQ(cap.finish(), c.message);
    EXPECT_EQ(code, c.code);
    EXPECT_FLOAT_EQ(value, c.value);
    EXPECT_FLOAT_EQ(view.spectBrightness, c.brightness);
    EXPECT_FLOAT_EQ(gui.sound.spectFreqZoom, c.freqZoom);
    EXPECT_EQ(view.playing, c.playing);
    EXPECT_EQ(buttons.playButton->state, c.playing);
    EXPECT_EQ(gui.requests.pendingAction, ACTION_NONE);
    EXPECT_FALSE(gui.requests.updateRequested);
  }
}

// Hundreds of presses on one spectrogram glyph leave a panel that the other
// glyph brings back: the frequency zoom keeps rows, the brightness stays above 0.
TEST(OverlayHitTest, SpectrogramGlyphsStayWithinReach) {
  SessionSettings gui;
  ViewSettings view;
  screenGUI buttons(&gui, &view, 160.0f, 120.0f);
  int code = 0;
  StreamCapture cap(2);
  for (int i = 0; i < 1000; ++i) {
    buttons.mouseAction(fx(4), fy(8), code);  // frequency zoom in
    buttons.mouseAction(fx(4), fy(3), code);  // darker
  }
  EXPECT_FLOAT_EQ(gui.sound.spectFreqZoom, kMinFreqZoom);
  EXPECT_EQ(Spectrogram::shownRows(gui.sound.spectFreqZoom), 4);
  EXPECT_FLOAT_EQ(view.spectBrightness, 0.01f);
  for (int i = 0; i < 20; ++i) buttons.mouseAction(fx(4), fy(12), code);  // zoom out
  EXPECT_FLOAT_EQ(gui.sound.spectFreqZoom, 1.0f);
  for (int i = 0; i < 1000; ++i) buttons.mouseAction(fx(4), fy(5), code);  // lighter
  EXPECT_FLOAT_EQ(view.spectBrightness, 100.0f);
  cap.finish();
}

TEST(OverlayHitTest, SetThenRecRaiseTheirRequestsAndLightRecBetween) {
  SessionSettings gui;
  ViewSettings view;
  gui.requests.pendingAction = ACTION_NONE;
  view.controlsMode = CONTROLS_HIDDEN;  // the buttons act also while hidden
  screenGUI buttons(&gui, &view, 160.0f, 120.0f);
  EXPECT_FALSE(buttons.recButton->state);
  int code = OVERLAY_NONE;

  buttons.mouseAction(fx(131), fy(2), code);  // the box's corner belongs to it
  EXPECT_EQ(code, OVERLAY_TOGGLE);
  EXPECT_EQ(gui.requests.pendingAction, ACTION_SET_TIME);
  EXPECT_TRUE(buttons.recButton->state);
  EXPECT_TRUE(gui.requests.updateRequested);

  gui.requests.updateRequested = false;
  buttons.mouseAction(fx(145), fy(4), code);
  EXPECT_EQ(code, OVERLAY_TOGGLE);
  EXPECT_EQ(gui.requests.pendingAction, ACTION_END_SECTION);
  EXPECT_FALSE(buttons.recButton->state);
  EXPECT_TRUE(gui.requests.updateRequested);
}

TEST(OverlayHitTest, PlayFlipsAtEveryEventOnIt) {
  SessionSettings gui;
  ViewSettings view;
  gui.track.dataState = DATA_TRACK;
  screenGUI buttons(&gui, &view, 160.0f, 120.0f);
  int code = 0;
  for (bool expected : {true, false, true}) {
    buttons.mouseAction(fx(151), fy(3), code);
    EXPECT_EQ(view.playing, expected);
  }
}

// ---- buttons ----

TEST(ToggleTest, BoxEdgesBelongToTheButton) {
  Toggle t(132, 2, 8, 5, 6, "Set", "Set");
  const struct {
    float px, py;
    bool in;
  } cases[] = {{132, 2, true},    {140, 7, true},     {136, 4.5f, true}, {131.99f, 4, false},
               {140.01f, 4, false}, {136, 1.99f, false}, {136, 7.01f, false}};
  for (const auto& c : cases) EXPECT_EQ(t.pick2D(c.px, c.py), c.in) << c.px << "," << c.py;
  EXPECT_FALSE(t.state);
  EXPECT_TRUE(t.ChangeState());
  EXPECT_FALSE(t.ChangeState());
}

TEST(ToggleTest, LitColourByTypeAndForm) {
  const struct {
    int type;
    float two[3], one[3];
  } cases[] = {
      {1, {1, 0.2f, 0.2f}, {1, 0.4f, 0.4f}}, {2, {0.2f, 1, 0.2f}, {0.4f, 1, 0.4f}},
      {3, {1, 1, 0}, {1, 1, 0}},             {4, {0.2f, 0.2f, 1}, {0.4f, 0.4f, 1}},
      {6, {0.2f, 0.2f, 0.2f}, {0.4f, 0.4f, 0.4f}}, {0, {0.2f, 0.2f, 0.2f}, {0.4f, 0.4f, 0.4f}},
  };
  for (const auto& c : cases) {
    Toggle two(0, 0, 1, 1, c.type, "On", "Off");
    Toggle one(0, 0, 1, 1, c.type, "Both");
    for (int k = 0; k < 3; ++k) {
      EXPECT_FLOAT_EQ(two.onColour[k], c.two[k]) << c.type;
      EXPECT_FLOAT_EQ(one.onColour[k], c.one[k]) << c.type;
    }
    EXPECT_STREQ(two.onLabel, "On");
    EXPECT_STREQ(two.offLabel, "Off");
    EXPECT_STREQ(one.onLabel, "Both");
    EXPECT_STREQ(one.offLabel, "Both");
  }
}

TEST(RadioButtonsTest, OneLitButtonAtATime) {
  radioButtons r;
  EXPECT_EQ(r.selected, 0);
  EXPECT_EQ(r.mouseAction(30, 15), -1);  // the lit one
  EXPECT_EQ(r.mouseAction(90, 20), 2);
  EXPECT_FALSE(r.buttons[0]->state);
  EXPECT_TRUE(r.buttons[2]->state);
  EXPECT_EQ(r.mouseAction(5, 5), -1);
}

// ---- slider ----

// The time slider of a 1000-sample track: (1, 115), 158 wide, 2 ... 900.
struct TimeSlider {
  Slider s{1, 115, 158, 0.01f, 2, 900};
  float boxLeft() const { return s.x + s.cursorPos; }
};

TEST(SliderTest, GrabAreaDragAndRelease) {
  TimeSlider t;
  t.s.setValue(100);
  const float pos = (100.0f - 2.0f) / 898.0f * 150.0f;
  EXPECT_FLOAT_EQ(t.s.cursorPos, pos);

  // The box's rightmost unit is not in the grab area; the unit left of it is.
  StreamCapture miss(2);
  t.s.update(t.boxLeft() + 7.5f, 117, SLIDER_PRESS);
  EXPECT_EQ(miss.finish(), "");
  EXPECT_EQ(t.s.dragging, 0);

  // Passing over the box with the button held says so but does not grab.
  StreamCapture pass(2);
  t.s.update(t.boxLeft() + 2, 117, SLIDER_DRAG);
  EXPECT_EQ(pass.finish(), "IN SL CURSOR \n");
  EXPECT_EQ(t.s.dragging, 0);

  // The strip's edges are outside (strict).
  t.s.update(t.boxLeft() + 2, 115, SLIDER_PRESS);
  t.s.update(t.boxLeft() + 2, 119, SLIDER_PRESS);
  EXPECT_EQ(t.s.dragging, 0);

  const float grabX = t.boxLeft() - 0.5f;
  t.s.update(grabX, 117, SLIDER_PRESS);
  EXPECT_EQ(t.s.dragging, 1);
  const float v = t.s.update(grabX + 10, 50, SLIDER_DRAG);  // y does not matter while grabbed
  EXPECT_FLOAT_EQ(t.s.cursorPos, pos + 10);
  EXPECT_FLOAT_EQ(v, (pos + 10) / 150.0f * 898.0f + 2.0f);
  EXPECT_FLOAT_EQ(t.s.update(grabX + 500, 117, SLIDER_DRAG), 900.0f);
  EXPECT_FLOAT_EQ(t.s.cursorPos, 150.0f);
  EXPECT_FLOAT_EQ(t.s.update(grabX - 500, 117, SLIDER_DRAG), 2.0f);
  EXPECT_FLOAT_EQ(t.s.cursorPos, 0.0f);

  EXPECT_FLOAT_EQ(t.s.update(0, 0, SLIDER_RELEASE), 2.0f);
  EXPECT_EQ(t.s.dragging, 0);
  t.s.update(grabX + 30, 117, SLIDER_DRAG);
  EXPECT_FLOAT_EQ(t.s.cursorPos, 0.0f);

  t.s.enabled = false;
  EXPECT_FLOAT_EQ(t.s.update(t.boxLeft(), 117, SLIDER_PRESS), 0.0f);
}

TEST(SliderTest, SetValueCorrectsIntoTheRangeWithOneMessage) {
  const char* kMsg = "ERROR: Trying to set a slider value outside the defined range.\n";
  const struct {
    float min, max, v;
    float value, pos;  // after; width 108 -> travel 100
    bool message;
  } cases[] = {
      {2, 900, 1000, 900, 100, true},
      {2, 900, 1, 2, 0, true},
      {2, 900, 451, 451, 50, false},
      {10, 0, 12, 10, 0, true},     // reversed range: the top is the minimum
      {10, 0, -1, 0, 100, true},
      {10, 0, 5, 5, 50, false},
      {2, 2, 2, 2, 0, false},       // empty range: the left end, no NaN
      {2, 2, 50, 2, 0, true},
  };
  for (const auto& c : cases) {
    Slider s(0, 0, 108, c.min, c.min, c.max);
    StreamCapture cap(2);
    s.setValue(c.v);
    EXPECT_EQ(cap.finish(), c.message ? kMsg : "") << c.min << " " << c.max << " " << c.v;
    EXPECT_FLOAT_EQ(s.value, c.value);
    EXPECT_FLOAT_EQ(s.cursorPos, c.pos);
  }
}

// The scene sets the slider to the cursor at every frame: a cursor that stays
// past either end is reported once when it leaves the range, again only after
// it came back or moved to the other end.
TEST(SliderTest, RangeMessageOncePerChangeOfState) {
  const std::string kMsg = "ERROR: Trying to set a slider value outside the defined range.\n";
  Slider s(1, 115, 158, 0.01f, 2, 900);
  const struct {
    float v;
    bool message;
  } frames[] = {
      {450, false}, {950, true}, {951, false}, {990, false},  // stays past the end
      {1, true},    {0, false},                              // to the other end
      {500, false}, {901, true}, {905, false},               // back in, then out again
  };
  for (const auto& f : frames) {
    StreamCapture cap(2);
    s.setValue(f.v);
    EXPECT_EQ(cap.finish(), f.message ? kMsg : "") << f.v;
  }
  EXPECT_FLOAT_EQ(s.value, 900.0f);
}

TEST(SliderTest, ConstructorPlacesTheCursorOverTheFullWidth) {
  Slider s(1, 115, 158, 450, 0, 900);
  EXPECT_FLOAT_EQ(s.cursorPos, 79.0f);  // 158 / 2, not (158 - 8) / 2
  s.setValue(450);
  EXPECT_FLOAT_EQ(s.cursorPos, 75.0f);

  // An empty range (a 102-sample track): a defined place and value.
  Slider e(1, 115, 158, 0.01f, 2, 2);
  EXPECT_FLOAT_EQ(e.cursorPos, 0.0f);
  e.update(e.x + 1, 117, SLIDER_PRESS);
  ASSERT_EQ(e.dragging, 1);
  EXPECT_FLOAT_EQ(e.update(e.x + 40, 117, SLIDER_DRAG), 2.0f);
  EXPECT_FLOAT_EQ(e.cursorPos, 0.0f);
}

TEST(SliderTest, StepsSuitTheRange) {
  const struct {
    float range, step;
  } cases[] = {{1, 0.01f}, {10, 0.1f}, {50, 0.5f}, {51, 1}, {898, 1}};
  for (const auto& c : cases) {
    Slider s(0, 0, 108, 0, 0, c.range);
    s.setValue(c.range / 2);
    EXPECT_FLOAT_EQ(s.incrementValue(), c.range / 2 + c.step) << c.range;
    EXPECT_FLOAT_EQ(s.decrementValue(), c.range / 2) << c.range;
  }
}

TEST(SliderTest, ProfileIsThinnedAndStaysInTheStrip) {
  const struct {
    int n, step;
  } cases[] = {{400, 1}, {500, 1}, {501, 1}, {999, 1}, {1000, 2}, {1200, 2}, {1500, 3}, {500000, 1000}};
  for (const auto& c : cases) EXPECT_EQ(Slider::profileStep(c.n), c.step) << c.n;

  Slider s(1, 115, 158, 0, 2, 900);
  EXPECT_FLOAT_EQ(s.profileX(0, 1000), 5.0f);
  EXPECT_FLOAT_EQ(s.profileX(500, 1000), 80.0f);
  EXPECT_FLOAT_EQ(s.profileY(0, -40), 119.0f);    // surface on the top edge
  EXPECT_FLOAT_EQ(s.profileY(-40, -40), 115.0f);  // deepest on the bottom edge
  EXPECT_FLOAT_EQ(s.profileY(-10, -40), 118.0f);
  // A track that never leaves the surface (deepest z 0): the top edge, finite.
  EXPECT_FLOAT_EQ(s.profileY(0, 0), 119.0f);
}

// ---- which controls are drawn ----

TEST(OverlayVisibility, ControlsByState) {
  const struct {
    const char* name;
    int controls, dataState, mode;
    bool spectrogram;
    // expected: diveBars play set rec setAz refresh brightness frequency speed rotate zoom
    const char* shown;
  } cases[] = {
      {"complete track", CONTROLS_SHOWN, DATA_TRACK, MODE_KEY_POINTS, false, "01110000101"},
      {"raw data: no Play", CONTROLS_SHOWN, DATA_RAW, MODE_TAG_GRAVITY, false, "00110000101"},
      {"calibrated: SetAz and rotation", CONTROLS_SHOWN, DATA_CALIBRATED, MODE_KEY_POINTS, false,
       "00111000111"},
      {"hidden: SetAz stays", CONTROLS_HIDDEN, DATA_CALIBRATED, MODE_KEY_POINTS, true,
       "00001000000"},
      {"hidden track", CONTROLS_HIDDEN, DATA_TRACK, MODE_KEY_POINTS, true, "00000000000"},
      {"spectrogram glyphs", CONTROLS_SHOWN, DATA_TRACK, MODE_KEY_POINTS, true, "01110111101"},
      {"dive bars also when hidden", CONTROLS_HIDDEN, DATA_TRACK, MODE_DIVE_CLASSES, false,
       "10000000000"},
  };
  for (const auto& c : cases) {
    SessionSettings gui;
    ViewSettings view;
    view.controlsMode = c.controls;
    gui.track.dataState = c.dataState;
    gui.requests.interactionMode = c.mode;
    gui.sound.showSpectrogram = c.spectrogram;
    const OverlayControls v = visibleControls(gui, view);
    const bool got[] = {v.diveBars, v.play,       v.set,       v.rec,      v.setAz, v.refresh,
                        v.brightness, v.frequency, v.speedBar, v.rotate, v.zoom};
    std::string s;
    for (bool b : got) s += b ? '1' : '0';
    EXPECT_EQ(s, c.shown) << c.name;
  }
}

// ---- time-slider input of the scene ----

// The program's time slider is a depth strip tall enough to read a dive: a
// 239-m dive drawn on the scale of a 1087-m one rises at least 8 px on the
// first 480-px window; the strip stays in the top tenth of the window (where
// a press goes to the slider), and a press anywhere up its height grabs the
// cursor box.
TEST(HandleSliderTest, TheTimeSliderIsADepthStripTallEnoughToReadADive) {
  SessionSettings gui;
  Session wp(&gui);
  Scene scene;
  wp.data.nSamples = 1000;
  scene.makeDisplayObjects(wp);
  Slider* s = scene.timeSlider;
  ASSERT_NE(s, nullptr);
  EXPECT_GE(s->y, 0.9f * 120.0f);
  EXPECT_LE(s->y + s->height, 120.0f);
  const float pixelsPerUnit = 480.0f / 120.0f;
  EXPECT_GE((s->profileY(0.0f, -1087.0f) - s->profileY(-239.0f, -1087.0f)) * pixelsPerUnit, 8.0f);
  s->setValue(300);
  const float boxX = s->x + s->cursorPos;
  scene.handleSlider(wp, fx(boxX + 2), fy(s->y + 1.0f), 0);
  EXPECT_EQ(s->dragging, 1) << "a press low in the strip";
}

TEST(HandleSliderTest, PressDragReleaseMoveTheCursor) {
  SessionSettings gui;
  Session wp(&gui);
  Scene scene;
  wp.data.nSamples = 1000;
  scene.timeSlider = new Slider(1, 115, 158, 0.01f, 2, 900);
  wp.playback.cursor = 300;
  scene.timeSlider->setValue(300);  // as the scene does at every frame
  const float boxX = scene.timeSlider->x + scene.timeSlider->cursorPos;

  // A drag event that does not move the slider gives the cursor back.
  scene.handleSlider(wp, fx(20), fy(50), 33);
  EXPECT_EQ(wp.playback.cursor, 300);

  scene.handleSlider(wp, fx(boxX + 2), fy(117), 0);  // press
  EXPECT_EQ(scene.timeSlider->dragging, 1);
  scene.handleSlider(wp, fx(boxX + 12), fy(117), 33);
  const float expected = scene.timeSlider->value;
  EXPECT_EQ(wp.playback.cursor, static_cast<int>(expected));
  EXPECT_GT(wp.playback.cursor, 300 + 50);  // 10 units of 150 move about 60 samples
  scene.handleSlider(wp, fx(boxX + 12), fy(117), 1);  // release
  EXPECT_EQ(scene.timeSlider->dragging, 0);
  scene.handleSlider(wp, fx(boxX + 12), fy(117), 2);  // no such input: nothing happens
  EXPECT_EQ(scene.timeSlider->dragging, 0);

  // After clipEnd the slider still reaches 900; the cursor stays inside the
  // shortened track.
  wp.playback.cursor = 500;
  wp.clipEnd();
  ASSERT_EQ(wp.data.nSamples, 500);
  scene.timeSlider->setValue(static_cast<float>(wp.playback.cursor));
  const float box2 = scene.timeSlider->x + scene.timeSlider->cursorPos;
  scene.handleSlider(wp, fx(box2 + 2), fy(117), 0);
  scene.handleSlider(wp, fx(box2 + 150), fy(117), 33);
  EXPECT_FLOAT_EQ(scene.timeSlider->value, 900.0f);
  EXPECT_EQ(wp.playback.cursor, 480);

  // Without a slider nothing happens.
  delete scene.timeSlider;
  scene.timeSlider = nullptr;
  scene.handleSlider(wp, 0.5f, 0.5f, 33);
  EXPECT_EQ(wp.playback.cursor, 480);
}

// ---- drawn controls (test window) ----

constexpr int kW = 720;  // pixels, the program's first window size
constexpr int kH = 480;

struct Rgb {
  int r = 0, g = 0, b = 0;
};

// Pixel of the back buffer under overlay point (ox, oy).
Rgb pixelAt(float ox, float oy) {
  GLubyte p[4] = {};
  glFinish();
  glReadBuffer(GL_BACK);
  glReadPixels(static_cast<int>(ox / 160.0f * kW), static_cast<int>(oy / 120.0f * kH), 1, 1,
               GL_RGBA, GL_UNSIGNED_BYTE, p);
  return Rgb{p[0], p[1], p[2]};
}

void expectRgb(const Rgb& got, int r, int g, int b, const char* what) {
  EXPECT_NEAR(got.r, r, 2) << what;
  EXPECT_NEAR(got.g, g, 2) << what;
  EXPECT_NEAR(got.b, b, 2) << what;
}

class OverlayDrawTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!glTestWindow(kW, kH)) GTEST_SKIP() << "no display";
    glTestResetState();
    // The overlay pass: 160 x 120 units over the window; blending as the
    // scene's lighting set-up leaves it.
    glMatrixMode(GL_PROJECTION);
    glOrtho(0.0, 160.0, 0.0, 120.0, -2.0, 2.0);
    glMatrixMode(GL_MODELVIEW);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  }
  void TearDown() override { glTestResetState(); }

  void drawOnWhite(screenGUI& buttons) {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    buttons.Draw();
  }
};

TEST_F(OverlayDrawTest, ButtonsAndGlyphsOnTheWindow) {
  SessionSettings gui;
  ViewSettings view;
  gui.track.dataState = DATA_RAW;
  screenGUI buttons(&gui, &view, 160.0f, 120.0f);
  // Inside the boxes, clear of outlines and labels.
  const float recX = 141.8f, playX = 150.8f, boxY = 2.75f;
  const float speedX = 94.6f, speedY = 2.5f;  // speed bar, left of its arrows

  glEnable(GL_DEPTH_TEST);
  drawOnWhite(buttons);
  EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST)) << "the depth test is on again after the controls";
  expectRgb(pixelAt(recX, boxY), 194, 194, 194, "unlit Rec: grey 0.2 at alpha 0.3 over white");
  expectRgb(pixelAt(playX, boxY), 255, 255, 255, "no Play button for raw data");
  expectRgb(pixelAt(speedX, speedY), 128, 191, 191, "speed bar (0, 0.5, 0.5) at alpha 0.5");

  // "Set" lights "Rec".
  int code = 0;
  buttons.mouseAction(fx(136), fy(4), code);
  gui.track.dataState = DATA_TRACK;
  drawOnWhite(buttons);
  expectRgb(pixelAt(recX, boxY), 255, 51, 51, "lit Rec (1, 0.2, 0.2)");
  expectRgb(pixelAt(playX, boxY), 194, 194, 194, "unlit Play for a complete track");
  buttons.mouseAction(fx(154), fy(4), code);
  drawOnWhite(buttons);
  expectRgb(pixelAt(playX, boxY), 51, 51, 51, "lit Play (Stop)");

  // Hidden controls draw nothing.
  view.controlsMode = CONTROLS_HIDDEN;
  drawOnWhite(buttons);
  expectRgb(pixelAt(recX, boxY), 255, 255, 255, "hidden Rec");
  expectRgb(pixelAt(speedX, speedY), 255, 255, 255, "hidden speed bar");
}

// The buttons at the bottom right are whole on the window at the first size
// and on a wide one: the right outline of the last one ("SetAz") is drawn
// inside the window with background to its right, and every label ends inside
// its box.
TEST_F(OverlayDrawTest, RightButtonsAreWholeOnTheWindow) {
  SessionSettings gui;
  ViewSettings view;
  gui.track.dataState = DATA_CALIBRATED;  // "SetAz" in the place of "Play"
  screenGUI buttons(&gui, &view, 160.0f, 120.0f);
  for (int width : {kW, 1280}) {
    SCOPED_TRACE(width);
    ASSERT_TRUE(glTestWindow(width, kH));
    ASSERT_EQ(glutGet(GLUT_WINDOW_WIDTH), width);
    glutSwapBuffers();  // the buffers take the window's new size
    glViewport(0, 0, width, kH);
    drawOnWhite(buttons);
    glFinish();
    std::vector<GLubyte> row(static_cast<size_t>(width) * 4);
    glReadBuffer(GL_BACK);
    glReadPixels(0, static_cast<int>(3.0f / 120.0f * kH), width, 1, GL_RGBA, GL_UNSIGNED_BYTE,
                 row.data());
    int outline = -1;  // rightmost column of the dark outline (0.2 grey)
    for (int x = width - 1; x >= 0 && outline < 0; --x)
      if (row[x * 4] < 80 && row[x * 4 + 1] < 80 && row[x * 4 + 2] < 80) outline = x;
    ASSERT_GE(outline, 0) << "no outline on the row";
    EXPECT_GE(outline, static_cast<int>(0.95f * width)) << "the outline found is SetAz's";
    for (int x = outline + 2; x < width; ++x)
      EXPECT_EQ(row[x * 4], 255) << "column " << x << " right of the outline is background";
    EXPECT_LE(outline, width - 4) << "the outline stands clear of the window's edge";
  }
  ASSERT_TRUE(glTestWindow(kW, kH));
  Toggle* all[] = {buttons.setButton, buttons.recButton, buttons.playButton,
                   buttons.setAzButton};
  for (Toggle* t : all)
    for (const char* label : {t->onLabel, t->offLabel}) {
      const float length =
          0.025f * glutStrokeLength(GLUT_STROKE_ROMAN, reinterpret_cast<const unsigned char*>(label));
      EXPECT_LT(t->boxLeft + 1.2f + length, t->boxRight) << label;
      EXPECT_LE(t->boxRight, 160.0f - kButtonEdgeMargin) << label;
    }
}

TEST_F(OverlayDrawTest, DiveBarsFromTheSharedRecord) {
  SessionSettings gui;
  ViewSettings view;
  gui.requests.interactionMode = MODE_DIVE_CLASSES;
  view.controlsMode = CONTROLS_HIDDEN;
  gui.selection.classCount = 3;
  const float distance[] = {10, 20, 5};
  for (int i = 0; i < 3; ++i) gui.selection.classDistance[i] = distance[i];
  gui.selection.classSelected[1] = true;
  gui.selection.selectedClass = 2;
  screenGUI buttons(&gui, &view, 160.0f, 120.0f);

  WorldBox box;
  box.x0 = 0;
  box.x1 = 160;
  box.y0 = 0;
  box.y1 = 120;
  box.z0 = -2;
  box.z1 = 2;
  GlFeedback fb(box);
  buttons.Draw();
  ASSERT_TRUE(fb.finish());

  // Three bars and the mark (a quad may come back as two triangles, each
  // spanning the quad's box); each polygon's extent and colour.
  bool bar[3] = {};
  bool mark = false;
  for (const FbPrim& p : fb.prims) {
    if (p.kind != FbPrim::POLYGON) continue;
    double x0 = 1e9, x1 = -1e9, y0 = 1e9, y1 = -1e9;
    for (const FbVertex& v : p.v) {
      x0 = std::fmin(x0, v.x);
      x1 = std::fmax(x1, v.x);
      y0 = std::fmin(y0, v.y);
      y1 = std::fmax(y1, v.y);
    }
    const float* c = p.v[0].rgba;
    if (x0 > 0.5) {  // a bar from x = 1
      const int i = static_cast<int>(std::lround((72.0 - y1) / 0.4));
      ASSERT_GE(i, 0);
      ASSERT_LT(i, 3);
      EXPECT_NEAR(x1, distance[i] + 1.3, 1e-3);
      EXPECT_NEAR(y1 - y0, 0.2, 1e-3);
      if (i == 1) {
        EXPECT_FLOAT_EQ(c[0], 1.0f);
        EXPECT_FLOAT_EQ(c[1], 0.0f);
      } else {
        EXPECT_NEAR(c[0], 0.3f, 1e-3);
        EXPECT_NEAR(c[3], 0.4f, 1e-3);
      }
      bar[i] = true;
    } else {  // the mark of the selected position: 0 ... 1 at 72 - 0.8
      EXPECT_NEAR(x1, 1.0, 1e-3);
      EXPECT_NEAR(y1, 71.2, 1e-3);
      EXPECT_FLOAT_EQ(c[0], 0.0f);
      mark = true;
    }
  }
  EXPECT_TRUE(bar[0] && bar[1] && bar[2]);
  EXPECT_TRUE(mark);
}

TEST_F(OverlayDrawTest, SliderStripProfileAndCursorBox) {
  Slider s(1, 115, 158, 0.01f, 2, 900);
  s.setValue(451);  // the middle: cursorPos 75
  float z[1200];
  for (int i = 0; i < 1200; ++i) z[i] = -40.0f * static_cast<float>(i % 100) / 99.0f;

  WorldBox box;
  box.x0 = 0;
  box.x1 = 160;
  box.y0 = 0;
  box.y1 = 120;
  box.z0 = -2;
  box.z1 = 2;
  GlFeedback fb(box);
  s.draw(z, -40.0f, 1200);
  ASSERT_TRUE(fb.finish());
  EXPECT_EQ(fb.count(FbPrim::LINE), 599);  // 600 profile points, every second sample
  for (const FbVertex& v : fb.vertices(FbPrim::LINE)) {
    EXPECT_GE(v.y, 115.0 - 1e-3);
    EXPECT_LE(v.y, 119.0 + 1e-3);
  }
  // Strip, cursor box and centre mark, told apart by their alpha.
  double boxLeft = 1e9, markLeft = 1e9, stripLeft = 1e9, stripRight = -1e9;
  for (const FbPrim& p : fb.prims) {
    if (p.kind != FbPrim::POLYGON) continue;
    for (const FbVertex& v : p.v) {
      const float a = v.rgba[3];
      if (std::fabs(a - 0.3f) < 0.01f) boxLeft = std::fmin(boxLeft, v.x);
      if (std::fabs(a - 0.4f) < 0.01f) markLeft = std::fmin(markLeft, v.x);
      if (std::fabs(a - 0.2f) < 0.01f) {
        stripLeft = std::fmin(stripLeft, v.x);
        stripRight = std::fmax(stripRight, v.x);
      }
    }
  }
  EXPECT_NEAR(stripLeft, 1.0, 1e-3);
  EXPECT_NEAR(stripRight, 159.0, 1e-3);
  EXPECT_NEAR(boxLeft, 76.0, 1e-3);
  EXPECT_NEAR(markLeft, 76.0 + 3.68, 1e-3);
}

// ---- the program on the demo data set, driven in-process ----

// Copies a file of the source tree's demo data set into the working directory.
bool copyDemoFile(const std::string& name) {
  const std::string from = std::string(TAVRIX_SOURCE_DIR) + "/examples/demo/" + name;
  FILE* in = std::fopen(from.c_str(), "rb");
  if (in == nullptr) return false;
  FILE* out = std::fopen(name.c_str(), "wb");
  if (out == nullptr) {
    std::fclose(in);
    return false;
  }
  char buf[1 << 16];
  std::size_t got = 0;
  while ((got = std::fread(buf, 1, sizeof buf, in)) > 0) std::fwrite(buf, 1, got, out);
  std::fclose(in);
  std::fclose(out);
  return true;
}

class ProgramOverlayTest : public TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    if (!glTestWindow()) GTEST_SKIP() << "no display";
    for (const char* f : {"demo.txt", "demo.bin", "DTAG7.txt", "demo_fix.txt"})
      ASSERT_TRUE(copyDemoFile(f)) << f;
    // The program's start-up, as the entry point runs it after the prompt.
    resetAppState();
    char configName[kStartNameSize] = "demo.txt";
    app.session = new Session(configName, app.settings);
    app.scene->makeDisplayObjects(*app.session);
    openMainWindow();
    glutSetWindow(app.mainWindow->windowId);
    for (int i = 0; i < 20; ++i) glutMainLoopEvent();
  }
  void TearDown() override {
    releaseAppState();
    TempDirTest::TearDown();
  }

  // A left-button press on the overlay at (px, py) as the mouse callback
  // hands it on: the hit test, and the held control it leaves for the frames.
  void press(float px, float py) {
    app.hold.control = OVERLAY_NONE;
    const float value = app.overlay->mouseAction(fx(px), fy(py), app.hold.control);
    if (app.hold.control == OVERLAY_SPEED) app.hold.speed = value;
    if (app.hold.control == OVERLAY_ROTATE) app.hold.rotation = value;
    app.hold.buttonHeld = true;
  }
  void release() {
    app.hold.buttonHeld = false;
    app.hold.control = OVERLAY_NONE;
  }
  // Idle passes and frames as the event loop runs them.
  void frames(int n) {
    for (int i = 0; i < n; ++i) {
      myGlutIdle();
      redraw();
    }
  }
};

TEST_F(ProgramOverlayTest, PlaysStepsAndAnswersTheButtons) {
  Session& wp = *app.session;
  ASSERT_EQ(app.settings->track.dataState, DATA_RAW);
  ASSERT_EQ(app.settings->requests.interactionMode, MODE_TAG_GRAVITY);
  ASSERT_NE(app.overlay, nullptr);
  ASSERT_GT(wp.data.nSamples, 10000);

  // Play (it acts for raw data too, where no button is drawn): the cursor
  // moves by the play rate, 0.5 samples a frame.
  const int start = wp.playback.cursor;
  press(154, 4);
  release();
  EXPECT_TRUE(app.view.playing);
  frames(10);
  EXPECT_NEAR(wp.playback.cursor - start, 5, 1);
  // The speed bar held during playback speeds it up.
  press(120, 3);
  frames(3);
  release();
  EXPECT_NEAR(wp.playback.playRate, 0.5f * std::pow(1.0f + 60.5f / 400.0f, 3.0f), 1e-4);

  // Stop, then step with the held speed bar: 60 samples a step.
  press(154, 4);
  release();
  EXPECT_FALSE(app.view.playing);
  frames(1);
  const int stopped = wp.playback.cursor;
  frames(3);
  EXPECT_EQ(wp.playback.cursor, stopped);
  press(120, 3);
  frames(2);  // collect, then step
  release();
  EXPECT_EQ(wp.playback.cursor, stopped + 60);

  // "Set" takes the set-point at the next idle pass and lights "Rec".
  press(136, 4);
  release();
  EXPECT_TRUE(app.settings->requests.updateRequested);
  frames(1);
  EXPECT_FALSE(app.settings->requests.updateRequested);
  const int section = wp.playback.cursor;
  EXPECT_EQ(wp.section.setPoint, section);
  EXPECT_EQ(app.settings->requests.pendingAction, ACTION_NONE);
  draw(DRAW_FULL);
  expectRgb(pixelAt(141.8f, 2.75f), 255, 51, 51, "lit Rec over the scene");

  // Two minutes of the level stretch at the surface, then "Rec": the tag
  // frame is calibrated on the section at the next idle pass.
  for (int i = 0; i < 10; ++i) wp.advance(60);
  press(145, 4);
  release();
  EXPECT_EQ(app.settings->requests.pendingAction, ACTION_END_SECTION);
  frames(1);
  EXPECT_EQ(app.settings->requests.pendingAction, ACTION_NONE);
  EXPECT_FALSE(app.overlay->recButton->state);
  ASSERT_EQ(app.settings->track.dataState, DATA_CALIBRATED);

  // Calibrated: "SetAz" takes the place of "Play", and the rotate arrows
  // turn the tag while held.
  int code = OVERLAY_NONE;
  app.overlay->mouseAction(fx(154), fy(4), code);
  EXPECT_EQ(code, OVERLAY_SET_AZIMUTH);
  EXPECT_FALSE(app.view.playing);
  const float azimuth = wp.calibration.tagAzimuth();
  press(112, 8);
  EXPECT_EQ(app.hold.control, OVERLAY_ROTATE);
  frames(2);
  release();
  EXPECT_NEAR(wp.calibration.tagAzimuth(), azimuth - 3.0f, 1e-3);

  // The time slider, dragged 10 units to the right.
  ASSERT_NE(app.scene->timeSlider, nullptr);
  frames(1);
  const int before = wp.playback.cursor;
  const float boxX = app.scene->timeSlider->x + app.scene->timeSlider->cursorPos;
  app.scene->handleSlider(wp, fx(boxX + 2), fy(117), 0);
  app.scene->handleSlider(wp, fx(boxX + 12), fy(117), 33);
  app.scene->handleSlider(wp, fx(boxX + 12), fy(117), 1);
  const float range = app.scene->timeSlider->maxValue - app.scene->timeSlider->minValue;
  EXPECT_NEAR(wp.playback.cursor - before, 10.0f / 150.0f * range, 2.0f);
  frames(1);
  EXPECT_EQ(wp.playback.cursor, static_cast<int>(app.scene->timeSlider->value));
}

}  // namespace

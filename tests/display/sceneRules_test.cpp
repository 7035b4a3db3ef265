// Rules of the scene and the track drawing that need no display: ribbon ranges,
// playback, the spectrum window, ribbon form, body pose, depth-scale ticks,
// highlight range and marker colours.
#include "sceneRules.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include <cmath>
#include <memory>

#include "Fourier.h"
#include "SceneFixture.h"
#include "Session.h"
#include "SessionSettings.h"
#include "Track.h"
#include "ViewSettings.h"
#include "constants.h"

TEST(RibbonRanges, CasesOfRangeAndLengthMode) {
  struct Case {
    const char* what;
    int n, c, rangeMode, lengthMode;
    int top0, top1, side0, side1;  // half-open ranges
  };
  const Case cases[] = {
      {"short track at cursor 50: samples 1..209", 50000, 50, CONTROLS_SHOWN, TRACK_SHORT, 1, 210,
       1, 210},
      {"controls shown: top 1..49979, sides 6400..13599", 50000, 10000, CONTROLS_SHOWN,
       TRACK_FULL, 1, 49980, 6400, 13600},
      {"controls shown near the start: sides from sample 0", 50000, 100, CONTROLS_SHOWN,
       TRACK_FULL, 1, 49980, 0, 3700},
      {"controls shown near the end: sides end with the top", 50000, 49000, CONTROLS_SHOWN,
       TRACK_FULL, 1, 49980, 45400, 49980},
      {"controls hidden: the whole box", 50000, 10000, CONTROLS_HIDDEN, TRACK_FULL, 1, 49980, 1,
       49980},
      {"short track at the end stays before n - 20", 1000, 995, CONTROLS_HIDDEN, TRACK_SHORT, 835,
       980, 835, 980},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    const RibbonRanges r = ribbonRanges(k.n, k.c, k.rangeMode, k.lengthMode);
    EXPECT_EQ(r.top.first, k.top0);
    EXPECT_EQ(r.top.end, k.top1);
    EXPECT_EQ(r.side.first, k.side0);
    EXPECT_EQ(r.side.end, k.side1);
  }
}

TEST(RibbonRanges, TracksOfTwentySamplesOrFewerDrawNothing) {
  for (int n : {0, 5, 20}) {
    SCOPED_TRACE(n);
    for (int mode : {CONTROLS_SHOWN, CONTROLS_HIDDEN}) {
      for (int length : {TRACK_SHORT, TRACK_FULL}) {
        const RibbonRanges r = ribbonRanges(n, 10, mode, length);
        EXPECT_TRUE(r.top.empty());
        EXPECT_TRUE(r.side.empty());
      }
    }
  }
  // 21 samples: no top; with the controls shown the sides hold sample 0
  // alone, one vertex pair, which makes no quad.
  EXPECT_TRUE(ribbonRanges(21, 10, CONTROLS_HIDDEN, TRACK_FULL).top.empty());
  EXPECT_TRUE(ribbonRanges(21, 10, CONTROLS_HIDDEN, TRACK_FULL).side.empty());
  EXPECT_EQ(ribbonRanges(21, 10, CONTROLS_SHOWN, TRACK_FULL).side.end, 1);
  EXPECT_EQ(usableSamples(1000, 400), 400);  // a caller's count beyond the arrays
  EXPECT_EQ(usableSamples(300, 400), 300);
  EXPECT_EQ(usableSamples(-5, 400), 0);
}

// Runs frames of playback and returns the final step.
static PlaybackStep play(int cursor, float rate, int n, int frames, int sampleCount = -1) {
  PlaybackStep s;
  s.cursor = cursor;
  for (int f = 0; f < frames; ++f)
    s = playbackStep(s.cursor, s.fraction, rate, n, sampleCount < 0 ? n : sampleCount);
  return s;
}

TEST(Playback, RateMovesTheCursorByWholeSamples) {
  // Rate 0.5: the fraction reaches 1.0 on the second frame, which is not more
  // than 1, so the cursor first moves on the third frame, then every second.
  PlaybackStep s = playbackStep(5000, 0.0f, 0.5f, 10000, 10000);
  EXPECT_EQ(s.cursor, 5000);
  EXPECT_FALSE(s.moved);
  s = playbackStep(s.cursor, s.fraction, 0.5f, 10000, 10000);
  EXPECT_EQ(s.cursor, 5000);
  EXPECT_FLOAT_EQ(s.fraction, 1.0f);
  s = playbackStep(s.cursor, s.fraction, 0.5f, 10000, 10000);
  EXPECT_EQ(s.cursor, 5001);
  EXPECT_TRUE(s.moved);
  EXPECT_FLOAT_EQ(s.fraction, 0.5f);
  EXPECT_EQ(play(5000, 0.5f, 10000, 21).cursor, 5010);

  // Rate 10 moves ten samples per frame.
  EXPECT_EQ(play(5000, 10.0f, 10000, 1).cursor, 5010);
  EXPECT_EQ(play(5000, 10.0f, 10000, 7).cursor, 5070);

  // The centre is interpolated toward the next sample by the old fraction.
  s = playbackStep(300, 0.25f, 0.5f, 10000, 10000);
  EXPECT_EQ(s.partner, 301);
  EXPECT_FLOAT_EQ(s.weight, 0.25f);
}

TEST(Playback, WrapsAndJumps) {
  // Past n - 1000 the cursor continues at sample 200.
  EXPECT_EQ(play(8995, 10.0f, 10000, 1).cursor, 200);
  EXPECT_EQ(play(9000, 0.0f, 10000, 5).cursor, 9000);  // no move, no wrap
  // On a track of 1200 samples playback holds the cursor at 200.
  EXPECT_EQ(play(200, 1.5f, 1200, 50).cursor, 200);
  // Playing from sample 20 of a 10000-sample track jumps to n - 1000.
  EXPECT_EQ(play(20, 2.0f, 10000, 1).cursor, 9000);
}

TEST(Playback, TinyTracksKeepTheCursorOnAStoredSample) {
  // The wrap target 200 does not exist on these tracks; n - 1000 is negative.
  for (int count : {1, 2, 50, 90, 150, 201, 300}) {
    SCOPED_TRACE(count);
    for (int start : {0, count / 2, count - 1}) {
      const PlaybackStep s = play(start, 3.0f, count, 40);
      EXPECT_GE(s.cursor, 0);
      EXPECT_LT(s.cursor, count);
      EXPECT_LT(s.partner, count);
    }
  }
  // The interpolation partner at the last sample is the last sample itself.
  EXPECT_EQ(playbackStep(9999, 0.5f, 0.1f, 10000, 10000).partner, 9999);
  // A caller's count larger than the arrays never leads past them.
  EXPECT_LT(play(390, 5.0f, 500000, 3, 400).cursor, 400);
}

TEST(SpectrumWindow, StartIsClampedToTheTrack) {
  struct Case {
    int cursor, n, sampleCount, start;
  };
  const Case cases[] = {
      {5000, 10000, 10000, 4968},  // cursor - 32
      {10, 10000, 10000, 50},      // not before 50
      {9990, 10000, 10000, 9900},  // not after n - 100
      {100, 120, 120, 20},         // n - 100 = 20, inside the 64-sample window
      {100, 80, 80, 0},            // n - 100 < 0: held at 0 (window 0 ... 63)
      {70, 64, 64, 0},             // exactly one window
      {5000, 500000, 4000, 3936},  // a caller's count beyond the arrays
      {100, 63, 63, -1},           // fewer than 64 samples: no spectrum
      {100, 10000, 10, -1},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.cursor << " " << k.n << " " << k.sampleCount);
    const int s = spectrumStart(k.cursor, k.n, k.sampleCount);
    EXPECT_EQ(s, k.start);
    if (s >= 0) {
      EXPECT_LE(s + 64, k.sampleCount);
    }
  }
}

// A Session with a 1000-sample track whose fluking signal is a cosine of 4
// cycles per 64 samples and whose lateral rate one of 8.
class SceneSpectrum : public testing::Test {
 protected:
  void SetUp() override {
    wp = std::make_unique<Session>(&gui);
    wp->data.track = new Track(&gui.record, &gui.track, 0);
    makeStraightTrack(*wp->data.track, 1000);
    wp->data.nSamples = 1000;
    wp->playback.cursor = 500;
    ASSERT_NE(wp->sound.fourier(), nullptr);  // the sound view makes its transform
    for (int i = 0; i < 1000; ++i) {
      wp->data.track->flukeSignal[i] = std::cos(2.0 * kPi * 4.0 * i / 64.0);
      wp->data.track->yawRate[i] = std::cos(2.0 * kPi * 8.0 * i / 64.0);
    }
  }
  int peakBin() const {
    int best = 0;
    for (int b = 1; b <= 32; ++b)
      if (wp->sound.spectrum[b] > wp->sound.spectrum[best]) best = b;
    return best;
  }
  SessionSettings gui;
  ViewSettings view;
  std::unique_ptr<Session> wp;
};

TEST_F(SceneSpectrum, TheLastFlagSetKeepsItsSpectrum) {
  view.plotFreqPitch = true;
  EXPECT_EQ(fillSceneSpectrum(wp.get(), view), 1);
  EXPECT_EQ(peakBin(), 4);
  view.plotLatFreq = true;  // fluking signal and lateral rate: the lateral rate stays
  EXPECT_EQ(fillSceneSpectrum(wp.get(), view), 2);
  EXPECT_EQ(peakBin(), 8);
}

TEST_F(SceneSpectrum, NoTransformWithoutFlagsOrOnAShortTrack) {
  wp->sound.spectrum[3] = 42.0f;
  EXPECT_EQ(fillSceneSpectrum(wp.get(), view), 0);
  view.plotFreqPitch = true;
  wp->data.nSamples = 50;  // fewer samples than one window
  EXPECT_EQ(fillSceneSpectrum(wp.get(), view), 0);
  EXPECT_EQ(wp->sound.spectrum[3], 42.0f);
}

TEST(RibbonVariant, ByDataStateZoomAndNarrowSwitch) {
  struct Case {
    int state;
    float scale;
    bool narrow;
    RibbonVariant want;
  };
  const Case cases[] = {
      {DATA_RAW, 1.0f, false, RIBBON_RAW_LINE},       {DATA_RAW, 0.05f, true, RIBBON_RAW_LINE},
      {DATA_CALIBRATED, 0.05f, false, RIBBON_FAR_LINE}, {DATA_TRACK, 0.05f, true, RIBBON_FAR_LINE},
      {DATA_TRACK, 0.1f, true, RIBBON_NARROW},        {DATA_CALIBRATED, 1.0f, false, RIBBON_BOX},
      {DATA_TRACK, 2.0f, false, RIBBON_BOX},          {27, 1.0f, false, RIBBON_NONE},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.state << " " << k.scale << " " << k.narrow);
    EXPECT_EQ(ribbonVariant(k.state, k.scale, k.narrow), k.want);
  }
}

TEST(BodyPose, ColourScaleAndSecondTagByAnimal) {
  struct Case {
    int animal;
    float colour0;
    bool secondTag;
    bool scaledFarOut;  // scale 20 when viewScale < 0.1
    int steps;          // further transforms at normal zoom
  };
  const Case cases[] = {
      {ANIMAL_HUMPBACK, 0.3f, true, true, 0}, {ANIMAL_BLUE, 0.3f, true, true, 1},
      {ANIMAL_PILOT, 0.3f, true, true, 1},    {ANIMAL_DOLPHIN, 0.3f, false, true, 1},
      {ANIMAL_MANATEE, 0.85f, false, false, 3}, {ANIMAL_BEAKED, 0.85f, false, false, 1},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.animal);
    const BodyPose near = bodyTransform(k.animal, 1.0f);
    const BodyPose far = bodyTransform(k.animal, 0.05f);
    EXPECT_TRUE(near.drawn);
    EXPECT_FLOAT_EQ(near.colour[0], k.colour0);
    EXPECT_EQ(near.secondTag, k.secondTag);
    EXPECT_EQ(near.stepCount, k.steps);
    const bool farScaled = far.stepCount > 0 && far.steps[0].kind == BodyStep::SCALE &&
                           far.steps[0].v[0] == 20.0f;
    EXPECT_EQ(farScaled, k.scaledFarOut);
    EXPECT_EQ(far.stepCount, k.steps + (k.scaledFarOut ? 1 : 0));
  }
  EXPECT_FLOAT_EQ(bodyTransform(ANIMAL_HUMPBACK, 1.0f).colour[2], 0.4f);
  // The blue whale's model sits 2.5 m forward of the tag, after the zoom scale.
  const BodyPose blue = bodyTransform(ANIMAL_BLUE, 0.05f);
  EXPECT_EQ(blue.steps[1].kind, BodyStep::TRANSLATE);
  EXPECT_FLOAT_EQ(blue.steps[1].v[1], 2.5f);
  EXPECT_FALSE(bodyTransform(105, 1.0f).drawn);  // no kind has 105
}

TEST(DepthScale, TickCounts) {
  struct Case {
    float z;
    int major, minor;
  };
  const Case cases[] = {
      {-35.0f, 4, 35},  // crosses at 0, 10, 20, 30 m and every metre 0 ... 34 m
      {-30.0f, 4, 30},  // the 30-m cross lies at the animal
      {-9.5f, 1, 9},    {-0.5f, 1, 0}, {0.0f, 0, 0}, {3.0f, 0, 0},  // at or above the surface
      // A bad depth sample: the scale stops 11000 m below the surface, so a
      // frame never draws millions of crosses (nor converts a huge count).
      {-10999.5f, 1100, 10999},  {-5e8f, 1101, 11000}, {-3e38f, 1101, 11000},
      {-INFINITY, 1101, 11000},  {NAN, 0, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.z);
    const DepthScaleTicks t = depthScaleTicks(k.z);
    EXPECT_EQ(t.majorCount, k.major);
    EXPECT_EQ(t.minorCount, k.minor);
  }
  const DepthScaleTicks t = depthScaleTicks(-35.0f);
  EXPECT_EQ(1 + 2 * t.majorCount + 2 * t.minorCount, 79);  // line segments of the scale
}

TEST(Highlight, ThirtySecondsAheadHeldInTheTrack) {
  EXPECT_EQ(highlightRange(100, 2.0f, 10000).last, 160);
  EXPECT_EQ(highlightRange(100, 0.2f, 10000).last, 106);
  EXPECT_EQ(highlightRange(9990, 5.0f, 10000).last, 9999);  // past the end: clamped
  EXPECT_EQ(highlightRange(100, 2.0f, 10000).first, 100);
}

TEST(SceneIndices, MarkerColourCodesOutsideTheTableAreBlack) {
  EXPECT_EQ(markerColourRow(3, 9), 3);
  EXPECT_EQ(markerColourRow(8, 9), 8);
  for (int code : {-1, 9, 1000000}) EXPECT_EQ(markerColourRow(code, 9), 0);
  EXPECT_TRUE(sectionMarksShown(MODE_KEY_POINTS));
  EXPECT_TRUE(sectionMarksShown(MODE_SECTION_HISTOGRAMS));
  EXPECT_FALSE(sectionMarksShown(MODE_DIVE_CLASSES));
  EXPECT_FALSE(sectionMarksShown(MODE_SAVE_TRACK));
}

// The vertical-speed chart's half range: the next of 1, 2, 3, 4, 5, 6, 8, 10
// times a power of ten at or above the largest value, never below the least.
TEST(VertSpeedChart, HalfRangeAndItsLabels) {
  struct Case {
    float largest, minimum, half;
    const char* top;
  };
  const Case cases[] = {
      {2.6f, 0.5f, 3.0f, "+3"},       // a deep diver's descent
      {0.1f, 0.5f, 0.5f, "+0.5"},     // resting: the least range
      {0.0f, 0.5f, 0.5f, "+0.5"},
      {NAN, 0.5f, 0.5f, "+0.5"},
      {0.5f, 0.5f, 0.5f, "+0.5"},
      {0.50003f, 0.1f, 0.5f, "+0.5"},  // a rounding error above a step
      {0.61f, 0.5f, 0.8f, "+0.8"},
      {3.0f, 0.5f, 3.0f, "+3"},      // a step itself
      {6.5f, 0.5f, 8.0f, "+8"},
      {9.0f, 0.5f, 10.0f, "+10"},
      {10.0f, 0.5f, 10.0f, "+10"},
      {35.0f, 0.5f, 40.0f, "+40"},   // a bad sample: still a range that holds it
      {1.2f, 0.0f, 2.0f, "+2"},      // no minimum given: kMinVertSpeedRange
      {0.2f, -1.0f, 0.5f, "+0.5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.largest);
    const float half = chartHalfRange(c.largest, c.minimum);
    EXPECT_NEAR(half, c.half, 1e-5f * c.half);
    EXPECT_GE(half, (c.largest > 0.0f ? c.largest : 0.0f) * (1.0f - 1e-4f));
    const ChartScaleLabels l = chartScaleLabels(half);
    EXPECT_STREQ(l.top, c.top);
    EXPECT_EQ(std::string(l.bottom), "-" + std::string(c.top + 1));
  }
}

// Pixels per metre at a point, from the projection-times-model-view matrix
// (column-major) and the viewport's width; and when a ribbon gets its middle
// line: narrower than 8 px across at the animal, or flat (the narrow band).
TEST(TrackFarOff, PixelsPerMetreAndTheMiddleLine) {
  const float c = std::cos(0.5f), s = std::sin(0.5f);
  struct Case {
    const char* what;
    float m[16];
    float p[3];
    float ppm;
  };
  const Case cases[] = {
      {"orthographic, 2 clip units over 720 px", {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1},
       {5, 5, 5}, 360.0f},
      {"perspective, 4 m ahead of the eye", {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1, -1, 0, 0, 0, 0},
       {0, 0, -4}, 180.0f},
      {"turned about z: the same scale", {c, s, 0, 0, -s, c, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1},
       {1, 2, 3}, 360.0f},
      {"behind the eye", {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1, -1, 0, 0, 0, 0}, {0, 0, 4}, 0.0f},
  };
  for (const Case& k : cases) EXPECT_NEAR(pixelsPerMetre(k.m, 720.0f, k.p), k.ppm, 1e-3f) << k.what;

  struct Width {
    float across, ppm, line;
  };
  const Width widths[] = {
      {4.0f, 0.36f, 2.0f},   // a 4-m ribbon with a whole deep dive in the window
      {4.0f, 2.76f, 0.0f},   // the same at the first zoom: 11 px
      {1.2f, 2.76f, 2.0f},   // a small animal's ribbon at the first zoom: 3.3 px
      {0.0f, 100.0f, 2.0f},  // the flat band, close up
      {4.0f, NAN, 2.0f},
  };
  for (const Width& w : widths)
    EXPECT_FLOAT_EQ(ribbonCoreWidth(w.across, w.ppm), w.line) << w.across << " m at " << w.ppm;
}

// ---- the angle strips ----

// A press on the strips lands on the sample whose span of the width holds
// it; its edges belong to the strips, anything outside does not.
TEST(AngleStrips, PressLandsOnTheSampleUnderIt) {
  const StripArea a;  // x 24 ... 156, y 60 ... 106
  const float w = a.right - a.left;
  const struct {
    const char* what;
    float x, y;
    int n, sample;
  } cases[] = {
      {"left edge", a.left, 80.0f, 1000, 0},
      {"right edge", a.right, 80.0f, 1000, 999},
      {"middle", a.left + w * 0.5f, 80.0f, 1000, 500},
      {"a quarter, long record", a.left + w * 0.25f, a.top, 1000000, 250000},
      {"few samples: each spans a quarter", a.left + w * 0.6f, a.bottom, 4, 2},
      {"left of the strips (the labels)", a.left - 0.1f, 80.0f, 1000, -1},
      {"above (the slider)", a.left + 5.0f, a.top + 0.1f, 1000, -1},
      {"below", a.left + 5.0f, a.bottom - 0.1f, 1000, -1},
      {"no samples", a.left + 5.0f, 80.0f, 0, -1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(stripSampleAt(a, c.x, c.y, c.n), c.sample) << c.what;
    if (c.sample >= 0) {
      // The sample's span starts at or left of the press.
      EXPECT_LE(stripX(a, c.sample, c.n), c.x + 1e-3f) << c.what;
      EXPECT_GT(stripX(a, c.sample + 1, c.n), c.x - 1e-3f) << c.what;
    }
  }
  // Rows share the height, the first at the top, and stay inside the area.
  float bottom = 0, top = 0;
  stripRow(a, 0, 4, &bottom, &top);
  EXPECT_FLOAT_EQ(top, a.top);
  stripRow(a, 3, 4, &bottom, &top);
  EXPECT_FLOAT_EQ(bottom, a.bottom);
  // The area lies inside the overlay, below the slider band (top tenth).
  EXPECT_GE(a.left, 0.0f);
  EXPECT_LE(a.right, kOverlayUnitsAcross);
  EXPECT_LE(a.top, 0.9f * kOverlayUnitsUp);
}

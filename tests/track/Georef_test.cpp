// Georeferencing of track 1: whole-track shift, stepwise spreading with undo,
// drift toward the fixes, the fixed-window fit, the error measure and the
// georeferenced outputs, on a straight synthetic track with fixes at known
// offsets.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Fixes.h"
#include "Georeference.h"
#include "Session.h"
#include "SessionSettings.h"
#include "TagScenario.h"
#include "TagSimulator.h"
#include "TagWriter.h"
#include "TempDirTest.h"
#include "Track.h"

namespace {

struct FixAt {
  int sample;
  double east, north;  // m from the origin
};

class GeorefTest : public TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    gui.record.secPerSample = 0.5f;
    gui.record.sampleRate = 2.0f;
    wp = std::make_unique<Session>(&gui);  // georefShiftPending set, as at start-up
  }

  // Straight level track north: x = 0, y = i m at sample i, z = -10 m.
  void straightTrack(int n) {
    Track* t = new Track(&gui.record, &gui.track, 1);
    t->allocTrackMem(n);
    t->sampleInterval = 0.5f;
    for (int i = 0; i < n; ++i) {
      t->y[i] = static_cast<float>(i);
      t->z[i] = -10.0f;
    }
    delete wp->data.track;  // a test may make several
    wp->data.track = t;
    wp->data.nSamples = n;
    wp->allocTrackMem(n);
  }

  void setFixes(const std::vector<FixAt>& list) {
    Fixes& f = *wp->georef.fixes();
    f.fixCount = static_cast<int>(list.size());
    delete[] f.fixSample;  // a test may set several lists
    delete[] f.fixEast;
    delete[] f.fixNorth;
    f.fixSample = new int[list.size() + 1]();
    f.fixEast = new double[list.size() + 1]();
    f.fixNorth = new double[list.size() + 1]();
    for (size_t i = 0; i < list.size(); ++i) {
      f.fixSample[i] = list[i].sample;
      f.fixEast[i] = list[i].east;
      f.fixNorth[i] = list[i].north;
    }
  }

  std::vector<float> xs() const { return {wp->data.track->x, wp->data.track->x + wp->data.nSamples}; }
  std::vector<float> ys() const { return {wp->data.track->y, wp->data.track->y + wp->data.nSamples}; }

  // The track passes through fix k (to float rounding).
  void expectThroughFix(int k) const {
    const Fixes& f = *wp->georef.fixes();
    const int s = f.fixSample[k];
    EXPECT_NEAR(wp->data.track->x[s], f.fixEast[k], 1e-3) << "fix " << k;
    EXPECT_NEAR(wp->data.track->y[s], f.fixNorth[k], 1e-3) << "fix " << k;
  }

  SessionSettings gui;
  std::unique_ptr<Session> wp;
};

}  // namespace

// ---- whole-track shift -----------------------------------------------------------

TEST_F(GeorefTest, ToggleShiftsOnceThenOnlyShowsAndHides) {
  straightTrack(1000);
  setFixes({{100, 5.0, 103.0}, {300, 9.0, 290.0}});

  StreamCapture err(2);
  wp->toggleGeoref();
  EXPECT_TRUE(wp->georef.showFixes());
  EXPECT_FALSE(gui.track.georefShiftPending);
  for (int i : {0, 100, 999}) {
    EXPECT_FLOAT_EQ(wp->data.track->x[i], 5.0f) << i;
    EXPECT_FLOAT_EQ(wp->data.track->y[i], i + 3.0f) << i;
  }
  const std::vector<float> x = xs(), y = ys();
  wp->toggleGeoref();
  err.finish();
  EXPECT_FALSE(wp->georef.showFixes());
  EXPECT_EQ(xs(), x);
  EXPECT_EQ(ys(), y);
}

// ---- stepwise adjustment and undo -------------------------------------------------

TEST_F(GeorefTest, AdjustSpreadsBetweenFixesAndUndoRestores) {
  straightTrack(1000);
  setFixes({{100, 2.0, 101.0}, {300, 8.0, 297.0}, {500, 4.0, 510.0}});
  StreamCapture err(2);

  // First 'a': the whole track moves onto fix 0, the cursor on to fix 1.
  wp->adjustForward();
  EXPECT_FALSE(gui.track.georefShiftPending);
  for (int i : {0, 100, 999}) {
    EXPECT_FLOAT_EQ(wp->data.track->x[i], 2.0f) << i;
    EXPECT_FLOAT_EQ(wp->data.track->y[i], i + 1.0f) << i;
  }
  EXPECT_EQ(wp->georef.currentFix(), 1);
  EXPECT_EQ(wp->playback.cursor, 300);
  EXPECT_EQ(wp->georef.adjustStart(), 100);

  // Second 'a': before fix 0 nothing moves, between fix 0 and fix 1 the error
  // (6, -4) is spread linearly, from fix 1 on it is applied whole.
  const std::vector<float> x1 = xs(), y1 = ys();
  wp->adjustForward();
  for (int i : {0, 50, 100}) {
    EXPECT_EQ(wp->data.track->x[i], x1[i]) << i;
    EXPECT_EQ(wp->data.track->y[i], y1[i]) << i;
  }
  EXPECT_NEAR(wp->data.track->x[200], 2.0f + 3.0f, 1e-5);
  EXPECT_NEAR(wp->data.track->y[200], 201.0f - 2.0f, 1e-4);
  EXPECT_NEAR(wp->data.track->x[250], 2.0f + 4.5f, 1e-5);
  EXPECT_NEAR(wp->data.track->x[700], 2.0f + 6.0f, 1e-5);
  EXPECT_NEAR(wp->data.track->y[700], 701.0f - 4.0f, 1e-4);
  expectThroughFix(0);
  expectThroughFix(1);
  EXPECT_EQ(wp->georef.currentFix(), 2);
  EXPECT_EQ(wp->playback.cursor, 500);

  // Third 'a' at the last fix: the fix index stays there.
  const std::vector<float> x2 = xs(), y2 = ys();
  wp->adjustForward();
  expectThroughFix(0);
  expectThroughFix(1);
  expectThroughFix(2);
  EXPECT_EQ(wp->georef.currentFix(), 2);
  EXPECT_EQ(wp->georef.adjustStart(), 500);

  // Undo: the track before the third step, bit for bit; one fix back.
  wp->undoLastAdjustment();
  EXPECT_EQ(xs(), x2);
  EXPECT_EQ(ys(), y2);
  EXPECT_EQ(wp->georef.currentFix(), 1);
  EXPECT_EQ(wp->georef.adjustStart(), 300);
  const std::string log = err.finish();
  EXPECT_NE(log.find("DX  DY 6 -4\n"), std::string::npos);
  EXPECT_NE(log.find("T vX  vY 40 0.15 -0.1\n"), std::string::npos);  // T = 200 * 1 / 5
}

TEST_F(GeorefTest, UndoBeforeAnyAdjustmentDoesNothing) {
  straightTrack(1000);
  setFixes({{100, 2.0, 101.0}, {300, 8.0, 297.0}});
  wp->georef.setCurrentFix(1);
  wp->playback.cursor = 400;
  const std::vector<float> x = xs(), y = ys();
  StreamCapture err(2);
  wp->undoLastAdjustment();
  err.finish();
  EXPECT_EQ(xs(), x);
  EXPECT_EQ(ys(), y);
  EXPECT_EQ(wp->georef.currentFix(), 1);
  EXPECT_EQ(wp->playback.cursor, 400);
  EXPECT_TRUE(gui.track.georefShiftPending);
}

// ---- drift toward the fixes -----------------------------------------------------------

TEST_F(GeorefTest, DriftIsLimitedAndTheShortfallCarried) {
  straightTrack(300);
  // Fix 0: 3 m east over 50 samples (0.06 m per sample, limited to 0.03);
  // fix 1: 1 m beyond the carried 1.5 m over 50 samples (0.02, met exactly);
  // fix 2 is never aimed at.
  setFixes({{50, 3.0, 50.0}, {100, 2.5, 100.0}, {150, 40.0, 150.0}});
  StreamCapture err(2);
  wp->driftToFixes();
  const std::string log = err.finish();
  const float* x = wp->data.track->x;
  EXPECT_FLOAT_EQ(x[0], 0.0f);
  EXPECT_NEAR(x[10], 0.3f, 1e-6);
  EXPECT_NEAR(x[50], 1.5f, 1e-5);   // 1.5 m short of fix 0
  EXPECT_NEAR(x[75], 2.0f, 1e-5);   // carried 1.5 plus 25 * 0.02
  EXPECT_NEAR(x[100], 2.5f, 1e-5);  // meets fix 1
  EXPECT_NEAR(x[150], 2.5f, 1e-5);  // the final offset, fix 2 ignored
  EXPECT_NEAR(x[299], 2.5f, 1e-5);
  EXPECT_EQ(wp->data.track->y[299], 299.0f);
  EXPECT_NE(log.find("NEXT FIX 0 3 50\n"), std::string::npos);
  EXPECT_NE(log.find("NEXT FIX 1 1 50\n"), std::string::npos);
  EXPECT_NE(log.find("AVERAGE ADJUSTMENT "), std::string::npos);
  EXPECT_NE(log.find("MEAN ERROR "), std::string::npos);
  EXPECT_NE(log.find("DEPTH 0 -10\n"), std::string::npos);
  // The stepwise state is untouched.
  EXPECT_EQ(wp->georef.currentFix(), 0);
  EXPECT_FALSE(wp->georef.undoValid());
}

TEST_F(GeorefTest, DriftPassEndsWhenNoFixLiesAhead) {
  straightTrack(300);
  setFixes({{100, 1.0, 100.0}, {50, 5.0, 50.0}, {2000, 0.0, 0.0}});
  StreamCapture err(2);
  wp->driftToFixes();
  const std::string log = err.finish();
  EXPECT_NE(log.find("NO FIX AFTER SAMPLE 100\n"), std::string::npos);
  EXPECT_NE(log.find("FIX 2 OUTSIDE TRACK\n"), std::string::npos);
  EXPECT_NEAR(wp->data.track->x[100], 1.0f, 1e-5);
  EXPECT_NEAR(wp->data.track->x[299], 1.0f, 1e-5);
}

// ---- fixed-window fit --------------------------------------------------------------

TEST_F(GeorefTest, WindowFitShiftsWindowsAndJoinsThemLinearly) {
  straightTrack(10000);
  // Window 0 is samples 5043 ... 5169, window 1 5503 ... 5604 (no fix),
  // window 2 6008 ... 6127.
  setFixes({{5100, 2.0, 5101.0},   // window 0: offset (2, 1)
            {5150, 4.0, 5149.0},   // window 0: offset (4, -1) -> mean (3, 0)
            {5043, 50.0, 0.0},     // on the window's first sample: not counted
            {6050, -1.0, 6050.0}}  // window 2: offset (-1, 0)
  );
  const std::vector<float> y0 = ys();
  StreamCapture err(2);
  wp->fit_197a();
  const std::string log = err.finish();
  const float* x = wp->data.track->x;
  for (int i : {0, 5042, 9257, 9999}) EXPECT_EQ(x[i], 0.0f) << i;
  for (int i : {5043, 5100, 5169}) EXPECT_FLOAT_EQ(x[i], 3.0f) << i;
  for (int i : {5503, 5550, 5604}) EXPECT_EQ(x[i], 0.0f) << i;  // window without fixes
  for (int i : {6008, 6127}) EXPECT_FLOAT_EQ(x[i], -1.0f) << i;
  // Gap 0 joins 3 at sample 5169 to 0 at sample 5503; gap 1 joins 0 to -1.
  EXPECT_NEAR(x[5336], 3.0f * (1.0f - 167.0f / 334.0f), 1e-5);
  EXPECT_NEAR(x[5806], -1.0f * (5806.0f - 5604.0f) / (6008.0f - 5604.0f), 1e-5);
  // The offsets north cancel and the joins keep the straight line.
  const std::vector<float> y1 = ys();
  for (int i = 0; i < 10000; ++i) ASSERT_NEAR(y1[i], y0[i], 1e-3) << i;
  EXPECT_NE(log.find("0 COUNT 2\n"), std::string::npos);
  EXPECT_NE(log.find("1 COUNT 0\n"), std::string::npos);
  EXPECT_NE(log.find("END\n\n"), std::string::npos);
}

TEST_F(GeorefTest, WindowFitStaysInsideShortTracks) {
  for (int n : {3000, 7000}) {
    SCOPED_TRACE(n);
    straightTrack(n);
    setFixes({{1000, 5.0, 1000.0}, {6500, 5.0, 6500.0}});
    StreamCapture err(2);
    wp->fit_197a();
    const std::string log = err.finish();
    if (n == 3000) {
      EXPECT_EQ(xs(), std::vector<float>(n, 0.0f));
      EXPECT_NE(log.find("WINDOW 0 PAST TRACK END\n"), std::string::npos);
    } else {
      // Windows 0 ... 3 (up to sample 6549) fit; window 4 ends at 7059.
      EXPECT_FLOAT_EQ(wp->data.track->x[6500], 5.0f);
      EXPECT_NE(log.find("WINDOW 4 PAST TRACK END\n"), std::string::npos);
      EXPECT_EQ(log.find("WINDOW 3 PAST"), std::string::npos);
      EXPECT_EQ(wp->data.track->x[6999], 0.0f);
    }
  }
}

// ---- error measure and guards ----------------------------------------------------------

TEST_F(GeorefTest, MeanErrorUsesOnlyFixesInsideTheTrack) {
  straightTrack(1000);
  setFixes({{100, 3.0, 104.0}, {-5, 100.0, 0.0}, {200, 0.0, 200.0}, {1000, 50.0, 0.0}});
  StreamCapture err(2);
  const float e = wp->testPtrackError();
  const std::string log = err.finish();
  EXPECT_FLOAT_EQ(e, 2.5f);  // (5 + 0) / 2
  EXPECT_NE(log.find("MEAN ERROR 2.5\n\n"), std::string::npos);
}

TEST_F(GeorefTest, StepsWithoutFixesAreRefused) {
  straightTrack(1000);
  const std::vector<float> x = xs(), y = ys();
  const int cursor = wp->playback.cursor;
  struct Step {
    const char* name;
    void (Session::*run)();
  } steps[] = {{"toggle", &Session::toggleGeoref},
               {"adjust", &Session::adjustForward},
               {"drift", &Session::driftToFixes},
               {"fit", &Session::fit_197a}};
  for (const std::vector<FixAt>& list :
       {std::vector<FixAt>{}, std::vector<FixAt>{{-1, 1.0, 1.0}, {1000, 1.0, 1.0}}}) {
    setFixes(list);
    for (const Step& s : steps) {
      StreamCapture err(2);
      (wp.get()->*s.run)();
      const std::string log = err.finish();
      EXPECT_NE(log.find("NO FIXES\n"), std::string::npos) << s.name;
      EXPECT_EQ(xs(), x) << s.name;
      EXPECT_EQ(ys(), y) << s.name;
      EXPECT_EQ(wp->playback.cursor, cursor) << s.name;
      EXPECT_FALSE(wp->georef.showFixes()) << s.name;
      EXPECT_TRUE(gui.track.georefShiftPending) << s.name;
    }
  }
}

TEST_F(GeorefTest, FixesOutsideTheTrackAreSkipped) {
  straightTrack(1000);
  // Fix 0 lies before the track: the toggle shifts onto fix 1 and the
  // stepwise adjustment passes fix 0 by.
  setFixes({{-40, 0.0, 0.0}, {100, 2.0, 101.0}, {400, 2.0, 420.0}, {5000, 0.0, 0.0}});
  StreamCapture err(2);
  wp->toggleGeoref();
  expectThroughFix(1);
  wp->adjustForward();  // fix 0: skipped, on to fix 1
  EXPECT_EQ(wp->georef.currentFix(), 1);
  EXPECT_FALSE(wp->georef.undoValid());
  wp->adjustForward();  // fix 1
  wp->adjustForward();  // fix 2
  expectThroughFix(1);
  expectThroughFix(2);
  EXPECT_EQ(wp->georef.currentFix(), 3);
  EXPECT_EQ(wp->playback.cursor, 980);  // fix 3's sample, kept where stepping reaches
  const std::string log = err.finish();
  EXPECT_NE(log.find("FIX 0 OUTSIDE TRACK\n"), std::string::npos);
  EXPECT_NE(log.find("FIX 3 OUTSIDE TRACK\n"), std::string::npos);
}

TEST_F(GeorefTest, CursorFollowsTheFixInsideTheSteppingRange) {
  straightTrack(1000);
  setFixes({{5, 0.0, 0.0}, {500, 0.0, 0.0}, {995, 0.0, 0.0}});
  struct Case {
    int step, fix, cursor;
  } cases[] = {{0, 0, 20}, {1, 1, 500}, {1, 2, 980}, {5, 2, 980}, {-9, 0, 20}};
  for (const Case& c : cases) {
    wp->moveNextFix(c.step);
    EXPECT_EQ(wp->georef.currentFix(), c.fix) << c.step;
    EXPECT_EQ(wp->playback.cursor, c.cursor) << c.step;
  }
}

// The steps of the georeference on their own: each returns what its caller
// then does (drop the shift request, rebuild the body axes, move the cursor)
// and leaves the session's cursor, requests and body axes alone.
TEST_F(GeorefTest, StepsReturnWhatTheCallerFinishes) {
  straightTrack(1000);
  setFixes({{100, 2.0, 101.0}, {300, 8.0, 297.0}, {990, 4.0, 990.0}});
  Georeference& g = wp->georef;
  Georeference none(&gui.record);  // no fixes
  Track* t = wp->data.track;
  const int cursor = wp->playback.cursor;
  struct Case {
    const char* what;
    std::function<GeorefStep()> step;
    bool shifted, moved;
    int cursor;  // -1: stays
  } cases[] = {
      {"toggle with the shift pending", [&] { return g.toggle(t, 1000, true); }, true, false, -1},
      {"toggle again", [&] { return g.toggle(t, 1000, false); }, false, false, -1},
      {"adjust to fix 0", [&] { return g.adjustForward(t, 1000, 1, false); }, false, true, 300},
      // Fix 2 lies past where the cursor steps reach: 1000 - 20.
      {"adjust to fix 1", [&] { return g.adjustForward(t, 1000, 1, false); }, false, true, 980},
      {"undo", [&] { return g.undoLastAdjustment(t, 1000); }, false, true, 300},
      {"no track", [&] { return g.adjustForward(nullptr, 1000, 1, true); }, false, false, -1},
      {"no fixes", [&] { return none.adjustForward(t, 1000, 1, true); }, false, false, -1},
      {"nothing to undo", [&] { return none.undoLastAdjustment(t, 1000); }, false, false, -1},
  };
  StreamCapture err(2);
  for (const Case& c : cases) {
    const GeorefStep done = c.step();
    EXPECT_EQ(done.shifted, c.shifted) << c.what;
    EXPECT_EQ(done.trackMoved, c.moved) << c.what;
    EXPECT_EQ(done.cursor, c.cursor) << c.what;
  }
  EXPECT_EQ(none.stepFix(+1, 1000), -1);
  const std::string log = err.finish();
  EXPECT_EQ(wp->playback.cursor, cursor);
  EXPECT_TRUE(gui.track.georefShiftPending);
  EXPECT_EQ(log.find("MAKE TRACK EULER"), std::string::npos) << log;
  expectThroughFix(0);  // the adjustment to fix 1 is undone
}

// ---- stretches without length ------------------------------------------------------------

// No step divides by a stretch of no samples or a negative one: key 'a' at the
// last fix reached or behind it, two fixes on one sample, a stretch shorter
// than one rate step and a drift pass with one fix at sample 0 each say what
// they do. Keys: 'a' adjust, 'u' undo, 'd' drift. `keeps`: the last key leaves the
// track as it was.
TEST_F(GeorefTest, StepsSayWhenThereIsNoStretch) {
  struct Case {
    const char* what;
    std::vector<FixAt> fixes;
    const char* keys;
    const char* line;
    bool keeps;
    int fixAfter;  // currentFix after the keys
    std::vector<int> through;  // fixes the track passes through after the keys
  };
  const Case cases[] = {
      {"a after the last fix", {{100, 2.0, 101.0}, {300, 8.0, 297.0}}, "aaa",
       "NO FIX AFTER FIX 1: THE LAST FIX IS REACHED\n", true, 1, {0, 1}},
      {"a behind the last fix reached", {{100, 2.0, 101.0}, {300, 8.0, 297.0}, {500, 4.0, 510.0}},
       "aaauua", "FIX 0 AT SAMPLE 100 IS NOT AFTER SAMPLE 300; ON TO THE NEXT FIX\n", true, 1,
       {0, 1}},
      // The later fix of one sample is tied to, without a stretch to spread.
      {"two fixes on one sample", {{100, 2.0, 101.0}, {100, 9.0, 90.0}, {300, 8.0, 297.0}}, "aa",
       "T vX  vY 0 (a stretch of 0 samples is too short for a rate)\n", false, 2, {1}},
      {"stretch shorter than a rate step", {{100, 2.0, 101.0}, {102, 3.0, 104.0}}, "aa",
       "T vX  vY 0 (a stretch of 2 samples is too short for a rate)\n", false, 1, {0, 1}},
      {"drift with one fix at sample 0", {{0, 2.0, 1.0}}, "d",
       "AVERAGE ADJUSTMENT: NO STRETCH BEFORE THE LAST FIX\n", false, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    wp = std::make_unique<Session>(&gui);
    straightTrack(1000);
    setFixes(c.fixes);
    StreamCapture err(2);
    std::vector<float> x, y;
    std::vector<float> undoX, undoY;
    for (const char* k = c.keys; *k != '\0'; ++k) {
      x = xs();
      y = ys();
      if (wp->georef.undoX() != nullptr) {
        undoX.assign(wp->georef.undoX(), wp->georef.undoX() + 1000);
        undoY.assign(wp->georef.undoY(), wp->georef.undoY() + 1000);
      }
      if (*k == 'a') wp->adjustForward();
      if (*k == 'u') wp->undoLastAdjustment();
      if (*k == 'd') wp->driftToFixes();
    }
    const std::string log = err.finish();
    EXPECT_NE(log.find(c.line), std::string::npos) << log;
    EXPECT_EQ(log.find("inf"), std::string::npos) << log;
    EXPECT_EQ(log.find("nan"), std::string::npos) << log;
    EXPECT_EQ(wp->georef.currentFix(), c.fixAfter);
    if (c.keeps) {
      // Neither the track nor the copies the undo restores have moved.
      EXPECT_EQ(xs(), x);
      EXPECT_EQ(ys(), y);
      EXPECT_EQ(std::vector<float>(wp->georef.undoX(), wp->georef.undoX() + 1000), undoX);
      EXPECT_EQ(std::vector<float>(wp->georef.undoY(), wp->georef.undoY() + 1000), undoY);
    }
    for (int i = 0; i < 1000; ++i) {
      ASSERT_TRUE(std::isfinite(wp->data.track->x[i]) && std::isfinite(wp->data.track->y[i])) << i;
    }
    for (int k : c.through) expectThroughFix(k);
  }
}

// A simulated record dead-reckoned with a current (0.02 m east and 0.01 m
// south per sample) and its true fixes, read from the fix file as written, in
// reverse order, and with every fix repeated at its time by a wrong position
// after it: the fixes read are the same, so key 'a' through every fix and the
// drift pass give the same track bit for bit, and the mean error after the
// keys is back to rounding.
TEST_F(GeorefTest, UnorderedAndRepeatedFixesGiveTheCleanResult) {
  TagSimulator sim(TagScenario::shortRecord());
  TagWriter writer(sim);
  ASSERT_GT(writer.writeFixes("fix.txt", 15.0, 1000.0), 10);
  const std::string clean = readFile("fix.txt");
  // Header lines and rows of the clean file.
  std::vector<std::string> lines;
  for (size_t p = 0, q; (q = clean.find('\n', p)) != std::string::npos; p = q + 1)
    lines.push_back(clean.substr(p, q - p + 1));
  const int rows = static_cast<int>(lines.size()) - 2;
  std::string reversed = lines[0] + lines[1];
  for (int i = rows - 1; i >= 0; --i) reversed += lines[2 + i];
  std::string repeated = "HMS " + std::to_string(2 * rows) + "\n" + lines[1];
  for (int i = rows - 1; i >= 0; --i) {
    const std::string& row = lines[2 + i];
    repeated += row + row.substr(0, row.find(' ')) + " 4700500.00 350500.00\n";
  }

  gui.record.tagOnSec = 10 * 3600.0f;  // the simulated tag-on, 10:00:00
  gui.record.sampleRate = 5.0f;
  gui.record.secPerSample = 0.2f;
  const int n = static_cast<int>(sim.scenario().totalDuration() / 0.2) - 1;
  // Runs the keys ("a" for each fix and one more) or the drift pass on the
  // record with the fix file text; returns the track and the log.
  struct Run {
    std::vector<float> x, y;
    float error = -1.0f;
    std::string log;
  };
  auto run = [&](const std::string& fixText, bool drift) {
    writeFile("fix.txt", fixText);
    wp = std::make_unique<Session>(&gui);
    straightTrack(n);
    for (int i = 0; i < n; ++i) {
      const TagSimulator::Truth t = sim.truthAt(i * 0.2);
      wp->data.track->x[i] = static_cast<float>(t.x + 0.02 * i);
      wp->data.track->y[i] = static_cast<float>(t.y - 0.01 * i);
      wp->data.track->z[i] = static_cast<float>(t.z);
    }
    StreamCapture err(2);
    wp->georef.fixes()->Load("fix.txt");
    if (drift) {
      wp->driftToFixes();
    } else {
      for (int k = 0; k <= wp->georef.fixes()->fixCount; ++k) wp->adjustForward();
    }
    Run r;
    r.error = wp->testPtrackError();
    r.log = err.finish();
    r.x = xs();
    r.y = ys();
    return r;
  };
  for (bool drift : {false, true}) {
    SCOPED_TRACE(drift ? "drift" : "keys");
    const Run ref = run(clean, drift);
    EXPECT_EQ(wp->georef.fixes()->fixCount, rows);
    if (!drift) {
      EXPECT_LT(ref.error, 1e-3f);
      EXPECT_NE(ref.log.find("NO FIX AFTER FIX " + std::to_string(rows - 1)), std::string::npos);
    }
    for (const std::string* text : {&reversed, &repeated}) {
      const Run r = run(*text, drift);
      EXPECT_EQ(wp->georef.fixes()->fixCount, rows);
      EXPECT_EQ(r.x, ref.x);
      EXPECT_EQ(r.y, ref.y);
      EXPECT_EQ(r.error, ref.error);
      for (const Run* each : {&ref, &r}) {
        EXPECT_EQ(each->log.find("inf"), std::string::npos) << each->log;
        EXPECT_EQ(each->log.find("NO FIX AFTER SAMPLE"), std::string::npos);
        EXPECT_EQ(each->log.find("T vX  vY -"), std::string::npos);
      }
    }
  }
}

// ---- outputs ----------------------------------------------------------------------------

TEST_F(GeorefTest, LatLonExportRowsHeaderAndValues) {
  straightTrack(1000);
  setFixes({{100, 0.0, 100.0}});
  wp->georef.fixes()->originNorth = 45.0;  // degrees
  wp->georef.fixes()->originEast = -60.0;
  wp->data.track->x[0] = 1000.0f;
  wp->data.track->y[0] = 2000.0f;
  wp->data.tagOnH = 9;
  wp->data.tagOnM = 5;
  wp->data.tagOnS = 7;
  wp->outputs.abandon();
  StreamCapture err(2);
  wp->printGeoLatLon(5.0f);
  const std::string log = err.finish();
  const std::string csv = readFile("geoTimeLatLon.csv");

  std::vector<std::string> lines;
  for (size_t p = 0, q; (q = csv.find('\n', p)) != std::string::npos; p = q + 1) {
    lines.push_back(csv.substr(p, q - p + 1));
  }
  ASSERT_EQ(lines.size(), 1u + 196u);  // samples 0, 5, ..., 975
  EXPECT_EQ(lines[0], "time, LAT, LON, Dep  \n");
  // 45 + 2000 / 111111.11 and -60 + 1000 / (cos 45 deg * 111111.11).
  EXPECT_EQ(lines[1], "9:5:7,  45.018000, -59.987272, -10.00 \n");
  EXPECT_EQ(lines[2].substr(0, 9), "9:5:9,  4");         // sample 5 is 2.5 s later
  EXPECT_EQ(lines[196].substr(0, 10), "9:13:14,  ");     // sample 975 is 487.5 s later
  EXPECT_NE(log.find("NO SAMPLE FILE OPEN"), std::string::npos);
}

TEST_F(GeorefTest, LatLonExportRefusesAStepBelowOne) {
  straightTrack(1000);
  StreamCapture err(2);
  wp->printGeoLatLon(0.0f);
  err.finish();
  EXPECT_FALSE(fileExists("geoTimeLatLon.csv"));
}

TEST_F(GeorefTest, MarkerTableAndCursorLine) {
  straightTrack(1000);
  setFixes({{100, 0.0, 100.0}});
  wp->georef.fixes()->originEast = 500000.0;  // metric fixes, m
  wp->georef.fixes()->originNorth = 4000000.0;
  gui.record.tagOnHours = 9.0f;
  for (int i = 0; i < 1000; ++i) wp->data.track->x[i] = 12.5f;
  // 307.5 s after tag-on; outside; tag-on
  wp->annotations.setMarkers(1, MarkerList{{615, 4000, 0}, {0, 0, 0}});

  StreamCapture err(2);
  wp->writeGeorefPoints();
  EXPECT_EQ(readFile("Georef.txt"),
            "Tsec \tHMS \tUTM_E \tUTM_N \tDepth \n"
            "307.500000 \t09:05:07 \t500012.500000 \t4000615.000000 \t-10.000000\n"
            "0.000000 \t09:00:00 \t500012.500000 \t4000000.000000 \t-10.000000\n");

  // Key 'o': one line into the open sample file, north first, local metres.
  wp->outputs.abandon();
  wp->playback.cursor = 615;
  wp->writeGeorefPoint();  // no sample file open: skipped
  wp->outputs.adopt(std::fopen("sample.txt", "w"));
  ASSERT_NE(wp->outputs.stream(), nullptr);
  wp->writeGeorefPoint();
  wp->outputs.abandon();
  const std::string log = err.finish();
  EXPECT_EQ(readFile("sample.txt"), "09:05:07 \t615.000000 \t12.500000\n");
  EXPECT_NE(log.find("MARKER OUTSIDE TRACK 1\n"), std::string::npos);
  EXPECT_NE(log.find("NO SAMPLE FILE OPEN"), std::string::npos);
}

TEST_F(GeorefTest, MeanCurrentMovesByTheDriftPerSample) {
  straightTrack(1000);
  // Offsets (10, 0) at sample 100 and (30, -20) at sample 300: drift per
  // sample (40, -20) / 400 = (0.1, -0.05); sample j moves by 7 j times that.
  setFixes({{100, 10.0, 100.0}, {300, 30.0, 280.0}});
  StreamCapture err(2);
  wp->data.track->meanCurrent(wp->georef.fixes(), 1000);
  const std::string log = err.finish();
  EXPECT_NEAR(wp->data.track->x[10], 7.0f, 1e-4);
  EXPECT_NEAR(wp->data.track->y[10], 10.0f - 3.5f, 1e-4);
  EXPECT_NE(log.find("Average Drift 0.1 -0.05\n"), std::string::npos);
}

// The tag azimuth found from the record: fitted to the fixes of a simulated
// mounted tag (the true azimuth is the animal's magnetic heading over the
// level calibration stretch, 72 degrees), set through the typed value's
// path, and refused when it cannot be found.
//
// World: x east, y north (m). Angles in degrees.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "AzimuthFit.h"
#include "DiveAzimuth.h"
#include "ConfigRun.h"
#include "Fixes.h"
#include "Session.h"
#include "SessionSettings.h"
#include "SessionSteps.h"
#include "TagCalibration.h"
#include "TagScenario.h"
#include "TagSimulator.h"
#include "TagWriter.h"
#include "TempDirTest.h"
#include "Track.h"

namespace {

constexpr double kTrueAzimuth = 72.0;  // degrees: the heading over the calibration stretch

// The mounted tag of the session tests, swimming on for a quarter of an hour
// with turns, rolls and two shallow dives: level at 72 degrees for two
// minutes (the calibration stretch), the tag turned, pitched and rolled on
// the body.
TagScenario mountedTagWithFixes() {
  TagScenario sc;
  sc.rawRate = 50.0;
  sc.inclination = 60.0;
  sc.mountHeading = 30.0;
  sc.mountPitch = -20.0;
  sc.mountRoll = 50.0;
  sc.turnTime = 40.0;
  sc.startDepth = 1.0;
  sc.addLegs({{120, 72, 0, 0},
              {90, 160, 0, 20},
              {90, -120, 30, 0},
              {90, -30, -25, -35},
              {120, 40, 0, 0},
              {120, 110, 10, 15},
              {120, 200, -10, -10},
              {150, 300, 0, 0}},
             1.0);
  return sc;
}

class AzimuthFit : public TempDirTest {
 protected:
  // The record as a binary DTAG file with its fixes every `fixInterval` s,
  // and its configuration followed by `steps`.
  static void writeRecord(const TagSimulator& sim, double fixInterval) {
    TagWriter w(sim);
    ASSERT_TRUE(w.writeBinaryDtag("rec.bin"));
    ASSERT_TRUE(w.writeDtagCalibration("DTAG7.txt"));
    ASSERT_GT(w.writeFixes("rec_fix.txt", fixInterval, 1000.0), 1);
  }
  static std::string config(const std::string& steps, bool fixes = true) {
    return std::string("tagon_hms 10 0 0\nraw_sample 50\nraw_smooth 10\nspeed 1\nname rec\n") +
           (fixes ? "fix_file rec_fix.txt\n" : "") + "bin_file rec.bin\n" + steps + "end\n";
  }
  Session* start(SessionSettings* g, const std::string& steps, std::string* log,
                 bool fixes = true) {
    testing::internal::CaptureStderr();
    Session* s = startWithConfig(g, config(steps, fixes), "rec.txt");
    *log = testing::internal::GetCapturedStderr();
    return s;
  }
};

// The number after `key` in the log, or NaN.
double valueAfter(const std::string& log, const std::string& key) {
  const size_t at = log.find(key);
  if (at == std::string::npos) return std::nan("");
  return std::atof(log.c_str() + at + key.size());
}

}  // namespace

// `tag_azimuth fit` finds the true azimuth within 0.5 degrees, before the
// first calibrate (applied at it) as after it and from the panel's button;
// the track is then the one `tag_azimuth 72` gives within the fit's residual,
// and the window's journal notes the fit as a typed value.
TEST_F(AzimuthFit, FindsTheMountAndGivesTheTrackOfTheTrueAzimuth) {
  const TagSimulator sim(mountedTagWithFixes());
  writeRecord(sim, 60.0);

  SessionSettings gTrue;
  std::string log;
  Session* truth = start(&gTrue, "calibrate 100 500\ntag_azimuth 72\n", &log);
  ASSERT_EQ(log.find("REFUSED"), std::string::npos) << log;

  const struct {
    const char* name;
    const char* steps;
  } ways[] = {{"after a calibrate", "calibrate 100 500\ntag_azimuth fit\n"},
              {"before the first calibrate", "tag_azimuth fit\ncalibrate 100 500\n"},
              {"the button", "calibrate 100 500\n"}};
  double first = std::nan("");
  for (const auto& w : ways) {
    SCOPED_TRACE(w.name);
    SessionSettings g;
    Session* wp = start(&g, w.steps, &log);
    if (std::string(w.steps).find("fit") == std::string::npos) {
      testing::internal::CaptureStderr();
      ASSERT_TRUE(wp->fitTagAzimuth());
      log = testing::internal::GetCapturedStderr();
      // Noted as the typed value it set, so that the session file repeats it.
      ASSERT_EQ(wp->journal.steps().size(), 1u);
      char typed[64];
      std::snprintf(typed, sizeof typed, "tag_azimuth %.9g",
                    static_cast<double>(wp->calibration.tagAzimuth()));
      EXPECT_EQ(wp->journal.steps()[0], typed);
    }
    ASSERT_EQ(log.find("REFUSED"), std::string::npos) << log;
    ASSERT_NE(log.find("TAG AZIMUTH FIT speed scale"), std::string::npos) << log;
    ASSERT_NE(log.find("deg (fitted to the fixes)"), std::string::npos) << log;
    const double az = wp->calibration.tagAzimuth();
    EXPECT_NEAR(az, kTrueAzimuth, 0.5) << log;
    EXPECT_NEAR(valueAfter(log, "TAG AZIMUTH FIT "), az, 0.005);
    if (std::isnan(first)) first = az;
    EXPECT_EQ(az, first) << "every way gives the same azimuth";
    const double legs = valueAfter(log, "deg : ");
    EXPECT_GE(legs, 10.0) << log;
    const double residualM = valueAfter(log, "deg, ");

    // The track against the one of the true azimuth: each leg between two
    // fixes moves alike within the fit's residual.
    const Track& a = *wp->data.track;
    const Track& b = *truth->data.track;
    const Fixes& fx = *wp->georef.fixes();
    ASSERT_GE(fx.fixCount, 10);
    double worst = 0.0;
    for (int k = 0; k + 1 < fx.fixCount; ++k) {
      const int s0 = fx.fixSample[k], s1 = fx.fixSample[k + 1];
      if (s0 < 0 || s1 >= wp->data.nSamples) continue;
      const double dx = (a.x[s1] - a.x[s0]) - (b.x[s1] - b.x[s0]);
      const double dy = (a.y[s1] - a.y[s0]) - (b.y[s1] - b.y[s0]);
      worst = std::max(worst, std::hypot(dx, dy));
    }
    EXPECT_LE(worst, residualM) << "largest leg difference, m";
  }
}

// The fit refuses, with one line and the azimuth kept, a tag not
// calibrated, a record without two fixes and fixes too close in time; the
// replayed step counts as not done.
TEST_F(AzimuthFit, RefusedWithOneLineWhenItCannotFit) {
  const TagSimulator sim(mountedTagWithFixes());
  const struct {
    const char* name;
    double fixInterval;
    bool fixes;
    const char* steps;
    const char* line;
  } cases[] = {
      {"not calibrated", 60.0, true, "",
       "TAG AZIMUTH FIT REFUSED : calibrate the tag first (the azimuth is fixed once the track is "
       "saved); the azimuth stays 0.0 deg\n"},
      {"no fixes", 60.0, false, "calibrate 100 500\ntag_azimuth 10\n",
       "TAG AZIMUTH FIT REFUSED : fewer than two fixes are loaded; the azimuth stays 10.0 deg\n"},
      {"fixes 10 s apart", 10.0, true, "calibrate 100 500\ntag_azimuth 10\n",
       "TAG AZIMUTH FIT REFUSED : no usable leg between two fixes (88 shorter than 20 s, 0 moving "
       "less than 20 m); the azimuth stays 10.0 deg\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    writeRecord(sim, c.fixInterval);
    SessionSettings g;
    std::string log;
    Session* wp = start(&g, c.steps, &log, c.fixes);
    const float before = wp->calibration.tagAzimuth();
    testing::internal::CaptureStderr();
    EXPECT_FALSE(wp->fitTagAzimuth());
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.line);
    EXPECT_EQ(wp->calibration.tagAzimuth(), before);
    EXPECT_TRUE(wp->journal.steps().empty());
  }
  // As a step: refused, counted, and the azimuth stays.
  SessionSettings g;
  std::string log;
  Session* wp = start(&g, "calibrate 100 500\ntag_azimuth 10\ntag_azimuth fit\n", &log);
  EXPECT_NE(log.find("TAG AZIMUTH FIT REFUSED : no usable leg"), std::string::npos) << log;
  EXPECT_EQ(wp->calibration.tagAzimuth(), 10.0f);
}

// A record without fixes: level for two minutes heading `heading` (the
// calibration stretch, samples 100 ... 500 at 5 Hz), then `dives` dives of
// 40 to 70 m with steep edges and turns between them, fluking throughout.
TagScenario divingTag(double heading, double mountH, double mountP, double mountR, int dives) {
  TagScenario sc;
  sc.rawRate = 50.0;
  sc.declination = -14.5;
  sc.inclination = 66.0;
  sc.mountHeading = mountH;
  sc.mountPitch = mountP;
  sc.mountRoll = mountR;
  sc.turnTime = 20.0;
  sc.startDepth = 1.0;
  TagScenario::Segment s;
  s.duration = 150.0;
  s.heading = heading;
  s.speed = 1.5;
  s.flukeAmplitude = 4.0;
  s.flukeFrequency = 0.2;
  sc.segments.push_back(s);
  const double headings[] = {140.0, -60.0, 20.0, -150.0, 95.0};
  const double rolls[] = {5.0, -5.0, 0.0, 8.0, -3.0};
  for (int k = 0; k < dives; ++k) {
    s.duration = 300.0;
    s.heading = headings[k % 5];
    s.roll = rolls[k % 5];
    sc.segments.push_back(s);
    TagScenario::Dive d;
    d.start = 170.0 + 300.0 * k;
    d.depth = 40.0 + 10.0 * (k % 4);
    d.descentPitch = 45.0 + 5.0 * (k % 3);
    d.ascentPitch = 50.0 - 5.0 * (k % 2);
    d.bottomTime = 40.0;
    sc.dives.push_back(d);
  }
  return sc;
}

// The dive estimate finds the azimuth of two different mounts within 3
// degrees (the truth: the magnetic heading over the calibration stretch) and
// sets it as a typed value; a record with one dive has too few edges and
// keeps its azimuth.
TEST_F(AzimuthFit, DiveEdgesGiveTheMountOrAreRefused) {
  const struct {
    double heading, mountH, mountP, mountR;
    int dives;
  } cases[] = {{72.0, 30.0, -20.0, 50.0, 4}, {-140.0, -100.0, 15.0, -30.0, 5}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mountH);
    const TagSimulator sim(divingTag(c.heading, c.mountH, c.mountP, c.mountR, c.dives));
    TagWriter w(sim);
    ASSERT_TRUE(w.writeBinaryDtag("rec.bin"));
    ASSERT_TRUE(w.writeDtagCalibration("DTAG7.txt"));
    SessionSettings g;
    std::string log;
    Session* wp = start(&g, "calibrate 100 500\ntag_azimuth dives\n", &log, false);
    ASSERT_EQ(log.find("REFUSED"), std::string::npos) << log;
    ASSERT_NE(log.find("deg (from the dives)"), std::string::npos) << log;
    const double truth = c.heading - sim.scenario().declination;  // magnetic
    const double az = wp->calibration.tagAzimuth();
    EXPECT_LT(std::fabs(std::remainder(az - truth, 360.0)), 3.0) << log;
    EXPECT_EQ(valueAfter(log, "deg : "), 2.0 * c.dives) << log;
  }

  // One dive: two edges, fewer than kDiveMinEdges.
  const TagSimulator sim(divingTag(72.0, 30.0, -20.0, 50.0, 1));
  TagWriter w(sim);
  ASSERT_TRUE(w.writeBinaryDtag("rec.bin"));
  SessionSettings g;
  std::string log;
  Session* wp = start(&g, "calibrate 100 500\ntag_azimuth 10\n", &log, false);
  testing::internal::CaptureStderr();
  EXPECT_FALSE(wp->diveTagAzimuth());
  log = testing::internal::GetCapturedStderr();
  EXPECT_EQ(log,
            "TAG AZIMUTH FROM DIVES REFUSED : 2 usable dive edges in 1 dives (0 too shallow or "
            "too short), at least 4 needed; the azimuth stays 10.0 deg\n");
  EXPECT_EQ(wp->calibration.tagAzimuth(), 10.0f);
  EXPECT_TRUE(wp->journal.steps().empty());
}

// A real record in the animal frame (the toolbox's beaked whale): its own x
// axis is forward, so the azimuth the calibration computes is the truth the
// dive estimate must find from the four dives' edges.
TEST_F(AzimuthFit, RealBeakedWhaleDivesGiveItsForwardAxis) {
  SKIP_WITHOUT_REALDATA();
  ASSERT_TRUE(writeFile("beaked_whale.nc", readFile(realDataPath("tags/beaked_whale.nc"))));
  SessionSettings g;
  testing::internal::CaptureStderr();
  Session* wp = startWithConfig(&g, "raw_smooth 1\nnc_file beaked_whale.nc\nname bw\ncalibrate 40 100\nend\n",
                                "bw.txt");
  const std::string log = testing::internal::GetCapturedStderr();
  ASSERT_NE(log.find("(computed: the record's x axis forward)"), std::string::npos) << log;
  const float computed = wp->calibration.tagAzimuth();
  testing::internal::CaptureStderr();
  ASSERT_TRUE(wp->diveTagAzimuth());
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_LT(std::fabs(std::remainder(wp->calibration.tagAzimuth() - computed, 360.0)), 3.0) << said;
  EXPECT_NE(said.find(" : 4 dive edges used in 4 dives (4 left out), spread "), std::string::npos)
      << said;
}

// tag_azimuth fit and dives: the method of the first calibration before a
// calibrate (the last tag_azimuth wins), a step after one; any other word is
// read as before.
TEST(AzimuthKeys, FitAndDivesBeforeAndAfterACalibrate) {
  using Source = TagCalibration::Source;
  const struct {
    const char* text;
    Source source;
    std::vector<StepKind> steps;
    int problems;
  } cases[] = {
      {"tag_azimuth fit\nend\n", Source::FitToFixes, {}, 0},
      {"tag_azimuth dives\nend\n", Source::Dives, {}, 0},
      {"tag_azimuth fit\ntag_azimuth 30\nend\n", Source::Value, {}, 0},
      {"tag_azimuth 30\ntag_azimuth dives\nend\n", Source::Dives, {}, 0},
      {"calibrate 1 2\ntag_azimuth fit\ntag_azimuth dives\nend\n", Source::Value,
       {StepKind::Calibrate, StepKind::FitAzimuth, StepKind::DiveAzimuth}, 0},
      {"tag_azimuth fits\nend\n", Source::Value, {}, 2},  // no value; unknown word fits
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    SessionSettings g;
    Session wp(&g);
    ConfigResult r;
    const std::string err = readConfigText(wp, c.text, &r);
    EXPECT_EQ(r.problems, c.problems) << err;
    EXPECT_EQ(wp.calibration.configAzimuthSource(), c.source);
    ASSERT_EQ(r.steps.size(), c.steps.size());
    for (size_t i = 0; i < c.steps.size(); ++i) EXPECT_EQ(r.steps[i].kind, c.steps[i]);
  }
}

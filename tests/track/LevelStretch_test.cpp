// The suggested level stretch: the record's own attitude from one sample's
// vectors, the stretches the scoring offers on simulated records with a known
// true attitude (tag frame and animal frame) and on the real beaked whale, the
// calibration on the chosen one and the configuration's `calibrate auto`.
//
// Angles in degrees: pitch nose-down positive, roll starboard-down positive,
// heading clockwise from magnetic north. Depth in metres, positive down.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "ConfigRun.h"
#include "LevelStretch.h"
#include "Session.h"
#include "SessionSettings.h"
#include "TagScenario.h"
#include "TagSimulator.h"
#include "TagWriter.h"
#include "TempDirTest.h"
#include "Track.h"
#include "constants.h"

namespace {

constexpr int kSmooth = 2;  // raw samples per track sample (10 Hz record: 5 Hz track)

// The record's own angles of an attitude, from the vectors a record in the
// animal frame (x forward, y starboard, z up) reads at rest in a field of
// inclination 62 degrees: world axes east, north, up.
TEST(RecordAttitude, GivesTheAttitudeOfTheVectors) {
  const double inc = 62.0 * kRadPerDeg;
  const double field[3] = {0.0, std::cos(inc), -std::sin(inc)};  // magnetic north and down
  const double worldUp[3] = {0.0, 0.0, 1.0};
  const struct {
    double heading, pitch, roll;
  } cases[] = {{0, 0, 0}, {90, 0, 0}, {-135, 0, 0}, {30, 25, 0}, {30, -40, 0}, {-160, 0, 35},
               {10, 15, -60}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.heading << " " << c.pitch << " " << c.roll);
    const double h = c.heading * kRadPerDeg, p = c.pitch * kRadPerDeg, r = c.roll * kRadPerDeg;
    // Body axes in the world: forward dips by the pitch; the starboard side
    // dips by the roll about it.
    const double fwd[3] = {std::sin(h) * std::cos(p), std::cos(h) * std::cos(p), -std::sin(p)};
    const double stb0[3] = {std::cos(h), -std::sin(h), 0.0};
    const double up0[3] = {std::sin(h) * std::sin(p), std::cos(h) * std::sin(p), std::cos(p)};
    double stb[3], up[3];
    for (int k = 0; k < 3; ++k) {
      stb[k] = stb0[k] * std::cos(r) - up0[k] * std::sin(r);
      up[k] = up0[k] * std::cos(r) + stb0[k] * std::sin(r);
    }
    const auto inRecord = [&](const double w[3], float out[3]) {
      const double* axes[3] = {fwd, stb, up};
      for (int k = 0; k < 3; ++k)
        out[k] = static_cast<float>(w[0] * axes[k][0] + w[1] * axes[k][1] + w[2] * axes[k][2]);
    };
    float a[3], m[3];
    inRecord(worldUp, a);
    inRecord(field, m);
    float pp = 0, rr = 0, hh = 0;
    recordAttitude(a, m, &pp, &rr, &hh);
    EXPECT_NEAR(pp, c.pitch, 0.01);
    EXPECT_NEAR(wrap180(rr - c.roll), 0.0, 0.01);
    EXPECT_NEAR(wrap180(hh - c.heading), 0.0, 0.01);
    recordAttitude(a, nullptr, &pp, &rr, &hh);
    EXPECT_TRUE(std::isnan(hh)) << "no magnetometer, no heading";
  }
  const float zero[3] = {0, 0, 0};
  float p = 0, r = 0, h = 0;
  recordAttitude(zero, zero, &p, &r, &h);
  EXPECT_TRUE(std::isnan(p) && std::isnan(r) && std::isnan(h));
}

// The windows the scoring slides: a minute of samples at the record's rate,
// within the cursor's reach, none overlapping the ones taken before.
TEST(LevelStretchScoring, WindowsAreAMinuteWithinReachAndApart) {
  EXPECT_EQ(levelStretchLength(5.0, {}), 300);
  EXPECT_EQ(levelStretchLength(1.0, {}), 60);
  EXPECT_EQ(levelStretchLength(0.04, {}), 5) << "at least five samples";
  // A level, steady record: every window scores alike, the earliest wins.
  const int n = 1000;
  std::vector<float> a(static_cast<size_t>(n) * 3), m(static_cast<size_t>(n) * 3), d(n, 1.0f);
  for (int i = 0; i < n; ++i) {
    a[i * 3 + 2] = 1.0f;
    m[i * 3 + 0] = 0.5f;
    m[i * 3 + 2] = -0.8f;
  }
  LevelStretchInput in;
  in.accelUnit = reinterpret_cast<const float(*)[3]>(a.data());
  in.magUnit = reinterpret_cast<const float(*)[3]>(m.data());
  in.depth = d.data();
  in.count = n;
  in.sampleRate = 1.0;
  in.firstSet = 20;
  in.lastRec = n - 20;
  const std::vector<LevelStretch> got = suggestLevelStretches(in);
  ASSERT_EQ(got.size(), 3u);
  for (size_t k = 0; k < got.size(); ++k) {
    EXPECT_EQ(got[k].rec - got[k].set, 60);
    EXPECT_GE(got[k].set, 20);
    EXPECT_LE(got[k].rec, n - 20);
    for (size_t j = 0; j < k; ++j)
      EXPECT_TRUE(got[k].set >= got[j].rec || got[j].set >= got[k].rec) << "overlap";
  }
  EXPECT_EQ(got[0].set, 20);
  EXPECT_NEAR(got[0].score, 0.5, 1e-6) << "only the depth term: 0.5 deg per metre";
  // A bad sample inside a window keeps that window out; too short a reach gives none.
  a[(20 + 5) * 3 + 2] = 0.0f;
  EXPECT_GT(suggestLevelStretches(in)[0].set, 25);
  in.lastRec = 20 + 59;
  EXPECT_TRUE(suggestLevelStretches(in).empty());
  in.lastRec = n - 20;
  // A magnetometer series of zeros (none in the file): no heading term, still offered.
  std::vector<float> none(static_cast<size_t>(n) * 3, 0.0f);
  in.magUnit = reinterpret_cast<const float(*)[3]>(none.data());
  EXPECT_EQ(suggestLevelStretches(in).size(), 3u);
  in.magUnit = nullptr;
  in.depth = nullptr;
  EXPECT_EQ(suggestLevelStretches(in).size(), 3u) << "no magnetometer, no depth: still offered";
}

class LevelStretchRecord : public TempDirTest {
 protected:
  // Writes the humpback-like simulated hour as a binary DTAG record in the
  // given axes and starts a session on it with the configuration's extra
  // lines; the simulator is kept for the truth.
  Session* start(double mountH, double mountP, double mountR, TagWriter::Axes axes,
                 const std::string& extra, std::string* said = nullptr) {
    TagScenario sc = TagScenario::humpbackDemo(10.0, 1.0);
    sc.mountHeading = mountH;
    sc.mountPitch = mountP;
    sc.mountRoll = mountR;
    sim.run(sc);
    TagWriter w(sim);
    w.axes = axes;
    EXPECT_TRUE(w.writeBinaryDtag("rec.bin"));
    EXPECT_TRUE(w.writeDtagCalibration("DTAG7.txt"));
    StreamCapture cap(2);
    Session* wp = startWithConfig(&gui, "raw_sample 10\nraw_smooth 2\nspeed 1.5\n" + extra +
                                            "bin_file rec.bin\nend\n");
    const std::string text = cap.finish();
    if (said != nullptr) *said = text;
    return wp;
  }

  // Mean true pitch and roll of the track samples set ... rec - 1.
  void trueMeans(int set, int rec, double* pitch, double* roll) const {
    double p = 0, r = 0;
    for (int j = set; j < rec; ++j) {
      const TagSimulator::Truth t = sim.truthAt(sim.centreTime(j, kSmooth));
      p += t.pitch;
      r += t.roll;
    }
    *pitch = p / (rec - set);
    *roll = r / (rec - set);
  }

  // Median absolute pitch and roll errors of the calibrated track against
  // the truth, over the samples not near the vertical.
  void medianErrors(const Session& wp, double* pitch, double* roll) const {
    std::vector<double> dp, dr;
    const Track& t = *wp.data.track;
    for (int j = 0; j < wp.data.nSamples; ++j) {
      const TagSimulator::Truth tr = sim.truthAt(sim.centreTime(j, kSmooth));
      if (std::fabs(tr.pitch) > 70.0) continue;
      dp.push_back(std::fabs(t.pitch[j] - tr.pitch));
      dr.push_back(std::fabs(wrap180(t.roll[j] - tr.roll)));
    }
    std::nth_element(dp.begin(), dp.begin() + dp.size() / 2, dp.end());
    std::nth_element(dr.begin(), dr.begin() + dr.size() / 2, dr.end());
    *pitch = dp[dp.size() / 2];
    *roll = dr[dr.size() / 2];
  }

  SessionSettings gui;
  TagSimulator sim;
};

// On the simulated hour (fluking, dives, steady banked legs of 5 ... 10
// degrees), a tag mounted obliquely in its own frame and a tag in the animal
// frame both get a best stretch that is level within 3 degrees, and the
// calibration on it ("Calibrate on Suggested") gives the track's pitch and
// roll within 2 degrees of the truth.
TEST_F(LevelStretchRecord, SuggestsALevelStretchOfTheSimulatedAnimal) {
  const struct {
    const char* name;
    double mh, mp, mr;
    TagWriter::Axes axes;
    const char* extra;
  } cases[] = {
      {"tag frame, oblique mount", 12, -8, 15, TagWriter::kLoaderReady, ""},
      {"tag frame, upside down", 0, 0, 180, TagWriter::kLoaderReady, ""},
      {"animal frame", 0, 0, 0, TagWriter::kForwardRightUp, "frame animal\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Session* wp = start(c.mh, c.mp, c.mr, c.axes, c.extra);
    ASSERT_GT(wp->data.nSamples, 0);
    const std::vector<LevelStretch> list = wp->levelSuggestions();
    ASSERT_EQ(list.size(), 3u);
    for (const LevelStretch& s : list) EXPECT_EQ(s.rec - s.set, 300) << "a minute at 5 Hz";
    double p = 0, r = 0;
    trueMeans(list[0].set, list[0].rec, &p, &r);
    EXPECT_LT(std::fabs(p), 3.0) << list[0].set;
    EXPECT_LT(std::fabs(r), 3.0) << list[0].set;

    StreamCapture cap(2);
    ASSERT_TRUE(wp->calibrateOnSuggested());
    const std::string said = cap.finish();
    EXPECT_NE(said.find("SUGGESTED LEVEL STRETCH " + std::to_string(list[0].set) + " " +
                        std::to_string(list[0].rec) + " : 1 of 3, score "),
              std::string::npos)
        << said;
    EXPECT_EQ(wp->calibration.stretchStart(), list[0].set);
    EXPECT_EQ(wp->calibration.stretchEnd(), list[0].rec);
    EXPECT_EQ(wp->playback.cursor, list[0].rec);
    double ep = 0, er = 0;
    medianErrors(*wp, &ep, &er);
    std::printf("%s: stretch %d ... %d, true mean pitch %.2f, roll %.2f; track's median error "
                "pitch %.2f, roll %.2f\n",
                c.name, list[0].set, list[0].rec, p, r, ep, er);
    EXPECT_LT(ep, 2.0);
    EXPECT_LT(er, 2.0);
  }
}

// A tag-frame record of an animal that swims level while fluking, and for
// two minutes rests upside down at the surface, perfectly still (the killer
// whale that turned on its back): the still stretch is the steadiest, but it
// lies far from the attitude the animal keeps most of the time, so the best
// suggestion is a level one.
TEST_F(LevelStretchRecord, PassesOverAStillStretchUpsideDown) {
  TagScenario sc;
  sc.rawRate = 10.0;
  sc.inclination = 65.0;
  sc.mountHeading = 20.0;
  sc.mountPitch = 10.0;
  sc.mountRoll = -15.0;
  sc.turnTime = 10.0;
  sc.startDepth = sc.surfaceDepth = 1.0;
  const struct {
    double duration, heading, roll, fluke;
  } legs[] = {{600, 40, 0, 5}, {120, 100, 180, 0}, {600, 200, 0, 5}};
  for (const auto& l : legs) {
    TagScenario::Segment seg;
    seg.duration = l.duration;
    seg.heading = l.heading;
    seg.roll = l.roll;
    seg.speed = l.fluke > 0 ? 1.5 : 0.3;
    seg.flukeAmplitude = l.fluke;
    seg.flukeFrequency = 0.25;
    sc.segments.push_back(seg);
  }
  sim.run(sc);
  TagWriter w(sim);
  ASSERT_TRUE(w.writeBinaryDtag("rec.bin"));
  ASSERT_TRUE(w.writeDtagCalibration("DTAG7.txt"));
  StreamCapture cap(2);
  Session* wp = startWithConfig(&gui, "raw_sample 10\nraw_smooth 2\nbin_file rec.bin\nend\n");
  cap.finish();
  const std::vector<LevelStretch> list = wp->levelSuggestions();
  ASSERT_FALSE(list.empty());
  double p = 0, r = 0;
  trueMeans(list[0].set, list[0].rec, &p, &r);
  EXPECT_LT(std::fabs(p), 3.0) << list[0].set;
  EXPECT_LT(std::fabs(wrap180(r)), 3.0) << list[0].set;
  // Steadiness alone would pick the still stretch upside down: of all the
  // windows, the one with the smallest spreads lies there.
  LevelStretchInput in;
  in.accelUnit = wp->data.sensors.accelUnit;
  in.magUnit = wp->data.sensors.magUnit;
  in.depth = wp->overview.depth.data();
  in.count = wp->data.nSamples;
  in.sampleRate = gui.record.sampleRate;
  in.firstSet = 20;
  in.lastRec = in.count - 20;
  LevelStretchOptions all;
  all.best = 1000;
  const std::vector<LevelStretch> every = suggestLevelStretches(in, all);
  const LevelStretch* steadiest = &every[0];
  for (const LevelStretch& c : every)
    if (c.accelSpread + c.headingSpread < steadiest->accelSpread + steadiest->headingSpread)
      steadiest = &c;
  trueMeans(steadiest->set, steadiest->rec, &p, &r);
  EXPECT_GT(std::fabs(wrap180(r)), 150.0) << "the steadiest stretch is the one upside down";
}

// Stepping through the suggestions goes round, each named on the console; a
// record that is not raw has none and says why.
TEST_F(LevelStretchRecord, StepsThroughTheSuggestions) {
  Session* wp = start(12, -8, 15, TagWriter::kLoaderReady, "");
  const std::vector<LevelStretch> list = wp->levelSuggestions();
  ASSERT_EQ(list.size(), 3u);
  StreamCapture cap(2);
  for (int k = 1; k <= 3; ++k) {
    ASSERT_TRUE(wp->nextSuggestion());
    EXPECT_EQ(wp->overview.chosen, k % 3);
  }
  const std::string said = cap.finish();
  EXPECT_NE(said.find("SUGGESTED LEVEL STRETCH " + std::to_string(list[1].set) + " " +
                      std::to_string(list[1].rec) + " : 2 of 3, "),
            std::string::npos)
      << said;
  // The second suggestion, calibrated, is the stretch of the calibration.
  StreamCapture quiet(2);
  wp->nextSuggestion();
  ASSERT_TRUE(wp->calibrateOnSuggested());
  quiet.finish();
  EXPECT_EQ(wp->calibration.stretchStart(), list[1].set);

  SessionSettings g;
  Session none(&g);
  StreamCapture cap2(2);
  EXPECT_FALSE(none.nextSuggestion());
  EXPECT_FALSE(none.calibrateOnSuggested());
  EXPECT_EQ(cap2.finish(), "NO LEVEL STRETCH SUGGESTED : the data set is not a raw record\n"
                           "NO LEVEL STRETCH SUGGESTED : the data set is not a raw record\n");
}

// `calibrate auto` calibrates at load on the best suggestion and names its
// samples; `calibrate <set> <rec>` with them gives the very same track.
TEST_F(LevelStretchRecord, CalibrateAutoIsTheNamedCalibration) {
  std::string said;
  Session* wp = start(12, -8, 15, TagWriter::kLoaderReady, "calibrate auto\n", &said);
  ASSERT_EQ(gui.track.dataState, DATA_CALIBRATED) << said;
  int set = -1, rec = -1;
  const size_t at = said.find("SUGGESTED LEVEL STRETCH ");
  ASSERT_NE(at, std::string::npos) << said;
  ASSERT_EQ(std::sscanf(said.c_str() + at, "SUGGESTED LEVEL STRETCH %d %d", &set, &rec), 2);
  EXPECT_EQ(wp->calibration.stretchStart(), set);
  const int n = wp->data.nSamples;
  const std::vector<float> pitch(wp->data.track->pitch, wp->data.track->pitch + n);
  const std::vector<float> x(wp->data.track->x, wp->data.track->x + n);

  SessionSettings g2;
  StreamCapture cap(2);
  Session* again = startWithConfig(&g2, "raw_sample 10\nraw_smooth 2\nspeed 1.5\nbin_file rec.bin\n"
                                         "calibrate " + std::to_string(set) + " " +
                                         std::to_string(rec) + "\nend\n",
                                   "cfg2.txt");
  cap.finish();
  ASSERT_EQ(again->data.nSamples, n);
  for (int j = 0; j < n; ++j) {
    ASSERT_EQ(again->data.track->pitch[j], pitch[static_cast<size_t>(j)]) << j;
    ASSERT_EQ(again->data.track->x[j], x[static_cast<size_t>(j)]) << j;
  }
}

// The real beaked whale (animal frame, 1 Hz): the best suggested stretch is
// level within 5 degrees in the record's own axes, and the calibration on it
// does not call it not level.
TEST_F(LevelStretchRecord, RealBeakedWhaleGetsALevelStretch) {
  SKIP_WITHOUT_REALDATA();
  ASSERT_TRUE(writeFile("beaked_whale.nc", readFile(realDataPath("tags/beaked_whale.nc"))));
  SessionSettings g;
  StreamCapture cap(2);
  Session* wp = startWithConfig(&g, "raw_smooth 1\nspeed 1.5\nnc_file beaked_whale.nc\nend\n");
  ASSERT_GT(wp->data.nSamples, 0) << cap.finish();
  const std::vector<LevelStretch> list = wp->levelSuggestions();
  ASSERT_FALSE(list.empty());
  const LevelStretch& best = list[0];
  EXPECT_LT(std::fabs(best.meanPitch), 5.0);
  EXPECT_LT(std::fabs(best.meanRoll), 5.0);
  EXPECT_GE(best.rec - best.set, 60);
  ASSERT_TRUE(wp->calibrateOnSuggested());
  const std::string said = cap.finish();
  EXPECT_EQ(said.find("CALIBRATION STRETCH NOT LEVEL"), std::string::npos) << said;
  std::printf("beaked whale: stretch %d ... %d, mean pitch %.2f, roll %.2f, depth %.1f m\n",
              best.set, best.rec, best.meanPitch, best.meanRoll, best.meanDepth);
}

}  // namespace

namespace {

// `calibrate auto` is read as a step of its own; a word that is neither
// `auto` nor a place is refused as before.
TEST(CalibrateAutoKey, ReadAsAStep) {
  const struct {
    const char* text;
    bool kept, automatic;
    const char* values;
  } cases[] = {
      {"calibrate auto\nend\n", true, true, "auto"},
      {"calibrate 40 100\nend\n", true, false, "40 100"},
      {"calibrate autom 100\nend\n", false, false, ""},
      {"calibrate Auto 100\nend\n", false, false, ""},
  };
  for (const auto& c : cases) {
    SessionSettings g;
    Session wp(&g);
    ConfigResult r;
    const std::string said = readConfigText(wp, c.text, &r);
    ASSERT_EQ(r.steps.size(), c.kept ? 1u : 0u) << c.text << said;
    if (!c.kept) {
      EXPECT_NE(said.find("CONFIG :: bad value calibrate "), std::string::npos) << said;
      continue;
    }
    EXPECT_EQ(r.steps[0].automatic, c.automatic);
    EXPECT_EQ(r.steps[0].values, c.values);
  }
}

}  // namespace

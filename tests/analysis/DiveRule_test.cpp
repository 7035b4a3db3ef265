// The dive definition of the keys dive_depth, dive_surface, dive_min_duration
// and dive_bottom: the same dives for every consumer (the dive list with its
// tables and stepping, the per-dive statistics), and the phase table
// "DivePhases.csv" on simulated records whose dives are known.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "ConfigRun.h"
#include "DiveRule.h"
#include "DiveStats.h"
#include "SessionSettings.h"
#include "TagScenario.h"
#include "TagSimulator.h"
#include "TempDirTest.h"
#include "VecFile.h"
#include "diveClasses.h"
#include "Session.h"

namespace {

// The lines of a text (no empty last one), or the cells of a line (an empty
// last cell kept).
std::vector<std::string> split(const std::string& text, char at) {
  std::vector<std::string> out(1);
  for (char ch : text) {
    if (ch == at)
      out.emplace_back();
    else
      out.back() += ch;
  }
  if (at == '\n' && out.back().empty()) out.pop_back();
  return out;
}

// ---- one rule for the dive list and the statistics --------------------------

// Depths (m, positive down), one sample each 5 s: a dive with a rise to
// 2.9996 m in it, a run that goes below 1 m but never past 3 m, and a short
// dive to 6 m.
std::vector<float> handSeries() {
  const float depths[] = {1, 1, 1, 1, 1,                 // 0 ... 4
                          5, 8, 9, 8,                    // 5 ... 8
                          2.9996f,                       // 9: just above 3 m
                          7, 9, 8, 6, 4,                 // 10 ... 14
                          1, 1, 1, 1, 1,                 // 15 ... 19
                          2.5f, 2.8f, 2.6f, 2.5f, 3.0f, 2.7f,  // 20 ... 25: 3.0 exactly is at the surface
                          1, 1, 1, 1,                    // 26 ... 29
                          4, 6, 5, 4,                    // 30 ... 33
                          1, 1, 1};                      // 34 ... 36
  std::vector<float> z;
  for (float d : depths) z.push_back(-d);
  return z;
}

class DiveRuleConsumers : public TempDirTest {};

// Each case: the keys' settings and the dives (start = the surface sample
// before, end = the surface sample after) that both detectors must find.
TEST_F(DiveRuleConsumers, ListAndStatisticsFindTheSameDives) {
  struct Case {
    const char* what;
    DiveSettings settings;
    std::vector<int> starts, ends;
    const char* line;  // the console line of a shortest dive, or ""
  };
  auto settings = [](float depth, float surface, float minDuration) {
    DiveSettings s;
    s.depth = depth;
    s.surface = surface;
    s.surfaceGiven = surface != depth;
    s.minDuration = minDuration;
    return s;
  };
  const Case cases[] = {
      {"3 m, today's rule: the rise to 2.9996 m splits the dive", DiveSettings(), {4, 9, 29}, {9, 15, 34}, ""},
      {"surface level 1 m: one dive; a run that never passes 3 m is none", settings(3, 1, 0), {4, 29}, {15, 34}, ""},
      {"dive depth 7 m, over at 3 m: the dive to 6 m is none", settings(7, 3, 0), {4, 9}, {9, 15}, ""},
      // 25 s, 30 s and 25 s long: a dive exactly as long as the shortest is kept.
      {"shortest dive 30 s", settings(3, 3, 30), {9}, {15}, "DIVES : 1 found, 2 shorter than 30 s left out\n"},
      {"surface level 1 m, shortest dive 50 s", settings(3, 1, 50), {4}, {15}, "DIVES : 1 found, 1 shorter than 50 s left out\n"},
  };
  std::vector<float> z = handSeries();
  const int n = static_cast<int>(z.size());
  std::vector<float> zeros(n, 0.0f);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SessionSettings gui;
    gui.record.secPerSample = 5.0f;
    StreamCapture cap(2);
    diveClasses list(&gui.selection, &gui.record, n, zeros.data(), zeros.data(), zeros.data(), z.data(),
                     zeros.data(), DiveRule(c.settings));
    EXPECT_EQ(cap.finish(), c.line);
    ASSERT_EQ(list.diveCount, static_cast<int>(c.starts.size()));
    EXPECT_EQ(gui.selection.classCount, list.diveCount);
    for (int k = 0; k < list.diveCount; ++k) {
      EXPECT_EQ(list.diveStart[k], c.starts[k]) << k;
      EXPECT_EQ(list.diveEnd[k], c.ends[k]) << k;
    }

    // The statistics name a dive by its first and last sample below the
    // surface level; smooth 25 gives them 5 s per sample as well.
    DiveStatsLog log;
    StreamCapture quiet(2);
    DiveStats stats(log, "hand", zeros.data(), zeros.data(), z.data(), zeros.data(), zeros.data(),
                    zeros.data(), n, 25);
    stats.rule = DiveRule(c.settings);
    std::vector<int> firsts, lasts;
    int s = 0, e = 0;
    for (int from = 0; stats.findNextDive("L", from, n, s, e); from = e + 1) {
      firsts.push_back(s);
      lasts.push_back(e);
    }
    quiet.finish();
    ASSERT_EQ(firsts.size(), c.starts.size());
    for (size_t k = 0; k < firsts.size(); ++k) {
      EXPECT_EQ(firsts[k], c.starts[k] + 1) << k;
      EXPECT_EQ(lasts[k], c.ends[k] - 1) << k;
    }
  }
}

// ---- simulated records ------------------------------------------------------

constexpr double kInterval = 0.5;  // s per track sample
constexpr double kSpeed = 1.5;     // m/s through the water

// A record with level swimming at kSpeed and the given dives.
TagScenario record(double surfaceDepth, double seconds, std::vector<TagScenario::Dive> dives) {
  TagScenario sc;
  sc.rawRate = 5.0;
  sc.surfaceDepth = surfaceDepth;
  TagScenario::Segment level;
  level.duration = seconds;
  level.speed = kSpeed;
  sc.segments = {level};
  sc.dives = std::move(dives);
  return sc;
}

TagScenario::Dive dive(double start, double depth, double descentPitch, double ascentPitch,
                       double bottomTime) {
  TagScenario::Dive d;
  d.start = start;
  d.depth = depth;
  d.descentPitch = descentPitch;
  d.ascentPitch = ascentPitch;
  d.bottomTime = bottomTime;
  return d;
}

// Deep and shallow dives from the surface (1 m): to 60 m (steep descent), to
// 30 m (steep ascent), to 8 m and a short one to 5 m.
TagScenario oceanRecord() {
  return record(1.0, 1200.0,
                {dive(60, 60, 45, 30, 60), dive(400, 30, 20, 60, 40), dive(700, 8, 20, 20, 20),
                 dive(900, 5, 15, 15, 5)});
}

// Three dives to 40 m with the animal resting at 6 m between them.
TagScenario restingRecord() {
  return record(6.0, 1200.0, {dive(60, 40, 35, 35, 30), dive(400, 40, 25, 40, 30), dive(750, 40, 40, 25, 30)});
}

// The truth of the simulation as a saved frame track, every kInterval s.
void writeTruthTrack(const TagSimulator& sim, const char* name) {
  const int n = static_cast<int>(sim.scenario().totalDuration() / kInterval);
  std::vector<float> x(n), y(n), z(n), forward(3 * n), dorsal(3 * n), accel(n, 0.0f);
  for (int j = 0; j < n; ++j) {
    const TagSimulator::Truth t = sim.truthAt(j * kInterval);
    x[j] = static_cast<float>(t.x);
    y[j] = static_cast<float>(t.y);
    z[j] = static_cast<float>(t.z);
    for (int k = 0; k < 3; ++k) {
      forward[3 * j + k] = static_cast<float>(t.forward[k]);
      dorsal[3 * j + k] = static_cast<float>(t.dorsal[k]);
    }
  }
  FrameTrackRows rows;
  rows.count = n;
  rows.interval = kInterval;
  rows.x = x.data();
  rows.y = y.data();
  rows.z = z.data();
  rows.forward = reinterpret_cast<const float(*)[3]>(forward.data());
  rows.dorsal = reinterpret_cast<const float(*)[3]>(dorsal.data());
  rows.dynAccel = accel.data();
  ASSERT_TRUE(writeFrameTrackFile(name, rows));
}

// A row of the phase table by its header's names.
struct PhaseRow {
  std::vector<std::string> cells;
  const std::vector<std::string>* names;
  double operator[](const char* name) const {
    for (size_t k = 0; k < names->size(); ++k)
      if ((*names)[k] == name) return std::atof(cells[k].c_str());
    ADD_FAILURE() << "no column " << name;
    return 0.0;
  }
  bool empty(const char* name) const {
    for (size_t k = 0; k < names->size(); ++k)
      if ((*names)[k] == name) return cells[k].empty();
    return true;
  }
};

// Mean true pitch (degrees, positive nose-down) of track samples from ... to.
double truePitch(const TagSimulator& sim, int from, int to) {
  double sum = 0.0;
  for (int j = from; j <= to; ++j) sum += sim.truthAt(j * kInterval).pitch;
  return sum / (to - from + 1);
}

class SimulatedDives : public TempDirTest {};

// The counts follow the keys, and on every dive deeper than 25 m the descent
// and ascent rates are within 15 % of speed x sin(pitch) of the simulated dive,
// the mean pitches have its signs (positive nose-down) and the bottom phase
// spans the time the true depth is beyond the bottom fraction.
TEST_F(SimulatedDives, CountsFollowTheKeysAndPhasesTheTruth) {
  struct Case {
    const char* what;
    TagScenario (*scenario)();
    const char* keys;
    int dives;
    float bottomFraction;
  };
  const Case cases[] = {
      {"ocean, today's rule", oceanRecord, "", 4, 0.85f},
      {"ocean, dive depth 6 m", oceanRecord, "dive_depth 6\n", 3, 0.85f},
      {"ocean, dive depth 10 m, bottom beyond 60 %", oceanRecord, "dive_depth 10\ndive_bottom 0.6\n", 2, 0.6f},
      {"ocean, shortest dive 35 s", oceanRecord, "dive_min_duration 35\n", 3, 0.85f},
      {"ocean, shortest dive 100 s", oceanRecord, "dive_min_duration 100\n", 2, 0.85f},
      // Resting at 6 m: below 3 m from the first descent to the end.
      {"resting, today's rule", restingRecord, "", 1, 0.85f},
      {"resting, dive depth 10 m", restingRecord, "dive_depth 10\n", 3, 0.85f},
      {"resting, dive depth 10 m, over at 5 m", restingRecord, "dive_depth 10\ndive_surface 5\n", 1, 0.85f},
      {"resting, dive depth 10 m, over at 7 m, bottom beyond 95 %", restingRecord,
       "dive_surface 7\ndive_depth 10\ndive_bottom 0.95\n", 3, 0.95f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const TagSimulator sim(c.scenario());
    writeTruthTrack(sim, "sim.vec");
    SessionSettings gui;
    StreamCapture cap(2);
    Session* wp = startWithConfig(&gui, std::string("tagon_hms 10 0 0\nvec_file sim.vec\n") + c.keys + "end\n");
    const std::string said = cap.finish();
    ASSERT_EQ(wp->data.nSamples, static_cast<int>(sim.scenario().totalDuration() / kInterval));
    EXPECT_EQ(said.find("bad value"), std::string::npos) << said;

    const std::vector<std::string> lines = split(readFile("DivePhases.csv"), '\n');
    ASSERT_EQ(static_cast<int>(lines.size()), 1 + c.dives) << readFile("DivePhases.csv");
    EXPECT_EQ(wp->tables.dives()->diveCount, c.dives);
    EXPECT_EQ(static_cast<int>(split(readFile("allDives.txt"), '\n').size()), 1 + c.dives);
    const std::vector<std::string> names = split(lines[0], ',');

    for (int k = 1; k <= c.dives; ++k) {
      SCOPED_TRACE(lines[k]);
      const PhaseRow row{split(lines[k], ','), &names};
      ASSERT_EQ(row.cells.size(), names.size());
      // The stepping keys go through the same dives.
      const int start = static_cast<int>(std::lround(row["start (s)"] / kInterval));
      EXPECT_EQ(wp->tables.dives()->getNextSorted(k == 1 ? 0 : 1), start);
      if (row["max_depth (m)"] <= 25.0) continue;

      // The simulated dives of the descent and of the ascent (one dive of
      // the table may hold several when the animal does not come up far enough).
      const double bottomFrom = row["start (s)"] + row["descent_duration (s)"];  // s
      const TagScenario::Dive* down = nullptr;
      for (const TagScenario::Dive& d : sim.scenario().dives)
        if (d.start < bottomFrom) down = &d;
      ASSERT_NE(down, nullptr);
      const double descent = kSpeed * std::sin(down->descentPitch * M_PI / 180.0);  // m/s
      EXPECT_NEAR(row["descent_rate (m/s)"], descent, 0.15 * descent);
      // The mean pitch over the phase's steps is the true one (positive
      // nose-down).
      const int bottomStart = static_cast<int>(std::lround(bottomFrom / kInterval));
      EXPECT_NEAR(row["descent_pitch (deg nose-down)"], truePitch(sim, start, bottomStart - 1), 0.1);
      // A dive still under way at the end of the record has no ascent.
      const bool underWay = k == c.dives && wp->tables.dives()->lastDiveUnderWay();
      EXPECT_EQ(row.empty("ascent_rate (m/s)"), underWay);
      EXPECT_EQ(row.empty("ascent_pitch (deg nose-down)"), underWay);
      if (!underWay) {
        const double bottomTo = row["end (s)"] - row["ascent_duration (s)"];  // s
        const TagScenario::Dive* up = nullptr;
        for (const TagScenario::Dive& d : sim.scenario().dives)
          if (d.start < bottomTo) up = &d;
        const double ascent = kSpeed * std::sin(up->ascentPitch * M_PI / 180.0);  // m/s
        EXPECT_NEAR(row["ascent_rate (m/s)"], ascent, 0.15 * ascent);
        const int bottomEnd = static_cast<int>(std::lround(bottomTo / kInterval));
        const int end = static_cast<int>(std::lround(row["end (s)"] / kInterval));
        EXPECT_NEAR(row["ascent_pitch (deg nose-down)"], truePitch(sim, bottomEnd + 1, end), 0.1);
      }

      // The bottom phase: from the first to the last sample of the dive whose
      // true depth is beyond the fraction of the dive's maximum depth.
      const int first = start;
      const int last = static_cast<int>(std::lround(row["end (s)"] / kInterval));
      const double limit = c.bottomFraction * row["max_depth (m)"];
      int from = -1, to = -1;
      for (int j = first; j <= last; ++j) {
        if (-sim.truthAt(j * kInterval).z > limit + 0.01) {
          if (from < 0) from = j;
          to = j;
        }
      }
      EXPECT_NEAR(row["bottom_duration (s)"], (to - from) * kInterval, 2 * kInterval);
    }
  }
}

}  // namespace

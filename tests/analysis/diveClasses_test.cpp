// The dive list: detection in a depth series, lookups, stepping through the
// ranking, ranking by likeness to an example dive, the dive table
// "allDives.txt" and the flagged-dive table, and the whole path from start-up
// through the set point and the tab keys.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "ConfigRun.h"
#include "SessionSettings.h"
#include "RequestOps.h"
#include "TempDirTest.h"
#include "diveClasses.h"
#include "Session.h"

namespace {

constexpr float kSurface = -1.0f;  // m, a depth that is never part of a dive

// Track series for a dive list: all at the surface, level, until dives are
// written into z (m, negative down).
struct Series {
  explicit Series(int n) : heading(n, 0.0f), pitch(n, 0.0f), roll(n, 0.0f), z(n, kSurface), rate(n, 0.0f) {}
  // Samples first ... first + depths.size() - 1 take the given depths.
  void dive(int first, const std::vector<float>& depths) {
    for (size_t k = 0; k < depths.size(); ++k) z[first + k] = depths[k];
  }
  std::unique_ptr<diveClasses> make(SessionSettings& gui) {
    return std::make_unique<diveClasses>(&gui.selection, &gui.record, static_cast<int>(z.size()), heading.data(), pitch.data(),
                                         roll.data(), z.data(), rate.data());
  }
  std::vector<float> heading, pitch, roll, z, rate;
};

std::string fileText(FILE* f) {
  std::string text;
  std::rewind(f);
  char buf[512];
  size_t got;
  while ((got = std::fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, got);
  return text;
}

// ---- detection ----

// Boundaries: samples 0 and 1 never start a dive, -3.0 m exactly is not in a
// dive, the first of two equal depths is the deepest, a value that is not a
// number ends a dive, and a dive still under way at the last sample ends there.
TEST(DiveDetection, BoundariesOfDives) {
  Series s(40);
  s.z[0] = -10.0f;
  s.z[1] = -10.0f;
  s.dive(2, {-5.0f, -8.0f, -8.0f, -4.0f});  // dive 0: samples 2 ... 5
  s.z[6] = -3.0f;
  s.dive(10, {-4.0f, -6.0f, -5.0f, std::numeric_limits<float>::quiet_NaN(), -7.0f, -3.5f});
  s.dive(36, {-4.0f, -9.0f, -12.0f, -11.0f});  // runs to the last sample
  SessionSettings gui;
  gui.selection.selectedClass = 7;
  auto d = s.make(gui);

  ASSERT_EQ(d->diveCount, 4);
  const int starts[] = {1, 9, 13, 35};
  const int deepest[] = {3, 11, 14, 38};
  const int ends[] = {6, 13, 16, 39};
  const float bars[] = {4.0f, 3.0f, 3.5f, 6.0f};
  for (int k = 0; k < 4; ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(d->diveStart[k], starts[k]);
    EXPECT_EQ(d->diveDeepest[k], deepest[k]);
    EXPECT_EQ(d->diveEnd[k], ends[k]);
    EXPECT_EQ(d->sortedDive[k], k);
    EXPECT_FLOAT_EQ(gui.selection.classDistance[k], bars[k]);
    EXPECT_FALSE(gui.selection.classSelected[k]);
  }
  EXPECT_EQ(gui.selection.classCount, 4);
  EXPECT_EQ(gui.selection.selectedClass, 0);
  EXPECT_EQ(d->sortPosition, 0);
  EXPECT_EQ(d->nSamples, 40);
}

TEST(DiveDetection, ShallowRecordHasNoDives) {
  Series s(50);
  for (int i = 0; i < 50; ++i) s.z[i] = (i % 2) ? -3.0f : -2.5f;
  SessionSettings gui;
  auto d = s.make(gui);
  EXPECT_EQ(d->diveCount, 0);
  EXPECT_EQ(gui.selection.classCount, 0);
}

// 1300 short dives: the list keeps the first 1200 and every kept dive is
// complete and inside the track.
TEST(DiveDetection, AtMost1200Dives) {
  const int dives = 1300;
  Series s(5 * dives + 10);
  for (int k = 0; k < dives; ++k) s.dive(5 + 5 * k, {-4.0f, -6.0f, -5.0f});
  SessionSettings gui;
  auto d = s.make(gui);
  ASSERT_EQ(d->diveCount, MAX_DIVES);
  EXPECT_EQ(gui.selection.classCount, MAX_DIVES);
  const int last = MAX_DIVES - 1;
  EXPECT_EQ(d->diveStart[last], 4 + 5 * last);
  EXPECT_EQ(d->diveDeepest[last], 6 + 5 * last);
  EXPECT_EQ(d->diveEnd[last], 8 + 5 * last);
  EXPECT_EQ(d->sortedDive[last], last);
}

// ---- lookups ----

class DiveListFiles : public TempDirTest {};

TEST(DiveLookup, InDiveBoundsAreExclusive) {
  Series s(100);
  s.dive(10, {-5.0f, -9.0f, -7.0f});  // dive 0: start 9, end 13, deepest -9
  s.dive(50, {-4.0f, -4.0f});         // dive 1: start 49, end 52, deepest -4
  SessionSettings gui;
  auto d = s.make(gui);
  const struct {
    int sample, dive, start, end;
    float depth;
  } cases[] = {
      {9, -1, -1, -1, -1.0f}, {10, 0, 9, 13, -9.0f}, {12, 0, 9, 13, -9.0f}, {13, -1, -1, -1, -1.0f},
      {30, -1, -1, -1, -1.0f}, {51, 1, 49, 52, -4.0f}, {-5, -1, -1, -1, -1.0f}, {500, -1, -1, -1, -1.0f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sample);
    int start = 99, end = 99;
    float depth = 99.0f;
    EXPECT_EQ(d->inDive(c.sample, start, end, depth), c.dive);
    EXPECT_EQ(start, c.start);
    EXPECT_EQ(end, c.end);
    EXPECT_FLOAT_EQ(depth, c.depth);
  }
}

TEST(DiveLookup, GetDiveGivesTheNextStart) {
  Series s(100);
  s.dive(10, {-5.0f, -9.0f, -7.0f});
  s.dive(50, {-4.0f, -6.0f});
  SessionSettings gui;
  auto d = s.make(gui);
  int start, end, next;
  float depth;
  d->getDive(0, start, end, next, depth);
  EXPECT_EQ(start, 9);
  EXPECT_EQ(end, 13);
  EXPECT_EQ(next, 49);
  EXPECT_FLOAT_EQ(depth, -9.0f);
  d->getDive(1, start, end, next, depth);
  EXPECT_EQ(start, 49);
  EXPECT_EQ(end, 52);
  EXPECT_EQ(next, 0);  // the last dive has no successor
  EXPECT_FLOAT_EQ(depth, -6.0f);
  // A dive number outside the list reads nothing from the arrays.
  d->getDive(2, start, end, next, depth);
  EXPECT_EQ(start, -1);
  EXPECT_EQ(end, -1);
  EXPECT_EQ(next, 0);
}

// A dive still under way at the last sample, whose deepest sample is that
// last sample: the list keeps it (end = deepest = last sample) and every user
// of the list finds it there.
TEST_F(DiveListFiles, DiveUnderWayWithItsDeepestSampleLast) {
  Series s(40);
  s.dive(10, {-5.0f, -9.0f, -7.0f});           // dive 0: 9 ... 13, finished
  s.dive(36, {-4.0f, -9.0f, -11.0f, -12.0f});  // dive 1: 35 ... 39, deepest 39
  SessionSettings gui;
  gui.record.secPerSample = 1.0f;
  auto d = s.make(gui);
  ASSERT_EQ(d->diveCount, 2);
  EXPECT_EQ(d->diveEnd[1], 39);
  EXPECT_EQ(d->diveDeepest[1], 39);
  EXPECT_TRUE(d->lastDiveUnderWay());

  // Lookup: the deepest (last) sample lies in its dive; a finished dive's end
  // and every start stay outside.
  const struct {
    int sample, dive;
  } lookups[] = {{39, 1}, {38, 1}, {36, 1}, {35, -1}, {40, -1}, {13, -1}, {12, 0}};
  for (const auto& c : lookups) {
    SCOPED_TRACE(c.sample);
    int start = 0, end = 0;
    float depth = 0.0f;
    EXPECT_EQ(d->inDive(c.sample, start, end, depth), c.dive);
    if (c.dive == 1) {
      EXPECT_EQ(start, 35);
      EXPECT_EQ(end, 39);
      EXPECT_FLOAT_EQ(depth, -12.0f);
    }
  }

  // Stepping reaches it; a ranking against it as the example (whole dive, or
  // its last part from sample 37 to its end) puts it first.
  EXPECT_EQ(d->getNextSorted(1), 35);
  StreamCapture cap(2);
  d->setExample(35);
  EXPECT_EQ(d->sortedDive[0], 1);
  d->setExampleEnd(37);
  EXPECT_EQ(d->sortedDive[0], 1);
  cap.finish();

  // Tables: its line ends at the last sample, with no surface time after it.
  StreamCapture quiet(2);
  d->saveDives("allDives.txt");
  quiet.finish();
  const std::string table = readFile("allDives.txt");
  const std::string last = table.substr(table.rfind('\n', table.size() - 2) + 1);
  EXPECT_EQ(last.substr(0, 2), "2\t");
  EXPECT_EQ(last.substr(last.find(" \t") + 2), "0.00972 \t35.00 \t39.00 \t4.00 \t-12.00 \n") << table;
}

// ---- stepping ----

TEST(DiveStepping, WrapsForwardAndStopsAtZeroBackward) {
  Series s(100);
  for (int k = 0; k < 3; ++k) s.dive(10 + 20 * k, {-5.0f, -6.0f});  // starts 9, 29, 49
  SessionSettings gui;
  auto d = s.make(gui);
  const struct {
    int step, position, start;
  } steps[] = {{-1, 0, 9}, {1, 1, 29}, {1, 2, 49}, {1, 0, 9}, {1, 1, 29}, {-1, 0, 9}};
  for (const auto& st : steps) {
    EXPECT_EQ(d->getNextSorted(st.step), st.start);
    EXPECT_EQ(d->sortPosition, st.position);
    EXPECT_EQ(gui.selection.selectedClass, st.position);
  }
}

TEST(DiveStepping, NoDivesLeavesThePosition) {
  Series s(50);
  SessionSettings gui;
  auto d = s.make(gui);
  EXPECT_EQ(d->getNextSorted(1), -1);
  EXPECT_EQ(d->getNextSorted(-1), -1);
  EXPECT_EQ(d->sortPosition, 0);
  EXPECT_EQ(gui.selection.selectedClass, 0);
}

// ---- comparisons ----

// A dive of 10 samples against one of 20: every second sample of the longer
// one is compared, and the length factor f = 2/3 enters squared.
TEST(DiveCompare, WholeDivesOfDifferentLengths) {
  Series s(100);
  SessionSettings gui;
  auto d = s.make(gui);
  std::vector<float> x(100, 0.0f);
  d->diveCount = 2;
  d->diveStart[0] = 10;
  d->diveEnd[0] = 20;
  d->diveStart[1] = 40;
  d->diveEnd[1] = 60;
  for (int k = 0; k < 20; ++k) x[40 + k] = static_cast<float>(k);
  // S = 0 + 2 + ... + 18 = 90; 90 / (10 * 4/9) = 20.25.
  EXPECT_NEAR(d->compareDives(x.data(), 0, 1), 20.25f, 1e-4f);
  EXPECT_FLOAT_EQ(d->compareDives(x.data(), 0, 0), 0.0f);

  // A longer example against a dive of half its length: r = 0.5 and the
  // resampled index trunc(k r + 0.49) rounds the halves down, so samples
  // 70, 70, 71, 71 of the short dive are read (not 70, 71, 71, 72).
  d->diveCount = 3;
  d->diveStart[2] = 70;
  d->diveEnd[2] = 72;
  d->diveEnd[0] = 14;  // 4 samples from 10
  x[71] = 10.0f;
  x[72] = 10.0f;
  // S = 0 + 0 + 10 + 10; f = 1 - 2/6; 20 / (4 * 4/9) = 11.25.
  EXPECT_NEAR(d->compareDives(x.data(), 0, 2), 11.25f, 1e-4f);
}

TEST(DiveCompare, Sections) {
  Series s(20);
  SessionSettings gui;
  auto d = s.make(gui);
  std::vector<float> x(20, 0.0f);
  for (int k = 0; k < 4; ++k) x[10 + k] = 1.0f;
  EXPECT_FLOAT_EQ(d->compareSection(x.data(), 2, 10, 4), 0.8f);  // 4 / (4 + 1)
  // An empty or negative length compares nothing (no division by zero).
  EXPECT_FLOAT_EQ(d->compareSection(x.data(), 2, 10, 0), 0.0f);
  EXPECT_FLOAT_EQ(d->compareSection(x.data(), 2, 10, -1), 0.0f);
  EXPECT_FLOAT_EQ(d->compareSection(x.data(), 2, 10, -7), 0.0f);
  // A section reaching past either end of the track reads the end samples.
  x[19] = 2.0f;
  EXPECT_FLOAT_EQ(d->compareSection(x.data(), 17, 2, 5), (0.0f + 0.0f + 2.0f + 2.0f + 2.0f) / 6.0f);
  x[0] = 3.0f;
  EXPECT_FLOAT_EQ(d->compareSection(x.data(), -2, 5, 3), 9.0f / 4.0f);
}

// ---- ranking ----

TEST(DiveSort, SelectionSortOrder) {
  Series s(100);
  for (int k = 0; k < 4; ++k) s.dive(10 + 20 * k, {-5.0f, -6.0f});
  SessionSettings gui;
  auto d = s.make(gui);
  const struct {
    float in[4];
    int order[4];
  } cases[] = {
      // Equal distances do not keep their time order.
      {{5.0f, 3.0f, 5.0f, 1.0f}, {3, 1, 2, 0}},
      {{2.0f, 2.0f, 2.0f, 2.0f}, {0, 1, 2, 3}},
      // Distances of 10000 and more are ordered as well.
      {{20000.0f, 4.0f, 15000.0f, 30000.0f}, {1, 2, 0, 3}},
  };
  for (const auto& c : cases) {
    for (int k = 0; k < 4; ++k) d->diveDistance[k] = c.in[k];
    StreamCapture cap(2);
    d->sortDist();
    EXPECT_EQ(cap.finish(), "\n");
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(d->sortedDive[i], c.order[i]) << i;
      EXPECT_FLOAT_EQ(d->diveDistance[i], c.in[c.order[i]]) << i;
      EXPECT_FLOAT_EQ(gui.selection.classDistance[i], c.in[c.order[i]]) << i;
    }
  }
}

// Four dives of one shape and different depths; the example ranks first and
// the others follow by how far their depth differs from it.
class DiveRanking : public ::testing::Test {
 protected:
  DiveRanking() : s(400) {
    const float depths[] = {-10.0f, -30.0f, -12.0f, -20.0f};
    for (int k = 0; k < 4; ++k) {
      std::vector<float> profile;
      for (int i = 0; i < 20; ++i) profile.push_back(depths[k] * std::sin(3.14159f * (i + 1) / 21.0f) - 3.5f);
      s.dive(50 + 80 * k, profile);  // starts 49, 129, 209, 289; ends 70, 150, 230, 310
    }
    d = s.make(gui);
  }
  Series s;
  SessionSettings gui;
  std::unique_ptr<diveClasses> d;
};

TEST_F(DiveRanking, ExampleDiveRanksFirst) {
  for (int i = 0; i < 4; ++i) gui.selection.classSelected[i] = true;
  d->getNextSorted(1);
  StreamCapture cap(2);
  d->setExample(215);  // inside dive 2
  EXPECT_EQ(cap.finish(), "Set Example 215 2\nDEPTH\n\n");
  const int order[] = {2, 0, 3, 1};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(d->sortedDive[i], order[i]) << i;
  EXPECT_FLOAT_EQ(gui.selection.classDistance[0], 0.0f);
  for (int i = 1; i < 4; ++i) EXPECT_GT(gui.selection.classDistance[i], gui.selection.classDistance[i - 1]) << i;
  EXPECT_TRUE(gui.selection.classSelected[0]);
  for (int i = 1; i < 4; ++i) EXPECT_FALSE(gui.selection.classSelected[i]) << i;
  EXPECT_EQ(d->sortPosition, 0);
  EXPECT_EQ(gui.selection.selectedClass, 0);
  // Stepping now follows the ranking.
  EXPECT_EQ(d->getNextSorted(1), 49);
  EXPECT_EQ(d->getNextSorted(1), 289);
}

TEST_F(DiveRanking, EverySeriesOffKeepsTheTimeOrder) {
  gui.selection.useDepth = false;
  StreamCapture cap(2);
  d->setExample(300);
  EXPECT_EQ(cap.finish(), "Set Example 300 3\n\n");
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(d->sortedDive[i], i);
    EXPECT_FLOAT_EQ(gui.selection.classDistance[i], 0.0f);
  }
  EXPECT_TRUE(gui.selection.classSelected[0]);
}

// Each switch brings in its own series; pitch, roll and heading rate weigh
// 0.05 against depth, and the heading itself is never compared.
TEST(DiveExample, SeriesSwitchesAndWeights) {
  Series s(200);
  s.dive(50, {-5.0f, -8.0f, -6.0f});   // dive 0: samples 49 ... 52 compared
  s.dive(120, {-6.0f, -9.0f, -7.0f});  // dive 1: 1 m deeper on 3 of its 4 samples
  for (int i = 119; i < 123; ++i) {
    s.pitch[i] = 10.0f;      // deg
    s.roll[i] = 20.0f;       // deg
    s.rate[i] = 40.0f;       // deg/s
    s.heading[i] = 1000.0f;  // would dominate if it were read
  }
  const struct {
    bool depth, pitch, roll, dazim;
    float distance;  // of dive 1 to the example dive 0
  } cases[] = {
      {true, false, false, false, 0.75f},  // 3 m over 4 samples
      {false, true, false, false, 0.5f},   // 0.05 x 10
      {false, false, true, false, 1.0f},   // 0.05 x 20
      {false, false, false, true, 2.0f},   // 0.05 x 40
      {true, true, true, true, 4.25f},     // 0.75 + 0.05 x 70
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.distance);
    SessionSettings gui;
    gui.selection.useDepth = c.depth;
    gui.selection.usePitch = c.pitch;
    gui.selection.useRoll = c.roll;
    gui.selection.useDAzim = c.dazim;
    auto d = s.make(gui);
    StreamCapture cap(2);
    d->setExample(51);
    cap.finish();
    EXPECT_EQ(d->sortedDive[0], 0);
    EXPECT_EQ(d->sortedDive[1], 1);
    EXPECT_FLOAT_EQ(gui.selection.classDistance[1], c.distance);
  }
}

// The example must start strictly closer than 1000 samples to the set point;
// with none that close the ranking stays as it was.
TEST(DiveExample, ReachOf1000Samples) {
  Series s(4000);
  s.dive(1500, {-5.0f, -9.0f, -5.0f});   // start 1499
  s.dive(3000, {-5.0f, -20.0f, -5.0f});  // start 2999
  SessionSettings gui;
  auto d = s.make(gui);
  {
    StreamCapture cap(2);
    d->setExample(1499 - 999);
    EXPECT_EQ(cap.finish(), "Set Example 500 0\nDEPTH\n\n");
    EXPECT_EQ(d->sortedDive[0], 0);
  }
  {
    StreamCapture cap(2);
    d->setExample(2999 + 999);
    cap.finish();
    EXPECT_EQ(d->sortedDive[0], 1);
    EXPECT_EQ(d->sortedDive[1], 0);
  }
  gui.selection.classSelected[1] = true;
  {
    StreamCapture cap(2);
    d->setExample(1499 - 1000);
    EXPECT_EQ(cap.finish(), "Set Example 499 -1\n");
    EXPECT_EQ(d->sortedDive[0], 1);  // unchanged
    EXPECT_TRUE(gui.selection.classSelected[1]);
  }
}

// The start variant compares the first part of each dive up to the set point,
// the end variant the last part from the set point; a set point on the wrong
// side of the example gives an empty part and distances of 0.
TEST(DiveExample, FirstAndLastParts) {
  Series s(300);
  // Dives 0 and 1 start alike and end differently; dives 0 and 2 end alike.
  s.dive(20, {-5.0f, -8.0f, -11.0f, -14.0f, -10.0f, -6.0f});   // start 19, end 26
  s.dive(60, {-5.0f, -8.0f, -11.0f, -30.0f, -25.0f, -20.0f});  // start 59, end 66
  s.dive(100, {-9.0f, -19.0f, -25.0f, -14.0f, -10.0f, -6.0f}); // start 99, end 106
  s.dive(140, {-4.0f, -4.0f, -4.0f, -4.0f, -4.0f, -4.0f});     // start 139, end 146
  SessionSettings gui;
  gui.selection.usePitch = gui.selection.useRoll = gui.selection.useDAzim = true;
  auto d = s.make(gui);
  {
    StreamCapture cap(2);
    d->setExampleStart(22);  // first 3 samples of dive 0: 19, 20, 21
    EXPECT_EQ(cap.finish(), "Example 22 0\nDEPTH\nPITCH\nROLL\nDAZIM\n\n");
    EXPECT_EQ(d->sortedDive[0], 0);
    EXPECT_EQ(d->sortedDive[1], 1);
    EXPECT_FLOAT_EQ(d->diveDistance[1], 0.0f);
  }
  {
    StreamCapture cap(2);
    d->setExampleEnd(23);  // last 3 samples before the end of dive 0: 23, 24, 25
    EXPECT_EQ(cap.finish(), "SET END DIVE EXAMPLE \nExample 23 0\nDEPTH\nPITCH\nROLL\nDAZIM\n\n");
    EXPECT_EQ(d->sortedDive[0], 0);
    EXPECT_EQ(d->sortedDive[1], 2);
    EXPECT_FLOAT_EQ(d->diveDistance[1], 0.0f);
  }
  {
    StreamCapture cap(2);
    d->setExampleStart(15);  // before the example's start
    cap.finish();
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(d->sortedDive[i], i);
      EXPECT_FLOAT_EQ(gui.selection.classDistance[i], 0.0f);
    }
  }
}

// ---- tables ----

// Two dives 1 h 5 min after a tag-on at 23:30, 0.5 s per sample: the clock
// hour wraps and has no leading zeros.
TEST_F(DiveListFiles, AllDivesTable) {
  Series s(12000);
  std::vector<float> a(10, -6.0f), b(10, -6.0f);
  a[5] = -12.5f;
  b[5] = -20.25f;
  s.dive(11420, a);  // start 11419 (5709.5 s), end 11430
  s.dive(11440, b);  // start 11439 (5719.5 s), end 11450
  SessionSettings gui;
  gui.record.secPerSample = 0.5f;
  gui.record.tagOnHours = 23.5f;
  gui.record.tagOnSec = 23.5f * 3600.0f;
  auto d = s.make(gui);
  StreamCapture cap(2);
  d->saveDives("allDives.txt");
  EXPECT_EQ(cap.finish(), "SAVE DIVES\n");
  EXPECT_EQ(readFile("allDives.txt"),
            "D \tToD \tdecHrs \tstart \tend \tTdown \tdepth \tTup\n"
            "1\t1:5:9 \t25.08597 \t5709.50 \t5715.00 \t5.50 \t-12.50 \t4.50 \n"
            "2\t1:5:19 \t25.08875 \t5719.50 \t5725.00 \t5.50 \t-20.25 \n");
}

TEST_F(DiveListFiles, AllDivesWithoutDivesAndUnwritable) {
  Series s(100);
  SessionSettings gui;
  auto d = s.make(gui);
  {
    StreamCapture cap(2);
    d->saveDives("allDives.txt");
    cap.finish();
  }
  EXPECT_EQ(readFile("allDives.txt"), "D \tToD \tdecHrs \tstart \tend \tTdown \tdepth \tTup\n");
  StreamCapture cap(2);
  d->saveDives("no/such/dir/allDives.txt");
  EXPECT_EQ(cap.finish(),
            "SAVE DIVES\nFAILURE to write no/such/dir/allDives.txt : No such file or directory\n");
}

// The flagged ranked positions, numbered from 1, with their dives' times.
TEST_F(DiveRanking, FlaggedDiveTable) {
  gui.record.secPerSample = 2.0f;
  gui.record.tagOnHours = 10.0f;
  {
    StreamCapture cap(2);
    d->setExample(130);  // dive 1 (-30 m): ranked 1, 3, 2, 0
    cap.finish();
  }
  gui.selection.classSelected[2] = true;  // dive 2
  FILE* f = std::tmpfile();
  ASSERT_NE(f, nullptr);
  StreamCapture cap(2);
  d->saveStats(f);
  EXPECT_EQ(cap.finish(), "SAVE STATS\n\n\n");
  // Dive 1: start 129 (258 s, 10.07167 h), end 150 (300 s), deepest -30 cos(pi/42) - 3.5 m;
  // dive 2: start 209, end 230, deepest -12 cos(pi/42) - 3.5 m.
  EXPECT_EQ(fileText(f),
            "D \tdecHrs \tstart \tend \tdur \tdepth \n"
            "1 \t10.07167 \t258.00 \t300.00 \t42.00 \t-33.42 \n"
            "3 \t10.11611 \t418.00 \t460.00 \t42.00 \t-15.47 \n");
  std::fclose(f);
}

// ---- lunge measures ----

TEST(DiveMeasures, AccelerationAtPitch) {
  Series s(10);
  s.pitch[1] = 0.0f;
  s.pitch[2] = -90.0f;  // nose straight up
  s.pitch[3] = 90.0f;   // nose straight down
  SessionSettings gui;
  auto d = s.make(gui);
  EXPECT_NEAR(d->getAheadAccel(1, 0.3f, 10.0f), 0.5f, 1e-5f);  // 0.04 b + 0.1
  EXPECT_NEAR(d->getAheadAccel(3, 0.3f, 10.0f), 0.4f * std::cos(130.0 * 3.14159265 / 180.0) + 0.3f, 1e-5f);
  float angle = 1.0f;
  // Nose up, gravity along the body: the body acceleration is 0.04 x.
  EXPECT_NEAR(d->getWaccel(2, 25.0f, angle), 1.0f, 1e-4f);
  EXPECT_NEAR(angle, 0.0f, 1e-4f);
  // Level: no real solution, x is returned unchanged.
  EXPECT_FLOAT_EQ(d->getWaccel(1, 25.0f, angle), 25.0f);
}

// One steep upward lunge in a long dive: its time is reported and each file
// gets a row of 31 cells and the closing row of window times.
TEST_F(DiveListFiles, UpLungeFiles) {
  Series s(400);
  std::vector<float> profile(200, -40.0f);
  profile[50] = -60.0f;  // deepest at sample 100
  s.dive(50, profile);   // start 49, end 250
  for (int i = 100; i < 200; ++i) s.pitch[i] = -60.0f;
  std::vector<float> acc(400, 0.0f);
  acc[140] = 40.0f;  // 0.04 x 40 = 1.6
  SessionSettings gui;
  gui.record.secPerSample = 0.5f;
  auto d = s.make(gui);
  float times[MAX_DIVES];
  int count = -1;
  StreamCapture cap(2);
  d->findUpLunges(acc.data(), times, count);
  EXPECT_EQ(cap.finish(), "UP LUNGES \n");
  ASSERT_EQ(count, 1);
  EXPECT_FLOAT_EQ(times[0], 70.0f);
  for (const char* name : {"Lunges_Acc.txt", "Lunges_Dep.txt", "Lunges_Pit.txt"}) {
    SCOPED_TRACE(name);
    const std::string text = readFile(name);
    const size_t firstLine = text.find('\n');
    ASSERT_NE(firstLine, std::string::npos);
    int cells = 0;
    for (size_t p = 0; p < firstLine; ++p) cells += text[p] == '\t';
    EXPECT_EQ(cells, 31);
    EXPECT_NE(text.find("\t-7.500000 "), std::string::npos);  // first cell of the time row
    EXPECT_EQ(text.back(), '\n');
  }
}

// The variant with the higher threshold: every lunge gets a line headed by
// its time; only a lunge nose-up by 45 degrees or more over the whole window
// of 40 samples either side gets the 81 cells.
TEST_F(DiveListFiles, UpLungeFilesWideWindow) {
  Series s(800);
  std::vector<float> profile(200, -40.0f);
  profile[50] = -60.0f;
  s.dive(50, profile);   // dive 0: deepest 100, end 250
  s.dive(450, profile);  // dive 1: deepest 500, end 650
  s.dive(250 + 5, {-5.0f, -6.0f});  // dive 2: too short to search
  for (int i = 90; i < 200; ++i) s.pitch[i] = -60.0f;  // dive 0 climbs steeply
  std::vector<float> acc(800, 0.0f);
  acc[140] = 40.0f;  // 1.6: a lunge, steep
  acc[540] = 50.0f;  // 2.0: a lunge, level
  SessionSettings gui;
  gui.record.secPerSample = 0.5f;
  auto d = s.make(gui);
  ASSERT_EQ(d->diveCount, 3);
  StreamCapture cap(2);
  d->findUpLungesHR_C(acc.data());
  const std::string err = cap.finish();
  EXPECT_EQ(err.rfind("UP LUNGES : 3\nUplunge Dive 70 1.6  Acc \n140 60 ", 0), 0u) << err;
  EXPECT_NE(err.find("\nUplunge Dive 270 2  Acc \n"), std::string::npos) << err;
  for (const char* name : {"Lunges_Acc.txt", "Lunges_Dep.txt", "Lunges_Pit.txt"}) {
    SCOPED_TRACE(name);
    std::istringstream in(readFile(name));
    std::vector<std::string> rows;
    for (std::string line; std::getline(in, line);) rows.push_back(line);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].rfind(" 70.0 \t", 0), 0u);
    EXPECT_EQ(std::count(rows[0].begin(), rows[0].end(), '\t'), 81);
    EXPECT_EQ(rows[1], "270.0 ");
    EXPECT_EQ(rows[2].rfind("\t-20.000000 \t-19.500000 ", 0), 0u);
    EXPECT_EQ(std::count(rows[2].begin(), rows[2].end(), '\t'), 81);
  }
}

// ---- from start-up through the keys ----

// A frame track, 0.5 s per sample, with three dives, loaded by the whole
// start-up: the table is written, the set point ranks the dives and the tab
// keys move the cursor through the ranking and record verdicts.
class DiveSession : public TempDirTest {
 protected:
  static std::string frameTrack(int n) {
    std::string text = "Vers2 0.5\nNRecords " + std::to_string(n) +
                       "\nX \tY \tZ \tFx \tFy \tFz \tDx \tDy \tDz \tDacc \tNacc\n";
    char row[160];
    for (int i = 0; i < n; ++i) {
      double z = -1.0;
      if (i >= 100 && i < 140) z = -5.0 - 0.5 * (20 - std::abs(i - 120));  // -15 m at 120
      if (i >= 300 && i < 340) z = -5.0 - 1.5 * (20 - std::abs(i - 320));  // -35 m at 320
      if (i >= 500 && i < 540) z = -5.0 - 0.6 * (20 - std::abs(i - 520));  // -17 m at 520
      std::snprintf(row, sizeof row,
                    "%8.3f \t%8.3f \t%8.3f \t0.000 \t1.000 \t0.000 \t0.000 \t0.000 \t1.000 \t0.010 \t0.0\n", 0.0,
                    0.5 * i, z);
      text += row;
    }
    return text + "End\n";
  }
};

TEST_F(DiveSession, StartUpSetPointAndTabs) {
  requestOps = defaultRequestOps();
  writeFile("t.vec", frameTrack(700));
  SessionSettings gui;
  StreamCapture cap(2);
  Session* wp = startWithConfig(&gui, "vec_file t.vec\nend\n");
  ASSERT_NE(wp->tables.dives(), nullptr);
  EXPECT_EQ(gui.track.dataState, DATA_TRACK);
  EXPECT_EQ(gui.selection.classCount, 3);
  const std::string table = readFile("allDives.txt");
  EXPECT_EQ(table.rfind("D \tToD \tdecHrs \tstart \tend \tTdown \tdepth \tTup\n", 0), 0u);
  EXPECT_NE(table.find("\n1\t0:0:49 \t0.01375 \t49.50 \t70.00 \t20.50 \t-15.00 \t79.50 \n"), std::string::npos);

  // Before any ranking the tab keys step in time order.
  gui.requests.interactionMode = MODE_DIVE_CLASSES;
  wp->tabbing(1);
  EXPECT_EQ(wp->playback.cursor, 299);

  // The set point in the shallowest dive: the next shallow one ranks second.
  wp->playback.cursor = 110;
  gui.requests.examplePart = EXAMPLE_DIVE;
  wp->setTime();
  EXPECT_EQ(wp->tables.dives()->sortedDive[0], 0);
  EXPECT_EQ(wp->tables.dives()->sortedDive[1], 2);
  EXPECT_EQ(wp->tables.dives()->sortedDive[2], 1);
  wp->tabset(true);   // keeps position 0, goes to position 1
  EXPECT_EQ(wp->playback.cursor, 499);
  wp->tabset(false);  // rejects position 1, goes to position 2
  EXPECT_EQ(wp->playback.cursor, 299);
  wp->tabbing(1);     // wraps to position 0
  EXPECT_EQ(wp->playback.cursor, 99);
  cap.finish();
  EXPECT_TRUE(gui.selection.classSelected[0]);
  EXPECT_FALSE(gui.selection.classSelected[1]);
  EXPECT_EQ(gui.selection.selectedClass, 0);
}

}  // namespace

// Per-dive statistics table "divestats.txt": dive search, the 36 columns of a
// dive line, the distributions, the angle-change means and the Session
// operations that make and use the writer.
#include "DiveStats.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "DiveTables.h"
#include "Session.h"
#include "SessionSettings.h"
#include "TempDirTest.h"
#include "Track.h"
#include "diveClasses.h"

namespace {

std::vector<std::string> splitLines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) out.push_back(line);
  return out;
}

std::vector<std::string> splitTabs(const std::string& line) {
  std::vector<std::string> out;
  size_t from = 0;
  for (;;) {
    const size_t tab = line.find('\t', from);
    out.push_back(line.substr(from, tab - from));
    if (tab == std::string::npos) break;
    from = tab + 1;
  }
  return out;
}

int openDescriptors() {
  int n = 0;
  DIR* d = opendir("/proc/self/fd");
  if (d == nullptr) return -1;
  while (readdir(d) != nullptr) n++;
  closedir(d);
  return n;
}

}  // namespace

// A 200-sample record at smooth 1 (0.2 s per sample), at 1 m depth between
// these dives:
//   0 ... 29    at 5 m, from the first sample (5.8 s)
//   40 ... 70   V-shaped to 12 m at sample 50 and up to 4.2 m (6 s), with
//               set angles
//   80 ... 104  at 5 m, 4.8 s (too short); sample 105 at exactly 3 m;
//   106 ... 110 at 5 m (too short)
//   120 ... 160 to 20 m, flat, and back (8 s)
//   185 ... 199 at 10 m up to the end of the record (never ends)
class DiveStatsTrack : public TempDirTest {
 protected:
  static constexpr int kN = 200;
  std::vector<float> x, y, z, heading, pitch, roll;
  DiveStatsLog log;  // "divestats.txt"

  void SetUp() override {
    TempDirTest::SetUp();
    x.assign(kN, 0.0f);
    y.assign(kN, 0.0f);
    z.assign(kN, -1.0f);
    heading.assign(kN, 0.0f);
    pitch.assign(kN, 0.0f);
    roll.assign(kN, 0.0f);
    for (int i = 0; i <= 29; i++) z[i] = -5.0f;
    // Shallow dive: 0.8 m down per sample to -12 m, then -11.8 m and 0.4 m up
    // per sample.
    for (int k = 0; k <= 10; k++) z[40 + k] = -4.0f - 0.8f * k;
    for (int k = 1; k <= 20; k++) z[50 + k] = -12.2f + 0.4f * k;
    for (int i = 40; i <= 49; i++) pitch[i] = 30.0f + (i - 40);  // 30 ... 39
    pitch[50] = 90.0f;
    for (int i = 51; i <= 69; i++) pitch[i] = -20.0f;
    pitch[70] = -50.0f;
    roll[41] = 180.0f;
    roll[42] = -179.0f;
    roll[43] = -45.0f;
    roll[44] = 90.0f;
    heading[45] = 359.0f;
    heading[46] = 1.5f;
    // Short dives separated by a sample at exactly 3 m.
    for (int i = 80; i <= 104; i++) z[i] = -5.0f;
    z[105] = -3.0f;
    for (int i = 106; i <= 110; i++) z[i] = -5.0f;
    // Deep dive: 2.5 m steps to -19 m, flat at -20 m, 2.5 m steps up.
    for (int k = 0; k <= 6; k++) {
      z[120 + k] = -4.0f - 2.5f * k;
      z[160 - k] = -4.0f - 2.5f * k;
    }
    for (int i = 127; i <= 153; i++) z[i] = -20.0f;
    for (int i = 185; i < kN; i++) z[i] = -10.0f;
  }

  DiveStats* make(const char* name = "abcdefghijk") {
    return new DiveStats(log, name, x.data(), y.data(), z.data(), heading.data(), pitch.data(),
                         roll.data(), kN, 1);
  }
};

TEST_F(DiveStatsTrack, AnalyzeWritesOneLinePerDiveAndAnEmptyLine) {
  StreamCapture cap(2);
  DiveStats* ds = make();
  ds->Analyze(-10, kN - 1, "lab");
  ds->closef();
  const std::string err = cap.finish();
  EXPECT_FALSE(log.isOpen());

  const std::vector<std::string> lines = splitLines(readFile("divestats.txt"));
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[3], "");
  for (int d = 0; d < 3; d++) EXPECT_EQ(splitTabs(lines[d]).size(), 36u) << lines[d];

  // Dive at the start of the record: the deepest sample is the first one, so
  // there are no descent steps (rate, fastest step and pitch 0).
  const std::vector<std::string> start = splitTabs(lines[0]);
  const std::vector<std::string> startCells = {"abcdefghi", "lab",    "1",      " 0.00000",
                                               "   5.8",    " -5.00", " -5.00", " 100.0",
                                               "  0.00",    "  0.00"};
  for (size_t c = 0; c < startCells.size(); c++) EXPECT_EQ(start[c], startCells[c]) << c;

  // Shallow dive, split at its deepest sample; every column checked.
  EXPECT_EQ(lines[1],
            "abcdefghi\tlab\t1\t 0.00222\t   6.0\t-12.00\t -8.00\t  16.1"
            "\t -4.00\t -4.00\t  1.95\t  2.00\t 34.50\t 39.00\t-21.50\t-50.00"
            "\t87.10\t 3.23\t 0.00\t 3.23\t 3.23\t 3.23"
            "\t 0.00\t 3.23\t61.29\t 0.00\t32.26\t 3.23"
            "\t90.32\t 3.23\t 0.00\t 0.00\t 0.00\t 0.00\t 0.00\t 6.45");

  // Deep dive: descent and ascent end at the first sample at 13 m or deeper.
  const std::vector<std::string> deep = splitTabs(lines[2]);
  const std::vector<std::string> expected = {" 0.00667", "   8.0", "-20.00", "-17.10", "  70.7",
                                             "-12.50",   "-12.50", " 12.50", " 12.50"};
  for (size_t c = 0; c < expected.size(); c++) EXPECT_EQ(deep[3 + c], expected[c]) << c;

  // Standard error: the start-up echo and the shallow dive's values.
  EXPECT_EQ(err.rfind("SMOOTH 1\nSMFAC 1 \nANALYZE \nDIVE 0 Start End 0 0.00161111: Dur Dep 5.8 ",
                      0),
            0u)
      << err;
  for (const char* piece :
       {"DIVE 1 Start End 0.00222222 0.00388889: Dur Dep 6 -12 ",
        "DEPTH Percent 16.129\nDescent Ascent \nMAX D A  -4",
        "Pitch DE AS 34.5 -21.5\nANGLE RATE\nStart end : 40 70\nANGLE RATE\n"
        "AZ EL RL 0.383333 0.8 0.833333\nHeadRate\n"
        "0.903226 0.0322581 0 0 0 0 0 0.0645161 \n"}) {
    EXPECT_NE(err.find(piece), std::string::npos) << piece << "\n---\n" << err;
  }
  // The dive that runs to the end of the record is never reported.
  EXPECT_EQ(err.substr(err.size() - 8), "\nDIVE 3 ");
  delete ds;
}

TEST_F(DiveStatsTrack, LimitAndAnalysisCount) {
  StreamCapture cap(2);
  DiveStats* ds = make("short");
  ds->Analyze(30, 100, "A");   // only the dive starting at 40
  ds->Analyze(41, 119, "B");   // from inside a dive: its rest, 41 ... 70 (5.8 s)
  ds->Analyze(71, 119, "C");   // none: the next dive starts at 120
  ds->Analyze(119, 120, "D");  // the deep dive starts exactly at the limit
  ds->closef();
  cap.finish();
  const std::vector<std::string> lines = splitLines(readFile("divestats.txt"));
  ASSERT_EQ(lines.size(), 7u);
  EXPECT_EQ(lines[0].substr(0, 23), "short\tA\t1\t 0.00222\t   6");
  EXPECT_EQ(lines[1], "");
  EXPECT_EQ(lines[2].substr(0, 23), "short\tB\t2\t 0.00228\t   5");
  EXPECT_EQ(lines[3], "");
  EXPECT_EQ(lines[4], "");
  EXPECT_EQ(lines[5].substr(0, 23), "short\tD\t4\t 0.00667\t   8");
  EXPECT_EQ(lines[6], "");
  delete ds;
}

TEST_F(DiveStatsTrack, NoDiveGivesOneEmptyLine) {
  z.assign(kN, -3.0f);  // at exactly 3 m: surface throughout
  StreamCapture cap(2);
  DiveStats* ds = make();
  ds->Analyze(0, kN - 1, "none");
  ds->closef();
  EXPECT_EQ(cap.finish(), "SMOOTH 1\nSMFAC 1 \nANALYZE \nDIVE 0 ");
  EXPECT_EQ(readFile("divestats.txt"), "\n");
  delete ds;
}

// Both dive detectors take the same samples as dive samples: a depth of exactly
// 3 m and a depth that is not a number are surface samples for both, and the
// statistics search steps over such a sample instead of stopping on it.
TEST_F(DiveStatsTrack, BothDetectorsShareTheDiveSampleRule) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  z.assign(kN, -1.0f);
  z[10] = nan;                                        // at the surface
  for (int i = 20; i <= 59; i++) z[i] = -3.01f;       // 8 s just below 3 m
  z[60] = -3.0f;                                      // exactly 3 m: surface
  z[70] = nan;
  for (int i = 80; i <= 119; i++) z[i] = -6.0f;       // 8 s at 6 m
  z[100] = nan;                                       // splits it into two short dives

  StreamCapture cap(2);
  DiveStats* ds = make("rule");
  ds->Analyze(0, kN - 1, "L");
  ds->closef();
  cap.finish();
  delete ds;
  const std::vector<std::string> lines = splitLines(readFile("divestats.txt"));
  ASSERT_EQ(lines.size(), 2u);  // one dive, then the closing empty line
  EXPECT_EQ(lines[0].substr(0, 24), "rule\tL\t1\t 0.00111\t   7.8");

  SessionSettings gui;
  std::vector<float> heading2(kN, 0.0f), pitch2(kN, 0.0f), roll2(kN, 0.0f), rate(kN, 0.0f);
  diveClasses list(&gui.selection, &gui.record, kN, heading2.data(), pitch2.data(), roll2.data(), z.data(), rate.data());
  ASSERT_EQ(list.diveCount, 3);
  const int starts[] = {19, 79, 100};  // the sample before the first dive sample
  const int ends[] = {60, 100, 120};    // the first sample after the dive
  for (int k = 0; k < 3; k++) {
    EXPECT_EQ(list.diveStart[k], starts[k]) << k;
    EXPECT_EQ(list.diveEnd[k], ends[k]) << k;
  }
}

// The file cannot be created: the statistics still go to standard error.
TEST_F(DiveStatsTrack, FileThatCannotBeCreated) {
  ASSERT_EQ(mkdir("divestats.txt", 0755), 0);  // a folder in the file's place
  StreamCapture cap(2);
  DiveStats* ds = make();
  EXPECT_FALSE(log.isOpen());
  ds->Analyze(0, kN - 1, "lab");
  ds->closef();
  const std::string err = cap.finish();
  EXPECT_NE(err.find("FAILURE to write divestats.txt : Is a directory\n"), std::string::npos);
  EXPECT_NE(err.find("Pitch DE AS 34.5 -21.5\n"), std::string::npos);
  EXPECT_NE(err.find("DIVE 3 "), std::string::npos);
  delete ds;
}

// A second writer goes on after the first one's lines (the log is appended to,
// never replaced) and does not leave the first stream open.
TEST_F(DiveStatsTrack, NewWriterAppendsAfterTheFirst) {
  const int before = openDescriptors();
  StreamCapture cap(2);
  DiveStats* first = make("first");
  first->Analyze(0, kN - 1, "a");
  const int withFirst = openDescriptors();
  DiveStats* second = make("second");
  EXPECT_EQ(openDescriptors(), withFirst);
  second->Analyze(30, 100, "b");
  second->closef();
  second->closef();  // closing twice is harmless
  cap.finish();
  EXPECT_EQ(openDescriptors(), before);
  const std::vector<std::string> lines = splitLines(readFile("divestats.txt"));
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(lines[0].substr(0, 8), "first\ta\t");
  EXPECT_EQ(lines[4].substr(0, 9), "second\tb\t");
  delete first;
  delete second;
}

// Writers on hand-made angle series.
class DiveStatsSeries : public TempDirTest {
 protected:
  DiveStatsLog log;  // "divestats.txt"
};

// Distributions, one sample per call so each call writes 100 in one bin (or
// in none), and heading-rate bins at the end of the record.
TEST_F(DiveStatsSeries, DistributionBins) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    float value;
    int bin;  // -1: counted in no bin
  };
  const std::vector<Case> rollCases = {{0, 0},    {29.9f, 0}, {30, 1},   {-45, 1},
                                       {179, 5},  {180, 4},   {-180, 4}, {200, 4},
                                       {299, 1},  {310, 0},   {340, -1}, {nan, -1}};
  const std::vector<Case> pitchCases = {{-90, 0}, {-60, 1},    {0, 3},   {59.9f, 4},
                                        {60, 5},  {90, 5},     {-100, 0}, {-130, -1},
                                        {100, -1}, {nan, -1}};
  // Heading pairs (previous, next) at 0.2 s per sample; no wrap at 360.
  struct Rate {
    float from, to;
    int bin;
  };
  const std::vector<Rate> rateCases = {{0, 0.5f, 0}, {0, 1.5f, 1},   {359, 1, 7},
                                       {0, 6.9f, 6}, {0, -7.5f, 7}, {10, 12.5f, 2}};

  std::vector<float> rollV, pitchV, headV;
  for (const Case& c : rollCases) rollV.push_back(c.value);
  for (const Case& c : pitchCases) pitchV.push_back(c.value);
  for (const Rate& r : rateCases) {
    headV.push_back(r.from);
    headV.push_back(r.to);
  }
  StreamCapture cap(2);
  DiveStats ds(log, headV.data(), pitchV.data(), rollV.data(), 1);
  for (size_t i = 0; i < rollCases.size(); i++) ds.rollBins(i, i);
  for (size_t i = 0; i < pitchCases.size(); i++) ds.pitchBins(i, i);
  for (size_t i = 0; i < rateCases.size(); i++) ds.headRateBins(2 * i, 2 * i);
  ds.closef();
  const std::string err = cap.finish();
  EXPECT_NE(err.find("HeadRate\n0 0 0 0 0 0 0 1 \n"), std::string::npos) << err;

  std::vector<std::string> cells = splitTabs(readFile("divestats.txt"));
  ASSERT_EQ(cells.size(), 1 + 6 * rollCases.size() + 6 * pitchCases.size() + 8 * rateCases.size());
  size_t at = 1;
  auto check = [&](const char* what, size_t index, int bins, int bin) {
    for (int b = 0; b < bins; b++)
      EXPECT_EQ(cells[at + b], b == bin ? "100.00" : " 0.00") << what << " case " << index
                                                              << " bin " << b;
    at += bins;
  };
  for (size_t i = 0; i < rollCases.size(); i++) check("roll", i, 6, rollCases[i].bin);
  for (size_t i = 0; i < pitchCases.size(); i++) check("pitch", i, 6, pitchCases[i].bin);
  for (size_t i = 0; i < rateCases.size(); i++) check("rate", i, 8, rateCases[i].bin);
}

// The heading rate of the last sample of a record has no later sample: it is
// counted in no bin (the percentages still use every sample of the range).
TEST_F(DiveStatsSeries, HeadingRateAtTheEndOfTheRecord) {
  std::vector<float> zero(5, 0.0f), head = {0, 0, 0, 0, 100};
  StreamCapture cap(2);
  DiveStats ds(log, "end", zero.data(), zero.data(), zero.data(), head.data(), zero.data(),
               zero.data(), 5, 1);
  ds.headRateBins(3, 4);
  ds.closef();
  const std::string err = cap.finish();
  EXPECT_NE(err.find("HeadRate\n0 0 0 0 0 0 0 0.5 \n"), std::string::npos) << err;
  EXPECT_EQ(readFile("divestats.txt"), "\t 0.00\t 0.00\t 0.00\t 0.00\t 0.00\t 0.00\t 0.00\t50.00");
}

// Mean angle change per sample: a change above 20 degrees counts as 5; an
// empty or reversed range gives 0.
TEST_F(DiveStatsSeries, AngleRateStats) {
  struct Case {
    int s, e;
    const char* line;
  };
  std::vector<float> head = {0, 20, 45, 45, 100, 110, 120, 130, 140, 150, 154, 158};
  std::vector<float> pitch(head.size(), 0.0f), roll(head.size(), 0.0f);
  pitch[1] = pitch[2] = -10.0f;
  roll[3] = 90.0f;
  const std::vector<Case> cases = {
      {0, 2, "AZ EL RL 12.5 5 0\n"},  // 20 + (25 -> 5), 10 + 0
      {1, 3, "AZ EL RL 2.5 5 2.5\n"}, // (25 -> 5) + 0, 0 + 10, 0 + (90 -> 5)
      {2, 2, "AZ EL RL 0 0 0\n"},
      {3, 1, "AZ EL RL 0 0 0\n"},
      // 58 / 7 = 8.285714: the sum divided by the step count, not multiplied
      // by its reciprocal (which prints 8.28572).
      {4, 11, "AZ EL RL 8.28571 0 0\n"}};
  StreamCapture quiet(2);
  DiveStats ds(log, head.data(), pitch.data(), roll.data(), 1);
  quiet.finish();
  for (const Case& c : cases) {
    StreamCapture cap(2);
    ds.angleRateStats(c.s, c.e);
    EXPECT_EQ(cap.finish(), "ANGLE RATE\nStart end : " + std::to_string(c.s) + " " +
                                std::to_string(c.e) + "\nANGLE RATE\n" + c.line);
  }
  ds.closef();
  EXPECT_EQ(readFile("divestats.txt"), "");
}

// The session's dive tables own the statistics log: a new writer goes on in
// the same file without leaving a stream open, and the log is closed when
// the tables go.
TEST_F(DiveStatsSeries, DiveTablesOwnTheLog) {
  std::vector<float> head = {0, 30, 30}, zero(3, 0.0f);
  const int before = openDescriptors();
  {
    DiveTables tables;
    StreamCapture cap(2);
    tables.startDiveStats(head.data(), zero.data(), zero.data(), 1);
    tables.diveStats()->headRateBins(0, 0);  // 150 deg/s: the last bin
    const int withLog = openDescriptors();
    tables.startDiveStats(head.data(), zero.data(), zero.data(), 1);
    EXPECT_EQ(openDescriptors(), withLog);
    tables.diveStats()->headRateBins(1, 1);  // no turn: the first bin
    cap.finish();
  }
  EXPECT_EQ(openDescriptors(), before);
  const std::string zeros = "\t 0.00\t 0.00\t 0.00\t 0.00\t 0.00\t 0.00\t 0.00";
  EXPECT_EQ(readFile("divestats.txt"), zeros + "\t100.00" + "\t100.00" + zeros);
}

// ---- Session operations ---------------------------------------------------

class WhalePathDiveStats : public TempDirTest {
 protected:
  SessionSettings gui;
  Session* wp = nullptr;

  void SetUp() override {
    TempDirTest::SetUp();
    StreamCapture cap(2);
    wp = new Session(&gui);
    wp->data.tagOnH = 10;
    wp->data.tagOnM = 30;
    wp->data.tagOnS = 36;
    wp->data.smoothFactor = 2;
    wp->data.track = new Track(&gui.record, &gui.track, 0);
    wp->data.track->allocTrackMem(50);
    cap.finish();
    float* h = wp->data.track->heading;
    h[11] = 20.0f;
    h[12] = 45.0f;
  }
  void TearDown() override {
    delete wp;
    TempDirTest::TearDown();
  }
};

TEST_F(WhalePathDiveStats, StartThenDo) {
  StreamCapture cap(2);
  wp->doDiveStats("");  // before startDiveStats: nothing to compute
  wp->startDiveStats();
  wp->section.setPoint = 10;
  wp->playback.cursor = 12;
  wp->doDiveStats("ignored");
  EXPECT_EQ(cap.finish(),
            "DO DIVE STATS\n"
            "START STATS 10.51\nAfter NEW STATS 10.51\n"
            "DO DIVE STATS\nANGLE RATE\nStart end : 10 12\nANGLE RATE\nAZ EL RL 12.5 0 0\n");
  ASSERT_NE(wp->tables.diveStats(), nullptr);
  EXPECT_EQ(wp->tables.diveStats()->heading, wp->data.track->heading);
  EXPECT_EQ(wp->tables.diveStats()->roll, wp->data.track->roll);
  EXPECT_FLOAT_EQ(wp->tables.diveStats()->secPerSample, 0.4f);
  EXPECT_TRUE(fileExists("divestats.txt"));
}

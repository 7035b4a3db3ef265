// The dive statistics table "AllDivesStats.csv" and the start-up tables that
// come with a complete track.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "ConfigRun.h"
#include "SessionSettings.h"
#include "Histo.h"
#include "TempDirTest.h"
#include "Track.h"
#include "diveClasses.h"
#include "Session.h"

namespace {

const char kHeader[] =
    "dive, \tHMS,\tstart, \tend, \tdur, \tup, \tdepth, \tspeed, \tsurSpd, \tangle \n";

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) out.push_back(line);
  return out;
}

}  // namespace

class AllDivesStatsTable : public TempDirTest {
 protected:
  static constexpr int kSamples = 200;
  SessionSettings gui;
  Session* wp = nullptr;

  void SetUp() override {
    TempDirTest::SetUp();
    StreamCapture cap(2);
    wp = new Session(&gui);
    gui.record.secPerSample = 0.5f;  // s per sample
    wp->data.tagOnH = 10;
    wp->data.tagOnM = 59;
    wp->data.tagOnS = 55;
    wp->data.track = new Track(&gui.record, &gui.track, 0);
    wp->data.track->allocTrackMem(kSamples);
    wp->data.track->sampleInterval = 0.5f;
    wp->data.nSamples = kSamples;
    cap.finish();
    // At 1 m depth, heading east at 3 m per sample, forward axis east.
    Track* t = wp->data.track;
    for (int i = 0; i < kSamples; ++i) {
      t->x[i] = 3.0f * i;
      t->y[i] = 0.0f;
      t->z[i] = -1.0f;
      t->axes.forward[i][0] = 1.0f;
      t->axes.forward[i][1] = 0.0f;
      t->axes.forward[i][2] = 0.0f;
    }
  }
  void TearDown() override {
    delete wp;
    TempDirTest::TearDown();
  }

  // A V-shaped dive from sample first: 4 m down per sample to the deepest
  // sample, 4 m up again, so every step of the track is 5 m (3 across, 4 down).
  void vDive(int first, int halfLength) {
    for (int k = 1; k <= halfLength; ++k) wp->data.track->z[first + k] = -1.0f - 4.0f * k;
    for (int k = 1; k < halfLength; ++k)
      wp->data.track->z[first + halfLength + k] = -1.0f - 4.0f * (halfLength - k);
  }

  void findDives() {
    StreamCapture cap(2);
    Track* t = wp->data.track;
    wp->tables.setDives(new diveClasses(&gui.selection, &gui.record, kSamples, t->heading, t->pitch,
                                        t->roll, t->z, t->headingRate));
    cap.finish();
  }

  std::string table() {
    StreamCapture cap(2);
    wp->printAllDives("AllDivesStats.csv");
    cap.finish();
    return readFile("AllDivesStats.csv");
  }
};

// One row worked out by hand: dive 0 from sample 19 (last at 1 m) to 27
// (back at 1 m), deepest -17 m; the next dive starts at sample 59.
TEST_F(AllDivesStatsTable, RowOfAHandComputedDive) {
  vDive(19, 4);   // samples 20 ... 26 deeper than 3 m: start 19, end 27
  vDive(59, 3);   // start 59, end 65
  vDive(99, 2);   // the last dive: no row
  // The forward axis turns 90 degrees at sample 22 only: the turn is seen by
  // the steps 21 and 23, pi each, over (27 - 19) samples of 0.5 s.
  wp->data.track->axes.forward[22][0] = 0.0f;
  wp->data.track->axes.forward[22][1] = 1.0f;
  findDives();
  ASSERT_EQ(wp->tables.dives()->diveCount, 3);
  ASSERT_EQ(wp->tables.dives()->diveStart[0], 19);
  ASSERT_EQ(wp->tables.dives()->diveEnd[0], 27);
  ASSERT_EQ(wp->tables.dives()->diveStart[1], 59);

  std::vector<std::string> rows = lines(table());
  ASSERT_EQ(rows.size(), 3u);  // header and dives 0 and 1
  EXPECT_EQ(rows[0] + "\n", kHeader);
  // Start 10:59:55 + trunc(9.5 s) = 11:0:4; start 9.5 s, end 13.5 s, 4 s long,
  // 16 s at the surface, -17 m; 8 steps of 5 m in 4 s = 10 m/s; 24 m straight
  // across in 4 s = 6 m/s; turning 2 pi / 4 s = 1.57 rad/s.
  EXPECT_EQ(rows[1],
            "0, \t11:0:4, \t 9.50, \t13.50, \t 4.00, \t16.00, \t-17.00, \t10.00, \t 6.00, "
            "\t 1.57 ");
  // Dive 1: 59 ... 65, deepest -13 m, next start 99, no turning.
  EXPECT_EQ(rows[2],
            "1, \t11:0:24, \t29.50, \t32.50, \t 3.00, \t17.00, \t-13.00, \t10.00, \t 6.00, "
            "\t 0.00 ");
}

// Fewer than two dives: only the header; the last dive never has a row.
TEST_F(AllDivesStatsTable, FewerThanTwoDivesGiveOnlyTheHeader) {
  findDives();
  ASSERT_EQ(wp->tables.dives()->diveCount, 0);
  EXPECT_EQ(table(), kHeader);

  vDive(50, 5);
  findDives();
  ASSERT_EQ(wp->tables.dives()->diveCount, 1);
  EXPECT_EQ(table(), kHeader);

  // Without a dive list (no data set) the table is the header alone as well.
  wp->tables.setDives(nullptr);
  EXPECT_EQ(table(), kHeader);
}

// A table that cannot be created is reported and the run goes on.
TEST_F(AllDivesStatsTable, UncreatableFileIsReported) {
  vDive(19, 4);
  vDive(59, 3);
  findDives();
  StreamCapture cap(2);
  wp->printAllDives("no/such/dir/AllDivesStats.csv");
  EXPECT_EQ(cap.finish(),
            "FAILURE to write no/such/dir/AllDivesStats.csv : No such file or directory\n");
}

// The start-up of a frame-track data set writes both tables from the loaded
// record: the depth histogram of samples 10 ... n - 10 and one row per dive
// but the last.
TEST_F(AllDivesStatsTable, StartupWritesDepthHistogramAndDiveTable) {
  // Frame track, 0.5 s per sample, 3 m per sample east; two dives to 17 m.
  std::string text = "Vers2 0.5\nNRecords 200\nX \tY \tZ \tFx \tFy \tFz \tDx \tDy \tDz \tDacc \tNacc\n";
  char row[200];
  for (int i = 0; i < 200; ++i) {
    float z = -1.0f;
    if (i > 40 && i < 48) z = -1.0f - 4.0f * (4 - std::abs(44 - i));
    if (i > 120 && i < 128) z = -1.0f - 4.0f * (4 - std::abs(124 - i));
    std::snprintf(row, sizeof row,
                  "%8.3f \t%8.3f \t%8.3f \t1.000 \t0.000 \t0.000 \t0.000 \t0.000 \t1.000 \t0.010 "
                  "\t0.0\n",
                  3.0 * i, 0.0, z);
    text += row;
  }
  writeFile("t.vec", text + "End\n");
  SessionSettings g;
  StreamCapture cap(2);
  Session* started = startWithConfig(&g, "tagon_hms 8 0 0\nvec_file t.vec\nend\n");
  cap.finish();
  ASSERT_EQ(g.track.dataState, DATA_TRACK);
  ASSERT_NE(started->tables.depthHisto(), nullptr);
  EXPECT_EQ(started->tables.depthHisto()->rangeStart, 10);
  EXPECT_EQ(started->tables.depthHisto()->rangeEnd, started->data.nSamples - 10);

  std::vector<std::string> hist = lines(readFile("DepthHist.csv"));
  ASSERT_EQ(hist.size(), 102u);
  EXPECT_EQ(hist[0], "bin, percent ");
  // 180 samples counted; per dive two each at 5, 9 and 13 m and one at 17 m.
  EXPECT_EQ(hist[1], "_5, 92.22");
  EXPECT_EQ(hist[2], "_10, 4.44");
  EXPECT_EQ(hist[3], "_15, 2.22");
  EXPECT_EQ(hist[4], "_20, 1.11");
  EXPECT_EQ(hist[5], "_25, 0.00");
  EXPECT_EQ(hist[51], "bin, cumulative ");
  EXPECT_EQ(hist[54], "_15, 98.9");
  EXPECT_EQ(hist[55], "_20, 100.0");
  EXPECT_EQ(hist[101], "_250, 100.0");

  std::vector<std::string> stats = lines(readFile("AllDivesStats.csv"));
  ASSERT_EQ(stats.size(), 2u);
  EXPECT_EQ(stats[0] + "\n", kHeader);
  // Dive 0: samples 40 ... 48, 20 s after 8:00:00, next dive from sample 120.
  EXPECT_EQ(stats[1].rfind("0, \t8:0:20, \t20.00, \t24.00, \t 4.00, \t36.00, \t-17.00, ", 0), 0u)
      << stats[1];
}

// Further analysis outputs of Session: series helpers, turning and side-roll
// statistics, heading histogram, spatial statistics, the attitude table, the
// feature and north-acceleration lines of the sample file, the depth run
// table, track ends and tables that cannot be created.
//
// Fixture tracks are built per test: samples 0.5 s apart (2 Hz), tag-on at
// 10:00:00, everything level at the surface unless a test says otherwise.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Fixes.h"
#include "SeriesOps.h"
#include "Session.h"
#include "SessionSettings.h"
#include "TempDirTest.h"
#include "Track.h"
#include "acouSpeed.h"

namespace {

class AnalysisOutputsTest : public TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    wp = std::make_unique<Session>(&gui);
    gui.record.secPerSample = 0.5f;
    gui.record.sampleRate = 2.0f;
    gui.record.tagOnHours = 10.0f;
    wp->data.tagOnH = 10;
  }
  void TearDown() override {
    wp->outputs.abandon();
    TempDirTest::TearDown();
  }

  Track* makeTrack(int n) {
    Track* t = new Track(&gui.record, &gui.track, 1);
    t->allocTrackMem(n);
    wp->data.track = t;
    wp->data.nSamples = n;
    return t;
  }

  std::string sampleFileText() {
    std::fflush(wp->outputs.stream());
    return readFile("f.txt");
  }

  SessionSettings gui;
  std::unique_ptr<Session> wp;
};

std::string fmt(const char* format, double a, double b) {
  char buf[128];
  std::snprintf(buf, sizeof buf, format, a, b);
  return buf;
}

// ---- series and coordinate helpers ----------------------------------------------

TEST_F(AnalysisOutputsTest, DifferentiateRampAndJump) {
  float ramp[8] = {0, 1, 2, 3, 4, 5, 6, 7};
  float* d = differentiateSeries(ramp, 8, 2.0f);
  const float expectedRamp[8] = {0, 2, 2, 2, 2, 2, 2, 0};
  for (int i = 0; i < 8; ++i) EXPECT_FLOAT_EQ(d[i], expectedRamp[i]) << i;
  delete[] d;

  float jump[8] = {0, 0, 0, 0, 30, 30, 30, 30};  // jump between samples 3 and 4
  d = differentiateSeries(jump, 8, 2.0f);
  for (int i = 0; i < 8; ++i) EXPECT_FLOAT_EQ(d[i], 0.0f) << i;
  delete[] d;

  d = differentiateSeries(ramp, 0, 2.0f);  // no samples: an empty array, no write at index -1
  delete[] d;
}

TEST_F(AnalysisOutputsTest, SmoothMeansGroupsAndKeepsWrappedRecords) {
  float source[6] = {1, 3, 10, 12, 170, -170};  // last group straddles +-180
  float dest[3] = {-1, -1, -1};
  smoothGroups(2, source, dest, 6);
  EXPECT_FLOAT_EQ(dest[0], 2.0f);
  EXPECT_FLOAT_EQ(dest[1], 11.0f);
  EXPECT_FLOAT_EQ(dest[2], -170.0f);  // mean 0 is far from -170: the record is kept

  // k = 1 compares with the next record; the last one has none to read.
  float one[3] = {5, 6, 7};
  float out[3] = {};
  smoothGroups(1, one, out, 3);
  EXPECT_FLOAT_EQ(out[2], 7.0f);
  smoothGroups(0, one, out, 3);  // no groups at k = 0 (no division by zero)
}

TEST_F(AnalysisOutputsTest, CoordinateHelpers) {
  double first = -1, second = -1;
  projectionSphere(1.0, 0.0, first, second);
  EXPECT_NEAR(first, 0.0, 1e-9);
  EXPECT_NEAR(second, 111317.1, 0.1);
  projectionSphere(0.0, 1.0, first, second);
  EXPECT_NEAR(first, 111317.1, 0.1);
  EXPECT_NEAR(second, 0.0, 1e-9);
  lonLatToLocal(-71.0, 42.0, first, second);
  EXPECT_NEAR(first, 0.0, 1e-9);
  EXPECT_NEAR(second, 0.0, 1e-9);
  lonLatToLocal(-70.0, 43.0, first, second);
  EXPECT_NEAR(first, std::cos(43.0 * 3.14159 / 180.0) * 60000.0, 1e-6);
  EXPECT_NEAR(second, 60000.0, 1e-6);
}

// ---- heading histogram -----------------------------------------------------------

TEST_F(AnalysisOutputsTest, HeadingBinsCentredOnTenDegrees) {
  Track* t = makeTrack(140);  // samples 0, 20, ... 80 are read (k < 90)
  const float sampled[5] = {-3.0f, -6.0f, 175.0f, -176.0f, 0.0f};
  for (int i = 0; i < 5; ++i) t->heading[20 * i] = sampled[i];
  t->heading[100] = 90.0f;  // past nSamples - 50: not read
  wp->headingBins();
  std::string expected;
  for (int b = 0; b < 36; ++b) {
    const int count = b == 0 ? 2 : (b == 35 ? 1 : (b == 18 ? 2 : 0));
    char line[40];
    std::snprintf(line, sizeof line, "%d %f\n", 10 * b, static_cast<float>(count));
    expected += line;
  }
  EXPECT_EQ(readFile("allHeadings.txt"), expected);
}

// ---- spatial statistics ----------------------------------------------------------

TEST_F(AnalysisOutputsTest, SpatialStatsSkipsFirstMarkerAndTrackEnds) {
  Track* t = makeTrack(40);
  gui.record.secPerSample = 50.0f;  // 150 s = 3 samples either side
  t->x[13] = 3.0f;
  t->y[13] = 4.0f;
  t->z[10] = -12.0f;
  // First skipped; 38 and 1 leave the track, and so do markers at huge or
  // negative times (whose window ends overflow an int).
  const std::vector<int> markers = {10, 10, 38, 1, INT_MAX, INT_MAX - 2, INT_MIN};

  wp->annotations.setMarkers(1, MarkerList{{markers[0]}, {0}});
  {
    StreamCapture err(2);
    wp->spatialStats();
    EXPECT_EQ(err.finish(), "SPATIAL STATS 1\n");
  }
  EXPECT_TRUE(fileExists("spatialStats.txt"));
  EXPECT_EQ(readFile("spatialStats.txt"), "");

  wp->annotations.setMarkers(1, MarkerList{markers, std::vector<int>(7, 0)});
  {
    StreamCapture err(2);
    wp->spatialStats();
    err.finish();
  }
  EXPECT_EQ(readFile("spatialStats.txt"), "12.000000 \t5.000000\n");
}

// At 5 Hz (0.2 s, not exact in single precision) the 150-s window is 750
// samples, as the stored interval divides it.
TEST_F(AnalysisOutputsTest, SpatialStatsWindowAtFiveHertz) {
  Track* t = makeTrack(1600);
  gui.record.secPerSample = 1.0f / 5.0f;
  t->x[800 + 750] = 3.0f;
  t->y[800 + 750] = 4.0f;
  t->x[800 + 749] = 30.0f;  // one sample short of the window
  t->z[800] = -20.0f;
  wp->annotations.setMarkers(1, MarkerList{{0, 800}, {0, 0}});
  {
    StreamCapture err(2);
    wp->spatialStats();
    err.finish();
  }
  EXPECT_EQ(readFile("spatialStats.txt"), "20.000000 \t5.000000\n");
}

// ---- side rolls of a section -----------------------------------------------------

TEST_F(AnalysisOutputsTest, SaveSideRollStatsWritesLongEpisodesThenBeeps) {
  Track* t = makeTrack(100);
  for (int k = 20; k < 34; ++k) t->roll[k] = 60.0f;   // 7 s
  for (int k = 40; k < 42; ++k) t->roll[k] = -60.0f;  // 1 s: too short
  for (int k = 48; k < 70; ++k) t->roll[k] = 90.0f;   // runs past the cursor: 6 s
  wp->section.setPoint = 10;
  wp->playback.cursor = 60;
  wp->section.sideRollPending = true;
  wp->outputs.adopt(std::fopen("f.txt", "w"));
  {
    StreamCapture err(2);
    wp->saveSideRollStats();
    EXPECT_EQ(err.finish(), "S: 10 S: 20 S: 24 ");
  }
  EXPECT_EQ(sampleFileText(),
            "0 0 5.000000 30.000000 10.000000 17.000000\n"
            "1 2 5.000000 30.000000 24.000000 30.000000\n");
  EXPECT_EQ(wp->section.sideRollCount, 2);
  EXPECT_FALSE(wp->section.sideRollPending);
  {
    StreamCapture err(2);
    wp->saveSideRollStats();  // same section again
    EXPECT_EQ(err.finish(), "\a");
  }
  EXPECT_EQ(wp->section.sideRollCount, 2);
}

// ---- turning statistics ----------------------------------------------------------

TEST_F(AnalysisOutputsTest, DoTurnStatsReportsBottomEpisodesAndTotal) {
  Track* t = makeTrack(100);
  for (int k = 0; k < 100; ++k) {
    // 2 degrees per sample, passing +180 between samples 40 and 41.
    const float h = 150.0f + 2.0f * (k - 25);
    t->heading[k] = h > 180.0f ? h - 360.0f : h;
    t->z[k] = -40.0f;
  }
  for (int k = 20; k < 25; ++k) t->pitch[k] = 30.0f;  // still descending
  for (int k = 30; k < 35; ++k) t->roll[k] = 60.0f;
  wp->section.setPoint = 10;
  wp->playback.cursor = 60;
  StreamCapture err(2);
  wp->doTurnStats();
  // Turns k = 25 ... 59: 35 steps of 2 degrees, the wrap counting 0.
  EXPECT_EQ(err.finish(),
            "\nSTART TIME 2  BOTTOM TIME 5\nBOTTOM DEPTH -40\nSTART UP T 12  "
            "S: 6 7    1    TOTAL TURNING 68\n");
}

TEST_F(AnalysisOutputsTest, DoAllTurnStatsTableAndSingleSampleEpisode) {
  Track* t = makeTrack(400);
  for (int k = 0; k < 400; ++k) t->z[k] = -10.0f;
  for (int k = 50; k < 110; ++k) t->z[k] = -60.0f;
  for (int k = 50; k < 60; ++k) t->pitch[k] = 30.0f;    // descent
  for (int k = 100; k < 110; ++k) t->pitch[k] = -30.0f; // ascent
  for (int k = 70; k < 80; ++k) t->roll[k] = 60.0f;     // 5 s turning
  t->roll[70] = 90.0f;  // the first sample of an episode is not in its means
  t->roll[85] = 50.0f;                                  // one sample
  StreamCapture err(2);
  wp->doAllTurnStats();
  const std::string log = err.finish();
  EXPECT_NE(log.find("DIVE 0\n\nDEP \nS E  60 100\nS: 14 16    5    S: 17 17.2    0.5    DIVE 1\n"),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("DIVE 49\n"), std::string::npos);
  // The one-sample episode has no samples after its first: means 0.
  std::string expected = "60.000000 0.000000 5.000000\n0.000000 0.000000 0.500000\n";
  for (int s = 0; s < 60; ++s) {
    expected += std::to_string(s) + " " + std::to_string(s == 0 || s == 5 ? 1 : 0) + " \n";
  }
  EXPECT_EQ(readFile("turnHist.txt"), expected);
}

// ---- side rolls of the whole track -----------------------------------------------

TEST_F(AnalysisOutputsTest, AllSideRollStatsTables) {
  Track* t = makeTrack(200);
  for (int k = 0; k < 200; ++k) {
    t->z[k] = -30.0f;
    t->heading[k] = -90.0f;  // 270 after bringing into 0 ... 360
  }
  for (int k = 20; k < 30; ++k) {  // written: 10 samples, 5 s
    t->roll[k] = 90.0f;
    t->pitch[k] = static_cast<float>(k - 20);
  }
  for (int k = 40; k < 43; ++k) t->roll[k] = 90.0f;  // 3 samples: too short
  t->roll[50] = 170.0f;                               // upside down first:
  for (int k = 51; k < 60; ++k) t->roll[k] = 90.0f;   // no episode opens
  for (int k = 100; k < 110; ++k) t->roll[k] = 90.0f;
  t->z[105] = -10.0f;                                 // surfaces: dropped
  for (int k = 140; k < 200; ++k) t->roll[k] = 90.0f; // open at the scan end
  StreamCapture err(2);
  wp->allSideRollStats();
  const std::string log = err.finish();

  EXPECT_EQ(readFile("SR_ALL.txt"),
            "DecTm \tstart \tlen \tmedRL \tmedPtc \n" +
                fmt("0 \t%f \t5.00 \t%5.2f \t 5.00\n", 10.0f + 20 * 0.5f / 3600.0f, 90.0));
  std::string hist = "sec \tcount\n";
  for (int b = 1; b <= 49; ++b) {
    hist += std::to_string(2 * b - 2) + "_" + std::to_string(2 * b) + " \t" +
            (b == 5 ? "1" : "0") + "\n";
  }
  EXPECT_EQ(readFile("SR_Hist.txt"), hist);
  std::string heading;
  for (int a = 0; a < 36; ++a) heading += std::to_string(10 * a) + " \t" + (a == 27 ? "1" : "0") + " \n";
  EXPECT_EQ(readFile("SR_Heading.txt"), heading);
  EXPECT_NE(log.find("270   1\n"), std::string::npos);

  // Episode samples turn red; the upside-down run does not.
  EXPECT_FLOAT_EQ(t->ribbon.sampleColour[25][0], 1.0f);
  EXPECT_FLOAT_EQ(t->ribbon.sampleColour[25][1], 0.0f);
  EXPECT_FLOAT_EQ(t->ribbon.sampleColour[55][1], 0.8f);
}

// ---- sample-file lines -----------------------------------------------------------

TEST_F(AnalysisOutputsTest, SaveNorthAccelWritesHundredAndOneValuesOrToTheEnd) {
  Track* t = makeTrack(300);
  for (int k = 0; k < 300; ++k) t->northAccel[k] = 0.001f * k;
  wp->outputs.adopt(std::fopen("f.txt", "w"));
  wp->playback.cursor = 100;
  wp->saveNorthAccel();
  std::string expected;
  for (int k = 100; k <= 200; ++k) expected += fmt("\t%3.3f ", 0.001f * k, 0);
  expected += "\n";
  EXPECT_EQ(sampleFileText(), expected);

  wp->playback.cursor = 297;  // only three samples left
  wp->saveNorthAccel();
  expected += "\t0.297 \t0.298 \t0.299 \n";
  EXPECT_EQ(sampleFileText(), expected);
}

TEST_F(AnalysisOutputsTest, SaveFeatureLines) {
  Track* t = makeTrack(200);
  for (int k = 0; k < 200; ++k) t->z[k] = -7.5f;
  wp->outputs.adopt(std::fopen("f.txt", "w"));
  wp->playback.cursor = 72;
  std::strcpy(gui.contents.categoryNames[1], "Lunge");

  // No fluking at all: no spectral power, centroid 0 (no division by zero).
  wp->saveFeature();
  const std::string outside = "0  \t9.999861 \t0.000000 \t-1.000000 ";
  EXPECT_EQ(sampleFileText(), outside + "\t10.010000 \t10:0:36\t-7.50 \t0.000000 \t \n");

  // A fluking signal of 0.25 Hz (period of 8 samples at 2 Hz).
  for (int k = 0; k < 200; ++k) t->flukeSignal[k] = 100.0f * std::sin(2.0 * M_PI * k / 8.0);
  wp->saveFeature();
  std::string text = sampleFileText();
  const size_t line2 = text.find('\n') + 1;
  float centroid = -1.0f;
  ASSERT_EQ(std::sscanf(text.c_str() + line2 + outside.size(),
                        "\t10.010000 \t10:0:36\t-7.50 \t%f", &centroid), 1);
  EXPECT_NEAR(centroid, 2.0 * 7.5 / 64.0, 0.01);  // bin 8 less half a bin

  // With categories: the lunge record of the speed values (maximum 3.5 at
  // value 10, minimum 1.0 after it), its time and depth ten samples on, and
  // the selected category's name.
  for (int i = 2; i <= 40; ++i) t->acou->speed[i] = 2.0f;
  t->acou->speed[10] = 3.5f;
  t->acou->speed[15] = 1.0f;
  t->z[82] = -12.25f;
  wp->annotations.setCategoriesLoaded(true);
  gui.selection.selectedClass = 1;
  {
    StreamCapture err(2);
    wp->saveFeature();
    err.finish();
  }
  text = sampleFileText();
  EXPECT_EQ(text.substr(text.rfind('\n', text.size() - 2) + 1),
            outside + "\t3.50 \t1.00 \t2.50\t10.011389 \t10:0:41\t-12.25 \tLunge \n");

  // A cursor near the start reads no samples before the track.
  wp->annotations.setCategoriesLoaded(false);
  wp->playback.cursor = 3;
  wp->saveFeature();
}

// ---- attitude table --------------------------------------------------------------

TEST_F(AnalysisOutputsTest, PrintGeoPrhRowsAndSmallStep) {
  Track* t = makeTrack(30);
  for (int k = 0; k < 30; ++k) {
    t->x[k] = static_cast<float>(k);
    t->y[k] = -1.0f * k;
    t->z[k] = -2.5f;
    t->pitch[k] = 1.5f;
    t->roll[k] = -2.25f;
    t->heading[k] = 45.0f;
  }
  wp->georef.fixes()->originEast = 1000.0;
  wp->georef.fixes()->originNorth = 2000.0;
  const char* header = "time \tEast \tNorth \tDep  \tPitch \tRoll\tHead \n";
  auto row = [](int a) {
    char line[200];
    std::snprintf(line, sizeof line, "%f \t%lf \t%lf \t%5.2f \t%5.3f \t%5.3f \t%5.3f\n",
                  10.0f + a * 0.5f / 3600.0f, 1000.0 + a, 2000.0 - a, -2.5, 1.5, -2.25, 45.0);
    return std::string(line);
  };
  wp->printGeoPRH(5.0f);  // rows 0 and 5 (a < nSamples - 20)
  EXPECT_EQ(readFile("geoTimePRH.txt"), header + row(0) + row(5));
  wp->printGeoPRH(0.5f);  // never advances: one row
  EXPECT_EQ(readFile("geoTimePRH.txt"), header + row(0));
}

// ---- depth runs ------------------------------------------------------------------

TEST_F(AnalysisOutputsTest, Make2DHistCountsRunsWithinOneMetre) {
  Track* t = makeTrack(100);
  for (int k = 0; k < 100; ++k) t->z[k] = -50.0f;  // below every level
  for (int k = 10; k < 20; ++k) t->z[k] = -1.5f;   // 10 samples near 0.99 m
  for (int k = 30; k < 33; ++k) t->z[k] = -1.5f;   // 3 samples: too short
  for (int k = 34; k < 40; ++k) t->z[k] = -5.0f;   // 6 samples near 4.99 m, ends at the cursor
  wp->section.setPoint = 0;
  wp->playback.cursor = 40;
  StreamCapture err(2);
  wp->make2Dhist();
  const std::string log = err.finish();
  EXPECT_NE(log.find("DEPTH 1 0 40\n20 10\nDEPTH 3 0 40\n"), std::string::npos) << log;
  EXPECT_NE(log.find("DEPTH 5 0 40\n40 6\nDEPTH 7"), std::string::npos) << log;
  EXPECT_NE(log.find("DEPTH 29 0 40\n"), std::string::npos);

  const std::string table = readFile("bin2D.txt");
  // Row of runs 5 ... 10 (upper edge 10) holds 1 in the 0 ... 1 m column;
  // row of runs 10 ... 15 holds the 10-sample run.
  EXPECT_NE(table.find("<10.00  \t 0\t 0\t 0\t 0\t 1\t"), std::string::npos) << table;
  EXPECT_NE(table.find("<15.00  \t 1\t 0"), std::string::npos) << table;
}

// ---- track ends ------------------------------------------------------------------

// A record that ends deep, descending and rolled: every scan stops at the last
// sample (the sanitizer build catches a read past it).
TEST_F(AnalysisOutputsTest, ScansStopAtTheTrackEnd) {
  Track* t = makeTrack(150);
  for (int k = 0; k < 150; ++k) {
    t->z[k] = k < 30 ? -10.0f : -80.0f;
    t->pitch[k] = 30.0f;
    t->roll[k] = 60.0f;
  }
  wp->section.setPoint = 145;
  wp->playback.cursor = 400;  // beyond the samples
  StreamCapture err(2);
  wp->doTurnStats();
  wp->doAllTurnStats();
  wp->make2Dhist();
  wp->section.sideRollPending = true;
  wp->saveSideRollStats();
  const std::string log = err.finish();
  EXPECT_NE(log.find("BOTTOM TIME 29.8\nBOTTOM DEPTH -80\n"), std::string::npos) << log;
  // The first dive descends to the last sample; the track has then ended.
  EXPECT_NE(log.find("S E  150 150\nDIVE 1\nDIVE 2\n"), std::string::npos) << log;
  std::string hist;
  for (int s = 0; s < 60; ++s) hist += std::to_string(s) + " 0 \n";
  EXPECT_EQ(readFile("turnHist.txt"), hist);
}

// ---- no track, tables that cannot be created -------------------------------------

TEST_F(AnalysisOutputsTest, WithoutTrackNothingIsRead) {
  wp->outputs.adopt(std::fopen("f.txt", "w"));
  wp->section.sideRollPending = true;
  StreamCapture err(2);
  wp->doTurnStats();
  wp->saveSideRollStats();
  wp->doAllTurnStats();
  wp->allSideRollStats();
  wp->headingBins();
  wp->spatialStats();
  wp->saveNorthAccel();
  wp->saveFeature();
  wp->printGeoPRH(1.0f);
  wp->make2Dhist();
  err.finish();
  EXPECT_EQ(sampleFileText(), "");
  EXPECT_EQ(readFile("geoTimePRH.txt"), "time \tEast \tNorth \tDep  \tPitch \tRoll\tHead \n");
}

TEST_F(AnalysisOutputsTest, TablesThatCannotBeCreatedAreReported) {
  makeTrack(200);
  const char* names[] = {"turnHist.txt", "allHeadings.txt", "spatialStats.txt", "geoTimePRH.txt",
                         "SR_Hist.txt", "bin2D.txt"};
  for (const char* name : names) ASSERT_EQ(mkdir(name, 0755), 0) << name;
  StreamCapture err(2);
  wp->doAllTurnStats();
  wp->headingBins();
  wp->spatialStats();
  wp->printGeoPRH(1.0f);
  wp->allSideRollStats();
  wp->make2Dhist();
  const std::string log = err.finish();
  for (const char* name : names) {
    EXPECT_NE(log.find(std::string("FAILURE to write ") + name + " : Is a directory\n"),
              std::string::npos)
        << name;
  }
}

}  // namespace

// Frame-track (.vec) files, the reload configuration, the wtk scene reader,
// the speed-from-sound reader, the 5-second table and the local-clock helper.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <random>
#include <string>
#include <vector>

#include "ConfigRun.h"
#include "Fixes.h"
#include "SessionSettings.h"
#include "TagScenario.h"
#include "TagSimulator.h"
#include "TempDirTest.h"
#include "Track.h"
#include "TrackFiles.h"
#include "timeConvert.h"
#include "Session.h"

namespace {

// printf's own rendering, the reference for the writer's rows.
std::string fmt(const char* format, double v) {
  char buf[512];
  std::snprintf(buf, sizeof buf, format, v);
  return buf;
}

// Local time zone for the duration of a test.
class ZoneGuard {
 public:
  explicit ZoneGuard(const char* tz) {
    const char* old = std::getenv("TZ");
    had_ = old != nullptr;
    if (had_) old_ = old;
    setenv("TZ", tz, 1);
    tzset();
  }
  ~ZoneGuard() {
    if (had_) setenv("TZ", old_.c_str(), 1); else unsetenv("TZ");
    tzset();
  }

 private:
  bool had_ = false;
  std::string old_;
};

double angleDiff(double a, double b) {
  double d = std::fmod(a - b, 360.0);
  if (d > 180.0) d -= 360.0;
  if (d < -180.0) d += 360.0;
  return d;
}

class TrackFilesTest : public TempDirTest {
 protected:
  SessionSettings gui;
};

// ---------------------------------------------------------------- .vec files

// A simulated track saved through the central object and reloaded by running
// its reload configuration gives back positions, axes, angles and time base;
// saving the reloaded track again writes the same files.
TEST_F(TrackFilesTest, SimulatedTrackSurvivesSaveReloadAndResave) {
  TagSimulator sim(TagScenario::shortRecord());
  const double interval = 0.2;  // s per track sample
  const int n = static_cast<int>(sim.scenario().totalDuration() / interval) - 1;
  ASSERT_GT(n, 500);

  Session saver(&gui);
  Track* source = new Track(&gui.record, &gui.track, 0);
  source->allocTrackMem(n);
  source->sampleInterval = static_cast<float>(interval);
  std::vector<TagSimulator::Truth> truth(n);
  for (int i = 0; i < n; ++i) {
    truth[i] = sim.truthAt(i * interval);
    source->x[i] = static_cast<float>(truth[i].x);
    source->y[i] = static_cast<float>(truth[i].y);
    source->z[i] = static_cast<float>(truth[i].z);
    for (int k = 0; k < 3; ++k) {
      source->axes.forward[i][k] = static_cast<float>(truth[i].forward[k]);
      source->axes.dorsal[i][k] = static_cast<float>(truth[i].dorsal[k]);
    }
    source->dynAccel[i] = static_cast<float>(0.5 * std::sin(i * 0.05));  // m/s^2
  }
  saver.data.track = source;
  saver.data.nSamples = n;
  saver.data.tagOnH = 10;
  saver.data.tagOnM = 4;
  saver.data.tagOnS = 30;
  boundedCopy(gui.requests.trackName, kTrackNameSize, "simtrk");
  saver.writeFrameTrack();
  const std::string firstVec = readFile("simtrk.vec");
  const std::string firstConfig = readFile("wsimtrk.txt");
  ASSERT_FALSE(firstVec.empty());
  const std::string head = "Vers2 0.200000\nNRecords " + std::to_string(n) + "\n";
  EXPECT_EQ(firstVec.substr(0, head.size()), head);

  // Reload as the program would: the reload configuration, then the data set.
  SessionSettings gui2;
  Session loaded(&gui2);
  FILE* cfg = std::fopen("wsimtrk.txt", "r");
  ASSERT_NE(cfg, nullptr);
  ConfigResult config = loaded.readConfiguration(cfg, "wsimtrk.txt");
  std::fclose(cfg);
  EXPECT_EQ(config.loaderChoice, LOADER_FRAME);
  loaded.loadDataSet(config);
  ASSERT_EQ(loaded.data.nSamples, n);
  Track* back = loaded.data.track;
  ASSERT_NE(back, nullptr);

  // Time base: the file's own interval; tag-on from the configuration.
  EXPECT_FLOAT_EQ(gui2.record.sampleRate, 5.0f);
  EXPECT_FLOAT_EQ(gui2.record.secPerSample, 0.2f);
  EXPECT_FLOAT_EQ(back->sampleInterval, 0.2f);
  EXPECT_FLOAT_EQ(gui2.record.tagOnSec, 10 * 3600 + 4 * 60 + 30);
  EXPECT_EQ(gui2.track.dataState, DATA_TRACK);
  EXPECT_STREQ(gui2.requests.trackName, "simtrk");

  double worstAngle = 0.0;
  for (int i = 0; i < n; ++i) {
    ASSERT_NEAR(back->x[i], truth[i].x, 6e-4) << i;
    ASSERT_NEAR(back->y[i], truth[i].y, 6e-4) << i;
    ASSERT_NEAR(back->z[i], truth[i].z, 6e-4) << i;
    for (int k = 0; k < 3; ++k) {
      ASSERT_NEAR(back->axes.forward[i][k], truth[i].forward[k], 6e-4) << i;
      ASSERT_NEAR(back->axes.dorsal[i][k], truth[i].dorsal[k], 6e-4) << i;
      // lateral is the port axis (-starboard), ventral = -dorsal.
      ASSERT_NEAR(back->axes.lateral[i][k], -truth[i].starboard[k], 2e-3) << i;
      ASSERT_FLOAT_EQ(back->axes.ventral[i][k], -back->axes.dorsal[i][k]) << i;
    }
    ASSERT_NEAR(back->dynAccel[i], source->dynAccel[i], 25 * 5e-4 + 1e-5) << i;
    ASSERT_EQ(back->northAccel[i], 0.0f) << i;
    worstAngle = std::max(worstAngle, std::fabs(angleDiff(back->heading[i], truth[i].heading)));
    worstAngle = std::max(worstAngle, std::fabs(back->pitch[i] - truth[i].pitch));
    worstAngle = std::max(worstAngle, std::fabs(angleDiff(back->roll[i], truth[i].roll)));
  }
  // Axes held to three decimals keep the angles within a few tenths of a degree.
  EXPECT_LT(worstAngle, 0.3);

  // Saving the reloaded track writes the same files.
  std::remove("simtrk.vec");
  std::remove("wsimtrk.txt");
  loaded.writeFrameTrack();
  EXPECT_EQ(readFile("simtrk.vec"), firstVec);
  EXPECT_EQ(readFile("wsimtrk.txt"), firstConfig);
}

// Line 1-3 and every row are exactly what the column formats give, also for
// values whose rounding is delicate (exact ties, tiny negatives, large values).
TEST_F(TrackFilesTest, WriterRowsMatchTheColumnFormats) {
  std::vector<float> values = {0.0f,     -0.0f,       0.0625f,    -0.0625f,   0.0005f,
                               -0.0004f, 0.9995f,     -0.9995f,   1234.5675f, -99999.99f,
                               1.0e7f,   -3.5e8f,     0.1875f,    2.4375f,    1.0e-30f,
                               1.0e12f,  -1.0e15f,    3.0e38f,    123.0625f,  -7.0625f};
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> wide(-5000.0f, 5000.0f);
  std::uniform_int_distribution<int> ticks(-800000, 800000);
  for (int i = 0; i < 600; ++i) values.push_back(wide(rng));
  for (int i = 0; i < 600; ++i) values.push_back(ticks(rng) / 16.0f);  // exact binary ties
  const int n = static_cast<int>(values.size());

  Track t(&gui.record, &gui.track, 0);
  t.allocTrackMem(n);
  t.sampleInterval = 0.25f;
  for (int i = 0; i < n; ++i) {
    const float v = values[i];
    const float w = values[(i + 1) % n];
    t.x[i] = v;
    t.y[i] = w;
    t.z[i] = -v;
    t.axes.forward[i][0] = w;
    t.axes.forward[i][1] = v;
    t.axes.forward[i][2] = -w;
    t.axes.dorsal[i][0] = v / 7;
    t.axes.dorsal[i][1] = -v;
    t.axes.dorsal[i][2] = w;
    t.dynAccel[i] = v;
  }
  saveFrameTrack(t, n, "golden.vec");

  std::string want = "Vers2 0.250000\nNRecords " + std::to_string(n) + "\n" +
                     "X \tY \tZ \tFx \tFy \tFz \tDx \tDy \tDz \tDacc \tNacc\n";
  for (int i = 0; i < n; ++i) {
    want += fmt("%8.3f", t.x[i]) + " \t" + fmt("%8.3f", t.y[i]) + " \t" + fmt("%8.3f", t.z[i]);
    for (int k = 0; k < 3; ++k) want += " \t" + fmt("%2.3f", t.axes.forward[i][k]);
    for (int k = 0; k < 3; ++k) want += " \t" + fmt("%2.3f", t.axes.dorsal[i][k]);
    want += " \t" + fmt("%2.3f", t.dynAccel[i] / 25.0f) + " \t0.0\n";
  }
  want += "End\n";
  EXPECT_EQ(readFile("golden.vec"), want);

  // A count beyond the track writes only the samples it holds.
  saveFrameTrack(t, n + 50, "clipped.vec");
  EXPECT_EQ(readFile("clipped.vec"), want);
}

TEST_F(TrackFilesTest, ReadsVersionOneAndTwoFiles) {
  writeFile("v1.vec",
            "Vers1 0.5\nNRecords 3\nX Y Z Fx Fy Fz Dx Dy Dz\n"
            "1.5 -2.25 -10 0 1 0 0 0 1\n"
            "2.5 -3.25 -11 1 0 0 0 0 1\n"
            "3.5 -4.25 -12 0 1 0 0 0 1\n"
            "End\n");
  writeFile("v2.vec",
            "Vers2 0.25\nNRecords 2\nX \tY \tZ \tFx \tFy \tFz \tDx \tDy \tDz \tDacc \tNacc\n"
            "1 2 -3 0 1 0 0 0 1 0.040 0.5\n"
            "4 5 -6 0 0 -1 0 1 0 -0.100 0.0\n"
            "End\n");
  {
    Track t(&gui.record, &gui.track, 0);
    int count = -1;
    count = loadFrameTrack(t, "v1.vec");
    ASSERT_EQ(count, 3);
    EXPECT_EQ(t.sampleCount, 3);
    EXPECT_FLOAT_EQ(gui.record.sampleRate, 2.0f);
    EXPECT_FLOAT_EQ(gui.record.secPerSample, 0.5f);
    EXPECT_FLOAT_EQ(t.sampleInterval, 0.5f);
    EXPECT_FLOAT_EQ(t.x[2], 3.5f);
    EXPECT_FLOAT_EQ(t.y[1], -3.25f);
    EXPECT_FLOAT_EQ(t.z[0], -10.0f);
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(t.dynAccel[i], 0.0f);
      EXPECT_EQ(t.northAccel[i], 0.0f);
    }
    // Heading north, dorsal up: port is west; heading east: port is north.
    EXPECT_FLOAT_EQ(t.axes.lateral[0][0], -1.0f);
    EXPECT_FLOAT_EQ(t.axes.lateral[1][1], 1.0f);
    EXPECT_FLOAT_EQ(t.axes.ventral[1][2], -1.0f);
  }
  {
    Track t(&gui.record, &gui.track, 0);
    int count = -1;
    count = loadFrameTrack(t, "v2.vec");
    ASSERT_EQ(count, 2);
    EXPECT_FLOAT_EQ(gui.record.sampleRate, 4.0f);
    EXPECT_FLOAT_EQ(t.dynAccel[0], 1.0f);   // stored / 25
    EXPECT_FLOAT_EQ(t.dynAccel[1], -2.5f);
    EXPECT_FLOAT_EQ(t.northAccel[0], 0.5f);
    // Forward down, dorsal north: port = dorsal x forward = west.
    EXPECT_FLOAT_EQ(t.axes.lateral[1][0], -1.0f);
    EXPECT_FLOAT_EQ(t.axes.ventral[1][1], -1.0f);
  }
}

// Files whose header cannot give a sound track are refused: no samples, no
// change to the time base, and the run is told.
TEST_F(TrackFilesTest, RefusesFilesWithBadIntervalOrCount) {
  const std::string rows = "X Y Z Fx Fy Fz Dx Dy Dz Dacc Nacc\n1 2 3 0 1 0 0 0 1 0 0\n1 2 3 0 1 0 0 0 1 0 0\nEnd\n";
  struct Case { const char* what; std::string text; const char* message; };
  const Case cases[] = {
      {"zero interval", "Vers2 0\nNRecords 2\n" + rows, " : sample interval 0 s\n"},
      {"negative interval", "Vers2 -0.2\nNRecords 2\n" + rows, " : sample interval -0.2 s\n"},
      {"no interval", "Vers2 abc\nNRecords 2\n" + rows,
       " : the sample interval \"abc\" is not a number\n"},
      {"interval nan", "Vers2 nan\nNRecords 2\n" + rows,
       " : the sample interval \"nan\" is not finite\n"},
      {"only the version word", "Vers2\n", " : no sample interval\n"},
      {"interval whose rate is no float", "Vers2 1e-40\nNRecords 2\n" + rows,
       " : sample interval 9.99995e-41 s\n"},
      {"zero records", "Vers2 0.2\nNRecords 0\n" + rows, " : 0 records\n"},
      {"negative records", "Vers2 0.2\nNRecords -5\n" + rows, " : -5 records\n"},
      {"more records than the file holds", "Vers2 0.2\nNRecords 2000000000\n" + rows,
       " : 2000000000 records\n"},
      {"empty file", "", " : the file is empty\n"},
      {"a file of blanks", " \n\t\n", " : the file is empty\n"},
      {"a column with no usable value",
       "Vers2 0.2\nNRecords 2\nX Y Z Fx Fy Fz Dx Dy Dz Dacc Nacc\n1 nan 3 0 1 0 0 0 1 0 0\n"
       "1 x 3 0 1 0 0 0 1 0 0\nEnd\n",
       " : no usable value in column 2\n"},
  };
  for (const auto& c : cases) {
    writeFile("bad.vec", c.text);
    SessionSettings g;
    Track t(&g.record, &g.track, 0);
    int count = -1;
    StreamCapture err(2);
    count = loadFrameTrack(t, "bad.vec");
    const std::string said = err.finish();
    EXPECT_EQ(count, 0) << c.what;
    EXPECT_EQ(t.sampleCount, 0) << c.what;
    EXPECT_FLOAT_EQ(g.record.sampleRate, 2.0f) << c.what;
    EXPECT_NE(said.find(std::string("FAILURE to open bad.vec") + c.message), std::string::npos)
        << c.what << ": " << said;
    // A refused file's values are never named as carried.
    EXPECT_EQ(said.find("carried"), std::string::npos) << c.what << ": " << said;
  }
  Track t(&gui.record, &gui.track, 0);
  int count = -1;
  StreamCapture err(2);
  count = loadFrameTrack(t, "missing.vec");
  EXPECT_NE(err.finish().find("FAILURE to open missing.vec\n"), std::string::npos);
  EXPECT_EQ(count, 0);
}

// A file cut short loads the rows it holds (never zeros for the others) and
// names both counts; a value that is not wholly a finite number, or not a
// unit-axis component, is carried from the neighbouring record and reported.
TEST_F(TrackFilesTest, ShortOrDamagedFileLoadsOnlyRealRows) {
  writeFile("short.vec",
            "Vers2 0.5\nNRecords 4\nX Y Z Fx Fy Fz Dx Dy Dz Dacc Nacc\n"
            "1 2 -3 0 1 0 0 0 1 0.04 0\n"
            "4 5 -6 0 1 0 0 0 1 0.08 0\n"
            "7 8 -9 0 1 0\n");
  Session wp(&gui);
  Track* t = new Track(&gui.record, &gui.track, 0);
  wp.data.track = t;  // the central object frees it
  int count = 0;
  StreamCapture err(2);
  wp.loadFrameData("short.vec", t, count);
  std::string log = err.finish();
  ASSERT_EQ(count, 2);
  EXPECT_EQ(t->sampleCount, 2);
  EXPECT_FLOAT_EQ(t->y[1], 5.0f);
  EXPECT_NE(log.find("short.vec: 2 of 4 records read (the file ends early)\n"), std::string::npos)
      << log;

  writeFile("bad.vec",
            "Vers2 0.5\nNRecords 3\nX Y Z Fx Fy Fz Dx Dy Dz Dacc Nacc\n"
            "nan 2 -3 0 1 0 0 0 1 0.04 0\n"
            "4 5,5 -6 0 1 0 0 0 1 0.08 0\n"
            "7 8 -9 0 3 0 0 0 1 inf 0\n");
  delete t;
  wp.data.track = t = new Track(&gui.record, &gui.track, 0);
  StreamCapture err2(2);
  wp.loadFrameData("bad.vec", t, count);
  log = err2.finish();
  ASSERT_EQ(count, 3);
  EXPECT_FLOAT_EQ(t->x[0], 4.0f);  // the first record takes the next one's value
  EXPECT_FLOAT_EQ(t->y[1], 2.0f);  // later ones the earlier one's
  EXPECT_FLOAT_EQ(t->axes.forward[2][1], 1.0f);
  EXPECT_FLOAT_EQ(t->dynAccel[2], 0.08f * 25.0f);
  for (int i = 0; i < count; ++i) {
    for (float v : {t->x[i], t->y[i], t->z[i], t->heading[i], t->pitch[i], t->roll[i]})
      EXPECT_TRUE(std::isfinite(v)) << i;
  }
  EXPECT_NE(log.find("bad.vec: 4 bad values, first at line 4 (\"nan\" not finite); each carried "
                     "from the neighbouring record\n"),
            std::string::npos)
      << log;
}

// Rows beyond the record count are not read, and named with both counts; the
// closing "End" is no row.
TEST_F(TrackFilesTest, RowsBeyondTheRecordCountAreNamed) {
  const std::string head = "Vers2 0.5\nNRecords 2\nX Y Z Fx Fy Fz Dx Dy Dz Dacc Nacc\n";
  const std::string row = "1 2 -3 0 1 0 0 0 1 0.04 0\n";
  struct Case {
    const char* what;
    std::string text;
    const char* message;  // nullptr: no line
  };
  const Case cases[] = {
      {"three rows more", head + row + row + row + row + row + "End\n",
       "beyond.vec: 5 records in the file, the count declares 2; those beyond it are not read\n"},
      {"a part row more", head + row + row + "1 2 3\n",
       "beyond.vec: 3 records in the file, the count declares 2"},
      {"as many as declared", head + row + row + "End\n", nullptr},
      {"without End", head + row + row, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    writeFile("beyond.vec", c.text);
    SessionSettings g;
    Track t(&g.record, &g.track, 0);
    int count = 0;
    StreamCapture err(2);
    count = loadFrameTrack(t, "beyond.vec");
    const std::string said = err.finish();
    EXPECT_EQ(count, 2);
    if (c.message) {
      EXPECT_NE(said.find(c.message), std::string::npos) << said;
    } else {
      EXPECT_EQ(said.find("the count declares"), std::string::npos) << said;
    }
  }
}

// An axis whose length is far from 1 (beyond the rounding of three decimals)
// is no axis: it is carried whole from the neighbouring record, and so is an
// axis with one refused component. Lengths that the rounding explains stay.
TEST_F(TrackFilesTest, AxesFarFromUnitLengthAreCarriedFromTheNeighbour) {
  writeFile("axes.vec",
            "Vers2 0.5\nNRecords 6\nX Y Z Fx Fy Fz Dx Dy Dz Dacc Nacc\n"
            "0 0 -1 0 0 0 0 0 1 0 0\n"             // forward 0 0 0: takes record 2's
            "1 0 -1 0.6 0.8 0 0 0 1 0 0\n"
            "2 0 -1 0.6 0.8 0.001 1 1 1 0 0\n"     // length 1.0000005 kept; dorsal 1 1 1 carried
            "3 0 -1 0.98 0 0 0 0 1 0 0\n"          // length 0.98: carried
            "4 0 -1 0.9995 0.0005 0 0 0 1 0 0\n"   // length 0.9995 kept
            "5 0 -1 nan 0 1 0 -1 0 0 0\n");        // a refused x: the whole axis carried
  Session wp(&gui);
  Track* t = new Track(&gui.record, &gui.track, 0);
  wp.data.track = t;
  int count = 0;
  StreamCapture err(2);
  wp.loadFrameData("axes.vec", t, count);
  const std::string log = err.finish();
  ASSERT_EQ(count, 6) << log;
  const float want[6][2][3] = {
      {{0.6f, 0.8f, 0.0f}, {0, 0, 1}},     {{0.6f, 0.8f, 0.0f}, {0, 0, 1}},
      {{0.6f, 0.8f, 0.001f}, {0, 0, 1}},   {{0.6f, 0.8f, 0.001f}, {0, 0, 1}},
      {{0.9995f, 0.0005f, 0}, {0, 0, 1}},  {{0.9995f, 0.0005f, 0}, {0, -1, 0}},
  };
  for (int i = 0; i < count; ++i) {
    for (int k = 0; k < 3; ++k) {
      EXPECT_FLOAT_EQ(t->axes.forward[i][k], want[i][0][k]) << i << " " << k;
      EXPECT_FLOAT_EQ(t->axes.dorsal[i][k], want[i][1][k]) << i << " " << k;
    }
    for (float v : {t->heading[i], t->pitch[i], t->roll[i], t->axes.lateral[i][0]})
      EXPECT_TRUE(std::isfinite(v)) << i;
  }
  EXPECT_NE(log.find("axes.vec: 1 bad value, first at line 9 (\"nan\" not finite); each carried "
                     "from the neighbouring record\naxes.vec: 3 axes not of unit length, first at "
                     "line 4 (forward 0 0 0, length 0); each carried from the neighbouring "
                     "record\n"),
            std::string::npos)
      << log;
}

// An unreadable data set gives no samples, and the start-up ends on it.
TEST_F(TrackFilesTest, StartUpEndsOnAnUnusableFrameTrack) {
  writeFile("wbad.txt", "vec_file bad.vec\nname bad\nend\n");
  writeFile("bad.vec", "Vers2 0\nNRecords 200\n");
  EXPECT_EXIT(
      {
        SessionSettings g;
        Session wp(&g);
        FILE* cfg = std::fopen("wbad.txt", "r");
        ConfigResult config = wp.readConfiguration(cfg, "wbad.txt");
        std::fclose(cfg);
        wp.loadDataSet(config);
      },
      ::testing::ExitedWithCode(1), "FAILURE to open bad.vec");
}

// The interval on line 1 is the track's own: a track loaded with 0.2 s saves
// 0.2 s again (not the raw decimation interval); a track without one saves
// the raw interval rawSmooth / rawSampleRate.
TEST_F(TrackFilesTest, SavedIntervalIsTheTracksOwn) {
  writeFile("in.vec",
            "Vers2 0.2\nNRecords 2\nX Y Z Fx Fy Fz Dx Dy Dz Dacc Nacc\n"
            "1 2 -3 0 1 0 0 0 1 0 0\n4 5 -6 0 1 0 0 0 1 0 0\n");
  Track t(&gui.record, &gui.track, 0);
  int count = 0;
  count = loadFrameTrack(t, "in.vec");
  ASSERT_EQ(count, 2);
  saveFrameTrack(t, count, "out.vec");
  EXPECT_EQ(readFile("out.vec").substr(0, 15), "Vers2 0.200000\n");

  Track bare(&gui.record, &gui.track, 0);
  bare.allocTrackMem(2);
  saveFrameTrack(bare, 2, "bare.vec");
  EXPECT_EQ(readFile("bare.vec").substr(0, 15), "Vers2 5.000000\n");  // 25 / 5.0 Hz
}

// ------------------------------------------------------ reload configuration

TEST_F(TrackFilesTest, ReloadConfigurationLinesAndLongNames) {
  Session wp(&gui);
  wp.data.track = new Track(&gui.record, &gui.track, 0);
  wp.data.track->allocTrackMem(3);
  wp.data.nSamples = 3;
  wp.data.tagOnH = 9;
  wp.data.tagOnM = 5;
  wp.data.tagOnS = 7;
  const char* longName = "abcdefghijklmnopqrs";  // 19 characters, the most a name holds
  boundedCopy(gui.requests.trackName, kTrackNameSize, longName);

  wp.writeFrameTrack();
  EXPECT_TRUE(fileExists("abcdefghijklmnopqrs.vec"));
  EXPECT_EQ(readFile("wabcdefghijklmnopqrs.txt"),
            "smooth 1\nvec_file abcdefghijklmnopqrs.vec\ntagon_hms 9 5 7\n"
            "name abcdefghijklmnopqrs\nend\n");

  gui.contents.fixesLoaded = true;
  wp.georef.fixes()->originNorth = 47.6;
  wp.georef.fixes()->originEast = -122.3;
  wp.georef.fixes()->originTime = 10.5;
  wp.writeFrameTrack();
  EXPECT_EQ(readFile("wabcdefghijklmnopqrs.txt"),
            "smooth 1\nvec_file abcdefghijklmnopqrs.vec\ntagon_hms 9 5 7\n"
            "name abcdefghijklmnopqrs\nlat_lon_t 47.600000 -122.300000 10.500000\nend\n");

  // Read back by the configuration reader: loader, tag-on, name and origin.
  SessionSettings g2;
  Session back(&g2);
  FILE* cfg = std::fopen("wabcdefghijklmnopqrs.txt", "r");
  ASSERT_NE(cfg, nullptr);
  ConfigResult config = back.readConfiguration(cfg, "wabcdefghijklmnopqrs.txt");
  std::fclose(cfg);
  EXPECT_EQ(config.loaderChoice, LOADER_FRAME);
  EXPECT_STREQ(back.data.dataFileName, "abcdefghijklmnopqrs.vec");
  EXPECT_EQ(back.data.smoothFactor, 1);
  EXPECT_EQ(back.data.tagOnH * 3600 + back.data.tagOnM * 60 + back.data.tagOnS, 9 * 3600 + 5 * 60 + 7);
  EXPECT_STREQ(g2.requests.trackName, longName);
  EXPECT_DOUBLE_EQ(back.georef.fixes()->originNorth, 47.6);
  EXPECT_DOUBLE_EQ(back.georef.fixes()->originEast, -122.3);
  EXPECT_DOUBLE_EQ(back.georef.fixes()->originTime, 10.5);
  EXPECT_TRUE(g2.record.fixesLatLon);
}

// The pair is saved together: when the track cannot be saved (a missing
// folder, a full disk at its first byte or half-way, a track file made
// read-only) the failure is named once, "WRITE TRACK" is not said, and the
// reload configuration, with the lines a researcher added to it, stays as it
// was. (The read-only case also holds when the tests run as root.)
TEST_F(TrackFilesTest, AFailedTrackSaveKeepsTheReloadConfiguration) {
  Session wp(&gui);
  wp.data.track = new Track(&gui.record, &gui.track, 0);
  wp.data.track->allocTrackMem(200);
  wp.data.nSamples = 200;
  const std::string earlierVec = "Vers2 0.500000\nNRecords 0\nthe earlier track\nEnd\n";
  const std::string earlierConfig =
      "smooth 1\nvec_file trk.vec\ntagon_hms 9 0 0\nname trk\nanimal BLUE\nfix_file gps.txt\nend\n";
  const struct {
    const char* what;
    const char* name;        // track name
    long long failFrom;      // the track file takes no byte from here (-1: no fault)
    bool readOnly;           // the earlier track file has mode 0444
    const char* reason;
  } cases[] = {
      {"no folder", "nodir/trk", -1, false, "No such file or directory"},
      {"full disk at the first byte", "trk", 0, false, "No space left on device"},
      {"full disk half-way", "trk", 6000, false, "No space left on device"},
      {"read-only track file", "trk", -1, true,
       "read-only file (its mode gives no write permission)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    boundedCopy(gui.requests.trackName, kTrackNameSize, c.name);
    const std::string vec = std::string(c.name) + ".vec";
    const std::string config = "w" + std::string(c.name) + ".txt";
    const bool here = std::string(c.name) == "trk";
    if (here) {
      ::chmod("trk.vec", 0644);
      writeFile("trk.vec", earlierVec);
      ASSERT_EQ(::chmod("trk.vec", c.readOnly ? 0444 : 0644), 0);
    }
    writeFile("wtrk.txt", earlierConfig);
    const std::string said = stderrWithWriteFault(c.failFrom >= 0 ? vec.c_str() : nullptr,
                                                  c.failFrom, [&] { wp.writeFrameTrack(); });
    EXPECT_EQ(said, "Save Track " + std::string(c.name) + "\nFAILURE to write " + vec + " : " +
                        c.reason + "\n" + config + " KEPT : the track was not saved\n");
    EXPECT_EQ(readFile("wtrk.txt"), earlierConfig);
    if (here) {
      EXPECT_EQ(readFile("trk.vec"), earlierVec);
    }
  }
}

// ---------------------------------------------------------------- wtk files

struct WtkRecord {
  double x = 500133.7, y = 4100466.2, z = -12.5;  // m
  double t = 1500000000.0;                        // s since 1970 UTC
  double a = 10.0, b = 20.0, c = 725.0;           // degrees: roll (negated), pitch, heading
};

std::string wtkRecordText(const WtkRecord& r) {
  char buf[256];
  std::snprintf(buf, sizeof buf, "<r p=\"%.3f %.3f %.3f\" t=\"%.3f\" o=\"%.3f %.3f %.3f\"/>\n", r.x,
                r.y, r.z, r.t, r.a, r.b, r.c);
  return buf;
}

// A scene whose first line and the two lines after the origin hold quotes
// that the reader must skip.
std::string wtkHeader() {
  return "<scene name=\"not the origin\">\n"
         "<origin v=\"500123.7 4100456.2 99.0\"/>\n"
         "<a v=\"1 2 3\"/>\n"
         "<b v=\"4 5 6\"/>\n";
}

class WtkTest : public TrackFilesTest {
 protected:
  ZoneGuard zone{"UTC"};
};

TEST_F(WtkTest, ReadsHeaderRecordsAndEndMark) {
  std::string text = wtkHeader();
  WtkRecord r;
  for (int i = 0; i < 5; ++i) {
    r.t = 1500000000.0 + 0.2 * i;
    r.c = i == 4 ? -10.0 : 725.0;  // the last record is not a full sample
    text += wtkRecordText(r);
  }
  text += "</Zend>\n" + wtkRecordText(r) + wtkRecordText(r);  // nothing after Z is read
  writeFile("scene.wtk", text);

  Session wp(&gui);
  wp.loadWtkData("scene.wtk");
  EXPECT_EQ(wp.data.wtkRecordCount, 5);
  EXPECT_EQ(wp.data.nSamples, 4);
  ASSERT_NE(wp.data.track, nullptr);
  EXPECT_EQ(wp.data.track->sampleCount, 5);
  EXPECT_EQ(gui.track.dataState, DATA_TRACK);
  EXPECT_EQ(gui.contents.hasFrameData, 0);
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(wp.data.track->x[i], 10.7, 1e-3);  // 500133.7 - 500123 (origin truncated)
    EXPECT_NEAR(wp.data.track->y[i], 10.2, 1e-3);  // 4100466.2 - 4100456
    EXPECT_NEAR(wp.data.track->z[i], -12.5, 1e-4);
    EXPECT_NEAR(wp.data.track->heading[i], 5.0, 1e-3);  // 725 wrapped
    EXPECT_NEAR(wp.data.track->pitch[i], 20.0, 1e-4);
    EXPECT_NEAR(wp.data.track->roll[i], -10.0, 1e-4);
  }
  EXPECT_NEAR(wp.data.track->heading[3], -10.0, 1e-3);  // the spike rule takes the -10; it stays negative
  EXPECT_EQ(wp.data.track->x[4], 0.0f);                 // the last sample keeps its zeros
  EXPECT_DOUBLE_EQ(wp.data.wtkTimes[0], 1500000000.0);
  EXPECT_DOUBLE_EQ(wp.data.wtkTimes[4], 1500000000.8);
  // Tag-on from record 0 in the local zone (UTC here): 02:40:00.
  EXPECT_EQ(wp.data.tagOnH, 2);
  EXPECT_EQ(wp.data.tagOnM, 40);
  EXPECT_EQ(wp.data.tagOnS, 0);
  EXPECT_FLOAT_EQ(gui.record.tagOnSec, 9600.0f);
  // Without a smooth key the rate stays 2 Hz; the track takes its interval.
  EXPECT_FLOAT_EQ(wp.data.track->sampleInterval, 0.5f);
  EXPECT_FLOAT_EQ(gui.record.secPerSample, 0.5f);
  EXPECT_NE(wp.georef.undoX(), nullptr);
}

TEST_F(WtkTest, EndOfFileKeepsEveryCompleteRecord) {
  std::string text = wtkHeader();
  WtkRecord r;
  for (int i = 0; i < 6; ++i) text += wtkRecordText(r);
  text += "<r p=\"1 2 3\" t=\"15000";  // cut inside a record
  writeFile("cut.wtk", text);
  Session wp(&gui);
  wp.loadWtkData("cut.wtk");
  EXPECT_EQ(wp.data.wtkRecordCount, 6);
  EXPECT_EQ(wp.data.nSamples, 5);
}

TEST_F(WtkTest, SampleCountsFollowTheSmoothFactor) {
  struct Case { int records; int smooth; float rate; int nSamples; int allocated; };
  const Case cases[] = {
      {1000, 10, 0.5f, 99, 100},
      {1000, 1, 5.0f, 999, 1000},
      {15, 10, 0.5f, 0, 1},  // fewer than two windows: no samples
      {0, 1, 5.0f, 0, 0},
  };
  for (const auto& c : cases) {
    std::string text = wtkHeader();
    WtkRecord r;
    for (int i = 0; i < c.records; ++i) {
      r.x = 500123.7 + i;
      text += wtkRecordText(r);
    }
    writeFile("n.wtk", text);
    SessionSettings g;
    Session wp(&g);
    wp.data.smoothFactor = c.smooth;
    g.record.sampleRate = c.rate;  // as the smooth key sets it
    wp.loadWtkData("n.wtk");
    EXPECT_EQ(wp.data.wtkRecordCount, c.records) << c.records << "/" << c.smooth;
    EXPECT_EQ(wp.data.nSamples, c.nSamples) << c.records << "/" << c.smooth;
    ASSERT_NE(wp.data.track, nullptr);
    EXPECT_EQ(wp.data.track->sampleCount, c.allocated) << c.records << "/" << c.smooth;
    EXPECT_FLOAT_EQ(wp.data.track->sampleInterval, 1.0f / c.rate);
    if (c.nSamples > 0) {
      EXPECT_NE(wp.data.track->x[c.nSamples - 1], 0.0f);
      EXPECT_EQ(wp.data.track->x[c.nSamples], 0.0f);
    }
  }
}

// A refused record time takes the previous record's time; leading refused
// times take the first usable one; a file without any usable time is refused.
TEST_F(WtkTest, RefusedTimesAreCarriedFromTheNeighbouringRecord) {
  const auto record = [](const char* t) {
    return std::string("<r p=\"500133.7 4100466.2 -12.5\" t=\"") + t + "\" o=\"10 20 30\"/>\n";
  };
  struct Case {
    std::vector<const char*> times;
    std::vector<double> expected;  // empty: the file is refused
  };
  const Case cases[] = {
      {{"x", "nan", "1500000000.4", "-1", "1500000000.8", "5e9"},
       {1500000000.4, 1500000000.4, 1500000000.4, 1500000000.4, 1500000000.8, 1500000000.8}},
      {{"1500000000.2", "1500000000.4", "1500000000.6"},
       {1500000000.2, 1500000000.4, 1500000000.6}},
      {{"x", "y", "inf"}, {}},
  };
  for (const Case& c : cases) {
    std::string text = wtkHeader();
    for (const char* t : c.times) text += record(t);
    writeFile("gaps.wtk", text);
    Session wp(&gui);
    StreamCapture err(2);
    wp.loadWtkData("gaps.wtk");
    const std::string said = err.finish();
    SCOPED_TRACE(said);
    if (c.expected.empty()) {
      EXPECT_NE(said.find("gaps.wtk: no usable record; the file is refused\n"), std::string::npos);
      EXPECT_EQ(wp.data.wtkRecordCount, 0);
      continue;
    }
    ASSERT_EQ(wp.data.wtkRecordCount, static_cast<int>(c.expected.size()));
    for (std::size_t i = 0; i < c.expected.size(); ++i)
      EXPECT_DOUBLE_EQ(wp.data.wtkTimes[i], c.expected[i]) << i;
  }
}

// Every way a wtk file yields no samples has the reader's own line before
// the start-up's "NO SAMPLES LOADED"; a refused file leaves no records and
// the tag-on time as it was. Records at the same time are in order.
TEST_F(WtkTest, EveryRefusalIsNamedBeforeTheStartUpEnds) {
  const auto records = [](std::vector<double> times) {
    std::string text = wtkHeader();
    WtkRecord r;
    for (double t : times) {
      r.t = t;
      text += wtkRecordText(r);
    }
    return text;
  };
  const double t0 = 1500000000.0;
  struct Case {
    const char* what;
    std::string text;
    int smooth;
    const char* message;
    int recordsKept;
  };
  const Case cases[] = {
      {"records running backwards", records({t0 + 0.8, t0 + 0.6, t0 + 0.4, t0 + 0.2, t0}), 1,
       "w.wtk: 4 records out of time order, first record 2 (time 1500000000.600 s) before "
       "record 1 (time 1500000000.800 s); the file is refused\n",
       0},
      {"one record out of a merged file",
       records({t0, t0 + 0.2, t0 + 0.2, t0 + 0.1, t0 + 0.4, t0 + 0.6}), 1,
       "w.wtk: 1 record out of time order, first record 4 (time 1500000000.100 s) before "
       "record 3 (time 1500000000.200 s); the file is refused\n",
       0},
      {"one record", records({t0}), 1,
       "w.wtk: 1 record, fewer than the 2 that smooth 1 needs; the file is refused\n", 1},
      {"too few for the smooth factor", records({t0, t0 + 1, t0 + 2, t0 + 3, t0 + 4}), 3,
       "w.wtk: 5 records, fewer than the 6 that smooth 3 needs; the file is refused\n", 5},
      {"no record", wtkHeader(), 1, "w.wtk: no record; the file is refused\n", 0},
      {"no origin", "<scene>\n<origin v=\"1 2 3", 1,
       "w.wtk: the file ends before its origin value; the file is refused\n", 0},
      {"an empty file", "", 1,
       "w.wtk: the file ends before its origin value; the file is refused\n", 0},
      {"no usable record",
       wtkHeader() +
           "<r p=\"x 2 3\" t=\"1\" o=\"1 2 3\"/>\n<r p=\"nan 2 3\" t=\"2\" o=\"1 2 3\"/>\n",
       1, "w.wtk: no usable record; the file is refused\n", 0},
      {"a bad value in records running backwards",
       wtkHeader() + "<r p=\"x 2 3\" t=\"2\" o=\"1 2 3\"/>\n<r p=\"1 2 3\" t=\"1\" o=\"1 2 3\"/>\n",
       1, "w.wtk: 1 bad value, first at record 1 (\"x\" not a number); the file is refused\n", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    writeFile("w.wtk", c.text);
    SessionSettings g;
    Session wp(&g);
    ConfigResult config;
    StreamCapture err(2);
    readConfigText(wp, "wtk_file w.wtk smooth " + std::to_string(c.smooth) + " end", &config);
    wp.data.tagOnH = 8;
    EXPECT_FALSE(wp.tryLoadDataSet(config));
    const std::string said = err.finish();
    const std::size_t line = said.find(c.message);
    ASSERT_NE(line, std::string::npos) << said;
    EXPECT_NE(said.find("NO SAMPLES LOADED FROM w.wtk\n", line), std::string::npos) << said;
    // A refused file's values are never named as carried.
    EXPECT_EQ(said.find("carried"), std::string::npos) << said;
    EXPECT_EQ(wp.data.nSamples, 0);
    EXPECT_EQ(wp.data.wtkRecordCount, c.recordsKept);
    if (c.recordsKept == 0) {
      EXPECT_EQ(wp.data.tagOnH, 8);
    }
  }

  // Records at the same time, and times that only rise, load.
  writeFile("w.wtk", records({t0, t0, t0 + 0.2, t0 + 0.2, t0 + 0.4}));
  Session wp(&gui);
  StreamCapture err(2);
  wp.loadWtkData("w.wtk");
  const std::string said = err.finish();
  EXPECT_EQ(wp.data.nSamples, 4);
  EXPECT_EQ(said.find("refused"), std::string::npos) << said;
}

TEST_F(WtkTest, RollOffsetOnlyForTheExactDataSetName) {
  std::string text = wtkHeader();
  for (int i = 0; i < 3; ++i) text += wtkRecordText(WtkRecord());
  writeFile("mn06_189b.wtk", text);
  struct Case { const char* name; float roll; };
  const Case cases[] = {{"mn06_189b.wtk", 15.0f}, {"./mn06_189b.wtk", -10.0f}};
  for (const auto& c : cases) {
    SessionSettings g;
    Session wp(&g);
    wp.loadWtkData(c.name);
    ASSERT_EQ(wp.data.nSamples, 2) << c.name;
    EXPECT_NEAR(wp.data.track->roll[0], c.roll, 1e-4) << c.name;
  }
}

TEST_F(WtkTest, LongQuotedValuesAreCutAndSkipped) {
  std::string text = wtkHeader();
  for (int i = 0; i < 3; ++i) {
    text += "<r p=\"500133.7 4100466.2 -12.5 and then a long tail of words that goes on\" "
            "t=\"1500000000.00000000000000000000000000000000000000000000\" o=\"10 20 30\"/>\n";
  }
  writeFile("long.wtk", text);
  Session wp(&gui);
  wp.loadWtkData("long.wtk");
  ASSERT_EQ(wp.data.wtkRecordCount, 3);
  EXPECT_NEAR(wp.data.track->x[0], 10.7, 1e-3);
  EXPECT_NEAR(wp.data.track->heading[0], 30.0, 1e-4);
  EXPECT_DOUBLE_EQ(wp.data.wtkTimes[2], 1500000000.0);
}

TEST_F(WtkTest, StopsAtTheRecordCapacity) {
  std::string text = wtkHeader();
  text.reserve(static_cast<std::size_t>(kWtkMaxRecords + 1) * 36);
  for (int i = 0; i <= kWtkMaxRecords; ++i) text += "<r p=\"1 2 3\" t=\"5\" o=\"0 0 9\"/>\n";
  writeFile("big.wtk", text);
  Session wp(&gui);
  wp.loadWtkData("big.wtk");
  EXPECT_EQ(wp.data.wtkRecordCount, kWtkMaxRecords);
  EXPECT_EQ(wp.data.nSamples, kWtkMaxRecords - 1);
}

TEST_F(WtkTest, UnreadableFileGivesAnEmptyTrack) {
  Session wp(&gui);
  wp.data.tagOnH = 8;
  StreamCapture err(2);
  wp.loadWtkData("missing.wtk");
  EXPECT_NE(err.finish().find("FAILURE to open missing.wtk\n"), std::string::npos);
  EXPECT_EQ(wp.data.nSamples, 0);
  EXPECT_EQ(wp.data.wtkRecordCount, 0);
  ASSERT_NE(wp.data.track, nullptr);
  EXPECT_EQ(wp.data.track->sampleCount, 0);
  EXPECT_EQ(wp.data.tagOnH, 8);
}

TEST(TimeConvertTest, LocalClockTimeOfUnixTimes) {
  struct Case { const char* zone; double seconds; int h, m, s; const char* text; };
  const Case cases[] = {
      {"UTC", 1500000000.9, 2, 40, 0, "02:40:00"},
      {"XST-2", 1500000000.0, 4, 40, 0, "04:40:00"},  // the local zone decides
      {"UTC", -1.5, 23, 59, 59, "23:59:59"},           // truncated toward zero
      {"UTC", NAN, 0, 0, 0, "00:00:00"},               // no time at all
      {"UTC", 1.0e300, 0, 0, 0, "00:00:00"},
  };
  for (const auto& c : cases) {
    ZoneGuard zone(c.zone);
    int h = -1, m = -1, s = -1;
    char text[kClockTextSize] = {};
    timeConvert::convert(c.seconds, h, m, s, text);
    EXPECT_EQ(h, c.h) << c.seconds;
    EXPECT_EQ(m, c.m) << c.seconds;
    EXPECT_EQ(s, c.s) << c.seconds;
    EXPECT_STREQ(text, c.text) << c.seconds;
  }
}

// ------------------------------------------------ speed from sound, GIS table

TEST_F(TrackFilesTest, SpeedFromSoundFillsWhatTheFileHolds) {
  struct Case { const char* text; float want[5]; };
  const Case cases[] = {
      {"1.5\n2.5\n", {1.5f, 2.5f, -0.1f, -0.1f, -0.1f}},
      {"1 2 3 4 5 6 7\n", {1, 2, 3, 4, 5}},
      // A word, a value that is no speed, and the no-value marker itself.
      {"1.0 x 3.0 -0.100 75 nan\n", {1.0f, -0.1f, 3.0f, -0.1f, -0.1f}},
      // A value that rounds to the marker is stored as the marker exactly.
      {"-0.1000001 2\n", {-0.1f, 2.0f, -0.1f, -0.1f, -0.1f}},
  };
  for (const auto& c : cases) {
    writeFile("SpdFromSnd.txt", c.text);
    Track t(&gui.record, &gui.track, 0);
    t.allocTrackMem(5);
    loadSoundSpeeds(t, "SpdFromSnd.txt");
    for (int i = 0; i < 5; ++i) EXPECT_FLOAT_EQ(t.soundSpeed[i], c.want[i]) << c.text << i;
  }
  Track t(&gui.record, &gui.track, 0);
  t.allocTrackMem(5);
  StreamCapture err(2);
  loadSoundSpeeds(t, "none.txt");
  EXPECT_NE(
      err.finish().find("Cannot read speed from sound file : none.txt\nnone.txt: No such file "
                        "or directory\n"),
      std::string::npos);
  EXPECT_FLOAT_EQ(t.soundSpeed[0], -0.1f);
}

TEST_F(TrackFilesTest, GisTableHasOneRowPerFiveSeconds) {
  Track t(&gui.record, &gui.track, 0);
  t.allocTrackMem(12);
  for (int i = 0; i < 12; ++i) {
    t.x[i] = static_cast<float>(i);
    t.y[i] = static_cast<float>(2 * i);
    t.z[i] = static_cast<float>(-i);
  }
  gui.record.secPerSample = 1.0f;
  gui.record.tagOnHours = 10.5f;
  Fixes fixes(&gui.record);
  fixes.originEast = 1000.0;
  fixes.originNorth = 2000.0;
  printGis(t, &fixes, 12);
  EXPECT_EQ(readFile("Track_5sec.txt"),
            "ID \tUTM_E \tUTM_N \tDEPTH\tHMS \tIN_DV\n"
            "0 \t 1000.00 \t 2000.00 \t0.000000\t10:30:0 \t0 \n"
            "1 \t 1005.00 \t 2010.00 \t-5.000000\t10:30:5 \t1 \n"
            "2 \t 1010.00 \t 2020.00 \t-10.000000\t10:30:10 \t1 \n");
}

}  // namespace

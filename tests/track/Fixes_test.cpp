// The fix-file reader: time kinds, geographic and metric fixes, the origin
// rule, sample mapping and files that are missing or malformed.
#include "Fixes.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "SessionSettings.h"
#include "TempDirTest.h"
#include "constants.h"

namespace {

class FixesTest : public TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    gui.record.tagOnSec = 10 * 3600.0f;  // tag-on 10:00:00
    gui.record.sampleRate = 2.0f;        // Hz
  }
  SessionSettings gui;
};

// The same three fixes in each of the four forms: 10:15:00, 10:30:00 and
// 09:45:00 (before tag-on); the second fix lies 0.001 degrees (or 12.5 m)
// north, the third 0.001 degrees east (or 10 m west) of the first. The third
// is the earliest: it is sorted first and becomes the origin.
TEST_F(FixesTest, AllFourFormsGiveTheSameSamplesAndMetres) {
  const double eastOf1mdeg = 0.001 * std::cos(60.0 * kPi / 180.0) * kMetresPerDegreeLat;  // 55.556 m
  struct Case {
    const char* name;
    const char* text;
    bool latLon;
    double north1, east2;  // m
  };
  const Case cases[] = {
      {"HMS lat/lon",
       "HMS 3\nTIME LAT LON\n10:15:00 60.0 -122.3\n10:30:00 60.001 -122.3\n09:45:00 60.0 -122.299\n",
       true, 111.11111, eastOf1mdeg},
      {"decimal lat/lon",
       "DEC 3\nTIME LAT LON\n10.25 60.0 -122.3\n10.5 60.001 -122.3\n9.75 60.0 -122.299\n", true,
       111.11111, eastOf1mdeg},
      {"HMS metres",
       "HMS 3\nTIME NORTH EAST\n10:15:00 5000.0 3000.0\n10:30:00 5012.5 3000.0\n"
       "09:45:00 5000.0 2990.0\n",
       false, 12.5, -10.0},
      {"decimal metres",
       "DEC 3\nTIME NORTH EAST\n10.25 5000.0 3000.0\n10.5 5012.5 3000.0\n9.75 5000.0 2990.0\n",
       false, 12.5, -10.0},
  };
  for (const auto& c : cases) {
    writeFile("fix.txt", c.text);
    SessionSettings g;
    g.record.tagOnSec = gui.record.tagOnSec;
    g.record.sampleRate = gui.record.sampleRate;
    Fixes fixes(&g.record);
    // A lat_lon_t origin of the configuration is replaced by the first fix.
    fixes.originNorth = 1.0;
    fixes.originEast = 2.0;
    fixes.originTime = 3.0;
    StreamCapture err(2);
    fixes.Load("fix.txt");
    const std::string log = err.finish();
    ASSERT_EQ(fixes.fixCount, 3) << c.name;
    EXPECT_NE(log.find("fix.txt: 1 fix out of time order; the fixes are sorted by time\n"),
              std::string::npos)
        << c.name;
    EXPECT_EQ(g.record.fixesLatLon, c.latLon) << c.name;
    EXPECT_DOUBLE_EQ(fixes.originTime, 9.75) << c.name;
    EXPECT_DOUBLE_EQ(fixes.originNorth, c.latLon ? 60.0 : 5000.0) << c.name;
    EXPECT_DOUBLE_EQ(fixes.originEast, c.latLon ? -122.299 : 2990.0) << c.name;
    EXPECT_EQ(fixes.fixEast[0], 0.0) << c.name;
    EXPECT_EQ(fixes.fixNorth[0], 0.0) << c.name;
    // 10:15 lies west (or east) of the origin, 10:30 north of 10:15.
    EXPECT_NEAR(fixes.fixEast[1], -c.east2, 1e-3) << c.name;
    EXPECT_NEAR(fixes.fixNorth[1], 0.0, 1e-9) << c.name;
    EXPECT_NEAR(fixes.fixEast[2], -c.east2, 1e-3) << c.name;
    EXPECT_NEAR(fixes.fixNorth[2], c.north1, 1e-3) << c.name;
    // (t * 3600 - tagOnSec) * sampleRate, truncated; negative before tag-on.
    EXPECT_EQ(fixes.fixSample[0], -1800) << c.name;
    EXPECT_EQ(fixes.fixSample[1], 1800) << c.name;
    EXPECT_EQ(fixes.fixSample[2], 3600) << c.name;
  }
}

// Fixes come out in time order, one per time, whatever the order and the
// repeats of the file (merged GPS files): the same fixes, origin and samples
// as the clean file, with one line for each repair.
TEST_F(FixesTest, FixesAreSortedAndRepeatedTimesDropped) {
  const char* clean = "DEC 4\nT N E\n10.0 100 200\n10.25 110 190\n10.5 130 170\n10.75 160 140\n";
  struct Case {
    const char* what;
    const char* text;
    const char* sorted;    // the sorting line, or nullptr for none
    const char* dropped;   // the dropping line, or nullptr for none
  };
  const Case cases[] = {
      {"clean", clean, nullptr, nullptr},
      {"reversed", "DEC 4\nT N E\n10.75 160 140\n10.5 130 170\n10.25 110 190\n10.0 100 200\n",
       "fix.txt: 3 fixes out of time order; the fixes are sorted by time\n", nullptr},
      {"one late row", "DEC 4\nT N E\n10.0 100 200\n10.5 130 170\n10.75 160 140\n10.25 110 190\n",
       "fix.txt: 1 fix out of time order; the fixes are sorted by time\n", nullptr},
      // The first row of a time is kept, wherever the others stand.
      {"repeats",
       "DEC 6\nT N E\n10.0 100 200\n10.25 110 190\n10.25 999 999\n10.5 130 170\n10.75 160 140\n"
       "10.75 0 0\n",
       nullptr,
       "fix.txt: 2 fixes at the same time as the fix before; each dropped, the first kept\n"},
      {"repeats out of order",
       "DEC 6\nT N E\n10.5 130 170\n10.0 100 200\n10.75 160 140\n10.0 5 5\n10.25 110 190\n"
       "10.5 7 7\n",
       "fix.txt: 4 fixes out of time order; the fixes are sorted by time\n",
       "fix.txt: 2 fixes at the same time as the fix before; each dropped, the first kept\n"},
      {"clock times",
       "HMS 4\nT N E\n10:45:00 160 140\n10:00:00 100 200\n10:15:00 110 190\n10:30:00 130 170\n",
       "fix.txt: 3 fixes out of time order; the fixes are sorted by time\n", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    writeFile("fix.txt", c.text);
    Fixes fixes(&gui.record);
    StreamCapture err(2);
    fixes.Load("fix.txt");
    const std::string log = err.finish();
    ASSERT_EQ(fixes.fixCount, 4) << log;
    EXPECT_DOUBLE_EQ(fixes.originNorth, 100.0);
    EXPECT_DOUBLE_EQ(fixes.originEast, 200.0);
    EXPECT_DOUBLE_EQ(fixes.originTime, 10.0);
    const int samples[4] = {0, 1800, 3600, 5400};  // 15 minutes apart at 2 Hz
    const double north[4] = {0, 10, 30, 60}, east[4] = {0, -10, -30, -60};
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(fixes.fixSample[i], samples[i]) << i;
      EXPECT_DOUBLE_EQ(fixes.fixNorth[i], north[i]) << i;
      EXPECT_DOUBLE_EQ(fixes.fixEast[i], east[i]) << i;
    }
    EXPECT_EQ(log.find("out of time order") != std::string::npos, c.sorted != nullptr) << log;
    if (c.sorted) {
      EXPECT_NE(log.find(c.sorted), std::string::npos) << log;
    }
    EXPECT_EQ(log.find("at the same time") != std::string::npos, c.dropped != nullptr) << log;
    if (c.dropped) {
      EXPECT_NE(log.find(c.dropped), std::string::npos) << log;
    }
    // The fix lines come in time order, the count is that of the fixes kept.
    EXPECT_NE(log.find("3 10.75   -60 60          Trk_Index 5400\n4 fixes read from fix.txt\n"),
              std::string::npos)
        << log;
  }
}

TEST_F(FixesTest, ClockTimesWithSecondsMapToSamples) {
  writeFile("fix.txt", "HMS 2\nTIME NORTH EAST\n09:30:15 0 0\n10:00:30 0 0\n");
  Fixes fixes(&gui.record);
  fixes.Load("fix.txt");
  ASSERT_EQ(fixes.fixCount, 2);
  EXPECT_NEAR(fixes.originTime, 9.5041666667, 1e-9);
  EXPECT_EQ(fixes.fixSample[1], 60);
}

// Clock times run on past midnight: a time more than 12 h earlier than the
// one before it, or a first time more than 12 h before tag-on, is on the
// next day (named once per file); a time written past 24 h needs nothing;
// only what is truly out of order is sorted.
TEST_F(FixesTest, ClockTimesRunOnPastMidnight) {
  struct Case {
    const char* what;
    const char* tagOn;  // hh:mm:ss
    const char* text;
    std::vector<int> samples;  // at 2 Hz, in time order
    double originTime;         // h
    const char* dayLine;       // the line naming the next day, or nullptr
    const char* sortLine;      // the sorting line, or nullptr
  };
  const Case cases[] = {
      {"one midnight",
       "23:59:00",
       "HMS 3\nT N E\n23:59:30 0 0\n00:01:30 0 0\n00:02:00 0 0\n",
       {60, 300, 360},
       23.991666666666667,
       "fix.txt: 1 midnight crossing in the fix times, the first at line 4 (00:01:30 after "
       "23:59:30); each time after a crossing is taken on the next day\n",
       nullptr},
      {"two midnights",
       "22:00:00",
       "HMS 5\nT N E\n23:00:00 0 0\n01:00:00 0 0\n12:00:00 0 0\n23:30:00 0 0\n02:00:00 0 0\n",
       {7200, 21600, 100800, 183600, 201600},
       23.0,
       "fix.txt: 2 midnight crossings in the fix times, the first at line 4 (01:00:00 after "
       "23:00:00)",
       nullptr},
      {"tag-on before midnight",
       "23:50:00",
       "HMS 2\nT N E\n00:10:00 0 0\n00:20:00 0 0\n",
       {2400, 3600},
       24.0 + 10.0 / 60.0,
       "fix.txt: the first fix time 00:10:00 is more than 12 h before tag-on 23:50:00; it and the "
       "times after it are taken on the next day\n",
       nullptr},
      {"written past 24 h",
       "23:59:00",
       "HMS 3\nT N E\n23:59:30 0 0\n24:01:30 0 0\n24:02:00 0 0\n",
       {60, 300, 360},
       23.991666666666667,
       nullptr,
       nullptr},
      {"out of order after midnight",
       "23:00:00",
       "HMS 3\nT N E\n23:30:00 0 0\n00:30:00 0 0\n00:10:00 0 0\n",
       {3600, 8400, 10800},
       23.5,
       "1 midnight crossing",
       "fix.txt: 1 fix out of time order; the fixes are sorted by time\n"},
      {"decimal hours",
       "23:00:00",
       "DEC 3\nT N E\n23.5 0 0\n0.5 0 0\n1 0 0\n",
       {3600, 10800, 14400},
       23.5,
       "fix.txt: 1 midnight crossing in the fix times, the first at line 4 (0.5 after 23.5)",
       nullptr},
      {"before tag-on the same day",
       "10:00:00",
       "HMS 2\nT N E\n09:45:00 0 0\n10:15:00 0 0\n",
       {-1800, 1800},
       9.75,
       nullptr,
       nullptr},
      // A step back of 6 to 12 hours is a time out of order on the same day,
      // not a midnight: only more than 12 hours earlier is the next day.
      {"eight hours back is out of order",
       "08:00:00",
       "HMS 3\nT N E\n18:00:00 0 0\n10:00:00 0 0\n20:00:00 0 0\n",
       {14400, 72000, 86400},
       10.0,
       nullptr,
       "fix.txt: 1 fix out of time order; the fixes are sorted by time\n"},
      {"eleven and a half hours back is out of order",
       "08:00:00",
       "HMS 2\nT N E\n20:00:00 0 0\n08:30:00 0 0\n",
       {3600, 86400},
       8.5,
       nullptr,
       "fix.txt: 1 fix out of time order; the fixes are sorted by time\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    int h = 0, m = 0, sec = 0;
    ASSERT_EQ(std::sscanf(c.tagOn, "%d:%d:%d", &h, &m, &sec), 3);
    SessionSettings g;
    g.record.tagOnSec = static_cast<float>(h * 3600 + m * 60 + sec);
    g.record.sampleRate = 2.0f;
    writeFile("fix.txt", c.text);
    Fixes fixes(&g.record);
    StreamCapture err(2);
    fixes.Load("fix.txt");
    const std::string log = err.finish();
    ASSERT_EQ(fixes.fixCount, static_cast<int>(c.samples.size())) << log;
    for (int i = 0; i < fixes.fixCount; ++i) EXPECT_EQ(fixes.fixSample[i], c.samples[i]) << i;
    EXPECT_NEAR(fixes.originTime, c.originTime, 1e-9);
    EXPECT_EQ(
        log.find("midnight") != std::string::npos || log.find("next day") != std::string::npos,
        c.dayLine != nullptr)
        << log;
    if (c.dayLine) {
      EXPECT_NE(log.find(c.dayLine), std::string::npos) << log;
    }
    EXPECT_EQ(log.find("out of time order") != std::string::npos, c.sortLine != nullptr) << log;
    if (c.sortLine) {
      EXPECT_NE(log.find(c.sortLine), std::string::npos) << log;
    }
  }
}

// Seconds keep their fraction, so a fix lands on its own sample (5 Hz).
TEST_F(FixesTest, ClockSecondsKeepTheirFraction) {
  gui.record.sampleRate = 5.0f;
  writeFile("fix.txt",
            "HMS 5\nT N E\n10:02:30.8 0 0\n10:02:31.19 0 0\n10:03:59.95 0 0\n10:04:60.0 0 0\n"
            "10:05:00.4 0 0\n");
  Fixes fixes(&gui.record);
  StreamCapture err(2);
  fixes.Load("fix.txt");
  const std::string log = err.finish();
  ASSERT_EQ(fixes.fixCount, 4) << log;
  EXPECT_EQ(fixes.fixSample[0], 754);   // 150.8 s
  EXPECT_EQ(fixes.fixSample[1], 755);   // 151.19 s
  EXPECT_EQ(fixes.fixSample[2], 1199);  // 239.95 s
  EXPECT_EQ(fixes.fixSample[3], 1502);  // 300.4 s
  EXPECT_NEAR(fixes.originTime, 10.0 + 150.8 / 3600.0, 1e-12);
  // 60 seconds is no clock time.
  EXPECT_NE(log.find("fix.txt: 1 bad value, first at line 6 (\"10:04:60.0\" out of range)"),
            std::string::npos)
      << log;
}

// A fix on a sample's own time lands on that sample, also when its seconds
// have a fraction that binary cannot hold exactly; times between samples
// still fall in the sample they follow. Every tenth of a second over an hour
// at 5 Hz.
TEST_F(FixesTest, FixTimesOnASampleLandOnIt) {
  gui.record.sampleRate = 5.0f;
  std::string text = "HMS 35999\nT N E\n";
  for (int tenth = 1; tenth < 36000; ++tenth) {
    char line[48];
    std::snprintf(line, sizeof line, "10:%02d:%02d.%d 0 0\n", tenth / 600, (tenth / 10) % 60,
                  tenth % 10);
    text += line;
  }
  writeFile("fix.txt", text);
  Fixes fixes(&gui.record);
  StreamCapture err(2);
  fixes.Load("fix.txt");
  err.finish();
  ASSERT_EQ(fixes.fixCount, 35999);
  for (int k = 0; k < fixes.fixCount; ++k) {
    const int tenth = k + 1;
    ASSERT_EQ(fixes.fixSample[k], tenth / 2) << "10:" << tenth / 600 << ":" << (tenth / 10) % 60 << "."
                                             << tenth % 10;
  }
}

// Fixes before tag-on and after the track's end are counted when the fixes load.
TEST_F(FixesTest, FixesOutsideTheTrackAreCountedAtLoad) {
  writeFile("fix.txt",
            "HMS 5\nT N E\n09:59:00 0 0\n09:59:30 0 0\n10:01:00 0 0\n10:04:59 0 0\n"
            "10:05:00 0 0\n");
  for (int samples : {600, 601, -1}) {
    Fixes fixes(&gui.record);
    StreamCapture err(2);
    fixes.Load("fix.txt", samples);
    const std::string log = err.finish();
    ASSERT_EQ(fixes.fixCount, 5);
    const bool named = log.find("outside the track") != std::string::npos;
    if (samples == 600) {
      // 10:05:00 is sample 600, one past the end.
      EXPECT_NE(log.find("fix.txt: 3 of 5 fixes outside the track, 2 before tag-on and 1 after "
                         "its end (sample 600); the georeferencing does not use them\n"),
                std::string::npos)
          << log;
    } else if (samples == 601) {
      EXPECT_NE(log.find("fix.txt: 2 of 5 fixes outside the track, 2 before tag-on and 0 after"),
                std::string::npos)
          << log;
    } else {
      EXPECT_FALSE(named) << log;  // no track length given: nothing to compare with
    }
  }
}

// Only exactly "LAT" as the second column word makes the fixes geographic.
TEST_F(FixesTest, SecondColumnWordOtherThanLatMeansMetres) {
  for (const char* word : {"LON", "lat", "Lat", "LATITUDE"}) {
    writeFile("fix.txt", std::string("DEC 2\nTIME ") + word + " X\n10.0 60.0 5.0\n10.1 60.5 5.5\n");
    SessionSettings g;
    Fixes fixes(&g.record);
    fixes.Load("fix.txt");
    ASSERT_EQ(fixes.fixCount, 2) << word;
    EXPECT_FALSE(g.record.fixesLatLon) << word;
    EXPECT_DOUBLE_EQ(fixes.fixNorth[1], 0.5) << word;
    EXPECT_DOUBLE_EQ(fixes.fixEast[1], 0.5) << word;
  }
}

TEST_F(FixesTest, MissingFileKeepsTheOrigin) {
  Fixes fixes(&gui.record);
  fixes.originNorth = 47.6;
  fixes.originEast = -122.3;
  StreamCapture err(2);
  fixes.Load("nofix.txt");
  EXPECT_NE(err.finish().find("FAILURE to open nofix.txt\nnofix.txt: No such file or directory\n"),
            std::string::npos);
  EXPECT_EQ(fixes.fixCount, 0);
  EXPECT_DOUBLE_EQ(fixes.originNorth, 47.6);
  EXPECT_DOUBLE_EQ(fixes.originEast, -122.3);
}

// A file name from the configuration is quoted with its bytes that are not
// printable shown as \xNN: in the failure line, its reason line and the
// reader's own lines (here Windows-1252 quotes and an escape byte).
TEST_F(FixesTest, FileNamesAreShownEscaped) {
  Fixes missing(&gui.record);
  StreamCapture err(2);
  missing.Load("\x93s_fix.txt\x94");
  EXPECT_EQ(err.finish(),
            "FAILURE to open \\x93s_fix.txt\\x94\n\\x93s_fix.txt\\x94: No such file or directory\n");

  writeFile("fix\x1b.txt", "HMS 2\nT N E\n10:00:00 0 0\nnan 0 0\n10:01:00 0 0\n");
  Fixes fixes(&gui.record);
  StreamCapture err2(2);
  fixes.Load("fix\x1b.txt");
  const std::string log = err2.finish();
  EXPECT_NE(log.find("fix\\x1B.txt: 1 bad value, first at line 4"), std::string::npos) << log;
  EXPECT_NE(log.find("fix\\x1B.txt: 3 fix rows in the file"), std::string::npos) << log;
  EXPECT_NE(log.find("1 fixes read from fix\\x1B.txt\n"), std::string::npos) << log;
  for (char c : log) EXPECT_TRUE(c == '\n' || static_cast<unsigned char>(c) >= 0x20) << log;
}

// Counts and words from the file are bounded: a count larger than the file
// can hold, over-long words and tokens, rows that end early. A count that is
// not a whole number refuses the file; a row with a value that is not wholly
// a finite number, or out of range, is dropped and the rest are read.
TEST_F(FixesTest, MalformedFilesAreReadSafely) {
  struct Case {
    const char* what;
    const char* text;
    int count;
    int sample1;  // fixSample[1] when there is a second fix
    const char* message;
  };
  const Case cases[] = {
      {"count beyond the file", "HMS 100000000\nTIME N E\n10:00:00 0 0\n10:00:30 0 0\n", 2, 60,
       "fix.txt: 2 of 100000000 fixes read (the file ends early)\n2 fixes read from fix.txt\n"},
      {"negative count", "HMS -4\nTIME N E\n10:00:00 0 0\n", 0, 0,
       "fix.txt: the fix count at line 1 is not a whole number of fixes; no fixes read\n"},
      {"count not a number", "HMS 3x\nTIME N E\n10:00:00 0 0\n", 0, 0,
       "is not a whole number of fixes"},
      {"empty file", "", 0, 0, "fix.txt: the file holds no fix count; no fixes read\n"},
      {"long words and time token",
       "HMSXXXXXXXXXXXXXXXXXXXXXXX 2\nTIMEXXXXXXXXXXXXXXXXXXXX LATXXXXXXXXXXXX EASTXXXXXXXXXXXXX\n"
       "10.0 0 0\n10.00833000000000000000000 0 0\n",
       2, 59, "2 fixes read from fix.txt\n"},
      {"long clock token", "HMS 2\nT N E\n10:00:00 0 0\n10:00:30.000000000000000000 0 0\n", 2, 60,
       "2 fixes read from fix.txt\n"},
      {"clock token longer than any clock time",
       "HMS 2\nT N E\n10:00:00 0 0\n"
       "10:00:30.000000000000000000000000000000000000000000000000000000000001abc 0 0\n",
       1, 0, "fix.txt: 1 bad value, first at line 4"},
      {"metric fixes outside the grid",
       "DEC 4\nT N E\n10 100 100\n10.1 -5 0\n10.2 0 1000001\n10.5 10000000 1000000\n", 2, 3600,
       "fix.txt: 2 bad values, first at line 4 (\"-5\" out of range)"},
      {"row cut short", "HMS 3\nT N E\n10:00:00 0 0\n10:00:30 0 0\n10:01:00 5\n", 2, 60,
       "fix.txt: 2 of 3 fixes read"},
      {"rows beyond the count", "HMS 2\nT N E\n10:00:00 0 0\n10:00:30 0 0\n10:01:00 0 0\n", 2, 60,
       "fix.txt: 3 fix rows in the file, the count declares 2; those beyond it are not read\n"
       "2 fixes read from fix.txt\n"},
      {"bad rows dropped", "DEC 5\nT N E\n10 0 0\n1e300 0 0\nnan 0 0\n10.01 1,5 0\n10.0125 0 0\n",
       2, 90,
       "fix.txt: 3 bad values, first at line 4 (\"1e300\" out of range); each fix dropped\n"
       "2 fixes read from fix.txt\n"},
      {"clock parts out of range", "HMS 3\nT N E\n10:00:00 0 0\n10:61:00 0 0\n10:00:30 0 0\n", 2,
       60, "fix.txt: 1 bad value, first at line 4 (\"10:61:00\" out of range)"},
      {"nothing usable", "DEC 1\nT N E\nx 0 0\n", 0, 0,
       "0 fixes read from fix.txt\nfix.txt: no usable fixes\n"},
  };
  for (const auto& c : cases) {
    writeFile("fix.txt", c.text);
    SessionSettings g;
    g.record.tagOnSec = 36000.0f;
    g.record.sampleRate = 2.0f;
    Fixes fixes(&g.record);
    StreamCapture err(2);
    fixes.Load("fix.txt");
    const std::string log = err.finish();
    EXPECT_EQ(fixes.fixCount, c.count) << c.what;
    EXPECT_FALSE(g.record.fixesLatLon) << c.what;
    EXPECT_NE(log.find(c.message), std::string::npos) << c.what << "\n" << log;
    // Success is said only of a file whose count was taken.
    const std::string said = c.message;
    const bool refused = said.find("no fixes read") != std::string::npos ||
                         said.find("not a whole number") != std::string::npos;
    EXPECT_EQ(log.find("FIX FILE SUCCESS \n") != std::string::npos, !refused) << c.what;
    if (c.count > 1) {
      EXPECT_EQ(fixes.fixSample[1], c.sample1) << c.what;
    }
  }

  // Geographic positions outside the latitude and longitude ranges.
  writeFile("geo.txt", "DEC 3\nT LAT LON\n10 95 0\n10 45 -181\n10 45 -81\n");
  Fixes fixes(&gui.record);
  StreamCapture err(2);
  fixes.Load("geo.txt");
  EXPECT_NE(err.finish().find("geo.txt: 2 bad values, first at line 3 (\"95\" out of range)"),
            std::string::npos);
  EXPECT_EQ(fixes.fixCount, 1);
  EXPECT_DOUBLE_EQ(fixes.originNorth, 45.0);

  // A folder is named as one.
  ASSERT_EQ(mkdir("folder.txt", 0700), 0);
  StreamCapture err2(2);
  fixes.Load("folder.txt");
  EXPECT_EQ(err2.finish(), "FAILURE to open folder.txt\nfolder.txt: is a folder, not a file\n");
}

}  // namespace

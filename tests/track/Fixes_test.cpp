// The fix-file reader: time kinds, geographic and metric fixes, the origin
// rule, sample mapping and files that are missing or malformed.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "Fixes.h"
#include "GUIstruct.h"
#include "TempDirTest.h"
#include "constants.h"

namespace {

class FixesTest : public TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    gui.tagOnSec = 10 * 3600.0f;  // tag-on 10:00:00
    gui.sampleRate = 2.0f;        // Hz
  }
  GUIstruct gui;
};

// The same three fixes in each of the four forms: 10:15:00, 10:30:00 and
// 09:45:00 (before tag-on); the second fix lies 0.001 degrees (or 12.5 m)
// north, the third 0.001 degrees east (or 10 m west) of the first.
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
    GUIstruct g;
    g.tagOnSec = gui.tagOnSec;
    g.sampleRate = gui.sampleRate;
    Fixes fixes(&g);
    // A lat_lon_t origin of the configuration is replaced by the first fix.
    fixes.originNorth = 1.0;
    fixes.originEast = 2.0;
    fixes.originTime = 3.0;
    fixes.Load("fix.txt");
    ASSERT_EQ(fixes.fixCount, 3) << c.name;
    EXPECT_EQ(g.fixesLatLon, c.latLon) << c.name;
    EXPECT_DOUBLE_EQ(fixes.originTime, 10.25) << c.name;
    EXPECT_DOUBLE_EQ(fixes.originNorth, c.latLon ? 60.0 : 5000.0) << c.name;
    EXPECT_DOUBLE_EQ(fixes.originEast, c.latLon ? -122.3 : 3000.0) << c.name;
    EXPECT_EQ(fixes.fixEast[0], 0.0) << c.name;
    EXPECT_EQ(fixes.fixNorth[0], 0.0) << c.name;
    EXPECT_NEAR(fixes.fixNorth[1], c.north1, 1e-3) << c.name;
    EXPECT_NEAR(fixes.fixEast[1], 0.0, 1e-9) << c.name;
    EXPECT_NEAR(fixes.fixEast[2], c.east2, 1e-3) << c.name;
    EXPECT_NEAR(fixes.fixNorth[2], 0.0, 1e-9) << c.name;
    // (t * 3600 - tagOnSec) * sampleRate, truncated; negative before tag-on.
    EXPECT_EQ(fixes.fixSample[0], 1800) << c.name;
    EXPECT_EQ(fixes.fixSample[1], 3600) << c.name;
    EXPECT_EQ(fixes.fixSample[2], -1800) << c.name;
  }
}

TEST_F(FixesTest, ClockTimesWithSecondsMapToSamples) {
  writeFile("fix.txt", "HMS 2\nTIME NORTH EAST\n09:30:15 0 0\n10:00:30 0 0\n");
  Fixes fixes(&gui);
  fixes.Load("fix.txt");
  ASSERT_EQ(fixes.fixCount, 2);
  EXPECT_NEAR(fixes.originTime, 9.5041666667, 1e-9);
  EXPECT_EQ(fixes.fixSample[1], 60);
}

// Only exactly "LAT" as the second column word makes the fixes geographic.
TEST_F(FixesTest, SecondColumnWordOtherThanLatMeansMetres) {
  for (const char* word : {"LON", "lat", "Lat", "LATITUDE"}) {
    writeFile("fix.txt", std::string("DEC 2\nTIME ") + word + " X\n10.0 60.0 5.0\n10.1 60.5 5.5\n");
    GUIstruct g;
    Fixes fixes(&g);
    fixes.Load("fix.txt");
    ASSERT_EQ(fixes.fixCount, 2) << word;
    EXPECT_FALSE(g.fixesLatLon) << word;
    EXPECT_DOUBLE_EQ(fixes.fixNorth[1], 0.5) << word;
    EXPECT_DOUBLE_EQ(fixes.fixEast[1], 0.5) << word;
  }
}

TEST_F(FixesTest, MissingFileKeepsTheOrigin) {
  Fixes fixes(&gui);
  fixes.originNorth = 47.6;
  fixes.originEast = -122.3;
  StreamCapture err(2);
  fixes.Load("nofix.txt");
  EXPECT_NE(err.finish().find("FAILURE to open nofix.txt\n"), std::string::npos);
  EXPECT_EQ(fixes.fixCount, 0);
  EXPECT_DOUBLE_EQ(fixes.originNorth, 47.6);
  EXPECT_DOUBLE_EQ(fixes.originEast, -122.3);
}

// Counts and words from the file are bounded: a count larger than the file
// can hold, a negative count, over-long words and tokens, rows that end early
// and times far outside any day.
TEST_F(FixesTest, MalformedFilesAreReadSafely) {
  struct Case {
    const char* what;
    const char* text;
    int count;
    int sample1;  // fixSample[1] when there is a second fix
  };
  const Case cases[] = {
      {"count beyond the file", "HMS 100000000\nTIME N E\n10:00:00 0 0\n10:00:30 0 0\n", 2, 60},
      {"negative count", "HMS -4\nTIME N E\n10:00:00 0 0\n", 0, 0},
      {"long words and time token",
       "HMSXXXXXXXXXXXXXXXXXXXXXXX 2\nTIMEXXXXXXXXXXXXXXXXXXXX LATXXXXXXXXXXXX EASTXXXXXXXXXXXXX\n"
       "10.0 0 0\n10.00833000000000000000000 0 0\n",
       2, 59},
      {"long clock token", "HMS 2\nT N E\n10:00:00 0 0\n10:00:30.000000000000000000 0 0\n", 2, 60},
      {"row cut short", "HMS 3\nT N E\n10:00:00 0 0\n10:00:30 0 0\n10:01:00 5\n", 2, 60},
      {"huge time", "DEC 2\nT N E\n10 0 0\n1e300 0 0\n", 2, 2147483647},
      {"not a number", "DEC 2\nT N E\n10 0 0\nnan 0 0\n", 2, -2147483647},
  };
  for (const auto& c : cases) {
    writeFile("fix.txt", c.text);
    GUIstruct g;
    g.tagOnSec = 36000.0f;
    g.sampleRate = 2.0f;
    Fixes fixes(&g);
    fixes.Load("fix.txt");
    EXPECT_EQ(fixes.fixCount, c.count) << c.what;
    EXPECT_FALSE(g.fixesLatLon) << c.what;
    if (c.count > 1) {
      EXPECT_EQ(fixes.fixSample[1], c.sample1) << c.what;
    }
  }
}

}  // namespace

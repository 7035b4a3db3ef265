// The vessel-track file reader: one row in ten kept, the row interval, the
// progress lines, declared counts that the file does not hold, damaged rows,
// and where the vessel is shown at a clock time.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "TempDirTest.h"
#include "VesselTrack.h"
#include "constants.h"

namespace {

class VesselTrackTest : public TempDirTest {
 protected:
  // Loads name, returning the reader's result; its lines go to `lines`.
  bool load(const char* name) {
    FILE* err = std::tmpfile();
    const bool ok = track.load(name, err);
    std::rewind(err);
    lines.clear();
    char buf[256];
    while (std::fgets(buf, sizeof buf, err) != nullptr) lines += buf;
    std::fclose(err);
    return ok;
  }
  // A file of n rows declaring `declared`: row j at time 0.5 + j * 0.001 days,
  // latitude 27 + j * 0.01, longitude -82 - j * 0.01 degrees.
  static std::string rows(int declared, int n) {
    return std::to_string(declared) + "\nTIME LAT LON\n" + body(0, n);
  }
  // Rows first ... first + n - 1 of that file, without the header.
  static std::string body(int first, int n) {
    std::string s;
    char row[96];
    for (int j = first; j < first + n; ++j) {
      std::snprintf(row, sizeof row, "%.6f %.4f %.4f\n", 0.5 + j * 0.001, 27 + j * 0.01,
                    -82 - j * 0.01);
      s += row;
    }
    return s;
  }
  VesselTrack track;
  std::string lines;
};

TEST_F(VesselTrackTest, KeepsEveryTenthRowAndWritesItsProgress) {
  writeFile("Vessel_244c.txt", rows(25, 25));
  ASSERT_TRUE(load("Vessel_244c.txt"));
  ASSERT_EQ(track.keptRows, 3);
  EXPECT_EQ(track.capacity, 25 / 10 + 10);
  for (int k = 0; k < 3; ++k) {
    EXPECT_DOUBLE_EQ(track.times[k], 0.5 + 10 * k * 0.001);
    EXPECT_DOUBLE_EQ(track.lats[k], 27 + 10 * k * 0.01);
    EXPECT_DOUBLE_EQ(track.lons[k], -82 - 10 * k * 0.01);
  }
  EXPECT_NEAR(track.rowInterval, (0.52 - 0.5) / 2, 1e-12);
  EXPECT_EQ(lines,
            "LAT LON SHIP 27 -82\nLAT LON SHIP 27.1 -82.1\nLAT LON SHIP 27.2 -82.2\n"
            "Ship Track Loaded 0.01\n25 rows read from Vessel_244c.txt, 3 kept\n");

  // Only the first nine kept rows are echoed.
  writeFile("long.txt", rows(200, 200));
  ASSERT_TRUE(load("long.txt"));
  EXPECT_EQ(track.keptRows, 20);
  int echoed = 0;
  for (std::size_t p = lines.find("LAT LON SHIP"); p != std::string::npos;
       p = lines.find("LAT LON SHIP", p + 1))
    ++echoed;
  EXPECT_EQ(echoed, 9);
}

// Files whose count or rows are not what they claim; none may read past the
// arrays or allocate by a count the file cannot hold. A count that is not a
// whole number refuses the file; a damaged row is dropped and reported, and
// the rows after it are read.
TEST_F(VesselTrackTest, CountsAndRowsTheFileDoesNotHold) {
  struct Case {
    const char* what;
    std::string text;
    bool loaded;
    int kept;
    int maxCapacity;  // upper bound of the arrays' size
    const char* message;
  };
  const Case cases[] = {
      {"no rows", "0\nTIME LAT LON\n", true, 0, 10, "v.txt: fewer than two rows kept"},
      {"empty file", "", false, 0, 0, "v.txt: the row count at line 1 is not a whole number"},
      {"no count", "TIME LAT LON\n0.5 27 -82\n", false, 0, 0, "is not a whole number of rows"},
      {"negative count", rows(-40, 30), false, 0, 0, "is not a whole number of rows"},
      {"fewer rows than declared", rows(1000, 15), true, 2, 1000 / 10 + 10,
       "v.txt: 15 of 1000 rows read (the file ends early)"},
      {"count far beyond the file", rows(2000000000, 15), true, 2, 1000, "15 rows read from v.txt"},
      {"damaged rows are dropped", rows(31, 12) + "0.6 x -82\n0.6 27 nan\n" + body(12, 29), true, 3,
       13, "v.txt: 2 bad values, first at line 15 (\"x\" not a number); each row dropped"},
      {"positions out of range", rows(3, 1) + "0.6 95 -82\n0.6 27 -182\n", true, 1, 10,
       "v.txt: 2 bad values, first at line 4 (\"95\" out of range)"},
      {"one row", rows(1, 1), true, 1, 10, "1 rows read from v.txt, 1 kept"},
      {"rows beyond the count", rows(12, 25), true, 2, 11,
       "v.txt: 25 rows in the file, the count declares 12; those beyond it are not read\n"
       "12 rows read from v.txt, 2 kept\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    writeFile("v.txt", c.text);
    EXPECT_EQ(load("v.txt"), c.loaded);
    EXPECT_NE(lines.find(c.message), std::string::npos) << lines;
    EXPECT_EQ(track.keptRows, c.kept);
    EXPECT_LE(track.capacity, c.maxCapacity);
    EXPECT_GE(track.capacity, c.kept);
    // Fewer than two kept rows: no interval, and the vessel is never shown.
    if (c.kept < 2) {
      EXPECT_EQ(track.rowInterval, 0.0);
      if (c.loaded) {
        EXPECT_NE(lines.find("Ship Track Loaded 0\n"), std::string::npos) << lines;
      }
      for (double h : {0.0, 12.0, 12.1, 24.0}) EXPECT_EQ(track.rowAt(h), -1);
    }
  }
}

TEST_F(VesselTrackTest, MissingFileLeavesAnEmptyTrack) {
  writeFile("v.txt", rows(25, 25));
  ASSERT_TRUE(load("v.txt"));
  EXPECT_FALSE(load("Vessel_244c.txt"));
  EXPECT_EQ(lines, "FAILURE to open Vessel_244c.txt\nVessel_244c.txt: No such file or directory\n");
  EXPECT_EQ(track.keptRows, 0);
  EXPECT_EQ(track.times, nullptr);
  EXPECT_EQ(track.rowAt(12.0), -1);
}

// Kept rows at 0.5 + k * 0.01 days (k = 0 ... 4): the vessel shows only at
// rows 1 ... 3, never at the first or the last kept row.
TEST_F(VesselTrackTest, VesselRowAtAClockTime) {
  writeFile("v.txt", rows(50, 50));
  ASSERT_TRUE(load("v.txt"));
  ASSERT_EQ(track.keptRows, 5);
  struct Case {
    double rows;  // clock time in kept-row intervals after the first kept row
    int want;
  };
  const Case cases[] = {{-3.0, -1}, {-0.5, -1}, {0.5, -1}, {1.5, 1},
                        {2.5, 2},   {3.5, 3},   {4.2, -1}, {40.0, -1}};
  for (const Case& c : cases) {
    const double hours = 24.0 * (0.5 + c.rows * 0.01);
    EXPECT_EQ(track.rowAt(hours), c.want) << c.rows;
  }
  EXPECT_EQ(track.rowAt(std::nan("")), -1);

  // All kept rows at one time: a zero interval shows no vessel.
  std::string still = "20\nT A B\n";
  for (int j = 0; j < 20; ++j) still += "0.5 27 -82\n";
  writeFile("still.txt", still);
  ASSERT_TRUE(load("still.txt"));
  ASSERT_EQ(track.keptRows, 2);
  EXPECT_EQ(track.rowInterval, 0.0);
  for (double h : {11.0, 12.0, 13.0}) EXPECT_EQ(track.rowAt(h), -1);
}

// Metres east and north of the animal, with the longitude scaled by the
// cosine of the animal's own latitude (true pi: cos 60 deg = 0.5).
TEST_F(VesselTrackTest, OffsetFromTheAnimal) {
  writeFile("v.txt", "1\nT A B\n0.5 60.001 10.002\n");
  ASSERT_TRUE(load("v.txt"));
  EXPECT_FLOAT_EQ(VesselTrack::lonScale(60.0), 0.5f);
  EXPECT_FLOAT_EQ(VesselTrack::lonScale(0.0), 1.0f);
  float east = 0, north = 0;
  track.offsetOf(0, 60.0, 10.0, VesselTrack::lonScale(60.0), east, north);
  EXPECT_NEAR(east, 0.5 * 0.002 * kMetresPerDegreeLat, 1e-3);  // 111.111 m
  EXPECT_NEAR(north, 0.001 * kMetresPerDegreeLat, 1e-3);       // 111.111 m
}

}  // namespace

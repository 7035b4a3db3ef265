// Positions in a prh MATLAB file (the GPS variable of CATS tags) become the
// fixes, as the netCDF POS variable does: rows of time (date number or
// seconds), latitude and longitude from the simulator's true track, or the
// deployment position alone; a configured fix_file wins; shapes and rows that
// cannot be used are named; and the real CATS file's deployment position.
//
// World: x east, y north (m); latitude and longitude in degrees.
#include <gtest/gtest.h>
#include <matio.h>
#include <unistd.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "ConfigRun.h"
#include "Fixes.h"
#include "PrhMatArchive.h"
#include "PrhMatWriter.h"
#include "Session.h"
#include "SessionSettings.h"
#include "TagScenario.h"
#include "TagSimulator.h"
#include "TagWriter.h"
#include "TempDirTest.h"
#include "Track.h"

namespace {

constexpr int kSmooth = 2;            // raw samples per track sample
constexpr double kTrackRate = 5.0;    // Hz: the 10 Hz record over kSmooth

// Twenty minutes at the surface and below it: level swimming with turns and
// one shallow dive, so that some GPS times fall under water and are skipped.
TagScenario surfacing() {
  TagScenario sc = TagScenario::shortRecord(10.0);
  sc.duration = 1200.0;
  return sc;
}

class PrhGps : public TempDirTest {};

struct GpsCase {
  const char* name;
  bool mat73, seconds, deployment;
};

}  // namespace

// Each form of GPS the simulator writes loads as the fixes: one per
// position, at the track sample of its time, and the metres between them
// those of the true track.
TEST_F(PrhGps, PositionsOfTheFileAreTheFixes) {
  const GpsCase cases[] = {
      {"MATLAB 5, date numbers", false, false, false},
      {"MATLAB 5, seconds", false, true, false},
      {"MATLAB 7.3, date numbers", true, false, false},
      {"deployment position", false, false, true},
  };
  const TagSimulator sim(surfacing());
  for (const GpsCase& c : cases) {
    SCOPED_TRACE(c.name);
    PrhMatOptions opt;
    opt.mat73 = c.mat73;
    opt.gpsSeconds = c.seconds;
    opt.gpsDeployment = c.deployment;
    opt.gpsInterval = c.deployment ? 0.0 : 60.0;
    ASSERT_TRUE(writePrhMat(sim, "gps.mat", opt));
    const std::vector<PrhGpsFix> truth = prhGpsFixes(sim, opt);
    ASSERT_GE(truth.size(), c.deployment ? 1u : 8u);

    SessionSettings gui;
    testing::internal::CaptureStderr();
    Session* wp = startWithConfig(&gui, "raw_smooth 2\nname gps\nmat_file gps.mat\nend\n", "gps.txt");
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("FIXES FROM gps.mat variable GPS"), std::string::npos) << log;
    if (c.deployment) {
      EXPECT_NE(log.find("gps.mat: GPS holds one position without a time (the deployment position "),
                std::string::npos)
          << log;
    }
    const Fixes& f = *wp->georef.fixes();
    ASSERT_EQ(f.fixCount, static_cast<int>(truth.size())) << log;
    const TagSimulator::Truth t0 = sim.truthAt(truth[0].seconds);
    EXPECT_NEAR(f.originNorth, truth[0].lat, 1e-9);
    EXPECT_NEAR(f.originEast, truth[0].lon, 1e-9);
    for (int k = 0; k < f.fixCount; ++k) {
      SCOPED_TRACE(k);
      EXPECT_NEAR(f.fixSample[k], truth[k].seconds * kTrackRate, 1.0);
      const TagSimulator::Truth tk = sim.truthAt(truth[k].seconds);
      EXPECT_NEAR(f.fixEast[k], tk.x - t0.x, 0.05);
      EXPECT_NEAR(f.fixNorth[k], tk.y - t0.y, 0.05);
    }
  }
}

// A configured fix_file wins over the file's positions, and says whose were
// not used.
TEST_F(PrhGps, AConfiguredFixFileWins) {
  const TagSimulator sim(surfacing());
  PrhMatOptions opt;
  opt.gpsInterval = 60.0;
  ASSERT_TRUE(writePrhMat(sim, "gps.mat", opt));
  const size_t inFile = prhGpsFixes(sim, opt).size();
  TagWriter w(sim);
  const int fromFixFile = w.writeFixes("own_fix.txt", 300.0, 2.0);
  ASSERT_GT(fromFixFile, 0);
  ASSERT_NE(static_cast<size_t>(fromFixFile), inFile);

  SessionSettings gui;
  testing::internal::CaptureStderr();
  Session* wp = startWithConfig(
      &gui, "tagon_hms 10 0 0\nraw_smooth 2\nname gps\nfix_file own_fix.txt\nmat_file gps.mat\nend\n", "gps.txt");
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("FIXES FROM fix_file own_fix.txt, not the " + std::to_string(inFile) +
                     " positions of gps.mat variable GPS"),
            std::string::npos)
      << log;
  EXPECT_EQ(log.find("FIXES FROM gps.mat"), std::string::npos) << log;
  EXPECT_EQ(wp->georef.fixes()->fixCount, fromFixFile);
}

namespace {

// A hand-made prh file: 40 samples at 5 Hz, upright, all on the animal, DN
// from 12:00:00 unless left out, and a GPS variable (rows x cols,
// column-major).
bool writeWithGps(const char* name, size_t rows, size_t cols, const std::vector<double>& gps, bool withDn) {
  const size_t n = 40;
  std::map<std::string, std::pair<std::vector<size_t>, std::vector<double>>> vars;
  std::vector<double> aw(3 * n, 0.0), dn(n);
  for (size_t i = 0; i < n; ++i) {
    aw[2 * n + i] = -1.0;
    dn[i] = 738000.5 + i / 5.0 / 86400.0;
  }
  vars["Aw"] = {{n, 3}, aw};
  vars["Mw"] = {{n, 3}, std::vector<double>(3 * n, 0.3)};
  vars["p"] = {{n, 1}, std::vector<double>(n, 2.0)};
  vars["fs"] = {{1, 1}, {5.0}};
  if (withDn) vars["DN"] = {{n, 1}, dn};
  vars["GPS"] = {{rows, cols}, gps};
  mat_t* mat = Mat_CreateVer(name, nullptr, MAT_FT_MAT5);
  if (mat == nullptr) return false;
  bool ok = true;
  for (auto& [varName, v] : vars) {
    size_t dims[2] = {v.first[0], v.first[1]};
    matvar_t* mv = Mat_VarCreate(varName.c_str(), MAT_C_DOUBLE, MAT_T_DOUBLE, 2, dims, v.second.data(),
                                 MAT_F_DONT_COPY_DATA);
    ok = ok && mv != nullptr && Mat_VarWrite(mat, mv, MAT_COMPRESSION_NONE) == 0;
    Mat_VarFree(mv);
  }
  return Mat_Close(mat) == 0 && ok;
}

}  // namespace

// What the reader makes of each GPS: the usable rows (seconds from the
// file's first sample), and a line for what it cannot use; the record loads
// in every case.
TEST_F(PrhGps, ShapesAndRowsThatCannotBeUsedAreNamed) {
  const double nan = std::nan("");
  const double day = 738000.5;  // DN of the file's first sample
  const struct {
    const char* name;
    size_t rows, cols;
    std::vector<double> gps;
    bool dn;
    std::vector<double> seconds;  // of the fixes read
    const char* line;             // after "f.mat: "
  } cases[] = {
      {"three rows of date numbers", 3, 3, {day + 1 / 86400.0, day + 4 / 86400.0, day + 7 / 86400.0,
                                             32.1, 32.2, 32.3, -117.1, -117.2, -117.3}, true, {1, 4, 7}, ""},
      {"3 x n: a column per position", 3, 2, {2.0, 32.1, -117.1, 6.0, 32.2, -117.2}, true, {2, 6}, ""},
      {"a NaN row and a (0, 0) row", 3, 3, {1.0, 2.0, 3.0, 32.1, nan, 0.0, -117.1, -117.2, 0.0}, true, {1},
       "positions GPS: 2 rows not usable (first: row 2; a time within the record, latitude and longitude in degrees are needed); each dropped"},
      {"before the file starts", 1, 3, {day - 1.0 / 24.0, 32.1, -117.1}, true, {},
       "positions GPS: 1 row not usable (first: row 1;"},
      {"4 x 2", 4, 2, std::vector<double>(8, 32.0), true, {},
       "positions GPS is 4 x 2, not 1 x 2 (the deployment position) or n x 3 (time, latitude, longitude); no positions read"},
      {"date numbers without DN", 1, 3, {day + 1 / 86400.0, 32.1, -117.1}, false, {},
       "positions GPS has date numbers as times but the file has no usable DN to place them; no positions read"},
      {"deployment position out of range", 1, 2, {132.0, -117.1}, true, {},
       "positions GPS holds 132 -117.1, not a latitude and longitude in degrees; no positions read"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(writeWithGps("f.mat", c.rows, c.cols, c.gps, c.dn));
    ArchiveRecord rec;
    StreamCapture cap(2);
    auto reader = openPrhMatArchive("f.mat", rec);
    const std::string log = cap.finish();
    ASSERT_NE(reader, nullptr) << log;
    ASSERT_EQ(rec.fixes.size(), c.seconds.size()) << log;
    for (size_t k = 0; k < c.seconds.size(); ++k) EXPECT_NEAR(rec.fixes[k].seconds, c.seconds[k], 1e-4) << k;
    if (*c.line != '\0') {
      EXPECT_NE(log.find(std::string("f.mat: ") + c.line), std::string::npos) << log;
    }
    if (!c.seconds.empty()) {
      EXPECT_EQ(rec.fixVariable, "GPS");
    }
  }
}

// The real CATS file holds GPS as the deployment position, one latitude and
// longitude without a time: it is the one fix, at tag-on (track sample 0),
// and the origin of the track's positions.
TEST_F(PrhGps, RealCatsFileGivesItsDeploymentPosition) {
  SKIP_WITHOUT_REALDATA();
  ASSERT_EQ(symlink(realDataPath("tags/corky210816-97_10Hzprh.mat").c_str(), "corky.mat"), 0);
  SessionSettings gui;
  testing::internal::CaptureStderr();
  Session* wp = startWithConfig(&gui, "animal PILOT\nraw_smooth 2\nname corky\nmat_file corky.mat\nend\n",
                                "corky.txt");
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("corky.mat: GPS holds one position without a time (the deployment position "
                     "32.764"),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("FIXES FROM corky.mat variable GPS"), std::string::npos) << log;
  const Fixes& f = *wp->georef.fixes();
  ASSERT_EQ(f.fixCount, 1) << log;
  EXPECT_EQ(f.fixSample[0], 0);
  EXPECT_NEAR(f.originNorth, 32.7645, 1e-3);
  EXPECT_NEAR(f.originEast, -117.229, 1e-3);
}

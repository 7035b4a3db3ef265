// Tag archives (netCDF, prh MATLAB): a simulated archive in every axes
// convention, frame, layout and cut loads equal to the same record in a text
// layout; gaps, slower sensors, positions, the clock and the configuration's
// precedence; the refusals; the real toolbox and CATS files.
#include "ArchiveConfig.h"
#include "ConfigRun.h"
#include "ConfigWords.h"
#include "Fixes.h"
#include "constants.h"
#include "SessionSettings.h"
#include "NetcdfArchive.h"
#include "NetcdfWriter.h"
#include "PrhMatWriter.h"
#include "RawLayouts.h"
#include "RawRecord.h"
#include "RawTrackStart.h"
#include "SensorRecord.h"
#include "TagCalibration.h"
#include "TagScenario.h"
#include "TagSimulator.h"
#include "TagWriter.h"
#include "TempDirTest.h"
#include "Session.h"
#include "Track.h"

#include "RawChannelSink.h"

#include <gtest/gtest.h>
#include <matio.h>
#include <netcdf.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// A loaded raw record: its track, its references and the tag calibration.
struct Loaded {
  explicit Loaded(SessionSettings& gui) : track(&gui.record, &gui.track, 0) {}
  Track track;
  SensorRecord sensors;
  TagCalibration calibration;
};

class ArchiveLoad : public TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    gui.record.rawSampleRate = 50.0f;
    gui.record.rawSmooth = 10;
  }

  std::unique_ptr<Loaded> load(const char* name, int layout) {
    auto t = std::make_unique<Loaded>(gui);
    StreamCapture cap(2);
    RawRecord rec = readRawRecord(rawReadRequest(name, 0, gui.record), layout);
    applyArchiveStatements(rec.statements, gui.record);
    count = startRawTrack(t->track, t->sensors, t->calibration, rec, name);
    log = cap.finish();
    return t;
  }

  SessionSettings gui;
  int count = -1;
  std::string log;
};

bool has(const std::string& log, const std::string& text) {
  return log.find(text) != std::string::npos;
}

// The largest difference of the per-sample state two loads leave (unit
// accelerometer and magnetometer vectors, east and north references,
// dynamic acceleration, depth / 10 m), b shifted by `offset` samples; the
// samples `skip` marks are not compared.
double largestDifference(const Loaded& a, int na, const Loaded& b, int offset,
                         const std::vector<bool>& skip = {}) {
  double worst = 0.0;
  for (int i = 0; i < na; ++i) {
    if (i < static_cast<int>(skip.size()) && skip[i]) continue;
    const int j = i + offset;
    const auto note = [&worst](double d) { worst = std::max(worst, std::fabs(d)); };
    for (int c = 0; c < 3; ++c) {
      note(a.sensors.accelUnit[i][c] - b.sensors.accelUnit[j][c]);
      note(a.sensors.magUnit[i][c] - b.sensors.magUnit[j][c]);
      note(a.sensors.eastRef[i][c] - b.sensors.eastRef[j][c]);
      note(a.sensors.northRef[i][c] - b.sensors.northRef[j][c]);
    }
    // The dynamic acceleration is taken about the mean of the samples loaded:
    // a cut has a mean of its own.
    if (offset == 0) note((a.track.dynAccel[i] - b.track.dynAccel[j]) / 9.8);
    note((a.track.z[i] - b.track.z[j]) / 10.0);
  }
  return worst;
}

struct ArchiveCase {
  const char* label;
  const char* axes;
  const char* frame;
  bool metresPerSecond2;
  bool axisFirst;
  bool netcdf4;
  double cut;
  bool crop;
  const char* tagOn;  // the clock the load names
  const char* unitText = "";  // netCDF: the accelerometer's unit attribute ("": the true unit)
  // The line about the accelerometer's unit; null: none.
  const char* unitLine = nullptr;
  // A prh MATLAB file (5 or 7.3) instead of netCDF, with this many NaN gaps,
  // written from the tag on its oblique mount or from a tag along the body.
  int matVersion = 0;
  int nanGaps = 0;
  bool alongTheBody = false;
};

// ---- the strongest check: every convention loads as its text twin --------------

TEST_F(ArchiveLoad, EveryConventionLoadsAsTheTextTwin) {
  // A tag on an oblique mount; its twin in the text layout holds forward,
  // right, up: the frame the archive loader turns every convention into.
  const TagScenario scenario = TagScenario::shortRecord(50.0);
  TagSimulator sim(scenario);
  TagWriter w(sim);
  w.axes = TagWriter::kForwardRightUp;
  ASSERT_TRUE(w.writeAsciiAmd("twin.amd"));
  auto twin = load("twin.amd", RAW_ASCII_AMD);
  const int twinCount = count;
  ASSERT_GT(twinCount, 900);
  // A prh file holds the whale frame: what the same animal's tag would read
  // lying along the body. Its twin is that tag's record.
  TagScenario alongBody = scenario;
  alongBody.mountHeading = alongBody.mountPitch = alongBody.mountRoll = 0.0;
  TagSimulator bodySim(alongBody);
  TagWriter wb(bodySim);
  wb.axes = TagWriter::kForwardRightUp;
  ASSERT_TRUE(wb.writeAsciiAmd("bodytwin.amd"));
  auto bodyTwin = load("bodytwin.amd", RAW_ASCII_AMD);
  ASSERT_EQ(count, twinCount);

  const char* const kNoUnit = "rec.mat: variable Aw states no unit; its values are in g (median |A| 1)";
  const ArchiveCase cases[] = {
      {"FRU tag (axis, sample) g", "FRU", "tag", false, true, false, 0.0, false, "10:00:00"},
      {"FRD tag (sample, axis) m/s2", "FRD", "tag", true, false, false, 0.0, false, "10:00:00"},
      {"FLU animal netCDF-4", "FLU", "animal", false, true, true, 0.0, false, "10:00:00"},
      {"NED tag", "NED", "tag", true, true, false, 0.0, false, "10:00:00"},
      {"RBD: axes in another order", "RBD", "tag", false, false, true, 0.0, false, "10:00:00"},
      {"BLU, a cut by udm_segment", "BLU", "tag", false, true, false, 60.0, false, "10:01:00"},
      {"FRU, a cut by crop", "FRU", "animal", false, true, true, 30.0, true, "10:00:30"},
      {"FRU, a unit it does not know", "FRU", "tag", false, true, false, 0.0, false, "10:00:00",
       "gravity",
       "rec.nc: variable A: its unit \"gravity\" is not g or m/s2; the values are in g (median "
       "|A| 1); read as g"},
      {"prh MATLAB 5, oblique mount", "FRD", "animal", false, false, false, 0.0, false,
       "10:00:00", "", kNoUnit, 5},
      {"prh MATLAB 5, oblique mount, NaN gaps", "FRD", "animal", false, false, false, 0.0, false,
       "10:00:00", "", kNoUnit, 5, 3},
      {"prh MATLAB 7.3, NaN gaps", "FRD", "animal", false, false, false, 0.0, false, "10:00:00",
       "", kNoUnit, 73, 2},
      {"prh MATLAB 7.3, tag along the body", "FRD", "animal", false, false, false, 0.0, false,
       "10:00:00", "", kNoUnit, 73, 0, true},
  };
  for (const ArchiveCase& c : cases) {
    SCOPED_TRACE(c.label);
    gui.record.rawSampleRate = 5.0f;  // the file's rate wins
    gui.record.tagOnSec = 0.0f;
    gui.record.declination = 0.0f;
    std::unique_ptr<Loaded> t;
    const Loaded* expected = twin.get();
    std::vector<bool> skip;  // track samples whose window holds a gap
    if (c.matVersion == 0) {
      NetcdfRecordOptions o;
      o.axes = c.axes;
      o.frame = c.frame;
      o.metresPerSecond2 = c.metresPerSecond2;
      o.axisFirst = c.axisFirst;
      o.netcdf4 = c.netcdf4;
      o.cutSeconds = c.cut;
      o.cutByCrop = c.crop;
      o.unitText = c.unitText;
      ASSERT_TRUE(writeNetcdfRecord(sim, "rec.nc", o));
      t = load("rec.nc", RAW_NETCDF);
      EXPECT_TRUE(has(log, std::string("tag-on ") + c.tagOn + " from dephist_device_datetime_start"))
          << log;
    } else {
      expected = bodyTwin.get();
      PrhMatOptions o;
      o.mat73 = c.matVersion == 73;
      o.nanGaps = c.nanGaps;
      ASSERT_TRUE(writePrhMat(c.alongTheBody ? bodySim : sim, "rec.mat", o));
      t = load("rec.mat", RAW_PRH_MAT);
      // Only the samples on the animal, from the clock of the first of them.
      EXPECT_TRUE(has(log, "rec.mat: tagon: samples 26 to " + std::to_string(25 + sim.rawCount()) +
                               " of " + std::to_string(25 + sim.rawCount() + 15) +
                               " are on the animal")) << log;
      EXPECT_TRUE(has(log, std::string("rec.mat: tag-on ") + c.tagOn + " from DN\n")) << log;
      EXPECT_TRUE(has(log, "rec.mat: declination 10.00 degrees from INFO.magfield.dec (the "
                           "configuration gives none)")) << log;
      EXPECT_NEAR(gui.record.declination, 10.0f, 1e-4f);
      // A gap is carried from its neighbour: it changes the track samples
      // whose decimation window (2 x raw_smooth samples) holds it.
      long long firstGap = -1, gapValues = 0;
      skip.assign(static_cast<size_t>(twinCount), false);
      for (int j = 0; j < 25 + sim.rawCount(); ++j) {
        if (!prhNanSample(sim, o, j)) continue;
        if (firstGap < 0) firstGap = j + 1;
        gapValues += 3;
        const int raw = j - 25;
        for (int s = raw / 10 - 1; s <= raw / 10; ++s)
          if (s >= 0 && s < twinCount) skip[static_cast<size_t>(s)] = true;
      }
      ASSERT_EQ(gapValues, 3LL * kNanGapSamples * c.nanGaps);
      for (const char* v : {"Aw", "Mw"}) {
        const std::string line = std::string("rec.mat: variable ") + v + ": " +
                                 std::to_string(gapValues) + " not a number (gaps), first at sample " +
                                 std::to_string(firstGap) + ";";
        EXPECT_EQ(has(log, line), c.nanGaps > 0) << line << "\n" << log;
      }
      EXPECT_LT(largestDifference(*t, count, *expected, 0), 0.02);
    }
    const int offset = static_cast<int>(std::lround(c.cut * 50.0)) / 10;
    ASSERT_EQ(count, twinCount - offset) << log;
    EXPECT_FLOAT_EQ(gui.record.rawSampleRate, 50.0f);
    EXPECT_LT(largestDifference(*t, count, *expected, offset, skip), 1e-4);
    EXPECT_EQ(t->sensors.animalFrameRecord, std::string(c.frame) == "animal");
    EXPECT_EQ(has(log, "in the animal frame"), std::string(c.frame) == "animal") << log;
    if (c.unitLine != nullptr) {
      EXPECT_TRUE(has(log, c.unitLine)) << log;
    } else {
      EXPECT_FALSE(has(log, " unit")) << log;
    }
    // A file that states no unit has none to disagree with.
    EXPECT_FALSE(has(log, "its unit says \"\"")) << log;
  }
}

// Gaps (NaN) are carried from a neighbour and named once per variable;
// a magnetometer and depth at a fifth of the rate are interpolated.
TEST_F(ArchiveLoad, GapsAndSlowerSensorsAreRepairedAndNamed) {
  TagSimulator sim(TagScenario::shortRecord(50.0));
  // The twin holds forward, right, up: the frame the archive loader turns
  // every convention into.
  TagWriter w(sim);
  w.axes = TagWriter::kForwardRightUp;
  ASSERT_TRUE(w.writeAsciiAmd("twin.amd"));
  auto twin = load("twin.amd", RAW_ASCII_AMD);
  const int twinCount = count;

  NetcdfRecordOptions o;
  o.gapEvery = 200;
  o.unitText = "m/s2";  // says m/s2, holds g
  ASSERT_TRUE(writeNetcdfRecord(sim, "gaps.nc", o));
  auto t = load("gaps.nc", RAW_NETCDF);
  ASSERT_EQ(count, twinCount) << log;
  EXPECT_TRUE(has(log, "gaps.nc: variable A: 50 not a number (gaps), first at sample 101; each "
                       "carried from its neighbour sample")) << log;
  EXPECT_TRUE(has(log, "gaps.nc: variable M: 50 not a number (gaps)")) << log;
  EXPECT_TRUE(has(log, "gaps.nc: variable P: 50 not a number (gaps)")) << log;
  EXPECT_TRUE(has(log, "variable A: its unit says \"m/s2\" but the values are in g")) << log;
  EXPECT_LT(largestDifference(*t, count, *twin, 0), 0.02);

  // The same gaps holding the variables' declared _FillValue: gaps as well.
  o = NetcdfRecordOptions();
  o.gapEvery = 200;
  o.fillValue = -999.0;
  ASSERT_TRUE(writeNetcdfRecord(sim, "fill.nc", o));
  t = load("fill.nc", RAW_NETCDF);
  ASSERT_EQ(count, twinCount) << log;
  EXPECT_TRUE(has(log, "fill.nc: variable A: 50 not a number (gaps), first at sample 101")) << log;
  EXPECT_LT(largestDifference(*t, count, *twin, 0), 0.02);

  o = NetcdfRecordOptions();
  o.slowDivisor = 5;
  ASSERT_TRUE(writeNetcdfRecord(sim, "slow.nc", o));
  t = load("slow.nc", RAW_NETCDF);
  EXPECT_TRUE(has(log, "variable M (10 Hz, start offset 0 s) is brought to the accelerometer's "
                       "50 Hz by linear interpolation")) << log;
  // The last accelerometer samples lie past the last magnetometer sample.
  EXPECT_TRUE(has(log, "the record is cut to the 9996 samples all three sensors cover")) << log;
  ASSERT_EQ(count, 9996 / 10 - 1);
  EXPECT_LT(largestDifference(*t, count, *twin, 0), 0.01);

  // The slower sensors start 1 s (50 accelerometer samples) after A, as
  // their start_offset says: the record begins where all three cover it, and
  // its samples are the twin's 5 track samples on. A start offset taken with
  // the wrong sign would put the magnetometer 2 s off.
  o.slowStartOffset = 1.0;
  ASSERT_TRUE(writeNetcdfRecord(sim, "late.nc", o));
  t = load("late.nc", RAW_NETCDF);
  ASSERT_GT(count, 900) << log;
  EXPECT_LT(largestDifference(*t, count, *twin, 5), 0.01) << log;
}

// The configuration's tagon_hms and declination win over the file's; the
// file's rate wins over raw_sample; all named.
TEST_F(ArchiveLoad, PrecedenceBetweenFileAndConfiguration) {
  TagSimulator sim(TagScenario::shortRecord(50.0));
  NetcdfRecordOptions o;
  o.cutSeconds = 20.0;
  o.dateForm = "yyyy/mm/dd";
  o.regset = "yyyy/mm/dd HH:MM:SS";
  ASSERT_TRUE(writeNetcdfRecord(sim, "rec.nc", o));
  gui.record.tagOnGiven = true;
  gui.record.tagOnSec = 3600.0f * 9;
  gui.record.rawSampleGiven = true;
  gui.record.rawSampleRate = 25.0f;
  load("rec.nc", RAW_NETCDF);
  EXPECT_TRUE(has(log, "rec.nc: tag-on 10:00:20 from dephist_device_datetime_start + udm_segment; "
                       "the configuration's tagon_hms 09:00:00 is used")) << log;
  EXPECT_FLOAT_EQ(gui.record.tagOnSec, 3600.0f * 9);
  EXPECT_TRUE(has(log, "raw_sample 25 of the configuration is not the file's rate 50 Hz (variable "
                       "A); the file's rate is used")) << log;
  EXPECT_FALSE(has(log, "dephist_device_regset")) << log;  // the date agrees with its claim

  // A declination of the configuration wins over the file's (10 degrees)
  // unless it is the file's own.
  ASSERT_TRUE(writePrhMat(sim, "rec.mat", PrhMatOptions()));
  gui.record.declinationGiven = true;
  for (const float given : {3.0f, 10.00004f}) {
    gui.record.declination = given;
    load("rec.mat", RAW_PRH_MAT);
    EXPECT_TRUE(has(log, given == 3.0f ? "rec.mat: declination 10.00 degrees from INFO.magfield.dec; "
                                         "the configuration's declination 3 is used\n"
                                       : "rec.mat: declination 10.00 degrees from INFO.magfield.dec, "
                                         "the same as the configuration's\n")) << log;
    EXPECT_EQ(gui.record.declination, given);
  }
}

// The archive loader returns what the file states and leaves the settings
// as they are: the rate, the tag-on (the configuration gives none), the
// positions at their clock hours and the declination; applying the
// statements sets just those. With a tag-on of the configuration none is
// stated, and the positions count from the configuration's.
TEST_F(ArchiveLoad, TheLoaderReturnsWhatTheFileStates) {
  TagSimulator sim(TagScenario::shortRecord(50.0));
  TagWriter w(sim);
  w.netcdf.positionInterval = 10.0;
  w.netcdf.cutSeconds = 20.0;
  ASSERT_TRUE(w.writeRecord(RAW_NETCDF, "pos.nc"));
  ASSERT_TRUE(writePrhMat(sim, "rec.mat", PrhMatOptions()));
  gui.record.rawSampleRate = 5.0f;  // not given: the file's 50 Hz is the record's
  const RecordSettings before = gui.record;
  const auto read = [&](const char* name, int layout) {
    const RecordSettings set = gui.record;
    StreamCapture quiet(2);
    RawRecord rec = readRawRecord(rawReadRequest(name, 0, gui.record), layout);
    quiet.finish();
    EXPECT_GT(rec.count, 0) << name;
    EXPECT_EQ(gui.record.rawSampleRate, set.rawSampleRate) << name;
    EXPECT_EQ(gui.record.tagOnSec, set.tagOnSec) << name;
    EXPECT_EQ(gui.record.declination, set.declination) << name;
    return rec;
  };

  const int tagOn = 10 * 3600 + 20;  // s of the day, the start of the file's stretch
  RawRecord rec = read("pos.nc", RAW_NETCDF);
  const ArchiveStatements& said = rec.statements;
  EXPECT_TRUE(said.rateFromFile);
  EXPECT_EQ(said.rawSampleRate, 50.0f);
  EXPECT_EQ(said.tagOn, tagOn);
  EXPECT_FALSE(said.declinationFromFile);
  ASSERT_GT(said.fixHours.size(), 3u);
  EXPECT_EQ(said.fixLat.size(), said.fixHours.size());
  EXPECT_EQ(said.fixLon.size(), said.fixHours.size());
  EXPECT_NEAR(said.fixHours[0], (tagOn + 10.0) / 3600.0, 1e-9);  // 10 s after the start
  EXPECT_EQ(said.fixSource, "pos.nc variable POS");
  applyArchiveStatements(said, gui.record);
  EXPECT_EQ(gui.record.rawSampleRate, 50.0f);
  EXPECT_EQ(gui.record.tagOnSec, static_cast<float>(tagOn));
  EXPECT_FLOAT_EQ(gui.record.tagOnHours, tagOn / 3600.0f);
  EXPECT_EQ(gui.record.declination, before.declination);

  gui.record = before;
  gui.record.tagOnGiven = true;
  gui.record.tagOnSec = 9 * 3600.0f;
  const RecordSettings given = gui.record;
  rec = read("pos.nc", RAW_NETCDF);
  EXPECT_EQ(rec.statements.tagOn, -1);
  ASSERT_FALSE(rec.statements.fixHours.empty());
  EXPECT_NEAR(rec.statements.fixHours[0], (9 * 3600 + 10.0) / 3600.0, 1e-9);
  applyArchiveStatements(rec.statements, gui.record);
  EXPECT_EQ(gui.record.tagOnSec, given.tagOnSec);

  gui.record = before;
  rec = read("rec.mat", RAW_PRH_MAT);
  EXPECT_TRUE(rec.statements.declinationFromFile);
  EXPECT_NEAR(rec.statements.declination, 10.0f, 1e-4f);
  applyArchiveStatements(rec.statements, gui.record);
  EXPECT_NEAR(gui.record.declination, 10.0f, 1e-4f);
}

// Positions become the fixes at their clock times; a fix_file wins.
TEST_F(ArchiveLoad, PositionsAreTheFixesUnlessAFixFileIsGiven) {
  TagSimulator sim(TagScenario::shortRecord(50.0));
  TagWriter w(sim);
  w.netcdf.positionInterval = 10.0;
  w.netcdf.cutSeconds = 20.0;
  ASSERT_TRUE(w.writeRecord(RAW_NETCDF, "pos.nc"));
  ASSERT_GT(w.writeFixes("f.txt", 300.0, 2.0), -1);
  SessionSettings g1;
  StreamCapture cap(2);
  Session* wp = startWithConfig(&g1, "raw_smooth 10\nnc_file pos.nc\nend\n");
  const std::string said = cap.finish();
  ASSERT_GT(wp->data.nSamples, 0) << said;
  EXPECT_TRUE(has(said, "FIXES FROM pos.nc variable POS")) << said;
  ASSERT_GT(wp->georef.fixes()->fixCount, 3);
  EXPECT_TRUE(g1.contents.fixesLoaded);
  // The first position is 10 s after the stretch's start, 10:00:20: track
  // sample 30 at 5 Hz.
  EXPECT_EQ(wp->georef.fixes()->fixSample[0], 50);
  EXPECT_EQ(wp->data.tagOnH * 3600 + wp->data.tagOnM * 60 + wp->data.tagOnS, 10 * 3600 + 20);

  SessionSettings g2;
  StreamCapture cap2(2);
  wp = startWithConfig(&g2, "raw_smooth 10\nfix_file f.txt\nnc_file pos.nc\nend\n", "cfg2.txt");
  const std::string said2 = cap2.finish();
  EXPECT_TRUE(has(said2, "FIXES FROM fix_file f.txt, not the ")) << said2;
  EXPECT_TRUE(has(said2, " fixes read from f.txt")) << said2;
}

// The unit is decided from the data; a line names a unit the file states
// that the data contradict, and none comes when the file states no unit
// (the accelerometer of a prh MATLAB file has none).
TEST_F(ArchiveLoad, AUnitTheFileDoesNotStateIsNotNamed) {
  TagSimulator sim(TagScenario::shortRecord(50.0));
  TagWriter w(sim);
  w.netcdf.metresPerSecond2 = true;
  w.netcdf.unitText = "g";
  ASSERT_TRUE(w.writeRecord(RAW_NETCDF, "ms2.nc"));
  load("ms2.nc", RAW_NETCDF);
  ASSERT_GT(count, 900) << log;
  EXPECT_TRUE(has(log, "ms2.nc: variable A: its unit says \"g\" but the values are in m/s2 (median "
                       "|A| ")) << log;
  if (!TagWriter::writes(RAW_PRH_MAT)) GTEST_SKIP() << "this build writes no prh MATLAB files";
  ASSERT_TRUE(w.writeRecord(RAW_PRH_MAT, "rec.mat"));
  load("rec.mat", RAW_PRH_MAT);
  ASSERT_GT(count, 900) << log;
  EXPECT_FALSE(has(log, "its unit says")) << log;
}

// ---- refusals ----------------------------------------------------------------------

// Writes a small classic netCDF file; `body` defines what it needs in define
// mode and returns a function that fills the values after.
void smallFile(const char* name, const std::function<void(int)>& define,
               const std::function<void(int)>& fill = nullptr) {
  int nc = -1;
  ASSERT_EQ(nc_create(name, NC_CLOBBER, &nc), NC_NOERR);
  define(nc);
  ASSERT_EQ(nc_enddef(nc), NC_NOERR);
  if (fill) fill(nc);
  ASSERT_EQ(nc_close(nc), NC_NOERR);
}

// A sensor variable of n samples, (axis, sample), with a rate and axes.
int sensor(int nc, const char* name, int axes, long n, double rate, const char* axesText) {
  int dims[2], var = -1;
  nc_def_dim(nc, (std::string(name) + "_axis").c_str(), static_cast<size_t>(axes), &dims[0]);
  nc_def_dim(nc, (std::string(name) + "_samples").c_str(), static_cast<size_t>(n), &dims[1]);
  nc_def_var(nc, name, NC_FLOAT, 2, dims, &var);
  if (rate == rate) nc_put_att_double(nc, var, "sampling_rate", NC_DOUBLE, 1, &rate);
  if (axesText) nc_put_att_text(nc, var, "axes", std::strlen(axesText), axesText);
  return var;
}

void fillAll(int nc) {
  int count = 0;
  nc_inq_nvars(nc, &count);
  for (int v = 0; v < count; ++v) {
    int dims[2];
    int nd = 0;
    nc_inq_varndims(nc, v, &nd);
    nc_inq_vardimid(nc, v, dims);
    size_t total = 1;
    for (int d = 0; d < nd; ++d) {
      size_t len = 0;
      nc_inq_dimlen(nc, dims[d], &len);
      total *= len;
    }
    std::vector<float> values(total, 0.5f);
    nc_put_var_float(nc, v, values.data());
  }
}

TEST_F(ArchiveLoad, BadArchivesAreRefusedWithTheirReason) {
  const double nan = std::nan("");
  struct Bad {
    const char* label;
    std::function<void(int)> define;
    const char* said;
  };
  const auto three = [](const char* accAxes, double accRate, double magRate, bool withMag) {
    return [=](int nc) {
      sensor(nc, "A", 3, 100, accRate, accAxes);
      if (withMag) sensor(nc, "M", 3, 100, magRate, "FRU");
      sensor(nc, "P", 1, 100, 5.0, "D");
    };
  };
  const Bad cases[] = {
      // (A record without a magnetometer, or of depth alone, loads for its
      // depth and dives: MagCheck_test.cpp.)
      {"no depth",
       [](int nc) {
         sensor(nc, "A", 3, 100, 5.0, "FRU");
         sensor(nc, "M", 3, 100, 5.0, "FRU");
       },
       "bad.nc: no depth (looked for P or a variable of type press); the record is refused"},
      {"no rate", three("FRU", nan, 5.0, true),
       "bad.nc: variable A has no sampling_rate; the record is refused"},
      {"negative rate", three("FRU", 5.0, -2.0, true),
       "bad.nc: variable M: sampling_rate -2 is not a rate (Hz, above 0, at most 1e+06); the "
       "record is refused"},
      {"rate 0", three("FRU", 0.0, 5.0, true),
       "bad.nc: variable A: sampling_rate 0 is not a rate (Hz, above 0, at most 1e+06); the "
       "record is refused"},
      {"rate beyond the largest", three("FRU", 1e9, 5.0, true),
       "bad.nc: variable A: sampling_rate 1e+09 is not a rate (Hz, above 0, at most 1e+06); the "
       "record is refused"},
      {"unreadable axes", three("FRX", 5.0, 5.0, true),
       "bad.nc: variable A: axes \"FRX\" cannot be read"},
      {"an axis twice", three("FRF", 5.0, 5.0, true), "bad.nc: variable A: axes \"FRF\" cannot be read"},
      {"frames differ",
       [](int nc) {
         const int a = sensor(nc, "A", 3, 100, 5.0, "FRU");
         nc_put_att_text(nc, a, "frame", 6, "animal");
         sensor(nc, "M", 3, 100, 5.0, "FRU");
         sensor(nc, "P", 1, 100, 5.0, "D");
       },
       "bad.nc: variable A is in the animal frame but M in the tag frame; the record is refused"},
      {"no axis dimension",
       [](int nc) {
         sensor(nc, "A", 2, 100, 5.0, "FRU");
         sensor(nc, "M", 3, 100, 5.0, "FRU");
         sensor(nc, "P", 1, 100, 5.0, "D");
       },
       "bad.nc: variable A (accelerometer) has dimensions A_axis (2) and A_samples (100): no axis "
       "dimension of 3; the record is refused"},
      {"too short for raw_smooth",
       [](int nc) {
         sensor(nc, "A", 3, 15, 5.0, "FRU");
         sensor(nc, "M", 3, 15, 5.0, "FRU");
         sensor(nc, "P", 1, 15, 5.0, "D");
       },
       "bad.nc: 15 samples, fewer than the 20 that raw_smooth 10 needs for one track sample"},
  };
  for (const Bad& c : cases) {
    SCOPED_TRACE(c.label);
    smallFile("bad.nc", c.define, fillAll);
    load("bad.nc", RAW_NETCDF);
    EXPECT_EQ(count, 0);
    EXPECT_TRUE(has(log, c.said)) << log;
  }

  // A channel wholly without a value: refused for it, and no line says its
  // gaps were carried from a neighbour (there is none to carry).
  smallFile("nomag.nc", three("FRU", 5.0, 5.0, true), [](int nc) {
    fillAll(nc);
    int m = -1;
    nc_inq_varid(nc, "M", &m);
    const std::vector<float> none(300, std::nanf(""));
    nc_put_var_float(nc, m, none.data());
  });
  load("nomag.nc", RAW_NETCDF);
  EXPECT_EQ(count, 0);
  EXPECT_TRUE(has(log, "nomag.nc: no usable magnetometer")) << log;
  EXPECT_FALSE(has(log, "carried from its neighbour")) << log;

  // A file without a clock: tag-on is the configuration's tagon_hms when it
  // gives one, otherwise named as the default it is.
  smallFile("noclock.nc", three("FRU", 5.0, 5.0, true), fillAll);
  load("noclock.nc", RAW_NETCDF);
  EXPECT_TRUE(has(log, "noclock.nc: the file states no clock time and the configuration gives no "
                       "tagon_hms; tag-on is taken as 00:00:00\n")) << log;
  gui.record.tagOnGiven = true;
  gui.record.tagOnSec = 36000.0f;
  load("noclock.nc", RAW_NETCDF);
  EXPECT_TRUE(has(log, "noclock.nc: the file states no clock time; tag-on is the configuration's "
                       "tagon_hms 10:00:00\n")) << log;
  gui.record.tagOnGiven = false;
  gui.record.tagOnSec = 0.0f;

  // Not netCDF at all, missing, and cut short.
  ASSERT_TRUE(writeFile("text.nc", "tagon_hms 10 0 0\n"));
  load("text.nc", RAW_NETCDF);
  EXPECT_EQ(count, 0);
  EXPECT_TRUE(has(log, "text.nc: not a readable netCDF file (")) << log;
  // A classic header whose global attribute list claims two thousand
  // million entries in a file of 24 bytes: refused before the library
  // allocates for them.
  ASSERT_TRUE(writeFile("huge.nc", std::string("CDF\x01" "\0\0\0\0" "\0\0\0\0\0\0\0\0"
                                                "\0\0\0\x0C" "\x7F\xFF\xFF\xFF", 24)));
  load("huge.nc", RAW_NETCDF);
  EXPECT_EQ(count, 0);
  EXPECT_TRUE(has(log, "huge.nc: not a readable netCDF file (its header claims 2147483647 items "
                       "where 0 bytes are left); the record is refused")) << log;
  load("missing.nc", RAW_NETCDF);
  EXPECT_TRUE(has(log, "missing.nc: not a readable netCDF file (No such file or directory)")) << log;

  TagSimulator sim(TagScenario::shortRecord(50.0));
  ASSERT_TRUE(writeNetcdfRecord(sim, "whole.nc", NetcdfRecordOptions()));
  const std::string bytes = readFile("whole.nc");
  ASSERT_TRUE(writeFile("cut.nc", bytes.substr(0, bytes.size() / 2)));
  load("cut.nc", RAW_NETCDF);
  EXPECT_EQ(count, 0);
  EXPECT_TRUE(has(log, "cut.nc: not a readable netCDF file (the file holds ")) << log;
  EXPECT_TRUE(has(log, " (it is cut short)); the record is refused")) << log;

  // A prh MATLAB file needs a reader this build may not have: never a crash.
  load("none.mat", RAW_PRH_MAT);
  EXPECT_EQ(count, 0);
  EXPECT_TRUE(has(log, "none.mat: ")) << log;
}

// A classic netCDF file made by hand (big-endian, as the format is): version
// 1, 2 or 5, its dimensions (name, length; 0 is the unlimited one), its
// variables without attributes, then `tail` bytes of values. A begin of
// kAfterHeader puts a variable's values right after the header.
constexpr uint64_t kAfterHeader = ~0ull;
struct HandVar {
  std::string name;
  std::vector<uint64_t> dims;
  uint32_t type;
  uint64_t begin;
};
std::string classicFile(int version, const std::vector<std::pair<std::string, uint64_t>>& dims,
                        const std::vector<HandVar>& vars, size_t tail) {
  const auto put = [](std::string& s, uint64_t v, int bytes) {
    for (int i = bytes - 1; i >= 0; --i) s += static_cast<char>((v >> (8 * i)) & 0xff);
  };
  const int c = version == 5 ? 8 : 4;
  const auto name = [&](std::string& s, const std::string& n) {
    put(s, n.size(), c);
    s += n + std::string((4 - n.size() % 4) % 4, '\0');
  };
  const auto build = [&](uint64_t headerBytes) {
    std::string s = std::string("CDF") + static_cast<char>(version);
    put(s, 0, c);  // records
    put(s, dims.empty() ? 0 : 0x0A, 4);
    put(s, dims.size(), c);
    for (const auto& d : dims) name(s, d.first), put(s, d.second, c);
    put(s, 0, 4), put(s, 0, c);  // no global attributes
    put(s, vars.empty() ? 0 : 0x0B, 4);
    put(s, vars.size(), c);
    for (const HandVar& v : vars) {
      name(s, v.name);
      put(s, v.dims.size(), c);
      for (uint64_t id : v.dims) put(s, id, c);
      put(s, 0, 4), put(s, 0, c);  // no attributes
      put(s, v.type, 4);
      put(s, 12, c);  // (the size the library works out itself)
      put(s, v.begin == kAfterHeader ? headerBytes : v.begin, version == 1 ? 4 : 8);
    }
    return s;
  };
  const std::string header = build(0);
  return build(header.size()) + std::string(tail, '\0');
}

// Headers the netCDF library would crash on, allocate wildly for or read
// beyond the file with are refused before it sees them, with the reason.
TEST_F(ArchiveLoad, DamagedClassicHeadersAreRefusedBeforeTheLibraryReadsThem) {
  const std::vector<std::pair<std::string, uint64_t>> axis = {{"axis", 3}};
  // Sound: three floats of A right after the header (opened, then refused
  // for its shape).
  const std::string sound = classicFile(1, axis, {{"A", {0}, 5, kAfterHeader}}, 12);
  const struct {
    const char* label;
    std::string bytes;
    const char* why;  // "" for a header that passes
  } cases[] = {
      {"sound", sound, ""},
      {"a string variable, of no size in a classic file (the library divided by it)",
       classicFile(1, axis, {{"A", {0}, 12, kAfterHeader}}, 12),
       "its header gives variable 1 an unknown type (12)"},
      {"a dimension id beyond the dimensions", classicFile(1, axis, {{"A", {7}, 5, kAfterHeader}}, 12),
       "its header gives variable 1 dimension id 7 of 1"},
      {"the unlimited dimension not first",
       classicFile(1, {{"time", 0}, {"axis", 3}}, {{"A", {1, 0}, 5, kAfterHeader}}, 12),
       "its header puts the unlimited dimension of variable 1 after its first"},
      {"a dimension longer than the format holds", classicFile(5, {{"axis", 1ull << 63}}, {}, 0),
       "its header gives dimension 1 a length of 9223372036854775808"},
      {"a size beyond 64 bits",
       classicFile(5, {{"a", 1ull << 40}, {"b", 1ull << 40}}, {{"A", {0, 1}, 6, kAfterHeader}}, 0),
       "its header gives variable 1 more values than any file holds"},
      {"values beyond the file", classicFile(2, axis, {{"A", {0}, 5, 1ull << 40}}, 12),
       "its header puts variable 1 at byte 1099511627776 (12 bytes), outside the"},
      {"a name of no bytes", classicFile(1, {{"", 3}}, {}, 0), "its header holds a name of 0 bytes"},
      {"the header cut short", sound.substr(0, 30), "its header is cut short"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    ASSERT_TRUE(writeFile("hand.nc", c.bytes));
    load("hand.nc", RAW_NETCDF);
    EXPECT_EQ(count, 0);
    if (*c.why == '\0') {
      EXPECT_FALSE(has(log, "not a readable netCDF file")) << log;
      EXPECT_TRUE(has(log, "hand.nc: variable A (accelerometer) has one dimension")) << log;
    } else {
      EXPECT_TRUE(has(log, std::string("hand.nc: not a readable netCDF file (") + c.why)) << log;
    }
    // The same from memory.
    ArchiveRecord rec;
    StreamCapture cap(2);
    const bool opened = openNetcdfArchiveMemory("mem.nc", c.bytes.data(), c.bytes.size(), rec) != nullptr;
    const std::string said = cap.finish();
    if (*c.why != '\0') {
      EXPECT_FALSE(opened);
      EXPECT_TRUE(has(said, std::string("mem.nc: not a readable netCDF file (") + c.why)) << said;
    }
  }
}

// ---- the real toolbox files --------------------------------------------------------

// Reads a whole float variable of the real file, sample after sample.
std::vector<float> readVariable(int nc, const char* name, int axes, size_t n) {
  int var = -1;
  EXPECT_EQ(nc_inq_varid(nc, name, &var), NC_NOERR);
  std::vector<float> byAxis(n * static_cast<size_t>(axes));
  EXPECT_EQ(nc_get_var_float(nc, var, byAxis.data()), NC_NOERR);  // (axis, sample)
  std::vector<float> out(byAxis.size());
  for (size_t i = 0; i < n; ++i)
    for (int c = 0; c < axes; ++c) out[i * axes + c] = byAxis[c * n + i];
  return out;
}

// The real beaked-whale record (FRU axes): its file, sample count, and its
// accelerometer (g), magnetometer and depth (m) sample after sample.
struct RealRecord {
  std::string path;
  size_t n = 0;
  std::vector<float> a, m, p;
};
bool readBeakedWhale(RealRecord& r) {
  r.path = realDataPath("tags/beaked_whale.nc");
  int nc = -1;
  if (nc_open(r.path.c_str(), NC_NOWRITE, &nc) != NC_NOERR) return false;
  r.n = 5519;
  r.a = readVariable(nc, "A", 3, r.n);
  r.m = readVariable(nc, "M", 3, r.n);
  r.p = readVariable(nc, "P", 1, r.n);
  nc_close(nc);
  return true;
}

// The beaked-whale record loads as the same record converted by hand into
// the text layout (its axes are FRU already: nothing to change), with the
// tag-on its deployment start and exported segment give.
TEST_F(ArchiveLoad, RealBeakedWhaleLoadsAsItsTextConversion) {
  SKIP_WITHOUT_REALDATA();
  RealRecord bw;
  ASSERT_TRUE(readBeakedWhale(bw));
  const std::string& path = bw.path;
  const size_t n = bw.n;
  const std::vector<float> &a = bw.a, &m = bw.m, &p = bw.p;
  {
    FILE* f = std::fopen("bw.amd", "w");
    ASSERT_NE(f, nullptr);
    std::fprintf(f, "%zu\n", n);
    for (size_t i = 0; i < n; ++i) std::fprintf(f, "%.9g %.9g %.9g\n", a[i * 3], a[i * 3 + 1], a[i * 3 + 2]);
    for (size_t i = 0; i < n; ++i) std::fprintf(f, "%.9g %.9g %.9g\n", m[i * 3], m[i * 3 + 1], m[i * 3 + 2]);
    for (size_t i = 0; i < n; ++i) std::fprintf(f, "%.9g\n", p[i]);
    std::fclose(f);
  }
  gui.record.rawSampleRate = 1.0f;
  gui.record.rawSmooth = 1;
  auto text = load("bw.amd", RAW_ASCII_AMD);
  const int textCount = count;
  auto archive = load(path.c_str(), RAW_NETCDF);
  ASSERT_EQ(count, textCount) << log;
  EXPECT_EQ(count, 5518);
  EXPECT_EQ(largestDifference(*archive, count, *text, 0), 0.0);
  EXPECT_TRUE(archive->sensors.animalFrameRecord);
  EXPECT_TRUE(has(log, "tag-on 14:06:22 from dephist_device_datetime_start + udm_segment")) << log;
  EXPECT_FLOAT_EQ(gui.record.tagOnSec, 14 * 3600 + 6 * 60 + 22);
  EXPECT_TRUE(has(log, "variable A: its unit says \"m/s2\" but the values are in g")) << log;
  EXPECT_TRUE(has(log, "is written yyyy-mm-dd, not as dephist_device_regset \"dd/mm/yyyy "
                       "HH:MM:SS\" says; read by its form")) << log;
}

// The CATS prh file of a killer whale, through the loader: only its tag-on
// samples, its declination, and after the usual calibration on a level
// stretch the program's pitch and roll follow the file's own.
TEST_F(ArchiveLoad, RealCatsFileGivesTheFilesOwnPitchAndRoll) {
  SKIP_WITHOUT_REALDATA();
  const std::string path = realDataPath("tags/corky210816-97_10Hzprh.mat");
  const int k = 2;  // raw_smooth of the configuration made from the file: a 5 Hz track
  gui.record.rawSmooth = k;
  gui.record.declinationGiven = false;
  gui.record.declination = 0.0f;
  auto t = load(path.c_str(), RAW_PRH_MAT);
  EXPECT_TRUE(has(log, "corky210816-97_10Hzprh.mat: tagon: samples 162 to 6777 of 6908 are on the "
                       "animal")) << log;
  const int onAnimal = 6777 - 162 + 1;
  ASSERT_EQ(onAnimal, 6616);
  ASSERT_EQ(count, onAnimal / k - 1) << log;
  EXPECT_TRUE(has(log, "corky210816-97_10Hzprh.mat: declination 11.24 degrees from "
                       "INFO.magfield.dec (the configuration gives none)")) << log;
  EXPECT_NEAR(gui.record.declination, 11.24f, 0.005f);
  EXPECT_TRUE(has(log, "corky210816-97_10Hzprh.mat: tag-on 10:00:24 from DN")) << log;
  EXPECT_TRUE(has(log, "variable Aw states no unit; its values are in g")) << log;
  EXPECT_FALSE(has(log, "its unit says")) << log;

  // The file's own pitch and roll (radians, per raw sample), decimated as the
  // loader decimates the sensors: roll, which wraps at +-180 degrees, through
  // its sine and cosine. A track sample whose window holds a NaN there is not
  // compared.
  mat_t* mat = Mat_Open(path.c_str(), MAT_ACC_RDONLY);
  ASSERT_NE(mat, nullptr);
  std::vector<float> decimated[3];  // pitch, sin roll, cos roll per track sample
  std::vector<bool> gap(static_cast<size_t>(count), false);
  const double toDeg = 180.0 / 3.14159265358979323846;
  for (int which = 0; which < 3; ++which) {
    matvar_t* v = Mat_VarRead(mat, which == 0 ? "pitch" : "roll");
    ASSERT_NE(v, nullptr);
    ASSERT_EQ(v->class_type, MAT_C_DOUBLE);
    ASSERT_EQ(v->dims[0] * v->dims[1], 6908u);
    const double* d = static_cast<const double*>(v->data);
    RawChannelSink sink(k, onAnimal);
    for (int i = 161; i < 6777; ++i) {
      const double r = d[i];
      sink.push(static_cast<float>(which == 0 ? r * toDeg : which == 1 ? std::sin(r) : std::cos(r)));
      if (std::isnan(r))
        for (int s = (i - 161) / k - 1; s <= (i - 161) / k; ++s)
          if (s >= 0 && s < count) gap[static_cast<size_t>(s)] = true;
    }
    Mat_VarFree(v);
    float* out = nullptr;
    ASSERT_EQ(sink.finish(onAnimal, out), count);
    decimated[which].assign(out, out + count);
    delete[] out;
  }
  Mat_Close(mat);
  const std::vector<float>& filePitch = decimated[0];
  std::vector<float> fileRoll(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i)
    fileRoll[i] = static_cast<float>(std::atan2(decimated[1][i], decimated[2][i]) * toDeg);

  // A level stretch: the minute where the file's pitch and roll stray least
  // from 0.
  const int window = 60 * 10 / k;
  int best = -1;
  float bestWorst = 1e9f;
  for (int s = 0; s + window <= count; s += 5) {
    float worst = 0.0f;
    for (int i = s; i < s + window; ++i)
      worst = gap[static_cast<size_t>(i)] ? 1e9f
                                          : std::max({worst, std::fabs(filePitch[i]), std::fabs(fileRoll[i])});
    if (worst < bestWorst) bestWorst = worst, best = s;
  }
  ASSERT_GE(best, 0);
  ASSERT_LT(bestWorst, 10.0f);
  {
    StreamCapture quiet(2);
    ASSERT_TRUE(t->track.SetGrav(t->sensors, t->calibration, best, best + window));
    // Forward is the file's x axis (the whale frame): the tag azimuth that
    // turns the calibration's horizontal axes onto it.
    t->calibration.setTagAzimuth(
        static_cast<float>(std::atan2(t->calibration.horizH()[0], t->calibration.horizK()[0]) *
                           180.0 / 3.14159265358979323846));
    t->track.defineTrack(t->sensors, t->calibration, 0, count);
    quiet.finish();
  }
  // The program's pitch is positive nose-down, the file's nose-up: one is
  // the other's negative. Both take roll positive starboard-down.
  double sp = 0, sq = 0, spp = 0, sqq = 0, spq = 0, pitchSq = 0, rollSq = 0;
  int used = 0;
  for (int i = 0; i < count; ++i) {
    if (gap[static_cast<size_t>(i)]) continue;
    const double p = t->track.pitch[i], q = -filePitch[i];
    sp += p, sq += q, spp += p * p, sqq += q * q, spq += p * q;
    pitchSq += (p - q) * (p - q);
    double dr = t->track.roll[i] - fileRoll[i];
    dr -= 360.0 * std::round(dr / 360.0);
    rollSq += dr * dr;
    ++used;
  }
  ASSERT_GT(used, count * 9 / 10);
  const double cov = spq / used - sp / used * sq / used;
  const double corr =
      cov / std::sqrt((spp / used - sp / used * sp / used) * (sqq / used - sq / used * sq / used));
  SCOPED_TRACE("level stretch: track samples " + std::to_string(best) + " ... " +
               std::to_string(best + window));
  EXPECT_GT(corr, 0.999);
  EXPECT_LT(std::sqrt(pitchSq / used), 1.0);  // degrees (0.11 found)
  EXPECT_LT(std::sqrt(rollSq / used), 1.0);   // degrees (0.24 found)
  // The whale rolls over and dives steeply in this record: the comparison
  // covers more than level swimming.
  EXPECT_GT(*std::max_element(filePitch.begin(), filePitch.end()), 60.0f);
  EXPECT_GT(*std::max_element(fileRoll.begin(), fileRoll.end()), 150.0f);
}

// The pilot-whale archive holds acceleration and depth only: it loads
// without magnetometer references (its dives: MagCheck_test.cpp).
TEST_F(ArchiveLoad, RealRecordWithoutMagnetometerLoadsItsDepthAndAcceleration) {
  SKIP_WITHOUT_REALDATA();
  const auto t = load(realDataPath("tags/testset5.nc").c_str(), RAW_NETCDF);
  EXPECT_EQ(count, 75477 / 10 - 1);
  EXPECT_TRUE(has(log, "testset5.nc: 75477 samples at 5 Hz from A, P (no magnetometer), in the tag "
                       "frame")) << log;
  EXPECT_TRUE(t->sensors.depthOnly());
  EXPECT_FALSE(t->sensors.hasAxisReferences());
  EXPECT_EQ(t->sensors.magUnit, nullptr);
  EXPECT_FALSE(has(log, "Average Magnetometer Angle")) << log;
  // A pilot whale's dives: the depth is there in full.
  EXPECT_LT(*std::min_element(t->track.z, t->track.z + count), -100.0f);
}

// An archive's name at the start opens it with a configuration made from
// its metadata, shown so that it can be saved.
TEST_F(ArchiveLoad, ArchiveNameStartsTheRunWithAMadeConfiguration) {
  SKIP_WITHOUT_REALDATA();
  ASSERT_TRUE(writeFile("beaked_whale.nc", readFile(realDataPath("tags/beaked_whale.nc"))));
  char name[kStartNameSize] = {};
  ASSERT_TRUE(fixConfigName("beaked_whale.nc", true, name, kStartNameSize));
  EXPECT_STREQ(name, "beaked_whale.nc");
  SessionSettings g;
  StreamCapture cap(2);
  Session* wp = startWithFile(&g, name);
  const std::string said = cap.finish();
  EXPECT_TRUE(has(said, "CONFIG MADE FROM beaked_whale.nc (save the lines below as a .txt file to "
                        "edit them):\ntagon_hms 14 6 22\nanimal BEAKED\nraw_sample 1\nraw_smooth 1\n"
                        "name beaked_whale\nnc_file beaked_whale.nc\nend\n")) << said;
  EXPECT_TRUE(has(said, "CONFIG :: nc_file\n")) << said;
  EXPECT_EQ(wp->data.nSamples, 5518);
  EXPECT_EQ(g.record.animal, ANIMAL_BEAKED);
  EXPECT_EQ(wp->data.tagOnH * 3600 + wp->data.tagOnM * 60 + wp->data.tagOnS, 14 * 3600 + 6 * 60 + 22);

  // The CATS file's name (26 characters, longer than a configuration's may
  // be) opens it too; the configuration made from it states the file's own
  // declination, which the load does not take for the configuration's.
  const char* cats = "corky210816-97_10Hzprh.mat";
  ASSERT_TRUE(writeFile(cats, readFile(realDataPath("tags/corky210816-97_10Hzprh.mat"))));
  char catsName[kStartNameSize] = {};
  ASSERT_TRUE(fixConfigName(cats, true, catsName, kStartNameSize));
  EXPECT_STREQ(catsName, cats);
  SessionSettings g2;
  StreamCapture cap2(2);
  wp = startWithFile(&g2, catsName);
  const std::string said2 = cap2.finish();
  EXPECT_TRUE(has(said2, "CONFIG MADE FROM corky210816-97_10Hzprh.mat (save the lines below as a "
                         ".txt file to edit them):\ntagon_hms 10 0 24\nanimal HUMPBACK\nraw_sample 10\nraw_smooth 2\n"
                         "declination 11.2419\nname corky210816-97_10Hz\n"
                         "mat_file corky210816-97_10Hzprh.mat\nend\n")) << said2;
  EXPECT_TRUE(has(said2, "corky210816-97_10Hzprh.mat: the file names no species that the program "
                         "knows; the configuration made from it says animal HUMPBACK")) << said2;
  EXPECT_TRUE(has(said2, "corky210816-97_10Hzprh.mat: declination 11.24 degrees from "
                         "INFO.magfield.dec, the same as the configuration's\n")) << said2;
  EXPECT_FALSE(has(said2, "the configuration's declination 11.2419 is used")) << said2;
  EXPECT_EQ(wp->data.nSamples, 6616 / 2 - 1);
  EXPECT_NEAR(g2.record.declination, 11.2419f, 1e-4f);
}


// The median of a series (not empty).
double median(std::vector<double> v) {
  std::nth_element(v.begin(), v.begin() + static_cast<long>(v.size() / 2), v.end());
  return v[v.size() / 2];
}

double circularDifference(double a, double b) {
  double d = std::fmod(a - b, 360.0);
  if (d > 180.0) d -= 360.0;
  if (d <= -180.0) d += 360.0;
  return d;
}

// The record's own angles from an accelerometer and a magnetometer vector in
// its FRU axes (x forward, y right, z up: left-handed, so the component cross
// product A x M points east): the tilt-compensated magnetic heading (0 north,
// 90 east), pitch (nose-down positive) and roll (starboard-down positive),
// degrees.
struct RecordAngles {
  double heading, pitch, roll;
};
RecordAngles recordAngles(const double a[3], const double m[3]) {
  const double ex = a[1] * m[2] - a[2] * m[1], ey = a[2] * m[0] - a[0] * m[2],
               ez = a[0] * m[1] - a[1] * m[0];
  const double g = std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]);
  const double nx = (ey * a[2] - ez * a[1]) / g;  // x of E x A / |A|: north, scaled as E
  const double deg = kDegPerRad;
  return {std::atan2(ex, nx) * deg, -std::asin(std::max(-1.0, std::min(1.0, a[0] / g))) * deg,
          std::atan2(-a[1], a[2]) * deg};
}

// An archive's name typed at the prompt: the file is opened to make the
// configuration and again to load it, and what the reader says comes once.
TEST_F(ArchiveLoad, AnArchiveTypedAtThePromptIsDescribedOnce) {
  TagSimulator sim(TagScenario::shortRecord(50.0));
  ASSERT_TRUE(writeNetcdfRecord(sim, "once.nc", NetcdfRecordOptions()));
  char name[kStartNameSize] = "once.nc";
  SessionSettings g;
  StreamCapture cap(2);
  Session* wp = startWithFile(&g, name);
  const std::string said = cap.finish();
  ASSERT_GT(wp->data.nSamples, 0) << said;
  const auto times = [&said](const std::string& text) {
    int n = 0;
    for (size_t at = said.find(text); at != std::string::npos; at = said.find(text, at + 1)) ++n;
    return n;
  };
  EXPECT_EQ(times("not as dephist_device_regset"), 1) << said;
  EXPECT_EQ(times("once.nc: tag-on 10:00:00 from dephist_device_datetime_start"), 1) << said;
}

// A prh file names no species: the configuration made from it says which
// animal it takes (HUMPBACK), on the console and in its own lines.
TEST_F(ArchiveLoad, AFileWithoutSpeciesSaysWhichAnimalItTakes) {
  ASSERT_EQ(runTool("tagsim", "--preset short --format mat --name sp --no-truth"), 0);
  const RawLayout* layout = archiveLayoutOfName("sp.mat");
  ASSERT_NE(layout, nullptr);
  StreamCapture cap(2);
  const std::string text = archiveConfiguration("sp.mat", *layout);
  const std::string said = cap.finish();
  EXPECT_TRUE(has(text, "\nanimal HUMPBACK\n")) << text;
  EXPECT_TRUE(has(said, "sp.mat: the file names no species that the program knows; the "
                        "configuration made from it says animal HUMPBACK: save it and change the "
                        "word to BLUE, PILOT, BEAKED, DOLPHIN or MANATEE for another animal\n"))
      << said;
}

// The beaked whale (animal frame, 1 Hz) opened by a configuration and
// calibrated on its most level minute at the surface, with no rotation: the
// calibration computes the azimuth itself (the heading of the stretch's mean
// vectors, as the guide's script gives it), and the track swims forward. Its
// heading is the record's own tilt-compensated magnetic heading plus the
// configuration's declination; its pitch and roll are the record's less the
// stretch's mean attitude (taken as level); the pitch is nose-down where the
// depth grows and nose-up where it falls; each step of the dead-reckoned
// track goes along the heading. With raw_smooth 1 a track sample is the
// window of file samples j and j + 1, so the record's angles are taken from
// their mean.
TEST_F(ArchiveLoad, RealBeakedWhaleCalibratedLevelSwimsForward) {
  SKIP_WITHOUT_REALDATA();
  RealRecord bw;
  ASSERT_TRUE(readBeakedWhale(bw));
  const std::string& path = bw.path;
  const std::vector<float> &a = bw.a, &m = bw.m, &p = bw.p;
  // The file's vectors over track sample j's window.
  const auto windowOf = [&](int j, double wa[3], double wm[3]) {
    for (int c = 0; c < 3; ++c) {
      wa[c] = (a[j * 3 + c] + a[(j + 1) * 3 + c]) / 2.0;
      wm[c] = (m[j * 3 + c] + m[(j + 1) * 3 + c]) / 2.0;
    }
  };

  // Track samples 40 ... 99, at the surface before the first dive: the
  // stretch's mean attitude (mean unit vectors, as the calibration takes
  // them) is within about 1 degree of level.
  const int from = 40, to = 100;
  double sumA[3] = {0, 0, 0}, sumM[3] = {0, 0, 0};
  for (int j = from; j < to; ++j) {
    double wa[3], wm[3];
    windowOf(j, wa, wm);
    const double la = std::sqrt(wa[0] * wa[0] + wa[1] * wa[1] + wa[2] * wa[2]);
    const double lm = std::sqrt(wm[0] * wm[0] + wm[1] * wm[1] + wm[2] * wm[2]);
    for (int c = 0; c < 3; ++c) {
      sumA[c] += wa[c] / la;
      sumM[c] += wm[c] / lm;
    }
  }
  const RecordAngles stretch = recordAngles(sumA, sumM);
  ASSERT_LT(std::fabs(stretch.pitch), 1.5);
  ASSERT_LT(std::fabs(stretch.roll), 1.5);

  ASSERT_TRUE(writeFile("beaked_whale.nc", readFile(path)));
  constexpr double kDeclination = -5.6;  // degrees east: El Hierro, 2013
  SessionSettings g;
  StreamCapture cap(2);
  Session* wp = startWithConfig(&g, "raw_smooth 1\nspeed 1.5\ndeclination -5.6\n"
                                      "nc_file beaked_whale.nc\nend\n");
  ASSERT_EQ(wp->data.nSamples, 5518) << cap.finish();
  ASSERT_TRUE(wp->data.sensors.animalFrameRecord);
  wp->section.setPoint = from;
  wp->playback.cursor = to;
  wp->setTagGrav();
  const std::string said = cap.finish();
  ASSERT_EQ(g.track.dataState, DATA_CALIBRATED) << said;
  const Track& t = *wp->data.track;
  EXPECT_NEAR(circularDifference(wp->calibration.tagAzimuth(), stretch.heading), 0.0, 0.05);
  char line[80];
  std::snprintf(line, sizeof line, "TAG AZIMUTH %.1f deg (computed: the record's x axis forward)\n",
                stretch.heading);
  EXPECT_TRUE(has(said, line)) << said;
  EXPECT_FALSE(has(said, "CALIBRATION STRETCH NOT LEVEL")) << said;

  std::vector<double> dHeading, dPitch, dRoll, dStep;
  int descents = 0, noseDown = 0, ascents = 0, noseUp = 0;
  for (int j = 1; j + 1 < wp->data.nSamples; ++j) {
    double wa[3], wm[3];
    windowOf(j, wa, wm);
    const RecordAngles r = recordAngles(wa, wm);
    dPitch.push_back(std::fabs(t.pitch[j] - (r.pitch - stretch.pitch)));
    // Heading and roll have no meaning near the vertical.
    if (std::fabs(r.pitch) < 70.0) {
      dHeading.push_back(std::fabs(circularDifference(t.heading[j], r.heading + kDeclination)));
      dRoll.push_back(std::fabs(circularDifference(t.roll[j], r.roll - stretch.roll)));
      const double step = std::atan2(t.x[j + 1] - t.x[j], t.y[j + 1] - t.y[j]) * kDegPerRad;
      dStep.push_back(std::fabs(circularDifference(step, t.heading[j])));
    }
    // The depth rate over the window's neighbours, m/s, positive down.
    const double depthRate = (p[j + 2] - p[j - 1]) / 3.0;
    if (depthRate > 0.5) {
      ++descents;
      noseDown += t.pitch[j] > 0.0f;
    } else if (depthRate < -0.5) {
      ++ascents;
      noseUp += t.pitch[j] < 0.0f;
    }
  }
  EXPECT_LT(median(dHeading), 1.0);
  EXPECT_LT(median(dPitch), 0.5);
  EXPECT_LT(median(dRoll), 0.5);
  EXPECT_LT(median(dStep), 0.5);
  // A dive to 1087 m and one to 239 m: over a thousand seconds each way.
  ASSERT_GT(descents, 1000);
  ASSERT_GT(ascents, 1000);
  EXPECT_GT(noseDown, descents * 99 / 100);
  EXPECT_GT(noseUp, ascents * 99 / 100);
}

}  // namespace

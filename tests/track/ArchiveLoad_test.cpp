// Tag archives (netCDF): a simulated archive in every axes convention, frame,
// layout and cut loads equal to the same record in a text layout; gaps,
// slower sensors, positions, the clock and the configuration's precedence;
// the refusals; the real toolbox files.
#include "ArchiveConfig.h"
#include "ConfigRun.h"
#include "ConfigWords.h"
#include "Fixes.h"
#include "constants.h"
#include "GUIstruct.h"
#include "NetcdfArchive.h"
#include "NetcdfWriter.h"
#include "TagScenario.h"
#include "TagSimulator.h"
#include "TagWriter.h"
#include "TempDirTest.h"
#include "Track.h"

#include <gtest/gtest.h>
#include <netcdf.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

class ArchiveLoad : public TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    gui.rawSampleRate = 50.0f;
    gui.rawSmooth = 10;
  }

  std::unique_ptr<Track> load(const char* name, int layout) {
    auto t = std::make_unique<Track>(&gui, 0);
    StreamCapture cap(2);
    t->loadRawTagData(name, 0, count, layout);
    log = cap.finish();
    return t;
  }

  GUIstruct gui;
  int count = -1;
  std::string log;
};

bool has(const std::string& log, const std::string& text) {
  return log.find(text) != std::string::npos;
}

// The largest difference of the per-sample state two loads leave (unit
// accelerometer and magnetometer vectors, east and north references,
// dynamic acceleration, depth / 10 m), b shifted by `offset` samples.
double largestDifference(const Track& a, int na, const Track& b, int offset) {
  double worst = 0.0;
  for (int i = 0; i < na; ++i) {
    const int j = i + offset;
    const auto note = [&worst](double d) { worst = std::max(worst, std::fabs(d)); };
    for (int c = 0; c < 3; ++c) {
      note(a.accelUnit[i][c] - b.accelUnit[j][c]);
      note(a.magUnit[i][c] - b.magUnit[j][c]);
      note(a.eastRef[i][c] - b.eastRef[j][c]);
      note(a.northRef[i][c] - b.northRef[j][c]);
    }
    // The dynamic acceleration is taken about the mean of the samples loaded:
    // a cut has a mean of its own.
    if (offset == 0) note((a.dynAccel[i] - b.dynAccel[j]) / 9.8);
    note((a.z[i] - b.z[j]) / 10.0);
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
};

// ---- the strongest check: every convention loads as its text twin --------------

TEST_F(ArchiveLoad, EveryConventionLoadsAsTheTextTwin) {
  TagSimulator sim(TagScenario::shortRecord(50.0));
  // The twin holds forward, right, up: the frame the archive loader turns
  // every convention into.
  TagWriter w(sim);
  w.axes = TagWriter::kForwardRightUp;
  ASSERT_TRUE(w.writeAsciiAmd("twin.amd"));
  auto twin = load("twin.amd", RAW_ASCII_AMD);
  const int twinCount = count;
  ASSERT_GT(twinCount, 900);

  const ArchiveCase cases[] = {
      {"FRU tag (axis, sample) g", "FRU", "tag", false, true, false, 0.0, false, "10:00:00"},
      {"FRD tag (sample, axis) m/s2", "FRD", "tag", true, false, false, 0.0, false, "10:00:00"},
      {"FLU animal netCDF-4", "FLU", "animal", false, true, true, 0.0, false, "10:00:00"},
      {"NED tag", "NED", "tag", true, true, false, 0.0, false, "10:00:00"},
      {"RBD: axes in another order", "RBD", "tag", false, false, true, 0.0, false, "10:00:00"},
      {"BLU, a cut by udm_segment", "BLU", "tag", false, true, false, 60.0, false, "10:01:00"},
      {"FRU, a cut by crop", "FRU", "animal", false, true, true, 30.0, true, "10:00:30"},
  };
  for (const ArchiveCase& c : cases) {
    SCOPED_TRACE(c.label);
    NetcdfRecordOptions o;
    o.axes = c.axes;
    o.frame = c.frame;
    o.metresPerSecond2 = c.metresPerSecond2;
    o.axisFirst = c.axisFirst;
    o.netcdf4 = c.netcdf4;
    o.cutSeconds = c.cut;
    o.cutByCrop = c.crop;
    ASSERT_TRUE(writeNetcdfRecord(sim, "rec.nc", o));
    gui.rawSampleRate = 5.0f;  // the file's rate wins
    gui.tagOnSec = 0.0f;
    auto t = load("rec.nc", RAW_NETCDF);
    const int offset = static_cast<int>(std::lround(c.cut * 50.0)) / 10;
    ASSERT_EQ(count, twinCount - offset) << log;
    EXPECT_FLOAT_EQ(gui.rawSampleRate, 50.0f);
    EXPECT_LT(largestDifference(*t, count, *twin, offset), 1e-4);
    EXPECT_EQ(t->animalFrameRecord, std::string(c.frame) == "animal");
    EXPECT_TRUE(has(log, std::string("tag-on ") + c.tagOn + " from dephist_device_datetime_start"))
        << log;
    EXPECT_EQ(has(log, "in the animal frame"), std::string(c.frame) == "animal") << log;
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
  gui.tagOnGiven = true;
  gui.tagOnSec = 3600.0f * 9;
  gui.rawSampleGiven = true;
  gui.rawSampleRate = 25.0f;
  load("rec.nc", RAW_NETCDF);
  EXPECT_TRUE(has(log, "rec.nc: tag-on 10:00:20 from dephist_device_datetime_start + udm_segment; "
                       "the configuration's tagon_hms 09:00:00 is used")) << log;
  EXPECT_FLOAT_EQ(gui.tagOnSec, 3600.0f * 9);
  EXPECT_TRUE(has(log, "raw_sample 25 of the configuration is not the file's rate 50 Hz (variable "
                       "A); the file's rate is used")) << log;
  EXPECT_FALSE(has(log, "dephist_device_regset")) << log;  // the date agrees with its claim
}

// Positions become the fixes at their clock times; a fix_file wins.
TEST_F(ArchiveLoad, PositionsAreTheFixesUnlessAFixFileIsGiven) {
  TagSimulator sim(TagScenario::shortRecord(50.0));
  TagWriter w(sim);
  w.netcdf.positionInterval = 10.0;
  w.netcdf.cutSeconds = 20.0;
  ASSERT_TRUE(w.writeRecord(RAW_NETCDF, "pos.nc"));
  ASSERT_GT(w.writeFixes("f.txt", 300.0, 2.0), -1);
  GUIstruct g1;
  StreamCapture cap(2);
  whalePath* wp = startWithConfig(&g1, "raw_smooth 10\nnc_file pos.nc\nend\n");
  const std::string said = cap.finish();
  ASSERT_GT(wp->nSamples, 0) << said;
  EXPECT_TRUE(has(said, "FIXES FROM pos.nc variable POS")) << said;
  ASSERT_GT(wp->fixes->fixCount, 3);
  EXPECT_TRUE(g1.fixesLoaded);
  // The first position is 10 s after the stretch's start, 10:00:20: track
  // sample 30 at 5 Hz.
  EXPECT_EQ(wp->fixes->fixSample[0], 50);
  EXPECT_EQ(wp->tagOnH * 3600 + wp->tagOnM * 60 + wp->tagOnS, 10 * 3600 + 20);

  GUIstruct g2;
  StreamCapture cap2(2);
  wp = startWithConfig(&g2, "raw_smooth 10\nfix_file f.txt\nnc_file pos.nc\nend\n", "cfg2.txt");
  const std::string said2 = cap2.finish();
  EXPECT_TRUE(has(said2, "FIXES FROM fix_file f.txt, not the ")) << said2;
  EXPECT_TRUE(has(said2, " fixes read from f.txt")) << said2;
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
      {"no magnetometer", three("FRU", 5.0, 5.0, false),
       "bad.nc: no magnetometer (looked for M, Ma or a variable of type mag); the record is refused"},
      {"no rate", three("FRU", nan, 5.0, true),
       "bad.nc: variable A has no sampling_rate; the record is refused"},
      {"negative rate", three("FRU", 5.0, -2.0, true),
       "bad.nc: variable M: sampling_rate -2 is not a rate (Hz, above 0); the record is refused"},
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
  EXPECT_TRUE(has(log, "cut.nc: ")) << log;
  EXPECT_TRUE(has(log, "the record is refused")) << log;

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

// The beaked-whale record loads as the same record converted by hand into
// the text layout (its axes are FRU already: nothing to change), with the
// tag-on its deployment start and exported segment give.
TEST_F(ArchiveLoad, RealBeakedWhaleLoadsAsItsTextConversion) {
  SKIP_WITHOUT_REALDATA();
  const std::string path = realDataPath("tags/beaked_whale.nc");
  int nc = -1;
  ASSERT_EQ(nc_open(path.c_str(), NC_NOWRITE, &nc), NC_NOERR);
  const size_t n = 5519;
  const std::vector<float> a = readVariable(nc, "A", 3, n), m = readVariable(nc, "M", 3, n),
                           p = readVariable(nc, "P", 1, n);
  nc_close(nc);
  {
    FILE* f = std::fopen("bw.amd", "w");
    std::fprintf(f, "%zu\n", n);
    for (size_t i = 0; i < n; ++i) std::fprintf(f, "%.9g %.9g %.9g\n", a[i * 3], a[i * 3 + 1], a[i * 3 + 2]);
    for (size_t i = 0; i < n; ++i) std::fprintf(f, "%.9g %.9g %.9g\n", m[i * 3], m[i * 3 + 1], m[i * 3 + 2]);
    for (size_t i = 0; i < n; ++i) std::fprintf(f, "%.9g\n", p[i]);
    std::fclose(f);
  }
  gui.rawSampleRate = 1.0f;
  gui.rawSmooth = 1;
  auto text = load("bw.amd", RAW_ASCII_AMD);
  const int textCount = count;
  auto archive = load(path.c_str(), RAW_NETCDF);
  ASSERT_EQ(count, textCount) << log;
  EXPECT_EQ(count, 5518);
  EXPECT_EQ(largestDifference(*archive, count, *text, 0), 0.0);
  EXPECT_TRUE(archive->animalFrameRecord);
  EXPECT_TRUE(has(log, "tag-on 14:06:22 from dephist_device_datetime_start + udm_segment")) << log;
  EXPECT_FLOAT_EQ(gui.tagOnSec, 14 * 3600 + 6 * 60 + 22);
  EXPECT_TRUE(has(log, "variable A: its unit says \"m/s2\" but the values are in g")) << log;
  EXPECT_TRUE(has(log, "is written yyyy-mm-dd, not as dephist_device_regset \"dd/mm/yyyy "
                       "HH:MM:SS\" says; read by its form")) << log;
}

TEST_F(ArchiveLoad, RealRecordWithoutMagnetometerIsRefused) {
  SKIP_WITHOUT_REALDATA();
  load(realDataPath("tags/testset5.nc").c_str(), RAW_NETCDF);
  EXPECT_EQ(count, 0);
  EXPECT_TRUE(has(log, "testset5.nc: no magnetometer (looked for M, Ma or a variable of type mag); "
                       "the record is refused")) << log;
}

// An archive's name at the start opens it with a configuration made from
// its metadata, shown so that it can be saved.
TEST_F(ArchiveLoad, ArchiveNameStartsTheRunWithAMadeConfiguration) {
  SKIP_WITHOUT_REALDATA();
  ASSERT_TRUE(writeFile("beaked_whale.nc", readFile(realDataPath("tags/beaked_whale.nc"))));
  char name[kConfigNameSize] = {};
  ASSERT_TRUE(fixConfigName("beaked_whale.nc", true, name, kConfigNameSize));
  EXPECT_STREQ(name, "beaked_whale.nc");
  GUIstruct g;
  StreamCapture cap(2);
  whalePath* wp = startWithFile(&g, name);
  const std::string said = cap.finish();
  EXPECT_TRUE(has(said, "CONFIG MADE FROM beaked_whale.nc (save the lines below as a .txt file to "
                        "edit them):\ntagon_hms 14 6 22\nanimal BEAKED\nraw_sample 1\nraw_smooth 1\n"
                        "name beaked_whale\nnc_file beaked_whale.nc\nend\n")) << said;
  EXPECT_TRUE(has(said, "CONFIG :: nc_file\n")) << said;
  EXPECT_EQ(wp->nSamples, 5518);
  EXPECT_EQ(g.animal, ANIMAL_BEAKED);
  EXPECT_EQ(wp->tagOnH * 3600 + wp->tagOnM * 60 + wp->tagOnS, 14 * 3600 + 6 * 60 + 22);
}

}  // namespace

// The prh MATLAB file reader of CATS tags: what it tells the loader (rate,
// whale-frame axes, tag-on span, declination, clock time) and the blocks it
// reads, on the simulator's files (MATLAB 5 and 7.3, both matrix shapes) and
// on a real CATS file; the files it refuses and the data it goes without.
#include "PrhMatArchive.h"
#include "PrhMatWriter.h"
#include "TagScenario.h"
#include "TagSimulator.h"
#include "TempDirTest.h"

#include <gtest/gtest.h>
#include <matio.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;

class PrhMatArchive : public TempDirTest {
 protected:
  std::unique_ptr<ArchiveReader> open(const std::string& name) {
    StreamCapture cap(2);
    auto r = openPrhMatArchive(name.c_str(), rec);
    log = cap.finish();
    return r;
  }

  // Every sample of sensor s, read in blocks of `block` samples.
  std::vector<float> readAll(ArchiveReader& r, int s, int block) {
    const int c = rec.sensor[s].components;
    std::vector<float> out(static_cast<size_t>(rec.sensor[s].samples) * c);
    std::string error;
    for (long long i = 0; i < rec.sensor[s].samples; i += block) {
      const int n = static_cast<int>(std::min<long long>(block, rec.sensor[s].samples - i));
      EXPECT_TRUE(r.read(s, i, n, out.data() + i * c, error)) << error;
    }
    return out;
  }

  ArchiveRecord rec;
  std::string log;
};

struct ShapeCase {
  const char* name;
  bool mat73, compress, alongColumns;
};

class PrhMatShapes : public PrhMatArchive, public ::testing::WithParamInterface<ShapeCase> {};

// A simulated record with an oblique tag mount comes back as written: the
// record's description, and every block of every sensor (NaN gaps included),
// which also equals the specific force of the true orientation in the whale
// frame (forward, right, down) where the animal holds still.
TEST_P(PrhMatShapes, SimulatedFileReadsBackAsWritten) {
  const ShapeCase& c = GetParam();
  TagScenario sc = TagScenario::steadyStretches(10.0);
  sc.declination = 11.24;
  sc.tagOnHour = 9;
  sc.tagOnMinute = 41;
  sc.tagOnSecond = 7;
  TagSimulator sim(sc);
  PrhMatOptions opt;
  opt.mat73 = c.mat73;
  opt.compress = c.compress;
  opt.samplesAlongColumns = c.alongColumns;
  opt.nanGaps = 2;
  ASSERT_TRUE(writePrhMat(sim, "rec.mat", opt));

  auto r = open("rec.mat");
  ASSERT_NE(r, nullptr) << log;
  const int n = sim.rawCount();
  const long long total = opt.samplesBefore + n + opt.samplesAfter;
  EXPECT_EQ(rec.firstSample, opt.samplesBefore);
  EXPECT_EQ(rec.endSample, opt.samplesBefore + n);
  EXPECT_TRUE(rec.animalFrame);
  ASSERT_TRUE(rec.hasDeclination);
  EXPECT_NEAR(rec.declinationDegrees, 11.24, 1e-9);
  EXPECT_EQ(rec.declinationSource, "INFO.magfield.dec");
  ASSERT_TRUE(rec.hasStartClock) << log;
  EXPECT_NEAR(rec.startClockSeconds, 9 * 3600 + 41 * 60 + 7, 1e-3);
  EXPECT_EQ(rec.startClockSource, "DN");
  const char* variables[] = {"Aw", "Mw", "p"};
  for (int s = 0; s < kArchiveSensorCount; ++s) {
    SCOPED_TRACE(variables[s]);
    const ArchiveSensorInfo& info = rec.sensor[s];
    EXPECT_TRUE(info.present);
    EXPECT_EQ(info.variable, variables[s]);
    EXPECT_EQ(info.samples, total);
    EXPECT_EQ(info.components, s == kArchiveDepth ? 1 : 3);
    EXPECT_EQ(info.rate, 10.0);
    EXPECT_EQ(info.frame, "animal");
    EXPECT_EQ(info.axes, s == kArchiveDepth ? "" : "FRD");
  }
  EXPECT_NE(log.find("rec.mat: tagon: samples 26 to " + std::to_string(25 + n) + " of " +
                     std::to_string(total) + " are on the animal"),
            std::string::npos)
      << log;

  // Blocks that do not divide the record, so that the last one is short.
  const std::vector<float> acc = readAll(*r, kArchiveAcc, 333);
  const std::vector<float> mag = readAll(*r, kArchiveMag, 1000);
  const std::vector<float> depth = readAll(*r, kArchiveDepth, 77);
  int nanRows = 0;
  for (long long j = 0; j < total; ++j) {
    const int i = static_cast<int>(std::clamp<long long>(j - opt.samplesBefore, 0, n - 1));
    double a[3], m[3];
    prhWhaleFrame(sim, i, a, m);
    const bool gap = prhNanSample(sim, opt, static_cast<int>(j));
    nanRows += gap;
    for (int k = 0; k < 3; ++k) {
      if (gap) {
        ASSERT_TRUE(std::isnan(acc[j * 3 + k]) && std::isnan(mag[j * 3 + k])) << "sample " << j;
      } else {
        ASSERT_EQ(acc[j * 3 + k], static_cast<float>(a[k])) << "sample " << j << " axis " << k;
        ASSERT_EQ(mag[j * 3 + k], static_cast<float>(m[k])) << "sample " << j << " axis " << k;
      }
    }
    ASSERT_EQ(depth[j], static_cast<float>(sim.depth(i))) << "sample " << j;
  }
  EXPECT_EQ(nanRows, 2 * kNanGapSamples);

  // Within each 30 s held stretch (clear of the NaN gaps at 50 s and 100 s):
  // no acceleration but gravity, so the accelerometer reads the world's up
  // direction in the body frame.
  for (double t = 22.0; t < sc.totalDuration(); t += 30.0) {
    const TagSimulator::Truth truth = sim.truthAt(t);
    double b[3][3];  // columns: starboard, forward, dorsal in the world
    TagSimulator::bodyToWorld(truth.heading, truth.pitch, truth.roll, b);
    const double up[3] = {b[2][1], b[2][0], -b[2][2]};  // forward, right, down
    const long long j = opt.samplesBefore + std::lround(t * 10.0);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(acc[j * 3 + k], up[k], 2e-3) << "t " << t << " axis " << k;
  }
}

INSTANTIATE_TEST_SUITE_P(Shapes, PrhMatShapes,
                         ::testing::Values(ShapeCase{"mat5_compressed_rows", false, true, false},
                                           ShapeCase{"mat5_plain_columns", false, false, true},
                                           ShapeCase{"mat73_rows", true, true, false},
                                           ShapeCase{"mat73_columns", true, true, true}),
                         [](const ::testing::TestParamInfo<ShapeCase>& i) { return i.param.name; });

// A compressed MATLAB 5 variable is inflated as a stream: blocks asked out
// of order (back to the start, across the variable, overlapping the last
// one) give what the blocks in order give, on a record long enough that its
// columns pass several of the stream's kept positions (every 4 MB of plain
// bytes), in both matrix shapes.
TEST_F(PrhMatArchive, CompressedBlocksInAnyOrderReadAsInOrder) {
  TagSimulator sim(TagScenario::humpbackDemo(50.0, 3.0));
  for (const bool alongColumns : {false, true}) {
    SCOPED_TRACE(alongColumns ? "3 x n" : "n x 3");
    PrhMatOptions opt;
    opt.compress = true;
    opt.samplesAlongColumns = alongColumns;
    ASSERT_TRUE(writePrhMat(sim, "long.mat", opt));
    auto r = open("long.mat");
    ASSERT_NE(r, nullptr) << log;
    const long long total = rec.sensor[kArchiveAcc].samples;
    ASSERT_GT(total * 8, 4LL << 20);  // a column beyond the first kept position
    for (int s = 0; s < kArchiveSensorCount; ++s) {
      SCOPED_TRACE(s);
      const int c = rec.sensor[s].components;
      const std::vector<float> inOrder = readAll(*r, s, 4096);
      // Sample by sample against the simulator where it is on the animal.
      for (long long j = opt.samplesBefore; j < total - opt.samplesAfter; j += 997) {
        const int i = static_cast<int>(j - opt.samplesBefore);
        double a[3], m[3];
        prhWhaleFrame(sim, i, a, m);
        const double want = s == kArchiveDepth ? sim.depth(i) : s == kArchiveAcc ? a[1] : m[1];
        ASSERT_EQ(inOrder[static_cast<size_t>(j) * c + (c == 1 ? 0 : 1)], static_cast<float>(want)) << j;
      }
      const long long starts[] = {total - 5000, 10, total / 2, total / 2 + 4999, total / 2 - 1,
                                  700000 % total, 3, total - 1};
      std::string error;
      for (const long long start : starts) {
        const int count = static_cast<int>(std::min<long long>(5000, total - start));
        std::vector<float> block(static_cast<size_t>(count) * c);
        ASSERT_TRUE(r->read(s, start, count, block.data(), error)) << error;
        for (size_t k = 0; k < block.size(); ++k)
          ASSERT_EQ(block[k], inOrder[static_cast<size_t>(start) * c + k]) << "from " << start << " value " << k;
      }
    }
  }
}

// The simulator's command writes the file (format word "mat").
TEST_F(PrhMatArchive, SimulatorCommandWritesTheFile) {
  ASSERT_EQ(runTool("tagsim", "--preset short --duration 40 --rate 20 --format mat "
                              "--mat-version 7.3 --no-truth --fixes 0 --name t 2>/dev/null"),
            0);
  auto r = open("t.mat");
  ASSERT_NE(r, nullptr) << log;
  EXPECT_EQ(rec.sensor[kArchiveAcc].rate, 20.0);
  EXPECT_EQ(rec.endSample - rec.firstSample, 800);
}

// A hand-made prh file: numeric variables by name (rows x cols, column-major).
struct MatVar {
  size_t rows, cols;
  std::vector<double> values;
};
using MatVars = std::map<std::string, MatVar>;

bool writeMat(const std::string& name, const MatVars& vars) {
  mat_t* mat = Mat_CreateVer(name.c_str(), nullptr, MAT_FT_MAT5);
  if (mat == nullptr) return false;
  bool ok = true;
  for (const auto& [varName, v] : vars) {
    size_t dims[2] = {v.rows, v.cols};
    matvar_t* mv = Mat_VarCreate(varName.c_str(), MAT_C_DOUBLE, MAT_T_DOUBLE, 2, dims,
                                 const_cast<double*>(v.values.data()), MAT_F_DONT_COPY_DATA);
    ok = ok && mv != nullptr && Mat_VarWrite(mat, mv, MAT_COMPRESSION_NONE) == 0;
    Mat_VarFree(mv);
  }
  return Mat_Close(mat) == 0 && ok;
}

// 40 samples at 5 Hz, upright, tag on samples 10 ... 29; DN from 12:00:00.
MatVars goodVars() {
  const size_t n = 40;
  MatVars v;
  v["Aw"] = {n, 3, std::vector<double>(3 * n, 0.0)};
  for (size_t i = 0; i < n; ++i) v["Aw"].values[2 * n + i] = -1.0;
  v["Mw"] = {n, 3, std::vector<double>(3 * n, 0.3)};
  v["p"] = {n, 1, std::vector<double>(n, 2.0)};
  v["fs"] = {1, 1, {5.0}};
  v["DN"] = {n, 1, std::vector<double>(n)};
  v["tagon"] = {n, 1, std::vector<double>(n, 0.0)};
  for (size_t i = 0; i < n; ++i) {
    v["DN"].values[i] = 738000.5 + i / 5.0 / 86400.0;
    v["tagon"].values[i] = i >= 10 && i < 30 ? 1.0 : 0.0;
  }
  return v;
}

struct RefusalCase {
  const char* name;
  std::function<void(MatVars&)> change;
  const char* line;  // the refusal, after "f.mat: "
};

class PrhMatRefusals : public PrhMatArchive, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(PrhMatRefusals, RefusedWithTheVariableAndTheReason) {
  MatVars v = goodVars();
  GetParam().change(v);
  ASSERT_TRUE(writeMat("f.mat", v));
  EXPECT_EQ(open("f.mat"), nullptr);
  EXPECT_NE(log.find(std::string("f.mat: ") + GetParam().line + "; the record is refused\n"),
            std::string::npos)
      << log;
}

const double kNan = std::numeric_limits<double>::quiet_NaN();

INSTANTIATE_TEST_SUITE_P(
    Table, PrhMatRefusals,
    ::testing::Values(
        RefusalCase{"no_Aw", [](MatVars& v) { v.erase("Aw"); },
                    "no variable Aw (the accelerometer, whale frame)"},
        // Without Mw a file loads for its depth and dives; Mw alone is no record.
        RefusalCase{"Mw_alone",
                    [](MatVars& v) {
                      v.erase("Aw");
                      v.erase("p");
                    },
                    "no variable Aw (the accelerometer, whale frame)"},
        RefusalCase{"no_p", [](MatVars& v) { v.erase("p"); }, "no variable p (the depth)"},
        RefusalCase{"no_fs", [](MatVars& v) { v.erase("fs"); },
                    "no variable fs (the sampling rate)"},
        RefusalCase{"fs_zero", [](MatVars& v) { v["fs"].values = {0.0}; },
                    "fs 0 is not a sampling rate (Hz, above 0, at most 100000)"},
        RefusalCase{"fs_negative", [](MatVars& v) { v["fs"].values = {-5.0}; },
                    "fs -5 is not a sampling rate (Hz, above 0, at most 100000)"},
        RefusalCase{"fs_nan", [](MatVars& v) { v["fs"].values = {kNan}; },
                    "fs nan is not a sampling rate (Hz, above 0, at most 100000)"},
        RefusalCase{"fs_two_values", [](MatVars& v) { v["fs"] = {1, 2, {5.0, 5.0}}; },
                    "fs is not one number"},
        RefusalCase{"Mw_shorter", [](MatVars& v) { v["Mw"] = {39, 3, std::vector<double>(117, 0.3)}; },
                    "Mw has 39 samples, Aw 40"},
        RefusalCase{"p_longer", [](MatVars& v) { v["p"] = {41, 1, std::vector<double>(41, 2.0)}; },
                    "p has 41 samples, Aw 40"},
        RefusalCase{"Aw_four_columns", [](MatVars& v) { v["Aw"] = {40, 4, std::vector<double>(160)}; },
                    "Aw is 40 x 4, not n x 3 or 3 x n"},
        RefusalCase{"tagon_never_on", [](MatVars& v) { v["tagon"].values.assign(40, 0.0); },
                    "tagon marks no sample as on the animal"},
        RefusalCase{"tagon_wrong_length", [](MatVars& v) { v["tagon"] = {1, 3, {1.0, 1.0, 1.0}}; },
                    "tagon holds 3 values for 40 samples"}),
    [](const ::testing::TestParamInfo<RefusalCase>& i) { return i.param.name; });

// Files that are no MATLAB file, or only part of one.
// A prh file may hold other variables of the researcher's; an uncompressed
// complex one larger than the start of a variable the file check reads is
// checked whole (its second part's tag lies beyond that start) and does not
// keep the record from loading.
TEST_F(PrhMatArchive, ALargeComplexVariableBesideTheRecordIsChecked) {
  ASSERT_TRUE(writeMat("extra.mat", goodVars()));
  mat_t* mat = Mat_Open("extra.mat", MAT_ACC_RDWR);
  ASSERT_NE(mat, nullptr);
  std::vector<double> re(2000, 1.5), im(2000, -0.5);  // 16 KB each part
  mat_complex_split_t parts{re.data(), im.data()};
  size_t dims[2] = {2000, 1};
  matvar_t* v = Mat_VarCreate("z", MAT_C_DOUBLE, MAT_T_DOUBLE, 2, dims, &parts,
                              MAT_F_COMPLEX | MAT_F_DONT_COPY_DATA);
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(Mat_VarWrite(mat, v, MAT_COMPRESSION_NONE), 0);
  Mat_VarFree(v);
  Mat_Close(mat);
  auto r = open("extra.mat");
  EXPECT_NE(r, nullptr) << log;
  EXPECT_EQ(rec.endSample - rec.firstSample, 20) << log;
}

TEST_F(PrhMatArchive, RefusesFilesThatAreNotWholeMatlabFiles) {
  TagSimulator sim(TagScenario::shortRecord(10.0));
  PrhMatOptions opt;
  ASSERT_TRUE(writePrhMat(sim, "whole5.mat", opt));
  opt.mat73 = true;
  ASSERT_TRUE(writePrhMat(sim, "whole73.mat", opt));
  const std::string five = readFile("whole5.mat"), seven = readFile("whole73.mat");
  ASSERT_TRUE(writeFile("text.mat", "% prh file made by hand\n" + std::string(200, ' ') +
                                        "\nAw = [0 0 -1];\nfs = 10;\n"));
  ASSERT_TRUE(writeFile("cut5.mat", five.substr(0, five.size() * 2 / 3)));
  ASSERT_TRUE(writeFile("cut73.mat", seven.substr(0, seven.size() * 2 / 3)));
  ASSERT_TRUE(writeFile("header.mat", five.substr(0, 100)));
  // A first variable whose dimensions claim 4096 bytes (little-endian file).
  ASSERT_TRUE(writeMat("plain.mat", goodVars()));
  std::string damaged = readFile("plain.mat");
  damaged.replace(156, 4, std::string("\x00\x10\x00\x00", 4));
  ASSERT_TRUE(writeFile("damaged.mat", damaged));
  // The same variable's values claiming almost 4 GB (matio would ask for
  // that much memory): their tag follows the name's, at byte 168.
  std::string longValues = readFile("plain.mat");
  const auto word = [&longValues](size_t at) {
    return static_cast<uint32_t>(static_cast<unsigned char>(longValues[at])) |
           static_cast<uint32_t>(static_cast<unsigned char>(longValues[at + 1])) << 8 |
           static_cast<uint32_t>(static_cast<unsigned char>(longValues[at + 2])) << 16 |
           static_cast<uint32_t>(static_cast<unsigned char>(longValues[at + 3])) << 24;
  };
  const size_t valuesAt = (word(168) >> 16) != 0 ? 176 : 176 + (word(172) + 7) / 8 * 8;
  longValues.replace(valuesAt + 4, 4, std::string("\x08\x00\xff\xff", 4));
  ASSERT_TRUE(writeFile("longvalues.mat", longValues));
  // The same variable made a function handle (whose members matio reads as
  // a cell's) of 268 million members in a few hundred bytes.
  std::string handle = readFile("plain.mat");
  handle[144] = 16;
  handle.replace(164, 4, std::string("\x14\x00\x00\x10", 4));
  ASSERT_TRUE(writeFile("handle.mat", handle));
  const struct {
    const char* file;
    std::string line;
  } cases[] = {
      {"text.mat", "text.mat: not a MATLAB 5 or 7.3 file (no MATLAB header); the record is refused"},
      {"header.mat",
       "header.mat: not a MATLAB 5 or 7.3 file (shorter than the 128-byte MATLAB header); the "
       "record is refused"},
      {"cut5.mat", "cut5.mat: truncated: variable "},
      {"damaged.mat",
       "damaged.mat: damaged: variable 1 (at byte 128) has dimensions of 4096 bytes; the record is "
       "refused"},
      {"longvalues.mat",
       "longvalues.mat: damaged: variable 1 (at byte 128) has values longer than the variable; the "
       "record is refused"},
      {"handle.mat",
       "handle.mat: damaged: variable 1 (at byte 128) has more members than it can hold; the "
       "record is refused"},
      {"cut73.mat", "cut73.mat: truncated: its HDF5 data end at byte " + std::to_string(seven.size())},
      {"absent.mat", "FAILURE to open absent.mat"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    EXPECT_EQ(open(c.file), nullptr);
    EXPECT_NE(log.find(c.line), std::string::npos) << log;
  }
}

// What the file may lack or hold badly without being refused: the clock
// time, the declination, a tag-on span with a gap, tagon itself.
TEST_F(PrhMatArchive, GoesWithoutWhatItCannotUseAndSaysSo) {
  const struct {
    const char* name;
    std::function<void(MatVars&)> change;
    const char* line;
    bool clock;
    long long first, end;
  } cases[] = {
      {"all there", [](MatVars&) {}, "f.mat: no INFO.magfield.dec; the declination is not taken", true, 10, 30},
      {"no DN", [](MatVars& v) { v.erase("DN"); },
       "f.mat: DN is missing; the clock time is not taken from the file", false, 10, 30},
      {"DN short", [](MatVars& v) { v["DN"].values.resize(20), v["DN"].rows = 20; },
       "f.mat: DN holds 20 values for 40 samples; the clock time is not taken from the file",
       false, 10, 30},
      {"DN not a date", [](MatVars& v) { v["DN"].values.assign(40, kNan); },
       "f.mat: DN holds nan at the first sample used, not a date; the clock time", false, 10, 30},
      {"fs against DN", [](MatVars& v) { v["fs"].values = {50.0}; },
       "f.mat: DN spans 3.8 s over the samples used, fs 50 Hz gives 0.4 s", true, 10, 30},
      {"tagon two stretches", [](MatVars& v) { v["tagon"].values[15] = v["tagon"].values[16] = 0.0; },
       "f.mat: tagon marks 2 separate stretches; the record runs from the first marked sample to "
       "the last, and its 2 samples marked off between them are kept",
       true, 10, 30},
      {"no tagon", [](MatVars& v) { v.erase("tagon"); },
       "f.mat: no variable tagon; all 40 samples are taken as on the animal", true, 0, 40},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MatVars v = goodVars();
    c.change(v);
    ASSERT_TRUE(writeMat("f.mat", v));
    auto r = open("f.mat");
    ASSERT_NE(r, nullptr) << log;
    EXPECT_NE(log.find(c.line), std::string::npos) << log;
    EXPECT_EQ(rec.hasStartClock, c.clock);
    if (c.clock) {
      EXPECT_NEAR(rec.startClockSeconds, 12 * 3600 + c.first / 5.0, 1e-3);
    }
    EXPECT_EQ(rec.firstSample, c.first);
    EXPECT_EQ(rec.endSample, c.end);
    EXPECT_FALSE(rec.hasDeclination);
  }
}

// A block outside the record is refused, not read.
TEST_F(PrhMatArchive, BlockOutsideTheRecordIsRefused) {
  ASSERT_TRUE(writeMat("f.mat", goodVars()));
  auto r = open("f.mat");
  ASSERT_NE(r, nullptr) << log;
  float out[3 * 41];
  std::string error;
  EXPECT_TRUE(r->read(kArchiveAcc, 39, 1, out, error)) << error;
  EXPECT_EQ(out[2], -1.0f);
  EXPECT_FALSE(r->read(kArchiveAcc, 39, 2, out, error));
  EXPECT_EQ(error, "samples 39 to 41 are beyond the 40 of Aw");
  EXPECT_FALSE(r->read(kArchiveDepth, -1, 1, out, error));
  EXPECT_FALSE(r->read(kArchiveSensorCount, 0, 1, out, error));
}

// The CATS file of a killer whale: 10 Hz, declination 0.1962 rad, tag on
// samples 162 ... 6777 (counting from 1), 876 NaN values in Aw, and the
// accelerometer reading about -1 g on z (down) while the animal is upright.
TEST_F(PrhMatArchive, RealCatsFile) {
  SKIP_WITHOUT_REALDATA();
  auto r = open(realDataPath("tags/corky210816-97_10Hzprh.mat"));
  ASSERT_NE(r, nullptr) << log;
  EXPECT_EQ(rec.sensor[kArchiveAcc].rate, 10.0);
  EXPECT_EQ(rec.sensor[kArchiveAcc].samples, 6908);
  EXPECT_EQ(rec.firstSample, 161);
  EXPECT_EQ(rec.endSample, 6777);
  ASSERT_TRUE(rec.hasDeclination);
  EXPECT_NEAR(rec.declinationDegrees, 0.1962 * 180.0 / kPi, 0.005);
  EXPECT_NEAR(rec.declinationDegrees, 11.24, 0.005);
  ASSERT_TRUE(rec.hasStartClock) << log;
  // DN(162) = 738384.4169472222: 10:00:24.24.
  EXPECT_NEAR(rec.startClockSeconds, 10 * 3600 + 24.24, 1e-3);
  EXPECT_TRUE(rec.animalFrame);

  const std::vector<float> acc = readAll(*r, kArchiveAcc, 500);
  int nans = 0;
  for (float v : acc) nans += std::isnan(v);
  EXPECT_EQ(nans, 876);
  // The file's own pitch and roll (radians) pick the samples where the animal
  // is level and upright: there the accelerometer reads the specific force,
  // about -1 g along z, which points down.
  mat_t* mat = Mat_Open(realDataPath("tags/corky210816-97_10Hzprh.mat").c_str(), MAT_ACC_RDONLY);
  ASSERT_NE(mat, nullptr);
  matvar_t* pitch = Mat_VarRead(mat, "pitch");
  matvar_t* roll = Mat_VarRead(mat, "roll");
  ASSERT_TRUE(pitch != nullptr && roll != nullptr);
  double zSum = 0.0;
  int level = 0;
  for (size_t i = 0; i < acc.size() / 3; ++i) {
    const double pi = static_cast<const double*>(pitch->data)[i];
    const double ri = static_cast<const double*>(roll->data)[i];
    if (std::fabs(pi) < 0.1 && std::fabs(ri) < 0.1 && !std::isnan(acc[i * 3 + 2])) {
      zSum += acc[i * 3 + 2];
      ++level;
    }
  }
  Mat_VarFree(pitch);
  Mat_VarFree(roll);
  Mat_Close(mat);
  ASSERT_GT(level, 1000);
  EXPECT_NEAR(zSum / level, -1.0, 0.1);
  const std::vector<float> depth = readAll(*r, kArchiveDepth, 500);
  float deepest = 0.0f;
  for (float d : depth)
    if (!std::isnan(d)) deepest = std::max(deepest, d);
  EXPECT_NEAR(deepest, 3.4, 0.2);
}

}  // namespace

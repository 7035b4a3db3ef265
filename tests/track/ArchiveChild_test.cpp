// Archives are read in a child process: damaged HDF5-form archives (netCDF-4,
// MATLAB 7.3) that the simulator wrote and the test mutated are each loaded
// or refused with one line, and the test program lives on; a child that
// crashes, overruns its time or its memory gives its line; the child's own
// lines reach the console once and in order; the configuration made from an
// archive is kept safe the same way.
#include "ArchiveChild.h"
#include "ArchiveConfig.h"
#include "ArchiveLoader.h"
#include "NetcdfWriter.h"
#include "PrhMatWriter.h"
#include "RawChannelSink.h"
#include "RawLayouts.h"
#include "RawRecord.h"
#include "RecordSettings.h"
#include "TagScenario.h"
#include "TagSimulator.h"
#include "TempDirTest.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

class ArchiveChild : public TempDirTest {
 public:
  using TempDirTest::writeFile;

 protected:
  void TearDown() override {
    setArchiveChildLimits(nullptr);
    TempDirTest::TearDown();
  }
};

std::vector<std::string> linesOf(const std::string& log) {
  std::vector<std::string> lines;
  std::istringstream in(log);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

int countOf(const std::string& log, const std::string& text) {
  int n = 0;
  for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) ++n;
  return n;
}

// ---- damaged HDF5-form archives ----------------------------------------------------

// HDF5's checksum of its metadata: Bob Jenkins' lookup3 hashlittle, initial value 0.
uint32_t lookup3(const unsigned char* k, size_t length) {
  auto rot = [](uint32_t x, int r) { return (x << r) | (x >> (32 - r)); };
  uint32_t a, b, c;
  a = b = c = 0xdeadbeefu + static_cast<uint32_t>(length);
  auto word = [](const unsigned char* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
  };
  while (length > 12) {
    a += word(k), b += word(k + 4), c += word(k + 8);
    a -= c, a ^= rot(c, 4), c += b;
    b -= a, b ^= rot(a, 6), a += c;
    c -= b, c ^= rot(b, 8), b += a;
    a -= c, a ^= rot(c, 16), c += b;
    b -= a, b ^= rot(a, 19), a += c;
    c -= b, c ^= rot(b, 4), b += a;
    length -= 12, k += 12;
  }
  if (length == 0) return c;
  unsigned char tail[12] = {};
  std::memcpy(tail, k, length);
  a += word(tail), b += word(tail + 4), c += word(tail + 8);
  c ^= b, c -= rot(b, 14);
  a ^= c, a -= rot(c, 11);
  b ^= a, b -= rot(a, 25);
  c ^= b, c -= rot(b, 16);
  a ^= c, a -= rot(c, 4);
  b ^= a, b -= rot(a, 14);
  c ^= b, c -= rot(b, 24);
  return c;
}

// A version-2 object header of an HDF5 file ("OHDR"): where it starts, where
// its messages start and where its checksum is.
struct ObjectHeader {
  size_t start, messages, checksum;
};

// The object headers of the file whose checksums hold.
std::vector<ObjectHeader> objectHeaders(const std::string& bytes) {
  std::vector<ObjectHeader> found;
  const auto* u = reinterpret_cast<const unsigned char*>(bytes.data());
  for (size_t p = bytes.find("OHDR"); p != std::string::npos; p = bytes.find("OHDR", p + 1)) {
    if (p + 8 > bytes.size()) break;
    const unsigned flags = u[p + 5];
    size_t q = p + 6 + ((flags & 0x20) ? 16 : 0) + ((flags & 0x10) ? 4 : 0);
    const size_t width = size_t(1) << (flags & 3);
    if (q + width > bytes.size()) break;
    size_t chunk = 0;
    for (size_t i = 0; i < width; ++i) chunk |= size_t(u[q + i]) << (8 * i);
    q += width;
    if (chunk > bytes.size() || q + chunk + 4 > bytes.size()) continue;
    uint32_t stored;
    std::memcpy(&stored, u + q + chunk, 4);
    if (lookup3(u + p, q + chunk - p) == stored) found.push_back({p, q, q + chunk});
  }
  return found;
}

void repairChecksum(std::string& bytes, const ObjectHeader& h) {
  const uint32_t sum =
      lookup3(reinterpret_cast<const unsigned char*>(bytes.data()) + h.start, h.checksum - h.start);
  std::memcpy(&bytes[h.checksum], &sum, 4);
}

// A damaged copy of an archive: what was done to it and its bytes.
struct Damaged {
  std::string what;
  std::string bytes;
};

// Damage of every kind, drawn from a fixed seed: bits flipped and 4-byte
// fields made huge over the first 8 KB of the HDF5 data (where its
// superblock, object headers and B-trees lie); cuts anywhere; and, where
// the object headers carry checksums (netCDF-4), their fields changed and
// the checksum repaired, so that the library believes them.
std::vector<Damaged> damagedCopies(const std::string& good, size_t hdf5Start, unsigned seed,
                                   int each) {
  std::mt19937 rng(seed);
  auto below = [&rng](size_t n) { return static_cast<size_t>(rng() % n); };
  const size_t region = std::min(good.size(), hdf5Start + 8192) - hdf5Start;
  const std::vector<ObjectHeader> headers = objectHeaders(good);
  const uint32_t huge[] = {0xFFFFFFFFu, 0x7FFFFFFFu, 0x80000000u};
  std::vector<Damaged> out;
  for (int i = 0; i < each; ++i) {
    Damaged d{"", good};
    std::ostringstream what;
    what << "flipped bits at";
    for (int f = 0, n = 1 + static_cast<int>(below(4)); f < n; ++f) {
      const size_t at = hdf5Start + below(region);
      d.bytes[at] = static_cast<char>(d.bytes[at] ^ (1 << below(8)));
      what << " " << at;
    }
    d.what = what.str();
    out.push_back(d);

    d = {"", good};
    const size_t at = hdf5Start + (below(region - 4) & ~size_t(3));
    const uint32_t v = huge[below(3)];
    std::memcpy(&d.bytes[at], &v, 4);
    d.what = "a huge field at " + std::to_string(at);
    out.push_back(d);

    const size_t cut = below(good.size());
    out.push_back({"cut to " + std::to_string(cut) + " bytes", good.substr(0, cut)});

    if (headers.empty()) continue;
    const ObjectHeader& h = headers[below(headers.size())];
    d = {"", good};
    const size_t span = h.checksum - h.messages;
    const size_t field = h.messages + below(span - 4);
    if (i % 2 == 0) {
      d.bytes[field] = static_cast<char>(below(256));
    } else {
      std::memcpy(&d.bytes[field], &huge[below(3)], 4);
    }
    repairChecksum(d.bytes, h);
    d.what = "object header at " + std::to_string(h.start) + ": byte " + std::to_string(field) +
             " changed, its checksum repaired";
    out.push_back(d);
  }
  return out;
}

// Each damaged archive through the real loader: loaded, or refused with one
// line; every line is the program's own (the file's name first, or the raw
// load's progress lines), none of the library's error stack.
// The copies are written into the test's own folder (dir).
void loadEachDamaged(const ArchiveChild& dir, const std::vector<Damaged>& copies, const char* name,
                     int layout) {
  int refused = 0;
  for (const Damaged& d : copies) {
    SCOPED_TRACE(d.what);
    ASSERT_TRUE(dir.writeFile(name, d.bytes));
    RecordSettings settings;
    StreamCapture err(2);
    const RawRecord rec = readRawRecord(rawReadRequest(name, 0, settings), layout);
    const std::string log = err.finish();
    for (const std::string& line : linesOf(log)) {
      const bool own = line.rfind(std::string(name) + ": ", 0) == 0 ||
                       line.rfind("RAW SAMPLE RATE FROM FILE ", 0) == 0 ||
                       line.rfind("Load ", 0) == 0 || line.rfind("DONE with ", 0) == 0;
      EXPECT_TRUE(own) << line << "\n" << log;
      for (const char* stack : {"HDF5-DIAG", "major:", "minor:", "#00", "\\x0A"})
        EXPECT_EQ(line.find(stack), std::string::npos) << line;
    }
    EXPECT_EQ(countOf(log, "; the record is refused\n"), rec.count > 0 ? 0 : 1) << log;
    refused += rec.count > 0 ? 0 : 1;
  }
  EXPECT_GT(refused, 0);
}

TEST_F(ArchiveChild, DamagedNetcdf4ArchivesAreLoadedOrRefusedWithOneLine) {
  // A hang is cut short sooner than a real file's limit would.
  ArchiveChildLimits limits = archiveChildLimits(0);
  limits.seconds = 10.0;
  setArchiveChildLimits(&limits);
  TagSimulator sim(TagScenario::shortRecord(50.0));
  NetcdfRecordOptions o;
  o.netcdf4 = true;
  ASSERT_TRUE(writeNetcdfRecord(sim, "good.nc", o));
  const std::string good = readFile("good.nc");
  const std::vector<ObjectHeader> headers = objectHeaders(good);
  ASSERT_GE(headers.size(), 4u);  // netCDF-4 writes checksummed object headers
  std::vector<Damaged> copies;
  // Single bytes of object headers, checksums repaired, that took the library
  // down in the program's own process (with HDF5 1.10.8 and netCDF 4.9.0): a
  // segmentation fault while opening, a double free, and a claim that made it
  // allocate 7 GB and fill it slowly.
  const struct {
    size_t at;
    unsigned char from, to;
    const char* what;
  } kept[] = {{3048, 0xFF, 0xDF, "segmentation fault"},
              {1230, 0xFF, 0x7F, "segmentation fault"},
              {2054, 0x49, 0xD8, "double free"},
              {2178, 0x08, 0xAD, "7 GB, filled slowly"}};
  for (const auto& k : kept) {
    Damaged d{std::string("byte ") + std::to_string(k.at) + " changed (" + k.what + ")", good};
    if (static_cast<unsigned char>(d.bytes[k.at]) != k.from) continue;  // another writer's file
    d.bytes[k.at] = static_cast<char>(k.to);
    for (const ObjectHeader& h : headers)
      if (k.at >= h.messages && k.at < h.checksum) repairChecksum(d.bytes, h);
    copies.push_back(d);
  }
  for (Damaged& d : damagedCopies(good, 0, 39, 12)) copies.push_back(std::move(d));
  loadEachDamaged(*this, copies, "bad.nc", RAW_NETCDF);
}

TEST_F(ArchiveChild, DamagedMatlab73ArchivesAreLoadedOrRefusedWithOneLine) {
  ArchiveChildLimits limits = archiveChildLimits(0);
  limits.seconds = 10.0;
  setArchiveChildLimits(&limits);
  TagSimulator sim(TagScenario::shortRecord(50.0));
  PrhMatOptions o;
  o.mat73 = true;
  ASSERT_TRUE(writePrhMat(sim, "good.mat", o));
  const std::string good = readFile("good.mat");
  ASSERT_EQ(good.compare(512, 4, "\x89HDF"), 0);  // the HDF5 data start at byte 512
  // One bit that took the library down in the program's own process (a
  // segmentation fault, with HDF5 1.10.8 and matio 1.5.23).
  Damaged kept{"bit 4 of byte 1389 flipped", good};
  kept.bytes[1389] = static_cast<char>(kept.bytes[1389] ^ 0x10);
  std::vector<Damaged> copies = {kept};
  for (Damaged& d : damagedCopies(good, 512, 73, 12)) copies.push_back(std::move(d));
  loadEachDamaged(*this, copies, "bad.mat", RAW_PRH_MAT);
}

// ---- a child that fails, through the loader ----------------------------------------

void describeSensors(ArchiveRecord& rec) {
  const char* names[kArchiveSensorCount] = {"A", "M", "P"};
  for (int s = 0; s < kArchiveSensorCount; ++s) {
    ArchiveSensorInfo& info = rec.sensor[s];
    info.present = true;
    info.variable = names[s];
    info.components = s == kArchiveDepth ? 1 : 3;
    info.samples = 1000;
    info.rate = 50.0;
    info.axes = s == kArchiveDepth ? "" : "FRU";
  }
}

class CrashingReader : public ArchiveReader {
 public:
  bool read(int, long long, int, float*, std::string&) override {
    std::raise(SIGSEGV);
    return false;
  }
};

std::unique_ptr<ArchiveReader> crashWhenOpening(const char* name, ArchiveRecord&) {
  std::fprintf(stderr, "%s: opening\n", name);
  std::raise(SIGSEGV);
  return nullptr;
}

std::unique_ptr<ArchiveReader> crashWhenReading(const char*, ArchiveRecord& rec) {
  describeSensors(rec);
  return std::make_unique<CrashingReader>();
}

std::unique_ptr<ArchiveReader> neverAnswer(const char*, ArchiveRecord&) {
  for (;;) pause();
}

std::unique_ptr<ArchiveReader> growWithoutEnd(const char*, ArchiveRecord&) {
  std::vector<std::unique_ptr<char[]>> held;
  for (;;) {
    held.emplace_back(new char[16 << 20]);
    std::memset(held.back().get(), 1, 16 << 20);
  }
}

TEST_F(ArchiveChild, AFailingChildRefusesTheRecordWithOneLine) {
  struct Case {
    const char* label;
    ArchiveOpener open;
    double seconds;
    const char* log;  // all of standard error
  };
  const Case cases[] = {
      {"crash while opening", crashWhenOpening, 30.0,
       "f.nc: opening\n"
       "f.nc: the archive library stopped on it (signal 11, Segmentation fault); the record is "
       "refused\n"},
      {"crash while reading a block", crashWhenReading, 30.0,
       "f.nc: variable A cannot be read (the archive library stopped on it (signal 11, "
       "Segmentation fault)); the record is refused\n"},
      {"no answer", neverAnswer, 1.0, "f.nc: reading it took longer than 1 s; the record is refused\n"},
      {"memory without end", growWithoutEnd, 30.0,
       "f.nc: reading it needed more than 64 MB; the record is refused\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const ArchiveChildLimits limits{64LL << 20, c.seconds};
    setArchiveChildLimits(&limits);
    RecordSettings settings;
    StreamCapture err(2);
    const auto start = std::chrono::steady_clock::now();
    const RawRecord rec = loadArchive(rawReadRequest("f.nc", 0, settings), c.open);
    const double took =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_EQ(err.finish(), c.log);
    EXPECT_EQ(rec.count, 0);
    EXPECT_LT(took, c.seconds + 5.0);
  }
}

// ---- blocks read ahead ---------------------------------------------------------------

// A record long enough for several of the loader's blocks, which the child
// reads ahead of the program: the accelerometer at 50 Hz, the magnetometer
// at 75 Hz starting 0.375 s later (interpolated), the depth at 50 Hz starting
// 0.5 s later (whole samples on); NaN and out-of-range values here and there.
constexpr long long kLongAcc = 70000, kLongMag = 106000, kLongDepth = 70000;
const double kLongRate[kArchiveSensorCount] = {50.0, 75.0, 50.0};
const double kLongOffset[kArchiveSensorCount] = {0.0, 0.375, 0.5};

float longValue(int s, long long i, int c) {
  if (s == kArchiveDepth) {
    if (i % 4999 == 7) return -2000.0f;  // above the sea: out of range
    if (i % 3331 == 5) return std::numeric_limits<float>::quiet_NaN();
    return static_cast<float>(20.0 + 15.0 * std::sin(0.0007 * static_cast<double>(i)));
  }
  if (i % 1009 == static_cast<long long>(3 * s + c)) return std::numeric_limits<float>::quiet_NaN();
  if (s == kArchiveAcc && c == 1 && i % 2003 == 11) return 5.0e6f;  // out of range
  const double phase = 0.001 * static_cast<double>(i) + c;
  return static_cast<float>(s == kArchiveAcc ? 0.4 * std::sin(phase) + (c == 2 ? 0.9 : 0.0)
                                             : 30.0 * std::cos(phase) - 10.0 * c);
}

class LongReader : public ArchiveReader {
 public:
  explicit LongReader(long long crashAt) : crashAt_(crashAt) {}
  bool read(int s, long long start, int count, float* out, std::string& error) override {
    const int comps = s == kArchiveDepth ? 1 : 3;
    const long long samples[kArchiveSensorCount] = {kLongAcc, kLongMag, kLongDepth};
    if (start < 0 || count < 0 || start + count > samples[s]) {
      error = "beyond the samples";
      return false;
    }
    if (s == kArchiveMag && crashAt_ >= 0 && start >= crashAt_) std::raise(SIGSEGV);
    for (int i = 0; i < count; ++i)
      for (int c = 0; c < comps; ++c) out[i * comps + c] = longValue(s, start + i, c);
    return true;
  }

 private:
  long long crashAt_;
};

void describeLong(ArchiveRecord& rec) {
  const char* names[kArchiveSensorCount] = {"A", "M", "P"};
  const long long samples[kArchiveSensorCount] = {kLongAcc, kLongMag, kLongDepth};
  for (int s = 0; s < kArchiveSensorCount; ++s) {
    ArchiveSensorInfo& info = rec.sensor[s];
    info.present = true;
    info.variable = names[s];
    info.components = s == kArchiveDepth ? 1 : 3;
    info.samples = samples[s];
    info.rate = kLongRate[s];
    info.startOffset = kLongOffset[s];
    info.axes = s == kArchiveDepth ? "" : "FRU";
  }
}

std::unique_ptr<ArchiveReader> openLong(const char*, ArchiveRecord& rec) {
  describeLong(rec);
  return std::make_unique<LongReader>(-1);
}

// Dies when asked for magnetometer samples from 40000 on: asked ahead while
// the program still works on the blocks before.
std::unique_ptr<ArchiveReader> openLongDyingMidway(const char*, ArchiveRecord& rec) {
  describeLong(rec);
  return std::make_unique<LongReader>(40000);
}

struct Tallied {
  long long nans = 0, outside = 0, first = -1;
  void note(bool nan, long long sample) {
    (nan ? nans : outside) += 1;
    if (first < 0) first = sample + 1;
  }
  std::string line(const char* variable) const {
    std::string what;
    if (nans > 0) what = std::to_string(nans) + " not a number (gaps)";
    if (outside > 0) what += (what.empty() ? "" : " and ") + std::to_string(outside) + " out of range";
    return std::string("f.nc: variable ") + variable + ": " + what + ", first at sample " +
           std::to_string(first) + "; each carried from its neighbour sample";
  }
};

TEST_F(ArchiveChild, BlocksReadAheadGiveTheValuesOfOneSampleAtATime) {
  RecordSettings settings;
  settings.rawSmooth = 10;
  StreamCapture err(2);
  const RawRecord rec = loadArchive(rawReadRequest("f.nc", 0, settings), openLong);
  const std::string log = err.finish();
  ASSERT_GT(rec.count, 0) << log;

  // One sample at a time: the interpolation the loader states, every value
  // checked, each channel through its own sink.
  const long long first = 25, end = kLongAcc;  // the magnetometer and depth start later
  double shift[kArchiveSensorCount], ratio[kArchiveSensorCount];
  for (int s = 0; s < kArchiveSensorCount; ++s) {
    shift[s] = (kLongOffset[s] - kLongOffset[0]) * kLongRate[0];
    ratio[s] = kLongRate[s] / kLongRate[0];
  }
  std::vector<std::unique_ptr<RawChannelSink>> sinks;
  for (int c = 0; c < 7; ++c) sinks.push_back(std::make_unique<RawChannelSink>(10));
  Tallied tally[kArchiveSensorCount];
  const float nan = std::numeric_limits<float>::quiet_NaN();
  for (long long i = first; i < end; ++i) {
    for (int c = 0; c < 3; ++c) {
      const float v = longValue(kArchiveAcc, i, c);
      const bool bad = !(std::fabs(v) <= 1.0e6);
      if (bad) tally[kArchiveAcc].note(std::isnan(v), i);
      sinks[c]->push(bad ? nan : v);
    }
    for (int s = kArchiveMag; s <= kArchiveDepth; ++s) {
      const double u = (static_cast<double>(i) - shift[s]) * ratio[s];
      const long long j = static_cast<long long>(std::floor(u + 1e-9));
      double f = u - static_cast<double>(j);
      if (f < 1e-9) f = 0.0;
      for (int c = 0; c < (s == kArchiveMag ? 3 : 1); ++c) {
        const float p = longValue(s, j, c);
        const float v = f > 0.0 ? static_cast<float>((1.0 - f) * p + f * longValue(s, j + 1, c)) : p;
        const bool bad = s == kArchiveMag ? !(std::fabs(v) <= 1.0e6)
                                          : !(v >= -1000.0 && v <= 12000.0);
        if (bad) tally[s].note(std::isnan(v), j);
        sinks[s == kArchiveMag ? 3 + c : 6]->push(bad ? nan : v);
      }
    }
  }
  const float* got[7] = {rec.accX, rec.accY, rec.accZ, rec.magX, rec.magY, rec.magZ, rec.depth};
  for (int c = 0; c < 7; ++c) {
    SCOPED_TRACE(c);
    float* want = nullptr;
    const int m = sinks[static_cast<size_t>(c)]->finish(end - first, want);
    ASSERT_EQ(m, rec.count);
    EXPECT_EQ(std::memcmp(want, got[c], sizeof(float) * static_cast<size_t>(m)), 0);
    delete[] want;
  }
  const char* names[kArchiveSensorCount] = {"A", "M", "P"};
  for (int s = 0; s < kArchiveSensorCount; ++s) {
    ASSERT_GT(tally[s].nans, 0);
    EXPECT_EQ(countOf(log, tally[s].line(names[s]) + "\n"), 1) << log;
  }
}

TEST_F(ArchiveChild, AChildDyingWhileReadingAheadRefusesTheRecordWithOneLine) {
  RecordSettings settings;
  settings.rawSmooth = 10;
  StreamCapture err(2);
  const RawRecord rec =
      loadArchive(rawReadRequest("f.nc", 0, settings), openLongDyingMidway);
  const std::string log = err.finish();
  EXPECT_EQ(rec.count, 0);
  // The first block the child did not answer is the one named.
  EXPECT_EQ(countOf(log, "the record is refused"), 1) << log;
  EXPECT_EQ(countOf(log, "f.nc: variable M: samples 49162 ... 61449 cannot be read (the archive "
                         "library stopped on it (signal 11, Segmentation fault)); the record is "
                         "refused\n"),
            1)
      << log;
}

// ---- what the child prints ---------------------------------------------------------

std::unique_ptr<ArchiveReader> refuseAfterTwoLines(const char* name, ArchiveRecord&) {
  std::fprintf(stderr, "%s: one\n", name);
  std::printf("child's own\n");
  std::fprintf(stderr, "%s: two; the record is refused\n", name);
  return nullptr;
}

TEST_F(ArchiveChild, TheChildsLinesComeOnceAndInOrder) {
  RecordSettings settings;
  StreamCapture out(1);
  StreamCapture err(2);
  // Waiting in the program's buffer when the child starts: written once.
  std::printf("before\n");
  std::fprintf(stderr, "before\n");
  ArchiveRecord rec;
  EXPECT_EQ(openArchiveInChild("f.nc", rec, refuseAfterTwoLines), nullptr);
  std::fprintf(stderr, "after\n");
  EXPECT_EQ(err.finish(), "before\nf.nc: one\nf.nc: two; the record is refused\nafter\n");
  EXPECT_EQ(out.finish(), "before\nchild's own\n");
}

TEST_F(ArchiveChild, TheConfigurationOfACrashingArchiveIsItsDataKeyAlone) {
  RawLayout layout = *archiveLayoutOfName("f.nc");
  layout.openArchive = crashWhenOpening;
  StreamCapture err(2);
  EXPECT_EQ(archiveConfiguration("f.nc", layout), "nc_file f.nc\nend\n");
  // Nothing is said here: the load that follows opens the file again and
  // names the crash, once.
  EXPECT_EQ(err.finish(), "");
}

}  // namespace

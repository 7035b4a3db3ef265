// Loading a long raw record: a simulated 10-hour humpback record at 50 Hz
// (1.8 million records) as a binary DTAG file and as ASCII AMD text.
//
// Each loader is measured next to references from the same run:
//   binary: reading the file (as `cat FILE > /dev/null` does) and reading it
//           plus converting every record to eight float channels; goal: the
//           reader within 1.5 x of read + convert (counter x_read_convert);
//   ASCII:  reading the file, and a plain std::from_chars parse of the whole
//           text held in memory; goal: the reader at 250 MB/s or more
//           (bytes_per_second; counter x_from_chars).
// TAVRIX_BENCH_HOURS overrides the record length (hours).
#include "SessionSettings.h"
#include "TagScenario.h"
#include "TagSimulator.h"
#include "TagWriter.h"
#include "RawReaders.h"
#include "RawRecord.h"

#include <benchmark/benchmark.h>

#include "QuietStderr.h"

#include <sys/stat.h>
#include <unistd.h>

#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr double kRate = 50.0;  // Hz
constexpr int kSmooth = 10;

struct Files {
  std::string dir, bin, amd, cal;
  long long binBytes = 0, amdBytes = 0;
};

long long sizeOf(const std::string& name) {
  struct stat st;
  return stat(name.c_str(), &st) == 0 ? static_cast<long long>(st.st_size) : 0;
}

// The record, written once per run into a temporary folder.
const Files& files() {
  static Files f;
  if (!f.dir.empty()) return f;
  double hours = 10.0;
  if (const char* h = std::getenv("TAVRIX_BENCH_HOURS")) hours = std::atof(h) > 0 ? std::atof(h) : hours;
  char tmpl[] = "/tmp/tavrix-bench-rawload-XXXXXX";
  if (mkdtemp(tmpl) == nullptr) std::abort();
  f.dir = tmpl;
  f.bin = f.dir + "/rec.bin";
  f.amd = f.dir + "/rec.amd";
  f.cal = f.dir + "/DTAG7.txt";
  TagSimulator sim(TagScenario::humpbackDemo(kRate, hours));
  TagWriter w(sim);
  if (!w.writeBinaryDtag(f.bin.c_str()) || !w.writeDtagCalibration(f.cal.c_str()) ||
      !w.writeAsciiAmd(f.amd.c_str()))
    std::abort();
  std::atexit([] {
    std::remove(files().bin.c_str());
    std::remove(files().amd.c_str());
    std::remove(files().cal.c_str());
    rmdir(files().dir.c_str());
  });
  f.binBytes = sizeOf(f.bin);
  f.amdBytes = sizeOf(f.amd);
  std::fprintf(stderr, "rawload: %d records, binary %.1f MB, AMD %.1f MB in %s\n", sim.rawCount(),
               f.binBytes / 1e6, f.amdBytes / 1e6, f.dir.c_str());
  return f;
}

// Per-iteration seconds of each reference, kept for the loaders' ratios.
double gReadConvertSeconds = 0.0;
double gFromCharsSeconds = 0.0;

double now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Reads a whole file in 1 MB blocks, as cat does; returns a checksum.
long readAll(const std::string& name) {
  FILE* f = std::fopen(name.c_str(), "rb");
  if (!f) std::abort();
  static std::vector<char> buf(1 << 20);
  long sum = 0;
  size_t got;
  while ((got = std::fread(buf.data(), 1, buf.size(), f)) > 0) sum += buf[got - 1];
  std::fclose(f);
  return sum;
}

void BM_BinaryCat(benchmark::State& state) {
  const Files& f = files();
  for (auto _ : state) benchmark::DoNotOptimize(readAll(f.bin));
  state.SetBytesProcessed(state.iterations() * f.binBytes);
}

// Reference: read the records and convert them to eight float channels with
// the same gains, without decimation.
void BM_BinaryReadConvert(benchmark::State& state) {
  const Files& f = files();
  const float gain[3] = {4.0f, 4.0f, 4.0f};
  double total = 0.0;
  for (auto _ : state) {
    const double t0 = now();
    FILE* in = std::fopen(f.bin.c_str(), "rb");
    char header[512];
    const size_t h = std::fread(header, 1, sizeof header, in);
    const size_t headerLen = std::strlen(header) + 1;
    (void)h;
    const long n = static_cast<long>((f.binBytes - static_cast<long long>(headerLen)) / 24);
    std::fseek(in, static_cast<long>(headerLen), SEEK_SET);
    std::vector<float> ch[8];
    for (auto& c : ch) c.assign(static_cast<size_t>(n), 0.0f);
    std::vector<unsigned char> block(8192 * 24);
    long done = 0;
    while (done < n) {
      const long want = n - done < 8192 ? n - done : 8192;
      const size_t got = std::fread(block.data(), 24, static_cast<size_t>(want), in);
      for (size_t r = 0; r < got; ++r) {
        const unsigned char* w = &block[r * 24];
        for (int c = 0; c < 8; ++c) {
          const short v = static_cast<short>(w[2 * c] | (w[2 * c + 1] << 8));
          ch[c][static_cast<size_t>(done) + r] = gain[c % 3] * v / 32768.0f;
        }
      }
      if (got < static_cast<size_t>(want)) break;
      done += want;
    }
    std::fclose(in);
    benchmark::DoNotOptimize(ch[7].data());
    total += now() - t0;
  }
  gReadConvertSeconds = total / static_cast<double>(state.iterations());
  state.SetBytesProcessed(state.iterations() * f.binBytes);
}

void BM_BinaryLoadBinaryRaw(benchmark::State& state) {
  const Files& f = files();
  SessionSettings gui;
  gui.record.rawSampleRate = static_cast<float>(kRate);
  gui.record.rawSmooth = kSmooth;
  const std::string cwd = f.dir;
  char home[4096];
  if (getcwd(home, sizeof home) == nullptr || chdir(cwd.c_str()) != 0) std::abort();
  double total = 0.0;
  const RawReadRequest request = rawReadRequest("rec.bin", 0, gui.record);
  for (auto _ : state) {
    QuietStderr quiet;
    const double t0 = now();
    RawRecord rec = readBinaryDtag(request);
    benchmark::DoNotOptimize(rec.count);
    total += now() - t0;
  }  // each pass frees its record after the timing
  if (chdir(home) != 0) std::abort();
  const double perIter = total / static_cast<double>(state.iterations());
  state.SetBytesProcessed(state.iterations() * f.binBytes);
  if (gReadConvertSeconds > 0.0) state.counters["x_read_convert"] = perIter / gReadConvertSeconds;
}

void BM_AsciiCat(benchmark::State& state) {
  const Files& f = files();
  for (auto _ : state) benchmark::DoNotOptimize(readAll(f.amd));
  state.SetBytesProcessed(state.iterations() * f.amdBytes);
}

// Reference: the whole text read into memory, then every number parsed with
// std::from_chars.
void BM_AsciiFromChars(benchmark::State& state) {
  const Files& f = files();
  double total = 0.0;
  for (auto _ : state) {
    const double t0 = now();
    FILE* in = std::fopen(f.amd.c_str(), "rb");
    std::vector<char> text(static_cast<size_t>(f.amdBytes));
    const size_t got = std::fread(text.data(), 1, text.size(), in);
    std::fclose(in);
    const char* p = text.data();
    const char* end = p + got;
    double sum = 0.0;
    while (p < end) {
      while (p < end && (*p == ' ' || *p == '\n')) ++p;
      float v = 0.0f;
      const auto r = std::from_chars(p, end, v);
      if (r.ptr == p) {
        ++p;
        continue;
      }
      sum += v;
      p = r.ptr;
    }
    benchmark::DoNotOptimize(sum);
    total += now() - t0;
  }
  gFromCharsSeconds = total / static_cast<double>(state.iterations());
  state.SetBytesProcessed(state.iterations() * f.amdBytes);
}

void BM_AsciiLoadAskiiAMd(benchmark::State& state) {
  const Files& f = files();
  SessionSettings gui;
  gui.record.rawSampleRate = static_cast<float>(kRate);
  gui.record.rawSmooth = kSmooth;
  double total = 0.0;
  const RawReadRequest request = rawReadRequest(f.amd.c_str(), 0, gui.record);
  for (auto _ : state) {
    QuietStderr quiet;
    const double t0 = now();
    RawRecord rec = readAsciiAmd(request);
    benchmark::DoNotOptimize(rec.count);
    total += now() - t0;
  }
  const double perIter = total / static_cast<double>(state.iterations());
  state.SetBytesProcessed(state.iterations() * f.amdBytes);
  if (gFromCharsSeconds > 0.0) state.counters["x_from_chars"] = perIter / gFromCharsSeconds;
}

}  // namespace

BENCHMARK(BM_BinaryCat)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_BinaryReadConvert)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_BinaryLoadBinaryRaw)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_AsciiCat)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_AsciiFromChars)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_AsciiLoadAskiiAMd)->Unit(benchmark::kMillisecond)->MinTime(1.0);

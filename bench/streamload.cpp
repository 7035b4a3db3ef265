// Start-up on long, high-rate records, next to a streaming anchor, with the
// peak memory of each.
//
// Records (simulated humpback, binary DTAG, written by the tag simulator into
// a temporary folder in the set-up and removed at the end):
//   12h_400Hz: 12 hours at 400 Hz (17.3 M records), raw_smooth 80 (5 Hz track);
//   7d_50Hz:   7 days at 50 Hz (30.2 M records), raw_smooth 10 (5 Hz track).
// TAVRIX_BENCH_SCALE (e.g. 0.1) shortens both records for a quick look.
//
// Each measurement runs in a fresh child process (this program started again
// with --child), so that its peak resident memory (the high-water mark the
// child reads from /proc/self/status at its end) is its own:
//   Anchor:  read the record block by block, convert the eight channels and
//            decimate each by the record's factor, never holding a full-rate
//            channel;
//   StartUp: the program's start-up without the window (the data set object
//            built on the record's configuration: raw load, calibration,
//            track, fixes, start-up tables);
//   Base:    the same process doing nothing (the program's base).
// The time is the child's own, from its start to the end of the work; the
// counters give the peak resident memory (MB) and, for the start-up, the heap
// still in use at its end (the track's own arrays and the rest it keeps).
// With TAVRIX_BENCH_BEFORE naming a bench_streamload built from other sources
// the start-up is also measured with that build (StartUpBefore), in the same
// run. Not part of the test suite: build and run it by hand (see README.md).
#include "SessionSettings.h"
#include "TagScenario.h"
#include "TagSimulator.h"
#include "TagWriter.h"
#include "Session.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <malloc.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

double now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

double gChildStart = 0.0;

struct Record {
  const char* name;
  double rate, hours;  // Hz, h
  int smooth;
};
const Record kRecords[] = {{"12h_400Hz", 400.0, 12.0, 80}, {"7d_50Hz", 50.0, 168.0, 10}};

// ---- the child's work ------------------------------------------------------------

// Hamming decimation by k of one channel as its values arrive (2k window, hop
// k): a buffer of the window and a block, the outputs kept.
class StreamDecimator {
 public:
  explicit StreamDecimator(int k) : k_(k), w_(static_cast<size_t>(2 * k)), buf_(static_cast<size_t>(2 * k + 4096 / k * k + k)) {
    for (int i = 0; i < 2 * k; ++i) {
      w_[static_cast<size_t>(i)] =
          static_cast<float>(0.53836 - 0.46164 * std::cos(2.0 * M_PI * i / (2 * k - 1)));
      sum_ += w_[static_cast<size_t>(i)];
    }
  }
  void push(const float* v, int n) {
    for (int i = 0; i < n; ++i) {
      buf_[static_cast<size_t>(fill_++)] = v[i];
      if (fill_ == static_cast<int>(buf_.size())) drain();
    }
  }
  void drain() {
    int p = 0;
    for (; p + 2 * k_ <= fill_; p += k_) {
      float s = 0.0f;
      for (int i = 0; i < 2 * k_; ++i) s += w_[static_cast<size_t>(i)] * buf_[static_cast<size_t>(p + i)];
      out.push_back(s / sum_);
    }
    std::memmove(buf_.data(), buf_.data() + p, static_cast<size_t>(fill_ - p) * sizeof(float));
    fill_ -= p;
  }
  std::vector<float> out;

 private:
  int k_;
  std::vector<float> w_;
  float sum_ = 0.0f;
  std::vector<float> buf_;
  int fill_ = 0;
};

inline short le16(const unsigned char* p) {
  return static_cast<short>(static_cast<unsigned short>(p[0] | (p[1] << 8)));
}

double anchor(const char* file, int k) {
  FILE* f = std::fopen(file, "rb");
  if (!f) std::abort();
  char header[512];
  const size_t got = std::fread(header, 1, sizeof header, f);
  const void* nul = std::memchr(header, '\0', got);
  if (!nul) std::abort();
  std::fseek(f, static_cast<long>(static_cast<const char*>(nul) - header + 1), SEEK_SET);
  std::vector<StreamDecimator> ch;
  for (int c = 0; c < 8; ++c) ch.emplace_back(k);
  constexpr int kChunk = 8192;
  std::vector<unsigned char> block(kChunk * 24);
  std::vector<float> values(8 * kChunk);
  size_t n;
  while ((n = std::fread(block.data(), 24, kChunk, f)) > 0) {
    for (size_t r = 0; r < n; ++r) {
      const unsigned char* w = &block[r * 24];
      for (int c = 0; c < 6; ++c) values[c * kChunk + r] = 4.0f * le16(w + 2 * c) / 32768.0f + 0.1f;
      const double p = le16(w + 12) / 32768.0;
      values[6 * kChunk + r] = static_cast<float>(0.5 * p * p + 1000.0 * p + 1.0);
      values[7 * kChunk + r] = le16(w + 14) * 125.0f / 32768.0f + 75.0f;
    }
    for (int c = 0; c < 8; ++c) ch[static_cast<size_t>(c)].push(&values[static_cast<size_t>(c) * kChunk], static_cast<int>(n));
  }
  std::fclose(f);
  double sum = 0.0;
  for (auto& c : ch) {
    c.drain();
    if (!c.out.empty()) sum += c.out[c.out.size() / 2];
  }
  return sum;
}

int runChild(const char* mode, const char* dir) {
  if (chdir(dir) != 0) return 2;
  const int devnull = open("/dev/null", O_WRONLY);
  if (devnull >= 0) dup2(devnull, 2);  // the program's console text
  double retained = 0.0;
  double result = 0.0;
  if (std::strcmp(mode, "anchor") == 0) {
    int k = 10;
    if (FILE* s = std::fopen("smooth", "r")) {
      if (std::fscanf(s, "%d", &k) != 1) k = 10;
      std::fclose(s);
    }
    result = anchor("rec.bin", k);
  } else if (std::strcmp(mode, "startup") == 0) {
    auto* gui = new SessionSettings();
    char name[] = "start.txt";
    auto* wp = new Session(name, gui);
    result = wp->data.nSamples;
    const struct mallinfo2 mi = mallinfo2();
    retained = static_cast<double>(mi.uordblks + mi.hblkhd);
  }
  const double seconds = now() - gChildStart;
  // The peak resident memory of this process image (getrusage of the child
  // would also count the pages of the parent it was forked from).
  long hwmKB = 0;
  if (FILE* st = std::fopen("/proc/self/status", "r")) {
    char line[256];
    while (std::fgets(line, sizeof line, st))
      if (std::sscanf(line, "VmHWM: %ld kB", &hwmKB) == 1) break;
    std::fclose(st);
  }
  std::printf("%.6f %.0f %g %ld\n", seconds, retained, result, hwmKB);
  std::fflush(stdout);
  std::_Exit(0);  // the program keeps its data set to the end; so does this child
}

// ---- the parent --------------------------------------------------------------

std::string gSelf;
std::string gTemp;
std::map<std::string, std::string> gFolders;  // record name -> folder

double scale() {
  const char* s = std::getenv("TAVRIX_BENCH_SCALE");
  const double v = s ? std::atof(s) : 1.0;
  return v > 0.0 ? v : 1.0;
}

const std::string& folderOf(const Record& r) {
  auto it = gFolders.find(r.name);
  if (it != gFolders.end()) return it->second;
  if (gTemp.empty()) {
    char tmpl[] = "/tmp/tavrix-bench-streamload-XXXXXX";
    if (mkdtemp(tmpl) == nullptr) std::abort();
    gTemp = tmpl;
    std::atexit([] {
      const std::string cmd = "rm -rf '" + gTemp + "'";
      if (std::system(cmd.c_str()) != 0) std::fprintf(stderr, "could not remove %s\n", gTemp.c_str());
    });
  }
  const std::string dir = gTemp + "/" + r.name;
  if (mkdir(dir.c_str(), 0700) != 0) std::abort();
  char home[4096];
  if (getcwd(home, sizeof home) == nullptr || chdir(dir.c_str()) != 0) std::abort();
  {
    TagSimulator sim(TagScenario::humpbackDemo(r.rate, r.hours * scale()));
    TagWriter w(sim);
    const int fixes = w.writeFixes("fix.txt", 600.0, 2.0);
    if (!w.writeBinaryDtag("rec.bin") || !w.writeDtagCalibration("DTAG7.txt") || fixes < 0 ||
        !w.writeConfig("start.txt", RAW_BINARY_DTAG, "rec.bin", r.smooth, 1.5, "fix.txt", "long"))
      std::abort();
    std::fprintf(stderr, "streamload: %s: %d raw records -> %d samples, %d fixes\n", r.name,
                 sim.rawCount(), sim.decimatedCount(r.smooth), fixes);
  }
  if (FILE* s = std::fopen("smooth", "w")) {
    std::fprintf(s, "%d\n", r.smooth);
    std::fclose(s);
  }
  if (chdir(home) != 0) std::abort();
  return gFolders[r.name] = dir;
}

struct ChildResult {
  double seconds = 0.0, retainedMB = 0.0, peakMB = 0.0;
};

ChildResult runInChild(const std::string& program, const char* mode, const std::string& dir) {
  int fds[2];
  if (pipe(fds) != 0) std::abort();
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(fds[1], 1);
    close(fds[0]);
    close(fds[1]);
    execl(program.c_str(), program.c_str(), "--child", mode, dir.c_str(), static_cast<char*>(nullptr));
    std::_Exit(127);
  }
  close(fds[1]);
  char text[256] = {};
  size_t got = 0;
  ssize_t r;
  while (got < sizeof text - 1 && (r = read(fds[0], text + got, sizeof text - 1 - got)) > 0)
    got += static_cast<size_t>(r);
  close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  ChildResult out;
  double retained = 0.0, result = 0.0, hwmKB = 0.0;
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 ||
      std::sscanf(text, "%lf %lf %lf %lf", &out.seconds, &retained, &result, &hwmKB) != 4)
    std::abort();
  out.retainedMB = retained / 1e6;
  out.peakMB = hwmKB * 1024.0 / 1e6;
  return out;
}

// Every child's result, by "<what>/<record>", for the summary.
std::map<std::string, std::vector<ChildResult>> gRuns;

void measure(benchmark::State& state, const Record& r, const std::string& program, const char* mode,
             const std::string& key) {
  const std::string& dir = folderOf(r);
  ChildResult last;
  for (auto _ : state) {
    last = runInChild(program, mode, dir);
    state.SetIterationTime(last.seconds);
    gRuns[key].push_back(last);
  }
  state.counters["peak_MB"] = last.peakMB;
  if (last.retainedMB > 0.0) state.counters["kept_MB"] = last.retainedMB;
}

void registerAll() {
  const char* before = std::getenv("TAVRIX_BENCH_BEFORE");
  for (const Record& r : kRecords) {
    const auto add = [&](const char* what, std::string program, const char* mode) {
      benchmark::RegisterBenchmark((std::string(what) + "/" + r.name).c_str(),
                                   [&r, program, mode, what](benchmark::State& s) {
                                     measure(s, r, program, mode, std::string(what) + "/" + r.name);
                                   })
          ->UseManualTime()
          ->Iterations(1)
          ->Repetitions(3)
          ->Unit(benchmark::kMillisecond);
    };
    add("Base", gSelf, "base");
    add("Anchor", gSelf, "anchor");
    add("StartUp", gSelf, "startup");
    if (before) add("StartUpBefore", before, "startup");
  }
}

ChildResult median(const std::vector<ChildResult>& v) {
  std::vector<double> t, k, p;
  for (const ChildResult& c : v) {
    t.push_back(c.seconds);
    k.push_back(c.retainedMB);
    p.push_back(c.peakMB);
  }
  const auto mid = [](std::vector<double>& x) {
    std::sort(x.begin(), x.end());
    return x.empty() ? 0.0 : x[x.size() / 2];
  };
  return {mid(t), mid(k), mid(p)};
}

// Medians, the targets and the ratios of the run.
void summary() {
  std::printf("\n%-10s %-14s %9s %9s %9s\n", "record", "measure", "time s", "peak MB", "kept MB");
  for (const Record& r : kRecords) {
    std::map<std::string, ChildResult> m;
    for (const char* what : {"Base", "Anchor", "StartUp", "StartUpBefore"}) {
      auto it = gRuns.find(std::string(what) + "/" + r.name);
      if (it == gRuns.end()) continue;
      m[what] = median(it->second);
      std::printf("%-10s %-14s %9.2f %9.0f %9.0f\n", r.name, what, m[what].seconds, m[what].peakMB,
                  m[what].retainedMB);
    }
    if (!m.count("StartUp") || !m.count("Anchor") || !m.count("Base")) continue;
    const ChildResult& s = m["StartUp"];
    const double timeGoal = 2.5 * m["Anchor"].seconds + 0.6;
    const double memGoal = s.retainedMB + m["Base"].peakMB + 64.0;
    std::printf("%-10s start-up / anchor %.2f; time %.2f s vs goal %.2f s: %s; peak %.0f MB vs goal "
                "%.0f MB (kept + base + 64): %s\n",
                r.name, s.seconds / m["Anchor"].seconds, s.seconds, timeGoal,
                s.seconds <= timeGoal ? "met" : "NOT met", s.peakMB, memGoal,
                s.peakMB <= memGoal ? "met" : "NOT met");
    if (m.count("StartUpBefore"))
      std::printf("%-10s before: %.2f s, peak %.0f MB; after / before: time %.2f, peak %.2f\n", r.name,
                  m["StartUpBefore"].seconds, m["StartUpBefore"].peakMB,
                  s.seconds / m["StartUpBefore"].seconds, s.peakMB / m["StartUpBefore"].peakMB);
  }
}

}  // namespace

int main(int argc, char** argv) {
  gChildStart = now();
  if (argc == 4 && std::strcmp(argv[1], "--child") == 0) return runChild(argv[2], argv[3]);
  char self[4096];
  const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) return 1;
  self[n] = '\0';
  gSelf = self;
  registerAll();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  summary();
  return 0;
}

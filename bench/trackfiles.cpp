// Speed of the track files: writing and reading back a 500,000-row frame-track
// (.vec) file, and reading a 500,000-record wtk scene file (goal: each under
// 1 s on one core). The reference is the same .vec text written and read with
// one formatted stdio call per value, as a plain reader would.
//
// "Save Track" (Session::writeFrameTrack: the .vec file and its reload
// configuration) of the same 500,000 samples is timed twice, with the flush
// to the disk before each rename and without it; the ratio of the two wall
// times is printed at the end.
#include <benchmark/benchmark.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "SessionSettings.h"
#include "SafeFile.h"
#include "Track.h"
#include "TrackFiles.h"
#include "acouSpeed.h"
#include "Session.h"

#include "PerIterationReporter.h"

namespace {

constexpr int kRows = 500000;

std::string scratchName(const char* tag) {
  return std::string("/tmp/tavrix-bench-") + tag + "-" + std::to_string(getpid());
}

// Silences the loaders' progress lines for the benchmark's lifetime.
struct QuietStderr {
  QuietStderr() { saved = dup(2); std::freopen("/dev/null", "w", stderr); }
  ~QuietStderr() { dup2(saved, 2); }
  int saved = -1;
};

SessionSettings& sharedGui() {
  static SessionSettings gui;
  return gui;
}

// A swimming track: a slow spiral descent with a rolling, pitching body.
Track& sourceTrack() {
  static Track* t = [] {
    Track* tr = new Track(&sharedGui().record, &sharedGui().track, 0);
    tr->allocTrackMem(kRows);
    tr->sampleInterval = 0.2f;
    for (int i = 0; i < kRows; ++i) {
      const double a = i * 0.001;
      tr->x[i] = static_cast<float>(500.0 * std::cos(a) + i * 0.01);
      tr->y[i] = static_cast<float>(500.0 * std::sin(a) - i * 0.02);
      tr->z[i] = static_cast<float>(-30.0 - 25.0 * std::sin(i * 0.003));
      const double h = a + 1.5707963, p = 0.3 * std::sin(i * 0.01);
      tr->axes.forward[i][0] = static_cast<float>(std::cos(h) * std::cos(p));
      tr->axes.forward[i][1] = static_cast<float>(std::sin(h) * std::cos(p));
      tr->axes.forward[i][2] = static_cast<float>(-std::sin(p));
      tr->axes.dorsal[i][0] = static_cast<float>(std::cos(h) * std::sin(p));
      tr->axes.dorsal[i][1] = static_cast<float>(std::sin(h) * std::sin(p));
      tr->axes.dorsal[i][2] = static_cast<float>(std::cos(p));
      tr->dynAccel[i] = static_cast<float>(0.8 * std::sin(i * 0.7));
    }
    return tr;
  }();
  return *t;
}

void BM_VecWriteRead(benchmark::State& state) {
  QuietStderr quiet;
  Track& src = sourceTrack();
  const std::string name = scratchName("vec");
  Track* back = new Track(&sharedGui().record, &sharedGui().track, 0);
  int count = 0;
  for (auto _ : state) {
    saveFrameTrack(src, kRows, name.c_str());
    count = loadFrameTrack(*back, name.c_str());  // reallocation frees the previous arrays
    benchmark::DoNotOptimize(back->x);
  }
  std::remove(name.c_str());
  state.counters["rows"] = count;
}

// Reference: the same text with one fprintf / fscanf per value.
void BM_VecWriteReadStdio(benchmark::State& state) {
  Track& src = sourceTrack();
  const std::string name = scratchName("stdio");
  static float x[kRows], y[kRows], z[kRows], f[kRows][3], d[kRows][3], acc[kRows], nacc[kRows];
  int count = 0;
  for (auto _ : state) {
    FILE* out = std::fopen(name.c_str(), "w");
    std::fprintf(out, "Vers2 %f\nNRecords %d\n", 0.2, kRows);
    std::fprintf(out, "X \tY \tZ \tFx \tFy \tFz \tDx \tDy \tDz \tDacc \tNacc\n");
    for (int i = 0; i < kRows; ++i) {
      std::fprintf(out,
                   "%8.3f \t%8.3f \t%8.3f \t%2.3f \t%2.3f \t%2.3f \t%2.3f \t%2.3f \t%2.3f "
                   "\t%2.3f \t0.0\n",
                   src.x[i], src.y[i], src.z[i], src.axes.forward[i][0], src.axes.forward[i][1],
                   src.axes.forward[i][2], src.axes.dorsal[i][0], src.axes.dorsal[i][1],
                   src.axes.dorsal[i][2], src.dynAccel[i] / 25);
    }
    std::fprintf(out, "End\n");
    std::fclose(out);
    FILE* in = std::fopen(name.c_str(), "r");
    char word[32];
    float interval = 0.0f;
    if (std::fscanf(in, "%31s %f %31s %d", word, &interval, word, &count) != 4) count = 0;
    for (int k = 0; k < 11; ++k) {
      if (std::fscanf(in, "%*s") != 0) break;
    }
    for (int i = 0; i < count; ++i) {
      if (std::fscanf(in, "%f %f %f %f %f %f %f %f %f %f %f", &x[i], &y[i], &z[i], &f[i][0],
                      &f[i][1], &f[i][2], &d[i][0], &d[i][1], &d[i][2], &acc[i], &nacc[i]) != 11) {
        break;
      }
    }
    std::fclose(in);
    benchmark::DoNotOptimize(x);
  }
  std::remove(name.c_str());
  state.counters["rows"] = count;
}

// Writes a 500,000-record wtk scene and returns its name.
std::string writeWtkFile() {
  const std::string name = [] {
    const std::string n = scratchName("wtk");
    FILE* f = std::fopen(n.c_str(), "w");
    std::fprintf(f, "<scene>\n<origin v=\"500123.7 4100456.2 0.0\"/>\n<a/>\n<b/>\n");
    for (int i = 0; i < kRows; ++i) {
      std::fprintf(f, "<r p=\"%.3f %.3f %.3f\" t=\"%.2f\" o=\"%.2f %.2f %.2f\"/>\n",
                   500123.7 + 0.01 * i, 4100456.2 + 0.02 * i, -20.0 - (i % 400) * 0.1,
                   1500000000.0 + 0.2 * i, 10.0 * std::sin(i * 0.01), 5.0 * std::cos(i * 0.02),
                   (i % 3600) * 0.1);
    }
    std::fprintf(f, "</Zend>\n");
    std::fclose(f);
    return n;
  }();
  return name;
}

void BM_WtkRead(benchmark::State& state) {
  const std::string name = writeWtkFile();  // not timed
  QuietStderr quiet;
  SessionSettings gui;
  Session wp(&gui);
  for (auto _ : state) {
    wp.loadWtkData(name.c_str());
    benchmark::DoNotOptimize(wp.data.track->heading);
    state.PauseTiming();
    delete wp.data.track;  // the program keeps its one track; here each pass frees it
    wp.data.track = nullptr;
    state.ResumeTiming();
  }
  std::remove(name.c_str());
  state.counters["records"] = wp.data.wtkRecordCount;
}

// "Save Track" into a scratch folder on the disk that holds /tmp, flushed
// to the disk (as the program saves) or not.
void BM_SaveTrack(benchmark::State& state, bool flushToDisk) {
  static SessionSettings gui;
  static Session* wp = [] {
    auto* w = new Session(&gui);  // kept to the end, as in the program
    w->data.track = &sourceTrack();
    w->data.nSamples = kRows;
    std::snprintf(gui.requests.trackName, sizeof gui.requests.trackName, "%s", "bench");
    return w;
  }();
  const std::string folder = scratchName("save");
  ::mkdir(folder.c_str(), 0755);
  char here[4096];
  if (getcwd(here, sizeof here) == nullptr || chdir(folder.c_str()) != 0) {
    state.SkipWithError("no scratch folder");
    return;
  }
  QuietStderr quiet;
  setDiskFlush(flushToDisk);
  for (auto _ : state) wp->writeFrameTrack();
  setDiskFlush(true);
  std::remove("bench.vec");
  std::remove("wbench.txt");
  if (chdir(here) != 0) std::abort();
  ::rmdir(folder.c_str());
}

}  // namespace

BENCHMARK_CAPTURE(BM_SaveTrack, flushed, true)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK_CAPTURE(BM_SaveTrack, unflushed, false)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(BM_VecWriteRead)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_VecWriteReadStdio)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_WtkRead)->Unit(benchmark::kMillisecond)->Iterations(5);

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  PerIterationReporter reporter(benchmark::kMillisecond);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const auto with = reporter.perIter.find("BM_SaveTrack/flushed/iterations:5/real_time");
  const auto without = reporter.perIter.find("BM_SaveTrack/unflushed/iterations:5/real_time");
  if (with != reporter.perIter.end() && without != reporter.perIter.end()) {
    std::printf("\nSave Track of %d samples: %.1f ms flushed to the disk, %.1f ms without; "
                "ratio %.2f\n",
                kRows, with->second, without->second, with->second / without->second);
  }
  benchmark::Shutdown();
  return 0;
}

// The whole start-up of the program on a long record, without the window:
// reading the configuration, loading a simulated binary DTAG record that
// decimates to 500,000 samples (about 28 hours at 10 Hz, raw_smooth 2),
// calibrating, rebuilding the track, reading the fixes and writing the start-up
// tables. Goal: under 3 s.
//
// Reference in the same run: the raw load alone (readRawRecord and startRawTrack of the
// same record: reading, decimation and the first track state). The summary
// prints the start-up time and start-up / raw load.
// TAVRIX_BENCH_SAMPLES overrides the number of track samples.
#include "SessionSettings.h"
#include "TagScenario.h"
#include "TagSimulator.h"
#include "TagWriter.h"
#include "RawLayouts.h"
#include "RawRecord.h"
#include "RawTrackStart.h"
#include "SensorRecord.h"
#include "TagCalibration.h"
#include "Track.h"
#include "Session.h"

#include <benchmark/benchmark.h>

#include "QuietStderr.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

constexpr double kRawRate = 10.0;  // Hz
constexpr int kSmooth = 2;

double now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The record, its calibration, a fix file and the configuration, written once
// per run into a temporary folder, which the benchmarks then work in.
const std::string& folder() {
  static std::string dir;
  if (!dir.empty()) return dir;
  double samples = 500000.0;
  if (const char* s = std::getenv("TAVRIX_BENCH_SAMPLES")) samples = std::atof(s) > 0 ? std::atof(s) : samples;
  const double hours = samples * kSmooth / kRawRate / 3600.0;
  char tmpl[] = "/tmp/tavrix-bench-startup-XXXXXX";
  if (mkdtemp(tmpl) == nullptr || chdir(tmpl) != 0) std::abort();
  dir = tmpl;
  TagSimulator sim(TagScenario::humpbackDemo(kRawRate, hours));
  TagWriter w(sim);
  const int fixes = w.writeFixes("fix.txt", 600.0, 2.0);
  if (!w.writeBinaryDtag("rec.bin") || !w.writeDtagCalibration("DTAG7.txt") || fixes < 0 ||
      !w.writeConfig("start.txt", RAW_BINARY_DTAG, "rec.bin", kSmooth, 1.5, "fix.txt", "long"))
    std::abort();
  std::fprintf(stderr, "startup: %d raw records -> %d samples, %d fixes in %s\n", sim.rawCount(),
               sim.decimatedCount(kSmooth), fixes, tmpl);
  std::atexit([] {
    const std::string cmd = "rm -rf '" + folder() + "'";
    if (std::system(cmd.c_str()) != 0) std::fprintf(stderr, "could not remove %s\n", folder().c_str());
  });
  return dir;
}

double gStartUp = 0.0, gRawLoad = 0.0;  // s per run

void BM_StartUp(benchmark::State& state) {
  folder();
  double total = 0.0;
  for (auto _ : state) {
    // The program keeps its data set until it ends; so does this run.
    auto* gui = new SessionSettings();
    char name[] = "start.txt";
    QuietStderr quiet;
    const double t0 = now();
    auto* wp = new Session(name, gui);
    total += now() - t0;
    benchmark::DoNotOptimize(wp);
    state.counters["samples"] = wp->data.nSamples;
  }
  gStartUp = total / static_cast<double>(state.iterations());
}

void BM_RawLoadOnly(benchmark::State& state) {
  folder();
  double total = 0.0;
  for (auto _ : state) {
    SessionSettings gui;
    gui.record.rawSampleRate = static_cast<float>(kRawRate);
    gui.record.rawSmooth = kSmooth;
    auto* t = new Track(&gui.record, &gui.track, 0);
    SensorRecord sensors;
    TagCalibration calibration;
    QuietStderr quiet;
    const double t0 = now();
    RawRecord rec = readRawRecord(rawReadRequest("rec.bin", 0, gui.record), RAW_BINARY_DTAG);
    const int count = startRawTrack(*t, sensors, calibration, rec, "rec.bin");
    total += now() - t0;
    state.counters["samples"] = count;
  }
  gRawLoad = total / static_cast<double>(state.iterations());
}

BENCHMARK(BM_RawLoadOnly)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StartUp)->Iterations(1)->Unit(benchmark::kMillisecond);

struct Summary {
  ~Summary() {
    if (gStartUp <= 0.0) return;
    std::printf("\nStart-up %.2f s (goal < 3 s): %s; raw load alone %.2f s, start-up / raw load %.2f\n",
                gStartUp, gStartUp < 3.0 ? "met" : "NOT met", gRawLoad,
                gRawLoad > 0.0 ? gStartUp / gRawLoad : 0.0);
  }
} gSummary;

}  // namespace

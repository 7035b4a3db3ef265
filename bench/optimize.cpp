// Speed of one speed-model fit ("Fit Fixes" / "Optimize": 15 passes of the
// fluking model, a full dead reckoning and the track-to-fix error) on a
// 200,000-sample record with a fix every 300 samples. The fit runs inside the
// control-panel callback and blocks the interface. Goal: under 2 s.
//
// Also timed: one fluking-model run alone, and as a reference in the same run
// 15 rebuilds with the error measure but without the model (the part of the
// fit that is not the model's). The summary prints the fit time against the
// goal and its ratio to the reference.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "../tests/track/FlukingRecord.h"
#include "Fixes.h"
#include "SessionSettings.h"
#include "Track.h"
#include "Session.h"

#include "PerIterationReporter.h"

namespace {

constexpr int kSamples = 200000;
constexpr int kFixSpacing = 300;  // samples between fixes
constexpr int kPasses = 15;

Session& benchPath() {
  static SessionSettings gui;
  static Session* wp = [] {
    auto* w = new Session(&gui);
    gui.record.animal = ANIMAL_HUMPBACK;
    gui.track.georefShiftPending = false;
    w->data.track = new Track(&gui.record, &gui.track, 1);
    fluking_record::build(gui, *w->data.track, w->data.sensors, w->calibration, kSamples);
    w->data.nSamples = kSamples;
    Track& t = *w->data.track;
    t.defineTrack(w->data.sensors, w->calibration, 0, kSamples);
    float truth[3] = {0.4f, 0.0005f, 0.004f};
    t.makeSpeedHumpback(kSamples, truth);
    t.defineTrack(w->data.sensors, w->calibration, 0, kSamples);
    Fixes& f = *w->georef.fixes();
    f.fixCount = kSamples / kFixSpacing - 1;
    f.fixSample = new int[f.fixCount + 1]();
    f.fixEast = new double[f.fixCount + 1]();
    f.fixNorth = new double[f.fixCount + 1]();
    for (int i = 0; i < f.fixCount; ++i) {
      const int s = kFixSpacing * (i + 1);
      f.fixSample[i] = s;
      f.fixEast[i] = t.x[s];
      f.fixNorth[i] = t.y[s];
    }
    const float start[3] = {0.36f, 0.0005f, 0.004f};
    w->speedModel.restart(start, 10000.0f);
    return w;
  }();
  return *wp;
}

void BM_Optimize(benchmark::State& state) {
  Session& wp = benchPath();
  for (auto _ : state) {
    wp.Optimize();
    benchmark::ClobberMemory();
  }
}

void BM_FlukingModel(benchmark::State& state) {
  Session& wp = benchPath();
  for (auto _ : state) {
    wp.data.track->makeSpeedHumpback(kSamples, wp.speedModel.params());
    benchmark::ClobberMemory();
  }
}

// Reference: the fit's rebuilds and error measures without the model.
void BM_ReferenceRebuilds(benchmark::State& state) {
  Session& wp = benchPath();
  for (auto _ : state) {
    for (int pass = 0; pass < kPasses; ++pass) {
      wp.data.track->defineTrack(wp.data.sensors, wp.calibration, 0, kSamples);
      benchmark::DoNotOptimize(wp.testPtrackError());
    }
    wp.data.track->makeTrackBox(0, kSamples);
    benchmark::ClobberMemory();
  }
}

}  // namespace

BENCHMARK(BM_ReferenceRebuilds)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Optimize)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FlukingModel)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchPath();  // build the record before any timing
  PerIterationReporter reporter(benchmark::kMillisecond);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const auto fit = reporter.perIter.find("BM_Optimize");
  const auto ref = reporter.perIter.find("BM_ReferenceRebuilds");
  const auto model = reporter.perIter.find("BM_FlukingModel");
  std::printf("\nSpeed-model fit over %d samples, %d passes (goal: < 2000 ms):\n", kSamples, kPasses);
  if (fit != reporter.perIter.end()) {
    std::printf("  fit %.1f ms (%s)", fit->second, fit->second < 2000.0 ? "goal met" : "GOAL MISSED");
    if (ref != reporter.perIter.end()) std::printf(", fit / 15 rebuilds %.2f", fit->second / ref->second);
    std::printf("\n");
  }
  if (model != reporter.perIter.end()) std::printf("  one fluking-model run %.2f ms\n", model->second);
  benchmark::Shutdown();
  return 0;
}

// Speed of a full track rebuild from the tag references over 1 million
// samples: body axes and dead reckoning (defineTrack, which also runs
// EulerFromFrame and makeTrackAngles over the whole track), then the ribbon
// (makeTrackBox). Goal: at least 20 million samples per second on one core.
//
// Also timed, each on its own: EulerFromFrame, makeTrackAngles, makeTrackBox,
// and, as a reference in the same run, a plain streaming pass that reads the
// three reference vectors of each sample and writes three axes (the memory
// traffic of the axis step without its arithmetic). A summary with samples
// per second and the ratio of each pass to the reference is printed at the end.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "SessionSettings.h"
#include "Matrix.h"
#include "SensorRecord.h"
#include "TagCalibration.h"
#include "Track.h"
#include "constants.h"

#include "PerIterationReporter.h"

namespace {

constexpr int kSamples = 1000000;

// One sample's unit accelerometer and magnetometer vectors and references for
// a body orientation (radians) with the tag fixed on the body: tag
// components are (starboard, -forward, dorsal), a left-handed triad as the raw
// loaders deliver it. Field inclination 60 degrees.
void setSample(SensorRecord& s, int i, double h, double p, double r) {
  const double inc = 60.0 * kRadPerDeg;
  const double field[3] = {0.0, std::cos(inc), -std::sin(inc)};
  const double ch = std::cos(h), sh = std::sin(h), cp = std::cos(p), sp = std::sin(p);
  const double cr = std::cos(r), sr = std::sin(r);
  const double starboard[3] = {ch * cr - sh * sp * sr, -sh * cr - ch * sp * sr, -cp * sr};
  const double fwd[3] = {sh * cp, ch * cp, -sp};
  const double dorsal[3] = {ch * sr + sh * sp * cr, -sh * sr + ch * sp * cr, cp * cr};
  auto dot = [](const double a[3], const double b[3]) {
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
  };
  const double up[3] = {0.0, 0.0, 1.0};
  float a[3] = {static_cast<float>(dot(starboard, up)), static_cast<float>(-dot(fwd, up)),
                static_cast<float>(dot(dorsal, up))};
  float m[3] = {static_cast<float>(dot(starboard, field)), static_cast<float>(-dot(fwd, field)),
                static_cast<float>(dot(dorsal, field))};
  TwMatrix::Normalize3(a);
  TwMatrix::Normalize3(m);
  for (int c = 0; c < 3; ++c) {
    s.accelUnit[i][c] = a[c];
    s.magUnit[i][c] = m[c];
  }
  TwMatrix::crossProd(a, m, s.eastRef[i]);
  float n[3];
  TwMatrix::crossProd(a, s.eastRef[i], n);
  for (int c = 0; c < 3; ++c) s.northRef[i][c] = -n[c];
}

// A raw-like track with its references and tag calibration: a level stretch
// for the calibration, then slow turns, dives and rolls (0.2 s per sample).
struct BenchRecord {
  Track* track = nullptr;
  SensorRecord sensors;
  TagCalibration calibration;
};

BenchRecord& benchRecord() {
  static SessionSettings gui;
  static BenchRecord* record = [] {
    gui.record.sampleRate = 5.0f;
    gui.track.defaultSpeed = 1.5f;
    gui.record.declination = 10.0f;
    auto* b = new BenchRecord;
    b->track = new Track(&gui.record, &gui.track, 0);
    Track* t = b->track;
    t->allocTrackMem(kSamples);
    t->sampleInterval = 0.2f;
    b->sensors.accelUnit = new float[kSamples][3]();
    b->sensors.magUnit = new float[kSamples][3]();
    b->sensors.eastRef = new float[kSamples][3]();
    b->sensors.northRef = new float[kSamples][3]();
    for (int i = 0; i < kSamples; ++i) {
      const double s = i * 0.2;  // s
      const bool level = i < 1000;
      const double h = level ? 0.0 : 40.0 * std::sin(s / 300.0) + 0.05 * s;  // degrees
      const double p = level ? 0.0 : 30.0 * std::sin(s / 90.0);
      const double r = level ? 0.0 : 50.0 * std::sin(s / 45.0);
      setSample(b->sensors, i, h * kRadPerDeg, p * kRadPerDeg, r * kRadPerDeg);
      t->z[i] = static_cast<float>(-20.0 - 15.0 * std::sin(s / 90.0));  // m
    }
    t->SetGrav(b->sensors, b->calibration, 100, 900);  // calibrates and rebuilds once (not timed)
    return b;
  }();
  return *record;
}

Track& benchTrack() {
  return *benchRecord().track;
}

void perSample(benchmark::State& state) {
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(kSamples));
}

void BM_Rebuild(benchmark::State& state) {
  BenchRecord& b = benchRecord();
  Track& t = *b.track;
  for (auto _ : state) {
    t.defineTrack(b.sensors, b.calibration, 0, kSamples);
    t.makeTrackBox(0, kSamples);
    benchmark::ClobberMemory();
  }
  perSample(state);
}

void BM_EulerFromFrame(benchmark::State& state) {
  Track& t = benchTrack();
  for (auto _ : state) {
    t.EulerFromFrame(kSamples);
    benchmark::ClobberMemory();
  }
  perSample(state);
}

void BM_MakeTrackAngles(benchmark::State& state) {
  Track& t = benchTrack();
  for (auto _ : state) {
    t.makeTrackAngles(kSamples);
    benchmark::ClobberMemory();
  }
  perSample(state);
}

void BM_MakeTrackBox(benchmark::State& state) {
  Track& t = benchTrack();
  for (auto _ : state) {
    t.makeTrackBox(0, kSamples);
    benchmark::ClobberMemory();
  }
  perSample(state);
}

// Reference: read the three references of every sample, write three axes.
void BM_ReferenceStream(benchmark::State& state) {
  BenchRecord& b = benchRecord();
  Track& t = *b.track;
  for (auto _ : state) {
    for (int i = 0; i < kSamples; ++i) {
      for (int c = 0; c < 3; ++c) {
        t.axes.forward[i][c] = b.sensors.eastRef[i][c];
        t.axes.dorsal[i][c] = b.sensors.accelUnit[i][c];
        t.axes.lateral[i][c] = b.sensors.northRef[i][c];
      }
    }
    benchmark::ClobberMemory();
  }
  perSample(state);
}

}  // namespace

BENCHMARK(BM_ReferenceStream)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Rebuild)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EulerFromFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MakeTrackAngles)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MakeTrackBox)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchTrack();  // build the data set before any timing
  PerIterationReporter reporter(benchmark::kNanosecond);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const auto ref = reporter.perIter.find("BM_ReferenceStream");
  std::printf("\nSamples per second over %d samples (goal for the rebuild: >= 20e6):\n", kSamples);
  for (const char* name : {"BM_Rebuild", "BM_EulerFromFrame", "BM_MakeTrackAngles",
                           "BM_MakeTrackBox", "BM_ReferenceStream"}) {
    const auto it = reporter.perIter.find(name);
    if (it == reporter.perIter.end()) continue;
    std::printf("  %-20s %8.1f M samples/s", name, kSamples / it->second * 1e3);
    if (ref != reporter.perIter.end())
      std::printf("   time / reference %.2f", it->second / ref->second);
    std::printf("\n");
  }
  benchmark::Shutdown();
  return 0;
}

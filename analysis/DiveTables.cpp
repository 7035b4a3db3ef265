#include "DiveTables.h"

#include <cmath>
#include <cstdio>

#include "Histo.h"
#include "SafeFile.h"
#include "SampleClock.h"
#include "Track.h"
#include "combineSamples.h"
#include "diveClasses.h"

DiveTables::DiveTables() = default;
DiveTables::~DiveTables() = default;

void DiveTables::setDives(diveClasses* dives) {
  dives_.reset(dives);
}

void DiveTables::setDepthHisto(Histo* histo) {
  depthHisto_.reset(histo);
}

void DiveTables::setAverager(combineSamples* averager) {
  averager_.reset(averager);
}

void DiveTables::startDiveStats(float* heading, float* pitch, float* roll, int smoothFactor) {
  diveStats_.reset();
  diveStats_ = std::make_unique<DiveStats>(statsLog_, heading, pitch, roll, smoothFactor);
}

void DiveTables::writeDiveTable(const char* fileName, Track* track,
                                const SampleClock& clock) const {
  SafeFile out(fileName);
  FILE* file = out.stream();
  const float dt = clock.secPerSample;  // s per sample
  std::fprintf(file,
               "dive, \tHMS,\tstart, \tend, \tdur, \tup, \tdepth, \tspeed, \tsurSpd, \tangle \n");
  const int count = (dives_ != nullptr && track != nullptr) ? dives_->diveCount : 0;
  for (int i = 0; i < count - 1; i++) {
    int s = 0;           // sample before the dive
    int e = 0;           // first sample after the dive
    int nextStart = 0;   // start sample of the next dive
    float depth = 0.0f;  // m, z of the deepest sample
    dives_->getDive(i, s, e, nextStart, depth);

    std::fprintf(file, "%d, ", i);
    clock.writeCell(file, static_cast<int>(s * dt));

    const float dur = (e - s) * dt;         // s
    const float up = (nextStart - e) * dt;  // s at the surface before the next dive
    const float speed = track->calcPathLength(s, e) / dur;
    const float dx = track->x[e] - track->x[s];
    const float dy = track->y[e] - track->y[s];
    const float surSpd = std::sqrt(dx * dx + dy * dy) / dur;
    const float angle = track->calcAverageAngle(s, e);
    std::fprintf(file,
                 ", \t%5.2f, \t%5.2f, \t%5.2f, \t%5.2f, \t%5.2f, \t%5.2f, \t%5.2f, \t%5.2f \n",
                 s * dt, e * dt, dur, up, depth, speed, surSpd, angle);
  }
  out.commit();
}

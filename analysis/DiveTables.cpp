/*
 * Keeps the dive list, depth histogram, sample averager and an angle-only DiveStats writer, and
 * writes two comma-separated dive tables from the dive list. writeDiveTable takes times, path
 * speed, straight-line surface speed and mean angle from the Track, and depth from getDive.
 * writePhaseTable splits each dive into descent, bottom and ascent with the list's own DiveRule, z
 * series and pitch series. Both tables write to a SafeFile and call commit only after the last
 * row.
 */
#include "DiveTables.h"

#include <cmath>
#include <cstdio>

#include "Histo.h"
#include "SafeFile.h"
#include "SampleClock.h"
#include "Track.h"
#include "combineSamples.h"
#include "diveClasses.h"
#include "timeConvert.h"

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

// The previous writer is destroyed before the new one is built; the new writer's constructor
// reopens statsLog_, the shared divestats.txt stream.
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
  // With no dive list or no track the header is the whole table.
  const int count = (dives_ != nullptr && track != nullptr) ? dives_->diveCount : 0;
  // Each row needs the start of the following dive for its surface time, so the last dive gets no
  // row.
  for (int i = 0; i < count - 1; i++) {
    int s = 0;           // sample before the dive
    int e = 0;           // first sample after the dive
    int nextStart = 0;   // start sample of the next dive
    float depth = 0.0f;  // m, z of the deepest sample
    dives_->getDive(i, s, e, nextStart, depth);

    std::fprintf(file, "%d, ", i);
    clock.writeCell(file, static_cast<int>(s * dt));

    const float dur = (e - s) * dt;         // s
    // Example with dt = 0.2 s: s = 100, e = 160 and nextStart = 190 give dur = 12 s and up = 6 s.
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

namespace {

// ",<value>" with the format, or "," alone for a value that is not a number.
void cell(FILE* file, const char* format, float value) {
  // The comma is always written, so a not-a-number value leaves an empty cell and every row keeps
  // the header's column count.
  std::fputc(',', file);
  if (std::isfinite(value)) std::fprintf(file, format, static_cast<double>(value));
}

// ",hh:mm:ss" of tag-on plus whole seconds, as the other dive tables count
// them; hours go on past 24.
void clockCell(FILE* file, const SampleClock& clock, float seconds) {
  int h = 0, m = 0, s = 0;
  // Seconds are truncated to whole seconds before being added to the tag-on second; for example,
  // 12.8 s after tag-on prints the same clock as 12 s.
  timeConvert::clockParts(clock.tagOnSecond + static_cast<int>(seconds), h, m, s);
  std::fprintf(file, ",%02d:%02d:%02d", h, m, s);
}

}  // namespace

void DiveTables::writePhaseTable(const char* fileName, const SampleClock& clock) const {
  SafeFile out(fileName);
  FILE* file = out.stream();
  const float dt = clock.secPerSample;  // s per sample
  std::fprintf(file,
               "dive,start (s),end (s),start_clock (h:m:s),end_clock (h:m:s),max_depth (m),"
               "descent_duration (s),bottom_duration (s),ascent_duration (s),"
               "descent_rate (m/s),ascent_rate (m/s),"
               "descent_pitch (deg nose-down),ascent_pitch (deg nose-down)\n");
  const diveClasses* d = dives_.get();
  const int count = (d != nullptr && d->zSeries != nullptr) ? d->diveCount : 0;
  for (int i = 0; i < count; ++i) {
    const int s = d->diveStart[i];
    const int e = d->diveEnd[i];
    DivePhases p = d->rule.phases(d->zSeries, d->pitchSeries, s, e, d->diveDeepest[i], dt);
    // For a dive still under way at the end of the record, end is its last sample and not a
    // surface sample. Setting the ascent values to not a number makes cell write them as empty.
    if (i == count - 1 && d->lastDiveUnderWay()) {
      // Its ascent is not in the record.
      p.ascentDuration = p.ascentRate = p.ascentPitch = std::nanf("");
    }
    std::fprintf(file, "%d", i + 1);
    cell(file, "%.2f", static_cast<float>(s) * dt);
    cell(file, "%.2f", static_cast<float>(e) * dt);
    clockCell(file, clock, static_cast<float>(s) * dt);
    clockCell(file, clock, static_cast<float>(e) * dt);
    cell(file, "%.2f", p.maxDepth);
    cell(file, "%.2f", p.descentDuration);
    cell(file, "%.2f", p.bottomDuration);
    cell(file, "%.2f", p.ascentDuration);
    cell(file, "%.3f", p.descentRate);
    cell(file, "%.3f", p.ascentRate);
    cell(file, "%.1f", p.descentPitch);
    cell(file, "%.1f", p.ascentPitch);
    std::fputc('\n', file);
  }
  out.commit();
}

// Dive statistics table of Session, written from the dive list of track 1.
#include <cmath>
#include <cstdio>

#include "SessionSettings.h"
#include "SafeFile.h"
#include "Track.h"
#include "diveClasses.h"
#include "Session.h"

// One row per dive except the last, numbered from 0: clock time of the start,
// start and end (s since tag-on), duration and surface time before the next
// dive (s), deepest z (m, negative down), mean speed along the 3-D track
// (m/s), straight horizontal start-to-end distance per second (m/s) and mean
// turning rate (rad/s).
void Session::printAllDives(const char* fileName) {
  SafeFile out(fileName);
  FILE* file = out.stream();
  const float dt = gui->record.secPerSample;  // s per sample
  std::fprintf(file,
               "dive, \tHMS,\tstart, \tend, \tdur, \tup, \tdepth, \tspeed, \tsurSpd, \tangle \n");
  const int count = (tables.dives != nullptr && data.track != nullptr) ? tables.dives->diveCount : 0;
  for (int i = 0; i < count - 1; i++) {
    int s = 0;             // sample before the dive
    int e = 0;             // first sample after the dive
    int nextStart = 0;     // start sample of the next dive
    float depth = 0.0f;    // m, z of the deepest sample
    tables.dives->getDive(i, s, e, nextStart, depth);

    std::fprintf(file, "%d, ", i);
    printTime(file, static_cast<int>(s * dt), true);

    const float dur = (e - s) * dt;        // s
    const float up = (nextStart - e) * dt; // s at the surface before the next dive
    const float speed = data.track->calcPathLength(s, e) / dur;
    const float dx = data.track->x[e] - data.track->x[s];
    const float dy = data.track->y[e] - data.track->y[s];
    const float surSpd = std::sqrt(dx * dx + dy * dy) / dur;
    const float angle = data.track->calcAverageAngle(s, e);
    std::fprintf(file,
                 ", \t%5.2f, \t%5.2f, \t%5.2f, \t%5.2f, \t%5.2f, \t%5.2f, \t%5.2f, \t%5.2f \n",
                 s * dt, e * dt, dur, up, depth, speed, surSpd, angle);
  }
  out.commit();
}

// Track: construction, allocation of the per-sample store, and measures over a
// stretch of track. Loaders, reconstruction and drawing live in their own files.
#include "Track.h"

#include <cassert>
#include <cmath>
#include <cstddef>
#include <iostream>

#include "RecordSettings.h"
#include "TrackSettings.h"
#include "Matrix.h"
#include "acouSpeed.h"
#include "constants.h"

Track::Track(RecordSettings* recordSettings, TrackSettings* trackSettings, int trackIndex) {
  record = recordSettings;
  settings = trackSettings;
  speedModelActive = false;
  sampleCount = 0;

  acou = new acouSpeed;
  acou->timeStep = 0.0f;  // s; the start-up copies the spectrogram's once it exists
  acou->coefA = settings->speedParms[0];
  acou->coefB = settings->speedParms[1];
  acou->coefC = settings->speedParms[2];

  // The second track of a run (trackIndex 1) is drawn orange, the tag's cyan.
  const float second[3] = {1.0f, 0.8f, 0.0f};
  const float first[3] = {0.5f, 1.0f, 1.0f};
  const float* colour = (trackIndex == 1) ? second : first;
  for (int c = 0; c < 3; c++) ribbon.trackColour[c] = colour[c];

  // Ribbon size in metres: narrow for the small animals.
  if (record->animal == ANIMAL_DOLPHIN || record->animal == ANIMAL_PILOT ||
      record->animal == ANIMAL_MANATEE) {
    ribbon.ribbonHalfWidth = 0.6f;
    ribbon.ribbonDepth = 0.2f;
  } else {
    ribbon.ribbonHalfWidth = 2.0f;
    ribbon.ribbonDepth = 1.0f;
  }
}

Track::~Track() {
  float* floatSeries[] = {x,          y,         z,           heading,    pitch,      roll,
                          headingRate, pitchRate, yawRate,     dynAccel,   northAccel, vertSpeed,
                          flukeSignal, modelSpeed, soundSpeed};
  for (float* s : floatSeries) delete[] s;
  float(*vectorSeries[])[3] = {ribbon.ribbonTop1,    ribbon.ribbonTop2,   ribbon.ribbonBottom1,
                               ribbon.ribbonBottom2, ribbon.sampleColour, axes.dorsal,
                               axes.ventral,         axes.lateral,        axes.forward,
                               ribbon.flukePoint,    ribbon.flukeColour};
  for (auto v : vectorSeries) delete[] v;
  delete acou;
}

namespace {

// Replaces a float series by n zeros (releasing an earlier array); with
// `zeroed` false the values are left unwritten, for a caller that writes every
// one of them before any is read (the memory is then touched once).
void freshSeries(float*& s, std::size_t n, bool zeroed = true) {
  delete[] s;
  s = zeroed ? new float[n]() : new float[n];
}

// Replaces a vector series by n zero vectors (releasing an earlier array), or
// by n unwritten ones.
void freshSeries(float (*&v)[3], std::size_t n, bool zeroed = true) {
  delete[] v;
  v = zeroed ? new float[n][3]() : new float[n][3];
}

}  // namespace

void Track::allocTrackMem(int n, bool rawPositions) {
  const std::size_t count = n > 0 ? static_cast<std::size_t>(n) : 0;

  // A loader allocates the store once per track; should one run again on the
  // same track, the earlier arrays are released rather than lost.
  float** floatSeries[] = {&vertSpeed,  &heading,    &pitch,      &roll,
                           &headingRate, &pitchRate, &yawRate,    &northAccel,
                           &modelSpeed,
                           // allocated here too, so the fluking spectrum and the
                           // in-place differentiation always find it
                           &flukeSignal};
  for (float** s : floatSeries) freshSeries(*s, count);
  for (float** s : {&x, &y, &z, &dynAccel}) freshSeries(*s, count, !rawPositions);
  freshSeries(soundSpeed, count, false);  // written below

  float(**vectorSeries[])[3] = {&ribbon.ribbonTop1,    &ribbon.ribbonTop2, &ribbon.ribbonBottom1,
                                &ribbon.ribbonBottom2, &axes.forward,      &axes.dorsal,
                                &axes.lateral,         &axes.ventral,      &ribbon.flukePoint,
                                &ribbon.flukeColour};
  for (auto v : vectorSeries) freshSeries(*v, count);
  freshSeries(ribbon.sampleColour, count, false);  // written below

  sampleCount = static_cast<int>(count);

  for (std::size_t i = 0; i < count; i++) {
    ribbon.sampleColour[i][0] = ribbon.trackColour[0];
    ribbon.sampleColour[i][1] = ribbon.trackColour[1];
    ribbon.sampleColour[i][2] = ribbon.trackColour[2];
    soundSpeed[i] = kNoSoundSpeed;
  }
  std::cerr << "Track: Alloc Memory\n";
}

void Track::setMaxDepth(int n) {
  assert(n <= sampleCount);
  float lowest = 100.0f;  // m; samples 0 ... 4 never count (settling of the tag)
  for (int i = 5; i < n; i++)
    if (z[i] < lowest) lowest = z[i];
  settings->bottomZ = lowest;
  std::cerr << "MAX DEPTH " << lowest << "\n";
}

float Track::calcPathLength(int a, int b) {
  assert(b <= a || (a >= 0 && b < sampleCount));
  float length = 0.0f;  // m
  for (int i = a; i < b; i++) {
    const float dx = x[i + 1] - x[i];
    const float dy = y[i + 1] - y[i];
    const float dz = z[i + 1] - z[i];
    length += std::sqrt(dx * dx + dy * dy + dz * dz);
  }
  return length;
}

float Track::calcAverageAngle(int start, int end) {
  assert(start >= 1 && end + 1 < sampleCount && end > start);
  double sum = 0.0;  // radians
  for (int i = start; i <= end; i++) {
    double d = TwMatrix::dotProd(axes.forward[i - 1], axes.forward[i + 1]);
    // Unit axes: a product that rounds past +-1 is a turn of 0 or 180 degrees.
    if (d > 1.0) d = 1.0;
    if (d < -1.0) d = -1.0;
    sum += 2.0 * std::fabs(std::acos(d));
  }
  // The divisor counts end - start steps while the sum has end - start + 1 terms;
  // the dive tables' values are defined this way.
  return static_cast<float>(sum / ((end - start) * sampleInterval));
}

#include "RawTrackStart.h"

#include <cmath>
#include <cstdio>

#include "Matrix.h"
#include "RawRecord.h"
#include "RecordChecks.h"
#include "RecordSettings.h"
#include "SensorRecord.h"
#include "TagCalibration.h"
#include "Track.h"
#include "TrackSettings.h"

namespace {

// Unit vectors, references and |A| (g, into dynAccel) of samples 0 ... n - 1.
// Every value of the four reference series and of dynAccel is written here
// before any is read: they are not zeroed first.
void referenceVectors(Track& t, SensorRecord& s, const RawRecord& rec, int n) {
  const bool withMag = rec.hasMagnetometer && rec.magX != nullptr;
  s.allocate(n, withMag);
  s.accelNorm.assign(static_cast<size_t>(n), 0.0f);
  s.magNorm.assign(static_cast<size_t>(n), 0.0f);

  for (int i = 0; i < n; ++i) {
    const float a[3] = {rec.accX[i], rec.accY[i], rec.accZ[i]};
    if (!withMag) {
      // No magnetometer: the accelerometer's direction and |A| only.
      const float aLen = std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]);
      t.dynAccel[i] = aLen;
      for (int c = 0; c < 3; ++c) s.accelUnit[i][c] = aLen > 0.0f ? a[c] / aLen : 0.0f;
      continue;
    }
    const float m[3] = {rec.magX[i], rec.magY[i], rec.magZ[i]};
    const float aLen = std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]);
    const float mLen = std::sqrt(m[0] * m[0] + m[1] * m[1] + m[2] * m[2]);
    t.dynAccel[i] = aLen;
    s.accelNorm[static_cast<size_t>(i)] = aLen;
    s.magNorm[static_cast<size_t>(i)] = mLen;
    // A zero reading (a sample the file did not hold) gives a zero unit vector.
    for (int c = 0; c < 3; ++c) {
      s.accelUnit[i][c] = aLen > 0.0f ? a[c] / aLen : 0.0f;
      s.magUnit[i][c] = mLen > 0.0f ? m[c] / mLen : 0.0f;
    }
    // East is unit(A x M) and north -unit(A x east): with the left-handed
    // component triad of the tag channels these are the magnetic east and
    // north directions in tag coordinates.
    TwMatrix::crossProd(a, m, s.eastRef[i]);
    float an[3];
    TwMatrix::crossProd(a, s.eastRef[i], an);
    for (int c = 0; c < 3; ++c) s.northRef[i][c] = -an[c];
  }
}

// dynAccel of samples 0 ... n - 1 from |A| (g) to m/s^2 about its mean;
// the 1 g check of the record read from `name`.
void dynamicAcceleration(Track& t, int n, const char* name) {
  double sum = 0.0;
  float smallest = 100.0f, largest = -100.0f;
  for (int i = 0; i < n; ++i) {
    sum += t.dynAccel[i];
    if (t.dynAccel[i] < smallest) smallest = t.dynAccel[i];
    if (t.dynAccel[i] > largest) largest = t.dynAccel[i];
  }
  const double mean = sum / n;  // not a number for an empty record, as printed
  for (int i = 0; i < n; ++i) t.dynAccel[i] = static_cast<float>((t.dynAccel[i] - mean) * 9.8);
  std::fprintf(stderr, "ACCEL  Avg%g %g %g\n", mean, smallest, largest);
  checkRawRecord(name, n, mean);
}

// The time base of the decimated record, and the first positions: x the
// time, y 0, z minus the depth; the deepest sample is the bottom.
void timeBaseAndPositions(Track& t, const RawRecord& rec, int n) {
  RecordSettings& record = *t.record;
  // The record's duration: samples times seconds per (decimated) sample.
  const double lengthSec = static_cast<double>(n) * record.rawSmooth / record.rawSampleRate;
  std::fprintf(stderr, "Track\tLen (sec) %.1f\n", lengthSec);

  t.sampleInterval = static_cast<float>(record.rawSmooth) / record.rawSampleRate;
  record.sampleRate = 1.0f / t.sampleInterval;
  // Seconds per sample follow the raw time base, also when the configuration
  // named a smooth factor.
  record.secPerSample = t.sampleInterval;
  std::fprintf(stderr, "RAW load SAMPLE RATE %g\n", record.sampleRate);

  float deepest = 0.0f;
  for (int j = 0; j < n; ++j) {
    t.x[j] = j * t.sampleInterval;
    t.y[j] = 0.0f;
    t.z[j] = -rec.depth[j];
    if (rec.depth[j] > deepest) deepest = rec.depth[j];
  }
  t.settings->bottomZ = -deepest;
  std::fprintf(stderr, "MAX DEPTH %g\n", deepest);
}

}  // namespace

int startRawTrack(Track& t, SensorRecord& sensors, TagCalibration& calibration, RawRecord& rec,
                  const char* name) {
  calibration.startRecord();
  sensors.animalFrameRecord = rec.animalFrame;
  sensors.tagNumber = rec.tagNumber;

  const int n = rec.count > 0 ? rec.count : 0;
  // x, y, z and dynAccel are written in full below.
  t.allocTrackMem(n, true);
  if (!rec.hasAccelerometer || rec.accX == nullptr) {
    // Depth alone: no references at all, no dynamic acceleration.
    sensors.clear();
    sensors.hasMagnetometer = false;
    for (int i = 0; i < n; ++i) t.dynAccel[i] = 0.0f;
    rec.releaseSensorChannels();
    timeBaseAndPositions(t, rec, n);
    return n;
  }
  referenceVectors(t, sensors, rec, n);
  // Without a magnetometer there is no angle to average (and no line).
  sensors.avgMagAngle = sensors.hasMagnetometer ? sensors.calcAverageMagAngle(400, n / 2) : 0.0f;
  std::fprintf(stderr, "CALC AVERAGE MAG");
  dynamicAcceleration(t, n, name);

  // The depth channel is kept; the sensor channels are done with.
  rec.releaseSensorChannels();
  timeBaseAndPositions(t, rec, n);
  return n;
}

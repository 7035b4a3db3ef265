// The tag azimuth fitted to the position fixes: the azimuth that best aligns
// the dead-reckoned displacement between consecutive fixes with the fixes'
// own displacement, over all legs at once.
//
// Frames: tag coordinates are the sensor axes of the tag; the world is x east,
// y north (m). Azimuths in degrees in the calibration's convention
// (TagCalibration: the forward row is horizK turned towards horizH by the
// azimuth; a larger azimuth turns the track clockwise).
#pragma once

struct SensorRecord;
class TagCalibration;
class Fixes;

// A leg shorter than this is left out (s): over a shorter leg a fix error of
// a few metres is a large share of the displacement.
constexpr double kFitMinLegSeconds = 20.0;
// A leg whose fixes lie closer together than this is left out (m): the
// direction of so small a displacement is mostly fix error.
constexpr double kFitMinLegMetres = 20.0;
// A leg whose dead-reckoned horizontal displacement is shorter than this is
// left out too (m): it has no direction to turn (a vertical leg, speed 0).
constexpr double kFitMinDeadReckonedMetres = 5.0;

// How the dead reckoning of the track moves: what Track::defineTrack
// integrates, sample by sample.
struct DeadReckoningInputs {
  const SensorRecord* sensors = nullptr;  // references (east, north, accelerometer), tag coordinates
  int samples = 0;                        // track samples the references hold
  double secPerSample = 0.0;              // s per track sample
  double declinationDeg = 0.0;            // degrees, east positive
  const float* speed = nullptr;           // m/s per sample (the speed model's), or null
  double constantSpeed = 0.0;             // m/s, used when speed is null
};

struct AzimuthFitResult {
  bool fitted = false;       // false: fewer than one usable leg (nothing else is meaningful)
  double azimuthDeg = 0.0;   // the fitted azimuth, reduced to -180 ... 180
  int legsUsed = 0;          // legs between consecutive fixes inside the track that were fitted
  int legsShort = 0;         // left out: shorter than kFitMinLegSeconds
  int legsStill = 0;         // left out: too little movement (kFitMinLegMetres, kFitMinDeadReckonedMetres)
  int iterations = 0;        // rebuilds of the legs at a new azimuth
  // Weighted root mean square over the used legs at the fitted azimuth:
  // the angle between each dead-reckoned leg and its fixes' leg (degrees),
  // and the distance between the two leg displacements (m, with the speed
  // as it is: the scale below is not applied).
  double residualDeg = 0.0;
  double residualMetres = 0.0;
  // Weighted least-squares factor that would bring the dead-reckoned legs to
  // the fixes' length: sum w (D . F) / sum w |D|^2, D turned to the fit.
  double speedScale = 0.0;
};

// The dead-reckoned horizontal displacement (m east, m north) from sample
// `from` to sample `to` (the steps of samples from ... to - 1) with the
// calibration's axes turned to azimuthDeg: the positions defineTrack would
// store at the two samples, differenced.
void deadReckonedLeg(const DeadReckoningInputs& in, const TagCalibration& calibration,
                     double azimuthDeg, int from, int to, double out[2]);

// The azimuth that minimises sum w |F - D(azimuth)|^2 over the legs between
// consecutive fixes whose samples lie in firstSample ... samples - 1, each
// leg weighted by w = 1 / its duration (the dead reckoning's error grows with
// the time it runs). A change of azimuth turns each dead-reckoned leg about
// the vertical, exactly only when the animal is level; so the best turn over
// all legs, atan2(sum w (D x F), sum w (D . F)), is applied and the legs
// rebuilt at the new azimuth, until the turn is below 1e-5 degrees (at most
// 30 times). Starts from the calibration's azimuth.
AzimuthFitResult fitAzimuthToFixes(const DeadReckoningInputs& in,
                                   const TagCalibration& calibration, const Fixes& fixes,
                                   int firstSample);

// Writes a simulated record as the prh MATLAB file of a CATS tag: the
// sensors in the whale frame, the rate, a clock time per sample, the span on
// the animal and the magnetic field of the calibration.
//
// Variables (double unless said):
//   Aw, Mw  accelerometer (g, the specific force: -1 g on z when upright) and
//           magnetometer (field units), whale frame x forward, y right,
//           z down; n x 3, or 3 x n with samplesAlongColumns
//   p       depth, m, positive down, n x 1
//   fs      samples per second
//   DN      MATLAB datenum of each sample (days since year 0), n x 1
//   tagon   logical, n x 1: 1 on the animal
//   INFO.magfield.dec, .inc  declination and inclination, radians
//   GPS     (when asked) positions of the true track: n x 3 rows [time
//           latitude longitude] at the surface, the time a datenum in DN's
//           clock (or seconds from the file's first sample), or 1 x 2
//           [latitude longitude], the deployment position at tag-on
// The simulator's samples are the samples on the animal; samplesBefore and
// samplesAfter off-animal samples (tagon 0) repeat the first and last of them,
// as a tag on deck would, so the tag-on span holds the simulated record
// exactly and its first sample is at the scenario's tag-on clock time.
#pragma once

#include <vector>

class TagSimulator;

struct PrhMatOptions {
  bool mat73 = false;               // MATLAB 7.3 (HDF5) file instead of MATLAB 5
  bool compress = true;             // MATLAB 5: zlib-compressed variables, as CATS writes them
  bool samplesAlongColumns = false; // Aw, Mw as 3 x n (and p, DN, tagon as 1 x n)
  int samplesBefore = 25;           // off-animal samples before tag-on
  int samplesAfter = 15;            // off-animal samples after tag-off
  // Gaps of kNanGapSamples whole NaN rows in Aw and Mw, spread over the
  // tag-on span (never at its first or last sample).
  int nanGaps = 0;
  // Records without some sensors: no Mw (acceleration and depth), and with
  // withAccelerometer false as well no Aw (depth alone).
  bool withMagnetometer = true;
  bool withAccelerometer = true;
  double dateNumberDay = 738384.0;  // MATLAB datenum of the tag-on day (2021-08-16)
  // GPS: positions every gpsInterval s (0: none) while the animal is no
  // deeper than gpsMaxDepth m, with times as datenums or, with gpsSeconds,
  // seconds from the file's first sample; or with gpsDeployment the one
  // position at tag-on without a time. Latitude and longitude from the true
  // track's metres east and north of the origin (kGpsMetresPerDegree per
  // degree of latitude, times the cosine of gpsOriginLat per degree of
  // longitude).
  double gpsInterval = 0.0;
  double gpsMaxDepth = 2.0;
  bool gpsSeconds = false;
  bool gpsDeployment = false;
  double gpsOriginLat = 32.7645, gpsOriginLon = -117.229;  // degrees
};

// Metres per degree of latitude of the GPS positions written (the program's
// own conversion, formats/Fixes.h).
constexpr double kGpsMetresPerDegree = 111111.11;

// The positions writePrhMat puts into GPS, one {seconds after tag-on,
// latitude, longitude} per row (the deployment position at 0 s).
struct PrhGpsFix {
  double seconds, lat, lon;
};
std::vector<PrhGpsFix> prhGpsFixes(const TagSimulator& sim, const PrhMatOptions& opt);

constexpr int kNanGapSamples = 4;

// The whale-frame (forward, right, down) accelerometer and magnetometer
// readings of simulator sample i: the tag-frame readings turned by the
// scenario's mount into the body frame.
void prhWhaleFrame(const TagSimulator& sim, int i, double acc[3], double mag[3]);

// True when the sample of the file at index i (0-based, off-animal samples
// included) is one of the NaN gaps opt asks for.
bool prhNanSample(const TagSimulator& sim, const PrhMatOptions& opt, int i);

// Writes the file (through SafeFile: the earlier file stays when writing
// fails); false, with a line on standard error, on failure.
bool writePrhMat(const TagSimulator& sim, const char* fileName, const PrhMatOptions& opt);

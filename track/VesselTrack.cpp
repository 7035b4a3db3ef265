#include "VesselTrack.h"

#include <cmath>

#include "constants.h"
#include "fileSize.h"

namespace {

// Fewest bytes a data row can take in the file ("0 0 0" and a separator);
// bounds the declared row count, and so the arrays, by the file's size.
constexpr long long kMinRowBytes = 6;

}  // namespace

VesselTrack::~VesselTrack() { release(); }

void VesselTrack::release() {
  delete[] times;
  delete[] lats;
  delete[] lons;
  times = lats = lons = nullptr;
  keptRows = 0;
  capacity = 0;
  rowInterval = 0.0;
}

bool VesselTrack::load(const char* fileName, FILE* err) {
  release();
  FILE* f = std::fopen(fileName, "r");
  if (f == nullptr) {
    std::fprintf(err, "FAILURE to open %s\n", fileName);
    return false;
  }

  // Declared row count, held to 0 ... what the file can hold.
  int n = 0;
  if (std::fscanf(f, "%d", &n) != 1 || n < 0) n = 0;
  const long long maxRows = (fileSize(f) + 1) / kMinRowBytes;
  if (n > maxRows) n = static_cast<int>(maxRows);

  capacity = n / kKeepEvery + 10;
  times = new double[capacity]();
  lats = new double[capacity]();
  lons = new double[capacity]();
  // The three header words (dropped).
  if (std::fscanf(f, "%*s %*s %*s") == EOF) {
    // An empty rest of the file: the row loop below reads nothing.
  }

  int k = 0;  // kept rows so far
  for (int j = 0; j < n; ++j) {
    double t = 0.0, lat = 0.0, lon = 0.0;  // days, degrees, degrees
    if (std::fscanf(f, "%lf %lf %lf", &t, &lat, &lon) != 3) break;
    if (j % kKeepEvery != 0 || k >= capacity) continue;
    times[k] = t;
    lats[k] = lat;
    lons[k] = lon;
    ++k;
    if (k <= 9) std::fprintf(err, "LAT LON SHIP %g %g\n", lat, lon);
  }
  std::fclose(f);

  keptRows = k;
  // With fewer than two kept rows there is no interval (and no vessel to show).
  rowInterval = k >= 2 ? (times[k - 1] - times[0]) / (k - 1) : 0.0;
  std::fprintf(err, "Ship Track Loaded %g\n", rowInterval);
  return true;
}

int VesselTrack::rowAt(double hours) const {
  if (keptRows < 2) return -1;
  const double q = (hours / 24.0 - times[0]) / rowInterval;
  // trunc(q) lies in 1 ... keptRows - 2 exactly when 1 <= q < keptRows - 1;
  // NaN and infinities (a zero interval) fail both tests.
  if (!(q >= 1.0) || !(q < static_cast<double>(keptRows - 1))) return -1;
  return static_cast<int>(q);
}

float VesselTrack::lonScale(double lat) { return static_cast<float>(std::cos(lat * kPi / 180.0)); }

void VesselTrack::offsetOf(int i, double lat0, double lon0, float a, float& east,
                           float& north) const {
  east = static_cast<float>(a * (lons[i] - lon0) * kMetresPerDegreeLat);
  north = static_cast<float>((lats[i] - lat0) * kMetresPerDegreeLat);
}

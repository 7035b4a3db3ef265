#include "VesselTrack.h"

#include <cmath>

#include "InputFile.h"
#include "NumberText.h"
#include "QuantityRanges.h"
#include "RecordChecks.h"
#include "TokenReader.h"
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
  FILE* f = openInputReported(fileName, "r", "FAILURE to open ", err);
  if (f == nullptr) return false;
  TokenReader in(f);

  // Declared row count, held to 0 ... what the file can hold; a count that
  // is not a whole number refuses the file.
  int n = 0;
  const NumberRead countRead = in.readInt(n);
  if (countRead != NumberRead::Good || n < 0) {
    std::fprintf(err, "%s: the row count at line %ld is not a whole number of rows; no rows read\n",
                 shownText(fileName).c_str(), in.line());
    std::fclose(f);
    return false;
  }
  const int declared = n;
  n = countThatFits(f, n, kMinRowBytes);

  capacity = n / kKeepEvery + 10;
  times = new double[capacity]();
  lats = new double[capacity]();
  lons = new double[capacity]();
  // The three header words (dropped).
  in.skip(3);

  // A row with a value that is not a number, not finite or out of range is
  // dropped; every tenth of the rows kept is stored.
  int k = 0;     // stored rows so far
  int good = 0;  // rows kept so far
  int seen = 0;
  for (int j = 0; j < n; ++j) {
    double v[3] = {};  // days, degrees, degrees
    NumberRead r[3];
    bool end = false;
    for (int c = 0; c < 3 && !end; ++c) end = (r[c] = in.readDouble(v[c])) == NumberRead::End;
    if (end) break;
    ++seen;
    if (r[0] != NumberRead::Good || r[1] != NumberRead::Good || r[2] != NumberRead::Good) continue;
    const double limit[3] = {kMaxClockHours / 24.0, kMaxLatitude, kMaxLongitude};
    const double low[3] = {0.0, -kMaxLatitude, -kMaxLongitude};
    int outside = -1;
    for (int c = 0; c < 3; ++c)
      if (!(v[c] >= low[c] && v[c] <= limit[c])) outside = c;
    if (outside >= 0) {
      in.noteRange(v[outside]);
      continue;
    }
    if (good++ % kKeepEvery != 0 || k >= capacity) continue;
    times[k] = v[0];
    lats[k] = v[1];
    lons[k] = v[2];
    ++k;
    if (k <= 9) std::fprintf(err, "LAT LON SHIP %g %g\n", v[1], v[2]);
  }
  // Rows beyond the count are not read: named with both counts.
  const long long beyond = seen == declared ? entriesIn(restOfFile(in).tokens, 3) : 0;
  std::fclose(f);

  keptRows = k;
  // With fewer than two kept rows there is no interval (and no vessel to show).
  rowInterval = k >= 2 ? (times[k - 1] - times[0]) / (k - 1) : 0.0;
  std::fprintf(err, "Ship Track Loaded %g\n", rowInterval);
  in.tally().report(err, fileName, "each row dropped");
  if (seen != declared)
    std::fprintf(err, "%s: %d of %d rows read (the file ends early)\n", shownText(fileName).c_str(),
                 seen, declared);
  reportBeyondCount(err, fileName, "rows", static_cast<long long>(declared) + beyond, declared);
  std::fprintf(err, "%d rows read from %s, %d kept\n", good, shownText(fileName).c_str(), k);
  if (k < 2)
    std::fprintf(err, "%s: fewer than two rows kept; the vessel is not shown\n",
                 shownText(fileName).c_str());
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

// Position fixes: the fix-file reader.
//
// Fix file (text, any white space between items):
//   <HMS|other word> <n>
//   <col1 word> <LAT|other word> <col3 word>
//   <time> <latitude or northing> <longitude or easting>     (n rows)
// "HMS" means clock times hh:mm:ss, anything else decimal hours of the day.
// A second column word of exactly "LAT" means degrees of latitude/longitude,
// anything else metres north/east.
#include "Fixes.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "ClockDays.h"
#include "RecordSettings.h"
#include "InputFile.h"
#include "NumberText.h"
#include "QuantityRanges.h"
#include "RecordChecks.h"
#include "TokenReader.h"
#include "constants.h"
#include "fileSize.h"

namespace {

// Smallest row the file can hold per fix ("0 0 0\n"), bytes; bounds the
// fix count read from the header by the size of the file.
constexpr long kMinFixRowBytes = 6;

// One fix as read: clock time (decimal hours, on its day: past 24 after a
// midnight), the same in seconds (exact for clock times written to the
// second or its tenths, so the fix lands on its own sample), latitude or
// northing, longitude or easting.
struct FixRow {
  double t, sec, north, east;
};

// Truncates toward zero into an int; values beyond the int range are held at
// the range's ends, so a time far from the track cannot overflow.
int truncToInt(double v) {
  if (v >= 2147483647.0) return 2147483647;
  if (v <= -2147483647.0) return -2147483647;
  return static_cast<int>(v);
}

// The track sample a fix falls in, from its time in samples since tag-on:
// truncated, except that a time within a millionth of a sample below a
// sample's own time is that sample. Times with a fraction of a second are
// not exact in binary (10:01:00.6 at 5 Hz is 302.99999...), and must not
// land one sample early.
int sampleOfFixTime(double samples) {
  const double whole = std::round(samples);
  if (whole > samples && whole - samples < 1e-6 * std::max(1.0, std::fabs(samples)))
    samples = whole;
  return truncToInt(samples);
}

// Seconds of the day of a clock-time token: ':' among its first nine
// characters count as blanks, then three numbers h, m, s; hours and minutes
// are taken as whole numbers (a fraction is dropped), the seconds with their
// fraction (GPS exports write tenths). Minutes 0 ... 59, seconds 0 up to 60.
NumberCheck clockSeconds(char* token, double& seconds) {
  for (int i = 0; i < 9 && token[i] != '\0'; ++i) {
    if (token[i] == ':') token[i] = ' ';
  }
  double part[3] = {};
  const char* p = token;
  for (double& v : part) {
    while (*p == ' ') ++p;
    const char* b = p;
    while (*p != '\0' && *p != ' ') ++p;
    const NumberCheck check = parseNumberToken(b, p, v);
    if (check != NumberCheck::Good) return check;
  }
  while (*p == ' ') ++p;
  if (*p != '\0') return NumberCheck::NotANumber;
  part[0] = std::trunc(part[0]);
  part[1] = std::trunc(part[1]);
  if (part[0] < 0.0 || part[1] < 0.0 || part[1] > 59.0 || part[2] < 0.0 || !(part[2] < 60.0))
    return NumberCheck::OutOfRange;
  seconds = part[0] * 3600.0 + part[1] * 60.0 + part[2];
  return NumberCheck::Good;
}

// Time order, one fix per time: the georeferencing walks the fixes from one
// to the next and divides by the samples between them. A stable sort keeps the
// file's order among fixes of the same time, so the first of them is the one
// kept. Each change is named once, with its count.
void putInTimeOrder(std::vector<FixRow>& rows, const char* fileName) {
  int outOfOrder = 0;
  double latest = 0.0;
  for (size_t i = 0; i < rows.size(); ++i) {
    if (i > 0 && rows[i].t < latest) ++outOfOrder;
    if (i == 0 || rows[i].t > latest) latest = rows[i].t;
  }
  if (outOfOrder > 0) {
    std::stable_sort(rows.begin(), rows.end(),
                     [](const FixRow& a, const FixRow& b) { return a.t < b.t; });
    std::fprintf(stderr, "%s: %d fix%s out of time order; the fixes are sorted by time\n",
                 shownText(fileName).c_str(), outOfOrder, outOfOrder == 1 ? "" : "es");
  }
  int sameTime = 0;
  size_t kept = 0;
  for (size_t i = 0; i < rows.size(); ++i) {
    if (kept > 0 && rows[i].t == rows[kept - 1].t) {
      ++sameTime;
      continue;
    }
    rows[kept++] = rows[i];
  }
  rows.resize(kept);
  if (sameTime > 0)
    std::fprintf(stderr,
                 "%s: %d fix%s at the same time as the fix before; each dropped, the first kept\n",
                 shownText(fileName).c_str(), sameTime, sameTime == 1 ? "" : "es");
}

// Stores rows (in time order) as the fixes of fx: the first is the origin.
void storeRows(Fixes& fx, const std::vector<FixRow>& rows, bool latLon);

}  // namespace

Fixes::Fixes(RecordSettings* r) : record(r) {}

void Fixes::reportOutside(const char* fileName, int trackSamples) const {
  if (trackSamples < 0) return;
  int before = 0, after = 0;
  for (int i = 0; i < fixCount; ++i) {
    if (fixSample[i] < 0) ++before;
    if (fixSample[i] >= trackSamples) ++after;
  }
  if (before + after == 0) return;
  std::fprintf(stderr,
               "%s: %d of %d fixes outside the track, %d before tag-on and %d after its end "
               "(sample %d); the georeferencing does not use them\n",
               shownText(fileName).c_str(), before + after, fixCount, before, after, trackSamples);
}

Fixes::~Fixes() {
  delete[] fixSample;
  delete[] fixEast;
  delete[] fixNorth;
}

void Fixes::Load(const char* fileName, int trackSamples) {
  FILE* f = openInputReported(fileName, "r", "FAILURE to open ");
  if (f == nullptr) return;
  TokenReader in(f);

  // Header: time kind and the number of fixes.
  char timeKind[10] = {};  // 9 characters
  int declared = 0;
  in.word(timeKind, sizeof timeKind);
  const NumberRead countRead = in.readInt(declared);
  if (countRead != NumberRead::Good || declared < 0) {
    if (countRead == NumberRead::End)
      std::fprintf(stderr, "%s: the file holds no fix count; no fixes read\n",
                   shownText(fileName).c_str());
    else
      std::fprintf(stderr,
                   "%s: the fix count at line %ld is not a whole number of fixes; no fixes read\n",
                   shownText(fileName).c_str(), in.line());
    std::fclose(f);
    return;
  }
  // The file is taken: said only now, never before the line refusing it.
  std::fprintf(stderr, "FIX FILE SUCCESS \n\n");
  const int n = countThatFits(f, declared, kMinFixRowBytes);
  const bool clockTimes = std::strcmp(timeKind, "HMS") == 0;

  // Column words: the second decides geographic or metric fixes.
  char col1[10] = {}, col2[8] = {}, col3[10] = {};  // 9, 7, 9 characters
  in.word(col1, sizeof col1);
  in.word(col2, sizeof col2);
  in.word(col3, sizeof col3);
  const bool latLon = std::strcmp(col2, "LAT") == 0;
  if (latLon) {
    record->fixesLatLon = true;
    std::fprintf(stderr, "LAT LON FIXES \n");
  }
  // Latitude and longitude either way of 0; a metric grid from 0 up.
  const double northLow = latLon ? -kMaxLatitude : 0.0;
  const double northHigh = latLon ? kMaxLatitude : kMaxNorthing;
  const double eastLow = latLon ? -kMaxLongitude : 0.0;
  const double eastHigh = latLon ? kMaxLongitude : kMaxEasting;

  delete[] fixSample;
  delete[] fixEast;
  delete[] fixNorth;
  fixSample = new int[n + 1]();
  fixEast = new double[n + 1]();
  fixNorth = new double[n + 1]();
  fixCount = 0;
  std::fprintf(stderr, "TAGON SEC %g\n", record->tagOnSec);

  // A row with a value that is not a number, not finite or out of range is
  // dropped; the rows kept are put in time order below.
  std::vector<FixRow> rows;
  rows.reserve(static_cast<size_t>(n));
  // The times run on past midnight (each fix after a crossing is on the next day).
  ClockDays days(record->tagOnSec / 3600.0);
  int seen = 0;
  for (int row = 0; row < n; ++row) {
    double t = 0.0;          // decimal hours of the day
    double sec = 0.0;        // s of the day
    char shown[64] = {};     // the time as written
    double north = 0.0;      // latitude (degrees) or northing (m)
    double east = 0.0;       // longitude (degrees) or easting (m)
    bool good = true;
    if (clockTimes) {
      // hh:mm:ss; a longer token than the buffer holds is not a clock time.
      char token[64] = {};
      bool cut = false;
      if (!in.word(token, sizeof token, &cut)) break;
      std::memcpy(shown, token, sizeof shown);
      const NumberCheck check = cut ? NumberCheck::NotANumber : clockSeconds(token, sec);
      if (check != NumberCheck::Good) {
        in.noteToken(shown, shown + std::strlen(shown), check);
        good = false;
      }
      t = sec / 3600.0;
    } else {
      const NumberRead r = in.readDouble(t);
      if (r == NumberRead::End) break;
      good = r == NumberRead::Good;
      sec = t * 3600.0;
      std::snprintf(shown, sizeof shown, "%g", t);
    }
    if (good && !(t >= 0.0 && t <= kMaxClockHours)) {
      in.noteRange(t);
      good = false;
    }
    const NumberRead rn = in.readDouble(north);
    if (rn == NumberRead::End) break;
    const NumberRead re = in.readDouble(east);
    if (re == NumberRead::End) break;
    ++seen;
    if (!good || rn != NumberRead::Good || re != NumberRead::Good) continue;
    const bool northGood = north >= northLow && north <= northHigh;
    if (!northGood || !(east >= eastLow && east <= eastHigh)) {
      in.noteRange(northGood ? east : north);
      continue;
    }
    const double onDay =
        days.onItsDay(t, shown, [&in] { return "line " + std::to_string(in.line()); });
    rows.push_back({onDay, sec + days.addedHours() * 3600.0, north, east});
  }
  // Rows beyond the count are not read: named with both counts.
  const long long beyond = seen == declared ? entriesIn(restOfFile(in).tokens, 3) : 0;
  std::fclose(f);

  days.report(stderr, fileName, "fix");
  putInTimeOrder(rows, fileName);

  storeRows(*this, rows, latLon);

  in.tally().report(stderr, fileName, "each fix dropped");
  if (seen != declared)
    std::fprintf(stderr, "%s: %d of %d fixes read (the file ends early)\n",
                 shownText(fileName).c_str(), seen, declared);
  reportBeyondCount(stderr, fileName, "fix rows", declared + beyond, declared);
  std::fprintf(stderr, "%d fixes read from %s\n", fixCount, shownText(fileName).c_str());
  if (fixCount == 0) std::fprintf(stderr, "%s: no usable fixes\n", shownText(fileName).c_str());
  reportOutside(fileName, trackSamples);
}

void Fixes::loadPositions(const char* source, const double* hours, const double* lat,
                          const double* lon, int n, int trackSamples) {
  std::fprintf(stderr, "FIXES FROM %s\n", shownText(source).c_str());
  record->fixesLatLon = true;
  std::vector<FixRow> rows;
  for (int i = 0; i < n; ++i) {
    // Checked again: a caller may hand anything.
    if (!(hours[i] >= 0.0 && hours[i] <= kMaxClockHours) || !(std::fabs(lat[i]) <= kMaxLatitude) ||
        !(std::fabs(lon[i]) <= kMaxLongitude))
      continue;
    rows.push_back({hours[i], hours[i] * 3600.0, lat[i], lon[i]});
  }
  delete[] fixSample;
  delete[] fixEast;
  delete[] fixNorth;
  fixSample = new int[rows.size() + 1]();
  fixEast = new double[rows.size() + 1]();
  fixNorth = new double[rows.size() + 1]();
  fixCount = 0;
  putInTimeOrder(rows, source);
  storeRows(*this, rows, true);
  std::fprintf(stderr, "%d fixes read from %s\n", fixCount, shownText(source).c_str());
  if (fixCount == 0) std::fprintf(stderr, "%s: no usable fixes\n", shownText(source).c_str());
  reportOutside(source, trackSamples);
}

namespace {

void storeRows(Fixes& fx, const std::vector<FixRow>& rows, bool latLon) {
  double& originNorth = fx.originNorth;
  double& originEast = fx.originEast;
  double& originTime = fx.originTime;
  double* fixEast = fx.fixEast;
  double* fixNorth = fx.fixNorth;
  int* fixSample = fx.fixSample;
  int& fixCount = fx.fixCount;
  const RecordSettings* record = fx.record;
  // The first fix in time is the origin, replacing any lat_lon_t of the
  // configuration.
  double cosLat = 1.0;  // cosine of the origin latitude
  for (size_t k = 0; k < rows.size(); ++k) {
    const int i = static_cast<int>(k);
    const FixRow& r = rows[k];
    if (i == 0) {
      originNorth = r.north;
      originEast = r.east;
      originTime = r.t;
      cosLat = std::cos(originNorth * kPi / 180.0);
    }
    if (latLon) {
      fixEast[i] = (r.east - originEast) * cosLat * kMetresPerDegreeLat;
      fixNorth[i] = (r.north - originNorth) * kMetresPerDegreeLat;
    } else {
      fixEast[i] = r.east - originEast;
      fixNorth[i] = r.north - originNorth;
    }
    std::fprintf(stderr, "%d %g   %g %g      ", i, r.t, fixEast[i], fixNorth[i]);
    fixSample[i] = sampleOfFixTime((r.sec - record->tagOnSec) * record->sampleRate);
    std::fprintf(stderr, "    Trk_Index %d\n", fixSample[i]);
    fixCount = i + 1;
  }
}

}  // namespace

// The position fixes (GPS positions of the animal) of a data set.
//
// Each fix has the track sample recorded at its clock time and its position in
// metres east and north of the origin. The fixes are held in time order, one
// per clock time. The origin is the first of them (the earliest fix of the
// fix file), else the configuration's lat_lon_t values; a new object has no
// fixes and the origin (0, 0, 0).
//
// Geographic conversion: 111111.11 m per degree of latitude (kMetresPerDegreeLat);
// per degree of longitude that times the cosine of the origin latitude.
#pragma once

struct RecordSettings;

class Fixes {
 public:
  // ---- fix list and origin ----
  int fixCount = 0;             // number of fixes read
  int* fixSample = nullptr;     // fixCount + 1 entries: track sample of each fix
                                // (may lie outside the track)
  double* fixEast = nullptr;    // fixCount + 1 entries: m east of the origin
  double* fixNorth = nullptr;   // fixCount + 1 entries: m north of the origin
  double originNorth = 0.0;     // origin latitude, degrees (geographic fixes),
                                // or northing, m (metric fixes)
  double originEast = 0.0;      // origin longitude, degrees, or easting, m
  double originTime = 0.0;      // origin clock time, decimal hours
  RecordSettings* record = nullptr;  // the record's clock and time base, not owned

  // Keeps record; no fixes; origin (0, 0, 0).
  explicit Fixes(RecordSettings* record);
  // Frees the fix arrays (the program never destroys its fixes; tests do).
  ~Fixes();
  Fixes(const Fixes&) = delete;
  Fixes& operator=(const Fixes&) = delete;

  // Reads the fix file: fixes out of time order are sorted (one line with the
  // count), and a fix at the same time as the fix before it is dropped (one
  // line with the count; the first in the file is kept). The earliest fix
  // becomes the origin; each fix's sample is trunc((t * 3600 - tagOnSec) *
  // sampleRate) with the shared record's time base (held within the int
  // range), so the samples never decrease. fixCount is the number of fixes kept.
  // Clock times run on past midnight (ClockDays.h); seconds keep their
  // fraction. With trackSamples >= 0, the fixes before tag-on and after the
  // last sample are counted in one line.
  void Load(const char* fileName, int trackSamples = -1);

  // One line counting the fixes before tag-on and after sample
  // trackSamples - 1, when there are any.
  void reportOutside(const char* fileName, int trackSamples) const;
  // Takes n geographic positions an archive record carries as the fixes,
  // as Load takes a fix file's rows (time order, one per time, the earliest
  // the origin): clock time in decimal hours of the tag-on day's clock,
  // latitude and longitude in degrees. source names them in messages; with
  // trackSamples >= 0 the positions outside the track are counted as Load
  // counts them.
  void loadPositions(const char* source, const double* hours, const double* lat, const double* lon,
                     int n, int trackSamples = -1);
};

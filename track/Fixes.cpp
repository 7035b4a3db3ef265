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

#include <cmath>
#include <cstdio>
#include <cstring>

#include "GUIstruct.h"
#include "constants.h"
#include "fileSize.h"

namespace {

// Smallest row the file can hold per fix ("0 0 0\n"), bytes; bounds the
// fix count read from the header by the size of the file.
constexpr long kMinFixRowBytes = 6;

// Reads one white-space separated word into buf (at most width characters,
// buf holds width + 1) and skips what is left of a longer word, so an
// over-long word never spills into the next field. False at end of file.
bool readWord(FILE* f, char* buf, int width) {
  char format[16];
  std::snprintf(format, sizeof format, "%%%ds", width);
  if (std::fscanf(f, format, buf) != 1) {
    buf[0] = '\0';
    return false;
  }
  // Drop the rest of an over-long word (matches nothing when the word fitted).
  if (std::fscanf(f, "%*[^ \t\r\n\v\f]") == EOF) {
    // End of file right after the word: the word itself is still good.
  }
  return true;
}

// Truncates toward zero into an int; values beyond the int range (and NaN)
// are held at the range's ends, so a wild time in a file cannot overflow.
int truncToInt(double v) {
  if (std::isnan(v)) return -2147483647;
  if (v >= 2147483647.0) return 2147483647;
  if (v <= -2147483647.0) return -2147483647;
  return static_cast<int>(v);
}

// Decimal hours of a clock-time token: ':' among its first nine characters
// count as blanks, then three whole numbers h, m, s.
double clockHours(char* token) {
  for (int i = 0; i < 9 && token[i] != '\0'; ++i) {
    if (token[i] == ':') token[i] = ' ';
  }
  int h = 0, m = 0, s = 0;
  if (std::sscanf(token, "%d %d %d", &h, &m, &s) < 3) {
    // Missing parts stay 0.
  }
  return h + m / 60.0 + s / 3600.0;
}

}  // namespace

Fixes::Fixes(GUIstruct* g) : gui(g) {}

Fixes::~Fixes() {
  delete[] fixSample;
  delete[] fixEast;
  delete[] fixNorth;
}

void Fixes::Load(const char* fileName) {
  FILE* f = std::fopen(fileName, "r");
  if (f == nullptr) {
    std::fprintf(stderr, "FAILURE to open %s\n", fileName);
    return;
  }
  std::fprintf(stderr, "FIX FILE SUCCESS \n\n");

  // Header: time kind and the number of fixes.
  char timeKind[10] = {};  // 9 characters
  int n = 0;
  readWord(f, timeKind, 9);
  if (std::fscanf(f, "%d", &n) != 1 || n < 0) n = 0;
  const long long maxRows = fileSize(f) / kMinFixRowBytes;
  if (n > maxRows) n = static_cast<int>(maxRows);
  const bool clockTimes = std::strcmp(timeKind, "HMS") == 0;

  // Column words: the second decides geographic or metric fixes.
  char col1[10] = {}, col2[8] = {}, col3[10] = {};  // 9, 7, 9 characters
  readWord(f, col1, 9);
  readWord(f, col2, 7);
  readWord(f, col3, 9);
  const bool latLon = std::strcmp(col2, "LAT") == 0;
  if (latLon) {
    gui->fixesLatLon = true;
    std::fprintf(stderr, "LAT LON FIXES \n");
  }

  delete[] fixSample;
  delete[] fixEast;
  delete[] fixNorth;
  fixSample = new int[n + 1]();
  fixEast = new double[n + 1]();
  fixNorth = new double[n + 1]();
  fixCount = 0;
  std::fprintf(stderr, "TAGON SEC %g\n", gui->tagOnSec);

  double cosLat = 1.0;  // cosine of the origin latitude
  for (int i = 0; i < n; ++i) {
    double t = 0.0;          // decimal hours of the day
    double north = 0.0;      // latitude (degrees) or northing (m)
    double east = 0.0;       // longitude (degrees) or easting (m)
    if (clockTimes) {
      char token[15] = {};   // 14 characters
      if (!readWord(f, token, 14)) break;
      t = clockHours(token);
    } else if (std::fscanf(f, "%lf", &t) != 1) {
      break;
    }
    if (std::fscanf(f, "%lf %lf", &north, &east) != 2) break;

    if (i == 0) {
      // The first fix is the origin, replacing any lat_lon_t of the configuration.
      originNorth = north;
      originEast = east;
      originTime = t;
      cosLat = std::cos(originNorth * kPi / 180.0);
    }
    if (latLon) {
      fixEast[i] = (east - originEast) * cosLat * kMetresPerDegreeLat;
      fixNorth[i] = (north - originNorth) * kMetresPerDegreeLat;
    } else {
      fixEast[i] = east - originEast;
      fixNorth[i] = north - originNorth;
    }
    std::fprintf(stderr, "%d %g   %g %g      ", i, t, fixEast[i], fixNorth[i]);
    fixSample[i] = truncToInt((t * 3600.0 - gui->tagOnSec) * gui->sampleRate);
    std::fprintf(stderr, "    Trk_Index %d\n", fixSample[i]);
    fixCount = i + 1;
  }
  std::fclose(f);
}

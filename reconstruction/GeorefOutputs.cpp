#include "GeorefOutputs.h"

#include <cmath>
#include <cstdio>

#include "Fixes.h"
#include "Georeference.h"
#include "SafeFile.h"
#include "Track.h"
#include "constants.h"
#include "timeConvert.h"

namespace {

// Samples before the end that the positions export leaves out.
constexpr int kExportTail = 20;

// Clock time of s seconds since tag-on as "hh:mm:ss" from the decimal tag-on
// hours (single precision, each field truncated).
void formatHMS(float tagOnHours, float seconds, char* out, int size) {
  const float hours = tagOnHours + seconds / 3600.0f;
  const int h = static_cast<int>(hours);
  const int m = static_cast<int>((hours - static_cast<float>(h)) * 60.0f);
  const int s =
      static_cast<int>(((hours - static_cast<float>(h)) * 60.0f - static_cast<float>(m)) * 60.0f);
  snprintf(out, static_cast<size_t>(size), "%02i:%02i:%02i", h, m, s);
}

// The numbered sample file's clock cell: "\th:m:s" of tag-on (s of the day)
// plus whole seconds; hours go on past 24.
void sampleFileClockCell(FILE* file, double tagOnSeconds, int seconds) {
  int h = 0, m = 0, s = 0;
  timeConvert::clockParts(tagOnSeconds + seconds, h, m, s);
  fprintf(file, "\t%d:%d:%d", h, m, s);
}

}  // namespace

void latLonOfTrack(const Fixes& fixes, double x, double y, double& lat, double& lon) {
  // Metres per degree of longitude at the origin latitude.
  const double c = std::cos(fixes.originNorth * kPi / 180.0);
  lat = fixes.originNorth + y / kMetresPerDegreeLat;
  lon = fixes.originEast + x / (c * kMetresPerDegreeLat);
}

void writeGeoTimeLatLon(const Fixes& fixes, const Track* track, int nSamples, float step,
                        double tagOnSeconds, float secPerSample, FILE* sampleFile) {
  if (!(step >= 1.0f)) {
    fprintf(stderr, "EXPORT STEP BELOW 1: %g\n", step);
    return;
  }
  const int n = georefSampleCount(track, nSamples);
  if (n == 0 || track->z == nullptr) return;
  SafeFile file("geoTimeLatLon.csv");
  FILE* out = file.stream();
  fputs("time, LAT, LON, Dep  \n", out);
  if (sampleFile == nullptr) fputs("NO SAMPLE FILE OPEN: export times not written there\n", stderr);
  for (int i = 0; i < n - kExportTail; i = static_cast<int>(static_cast<float>(i) + step)) {
    int h = 0, m = 0, s = 0;
    timeConvert::clockParts(static_cast<float>(tagOnSeconds) + static_cast<float>(i) * secPerSample,
                            h, m, s);
    fprintf(out, "%d:%d:%d,  ", h, m, s);
    if (sampleFile != nullptr) {
      sampleFileClockCell(sampleFile, tagOnSeconds,
                          static_cast<int>(static_cast<float>(i) * secPerSample));
    }
    double lat = 0.0, lon = 0.0;
    latLonOfTrack(fixes, track->x[i], track->y[i], lat, lon);
    fprintf(out, "%lf, %lf, %5.2f \n", lat, lon, track->z[i]);
  }
  if (sampleFile != nullptr)
    endRecord(sampleFile);  // the time cells on the disk, or their failure named
  file.commit();
}

void writeGeorefMarkers(const Fixes& fixes, const Track* track, int nSamples,
                        const std::vector<int>& markers, float tagOnHours, float secPerSample) {
  fputs("GEOREF \n", stderr);
  const int n = georefSampleCount(track, nSamples);
  if (n == 0 || track->z == nullptr) return;
  SafeFile file("Georef.txt");
  FILE* out = file.stream();
  fputs("Tsec \tHMS \tUTM_E \tUTM_N \tDepth \n", out);
  const int count = static_cast<int>(markers.size());
  for (int j = 0; j < count; ++j) {
    const int s = markers[j];
    if (s < 0 || s >= n) {
      fprintf(stderr, "MARKER OUTSIDE TRACK %d\n", j);
      continue;
    }
    const float tsec = static_cast<float>(s) * secPerSample;
    char hms[32];
    formatHMS(tagOnHours, tsec, hms, sizeof hms);
    fprintf(out, "%f \t%s ", tsec, hms);
    fprintf(out, "\t%lf \t%lf \t%f\n", fixes.originEast + track->x[s],
            fixes.originNorth + track->y[s], track->z[s]);
  }
  file.commit();
}

void writeGeorefPoint(FILE* sampleFile, const Track* track, int nSamples, int cursor,
                      float tagOnHours, float secPerSample) {
  if (sampleFile == nullptr) {
    fputs("NO SAMPLE FILE OPEN: position not written\n", stderr);
    return;
  }
  const int n = georefSampleCount(track, nSamples);
  if (cursor < 0 || cursor >= n) return;
  char hms[32];
  formatHMS(tagOnHours, static_cast<float>(cursor) * secPerSample, hms, sizeof hms);
  // North first, local metres from the origin fix.
  fprintf(sampleFile, "%s ", hms);
  fprintf(sampleFile, "\t%lf \t%lf\n", track->y[cursor], track->x[cursor]);
  endRecord(sampleFile);  // on the disk now, or its failure named now
}

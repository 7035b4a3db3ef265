// The georeferenced positions of a track written out: the positions export
// ("geoTimeLatLon.csv"), the marker positions ("Georef.txt") and one cursor
// position line into the open numbered sample file.
//
// Each writer takes what it writes: the fixes (for the origin), the track and
// the data set's nSamples (the samples written are those the track holds, as
// georefSampleCount counts them), the clock and, where it writes there, the
// open numbered sample file (null when none is open: said on the console).
// Positions are x east and y north of the origin fix, m; depths are the
// track's z (negative down), m.
#pragma once

#include <cstdio>
#include <vector>

class Fixes;
class Track;

// Latitude and longitude (degrees) of a position x east and y north of the
// fixes' origin (m): 111111.11 m per degree of latitude, that times the
// cosine of the origin latitude per degree of longitude.
void latLonOfTrack(const Fixes& fixes, double x, double y, double& lat, double& lon);

// "geoTimeLatLon.csv": one row every step samples (step >= 1, otherwise refused
// with a line) up to 20 samples before the end: clock time "h:m:s" of
// tagOnSeconds (s of the day) + i x secPerSample, latitude and longitude
// (degrees from the origin fix at 111111.11 m per degree of latitude) and the
// depth. Each row's whole-second time also goes as a clock cell into
// sampleFile when one is open, which then ends its record.
void writeGeoTimeLatLon(const Fixes& fixes, const Track* track, int nSamples, float step,
                        double tagOnSeconds, float secPerSample, FILE* sampleFile);

// "Georef.txt" (after the "GEOREF" line): one row per marker sample inside
// the track: seconds since
// tag-on, clock time "hh:mm:ss" from tagOnHours, the origin plus x and y, and z.
// A marker outside the track is named on the console and skipped.
void writeGeorefMarkers(const Fixes& fixes, const Track* track, int nSamples,
                        const std::vector<int>& markers, float tagOnHours, float secPerSample);

// One line into sampleFile for the cursor sample: clock time "hh:mm:ss" from
// tagOnHours, then y and x (north first), local metres; the record is ended.
// Without a sample file it says so; a cursor outside the track writes nothing.
void writeGeorefPoint(FILE* sampleFile, const Track* track, int nSamples, int cursor,
                      float tagOnHours, float secPerSample);

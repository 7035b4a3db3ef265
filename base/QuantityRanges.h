// Ranges of the quantities read from files: a value outside its quantity's
// range is never stored as data (see NumberText.h for the rest of the rule).
#pragma once

// Depth, m, positive down: a tag at the surface or in air reads a little
// above 0; nothing reads deeper than the deepest ocean.
constexpr double kMinDepthMetres = -1000.0;
constexpr double kMaxDepthMetres = 12000.0;
// Raw accelerometer (g) and magnetometer (field units) readings of any tag
// lie well within this magnitude; the squares of three such values stay
// finite in single precision.
constexpr double kMaxSensorReading = 1.0e6;
// Positions, m, east / north / up of a local origin or a projected grid.
constexpr double kMaxPositionMetres = 1.0e8;
// Geographic positions, degrees: latitude -90 ... 90, longitude -180 ... 180.
constexpr double kMaxLatitude = 90.0;
constexpr double kMaxLongitude = 180.0;
// Metric fixes and their origin: northing 0 ... 10000 km and easting
// 0 ... 1000 km of the projected (UTM) grid the outputs are labelled in. A
// fix file and the lat_lon_t of a reload configuration share this range, so
// that every origin a fix file gives is taken back when the track is reloaded.
constexpr double kMaxNorthing = 1.0e7;  // m
constexpr double kMaxEasting = 1.0e6;   // m
// Swimming speeds, m/s: at least 0 and below this.
constexpr double kMaxSpeed = 50.0;
// Times since tag-on, s (markers, bubble ranges, intervals): 0 ... about
// 115 days, so that every sample index computed from them fits an int.
constexpr double kMaxRecordSeconds = 1.0e7;
// Clock times of fixes and of the fix origin, decimal hours of the tag-on
// day's clock: 0 ... ten days on, for records that run past midnight.
constexpr double kMaxClockHours = 240.0;

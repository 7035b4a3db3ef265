// The rows of a vessel-track file ("Vessel_244c.txt"), kept one in ten, and
// the vessel's place at a clock time. No OpenGL here: the scene's ShipTrack
// (display library) draws what this reads.
//
// File (white-space separated text):
//   <N>                      number of data rows
//   <word> <word> <word>     header, read and dropped
//   <time> <lat> <lon>       N rows: time in days of the clock day (hours / 24,
//                            same clock as the tag-on time), latitude and
//                            longitude in decimal degrees
// Rows 0, 10, 20, ... of the rows kept are stored. A row with a value that is
// not wholly a finite number, a time outside 0 ... 10 days or a position
// outside the latitude and longitude ranges is dropped (and reported).
#pragma once

#include <cstdio>

class VesselTrack {
 public:
  static constexpr int kKeepEvery = 10;  // one file row in this many is kept

  double* times = nullptr;   // per kept row: time, days of the clock day (hours / 24)
  double* lats = nullptr;    // per kept row: latitude, degrees
  double* lons = nullptr;    // per kept row: longitude, degrees
  int keptRows = 0;          // number of kept rows
  double rowInterval = 0.0;  // mean time between kept rows, days; 0 with fewer than two
  int capacity = 0;          // elements allocated in each array: N / 10 + 10

  VesselTrack() = default;
  ~VesselTrack();
  VesselTrack(const VesselTrack&) = delete;
  VesselTrack& operator=(const VesselTrack&) = delete;

  // Reads the file, writing its progress lines to err. False (and no rows)
  // when it cannot be opened ("FAILURE to open <name>" and the reason) or its
  // row count is not a whole number. The declared row count is held to what
  // the file's size can hold.
  bool load(const char* fileName, FILE* err);

  // Kept row at which the vessel is shown at the clock time `hours` (decimal
  // hours of the day): trunc((hours / 24 - times[0]) / rowInterval) when that
  // lies in 1 ... keptRows - 2, else -1 (also with fewer than two kept rows).
  int rowAt(double hours) const;

  // Metres per degree of longitude over metres per degree of latitude at the
  // latitude lat (degrees): cos(lat in radians), as a float.
  static float lonScale(double lat);

  // Offset of kept row i from the point (lat0, lon0) (degrees), m east and
  // north, with a = lonScale(lat0).
  void offsetOf(int i, double lat0, double lon0, float a, float& east, float& north) const;

 private:
  void release();
};

// Export of a reconstructed track in the layout of the animal-tag toolbox, as
// a netCDF file (one variable per series, its rate, unit, frame and axes as
// attributes) and as a comma-separated table of the same values.
//
// The toolbox's angles differ from this program's: they are in radians,
// pitch is positive nose UP (this program's pitch is positive nose down, so
// the sign flips), roll is positive when the right (starboard) side goes
// down (as here), and heading runs clockwise from north within -pi...pi
// (here 0...360 degrees). Both files hold the angles in the toolbox's form.
//
// A value that is not finite is written as the netCDF fill value (NaN, also
// declared as each variable's _FillValue) and as an empty cell of the table.
#pragma once

#include <string>
#include <utility>
#include <vector>

// One reconstructed track as the tag toolbox keeps it. All series hold `count`
// samples at `rate` Hz.
struct ToolboxExport {
  int count = 0;
  double rate = 0.0;                 // Hz (samples per second)
  const float* depth = nullptr;      // m, positive down
  const float* pitch = nullptr;      // degrees, THIS program's sign: positive nose-DOWN
  const float* roll = nullptr;       // degrees, positive starboard-down (right side down)
  const float* heading = nullptr;    // degrees, clockwise from north (true north when a declination was applied)
  const float* speed = nullptr;      // m/s, along the track
  const float* east = nullptr;       // m, local frame, east of the track's origin
  const float* north = nullptr;      // m, north
  const float* up = nullptr;         // m, up (= -depth of the track)
  const double* latitude = nullptr;  // degrees north, or null when the track is not georeferenced
  const double* longitude = nullptr; // degrees east, or null
  std::string tagOn;                 // tag-on clock time "hh:mm:ss" (the record gives no date)
  std::string source;                // the record the track was made from (file name)
  std::vector<std::pair<std::string, std::string>> settings;  // the program's settings: name, value text
};

// Writes e as a netCDF file (classic 64-bit-offset format) in the toolbox's
// conventions: dimension `samples`; float variables P (m), pitch, roll, head
// (radians), speed (m/s), track_east, track_north, track_up (m, local frame);
// double latitude and longitude (degrees) when both are given. Global
// attributes name the tag-on time, the source record, the creator, the sign
// conventions and each setting as `setting_<name>` (characters other than
// letters, digits and '_' in the name become '_', so that the name is also a
// MATLAB field name).
// True after the line "EXPORT <file> : <n> samples at <rate> Hz" (standard
// error) once the file is on the disk; false after the line
// "FAILURE to write <file> : <reason>" (the earlier file stays as it was).
// Refused before anything is written: no samples, a rate that is not a
// positive finite number, a missing series, a latitude without a longitude
// or the other way round.
bool writeToolboxNetcdf(const char* fileName, const ToolboxExport& e);

// The same series as a comma-separated table with a header line naming each
// column and its unit:
//   time_s,P_m,pitch_rad,roll_rad,head_rad,speed_m_s,east_m,north_m,up_m
// and ",latitude_deg,longitude_deg" when both are given; one row per sample,
// time_s = i / rate (s from the first sample). Same lines, refusals and
// result as writeToolboxNetcdf.
bool writeToolboxCsv(const char* fileName, const ToolboxExport& e);

// Program-wide constants shared by the model and the display code.
#pragma once

// The one value of pi used everywhere (angles, metre/degree conversions, windows).
constexpr double kPi = 3.141592653589793;
constexpr double kDegPerRad = 180.0 / kPi;
constexpr double kRadPerDeg = kPi / 180.0;

// Metres per degree of latitude used by every latitude/longitude conversion.
constexpr double kMetresPerDegreeLat = 111111.11;

// Size of the buffer that holds the configuration file name typed at the console:
// room for the longest reload configuration the program writes, "w" + a track
// name of 19 characters + ".txt" (24 characters), and the terminator.
constexpr int kConfigNameSize = 25;
// Size of the buffer that holds the name typed at the start: a configuration
// (at most kConfigNameSize - 1 characters) or a tag archive opened as named
// (".nc", ".mat"), which may be as long as the data keys nc_file and mat_file
// accept: 39 characters.
constexpr int kArchiveNameSize = 40;
constexpr int kStartNameSize = kArchiveNameSize > kConfigNameSize ? kArchiveNameSize : kConfigNameSize;

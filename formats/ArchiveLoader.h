// The archive loader: one path from any tag archive into the raw record the
// plain layouts' readers return, whatever the archive's format. The format's
// reader (its RawLayout row's ArchiveOpener) says where each sensor is and
// what the file states about it (ArchiveRecord.h), running in a child
// process of its own with its block reads (ArchiveChild.h); this loader
//   - turns each sensor's axes into the reconstruction's tag frame: x
//     forward, y right, z up (a left-handed triad), from the file's `axes`
//     letters: F/B, R/L, U/D in any order, N, E, D standing for forward,
//     right, down when they name axes of the body;
//   - decides from the data whether the accelerometer is in g or m/s^2
//     (median |A| near 1 or near 9.8; 9.81 m/s^2 per g) and brings it to g;
//     the accelerometer reads the specific force (+1 g along the up axis at
//     rest), as the archives store it;
//   - brings the magnetometer and depth to the accelerometer's rate by linear
//     interpolation in time (start offsets counted), and cuts the record to
//     the time all three sensors cover;
//   - carries every NaN or out-of-range value from its neighbour (counted
//     and named once per variable) and decimates each channel by raw_smooth
//     through a RawChannelSink, reading the file in bounded blocks;
//   - states in the record what the file gave and the load took: the rate,
//     the tag-on clock time, the declination, the positions (for the
//     start-up to load as fixes) and the frame mark. The caller applies them
//     (applyArchiveStatements).
// Precedence: the file's rate wins over raw_sample (named); the
// configuration's tagon_hms and declination win over the file's (named).
#pragma once

#include "RawLayouts.h"
#include "RawRecord.h"

// The archive request.name through the reader `open` gives. The record holds
// the decimated channels and their count (0: refused, with a line naming the
// file, the variable and the reason) and the statements (the rate also when
// the record is refused after the rate was taken).
RawRecord loadArchive(const RawReadRequest& request, ArchiveOpener open);

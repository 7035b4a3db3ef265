// The frame-track (.vec) file: a reconstructed track with its body axes.
//
// Version 2 (version 1 has no Dacc and Nacc columns):
//   Vers2 <interval, s>
//   NRecords <n>
//   X  Y  Z  Fx Fy Fz  Dx Dy Dz  Dacc Nacc       (column names)
//   n rows: x y z (m; z = -depth), forward x y z, dorsal x y z (unit axes,
//           world frame), dynAccel / 25 (m/s^2; the reader multiplies by 25),
//           0.0
//   End
// Items are separated by white space; the reader never reads "End". A value
// that is not wholly a finite number, or lies outside its column's range, is
// carried from the neighbouring record (and reported); a file that ends
// before its record count loads the records it holds, with both counts named.
#pragma once

#include <functional>
#include <vector>

// What a frame-track file holds.
struct FrameTrackFile {
  bool version2 = false;
  float interval = 0.0f;  // s per sample
  // Records the header declares: every series holds this many entries (the
  // forward and dorsal axes three floats each), those past `count` as far
  // as a cut row reached, else 0.
  int declared = 0;
  int count = 0;                       // records loaded; 0 when the file is refused
  std::vector<float> x, y, z;          // m, z = -depth
  std::vector<float> forward, dorsal;  // unit axes, world frame
  std::vector<float> dynAccel;         // m/s^2 (Dacc times 25); 0 in a version 1 file
  std::vector<float> northAccel;
};

// Reads fileName. `accepted`, when given, is called once the header is
// accepted (a usable interval and record count), before any row is read:
// its caller may make room for the track there. A file that cannot be
// opened, or whose header or columns are refused, gives count 0 after the
// line "FAILURE to open <file> ..." saying why.
FrameTrackFile readFrameTrackFile(
    const char* fileName, const std::function<void(const FrameTrackFile& header)>& accepted = {});

// What a frame-track file is written from: `count` rows of the series.
struct FrameTrackRows {
  int count = 0;
  double interval = 0.0;  // s per sample (line 1)
  const float* x = nullptr;
  const float* y = nullptr;
  const float* z = nullptr;
  const float (*forward)[3] = nullptr;
  const float (*dorsal)[3] = nullptr;
  const float* dynAccel = nullptr;  // m/s^2, written divided by 25
};

// Writes rows as a version 2 frame-track file. True, after "WRITE TRACK",
// once the file is on the disk; false, after the failure line, when it could
// not be written (the earlier file then stays as it was).
bool writeFrameTrackFile(const char* fileName, const FrameTrackRows& rows);

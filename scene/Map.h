// The chart image "chart_utm2048x1024.raw" (key `has_map`), laid flat in the
// scene's local metres (x east, y north) by the fix origin and drawn at its
// own colours, without lighting. The file is read by ChartImage.
#pragma once

#include <GL/gl.h>

class Map {
 public:
  GLuint textures[2] = {0, 0};  // [0] the chart image; [1] generated, never bound
  float top = 0.0f;     // y of the northern edge, m
  float left = 0.0f;    // x of the western edge, m
  float bottom = 0.0f;  // y of the southern edge: top - 51200, m
  float right = 0.0f;   // x of the eastern edge: left + 102400, m

  // originNorth, originEast: the fix origin, m (northing, easting). Reads and
  // uploads the chart (needs the OpenGL context); a missing file ends the
  // process with status 1.
  Map(double originNorth, double originEast);
  ~Map();
  Map(const Map&) = delete;
  Map& operator=(const Map&) = delete;

  // Reads "chart_utm2048x1024.raw" from the working directory into the
  // texture textures[0]; returns 1. When the file cannot be opened it writes
  // "chart_utm2048x1024.raw not open" and ends the process with status 1.
  int loadRaw();

  // One textured quad at z = 0 of the caller's frame, north edge at `top`.
  void Draw();
};

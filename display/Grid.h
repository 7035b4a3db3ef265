// The grid plane drawn at the deepest level of the track.
//
// This first version draws nothing; the texture and the plane come with the
// grid and chart drawing.
#pragma once

class Grid {
 public:
  Grid();
  Grid(const Grid&) = delete;
  Grid& operator=(const Grid&) = delete;

  // Draws the plane around the animal at (x, y) (m), at z (m) relative to it.
  void draw(float x, float y, float z);
};

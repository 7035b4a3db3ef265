// The chart image "chart_utm2048x1024.raw" (key `has_map`), placed by the fix
// origin.
//
// This first version loads and draws nothing; the chart comes with the grid
// and chart drawing.
#pragma once

class Map {
 public:
  // originNorth, originEast: the fix origin, m (northing, easting).
  Map(double originNorth, double originEast);
  Map(const Map&) = delete;
  Map& operator=(const Map&) = delete;

  void Draw();
};

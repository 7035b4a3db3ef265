// The vessel track read from "Vessel_244c.txt" (key `ship_track`), drawn at the
// sea surface above the animal.
//
// This first version reads no rows; the reader and its drawing come with the
// chart and vessel track.
#pragma once

class ShipTrack {
 public:
  int keptRows = 0;   // rows kept from the vessel file

  ShipTrack();
  ShipTrack(const ShipTrack&) = delete;
  ShipTrack& operator=(const ShipTrack&) = delete;

  // Draws the vessel track in metres east and north of the animal at (lat0,
  // lon0) (degrees); hours: clock time. Returns true, with the vessel's offset
  // (m) in sx, sy, when the time falls inside the track.
  bool draw(double lat0, double lon0, double hours, float& sx, float& sy);
};

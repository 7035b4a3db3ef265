// The vessel track read from "Vessel_244c.txt" (key `ship_track`), drawn at the
// sea surface above the animal: the track as a line and the vessel as a
// sphere at the current clock time. The rows are read by VesselTrack (no
// OpenGL state is touched while reading).
#pragma once

#include "VesselTrack.h"

class ShipTrack : public VesselTrack {
 public:
  // Reads "Vessel_244c.txt" from the working directory; a missing file is
  // reported ("FAILURE to open ") and leaves the track empty.
  ShipTrack();
  ShipTrack(const ShipTrack&) = delete;
  ShipTrack& operator=(const ShipTrack&) = delete;

  // Draws the vessel track in metres east and north of the animal at (lat0,
  // lon0) (degrees), at z = 0 of the caller's frame (the sea surface above
  // the animal); hours: clock time in decimal hours. Returns true, with the
  // vessel's offset (m east, m north) in sx, sy, when the time falls inside
  // the track; else sx, sy are left unchanged. Leaves lighting on.
  bool draw(double lat0, double lon0, double hours, float& sx, float& sy);
};

#include "ShipTrack.h"

// Reads nothing yet: the vessel file reader comes with the vessel track.
ShipTrack::ShipTrack() = default;

// Draws nothing and never reports a vessel position yet.
bool ShipTrack::draw(double /*lat0*/, double /*lon0*/, double /*hours*/, float& /*sx*/,
                     float& /*sy*/) {
  return false;
}

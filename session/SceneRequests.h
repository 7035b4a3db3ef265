// What the configuration asked the scene to show besides the data set. The
// display library makes and draws the objects itself (scene/Scene.h); the
// session holds no display object.
#pragma once

struct SceneRequests {
  bool hasShipTrack = false;  // key ship_track: the vessel track is drawn
};

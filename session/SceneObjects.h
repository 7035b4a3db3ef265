// The objects of the display library that a session's scene uses.
#pragma once

class Grid;
class Map;
class Session;
class ShipTrack;
class Slider;
class simplePlot;

// The objects of the display library that a run's scene uses (strip charts,
// time slider, vessel track, grid, chart).
struct SceneObjects {
  simplePlot* stripPlot = nullptr;       // 30-s strip chart
  simplePlot* soundStripPlot = nullptr;  // 25-s strip chart of the sound view (hasSound only)
  Slider* timeSlider = nullptr;          // time slider of the overlay
  Map* chartMap = nullptr;               // chart image (made by the lighting set-up when hasMap)
  Grid* grid = nullptr;                  // grid plane (made by the lighting set-up)
  ShipTrack* shipTrack = nullptr;        // vessel track (key ship_track)
  bool hasShipTrack = false;             // the vessel track is drawn
  bool showDepthBands = false;           // draw depth bands (nothing sets it)
  // Frees the objects above: set by the display library when it makes them,
  // called by the destructor (the model library cannot free display classes
  // itself).
  void (*releaseDisplayObjects)(Session& wp) = nullptr;
};

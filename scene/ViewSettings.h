// What the main window shows and how: the view switches of the control panel
// and the overlay, the plot choice, the play button and the view zoom. The
// window owns one (its application state); the scene's drawing reads it.
#pragma once

#include "SessionSettings.h"

// controlsMode: the overlay controls and the time slider are drawn or not.
enum { CONTROLS_SHOWN = 1, CONTROLS_HIDDEN = 2 };
// trackLengthMode: the box ribbon covers the whole track or a short stretch.
enum { TRACK_SHORT = 4, TRACK_FULL = 5 };

struct ViewSettings {
  bool showAnimal = false;
  bool showFluking = false;
  bool showShadow = false;  // no control or key sets it
  bool showGrid = false;
  bool plotFreqPitch = false;
  bool plotFreqVertSpeed = false;  // the panel only clears it
  bool plotFreqAccel = false;
  bool plotLatFreq = false;
  bool plotVertVel = false;
  bool plotVAccel = false;
  bool plotNAccel = false;  // no control sets it
  bool plotSpeed = false;
  bool showMarkers = false;
  bool narrowTrack = false;
  // The angle strips of the overlay (key t, the panel's "Angle Strips") and,
  // with them, the |A| and |M| strips of a raw record ("|A| |M| Strips").
  bool showAngleStrips = false;
  bool showMagnitudeStrips = false;
  int controlsMode = CONTROLS_SHOWN;
  int trackLengthMode = TRACK_FULL;
  // The play button: playback moves the cursor at every drawn frame.
  bool playing = false;
  float viewScale = 1.0f;  // the view zoom factor
  float spectBrightness = 1.0f;
};

// What a window takes from the data set when it opens, before its first
// frame: the markers are shown when the data set has markers.
inline void openOn(ViewSettings& view, const Contents& contents) {
  if (contents.hasMarkers) view.showMarkers = true;
}

// Action codes of the overlay controls: the value returned by the overlay's
// mouse hit test and kept by the window as the held control (OverlayHold), so
// that the frame loop can repeat the effect of a control while the left
// button is held on it.
#pragma once

enum {
  OVERLAY_NONE = 0,
  OVERLAY_SPEED = 1,         // speed bar: play-rate change or cursor steps
  OVERLAY_ZOOM = 2,          // zoom control
  OVERLAY_TOGGLE = 3,        // play/stop button
  OVERLAY_ROTATE = 4,        // tag rotation control
  OVERLAY_SET_AZIMUTH = 5,   // azimuth set button
  OVERLAY_REFRESH_SPECT = 6  // spectrogram refresh button
};

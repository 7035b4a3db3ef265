// The choices of a session as configuration keys: what the window does with
// clicks and key presses (the calibration stretch, the tag azimuth, SetAz,
// the georeferencing steps, the speed-model fit, the end of the track), read
// from a configuration in their order and replayed after the data set is
// loaded, so that a run can be repeated without hands.
//
// A step names samples of track 1 either as sample numbers (0 is the first
// track sample) or as clock times "hh:mm:ss" (fractions of a second allowed)
// of the tag-on day; a clock time is turned into the nearest track sample
// when the step is replayed, once tag-on and the track's rate are known.
#pragma once

#include <string>
#include <vector>

// What a step does.
enum class StepKind {
  Calibrate,        // calibrate <set> <rec>: Set on <set>, Rec on <rec>;
                    // calibrate auto: the same on the best suggested level stretch
  TypedAzimuth,     // tag_azimuth <deg> after a calibrate: the typed value
  FitAzimuth,       // tag_azimuth fit after a calibrate: "Fit Azimuth"
  DiveAzimuth,      // tag_azimuth dives after a calibrate: "Azimuth from Dives"
  RotateTo,         // rotate_tag_to <deg>: where the rotate arrows left the tag (no rebuild)
  SetAz,            // setaz: the overlay's "SetAz" (speed model, then the track again)
  TrackSet,         // track_set: the panel's "Track Set" (rebuilds start at the cursor)
  Cursor,           // cursor <sample>: the cursor for the steps that start there
  ClipEnd,          // clip_end <sample>: key e with the cursor there
  GeorefToggle,     // georef_toggle: the panel's georeferencing button
  GeorefStep,       // georef_step: key a
  GeorefUndo,       // georef_undo: key u
  GeorefFit,        // georef_fit: key f
  GeorefDrift,      // georef_drift: the panel's "drift to fixes"
  SpeedFit,         // speed_fit: the menu's "Optimize"
  SpeedModel,       // speed_model animal|depth_rate: the panel's "Speed Model"
};

// A sample given as a number or as a clock time.
struct SamplePlace {
  bool isClock = false;
  int sample = 0;         // track sample when !isClock
  double clockSec = 0.0;  // seconds of the day when isClock
  std::string text;       // as written
};

// One step as the configuration gave it.
struct SessionStep {
  StepKind kind = StepKind::SetAz;
  std::string key;              // the key word
  std::string values;           // its values as written, "" when none
  SamplePlace place[2];         // calibrate: set, rec; cursor, clip_end: place[0]
  double degrees = 0.0;         // tag_azimuth, rotate_tag_to
  int model = 0;                // speed_model: SPEED_MODEL_* (TrackSettings.h)
  bool automatic = false;       // calibrate auto: the places come from the suggestion
};

// A sample number (digits, at most 2^31 - 1) or a clock time h:m:s with hours
// 0 ... 47 (a record may run past midnight), minutes 0 ... 59 and seconds in
// 0 ... 60 (fraction allowed). False when text is neither.
bool parseSamplePlace(const char* text, SamplePlace& out);

// The track sample of a place: a number as it is; a clock time as the
// nearest sample to its seconds after tag-on (tagOnSec, s of the day; a time
// before tag-on is taken on the next day). -1 when it lies outside
// 0 ... samples - 1.
int sampleOfPlace(const SamplePlace& place, double tagOnSec, double secPerSample, int samples);

// The step keys in the order the guide lists them (tag_azimuth is a step only
// after a calibrate; before it, it is the configured azimuth).
const std::vector<std::string>& stepKeys();

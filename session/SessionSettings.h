// The settings of a run, grouped by concern: the record and its time base
// (RecordSettings), the reconstruction (TrackSettings), the dive definition
// (DiveSettings), the dive selection (DiveSelection), the sound view (SoundSettings), the requests of the panel
// and overlay (Requests) and what the data set brought (Contents). What the
// window shows is the window's own (ViewSettings, scene/ViewSettings.h).
#pragma once

#include "BoundedCopy.h"
#include "DiveRule.h"
#include "DiveSelection.h"
#include "RecordSettings.h"
#include "SoundSettings.h"
#include "TrackSettings.h"

// interactionMode: what the end-of-section action does.
enum {
  MODE_KEY_POINTS = 20,          // default: key-point lines into the numbered sample file
  MODE_TRACK_SECTION = 21,       // section table of set-point .. cursor
  MODE_DIVE_CLASSES = 22,        // set-point marks an example dive
  MODE_TAG_GRAVITY = 23,         // set by raw-data keys: calibrate the tag frame
  MODE_SAVE_TRACK = 24,          // every Update writes the frame-track file
  MODE_SECTION_HISTOGRAMS = 32   // histograms of the section
};

// pendingAction: what the next Session::Update performs.
enum { ACTION_NONE = 0, ACTION_SET_TIME = 4, ACTION_END_SECTION = 5 };

enum { EXAMPLE_DIVE = 0, EXAMPLE_START = 1, EXAMPLE_END = 2 };

constexpr int kOutputNameSize = 30;        // 29 characters and the terminator
constexpr int kTrackNameSize = 20;         // 19 characters and the terminator
constexpr int kMaxCategories = 20;         // category buttons at most
constexpr int kCategoryNameSize = 20;      // 19 characters and the terminator

// What the control panel and the overlay asked the session to do.
struct Requests {
  Requests();
  int examplePart = EXAMPLE_DIVE;
  int interactionMode = MODE_KEY_POINTS;
  char outputName[kOutputNameSize] = {};
  bool saveFileRequest = false;
  bool newFileRequest = false;
  bool statsModeRequest = false;
  int pendingAction = ACTION_SET_TIME;
  int lastControlId = 0;
  char trackName[kTrackNameSize] = {};
  bool updateRequested = false;
};

// What the data set brought besides its samples.
struct Contents {
  bool hasMarkers = false;
  bool fixesLoaded = false;
  bool hasMap = false;
  int hasFrameData = 0;
  int categoryCount = 0;
  bool hasCategories = false;
  char categoryNames[kMaxCategories][kCategoryNameSize] = {};
};

struct SessionSettings {
  RecordSettings record;
  TrackSettings track;
  DiveSettings dives;
  DiveSelection selection;
  SoundSettings sound;
  Requests requests;
  Contents contents;
};

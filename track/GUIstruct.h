// The one record of settings, modes and shared values of a run.
//
// Made once by the program's entry point before the configuration is read and
// shared by pointer with every part of the program; never copied or freed.
// All fields are public and are read and written in place.
#pragma once

// interactionMode: what the end-of-section action does.
enum {
  MODE_KEY_POINTS = 20,          // default: key-point lines into the numbered sample file
  MODE_TRACK_SECTION = 21,       // section table of set-point .. cursor
  MODE_DIVE_CLASSES = 22,        // set-point marks an example dive
  MODE_TAG_GRAVITY = 23,         // set by raw-data keys: calibrate the tag frame
  MODE_SAVE_TRACK = 24,          // every Update writes the frame-track file
  MODE_SECTION_HISTOGRAMS = 32   // histograms of the section
};

// pendingAction: what the next whalePath::Update performs.
enum { ACTION_NONE = 0, ACTION_SET_TIME = 4, ACTION_END_SECTION = 5 };

// dataState: state of the loaded data set.
enum { DATA_RAW = 25, DATA_CALIBRATED = 26, DATA_TRACK = 28 };

// animal kinds (no kind has 105).
enum {
  ANIMAL_MANATEE = 100,
  ANIMAL_HUMPBACK = 101,
  ANIMAL_BEAKED = 102,
  ANIMAL_DOLPHIN = 103,
  ANIMAL_BLUE = 104,
  ANIMAL_PILOT = 106
};

enum { TAG_DTAG = 1, TAG_ACOUSONDE = 2 };
enum { CONTROLS_SHOWN = 1, CONTROLS_HIDDEN = 2 };
enum { TRACK_SHORT = 4, TRACK_FULL = 5 };
enum { EXAMPLE_DIVE = 0, EXAMPLE_START = 1, EXAMPLE_END = 2 };

constexpr int kMaxDives = 1200;            // capacity of the dive list
constexpr int kOutputNameSize = 30;        // 29 characters and the terminator
constexpr int kTrackNameSize = 20;         // 19 characters and the terminator
constexpr int kMaxCategories = 20;         // category buttons at most
constexpr int kCategoryNameSize = 20;      // 19 characters and the terminator

// Copies src into dst of size dstSize, never writing past it; the result is
// always terminated. Returns true when src fitted whole.
bool boundedCopy(char* dst, int dstSize, const char* src);

// What the configuration says about the record: its animal and tag, the raw
// sensor rate and decimation, the track's time base and the tag-on clock.
// Set by the configuration and by the loaders; read by readers and processing.
struct RecordSettings {
  int animal = ANIMAL_HUMPBACK;
  int tagType = TAG_DTAG;
  float secPerSample = 0.5f;      // s per track sample (1 / sampleRate once a loader ran)
  float declination = 0.0f;       // degrees, east positive
  bool fixesLatLon = false;       // fix files hold latitude and longitude (else metres)
  int rawSmooth = 25;             // decimation factor of raw sensor records
  float rawSampleRate = 5.0f;     // Hz, raw sensor records
  float sampleRate = 2.0f;        // Hz, track samples per second
  float tagOnSec = 0.0f;          // s of the day, tag-on clock time
  float tagOnHours = 0.0f;        // h, tag-on clock time in decimal hours
  // Which of these the configuration itself set (an archive record's own
  // tag-on, rate and declination give way to them, or not: TrackArchiveLoad.cpp).
  bool tagOnGiven = false;        // tagon_hms
  bool rawSampleGiven = false;    // raw_sample
  bool declinationGiven = false;  // declination
};

// How the track is rebuilt: the speed without a model, the fluking gain, the
// flow-noise speed law, and the state of the data set.
struct TrackSettings {
  float bottomZ = 0.0f;           // m, z of the deepest track sample (negative)
  float flukingGain = 1.0f;
  int dataState = DATA_RAW;
  bool azimuthFromCursor = false;
  bool georefShiftPending = false;
  bool speedFromSoundFile = false;
  float defaultSpeed = 0.5f;      // m/s, dead reckoning without a speed model
  float speedParms[3] = {-0.0394f, 0.9928f, -2.384f};  // flow-noise speed = a E^2 + b E + c
};

// Which series the dive likeness uses, and the dives the user selected.
struct DiveSelection {
  bool useDepth = true;
  bool usePitch = false;
  bool useRoll = false;
  bool useDAzim = false;
  bool classSelected[kMaxDives] = {};
  float classDistance[kMaxDives] = {};
  int selectedClass = 0;
  int classCount = 0;
};

// The sound view: whether the record has sound, whether it is shown, and its
// frequency zoom and time ratio.
struct SoundSettings {
  bool hasSound = false;
  bool showSpectrogram = false;
  float spectFreqZoom = 0.5f;
  int soundRatio = 1;
};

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

// What the window shows and how.
struct ViewSettings {
  bool showAnimal = false;
  bool showFluking = false;
  bool showShadow = false;        // no control or key sets it
  bool showGrid = false;
  bool plotFreqPitch = false;
  bool plotFreqVertSpeed = false; // the panel only clears it
  bool plotFreqAccel = false;
  bool plotLatFreq = false;
  bool plotVertVel = false;
  bool plotVAccel = false;
  bool plotNAccel = false;        // no control sets it
  bool plotSpeed = false;
  bool showMarkers = false;
  bool narrowTrack = false;
  int controlsMode = CONTROLS_SHOWN;
  int trackLengthMode = TRACK_FULL;
  bool playing = false;
  float viewScale = 1.0f;         // copy of the view zoom
  float spectBrightness = 1.0f;
};

struct GUIstruct {
  RecordSettings record;
  TrackSettings track;
  DiveSelection selection;
  SoundSettings sound;
  Requests requests;
  Contents contents;
  ViewSettings view;
};

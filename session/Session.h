// The central object of a run: it reads the configuration, loads the data set
// and owns the tracks, the fixes, the sound view, the dive list, the body model,
// the overlay charts and slider, the cursor and playback state, the marker,
// bubble-range and category tables and the georeferencing state.
//
// One object per process, made by the entry point after the shared record and
// before the windows; the program never destroys it, and what it creates lives
// until the process ends. (The destructor frees everything it owns: tests and
// fuzz targets, which make many, use it.)
// All fields are public; the rest of the program reads and writes them in place.
//
// The operations are defined in the Session*.cpp files of the subsystem
// folders; each section below names its files (docs/ARCHITECTURE.md, "Where
// is ...", maps keys, output files and configuration keys to them).
//
// Frames and units: x east, y north, z = -depth, metres; angles in degrees;
// times in seconds since tag-on unless stated; sample indices index track 1.
#pragma once

#include <cstdio>

#include "Track.h"

class CFourier;
class DiveStats;
class DXF;
class Fixes;
class Grid;
class Histo;
class Map;
class ShipTrack;
class Slider;
class Spectrogram;
class combineSamples;
class diveClasses;
class hillClimb;
class simplePlot;
struct SessionSettings;

// Which loader the configuration chose (the last data key wins).
enum { LOADER_NONE = 0, LOADER_WTK = 1, LOADER_FRAME = 2, LOADER_RAW = 3, LOADER_ACOU = 5 };

// Buffer sizes of configuration words (characters plus the terminator).
constexpr int kConfigWordSize = 25;        // a configuration word, 24 characters
constexpr int kConfigFileNameSize = 30;    // file names of keys, 29 characters
constexpr int kMarkerFileNameSize = 35;    // marker file names, 34 characters
constexpr int kConfigShortWordSize = 10;   // tag and animal words, 9 characters
constexpr int kDataFileNameSize = 40;      // dataFileName, dataFileName2, 39 characters

constexpr int kWtkMaxRecords = 500000;     // records a wtk scene file may hold
constexpr int kSpectrumSize = 64;          // points of the overlay spectrum transform
constexpr int kCalibBinCount = 20;         // speed bins of the speed-calibration log
constexpr int kMarkerColourCount = 9;      // rows of the marker colour table

// Marker colour codes read from a marker file: rows of Session::colourTable.
// Row 4 is never produced; 0 (black) is the code of a first marker whose
// colour word names no colour.
enum {
  MARKER_NONE = 0,
  MARKER_RED = 1,
  MARKER_GREEN = 2,
  MARKER_BLUE = 3,
  MARKER_CYAN = 5,
  MARKER_MAGENTA = 6,
  MARKER_YELLOW = 7
};

// The configuration's `frame` key: a raw record in the tag's own frame (the
// tag azimuth is set by the user) or already in the animal's (x forward).
enum { RECORD_FRAME_UNSET = -1, RECORD_FRAME_TAG = 0, RECORD_FRAME_ANIMAL = 1 };

// Tilt of a calibration stretch (mean pitch or roll, degrees, in the axes of
// a record in the animal frame) beyond which the calibration says that the
// stretch is not level: the reconstruction takes the stretch's mean attitude
// as level, so every sample's pitch and roll come out off by about that much.
constexpr float kLevelStretchLimitDeg = 5.0f;

// An angle in degrees reduced to -180 < a <= 180 (finite input).
double reducedDegrees(double deg);

// What the configuration reader decided besides the fields of Session; used
// by the loading step that follows it.
struct ConfigResult {
  int loaderChoice = LOADER_NONE;
  int rawFormat = RAW_BINARY_DTAG;   // layout of the last raw key; tag_id alone implies binary DTAG
  int fileNumber = 0;                // Acousonde / spectrogram file number (shared by both keys)
  bool hasFixFile = false;           // fix_file was read
  char fixFileName[kConfigFileNameSize] = {};
  char spdFileName[kConfigFileNameSize] = {};  // spd_frm_snd file name
  // frame: whether a raw record's axes are the animal's (applied to the track
  // after the raw load); RECORD_FRAME_UNSET leaves what the reader decided.
  int recordFrame = RECORD_FRAME_UNSET;
};

// ---- the owners of a run's state ----

// The loaded data set: the tracks of tag 1 and tag 2, how many samples are in
// use, the data files and the tag-on clock time. Set by the configuration
// reader and the loaders.
struct DataSet {
  Track* track = nullptr;    // track of tag 1
  Track* track2 = nullptr;   // track of tag 2 (second vec_file only)
  int nSamples = 0;          // samples of track 1 in use (setStartValues; a loader sets it;
                             // clipEnd shortens it)
  int nSamples2 = 0;         // samples of track 2
  int vecFileCount = 0;      // vec_file keys read; 2 or more means two tags
  int tag2Offset = 0;        // s, clock offset of tag 2 against tag 1
  char dataFileName[kDataFileNameSize] = {};   // data file or base name of the last data key
  char dataFileName2[kDataFileNameSize] = {};  // second frame-track file name
  int smoothFactor = 1;      // the configuration's smooth factor k
  int tagOnH = 0;            // tag-on clock time: hour
  int tagOnM = 0;            //   minute
  int tagOnS = 0;            //   second
  double* wtkTimes = nullptr;  // kWtkMaxRecords record times of the wtk reader, s since 1970
  int wtkRecordCount = 0;      // records read from a wtk file
};

// The tag frame's calibration state of track 1 beyond the track's own frame.
struct TagCalibrationState {
  // tag_azimuth of the configuration: set at the first calibration.
  bool configAzimuthGiven = false;
  float configAzimuth = 0.0f;     // degrees, reduced to -180 ... 180
  int tagCalibrations = 0;        // calibrations of track 1 so far
};

// The cursor and the playback over track 1.
struct Playback {
  int cursor = 100;           // current sample index
  float cursorTime = 0.0f;    // s since tag-on, time of the cursor
  float playFraction = 0.0f;  // fractional sample position during playback
  float playRate = 0.5f;      // samples per drawn frame, 0.1 ... 10
  int currentMarker = 0;      // marker reached by tabbing
};

// The section from the set-point to the cursor.
struct SectionState {
  int setPoint = 100;            // start sample of the current section
  int deepestIndex = 100;        // deepest sample of the current section
  bool sectionShown = false;     // the set-point to cursor range is highlighted
  int sideRollCount = 0;         // side-roll episode counter
  bool sideRollPending = false;  // a set-point waits for the side-roll statistics
};

// The fixes and the georeferencing steps with their undo.
struct GeorefState {
  Fixes* fixes = nullptr;      // position fixes, made first
  bool showFixes = false;      // draw the fixes
  int currentFix = 0;          // fix that the next georeferencing step aims at
  int adjustStart = 0;         // first sample of the next georeferencing adjustment
  int prevAdjustStart = 0;     // adjustStart before the last adjustment
  bool undoValid = false;      // undoX, undoY hold the state before an adjustment
  int undoSize = 0;            // floats allocated in undoX and in undoY
  float* undoX = nullptr;      // nSamples copies of track x, m, for undoing a georeferencing step
  float* undoY = nullptr;      // the same for y
};

// The swimming-speed model's parameters and their fitter.
struct SpeedModelFit {
  float speedModelParams[3] = {};  // thrust gain, linear drag, quadratic drag
  hillClimb* climber = nullptr;    // fitter of speedModelParams
};

// Markers, bubble ranges and categories read from the annotation files.
struct Annotations {
  int* markerIndex = nullptr;    // sample of each tag-1 marker
  int* markerIndex2 = nullptr;   // sample of each tag-2 marker
  int markerCount = 0;           // tag-1 markers
  int markerCount2 = 0;          // tag-2 markers
  int* markerColour = nullptr;   // colour code of each tag-1 marker (row of colourTable)
  int* markerColour2 = nullptr;  // the same for tag 2
  float colourTable[kMarkerColourCount][3] = {  // marker colours, RGB, by colour code
      {0.0f, 0.0f, 0.0f}, {1.0f, 0.3f, 0.3f}, {0.3f, 1.0f, 0.3f},
      {0.3f, 0.3f, 1.0f}, {1.0f, 1.0f, 0.0f}, {0.0f, 1.0f, 1.0f},
      {1.0f, 0.0f, 1.0f}, {1.0f, 1.0f, 0.0f}, {1.0f, 0.3f, 0.3f}};
  int bubbleCount = 0;           // bubble ranges
  int* bubbleStart = nullptr;    // first sample of each range
  int* bubbleEnd = nullptr;      // end sample of each range
  bool hasBubbles = false;       // bubble ranges were read
  bool categoriesLoaded = false; // a category file was read
};

// The dive list and the table writers of the run.
struct DiveTables {
  diveClasses* dives = nullptr;        // dive list of track 1
  DiveStats* diveStats = nullptr;      // per-dive statistics writer
  Histo* depthHisto = nullptr;         // histogram writer, reused for section histograms
  combineSamples* averager = nullptr;  // averaging intervals (key avg_file)
};

// The numbered sample files and the speed-calibration log's bins.
struct SampleFiles {
  // The open numbered sample file (null when none is open). Only
  // Session::closeSampleFile ends it with "END\n" and closes it.
  FILE* sampleFile = nullptr;
  int sampleFileNumber = 1;   // number of the next numbered sample file
  int calibBinCount[kCalibBinCount] = {};  // speed-calibration lines logged per speed bin
};

// The sound view, the overlay spectrum and the lunge search's last find.
struct SoundView {
  // The open sound-procedure log ("speedCal.txt" or "Lunges.txt"), or null.
  FILE* procedureLog = nullptr;
  Spectrogram* spectrogram = nullptr;  // sound view (key spectrogram)
  CFourier* fourier = nullptr;         // 64-point transform of the overlay spectrum
  float spectrum[kSpectrumSize] = {};  // values of the overlay spectrum
  float lastLungeValue = 0.0f;         // filter maximum of the last lunge found
  float lastLungeTime = 0.0f;          // s since tag-on of the last lunge found
};

class Session;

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

class Session {
 public:
  SessionSettings* gui = nullptr;   // the shared record, not owned
  DataSet data;
  TagCalibrationState calibration;
  Playback playback;
  SectionState section;
  GeorefState georef;
  SpeedModelFit speedModel;
  Annotations annotations;
  DiveTables tables;
  SampleFiles outputs;
  SoundView sound;
  SceneObjects scene;
  DXF* animalModel = nullptr;      // the animal's body model

  // Sound views and averagers that a later `spectrogram` or `avg_file` key
  // replaced. The run keeps them alive and never uses them again; they are
  // listed only so that the destructor can free them.
  struct ReplacedObjects {
    Spectrogram* spectrogram = nullptr;
    combineSamples* averager = nullptr;
    ReplacedObjects* next = nullptr;
    ReplacedObjects() = default;
    ~ReplacedObjects();  // frees both objects and the rest of the list
    ReplacedObjects(const ReplacedObjects&) = delete;
    ReplacedObjects& operator=(const ReplacedObjects&) = delete;
  };
  ReplacedObjects* replaced = nullptr;

  // ---- configuration and start-up ----
  // session/Session.cpp; readConfiguration and setTagOn in
  // session/SessionConfig.cpp; makeDisplayObjects in
  // scene/SceneDisplayObjects.cpp.
  // Full start-up: defaults, the configuration file (asking again on the
  // console while configName cannot be opened; configName is the caller's
  // kStartNameSize buffer and receives the retyped name), the data set and
  // every start-up object. Ends the process with status 1 on "q" at the
  // prompt, no data key, or a data set without enough samples.
  Session(char* configName, SessionSettings* gui);
  // Defaults only: fixes, wtkTimes and fourier are made, no sample file is open and the
  // shared record's start values are set; no file is read.
  explicit Session(SessionSettings* gui);
  // The start values the constructor gives: nSamples and the shared record's
  // sample rate and georeference flags, until the configuration or a loader
  // sets them.
  void setStartValues();
  // Frees every object and buffer it owns (see above); the shared record is
  // left as it is. An open numbered sample file or sound-procedure log is
  // closed as the end of the process would close it (no "END" is written).
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  // Opens configName (a kStartNameSize buffer), running the retry prompt on
  // in/err while it cannot be opened; a word beginning with "q" ends the
  // process with status 1.
  FILE* openConfiguration(char* configName, FILE* in = stdin, FILE* err = stderr);
  // Reads and applies the configuration words of cfg up to end (or the end of
  // the file), echoing each as "CONFIG :: " on err. configName is the
  // configuration's own name (the data file of tag_id). Does not close cfg.
  ConfigResult readConfiguration(FILE* cfg, const char* configName, FILE* err = stderr);
  // Tag-on clock time h:m:s: gui's tagOnHours (decimal h) and tagOnSec (s of
  // the day) from it; tagOnH/M/S are not changed.
  void setTagOn(int h, int m, int s);
  // Loads the data set chosen by the configuration, then its fixes; ends the
  // process with status 1 when there is no data set or too few samples.
  void loadDataSet(const ConfigResult& config);
  // The same, returning false (after the diagnostic) instead of ending.
  bool tryLoadDataSet(const ConfigResult& config);
  // After an archive's load: its tag-on becomes the run's (tagon_hms), and a
  // fix_file of the configuration is named as winning over its positions.
  void useArchiveStatements(const ConfigResult& config);
  // Undo buffers, body model, speed from sound, depth histogram, strip charts,
  // dive list and tables, speed-model parameters and fitter, time slider and
  // the first numbered sample file.
  void buildStartupObjects(const ConfigResult& config);
  // The overlay widgets of the start-up (display library): the strip charts,
  // the time slider and, when the configuration asked for it, the vessel
  // track. The model library leaves these pointers null; the program's entry
  // point calls this right after the constructor, before the first frame.
  void makeDisplayObjects();

  // ---- cursor, playback and requests ----
  // session/SessionCursor.cpp (Update calls through requestOps,
  // session/RequestOps.cpp); handleSlider in scene/SceneSlider.cpp.
  // Moves the cursor by k samples; returns the new cursor, or -1 when the end
  // was passed (the cursor then wraps to 20).
  int advance(int k);
  // Ends the usable track at the cursor.
  void clipEnd();
  // playRate := playRate * factor, held within 0.1 ... 10.
  void changePlayRate(float factor);
  // setPoint := cursor, with the dive-class example.
  void setTime();
  // Marks the current dive of the sorted list with flag and jumps to the next.
  void tabset(bool flag);
  // Steps through the sorted dives or the markers by k (+1 or -1).
  void tabbing(int k);
  // Passes a volume step to the sound player.
  void volume(float step);
  // Time-slider input; fx, fy are window fractions, type 0 press, 1 release,
  // 33 drag.
  void handleSlider(float fx, float fy, int type);
  // Returns cursorTime.
  float getTimeInSec();
  // Do nothing.
  void PrintWTK(int, const char*);
  void PrintWTKsection(float);
  // Performs the requests raised in the shared record.
  void Update();

  // ---- track files ----
  // session/SessionTrackFiles.cpp.
  // Reads a frame-track file into trk and derives its angles, rates and
  // ribbon; count receives the sample count. (Track::loadFrameData only reads.)
  void loadFrameData(const char* fileName, Track* trk, int& count);
  // Writes track 1 as "<trackName>.vec" and the reload configuration
  // "w<trackName>.txt". (Track::writeFrameTrack writes the .vec only.)
  void writeFrameTrack();
  // Reads a wtk track scene file into a new track of tag 1, decimated by
  // smoothFactor; the track's sampleInterval and secPerSample := 1 / sampleRate.
  void loadWtkData(const char* fileName);

  // ---- tag frame and orientation ----
  // session/SessionReconstruct.cpp.
  // Calibrates the tag frame on setPoint ... cursor and rebuilds the track.
  void setTagGrav();
  // Turns the tag about the animal's vertical axis by step degrees (only after
  // a calibration); the track is not rebuilt.
  void rotateTag(float step);
  // Rebuilds the track with the animal's speed model.
  void setTagAzim();
  // A typed tag azimuth (degrees, any finite value, reduced to -180 ... 180):
  // sets it as the rotate steps would reach it and rebuilds the track from
  // sample 0 (from the cursor with "Track Set") with the speed the track has
  // now, then prints the "TAG AZIMUTH" line. Text that is not wholly a finite
  // number, or a tag not calibrated (or a track already saved), is refused
  // with a line and the azimuth kept. True when the azimuth was set.
  bool typeTagAzimuth(const char* text);
  // Prints "TAG AZIMUTH <degrees> deg (<how>)" when the tag azimuth of a
  // calibrated track 1 differs from the one last printed (the display calls
  // it with "rotate" when a hold of the rotate arrows ends).
  void reportTagAzimuth(const char* how);
  // The readout of the tag azimuth: "<degrees> deg" with one decimal,
  // reduced to -180 ... 180, or "not calibrated".
  void tagAzimuthText(char* buf, int size) const;

  // The configuration's `frame` (RECORD_FRAME_*) after the load: marks a raw
  // track 1 as being in the animal frame or not; UNSET changes nothing.
  void applyRecordFrame(int recordFrame);
  // Rates and ribbon of track 1 for nSamples samples.
  void makeTrack();
  // Body axes of track 1 from heading, pitch and roll.
  void WFrameFromEuler();

  // ---- speed-model fitting ----
  // session/SessionSpeed.cpp.
  // 15 passes of speed model, dead reckoning, error against the fixes and one
  // climber step.
  void Optimize();

  // ---- georeferencing ----
  // session/SessionGeoref.cpp.
  // currentFix += step within the fixes; cursor := that fix's sample.
  void moveNextFix(int step);
  void toggleGeoref();
  void adjustForward();
  void undoLastAdjustment();
  // Allocates undoX and undoY for n samples. (Track::allocTrackMem allocates
  // the sample arrays.)
  void allocTrackMem(int n);
  void driftToFixes();
  void fit_197a();
  // Mean horizontal distance between track and fixes, m.
  float testPtrackError();
  // Writes "geoTimeLatLon.csv", one row every step samples.
  void printGeoLatLon(float step);
  // Writes "Georef.txt", one row per tag-1 marker.
  void writeGeorefPoints();
  // One cursor position line into the numbered sample file.
  void writeGeorefPoint();

  // ---- scene and overlay (defined in the display library; they call OpenGL) ----
  // scene/SceneDraw.cpp (draw, drawDepthScale, setLighting),
  // scene/SceneScreenInfo.cpp (drawScreenInfo, plotFFT) and
  // scene/SceneDisplayObjects.cpp (the display objects).
  void draw();
  // Depth scale around the animal's z (m).
  void drawDepthScale(float z);
  void setLighting();
  void drawScreenInfo();
  void plotFFT();
  // Deletes the display library's objects of wp (strip charts, time slider,
  // vessel track, grid, chart) and clears their pointers. makeDisplayObjects
  // and setLighting point releaseDisplayObjects here.
  static void deleteDisplayObjects(Session& wp);
  // Its parts that the two makers free before making theirs anew: the strip
  // charts and time slider (makeDisplayObjects; the vessel track is kept), the
  // grid and chart (setLighting).
  static void releaseOverlayWidgets(Session& wp);
  static void releaseBackdrops(Session& wp);
  // Start of a maker: frees the objects of an earlier call with release (one
  // of the two above) and points releaseDisplayObjects at deleteDisplayObjects.
  void renewDisplayObjects(void (*release)(Session& wp));

  // ---- sound procedures ----
  // session/SessionSound.cpp.
  // Opens the named procedure log, closing one that is open. Without sound
  // (no spectrogram with sound) it says so once, creates nothing and returns
  // false: the procedure does not start.
  bool openCalibFile(const char* name);
  void closeCalibFile();
  // One calibration step at the cursor; 1 when a line was logged (a sample
  // with no sound under it is not logged).
  int calcSpeedSound();
  // One lunge-search step at the cursor; 1 when the cursor is deeper than 5 m.
  int getLunge();
  // True when the data set has the sound the flow-noise procedures need;
  // otherwise says so once on standard error.
  bool soundProceduresReady();
  // One speed-from-sound step: the 30 samples from the cursor (the last 30 of
  // the track near its end) take the flow-noise speed of the sound under
  // them, from as many refreshes as their time needs. True while the cursor
  // is at most nSamples - 500.
  bool updateTrackSpeed();
  // Writes "SpdFromSnd.txt".
  void saveSpdFromSound();
  void applySpeedFromSound();
  // Refreshes the spectrogram at the cursor.
  void updateSpect();
  // Whether the sound of the last refresh is still playing.
  bool soundPlaying() const;

  // ---- numbered sample file, key points and sections ----
  // session/SessionSampleFile.cpp (openSampleFile, closeSampleFile,
  // printTime) and session/SessionSections.cpp (the rest).
  void openSampleFile(bool restart);
  void closeSampleFile();
  // One clock-time cell for seconds since tag-on when write is set.
  void printTime(FILE* file, int seconds, bool write);
  // deepestIndex := deepest sample of the section. (Track::setMaxDepth sets bottomZ.)
  void setMaxDepth();
  // The key-point line of the cursor; true when it reached the file.
  bool saveKeyPoints();
  void saveTrackSection();
  void saveDiveClasses();
  void makeSectionHist();

  // ---- dive tables ----
  // session/SessionDiveTables.cpp.
  // Creates the dive statistics table.
  void printAllDives(const char* fileName);

  // ---- annotation inputs ----
  // session/SessionAnnotations.cpp.
  // Reads a marker file for tag 1 (type 1) or tag 2 (type 2).
  void getMarkers(const char* fileName, int type);
  // Reads the bubble ranges; returns how many were loaded (0 when the file is
  // refused or holds no usable range).
  int loadBubbleRanges(const char* fileName);
  void loadCategories(const char* fileName);

  // ---- per-dive statistics ----
  // session/SessionDiveStats.cpp.
  void startDiveStats();
  void doDiveStats(const char* unused);

  // ---- further analysis outputs ----
  // session/SessionAnalysisOutputs.cpp.
  void smooth(int k, float* source, float* destination);
  void differentiate(float* series, float rate, float*& result);
  void projectionSphere(double a, double b, double& first, double& second);
  void LLtoXY(double a, double b, double& first, double& second);
  void doTurnStats();
  void saveSideRollStats();
  void doAllTurnStats();
  void allSideRollStats();
  void headingBins();
  void spatialStats();
  void saveNorthAccel();
  void saveFeature();
  void printGeoPRH(float step);
  void make2Dhist();
};

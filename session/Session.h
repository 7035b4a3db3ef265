// The session of a run: it reads the configuration, loads the data set and
// strings the processing together, taking the requests of the window (keys,
// panel, overlay) and of the configuration. Its state is held by owners, each
// with its own interface (the members below): the data set (tracks, the raw
// record's references), the tag calibration of track 1, the cursor and
// playback, the section, the georeferencing, the speed-model fit, the
// annotations, the dive tables, the numbered sample files and the sound view.
// The settings of the run (SessionSettings) are made by the caller and shared
// with the window. It holds nothing of the display: the window's scene
// (scene/Scene.h) makes its own objects and draws the session.
//
// One object per process, made by the entry point after the settings and
// before the windows; the program never destroys it, and what it creates
// lives until the process ends. (The destructor frees everything it owns:
// tests and fuzz targets, which make many, use it.)
//
// The operations are defined in the Session*.cpp files of session/; each
// section below names its file. Most are a few lines that hand the owners
// what they need (docs/ARCHITECTURE.md, "Where is ...", maps keys, output
// files and configuration keys to them).
//
// Frames and units: x east, y north, z = -depth, metres; angles in degrees;
// times in seconds since tag-on unless stated; sample indices index track 1.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "Annotations.h"
#include "DataSet.h"
#include "DiveTables.h"
#include "Georeference.h"
#include "Playback.h"
#include "RecordOverview.h"
#include "SampleClock.h"
#include "SampleFiles.h"
#include "SceneRequests.h"
#include "SectionState.h"
#include "SessionJournal.h"
#include "SessionSteps.h"
#include "SoundView.h"
#include "SpeedModelFit.h"
#include "TagCalibration.h"
#include "Track.h"
#include "TrackSeries.h"

struct ArchiveStatements;
class DXF;
class Spectrogram;
class combineSamples;
struct SessionSettings;

// Which loader the configuration chose (the last data key wins).
enum { LOADER_NONE = 0, LOADER_WTK = 1, LOADER_FRAME = 2, LOADER_RAW = 3, LOADER_ACOU = 5 };

// Buffer sizes of configuration words (characters plus the terminator).
constexpr int kConfigWordSize = 25;        // a configuration word, 24 characters
constexpr int kConfigFileNameSize = 30;    // file names of keys, 29 characters
constexpr int kMarkerFileNameSize = 35;    // marker file names, 34 characters
constexpr int kConfigShortWordSize = 10;   // tag and animal words, 9 characters

// The configuration's `frame` key: a raw record in the tag's own frame (the
// tag azimuth is set by the user) or already in the animal's (x forward).
enum { RECORD_FRAME_UNSET = -1, RECORD_FRAME_TAG = 0, RECORD_FRAME_ANIMAL = 1 };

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
  // mag_calibration (MAG_CALIBRATION_*, session/RecordMagnetometer.h): fit
  // the raw record's magnetometer before the reconstruction, as the file
  // says (an archive marked not calibrated), always (`sphere`) or never (`none`).
  int magCalibration = 0;
  // The choices to replay after the load, in the configuration's order
  // (SessionSteps.h), and the exports "Save Track" writes (export).
  std::vector<SessionStep> steps;
  std::vector<std::string> exports;
  // Values refused, keys without values, words cut or unknown: each was named
  // on the console; a run without a window stops on any of them.
  int problems = 0;
  // The configuration's text up to the word that ended its reading, and the
  // record tag_id named (the configuration itself), for the session file.
  std::string text;
  std::string recordOfTagId;
  // The keys a reload configuration of the saved track keeps (animal,
  // declination, fixes, sound, annotations, ...), each with its values as
  // one line, in the configuration's order; keys with a refused value are
  // left out.
  std::vector<std::string> reloadKeys;
};

// Opens the configuration name for reading: the file itself, or for an
// archive's name (a layout row's file ending) a configuration made from the
// archive and shown on err. Null with *reason set when it cannot be opened.
FILE* openConfigOrArchive(const char* name, const char** reason, FILE* err);

class Session;
// Notes a georeferencing or speed-fit step in the session's journal when
// there are fixes for it to work on (session/SessionGeoref.cpp).
void noteGeorefStep(Session& wp, const char* key);

class Session {
 public:
  SessionSettings* settings = nullptr;  // the run's settings, not owned
  DataSet data;
  TagCalibration calibration;  // the tag calibration of track 1
  Playback playback;
  SectionState section;
  Georeference georef;
  SpeedModelFit speedModel;
  Annotations annotations;
  DiveTables tables;
  SampleFiles outputs;
  SoundView sound;
  SceneRequests scene;             // what the configuration asked the scene to show
  SessionJournal journal;          // the configuration and the choices made since, for the session file
  std::vector<std::string> exports;  // toolbox exports written with the track (export)
  DXF* animalModel = nullptr;      // the animal's body model
  RecordOverview overview;         // the angle strips' series and the suggested level stretches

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
  // session/SessionConfig.cpp.
  // Full start-up: defaults, the configuration file (asking again on the
  // console while configName cannot be opened; configName is the caller's
  // kStartNameSize buffer and receives the retyped name), the data set and
  // every start-up object. Ends the process with status 1 on "q" at the
  // prompt, no data key, or a data set without enough samples.
  Session(char* configName, SessionSettings* settings);
  // Defaults only: the owners start empty, wtkTimes is made and the
  // settings' start values are set; no file is read.
  explicit Session(SessionSettings* settings);
  // The start values the constructor gives: nSamples and the settings'
  // sample rate and georeference flag, until the configuration or a loader
  // sets them.
  void setStartValues();
  // Frees every object and buffer it owns (see above); the settings are left
  // as they are. An open numbered sample file or sound-procedure log is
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
  // Tag-on clock time h:m:s: the settings' tagOnHours (decimal h) and tagOnSec (s of
  // the day) from it; tagOnH/M/S are not changed.
  void setTagOn(int h, int m, int s);
  // Loads the data set chosen by the configuration, then its fixes; ends the
  // process with status 1 when there is no data set or too few samples.
  void loadDataSet(const ConfigResult& config);
  // The same, returning false (after the diagnostic) instead of ending.
  bool tryLoadDataSet(const ConfigResult& config);
  // After an archive's load: the tag-on it stated becomes the run's
  // (tagon_hms), and a fix_file of the configuration is named as winning over
  // its positions.
  void useArchiveStatements(const ConfigResult& config, const ArchiveStatements& said);
  // Undo buffers, body model, speed from sound, depth histogram, strip charts,
  // dive list and tables, speed-model parameters and fitter, time slider and
  // the first numbered sample file.
  void buildStartupObjects(const ConfigResult& config);

  // ---- cursor, playback and requests ----
  // session/SessionCursor.cpp (Update calls through requestOps,
  // session/RequestOps.cpp).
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
  // Returns cursorTime.
  float getTimeInSec();
  // Do nothing.
  void PrintWTK(int, const char*);
  void PrintWTKsection(float);
  // Performs the requests the window raised in the settings (Requests).
  void Update();

  // ---- track files ----
  // session/SessionTrackFiles.cpp.
  // Reads a frame-track file into trk and derives its angles, rates and
  // ribbon; count receives the sample count. (loadFrameTrack, TrackFiles.h, only reads.)
  void loadFrameData(const char* fileName, Track* trk, int& count);
  // Writes track 1 as "<trackName>.vec" and the reload configuration
  // "w<trackName>.txt". (saveFrameTrack, TrackFiles.h, writes the .vec only.)
  // Then "<trackName>_session.txt" (the journal: the configuration and the
  // choices made since) and the toolbox exports (export keys). True when
  // every file is on the disk.
  bool writeFrameTrack();
  // Reads a wtk track scene file into a new track of tag 1, decimated by
  // smoothFactor; the track's sampleInterval and secPerSample := 1 / sampleRate.
  void loadWtkData(const char* fileName);

  // ---- tag frame and orientation ----
  // session/SessionReconstruct.cpp; each operation strings together track 1,
  // the record's references (data.sensors, reconstruction/SensorRecord.h) and
  // the tag calibration (calibration, reconstruction/TagCalibration.h).
  // Calibrates the tag frame on setPoint ... cursor, sets the azimuth the
  // calibration starts with and rebuilds the track. False when refused
  // (no raw record, a stretch without direction).
  bool setTagGrav();
  // setTagGrav without the configured azimuth method (the replay of a
  // calibrate step counts that method's refusal itself).
  bool calibrateTag();
  // After the first calibration: the configuration's `tag_azimuth fit` or
  // `tag_azimuth dives` (TagCalibration::configAzimuthSource). False when
  // that method refused; true when there is none or it is not the first
  // calibration.
  bool runConfiguredAzimuthMethod();
  // ---- the angle strips and the suggested level stretches (session/SessionStrips.cpp) ----
  // Makes the overview's series and suggestions anew when track 1 or its
  // length changed since the last call (nothing without a track).
  void refreshOverview();
  // The strips to draw: depth, pitch, roll, heading (with a magnetometer or
  // a track's angles) and, with magnitudes, |A| and |M| of a raw record. The
  // angles are the track's once it is calibrated (or a saved track), the
  // record's own before (labelled "tag ..." for a tag-frame record).
  std::vector<AngleStrip> angleStrips(bool magnitudes);
  // The suggestions, best first (refreshOverview first).
  const std::vector<LevelStretch>& levelSuggestions();
  // Prints the suggestion k (0 = best) as "SUGGESTED LEVEL STRETCH" line.
  void printSuggestion(int k) const;
  // Chooses the next suggestion (after the last, the first again) and
  // prints it; false, with a line saying why, when there is none.
  bool nextSuggestion();
  // Calibrates on the chosen suggestion exactly as Set at its first sample
  // and Rec at the sample after its last would (setTagGrav: the journal
  // notes "calibrate <set> <rec>"); the cursor is left at <rec>. False, with
  // a line, when there is no suggestion or the calibration was refused.
  bool calibrateOnSuggested();
  // Moves the cursor to sample s, held within the cursor's reach (20 samples
  // from either end), as a step of the cursor keys would.
  void moveCursorTo(int s);
  // Turns the tag about the animal's vertical axis by step degrees (only after
  // a calibration); the track is not rebuilt.
  void rotateTag(float step);
  // Rebuilds the track with the speed model chosen (the animal's, or the
  // depth-rate speed with `speed_model depth_rate`); false (after the line
  // saying why) without raw data or a calibration.
  bool setTagAzim();
  // The speed model of the panel's "Speed Model" and the key speed_model
  // (SPEED_MODEL_*, TrackSettings.h): notes the choice in the journal and,
  // for a calibrated track, rebuilds it at once: with the depth-rate speed,
  // or back to the constant speed for the animal's model (whose SetAz then
  // runs it). Before the calibration the choice waits for it. False, with a
  // line, for a data set that is not a raw record or a track already saved,
  // and for another value.
  bool chooseSpeedModel(int model);
  // A typed tag azimuth (degrees, any finite value, reduced to -180 ... 180):
  // sets it as the rotate steps would reach it and rebuilds the track from
  // sample 0 (from the cursor with "Track Set") with the speed the track has
  // now, then prints the "TAG AZIMUTH" line. Text that is not wholly a finite
  // number, or a tag not calibrated (or a track already saved), is refused
  // with a line and the azimuth kept. True when the azimuth was set.
  // how names the azimuth's origin in the line (the fit and the dive
  // estimate set theirs through here, so that the journal notes them as a
  // typed value and a repeat gives the same track).
  bool typeTagAzimuth(const char* text, const char* how = "typed");
  // "Fit Azimuth", tag_azimuth fit: the azimuth that best aligns the
  // dead-reckoned legs between consecutive fixes with the fixes' own
  // (fitAzimuthToFixes, reconstruction/AzimuthFit.h), set as a typed value
  // would be, with one or two lines of its figures. Refused with one line,
  // the azimuth kept, when the tag is not calibrated or no leg is usable.
  bool fitTagAzimuth();
  // "Azimuth from Dives", tag_azimuth dives: the azimuth from the lean of
  // the accelerometer on the dive edges (azimuthFromDives,
  // analysis/DiveAzimuth.h), set as a typed value would be, with its line.
  // Refused with one line, the azimuth kept, when the tag is not calibrated
  // or too few edges are usable.
  bool diveTagAzimuth();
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

  // ---- repeating a session ----
  // session/SessionReplay.cpp; the steps are SessionSteps.h's, the journal
  // SessionJournal.h.
  // Takes what the configuration said for repeating a session (its text for
  // the journal, the exports) and replays its steps. Returns the number of
  // steps refused.
  int startJournal(const ConfigResult& config);
  // Replays steps in order through the operations the window calls, each
  // announced "SESSION STEP <i> of <n> : <key> <values>"; a step that cannot
  // be done now is named ("SESSION STEP REFUSED : ...") and skipped. Returns
  // how many were refused.
  int replaySteps(const std::vector<SessionStep>& steps);
  // The toolbox exports of track 1 as it is now (ToolboxExport.h); true when
  // every one is on the disk (also when there are none).
  bool writeExports();
  // The depth histogram and the dive list made anew on track 1 as it is now,
  // and their files "DepthHist.csv", "allDives.txt", "AllDivesStats.csv",
  // "DivePhases.csv".
  void writeDiveTables();

  // ---- speed-model fitting ----
  // session/SessionSpeed.cpp; the fit is SpeedModelFit::fit
  // (reconstruction/SpeedModelFit.cpp).
  // 15 passes of speed model, dead reckoning, error against the fixes and one
  // climber step, on track 1 with the animal of the settings.
  void Optimize();

  // ---- georeferencing ----
  // session/SessionGeoref.cpp; the steps are Georeference's
  // (reconstruction/Georeference.cpp), the files GeorefOutputs.h's.
  // currentFix += step within the fixes; cursor := that fix's sample.
  void moveNextFix(int step);
  // Shows or hides the fixes (the first time also moves the track onto them).
  void toggleGeoref();
  // One stepwise adjustment toward the current fix; the body axes are rebuilt
  // and the cursor goes on to the next fix.
  void adjustForward();
  void undoLastAdjustment();
  // Allocates the undo copies for n samples. (Track::allocTrackMem allocates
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

  // ---- sound procedures ----
  // session/SessionSound.cpp; the steps are SoundView's (sound/SoundView.cpp),
  // at the cursor of playback on track 1.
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
  // Re-integrates the section setPoint ... cursor with the flow-noise speed.
  void applySpeedFromSound();
  // Refreshes the spectrogram at the cursor while it is shown.
  void updateSpect();
  // Whether the sound of the last refresh is still playing.
  bool soundPlaying() const;

  // ---- numbered sample file, key points and sections ----
  // session/SessionSections.cpp; the file is owned by `outputs`
  // (analysis/SampleFiles.h), the lines are written by analysis/SectionTables.h.
  // Opens the next numbered sample file of the output prefix; in the
  // key-point mode it starts with the key-point header.
  void openSampleFile(bool restart);
  // "END", close and "close FILE" (nothing when no file is open).
  void closeSampleFile();
  // One clock-time cell for seconds since tag-on when write is set.
  void printTime(FILE* file, int seconds, bool write);
  // deepestIndex := deepest sample of the section. (Track::setMaxDepth sets bottomZ.)
  void setMaxDepth();
  // The key-point line of the cursor; true when it reached the file.
  bool saveKeyPoints();
  // The section table of setPoint ... cursor into the sample file; the
  // section is no longer shown.
  void saveTrackSection();
  // The flagged dives into the sample file, which then ends; the next opens.
  void saveDiveClasses();
  // The section histograms that the dive selection switches on.
  void makeSectionHist();
  // The time base of track 1 and the tag-on clock, as the tables write them.
  SampleClock sampleClock() const;
  // Track 1's series over the samples in use.
  TrackSeries series() const;
  // Name of the selected category (at most kCategoryNameSize - 1
  // characters), "" when selectedClass names no row of the table.
  std::string selectedCategory() const;

  // ---- dive tables ----
  // session/SessionAnalysis.cpp; the dive list and writers are owned by
  // `tables` (analysis/DiveTables.h).
  // Creates the dive statistics table.
  void printAllDives(const char* fileName);
  // Creates the phase table (DiveTables::writePhaseTable).
  void printDivePhases(const char* fileName);
  // Makes the dive list of track 1 anew with the configured dive rule
  // (settings->dives).
  void findDives();
  // Writes the tables of the dive list: "allDives.txt", "AllDivesStats.csv"
  // and "DivePhases.csv".
  void writeDiveList();

  // ---- annotation inputs ----
  // session/SessionAnnotations.cpp; the readers are in
  // formats/AnnotationInput.h, the tables are owned by `annotations`.
  // Reads a marker file for tag 1 (type 1) or tag 2 (type 2).
  void getMarkers(const char* fileName, int type);
  // Reads the bubble ranges; returns how many were loaded (0 when the file is
  // refused or holds no usable range).
  int loadBubbleRanges(const char* fileName);
  // Reads the category names into the settings' table (Contents).
  void loadCategories(const char* fileName);

  // ---- per-dive statistics ----
  // session/SessionAnalysis.cpp (analysis/DiveStats.h).
  // Makes the statistics writer on the angle series of track 1; opens
  // "divestats.txt" anew.
  void startDiveStats();
  // Mean changes of heading, pitch and roll per sample (degrees) from
  // setPoint to the cursor, on standard error. Does nothing more before
  // startDiveStats.
  void doDiveStats(const char* unused);

  // ---- further analysis outputs ----
  // session/SessionAnalysis.cpp (analysis/TurnStats.h, TrackTables.h,
  // FeatureLines.h).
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

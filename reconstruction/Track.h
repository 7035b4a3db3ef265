// The per-sample store of one tag data set.
//
// Frames and units:
//   world: x east, y north, z up, metres; z = -depth (negative below the surface);
//   tag: the sensor axes of the tag ("tag coordinates");
//   angles in degrees, angle rates in degrees per second, speeds in m/s.
// Sample i lies i / sampleRate seconds after the first sample (sampleRate in the
// shared record); sampleInterval holds the same spacing in seconds.
//
// Storage: a float series is one float per sample; a vector series is three
// floats per sample (x, y, z or red, green, blue), so series[i] is a float[3].
// Every array is allocated with new[] and value-initialised (zeros). The raw
// channels a track is derived from are the reader's (RawRecord.h); the
// references derived from them are the loaded record's (SensorRecord.h) and
// the tag frame is the tag calibration's (TagCalibration.h).
// All fields are public and are read and written in place.
#pragma once

#include <string>
#include <vector>

#include "RawLayouts.h"  // layout codes RAW_* of the raw data sets

class acouSpeed;
class Fixes;
class TagCalibration;
struct RecordSettings;
struct SensorRecord;
struct TrackSettings;

// soundSpeed value of a sample that has no flow-noise speed.
constexpr float kNoSoundSpeed = -0.1f;

// True when the flow-noise speed v (m/s), written with three decimals as
// "SpdFromSnd.txt" holds it, reads back as a speed: 0 <= v < 50 m/s. The
// energy-to-speed law gives small negative values at low flow noise (slower
// than the law's range); such values, like non-finite ones, are kept and
// written as kNoSoundSpeed, so that the file reads back to what the track held.
bool isStorableSoundSpeed(float v);

// Track samples that one speed-from-sound step writes.
constexpr int kAcouStepSamples = 30;

// One speed-from-sound step in progress: samples start ... start + 29, whose
// flow-noise values come from consecutive refreshes of the sound view. Refresh
// m begins m x (values per refresh) x timeStep s after sample start, so the
// values of the refreshes follow one another without gap or overlap. Filled by
// Track::beginAcouStep, takeAcouRefresh and endAcouStep.
struct AcouSpeedStep {
  int start = 0;        // first sample of the step
  int refreshes = 0;    // refreshes taken so far
  int stored = 0;       // samples 0 ... stored - 1 of the step hold their speed
  float ratio = 0.0f;   // flow-noise values per track sample (sampleInterval / timeStep)
  int span = 1;         // values one sample covers: trunc(ratio), at least 1
  float sum[kAcouStepSamples] = {};    // m/s, sum of the values with sound under them
  int heard[kAcouStepSamples] = {};    // values summed
  float first[kAcouStepSamples] = {};  // m/s, the sample's first value (console echo)
};

// The speed from the depth rate (Track::makeSpeedDepthRate): where the
// animal swims steeply, the speed along its body axis is the depth change
// over the distance the pitch turns into depth; elsewhere the median of those
// speeds.
constexpr float kDepthRateMinPitch = 30.0f;   // degrees, |pitch| the window's mean sine must reach
constexpr float kDepthRateWindow = 5.0f;      // s, centred window of the depth change (at least)
constexpr float kDepthRateMinDepth = 1.0f;    // m, the window lies deeper than this
constexpr float kDepthRateMinChange = 1.0f;   // m, the depth changes at least this much over it
constexpr float kDepthRateMaxSpeed = 10.0f;   // m/s, faster results are not taken
constexpr float kDepthRateMinSteepTime = 30.0f;  // s of steep samples their median needs

// What a run of the depth-rate speed found.
struct DepthRateSpeed {
  int samples = 0;         // samples given a speed
  int steep = 0;           // of them, samples whose speed came from the depth rate
  float carried = 0.0f;    // m/s, the speed of the other samples
  bool fromSteep = false;  // carried is the median of the steep samples' speeds
                           // (false: the constant speed, as there are steep samples
                           // over less than kDepthRateMinSteepTime s, or none)
  int windowSamples = 0;   // samples spanned by the window (its ends apart)
};

// The drawn ribbon of a track: its edges, colours and fluking line, world
// metres and RGB 0 ... 1, sampleCount entries each.
struct TrackRibbon {
  float (*ribbonTop1)[3] = nullptr;     // top edges of the drawn ribbon, world m
  float (*ribbonTop2)[3] = nullptr;
  float (*ribbonBottom1)[3] = nullptr;  // bottom edges of the drawn ribbon, world m
  float (*ribbonBottom2)[3] = nullptr;
  float (*sampleColour)[3] = nullptr;   // ribbon colour, RGB 0 ... 1
  float (*flukePoint)[3] = nullptr;     // outer end of the fluking line, world m
  float (*flukeColour)[3] = nullptr;    // colour of the fluking line, RGB
  float ribbonHalfWidth = 0.0f;         // half-width of the drawn ribbon, m
  float ribbonDepth = 0.0f;             // height of the drawn ribbon, m
  float trackColour[3] = {};            // base colour of this track, RGB
};

// The body axes of the animal per sample: unit vectors in the world frame,
// sampleCount x 3 floats each.
struct BodyAxes {
  float (*dorsal)[3] = nullptr;   // unit dorsal axis of the animal
  float (*ventral)[3] = nullptr;  // -dorsal
  float (*lateral)[3] = nullptr;  // unit lateral axis (port from dead reckoning and the
                                  // frame-track loader, starboard from axes rebuilt
                                  // from angles)
  float (*forward)[3] = nullptr;  // unit forward axis of the animal
};

class Track {
 public:
  // ---- per-sample float series (sampleCount floats each) ----
  float* x = nullptr;            // east position, m
  float* y = nullptr;            // north position, m
  float* z = nullptr;            // height, m (= -depth)
  float* heading = nullptr;      // degrees, 0 north, 90 east, -180 ... 180
  float* pitch = nullptr;        // degrees, positive nose down
  float* roll = nullptr;         // degrees
  float* headingRate = nullptr;  // rate of change of heading, deg/s
  float* pitchRate = nullptr;    // pitch rate from successive forward axes, deg/s
  float* yawRate = nullptr;      // lateral turning rate from successive forward axes, deg/s
  float* dynAccel = nullptr;     // dynamic acceleration, m/s^2
  float* northAccel = nullptr;   // second acceleration series (frame-track column Nacc)
  float* vertSpeed = nullptr;    // rate of change of z, m/s
  float* flukeSignal = nullptr;  // rate of change of pitchRate (the fluking signal)
  float* modelSpeed = nullptr;   // swimming speed of the speed model, m/s
  float* soundSpeed = nullptr;   // swimming speed from flow noise, m/s; kNoSoundSpeed = none

  BodyAxes axes;  // the animal's body axes per sample

  // ---- bookkeeping ----
  int sampleCount = 0;            // samples the per-sample arrays hold
  float sampleInterval = 0.0f;    // s per sample
  bool speedModelActive = false;  // dead reckoning uses modelSpeed instead of defaultSpeed
  acouSpeed* acou = nullptr;      // flow-noise speed record of this track, owned
  RecordSettings* record = nullptr;   // the record and its time base, not owned
  TrackSettings* settings = nullptr;  // the reconstruction settings, not owned

  TrackRibbon ribbon;  // the drawn ribbon

  // ---- construction, allocation and track measures ----
  // Empty track; trackColour (1, 0.8, 0) for trackIndex 1, else (0.5, 1, 1);
  // makes acou with coefficients copied from the shared record's speedParms.
  Track(RecordSettings* record, TrackSettings* settings, int trackIndex);
  // Frees every array and acou. The program never destroys a Track (its
  // tracks live until the process ends); tests and fuzz targets, which make
  // many, do.
  ~Track();
  Track(const Track&) = delete;
  Track& operator=(const Track&) = delete;

  // Allocates every per-sample series for n samples, flukeSignal included
  // (so it is never null once a data set is loaded); soundSpeed :=
  // kNoSoundSpeed, sampleColour := trackColour, everything else 0;
  // sampleCount := n. With `rawPositions` (the raw
  // loader, which writes them in full at once) x, y, z and dynAccel are left
  // unwritten instead of zeroed.
  void allocTrackMem(int n, bool rawPositions = false);
  // The shared record's bottomZ := the lowest z of samples 5 ... n - 1
  // (100.0 when there are none).
  void setMaxDepth(int n);
  // Three-dimensional path length from sample a to sample b, m.
  float calcPathLength(int a, int b);
  // Mean turning of forward over samples start ... end, radians per second.
  float calcAverageAngle(int start, int end);

  // The raw loaders (formats/RawReaders.h, ArchiveLoader.h with
  // startRawTrack, RawTrackStart.h) and the track files (TrackFiles.h) fill
  // and write a track from outside.

  // ---- orientation and dead reckoning ----
  // The raw record's references (SensorRecord.h) and the tag calibration
  // (TagCalibration.h) are not the track's: the operations that build the
  // body axes from them take them.
  // Calibrates the tag frame on samples [start, end) of sensors
  // (TagCalibration::calibrateStretch), then rebuilds the track. Returns
  // false, with a message and nothing changed, when the calibration is refused.
  bool SetGrav(const SensorRecord& sensors, TagCalibration& calibration, int start, int end);
  // The rebuild after a calibration: "DBG <s>", the track from s = end with
  // azimuthFromCursor, else 0, "Track Made".
  void rebuildAfterCalibration(const SensorRecord& sensors, const TagCalibration& calibration,
                               int end);
  // Body axes and dead-reckoned x, y for samples start ... end - 1 from the
  // references and the calibration's frame rows, then angles and rates for
  // samples 0 ... end - 1. Does nothing without the references.
  void defineTrack(const SensorRecord& sensors, const TagCalibration& calibration, int start,
                   int end);
  // heading, pitch, roll of samples 0 ... count - 1 from the body axes.
  void EulerFromFrame(int count);
  // Rates, fluking signal and roll colouring of samples 0 ... count - 1
  // (fewer than three samples: nothing is written).
  void makeTrackAngles(int count);
  // Clipped central difference per second of series (count samples) into
  // result; result must already hold count floats and is written in place
  // (a null result is allocated). Fewer than three samples: nothing is written.
  void differentiate(int count, const float* series, float*& result);
  // Ribbon edges, fluking line and its colours for samples start ... end - 1.
  void makeTrackBox(int start, int end);

  // ---- swimming-speed models ----
  // Fluking model into modelSpeed[0 ... count - 1]; params = thrust gain,
  // linear drag, quadratic drag. Sets speedModelActive.
  void makeSpeedHumpback(int count, float* params);
  // Acceleration model into modelSpeed[0 ... count - 1]. Sets speedModelActive.
  void makeSpeedManatee(int count, float* params);
  // Speed from the depth rate into modelSpeed[0 ... count - 1] from z and
  // pitch as they are (the body axes of the last rebuild). A sample is steep
  // when the window of at least kDepthRateWindow s (a whole number of samples
  // either side) centred on it lies inside the
  // record and deeper than kDepthRateMinDepth, and the mean sine of the
  // pitch over it is at least sin(kDepthRateMinPitch) in size: its speed is
  // the depth change over the window divided by the integral of sin(pitch)
  // dt over it (m/s, along the body axis; exact for a steady speed whatever
  // the pitch does within the window, so fluking strokes cancel), taken when
  // the depth change has the pitch's sign and the speed is at most
  // kDepthRateMaxSpeed. Every other sample gets the median of the steep
  // samples' speeds, or `constantSpeed` (m/s) when the steep samples cover
  // less than kDepthRateMinSteepTime s (too few to stand for the animal's
  // speed). Sets speedModelActive.
  DepthRateSpeed makeSpeedDepthRate(int count, float constantSpeed);
  // 30 soundSpeed values from start on, from the flow-noise record of a
  // refresh at sample start; count := 30. Sample start + i lies i x
  // sampleInterval s after the refresh and takes speed value
  // trunc(i x sampleInterval / timeStep), or the mean of the
  // trunc(sampleInterval / timeStep) values from there when its interval
  // covers more than one value. A sample whose values all lack sound or lie
  // past those the refresh wrote, or whose mean is not a storable speed
  // (isStorableSoundSpeed), gets kNoSoundSpeed. A start within the last 30
  // samples is moved back to sampleCount - 30 (acouStepStart). One refresh:
  // beginAcouStep, takeAcouRefresh and endAcouStep.
  void getAcouSpeed(int start, int& count);
  // First sample of a speed-from-sound step at the cursor: the cursor, or
  // sampleCount - 30 when fewer than 30 samples follow it (never below 0).
  int acouStepStart(int cursor) const;
  // Starts a step at acouStepStart(start), after its first refresh; prints
  // "TIME RATIO". False, and no step, without a speed record, a time step or
  // 30 samples.
  bool beginAcouStep(int start, AcouSpeedStep& step);
  // Takes the values of the record as the step's next refresh and stores the
  // samples whose values are then all taken ("ACOU" line each). True when a
  // sample still needs values of a further refresh.
  bool takeAcouRefresh(AcouSpeedStep& step);
  // Stores the samples not stored yet from the values taken; count := 30.
  void endAcouStep(AcouSpeedStep& step, int& count);
  // Re-integrates x, y of samples start + 1 ... end - 1 with soundSpeed.
  void setAccoSpeed(int start, int end);
  // Lateral turning energy per sample into soundSpeed (out: 2000 floats cleared).
  void getLateralEnergy(int start, int end, float* out);

  // ---- georeferencing ----
  // Moves samples 0 ... count - 1 by the mean drift toward the fixes.
  void meanCurrent(Fixes* fixes, int count);

 private:
  // Stores sample i of the step (the mean of its values with sound under
  // them) and prints its "ACOU" line; samples 0 ... i are then stored.
  void storeAcouSample(AcouSpeedStep& step, int i);
};

// The sound view of a session and the sound procedures of track 1: the
// speed calibration (vertical speed on steep dives and ascents against the
// flow-noise band energies), the lunge search, the speed-from-sound pass over
// the whole track and the spectrogram refresh at the cursor with the lunge
// filter.
//
// The view owns the spectrogram (key `spectrogram`), the 64-point transform of
// the overlay spectrum and the procedure log that is open ("speedCal.txt" or
// "Lunges.txt"); it frees and closes them. Each step works at the cursor it is
// given and never moves it; the frame loop's batch loops advance the cursor
// between steps. The steps that need sound (the band energies and the speed
// values) refuse, with a console line, when the data set has no spectrogram
// with sound.
//
// Units: z m (negative down), pitch degrees, vertical speed and speeds m/s,
// times s after tag-on unless stated.
#pragma once

#include <cstdio>

class CFourier;
class Spectrogram;
class Track;

constexpr int kSpectrumSize = 64;   // points of the overlay spectrum transform
constexpr int kCalibBinCount = 20;  // speed bins of the speed-calibration log

// Where a sound procedure step works: track 1 of the data set and the cursor.
struct SoundStepAt {
  Track* track = nullptr;   // track 1 (null: no data set)
  int nSamples = 0;         // samples of the data set
  int cursor = 0;           // sample of the cursor
  float cursorTime = 0.0f;  // s after tag-on of the cursor
  bool hasSound = false;    // the sound settings say the data set has sound
};

class SoundView {
 public:
  // The overlay spectrum's transform is made; no spectrogram, no log.
  SoundView();
  // Closes an open log (as the end of the process would) and frees the
  // spectrogram and the transform.
  ~SoundView();
  SoundView(const SoundView&) = delete;
  SoundView& operator=(const SoundView&) = delete;

  // ---- spectrogram ----
  Spectrogram* spectrogram() const { return spectrogram_; }
  // Takes s (may be null) and frees the spectrogram held before.
  void setSpectrogram(Spectrogram* s);
  // Hands the spectrogram over to the caller; the view then has none.
  Spectrogram* releaseSpectrogram();
  // Whether the sound of the last refresh is still playing.
  bool playing() const;

  // ---- overlay spectrum ----
  // The 64-point transform that fills spectrum (never null).
  CFourier* fourier() const { return fourier_; }
  float spectrum[kSpectrumSize] = {};  // values of the overlay spectrum

  // ---- procedures ----
  // True when the data set has the sound the flow-noise procedures need (a
  // spectrogram with sound and a speed record of track with a time step);
  // otherwise says so on standard error.
  bool ready(const Track* track, bool hasSound) const;
  // Opens the named procedure log, closing one that is open. Without sound
  // it says so, creates nothing and returns false: the procedure does not
  // start. A null name opens nothing (true with sound).
  bool openProcedureLog(const char* name, const Track* track, bool hasSound);
  void closeProcedureLog();
  // The open procedure log, or null.
  FILE* procedureLog() const { return procedureLog_; }
  // One calibration step at the cursor; 1 when a line was logged (a sample
  // with no sound under it is not logged).
  int calibrationStep(const SoundStepAt& at);
  // One lunge-search step at the cursor; 1 when the cursor is deeper than
  // 5 m. A lunge's clock time in the log is tagOnHours + its time; its sample
  // lies (time difference) / secPerSample samples from the cursor.
  int lungeStep(const SoundStepAt& at, float secPerSample, float tagOnHours);
  // One speed-from-sound step: the 30 samples from the cursor (the last 30
  // of the track near its end) take the flow-noise speed of the sound under
  // them, from as many refreshes as their time needs. True while the cursor
  // is at most nSamples - 500.
  bool trackSpeedStep(const SoundStepAt& at);
  // Writes "SpdFromSnd.txt": one line per sample of the data set.
  void saveSpeedFromSound(const Track* track, int nSamples, bool hasSound) const;
  // Refreshes the spectrogram at the cursor and runs the lunge filter.
  void refreshAt(const SoundStepAt& at);

  // Speed-calibration lines logged per 0.25-m/s speed bin.
  int calibBinCount[kCalibBinCount] = {};
  float lastLungeValue = 0.0f;  // filter maximum of the last lunge found
  float lastLungeTime = 0.0f;   // s since tag-on of the last lunge found

 private:
  // ready() without the line.
  bool hasSoundSpeed(const Track* track, bool hasSound) const;

  Spectrogram* spectrogram_ = nullptr;
  CFourier* fourier_ = nullptr;
  FILE* procedureLog_ = nullptr;
};

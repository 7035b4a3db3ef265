// The sound procedures of track 1: the speed calibration (vertical speed on
// steep dives and ascents against the flow-noise band energies), the lunge
// search, the speed-from-sound pass over the whole track, applying that speed
// to a section, and the spectrogram refresh at the cursor with the lunge
// filter.
//
// Each step works at the cursor and never moves it; the frame loop's batch
// loops advance the cursor between steps. The steps that need sound (the band
// energies and the speed values) refuse, with a console line, when the data set
// has no spectrogram with sound.
//
// Units: z m (negative down), pitch degrees, vertical speed and speeds m/s,
// times s after tag-on unless stated.

#include <cmath>
#include <cstdio>

#include "SessionSettings.h"
#include "SafeFile.h"
#include "SoundSpectrogram.h"
#include "Track.h"
#include "acouSpeed.h"
#include "constants.h"
#include "Session.h"

namespace {

constexpr float kCalibMinPitch = 45.0f;   // degrees; only steeper samples are calibrated
// m; calibrated samples lie below 3 m (z < -3 m). A rule of the calibration
// log alone, not the dive rule of analysis/DiveRule.h.
constexpr float kCalibMaxZ = -3.0f;
constexpr int kCalibPerBin = 30;          // calibration lines per 0.25-m/s speed bin
constexpr float kLungeMinDepth = 5.0f;    // m; the lunge search looks below 5 m
// m; lunges shallower than 3 m are ignored. A rule of the lunge log alone,
// not the dive rule of analysis/DiveRule.h.
constexpr float kLungeSampleDepth = 3.0f;
constexpr float kLungeLogged = 0.6f;      // m/s; filter maxima above this are logged
constexpr float kTrackSpeedDepth = 2.0f;  // m; speed from sound below 2 m only
constexpr int kTrackSpeedTail = 500;      // samples at the track end the pass leaves out
// Refreshes of one speed-from-sound step at most: 24 000 s of sound, enough
// for 30 samples of 800 s each.
constexpr int kMaxStepRefreshes = 1000;
const char* const kSpeedFromSoundFile = "SpdFromSnd.txt";

// True when the sample index lies in track 1 (its arrays and nSamples).
bool inTrack(const Session& wp, int i) {
  return wp.data.track != nullptr && wp.data.track->z != nullptr && i >= 0 && i < wp.data.nSamples &&
         i < wp.data.track->sampleCount;
}

// True when the data set has a spectrogram with sound and track 1 a speed
// record with a time step.
bool hasSoundSpeed(const Session& wp) {
  const Spectrogram* s = wp.sound.spectrogram;
  return s != nullptr && wp.gui->sound.hasSound && s->soundRate > 0 && s->timeStep > 0.0f &&
         wp.data.track != nullptr && wp.data.track->acou != nullptr && wp.data.track->acou->timeStep > 0.0f;
}

// hasSoundSpeed; when there is none, says so on standard error.
bool soundReady(const Session& wp) {
  if (hasSoundSpeed(wp)) return true;
  std::fputs("NO SOUND : the flow-noise procedures need a spectrogram with sound\n", stderr);
  return false;
}

}  // namespace

bool Session::openCalibFile(const char* name) {
  closeCalibFile();  // at most one log is open
  // Without sound the procedure has nothing to log: no empty log is left.
  if (!soundReady(*this)) return false;
  if (name == nullptr) return true;
  sound.procedureLog = openCheckedStream(name);  // null, after a report, when it cannot be created
  return true;
}

void Session::closeCalibFile() {
  if (sound.procedureLog != nullptr) std::fclose(sound.procedureLog);
  sound.procedureLog = nullptr;
}

int Session::calcSpeedSound() {
  if (!inTrack(*this, playback.cursor) || data.track->pitch == nullptr || data.track->vertSpeed == nullptr) return 0;
  const float p = std::fabs(data.track->pitch[playback.cursor]);  // degrees
  if (!(p > kCalibMinPitch)) return 0;

  // On a steep dive or ascent the vertical speed over the sine of the pitch is
  // the speed along the body.
  const float sinP = static_cast<float>(std::sin(static_cast<double>(p) * kPi / 180.0));
  const float spd = std::fabs(data.track->vertSpeed[playback.cursor] / sinP);  // m/s
  std::fprintf(stderr, "SPEED %g  ", static_cast<double>(spd));

  // Speed bin of 0.25 m/s; bins past the table (4.875 m/s and faster, or no
  // number) are neither counted nor logged.
  const float binF = 4.0f * spd + 0.5f;
  if (!(binF < static_cast<float>(kCalibBinCount))) {
    std::fputs("\n", stderr);
    return 0;
  }
  const int b = static_cast<int>(binF);
  const float z = data.track->z[playback.cursor];
  if (b > 1) {
    std::fprintf(stderr, "X %d %g ", outputs.calibBinCount[b], static_cast<double>(z));
  }
  if (b > 1 && outputs.calibBinCount[b] < kCalibPerBin && z < kCalibMaxZ) {
    std::fputs("Y ", stderr);
    if (!soundReady(*this)) return 0;
    float energy[4] = {};  // log-power band sums: bins 8-15, 5-9, their sum, 0
    if (!sound.spectrogram->getEnergy(playback.cursorTime, energy)) {
      // No sound under the sample: nothing to calibrate against; the search
      // goes on at the next sample.
      std::fputs("NO SOUND at the cursor: not logged\n", stderr);
      return 0;
    }
    std::fprintf(stderr, "SPD %g\n", static_cast<double>(spd));
    if (sound.procedureLog != nullptr) {
      std::fprintf(sound.procedureLog, "%3.3f\t%2.3f \t%2.3f \n", static_cast<double>(spd),
                   static_cast<double>(energy[0]), static_cast<double>(energy[1]));
    }
    outputs.calibBinCount[b] += 1;
    return 1;
  }
  std::fputs("\n", stderr);
  return 0;
}

int Session::getLunge() {
  if (!inTrack(*this, playback.cursor)) return 0;
  if (!(std::fabs(data.track->z[playback.cursor]) > kLungeMinDepth)) return 0;
  if (!soundReady(*this)) return 0;

  // getEnergy recomputes the columns from 0.3 s before the cursor; the speed
  // values then start there while the filter times count from the cursor.
  float energy[4] = {};
  sound.spectrogram->getEnergy(playback.cursorTime, energy);
  sound.spectrogram->calcSpeed(data.track->acou);
  float tE = playback.cursorTime;  // s after tag-on of the filter maximum
  const float v = data.track->acou->filter(playback.cursorTime, tE);

  // Sample of the lunge, truncated toward zero and held inside the track.
  const int last = (data.nSamples < data.track->sampleCount ? data.nSamples : data.track->sampleCount) - 1;
  double jD = playback.cursor;
  if (gui->record.secPerSample > 0.0f) {
    jD = static_cast<float>(playback.cursor) + (tE - playback.cursorTime) / gui->record.secPerSample;
  }
  int j = playback.cursor;
  if (jD > last) {
    j = last;
  } else if (jD < 0.0) {
    j = 0;
  } else {
    j = static_cast<int>(jD);
  }
  const float zj = data.track->z[j];  // m

  if (std::fabs(zj) > kLungeSampleDepth) {
    std::fprintf(stderr, "LUNGE %g %g\n", static_cast<double>(v), static_cast<double>(tE));
    if (v > kLungeLogged && sound.procedureLog != nullptr) {
      const float hours = gui->record.tagOnHours + tE / 3600.0f;  // clock time, decimal hours
      std::fprintf(sound.procedureLog, "%f \t%5.3f \t%2.3f \t%3.1f\n", static_cast<double>(hours),
                   static_cast<double>(tE), static_cast<double>(v), static_cast<double>(zj));
    }
  } else {
    sound.lastLungeValue = 0.0f;
    sound.lastLungeTime = 0.0f;
  }
  return 1;
}

bool Session::soundProceduresReady() {
  return soundReady(*this);
}

bool Session::updateTrackSpeed() {
  if (inTrack(*this, playback.cursor) && std::fabs(data.track->z[playback.cursor]) > kTrackSpeedDepth) {
    if (!soundReady(*this)) return false;
    // The step's samples and its sound start together: near the track's end
    // the step moves back to the last 30 samples, and so does the sound.
    const int start = data.track->acouStepStart(playback.cursor);
    const double t0 = start == playback.cursor
                          ? static_cast<double>(playback.cursorTime)
                          : static_cast<double>(playback.cursorTime) -
                                static_cast<double>(playback.cursor - start) * data.track->sampleInterval;  // s
    sound.spectrogram->updateAll(static_cast<float>(t0));
    sound.spectrogram->calcSpeed(data.track->acou);
    AcouSpeedStep step;
    if (data.track->beginAcouStep(start, step)) {
      // A refresh covers 24 s of sound; samples of a slow track that lie
      // beyond take the values of the refreshes that follow it.
      while (data.track->takeAcouRefresh(step) && step.refreshes < kMaxStepRefreshes) {
        const double reach = static_cast<double>(data.track->acou->written) * data.track->acou->timeStep;  // s
        sound.spectrogram->updateAll(static_cast<float>(t0 + step.refreshes * reach));
        sound.spectrogram->calcSpeed(data.track->acou);
      }
      int count = 0;
      data.track->endAcouStep(step, count);
    }
  }
  return playback.cursor <= data.nSamples - kTrackSpeedTail;
}

void Session::saveSpdFromSound() {
  // A pass refused for want of sound computed nothing: an earlier speed file
  // stays as it is.
  if (!hasSoundSpeed(*this)) {
    std::fprintf(stderr, "NO SOUND : %s not written\n", kSpeedFromSoundFile);
    return;
  }
  SafeFile out(kSpeedFromSoundFile);
  FILE* f = out.stream();
  // One line per sample of the data set; a sample the track arrays do not
  // hold has no value.
  const float* values = data.track != nullptr ? data.track->soundSpeed : nullptr;
  const int held = values != nullptr ? data.track->sampleCount : 0;
  for (int i = 0; i < data.nSamples; ++i) {
    float s = i < held ? values[i] : kNoSoundSpeed;  // m/s
    // What the speed file cannot hold as a speed is written as no value.
    if (!isStorableSoundSpeed(s)) s = kNoSoundSpeed;
    std::fprintf(f, "%4.3f\n", static_cast<double>(s));
  }
  out.commit();
}

void Session::applySpeedFromSound() {
  std::fputs("Apply Speed from Sound \n", stderr);
  if (data.track != nullptr) data.track->setAccoSpeed(section.setPoint, playback.cursor);
}

bool Session::soundPlaying() const {
  return sound.spectrogram != nullptr && sound.spectrogram->playing();
}

void Session::updateSpect() {
  if (!gui->sound.showSpectrogram) return;
  if (!soundReady(*this)) return;
  sound.spectrogram->updateAll(playback.cursorTime);
  sound.spectrogram->calcSpeed(data.track->acou);
  float t = playback.cursorTime;  // s after tag-on of the filter maximum (shown on the console only)
  data.track->acou->filter(playback.cursorTime, t);
}

#include "SoundView.h"

#include <cmath>
#include <cstdio>

#include "Fourier.h"
#include "SafeFile.h"
#include "SoundSpectrogram.h"
#include "Track.h"
#include "acouSpeed.h"
#include "constants.h"

namespace {

constexpr float kCalibMinPitch = 45.0f;  // degrees; only steeper samples are calibrated
// m; calibrated samples lie below 3 m (z < -3 m). A rule of the calibration
// log alone, not the dive rule of analysis/DiveRule.h.
constexpr float kCalibMaxZ = -3.0f;
constexpr int kCalibPerBin = 30;        // calibration lines per 0.25-m/s speed bin
constexpr float kLungeMinDepth = 5.0f;  // m; the lunge search looks below 5 m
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

// True when the cursor sample lies in the track (its arrays and nSamples).
bool cursorInTrack(const SoundStepAt& at) {
  return at.track != nullptr && at.track->z != nullptr && at.cursor >= 0 &&
         at.cursor < at.nSamples && at.cursor < at.track->sampleCount;
}

}  // namespace

SoundView::SoundView() : fourier_(new CFourier(kSpectrumSize)) {}

SoundView::~SoundView() {
  if (procedureLog_ != nullptr) std::fclose(procedureLog_);
  delete spectrogram_;
  delete fourier_;
}

void SoundView::setSpectrogram(Spectrogram* s) {
  if (s == spectrogram_) return;
  delete spectrogram_;
  spectrogram_ = s;
}

Spectrogram* SoundView::releaseSpectrogram() {
  Spectrogram* s = spectrogram_;
  spectrogram_ = nullptr;
  return s;
}

bool SoundView::playing() const {
  return spectrogram_ != nullptr && spectrogram_->playing();
}

bool SoundView::hasSoundSpeed(const Track* track, bool hasSound) const {
  const Spectrogram* s = spectrogram_;
  return s != nullptr && hasSound && s->soundRate > 0 && s->timeStep > 0.0f && track != nullptr &&
         track->acou != nullptr && track->acou->timeStep > 0.0f;
}

bool SoundView::ready(const Track* track, bool hasSound) const {
  if (hasSoundSpeed(track, hasSound)) return true;
  std::fputs("NO SOUND : the flow-noise procedures need a spectrogram with sound\n", stderr);
  return false;
}

bool SoundView::openProcedureLog(const char* name, const Track* track, bool hasSound) {
  closeProcedureLog();  // at most one log is open
  // Without sound the procedure has nothing to log: no empty log is left.
  if (!ready(track, hasSound)) return false;
  if (name == nullptr) return true;
  procedureLog_ = openCheckedStream(name);  // null, after a report, when it cannot be created
  return true;
}

void SoundView::closeProcedureLog() {
  if (procedureLog_ != nullptr) std::fclose(procedureLog_);
  procedureLog_ = nullptr;
}

int SoundView::calibrationStep(const SoundStepAt& at) {
  const Track* track = at.track;
  if (!cursorInTrack(at) || track->pitch == nullptr || track->vertSpeed == nullptr) return 0;
  const float p = std::fabs(track->pitch[at.cursor]);  // degrees
  if (!(p > kCalibMinPitch)) return 0;

  // On a steep dive or ascent the vertical speed over the sine of the pitch is
  // the speed along the body.
  const float sinP = static_cast<float>(std::sin(static_cast<double>(p) * kPi / 180.0));
  const float spd = std::fabs(track->vertSpeed[at.cursor] / sinP);  // m/s
  std::fprintf(stderr, "SPEED %g  ", static_cast<double>(spd));

  // Speed bin of 0.25 m/s; bins past the table (4.875 m/s and faster, or no
  // number) are neither counted nor logged.
  const float binF = 4.0f * spd + 0.5f;
  if (!(binF < static_cast<float>(kCalibBinCount))) {
    std::fputs("\n", stderr);
    return 0;
  }
  const int b = static_cast<int>(binF);
  const float z = track->z[at.cursor];
  if (b > 1) {
    std::fprintf(stderr, "X %d %g ", calibBinCount[b], static_cast<double>(z));
  }
  if (b > 1 && calibBinCount[b] < kCalibPerBin && z < kCalibMaxZ) {
    std::fputs("Y ", stderr);
    if (!ready(track, at.hasSound)) return 0;
    float energy[4] = {};  // log-power band sums: bins 8-15, 5-9, their sum, 0
    if (!spectrogram_->getEnergy(at.cursorTime, energy)) {
      // No sound under the sample: nothing to calibrate against; the search
      // goes on at the next sample.
      std::fputs("NO SOUND at the cursor: not logged\n", stderr);
      return 0;
    }
    std::fprintf(stderr, "SPD %g\n", static_cast<double>(spd));
    if (procedureLog_ != nullptr) {
      std::fprintf(procedureLog_, "%3.3f\t%2.3f \t%2.3f \n", static_cast<double>(spd),
                   static_cast<double>(energy[0]), static_cast<double>(energy[1]));
    }
    calibBinCount[b] += 1;
    return 1;
  }
  std::fputs("\n", stderr);
  return 0;
}

int SoundView::lungeStep(const SoundStepAt& at, float secPerSample, float tagOnHours) {
  if (!cursorInTrack(at)) return 0;
  Track* track = at.track;
  if (!(std::fabs(track->z[at.cursor]) > kLungeMinDepth)) return 0;
  if (!ready(track, at.hasSound)) return 0;

  // getEnergy recomputes the columns from 0.3 s before the cursor; the speed
  // values then start there while the filter times count from the cursor.
  float energy[4] = {};
  spectrogram_->getEnergy(at.cursorTime, energy);
  spectrogram_->calcSpeed(track->acou);
  float tE = at.cursorTime;  // s after tag-on of the filter maximum
  const float v = track->acou->filter(at.cursorTime, tE);

  // Sample of the lunge, truncated toward zero and held inside the track.
  const int last = (at.nSamples < track->sampleCount ? at.nSamples : track->sampleCount) - 1;
  double jD = at.cursor;
  if (secPerSample > 0.0f) {
    jD = static_cast<float>(at.cursor) + (tE - at.cursorTime) / secPerSample;
  }
  int j = at.cursor;
  if (jD > last) {
    j = last;
  } else if (jD < 0.0) {
    j = 0;
  } else {
    j = static_cast<int>(jD);
  }
  const float zj = track->z[j];  // m

  if (std::fabs(zj) > kLungeSampleDepth) {
    std::fprintf(stderr, "LUNGE %g %g\n", static_cast<double>(v), static_cast<double>(tE));
    if (v > kLungeLogged && procedureLog_ != nullptr) {
      const float hours = tagOnHours + tE / 3600.0f;  // clock time, decimal hours
      std::fprintf(procedureLog_, "%f \t%5.3f \t%2.3f \t%3.1f\n", static_cast<double>(hours),
                   static_cast<double>(tE), static_cast<double>(v), static_cast<double>(zj));
    }
  } else {
    lastLungeValue = 0.0f;
    lastLungeTime = 0.0f;
  }
  return 1;
}

bool SoundView::trackSpeedStep(const SoundStepAt& at) {
  if (cursorInTrack(at) && std::fabs(at.track->z[at.cursor]) > kTrackSpeedDepth) {
    Track* track = at.track;
    if (!ready(track, at.hasSound)) return false;
    // The step's samples and its sound start together: near the track's end
    // the step moves back to the last 30 samples, and so does the sound.
    const int start = track->acouStepStart(at.cursor);
    const double t0 = start == at.cursor ? static_cast<double>(at.cursorTime)
                                         : static_cast<double>(at.cursorTime) -
                                               static_cast<double>(at.cursor - start) *
                                                   track->sampleInterval;  // s
    spectrogram_->updateAll(static_cast<float>(t0));
    spectrogram_->calcSpeed(track->acou);
    AcouSpeedStep step;
    if (track->beginAcouStep(start, step)) {
      // A refresh covers 24 s of sound; samples of a slow track that lie
      // beyond take the values of the refreshes that follow it.
      while (track->takeAcouRefresh(step) && step.refreshes < kMaxStepRefreshes) {
        const double reach =
            static_cast<double>(track->acou->written) * track->acou->timeStep;  // s
        spectrogram_->updateAll(static_cast<float>(t0 + step.refreshes * reach));
        spectrogram_->calcSpeed(track->acou);
      }
      int count = 0;
      track->endAcouStep(step, count);
    }
  }
  return at.cursor <= at.nSamples - kTrackSpeedTail;
}

void SoundView::saveSpeedFromSound(const Track* track, int nSamples, bool hasSound) const {
  // A pass refused for want of sound computed nothing: an earlier speed file
  // stays as it is.
  if (!hasSoundSpeed(track, hasSound)) {
    std::fprintf(stderr, "NO SOUND : %s not written\n", kSpeedFromSoundFile);
    return;
  }
  SafeFile out(kSpeedFromSoundFile);
  FILE* f = out.stream();
  // One line per sample of the data set; a sample the track arrays do not
  // hold has no value.
  const float* values = track != nullptr ? track->soundSpeed : nullptr;
  const int held = values != nullptr ? track->sampleCount : 0;
  for (int i = 0; i < nSamples; ++i) {
    float s = i < held ? values[i] : kNoSoundSpeed;  // m/s
    // What the speed file cannot hold as a speed is written as no value.
    if (!isStorableSoundSpeed(s)) s = kNoSoundSpeed;
    std::fprintf(f, "%4.3f\n", static_cast<double>(s));
  }
  out.commit();
}

void SoundView::refreshAt(const SoundStepAt& at) {
  if (!ready(at.track, at.hasSound)) return;
  spectrogram_->updateAll(at.cursorTime);
  spectrogram_->calcSpeed(at.track->acou);
  float t = at.cursorTime;  // s after tag-on of the filter maximum (shown on the console only)
  at.track->acou->filter(at.cursorTime, t);
}

// The swimming-speed model of a track and its fit to the position fixes: the
// model's three parameters (thrust gain, linear drag, quadratic drag) and the
// hill climber that changes them.
//
// A fit (Optimize in the interface) runs 15 passes; each runs the animal's
// speed model, dead-reckons the whole track, measures the mean track-to-fix
// distance (m) and lets the climber judge the last change and make the next.
#pragma once

#include <memory>

class Georeference;
class TagCalibration;
class Track;
class hillClimb;
struct SensorRecord;

class SpeedModelFit {
 public:
  SpeedModelFit();
  ~SpeedModelFit();
  SpeedModelFit(const SpeedModelFit&) = delete;
  SpeedModelFit& operator=(const SpeedModelFit&) = delete;

  // The parameters: thrust gain, linear drag, quadratic drag (zero until set).
  float* params() { return params_; }
  const float* params() const { return params_; }
  // The fitter, null until one is started (a fit starts one when there is none).
  const hillClimb* climber() const { return climber_.get(); }

  // The start parameters of an animal kind (ANIMAL_*; a kind without its own
  // keeps the parameters) and a new fitter from them.
  void startFor(int animal);
  // The given parameters and a new fitter from them with the start score
  // (a mean track error, m, to beat).
  void restart(const float start[3], float startScore);

  // Runs the animal's model into the track's modelSpeed for count samples:
  // manatees and dolphins the acceleration model, every whale the fluking
  // model.
  void runModel(Track& track, int count, int animal);
  // The 15 passes over the samples of nSamples the track holds, its body
  // axes built from the record's references and the tag calibration, with
  // the error measured against the fixes of georef. Refused with a line (and
  // nothing changed) without the raw sensor references, before the tag is
  // calibrated, or with no fix inside the track. The track shown is that of
  // the last tested parameters; params() already hold the climber's next,
  // untested change.
  void fit(Track* track, const SensorRecord& sensors, const TagCalibration& calibration,
           int nSamples, int animal, const Georeference& georef);

 private:
  float params_[3] = {};
  std::unique_ptr<hillClimb> climber_;
};

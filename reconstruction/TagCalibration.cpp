#include "TagCalibration.h"

#include <cmath>
#include <cstdio>

#include "Matrix.h"
#include "NumberText.h"
#include "SensorRecord.h"
#include "constants.h"

namespace {

inline int clampIndex(int v, int hi) {
  return v < 0 ? 0 : (v > hi ? hi : v);
}

// An azimuth as shown (degrees, reduced, one decimal): no "-0.0".
double shownDegrees(double deg) {
  const double r = reducedDegrees(deg);
  return std::fabs(r) < 0.05 ? 0.0 : r;
}

}  // namespace

double reducedDegrees(double deg) {
  double r = std::fmod(deg, 360.0);  // exact, -360 < r < 360
  if (r > 180.0) r -= 360.0;
  if (r <= -180.0) r += 360.0;
  return r;
}

void TagCalibration::setConfigAzimuth(double deg) {
  configAzimuth_ = static_cast<float>(reducedDegrees(deg));
  configAzimuthGiven_ = true;
  configSource_ = Source::Value;
}

void TagCalibration::startRecord() {
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) tagToAnimal_[r][c] = (r == c) ? 1.0f : 0.0f;
  for (int c = 0; c < 3; ++c) {
    gravityDir_[c] = c == 2 ? 1.0f : 0.0f;
    horizK_[c] = 0.0f;
    horizH_[c] = 0.0f;
  }
  tagAzimuth_ = 0.0f;
  reportedAzimuth_ = 0.0f;
  calibrated_ = false;
  calibrations_ = 0;
  stretchStart_ = stretchEnd_ = -1;
}

bool TagCalibration::calibrateStretch(const SensorRecord& sensors, int sampleCount, int start,
                                      int end) {
  if (!sensors.hasAllSeries()) {
    std::fprintf(stderr, "NO RAW SENSOR DATA\n");
    return false;
  }
  start = clampIndex(start, sampleCount);
  end = clampIndex(end, sampleCount);
  if (end <= start) {
    std::fprintf(stderr, "CALIBRATION STRETCH EMPTY %d %d\n", start, end);
    return false;
  }

  // Sums of the unit sensor vectors over the stretch, single precision.
  float sumA[3] = {0.0f, 0.0f, 0.0f};
  float sumM[3] = {0.0f, 0.0f, 0.0f};
  for (int i = start; i < end; ++i) {
    for (int c = 0; c < 3; ++c) {
      sumA[c] += sensors.accelUnit[i][c];
      sumM[c] += sensors.magUnit[i][c];
    }
  }
  const float lenA = std::sqrt(sumA[0] * sumA[0] + sumA[1] * sumA[1] + sumA[2] * sumA[2]);
  const float lenM = std::sqrt(sumM[0] * sumM[0] + sumM[1] * sumM[1] + sumM[2] * sumM[2]);
  if (!(lenA > 0.0f) || !(lenM > 0.0f)) {
    // No direction to normalise (or not a number): keep the earlier calibration.
    std::fprintf(stderr, "CALIBRATION STRETCH HAS NO DIRECTION %d %d\n", start, end);
    return false;
  }

  // G points down (the accelerometer reads +1 g up at rest); H and K span the
  // horizontal plane of the stretch, tag coordinates.
  float m[3];
  for (int c = 0; c < 3; ++c) {
    gravityDir_[c] = -sumA[c] / lenA;
    m[c] = -sumM[c] / lenM;
  }
  TwMatrix::crossProd(gravityDir_, m, horizH_);
  TwMatrix::crossProd(gravityDir_, horizH_, horizK_);
  calibrated_ = true;
  stretchStart_ = start;
  stretchEnd_ = end;
  anteriorRot();
  return true;
}

void TagCalibration::settleAzimuth(const SensorRecord& sensors) {
  const bool first = calibrations_ == 0;
  if (sensors.animalFrameRecord) {
    float pitch = 0.0f, roll = 0.0f;
    stretchAttitude(&pitch, &roll);
    if (std::fabs(pitch) > kLevelStretchLimitDeg || std::fabs(roll) > kLevelStretchLimitDeg) {
      // One literal, so that the guide's console table finds the line in the sources.
      // clang-format off
      std::fprintf(stderr,
                   "CALIBRATION STRETCH NOT LEVEL : mean pitch %.1f deg, roll %.1f deg (limit %g); pitch and roll of the track will be off by about as much\n",
                   static_cast<double>(pitch), static_cast<double>(roll),
                   static_cast<double>(kLevelStretchLimitDeg));
      // clang-format on
    }
  }
  if (first && configAzimuthGiven_) {
    setReducedAzimuth(configAzimuth_);
    if (sensors.animalFrameRecord) {
      char how[96];
      std::snprintf(how, sizeof how, "configuration; the record's x axis gives %.1f",
                    shownDegrees(recordForwardAzimuth()));
      reportAzimuth(how);
    } else {
      reportAzimuth("configuration");
    }
  } else if (sensors.animalFrameRecord) {
    setReducedAzimuth(recordForwardAzimuth());
    reportAzimuth("computed: the record's x axis forward");
  }
  ++calibrations_;
}

void TagCalibration::anteriorRot() {
  frameRows(tagToAnimal_);
}

void TagCalibration::frameRows(float rows[3][3]) const {
  const double a = static_cast<double>(tagAzimuth_) * kRadPerDeg;
  const float ca = static_cast<float>(std::cos(a));
  const float sa = static_cast<float>(std::sin(a));
  for (int c = 0; c < 3; ++c) {
    rows[0][c] = horizK_[c] * ca + horizH_[c] * sa;  // forward row
    rows[1][c] = horizH_[c] * ca - horizK_[c] * sa;  // lateral row
    rows[2][c] = -gravityDir_[c];                    // up row
  }
}

float TagCalibration::recordForwardAzimuth() const {
  // x = (1, 0, 0): its components along horizK (the forward row at azimuth
  // 0) and horizH (the forward row at 90 degrees) are their x components.
  return static_cast<float>(
      std::atan2(static_cast<double>(horizH_[0]), static_cast<double>(horizK_[0])) * kDegPerRad);
}

void TagCalibration::stretchAttitude(float* pitchDeg, float* rollDeg) const {
  // gravityDir is the unit downward direction in the record's axes: the
  // forward axis dips by asin(g.x), the starboard side by atan2(g.y, -g.z).
  double gx = gravityDir_[0];
  gx = gx > 1.0 ? 1.0 : (gx < -1.0 ? -1.0 : gx);
  *pitchDeg = static_cast<float>(std::asin(gx) * kDegPerRad);
  *rollDeg = static_cast<float>(
      std::atan2(static_cast<double>(gravityDir_[1]), -static_cast<double>(gravityDir_[2])) *
      kDegPerRad);
}

void TagCalibration::setTagAzimuth(float deg) {
  tagAzimuth_ = deg;
  anteriorRot();
}

void TagCalibration::setReducedAzimuth(double deg) {
  setTagAzimuth(static_cast<float>(reducedDegrees(deg)));
}

void TagCalibration::rotate(float step) {
  tagAzimuth_ += step;  // degrees about the animal's vertical axis
  anteriorRot();
}

bool TagCalibration::takeTypedAzimuth(const char* text) {
  const char* given = text != nullptr ? text : "";
  double deg = 0.0;
  const NumberCheck check = parseNumberText(given, deg);
  if (check != NumberCheck::Good) {
    std::fprintf(stderr, "TAG AZIMUTH REFUSED : '%s' is %s; the azimuth stays %.1f deg\n",
                 shownText(given, 40).c_str(), numberCheckText(check), shownAzimuth());
    return false;
  }
  setReducedAzimuth(deg);
  return true;
}

void TagCalibration::reportAzimuth(const char* how) {
  std::fprintf(stderr, "TAG AZIMUTH %.1f deg (%s)\n", shownAzimuth(), how);
  reportedAzimuth_ = tagAzimuth_;
}

void TagCalibration::reportIfChanged(const char* how) {
  if (!calibrated_ || tagAzimuth_ == reportedAzimuth_) return;
  reportAzimuth(how);
}

double TagCalibration::shownAzimuth() const {
  return shownDegrees(tagAzimuth_);
}

void TagCalibration::azimuthText(char* buf, int size) const {
  if (buf == nullptr || size <= 0) return;
  if (!calibrated_) {
    std::snprintf(buf, static_cast<size_t>(size), "not calibrated");
  } else {
    std::snprintf(buf, static_cast<size_t>(size), "%.1f deg", shownAzimuth());
  }
}

void TagCalibration::setAxes(const float gravityDir[3], const float horizK[3],
                             const float horizH[3]) {
  for (int c = 0; c < 3; ++c) {
    gravityDir_[c] = gravityDir[c];
    horizK_[c] = horizK[c];
    horizH_[c] = horizH[c];
  }
  anteriorRot();
}

#include "SensorRecord.h"

#include <cmath>
#include <cstddef>
#include <iostream>
#include <utility>

#include "Matrix.h"
#include "constants.h"

namespace {

// Frees a series and puts `fresh` (null or allocated with new[]) in its place.
void replaceSeries(float (*&series)[3], float (*fresh)[3]) {
  delete[] series;
  series = fresh;
}

}  // namespace

SensorRecord::~SensorRecord() {
  clear();
}

SensorRecord::SensorRecord(SensorRecord&& other) noexcept {
  *this = std::move(other);
}

SensorRecord& SensorRecord::operator=(SensorRecord&& other) noexcept {
  if (this == &other) return *this;
  clear();
  accelUnit = std::exchange(other.accelUnit, nullptr);
  magUnit = std::exchange(other.magUnit, nullptr);
  eastRef = std::exchange(other.eastRef, nullptr);
  northRef = std::exchange(other.northRef, nullptr);
  accelNorm = std::move(other.accelNorm);
  magNorm = std::move(other.magNorm);
  tagNumber = other.tagNumber;
  avgMagAngle = other.avgMagAngle;
  animalFrameRecord = other.animalFrameRecord;
  hasMagnetometer = other.hasMagnetometer;
  other.clear();
  return *this;
}

void SensorRecord::allocate(int n, bool withMagnetometer) {
  const std::size_t count = n > 0 ? static_cast<std::size_t>(n) : 0;
  replaceSeries(accelUnit, new float[count][3]);
  for (float(**v)[3] : {&magUnit, &eastRef, &northRef})
    replaceSeries(*v, withMagnetometer ? new float[count][3] : nullptr);
  hasMagnetometer = withMagnetometer;
}

void SensorRecord::clear() {
  for (float(**v)[3] : {&accelUnit, &magUnit, &eastRef, &northRef}) replaceSeries(*v, nullptr);
  accelNorm.clear();
  magNorm.clear();
  tagNumber = 0;
  avgMagAngle = 0.0f;
  animalFrameRecord = false;
  hasMagnetometer = true;
}

float SensorRecord::calcAverageMagAngle(int start, int end) const {
  float sum = 0.0f;  // radians
  for (int i = start; i < end; i++) {
    float d = static_cast<float>(TwMatrix::dotProd(accelUnit[i], magUnit[i]));
    // Unit vectors: a product that rounds past +-1 is an angle of 0 or 180 degrees.
    d = d > 1.0f ? 1.0f : (d < -1.0f ? -1.0f : d);
    sum += std::acos(-d);
  }
  // An empty range gives 0 / 0, not a number, printed and returned as it is.
  const float mean = sum / static_cast<float>(end - start);
  std::cerr << "Average Magnetometer Angle = " << mean * kDegPerRad << "\n";
  return mean;
}

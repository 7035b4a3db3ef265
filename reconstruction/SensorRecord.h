// The references of a loaded raw record: what the tag frame is calibrated on
// and the body axes are built from. Derived by startRawTrack (RawTrackStart.h)
// from the decimated channels a raw reader returned (RawRecord.h); a frame
// track (.vec, wtk) has none.
//
// Vectors are in tag coordinates (the sensor axes of the tag), one float[3]
// per track sample. The four series are allocated with new[] and owned: the
// destructor and clear() free them.
//
// A record without a magnetometer (RawRecord::hasMagnetometer false) has
// accelUnit only: hasMagnetometer is false and magUnit, eastRef and northRef
// stay null, so hasAxisReferences() is false (no calibration, heading or
// 3-D track), while the accelerometer's series is there for the strips. A
// record of depth alone has no series at all and hasMagnetometer false.
#pragma once

#include <vector>

struct SensorRecord {
  float (*accelUnit)[3] = nullptr;  // unit accelerometer vector
  float (*magUnit)[3] = nullptr;    // unit magnetometer vector
  float (*eastRef)[3] = nullptr;    // unit magnetic east reference
  float (*northRef)[3] = nullptr;   // unit magnetic north reference
  int tagNumber = 0;                // tag number from a binary DTAG header
  float avgMagAngle = 0.0f;         // mean angle between accelUnit and magUnit, radians
  // Lengths of the accelerometer (g) and magnetometer (the record's unit)
  // vectors per sample, as read (before the unit vectors were made); empty
  // when the load made none.
  std::vector<float> accelNorm;
  std::vector<float> magNorm;
  // The raw record's sensor axes are already the animal's (x forward, y
  // lateral, z vertical, as the reconstruction's tag frame): set from the
  // record by every raw load, or by the configuration.
  bool animalFrameRecord = false;
  // The record had a magnetometer (false: depth and acceleration only).
  bool hasMagnetometer = true;

  SensorRecord() = default;
  ~SensorRecord();
  SensorRecord(const SensorRecord&) = delete;
  SensorRecord& operator=(const SensorRecord&) = delete;
  // Moving hands the series over; the record moved from has none.
  SensorRecord(SensorRecord&& other) noexcept;
  SensorRecord& operator=(SensorRecord&& other) noexcept;

  // The series the body axes are built from are there: accelUnit, eastRef
  // and northRef (a raw record).
  bool hasAxisReferences() const {
    return accelUnit != nullptr && eastRef != nullptr && northRef != nullptr;
  }
  // All four series are there.
  bool hasAllSeries() const { return hasAxisReferences() && magUnit != nullptr; }

  // Replaces the four series by n unwritten vectors each, releasing earlier
  // ones; without a magnetometer only accelUnit (the other three null).
  void allocate(int n, bool withMagnetometer = true);
  // A raw record without a magnetometer: its accelerometer series is there
  // (null too for a record of depth alone), its field references are not.
  bool depthOnly() const { return !hasMagnetometer; }
  // Frees the four series and sets every field back to its start value, as
  // before a raw load.
  void clear();

  // Mean angle between accelUnit and magUnit over start ... end - 1, radians;
  // prints it in degrees ("Average Magnetometer Angle"). An empty range gives
  // 0 / 0, not a number, printed and returned as it is.
  float calcAverageMagAngle(int start, int end) const;
};

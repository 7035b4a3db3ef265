// What an archive reader (one per archive format: netCDF, MATLAB prh) tells
// the archive loader about a tag record: where each sensor is, its rate,
// units and axes as the file states them, the deployment's clock time and
// the positions the file carries. The reader only reads; turning the
// sensors into the reconstruction's frame and units, bringing them to one
// rate, repairing gaps and decimating is the archive loader's, the same for
// every format.
#pragma once

#include <string>
#include <vector>

enum ArchiveSensor { kArchiveAcc = 0, kArchiveMag = 1, kArchiveDepth = 2, kArchiveSensorCount = 3 };

// One sensor of the file, as the file states it.
struct ArchiveSensorInfo {
  bool present = false;     // the file holds this sensor
  std::string variable;     // its variable name in the file (for messages)
  int components = 0;       // 3 (accelerometer, magnetometer) or 1 (depth)
  long long samples = 0;    // samples along time
  double rate = 0.0;        // samples per second as stated (0 or NaN: not stated; not yet checked)
  std::string unit;         // as stated ("g", "m/s2", "uT", "m", ...); "" when none
  std::string frame;        // "tag", "sensor", "animal"; "" when none
  std::string axes;         // the directions of the file's x, y, z ("FRU", "NED", ...);
                            // "" when none
  double startOffset = 0.0; // s from the start of the file's stretch to its first sample
  // What the file says of the sensor's calibration: 1 calibrated (its
  // history names a calibration step, it carries a calibration polynomial,
  // or it is in the animal frame), 0 not calibrated (it is in the sensor
  // frame, or its history names no calibration step), -1 the file does not say.
  int calibrated = -1;
};

// One position of the file: seconds from the start of the file's stretch,
// latitude and longitude in degrees (north, east positive).
struct ArchiveFix {
  double seconds = 0.0;
  double lat = 0.0;
  double lon = 0.0;
};

// A field added here is added to eachField (ArchiveChild.cpp) too: the
// record crosses from the reading child process field by field.
struct ArchiveRecord {
  std::string fileName;
  ArchiveSensorInfo sensor[kArchiveSensorCount];

  // The first and one past the last accelerometer sample that belong to the
  // record (a prh file's `tagon` span); [0, samples) unless the file says.
  long long firstSample = 0;
  long long endSample = -1;  // -1: the accelerometer's sample count

  // Clock time of the record's first sample (the stretch start plus the
  // sensors' start offset is the loader's): seconds after midnight, and
  // where it came from ("dephist_device_datetime_start + udm_segment", "DN").
  // "First sample" is accelerometer sample firstSample, before the
  // accelerometer's startOffset: the loader's tag-on is startClockSeconds +
  // startOffset, and a position's clock time is startClockSeconds -
  // firstSample / rate + its seconds.
  bool hasStartClock = false;
  double startClockSeconds = 0.0;
  std::string startClockSource;

  // Magnetic declination the file states, degrees east positive.
  bool hasDeclination = false;
  double declinationDegrees = 0.0;
  std::string declinationSource;

  // Positions the file carries (empty when none); their variable's name.
  std::vector<ArchiveFix> fixes;
  std::string fixVariable;

  // The record is in the animal frame (the file says so, or its format
  // always is).
  bool animalFrame = false;

  // The animal as the file names it (common and scientific name), for the
  // configuration made from the file; "" when the file does not say.
  std::string species;
};

// Reads sample blocks of an open archive. Implemented per format.
class ArchiveReader {
 public:
  virtual ~ArchiveReader() = default;
  // Reads samples [start, start + count) of sensor s (ArchiveSensor) into
  // out, count * components floats, sample after sample (x y z x y z ...),
  // as stored: the file's units and axes; NaN where the file holds NaN.
  // False (with `error` set to the reason) when the file cannot give them.
  virtual bool read(int s, long long start, int count, float* out, std::string& error) = 0;
  // Says that read(s, start, count) will follow, after the reads already
  // announced, so that a reader in another process can read it in the
  // meantime. Only a hint: a reader may ignore it, and read() gives the same
  // values either way.
  virtual void prefetch(int s, long long start, int count) {
    (void)s;
    (void)start;
    (void)count;
  }
};

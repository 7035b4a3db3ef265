// What a raw reader returns: the decimated sensor channels of one tag record
// in tag coordinates, what the file said about itself (tag number, record
// count, calibration, frame) and, for an archive, what it states besides its
// sensors. Also what a reader is asked: the names, the decimation factor and
// what the configuration said about the record, which an archive's own
// statements give way to or not.
//
// Units: accelerometer in g, magnetometer in field units, depth in m
// (positive down), temperature in deg C.
#pragma once

#include <string>
#include <vector>

struct RecordSettings;

// What the reader of a raw record is given.
struct RawReadRequest {
  const char* name = "";  // the data file, or the base name of the layout's files
  int fileNumber = 0;     // number of an Acousonde channel set
  int rawSmooth = 25;     // decimation factor (raw samples per track sample)
  // What the configuration said, and whether it said it (raw_sample,
  // tagon_hms, declination): an archive's own rate wins over raw_sample, the
  // configuration's tag-on and declination win over the archive's.
  float rawSampleRate = 5.0f;  // Hz
  bool rawSampleGiven = false;
  float tagOnSec = 0.0f;  // s of the day
  bool tagOnGiven = false;
  float declination = 0.0f;  // degrees, east positive
  bool declinationGiven = false;
};

// The request for the data named `name` (file number `fileNumber`) under
// the configuration's record settings.
RawReadRequest rawReadRequest(const char* name, int fileNumber, const RecordSettings& record);

// The calibration of a binary DTAG record ("DTAG<n>.txt").
struct DtagCalibration {
  float accCal[3][2] = {};  // accelerometer gain and offset for x, y, z
  float magCal[3][2] = {};  // magnetometer gain and offset for x, y, z
  float pressCoef[3] = {};  // depth polynomial c2, c1, c0
};

// What an archive stated besides its sensors, as the archive loader took it.
struct ArchiveStatements {
  // The file's rate is the record's (set once the loader got that far, also
  // when the record is refused after it).
  bool rateFromFile = false;
  float rawSampleRate = 0.0f;  // Hz
  // Tag-on clock time the archive gave and the load used, whole seconds of
  // the day; -1 when none was used (the configuration's tagon_hms stands).
  int tagOn = -1;
  // The file's declination is the record's (the configuration gave none).
  bool declinationFromFile = false;
  float declination = 0.0f;  // degrees, east positive
  // Positions the archive carries, for the start-up to load as fixes: clock
  // time in hours of the tag-on day's clock, latitude and longitude in
  // degrees; and where they came from ("<file> variable POS").
  std::vector<double> fixHours, fixLat, fixLon;
  std::string fixSource;
  // What the file says of its magnetometer's calibration (ArchiveRecord.h):
  // 1 calibrated, 0 not calibrated (the start-up then fits it as
  // mag_calibration sphere does), -1 the file does not say (every record
  // that is no archive).
  int magnetometerCalibrated = -1;
};

// Sets the rate, tag-on and declination an archive's statements hold into
// the record settings (nothing for a record that is no archive).
void applyArchiveStatements(const ArchiveStatements& statements, RecordSettings& record);

// One raw record as read. The channels are new[] arrays of `count` decimated
// samples each (null when the record was refused or holds none) and are
// owned by the record.
//
// A record without a magnetometer (an archive of depth and acceleration
// only): hasMagnetometer is false and magX, magY, magZ stay null; the other
// channels are as for every record. Such a record gives the depth profile,
// the dives and the strips, but no heading and so no 3-D track. A record of
// depth alone has hasAccelerometer false as well, and accX, accY, accZ null.
struct RawRecord {
  float* accX = nullptr;  // accelerometer, tag coordinates, g
  float* accY = nullptr;
  float* accZ = nullptr;
  float* magX = nullptr;  // magnetometer, tag coordinates
  float* magY = nullptr;
  float* magZ = nullptr;
  float* depth = nullptr;  // depth, m, positive down
  float* temp = nullptr;   // temperature of a binary DTAG record file, deg C
  int count = 0;           // decimated samples (0: refused or too short)
  bool hasMagnetometer = true;  // false: no magnetometer channels (magX ... null)
  bool hasAccelerometer = true;  // false: no accelerometer channels (accX ... null): depth alone

  int tagNumber = 0;            // tag number from a binary DTAG header
  double startTime = 0.0;       // second binary DTAG header value; only printed
  int recordCount = 0;          // records in a binary DTAG record file
  DtagCalibration calibration;  // read with a binary DTAG record
  // The sensor axes are already the animal's (x forward, y lateral, z
  // vertical): an archive in the animal frame.
  bool animalFrame = false;
  ArchiveStatements statements;  // an archive's (empty otherwise)

  RawRecord() = default;
  ~RawRecord();
  RawRecord(RawRecord&& other) noexcept;
  RawRecord& operator=(RawRecord&& other) noexcept;
  RawRecord(const RawRecord&) = delete;
  RawRecord& operator=(const RawRecord&) = delete;

  // Releases the six accelerometer and magnetometer channels (depth and
  // temperature stay).
  void releaseSensorChannels();
};

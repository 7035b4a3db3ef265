// The tag calibration of a raw track: the tag-to-animal frame found on a
// calibration stretch, the tag azimuth that turns it about the animal's
// vertical axis, and the configuration's tag_azimuth.
//
// Frames: tag coordinates are the sensor axes of the tag; the animal's axes
// are forward, lateral (starboard) and up. Angles in degrees. The rows of
// tagToAnimal always follow the axes and the azimuth (anteriorRot) once
// either was set; a record starts with identity rows (startRecord).
#pragma once

struct SensorRecord;

// Tilt of a calibration stretch (mean pitch or roll, degrees, in the axes of
// a record in the animal frame) beyond which the calibration says that the
// stretch is not level: the reconstruction takes the stretch's mean attitude
// as level, so every sample's pitch and roll come out off by about that much.
constexpr float kLevelStretchLimitDeg = 5.0f;

// An angle in degrees reduced to -180 < a <= 180 (finite input).
double reducedDegrees(double deg);

class TagCalibration {
 public:
  using Vector3 = float[3];
  using Matrix3 = float[3][3];

  // ---- the frame ----
  // Rows: the forward, lateral and up axes of the animal, tag coordinates.
  const Matrix3& tagToAnimal() const { return tagToAnimal_; }
  // Direction of gravity over the stretch, and the horizontal calibration
  // axes (horizK: the forward row at azimuth 0, horizH: at 90 degrees), tag
  // coordinates.
  const Vector3& gravityDir() const { return gravityDir_; }
  const Vector3& horizK() const { return horizK_; }
  const Vector3& horizH() const { return horizH_; }
  // Tag rotation about the animal's vertical axis, degrees.
  float tagAzimuth() const { return tagAzimuth_; }
  // A stretch was calibrated (the frame may be used).
  bool calibrated() const { return calibrated_; }
  // Calibrations of the record so far (counted by settleAzimuth).
  int calibrations() const { return calibrations_; }
  // The samples of the last calibrated stretch, start ... end - 1 (-1, -1
  // before any).
  int stretchStart() const { return stretchStart_; }
  int stretchEnd() const { return stretchEnd_; }

  // ---- the configuration ----
  // tag_azimuth of the configuration (degrees, reduced to -180 ... 180), set
  // at the first calibration; configAzimuthGiven() is false until the
  // configuration names it (setConfigAzimuth).
  bool configAzimuthGiven() const { return configAzimuthGiven_; }
  float configAzimuth() const { return configAzimuth_; }
  void setConfigAzimuth(double deg);
  // Where the configuration's tag_azimuth comes from: a value, or a method
  // the session carries out right after the first calibration (`fit`: the
  // fixes, `dives`: the dive edges). The last tag_azimuth before the first
  // calibrate wins: a value sets Value again.
  enum class Source { Value, FitToFixes, Dives };
  Source configAzimuthSource() const { return configSource_; }
  void setConfigAzimuthSource(Source source) { configSource_ = source; }

  // ---- calibration ----
  // The frame a newly loaded record starts with: identity rows, gravity along
  // tag +z, no horizontal axes, azimuth 0 (none reported), not calibrated and
  // no calibration counted. The configured azimuth stays.
  void startRecord();
  // Calibrates gravityDir, horizH, horizK on samples [start, end) of the
  // record (held within its sampleCount samples), with the rows following.
  // Returns false, with a message and nothing changed, when the record has
  // no references or the stretch is empty or has no direction (its unit
  // vectors sum to zero).
  bool calibrateStretch(const SensorRecord& sensors, int sampleCount, int start, int end);
  // After a calibration of track 1: the tag azimuth it starts with, then the
  // calibration is counted. A record in the animal frame gets the azimuth
  // that makes its own x axis forward (recordForwardAzimuth, at every
  // calibration: it belongs to the stretch), with a line when the stretch is
  // not level; the configured azimuth wins at the first calibration. Each
  // azimuth set here is reported ("TAG AZIMUTH" line). Otherwise the azimuth
  // stays as it was (0 after the load, or where the user turned it).
  void settleAzimuth(const SensorRecord& sensors);
  // Recomputes the rows of tagToAnimal from gravityDir, horizH, horizK and
  // the tag azimuth.
  void anteriorRot();
  // The rows anteriorRot gives, into rows (the stored ones are not changed).
  void frameRows(float rows[3][3]) const;
  // The tag azimuth (degrees) that makes the record's own x axis the
  // animal's forward: the azimuth of x projected on the horizontal plane of
  // the calibration, atan2(x . horizH, x . horizK). For a record in the
  // animal frame this is the animal's magnetic heading over the stretch.
  float recordForwardAzimuth() const;
  // Mean attitude of the calibration stretch in the record's own axes (x
  // forward, y starboard, z up), from gravityDir, degrees: pitch positive
  // nose-down, roll positive starboard-down. Meaningful for a record in the
  // animal frame only.
  void stretchAttitude(float* pitchDeg, float* rollDeg) const;

  // ---- the tag azimuth ----
  // Sets the azimuth (degrees, as given); the rows follow.
  void setTagAzimuth(float deg);
  // Sets the azimuth reduced to -180 ... 180; the rows follow.
  void setReducedAzimuth(double deg);
  // Turns the tag by step degrees about the animal's vertical axis (not
  // reduced); the rows follow.
  void rotate(float step);
  // A typed azimuth: text that is wholly a finite number (degrees) is set
  // reduced (setReducedAzimuth); anything else is refused with a
  // "TAG AZIMUTH REFUSED" line saying why, and the azimuth stays. True when
  // it was set.
  bool takeTypedAzimuth(const char* text);
  // Prints "TAG AZIMUTH <degrees> deg (<how>)" (reduced, one decimal) and
  // takes the azimuth as reported.
  void reportAzimuth(const char* how);
  // The same when the frame is calibrated and the azimuth differs from the
  // one last reported.
  void reportIfChanged(const char* how);
  // The azimuth as shown: reduced, one decimal, no "-0.0".
  double shownAzimuth() const;
  // The readout: "<degrees> deg" (shownAzimuth, one decimal), or "not
  // calibrated"; at most size - 1 characters into buf.
  void azimuthText(char* buf, int size) const;

  // ---- frames set by hand (tools, tests, benchmarks) ----
  // The calibration axes as given (tag coordinates); the rows follow. The
  // calibrated flag is not changed.
  void setAxes(const float gravityDir[3], const float horizK[3], const float horizH[3]);
  void setCalibrated(bool calibrated) { calibrated_ = calibrated; }

 private:
  float tagToAnimal_[3][3] = {};
  float gravityDir_[3] = {};
  float horizK_[3] = {};
  float horizH_[3] = {};
  float tagAzimuth_ = 0.0f;       // degrees
  float reportedAzimuth_ = 0.0f;  // tagAzimuth_ of the last "TAG AZIMUTH" line, degrees
  bool calibrated_ = false;
  int calibrations_ = 0;
  int stretchStart_ = -1;
  int stretchEnd_ = -1;
  bool configAzimuthGiven_ = false;
  float configAzimuth_ = 0.0f;  // degrees, reduced to -180 ... 180
  Source configSource_ = Source::Value;
};

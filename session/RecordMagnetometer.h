// What the start-up makes of a raw record's magnetometer before the
// reconstruction: the check of its field (MagCheck.h), the sphere fit the
// configuration's mag_calibration asks for or the archive's mark calls for,
// and the lines of a record without a magnetometer.
#pragma once

struct RawRecord;

// The configuration's mag_calibration: as the file says (an archive that
// marks its magnetometer as not calibrated is fitted), always, or never.
enum { MAG_CALIBRATION_AUTO = 0, MAG_CALIBRATION_SPHERE = 1, MAG_CALIBRATION_NONE = 2 };

// Fits and removes the offset (and scales) when magCalibration or the
// record's mark asks for it, then checks the field; prints a line for each
// (the record read from `name`). For a record without a magnetometer prints
// the one line that says what it gives. rec's magnetometer channels are
// corrected in place.
void prepareMagnetometer(RawRecord& rec, int magCalibration, const char* name);

// The line for an operation that needs headings (`what`: "calibration",
// "SetAz", ...) asked of a record without a magnetometer.
void reportNoMagnetometer(const char* what);

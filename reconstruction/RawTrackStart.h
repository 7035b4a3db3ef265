// The first track state of a raw record: what the reconstruction derives
// from the decimated channels a raw reader returned (RawRecord.h), before
// the tag frame is calibrated.
#pragma once

class TagCalibration;
class Track;
struct RawRecord;
struct SensorRecord;

// Fills track t, the record's references `sensors` and the tag calibration
// from rec (read from `name`, a file or the base of the channel files): the
// calibration starts anew (TagCalibration::startRecord: the identity tag
// frame; the configured azimuth stays); the record's frame mark and tag
// number; per sample the unit accelerometer and magnetometer vectors, the
// east and north references (tag coordinates) and the track's dynamic
// acceleration (|A| less its mean over the record, times 9.8 m/s^2 per g);
// the average magnetometer angle and the 1 g check (checkRawRecord); the
// time base (sampleInterval = rawSmooth / rawSampleRate of the shared
// record, whose sampleRate and secPerSample follow it); x = time, y = 0,
// z = -depth, and the settings' bottomZ from the deepest sample. Releases
// the record's accelerometer and magnetometer channels (its depth stays).
// A record without a magnetometer (rec.hasMagnetometer false) gives the
// unit accelerometer vectors only (sensors.hasMagnetometer false; no
// magnetometer, east or north series, no average magnetometer angle); one
// of depth alone (rec.hasAccelerometer false) none, and a zero dynamic
// acceleration, without the lines of the averages.
// Returns the sample count, rec.count.
int startRawTrack(Track& t, SensorRecord& sensors, TagCalibration& calibration, RawRecord& rec,
                  const char* name);

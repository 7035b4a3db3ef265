// The first track state of a raw record: what the reconstruction derives
// from the decimated channels a raw reader returned (RawRecord.h), before
// the tag frame is calibrated.
#pragma once

class Track;
struct RawRecord;

// Fills track t from rec (read from `name`, a file or the base of the
// channel files): the identity tag frame and the record's frame mark and tag
// number; per sample the unit accelerometer and magnetometer vectors, the
// east and north references (tag coordinates) and the dynamic acceleration
// (|A| less its mean over the record, times 9.8 m/s^2 per g); the average
// magnetometer angle and the 1 g check (checkRawRecord); the time base
// (sampleInterval = rawSmooth / rawSampleRate of the shared record, whose
// sampleRate and secPerSample follow it); x = time, y = 0, z = -depth, and
// the settings' bottomZ from the deepest sample. Releases the record's
// accelerometer and magnetometer channels (its depth stays). Returns the
// sample count, rec.count.
int startRawTrack(Track& t, RawRecord& rec, const char* name);

// The track files of one Track: the frame-track (.vec) file read into it and
// written from it, its flow-noise speeds read from a speed-from-sound file,
// and its 5-second position table. The files themselves are read and written
// in formats/ (VecFile.h, SoundSpeedFile.h, GisTable.h); these fill and take
// the track.
#pragma once

class Fixes;
class Track;

// Reads a frame-track file into t (dynAccel = Dacc * 25; lateral = unit
// (dorsal x forward), port; ventral = -dorsal), sets the shared record's
// sampleRate and secPerSample from its interval and the settings' bottomZ
// from its depths. Returns the sample count: 0 when the file cannot be
// opened or its interval or record count is unusable (not positive, or more
// records than the file can hold), t then unchanged, or when its columns are
// refused.
int loadFrameTrack(Track& t, const char* fileName);

// Writes samples 0 ... count - 1 of t (at most sampleCount) as a frame-track
// file: line 1 holds t's sampleInterval (rawSmooth / rawSampleRate when the
// track has none). True, after "WRITE TRACK", once the file is on the disk;
// false, after the failure line, when it could not be written.
bool saveFrameTrack(const Track& t, int count, const char* fileName);

// Reads soundSpeed of t's samples from a speed-from-sound file; samples the
// file holds no speed for stay as they were.
void loadSoundSpeeds(Track& t, const char* fileName);

// Writes "Track_5sec.txt" (positions plus the fix origin) for samples
// 0 ... n - 1 (at most sampleCount).
void printGis(const Track& t, const Fixes* fixes, int n);

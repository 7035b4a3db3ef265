// The speed-from-sound file ("SpdFromSnd.txt"): one flow-noise speed (m/s)
// per track sample, written with three decimals; the file's no-value marker
// stands for a sample without one.
#pragma once

#include <vector>

// Reads up to `samples` speeds from fileName. A value that is not a speed
// (0 <= v < 50 m/s) becomes noValue, the file's own marker noValue is kept,
// and the refused values are reported; a short file gives fewer values.
// Names the speeds read and how many of the samples hold a value. Empty
// (after the line naming the file and the reason) when the file cannot be
// read.
std::vector<float> readSoundSpeedFile(const char* fileName, int samples, float noValue);

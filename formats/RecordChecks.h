// Checks that tell a researcher when a file is not what its reader takes it
// for, after the reader has loaded what it could: entries beyond the count a
// file declares, and a raw record whose accelerometer does not read about
// 1 g. Each names what it found in one line; none changes what was loaded.
#pragma once

#include <cstdio>

class TokenReader;

// What is left of a file after its reader stopped: the tokens, and whether
// the last of them is the word "End" (the closing word of a frame track).
struct RestOfFile {
  long long tokens = 0;
  bool endsWithEnd = false;
};
// Reads the rest of the file from the reader's position.
RestOfFile restOfFile(TokenReader& in);

// "<file>: <found> <what> in the file, the count declares <declared>; those
// beyond it are not read", when found > declared. `found` counts the
// entries the reader read plus those the rest holds (a part entry counts).
void reportBeyondCount(FILE* err, const char* fileName, const char* what, long long found,
                       long long declared);
// The entries of `perEntry` tokens each that `tokens` tokens hold, a part
// entry counted as one.
inline long long entriesIn(long long tokens, int perEntry) {
  return perEntry > 0 ? (tokens + perEntry - 1) / perEntry : 0;
}

// The check after a raw record was loaded into `samples` track samples from
// `name` (a file, or the base of the channel files): the mean length of the
// acceleration vector, meanG (g), against 1 g. Nothing is checked for a
// record that was refused (samples 0). (The text layouts name the entries
// beyond their count themselves, from where their reader stopped.)
void checkRawRecord(const char* name, int samples, double meanG, FILE* err = stderr);

// The band of mean acceleration lengths, g, taken as a record in g. A tag on
// an animal measures gravity plus the animal's own acceleration, which
// averages out over a record, so a record in g has a mean length close to 1
// (1.00 on the simulated records; swimming adds a few hundredths). Half a g
// either way keeps that, and small gain and offset errors, and names what a
// wrong set-up gives: readings in m/s^2 (about 9.8) or milli-g (1000), a
// file of zeros or a calibration that scales them to nothing (near 0), a
// text layout read with its columns shifted, a gain off by two or more.
constexpr double kMinMeanGravity = 0.5;
constexpr double kMaxMeanGravity = 1.5;

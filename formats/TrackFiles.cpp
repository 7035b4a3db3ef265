// Track files of one Track: the frame-track (.vec) writer and reader, the
// speed-from-sound reader and the 5-second position table.
//
// Frame-track file, version 2 (version 1 has no Dacc and Nacc columns):
//   Vers2 <interval, s>
//   NRecords <n>
//   X  Y  Z  Fx Fy Fz  Dx Dy Dz  Dacc Nacc       (column names)
//   n rows: x y z (m; z = -depth), forward x y z, dorsal x y z (unit axes,
//           world frame), dynAccel / 25 (m/s^2; the reader multiplies by 25),
//           0.0
//   End
// Items are separated by white space; the reader never reads "End". A value
// that is not wholly a finite number, or lies outside its column's range, is
// carried from the neighbouring record (and reported); a file that ends
// before its record count loads the records it holds, with both counts named.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "Fixes.h"
#include "RecordSettings.h"
#include "InputFile.h"
#include "Matrix.h"
#include "NumberText.h"
#include "QuantityRanges.h"
#include "RecordChecks.h"
#include "SafeFile.h"
#include "TokenReader.h"
#include "Track.h"
#include "fileSize.h"
#include "timeConvert.h"

namespace {

// Dacc is stored divided by this factor; the reader multiplies it back.
constexpr float kDynAccelFileScale = 25.0f;
// Largest distance of an axis length from 1 that the three written decimals
// explain (with room to spare: rounding gives at most about 0.001).
constexpr double kAxisLengthTolerance = 0.01;
// Smallest row of a frame-track file: nine one-digit numbers with their
// separators. Bounds the record count read from the header by the file size.
constexpr long kMinFrameRowBytes = 18;
// Size of the row buffer of the writer; flushed when less than a row is free.
constexpr int kWriteBlockSize = 1 << 20;
constexpr int kMaxRowBytes = 1024;

// Writes v at out exactly as printf("%<width>.3f", (double)v) does and returns
// the end of the text. Every float times 1000 is exact in double, so rounding
// that product to an integer (ties to even, as printf rounds exact ties)
// gives printf's digits; huge and non-finite values go to printf itself.
char* putFixed3(char* out, float v, int width) {
  const double scaled = static_cast<double>(v) * 1000.0;
  if (!std::isfinite(scaled) || std::fabs(scaled) >= 9.0e15) {
    return out + std::snprintf(out, 400, "%*.3f", width, static_cast<double>(v));
  }
  unsigned long long units = static_cast<unsigned long long>(std::fabs(std::nearbyint(scaled)));
  char digits[32];
  int n = 0;
  const unsigned long long frac = units % 1000;
  unsigned long long whole = units / 1000;
  digits[n++] = static_cast<char>('0' + frac % 10);
  digits[n++] = static_cast<char>('0' + (frac / 10) % 10);
  digits[n++] = static_cast<char>('0' + frac / 100);
  digits[n++] = '.';
  do {
    digits[n++] = static_cast<char>('0' + whole % 10);
    whole /= 10;
  } while (whole != 0);
  if (std::signbit(v)) digits[n++] = '-';
  for (int i = n; i < width; ++i) *out++ = ' ';
  while (n > 0) *out++ = digits[--n];
  return out;
}

char* putText(char* out, const char* text) {
  const std::size_t len = std::strlen(text);
  std::memcpy(out, text, len);
  return out + len;
}

}  // namespace

bool Track::writeFrameTrack(int count, const char* fileName) {
  // Never more rows than the track holds.
  if (count > sampleCount) count = sampleCount;
  if (count < 0) count = 0;
  SafeFile file(fileName);
  FILE* f = file.stream();
  // Line 1 holds this track's own sample interval, so a reloaded track keeps
  // its time base when it is saved again; the raw decimation interval only
  // for a track that has none.
  const double interval = sampleInterval > 0.0f
                              ? static_cast<double>(sampleInterval)
                              : static_cast<double>(record->rawSmooth / record->rawSampleRate);
  std::fprintf(f, "Vers2 %f\n", interval);
  std::fprintf(f, "NRecords %d\n", count);
  std::fprintf(f, "X \tY \tZ \tFx \tFy \tFz \tDx \tDy \tDz \tDacc \tNacc\n");

  // Rows are formatted into a block and written a block at a time.
  const long blockSize = count < kWriteBlockSize / kMaxRowBytes
                             ? static_cast<long>(count + 2) * kMaxRowBytes
                             : kWriteBlockSize;
  char* block = new char[blockSize];
  char* out = block;
  for (int i = 0; i < count; ++i) {
    // "%8.3f \t%8.3f \t%8.3f \t%2.3f \t%2.3f \t%2.3f \t%2.3f \t%2.3f \t%2.3f \t%2.3f \t0.0\n"
    out = putFixed3(out, x[i], 8);
    out = putText(out, " \t");
    out = putFixed3(out, y[i], 8);
    out = putText(out, " \t");
    out = putFixed3(out, z[i], 8);
    for (int k = 0; k < 3; ++k) {
      out = putText(out, " \t");
      out = putFixed3(out, forward[i][k], 2);
    }
    for (int k = 0; k < 3; ++k) {
      out = putText(out, " \t");
      out = putFixed3(out, dorsal[i][k], 2);
    }
    out = putText(out, " \t");
    // Stored divided by 25 so that the reader's factor 25 gives it back.
    out = putFixed3(out, dynAccel[i] / kDynAccelFileScale, 2);
    out = putText(out, " \t0.0\n");
    if (out - block > blockSize - kMaxRowBytes) {
      std::fwrite(block, 1, static_cast<std::size_t>(out - block), f);
      out = block;
    }
  }
  std::fwrite(block, 1, static_cast<std::size_t>(out - block), f);
  delete[] block;
  std::fprintf(f, "End\n");
  // Said only once the file is in place: a failed save gives its failure line
  // instead.
  if (!file.commit()) return false;
  std::fprintf(stderr, "WRITE TRACK \n");
  return true;
}

namespace {

// Squared length of a three-component axis, in double.
double lengthSquared(const float* axis) {
  return static_cast<double>(axis[0]) * axis[0] + static_cast<double>(axis[1]) * axis[1] +
         static_cast<double>(axis[2]) * axis[2];
}

// The axes of a frame-track file are unit vectors written with three
// decimals: a length within about 0.001 of 1. An axis further off (such as
// 0 0 0), or one with a refused component, is kept or carried whole: all three
// components are left without a value for the neighbour repair. The first
// axis off its length and their count are reported once.
struct AxisLengthCheck {
  static constexpr double kMinLength2 = (1.0 - kAxisLengthTolerance) * (1.0 - kAxisLengthTolerance);
  static constexpr double kMaxLength2 = (1.0 + kAxisLengthTolerance) * (1.0 + kAxisLengthTolerance);
  int bad = 0;
  long firstLine = 0;
  const char* firstName = "";
  float first[3] = {};

  // The line is asked of the reader only for the first axis off its length:
  // counting the lines read so far costs a pass over the file's text.
  void check(float* axis, const char* name, const TokenReader& in) {
    const double len2 = lengthSquared(axis);
    if (len2 >= kMinLength2 && len2 <= kMaxLength2) return;
    if (!std::isnan(len2) && bad++ == 0) {
      firstLine = in.line();
      firstName = name;
      for (int k = 0; k < 3; ++k) first[k] = axis[k];
    }
    axis[0] = axis[1] = axis[2] = std::nanf("");
  }

  void report(const char* fileName, const char* action) const {
    if (bad == 0) return;
    std::fprintf(stderr,
                 "%s: %d ax%s not of unit length, first at line %ld (%s %g %g %g, length %g); "
                 "%s\n",
                 shownText(fileName).c_str(), bad, bad == 1 ? "is" : "es", firstLine, firstName,
                 static_cast<double>(first[0]), static_cast<double>(first[1]),
                 static_cast<double>(first[2]), std::sqrt(lengthSquared(first)), action);
  }
};

}  // namespace

void Track::loadFrameData(const char* fileName, int& count) {
  count = 0;
  FILE* f = openInputReported(fileName, "r", "FAILURE to open ");
  if (f == nullptr) return;
  const long long size = fileSize(f);
  TokenReader in(f);

  char version[32] = {};
  float interval = 0.0f;  // s per sample
  if (!in.word(version, sizeof version)) {
    std::fprintf(stderr, "FAILURE to open %s : the file is empty\n", shownText(fileName).c_str());
    std::fclose(f);
    return;
  }
  const NumberRead intervalRead = in.readFloat(interval);
  const bool version2 = std::strcmp(version, "Vers2") == 0;
  std::fprintf(stderr, version2 ? "version 2\n" : "version 1\n");
  // A time base must advance: an interval that is not a positive number
  // would make the sample rate infinite or negative, and so would one too
  // small for its reciprocal to be a float.
  if (intervalRead != NumberRead::Good || !(interval > 0.0f) ||
      !std::isfinite(1.0f / interval)) {
    if (intervalRead == NumberRead::End)
      std::fprintf(stderr, "FAILURE to open %s : no sample interval\n",
                   shownText(fileName).c_str());
    else if (intervalRead == NumberRead::Bad)
      std::fprintf(stderr, "FAILURE to open %s : the sample interval \"%s\" is %s\n",
                   shownText(fileName).c_str(), in.tally().firstToken(),
                   numberCheckText(in.tally().firstReason()));
    else
      std::fprintf(stderr, "FAILURE to open %s : sample interval %g s\n",
                   shownText(fileName).c_str(), static_cast<double>(interval));
    std::fclose(f);
    return;
  }

  char word[32] = {};
  int n = 0;
  in.word(word, sizeof word);
  if (in.readInt(n) != NumberRead::Good) n = 0;
  // The count must be positive and no larger than the file can hold.
  if (n <= 0 || n > size / kMinFrameRowBytes) {
    std::fprintf(stderr, "FAILURE to open %s : %d records\n", shownText(fileName).c_str(), n);
    std::fclose(f);
    return;
  }

  sampleInterval = interval;
  allocTrackMem(n);
  sampleCount = n;

  const int columns = version2 ? 11 : 9;
  in.skip(columns);

  // Range of each column: positions (m), unit axes (a little room for the
  // rounding of the three written decimals) and accelerations (m/s^2).
  constexpr double kAxisLimit = 1.01;
  const double limit[11] = {kMaxPositionMetres, kMaxPositionMetres, kMaxPositionMetres, kAxisLimit,
                            kAxisLimit,         kAxisLimit,         kAxisLimit,         kAxisLimit,
                            kAxisLimit,         kMaxSensorReading,  kMaxSensorReading};
  float* series[11] = {x,
                       y,
                       z,
                       &forward[0][0],
                       &forward[0][1],
                       &forward[0][2],
                       &dorsal[0][0],
                       &dorsal[0][1],
                       &dorsal[0][2],
                       dynAccel,
                       northAccel};
  const int stride[11] = {1, 1, 1, 3, 3, 3, 3, 3, 3, 1, 1};
  const float noValue = std::nanf("");
  AxisLengthCheck axes;

  // Rows: a value that is refused leaves its sample without a value until
  // the repair below; the file's end ends the rows.
  int present = n;
  for (int i = 0; i < n && present == n; ++i) {
    for (int c = 0; c < columns; ++c) {
      float v = 0.0f;
      const NumberRead r = in.readFloat(v);
      if (r == NumberRead::End) {
        present = i;
        break;
      }
      float& slot = series[c][static_cast<long>(i) * stride[c]];
      if (r == NumberRead::Good && std::fabs(v) <= limit[c]) {
        slot = v;
      } else {
        if (r == NumberRead::Good) in.noteRange(v);
        slot = noValue;
      }
    }
    if (present < n) break;
    axes.check(forward[i], "forward", in);
    axes.check(dorsal[i], "dorsal", in);
  }
  if (present == n) {
    // Rows beyond the count are not read; they are named with both counts
    // (the closing "End" is no row).
    const RestOfFile rest = restOfFile(in);
    const long long tokens = rest.tokens - (rest.endsWithEnd ? 1 : 0);
    reportBeyondCount(stderr, fileName, "records", n + entriesIn(tokens, columns), n);
  }
  std::fclose(f);
  if (present < n)
    std::fprintf(stderr, "%s: %d of %d records read (the file ends early)\n",
                 shownText(fileName).c_str(), present, n);
  // A column without any usable value refuses the file: the values are then
  // named as refused, never as carried.
  int unusable = 0;  // the first such column, from 1
  for (int c = 0; c < columns && unusable == 0; ++c)
    if (!fillFromNeighbours(series[c], present, stride[c])) unusable = c + 1;
  const char* action =
      unusable > 0 ? "the file is refused" : "each carried from the neighbouring record";
  in.tally().report(stderr, fileName, action);
  axes.report(fileName, action);
  if (unusable > 0) {
    std::fprintf(stderr, "FAILURE to open %s : no usable value in column %d\n",
                 shownText(fileName).c_str(), unusable);
    sampleCount = 0;
    return;
  }
  n = present;
  sampleCount = n;
  record->sampleRate = 1.0f / sampleInterval;
  record->secPerSample = sampleInterval;
  if (version2)
    for (int i = 0; i < n; ++i) dynAccel[i] *= kDynAccelFileScale;

  // Lateral = unit(dorsal x forward) (port), ventral = -dorsal.
  for (int i = 0; i < n; ++i) {
    float cross[3];
    TwMatrix::crossProd(forward[i], dorsal[i], cross);
    for (int k = 0; k < 3; ++k) {
      lateral[i][k] = -cross[k];
      ventral[i][k] = -dorsal[i][k];
    }
  }
  std::fprintf(stderr, "Frame Data Loaded %d\n", n);
  setMaxDepth(n);
  std::fprintf(stderr, "LOAD TRACK \n");
  count = n;
}

void Track::loadSpdFromSnd(const char* fileName) {
  const char* reason = nullptr;
  FILE* f = openInput(fileName, "r", &reason);
  if (f == nullptr) {
    std::fprintf(stderr, "Cannot read speed from sound file : %s\n", shownText(fileName).c_str());
    reportInputProblem(stderr, fileName, reason);
    return;
  }
  TokenReader in(f);
  // One speed (m/s) per sample; a short file leaves the rest without a value,
  // and so does a value that is not a speed (the file's own no-value marker
  // is kept as it is).
  int read = 0, valued = 0;
  for (int i = 0; i < sampleCount; ++i) {
    float v = 0.0f;
    const NumberRead r = in.readFloat(v);
    if (r == NumberRead::End) break;
    ++read;
    const bool speed = r == NumberRead::Good && v >= 0.0f && v < kMaxSpeed;
    const bool marker = r == NumberRead::Good && std::fabs(v - kNoSoundSpeed) < 1e-6f;
    if (r == NumberRead::Good && !speed && !marker) in.noteRange(v);
    if (!speed) v = kNoSoundSpeed;
    soundSpeed[i] = v;
    if (v != kNoSoundSpeed) ++valued;
  }
  std::fclose(f);
  in.tally().report(stderr, fileName, "each left without a value");
  std::fprintf(stderr, "Has Speed From Sound \n");
  std::fprintf(stderr, "%d speeds read from %s (%d of %d samples with a value)\n", read,
               shownText(fileName).c_str(), valued, sampleCount);
  if (valued == 0) std::fprintf(stderr, "%s: no usable speed\n", shownText(fileName).c_str());
}

void Track::printGis(Fixes* fixes, int n) {
  std::fprintf(stderr, "PRINT GIS \n");
  if (n > sampleCount) n = sampleCount;
  SafeFile out("Track_5sec.txt");
  FILE* f = out.stream();
  std::fprintf(f, "ID \tUTM_E \tUTM_N \tDEPTH\tHMS \tIN_DV\n");
  const double originEast = fixes != nullptr ? fixes->originEast : 0.0;    // m
  const double originNorth = fixes != nullptr ? fixes->originNorth : 0.0;  // m
  const double secPerSample = record->secPerSample;
  int row = 0;
  int lastBucket = 0;
  for (int i = 0; i < n; ++i) {
    // One row for each new 5-second bucket of the samples' times.
    const double bucketTime = i * secPerSample / 5.0;
    const int bucket = std::fabs(bucketTime) < 2.0e9 ? static_cast<int>(bucketTime) : 0;
    if (i > 0 && bucket == lastBucket) continue;
    lastBucket = bucket;
    const double t = record->tagOnHours * 3600.0 + i * secPerSample;  // s of the day
    int h = 0;
    int m = 0;
    int s = 0;
    timeConvert::clockParts(std::fabs(t) < 2.0e9 ? t : 0.0, h, m, s);
    std::fprintf(f, "%d ", row);
    std::fprintf(f, "\t%8.2lf \t%8.2lf \t%f", x[i] + originEast, y[i] + originNorth,
                 static_cast<double>(z[i]));
    std::fprintf(f, "\t%d:%d:%d \t%d \n", h, m, s, z[i] < -2.0f ? 1 : 0);
    ++row;
  }
  out.commit();
}

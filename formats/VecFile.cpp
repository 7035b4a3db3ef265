// The frame-track (.vec) reader and writer (VecFile.h).
#include "VecFile.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "InputFile.h"
#include "NumberText.h"
#include "QuantityRanges.h"
#include "RecordChecks.h"
#include "SafeFile.h"
#include "TokenReader.h"
#include "fileSize.h"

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

bool writeFrameTrackFile(const char* fileName, const FrameTrackRows& rows) {
  const int count = rows.count < 0 ? 0 : rows.count;
  const float* x = rows.x;
  const float* y = rows.y;
  const float* z = rows.z;
  const float(*forward)[3] = rows.forward;
  const float(*dorsal)[3] = rows.dorsal;
  const float* dynAccel = rows.dynAccel;
  SafeFile file(fileName);
  FILE* f = file.stream();
  std::fprintf(f, "Vers2 %f\n", rows.interval);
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

// Reads the header: the version word, the interval, the record count.
// False (after "FAILURE to open <file> : ...") when it gives no sound track:
// an interval that is not a positive number (or too small for its
// reciprocal to be a float), or a count that is not positive or larger than
// the file can hold.
bool readFrameTrackHeader(TokenReader& in, const char* fileName, long long size,
                          FrameTrackFile& file) {
  char version[32] = {};
  float interval = 0.0f;  // s per sample
  if (!in.word(version, sizeof version)) {
    std::fprintf(stderr, "FAILURE to open %s : the file is empty\n", shownText(fileName).c_str());
    return false;
  }
  const NumberRead intervalRead = in.readFloat(interval);
  file.version2 = std::strcmp(version, "Vers2") == 0;
  std::fprintf(stderr, file.version2 ? "version 2\n" : "version 1\n");
  if (intervalRead != NumberRead::Good || !(interval > 0.0f) || !std::isfinite(1.0f / interval)) {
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
    return false;
  }

  char word[32] = {};
  int n = 0;
  in.word(word, sizeof word);
  if (in.readInt(n) != NumberRead::Good) n = 0;
  if (n <= 0 || n > size / kMinFrameRowBytes) {
    std::fprintf(stderr, "FAILURE to open %s : %d records\n", shownText(fileName).c_str(), n);
    return false;
  }
  file.interval = interval;
  file.declared = n;
  return true;
}

// The columns of the rows: where each value goes, one entry in `stride`
// floats per record, and the range it must lie in.
struct FrameTrackColumns {
  explicit FrameTrackColumns(FrameTrackFile& file)
      : series{file.x.data(),        file.y.data(),           file.z.data(),
               file.forward.data(),  file.forward.data() + 1, file.forward.data() + 2,
               file.dorsal.data(),   file.dorsal.data() + 1,  file.dorsal.data() + 2,
               file.dynAccel.data(), file.northAccel.data()} {}
  float* series[11];
  static constexpr int kStride[11] = {1, 1, 1, 3, 3, 3, 3, 3, 3, 1, 1};
  // Positions (m), unit axes (a little room for the rounding of the three
  // written decimals) and accelerations (m/s^2).
  static constexpr double kAxisLimit = 1.01;
  static constexpr double kLimit[11] = {kMaxPositionMetres, kMaxPositionMetres, kMaxPositionMetres,
                                        kAxisLimit,         kAxisLimit,         kAxisLimit,
                                        kAxisLimit,         kAxisLimit,         kAxisLimit,
                                        kMaxSensorReading,  kMaxSensorReading};
};

// Reads up to file.declared rows of `columns` values: a value that is
// refused leaves its sample without a value until the repair; the file's end
// ends the rows. Rows beyond the count are not read but named. Returns the
// rows the file holds whole.
int readFrameTrackRows(TokenReader& in, const char* fileName, int columns, FrameTrackFile& file,
                       AxisLengthCheck& axes) {
  const int n = file.declared;
  FrameTrackColumns cols(file);
  const float noValue = std::nanf("");
  int present = n;
  for (int i = 0; i < n && present == n; ++i) {
    for (int c = 0; c < columns; ++c) {
      float v = 0.0f;
      const NumberRead r = in.readFloat(v);
      if (r == NumberRead::End) {
        present = i;
        break;
      }
      float& slot = cols.series[c][static_cast<long>(i) * FrameTrackColumns::kStride[c]];
      if (r == NumberRead::Good && std::fabs(v) <= FrameTrackColumns::kLimit[c]) {
        slot = v;
      } else {
        if (r == NumberRead::Good) in.noteRange(v);
        slot = noValue;
      }
    }
    if (present < n) break;
    axes.check(&file.forward[static_cast<size_t>(i) * 3], "forward", in);
    axes.check(&file.dorsal[static_cast<size_t>(i) * 3], "dorsal", in);
  }
  if (present == n) {
    // Rows beyond the count are not read; they are named with both counts
    // (the closing "End" is no row).
    const RestOfFile rest = restOfFile(in);
    const long long tokens = rest.tokens - (rest.endsWithEnd ? 1 : 0);
    reportBeyondCount(stderr, fileName, "records", n + entriesIn(tokens, columns), n);
  }
  return present;
}

// Carries refused values from the neighbouring records and reports them; a
// column without any usable value refuses the file (the values are then
// named as refused, never as carried). False when refused.
bool repairFrameTrackRows(TokenReader& in, const char* fileName, int columns, int present,
                          FrameTrackFile& file, const AxisLengthCheck& axes) {
  FrameTrackColumns cols(file);
  int unusable = 0;  // the first such column, from 1
  for (int c = 0; c < columns && unusable == 0; ++c)
    if (!fillFromNeighbours(cols.series[c], present, FrameTrackColumns::kStride[c]))
      unusable = c + 1;
  const char* action =
      unusable > 0 ? "the file is refused" : "each carried from the neighbouring record";
  in.tally().report(stderr, fileName, action);
  axes.report(fileName, action);
  if (unusable > 0) {
    std::fprintf(stderr, "FAILURE to open %s : no usable value in column %d\n",
                 shownText(fileName).c_str(), unusable);
    return false;
  }
  return true;
}

}  // namespace

FrameTrackFile readFrameTrackFile(
    const char* fileName, const std::function<void(const FrameTrackFile& header)>& accepted) {
  FrameTrackFile file;
  FILE* f = openInputReported(fileName, "r", "FAILURE to open ");
  if (f == nullptr) return file;
  const long long size = fileSize(f);
  TokenReader in(f);
  if (!readFrameTrackHeader(in, fileName, size, file)) {
    std::fclose(f);
    return file;
  }
  const size_t n = static_cast<size_t>(file.declared);
  for (std::vector<float>* s : {&file.x, &file.y, &file.z, &file.dynAccel, &file.northAccel})
    s->assign(n, 0.0f);
  file.forward.assign(3 * n, 0.0f);
  file.dorsal.assign(3 * n, 0.0f);
  if (accepted) accepted(file);

  const int columns = file.version2 ? 11 : 9;
  in.skip(columns);
  AxisLengthCheck axes;
  const int present = readFrameTrackRows(in, fileName, columns, file, axes);
  std::fclose(f);
  if (present < file.declared)
    std::fprintf(stderr, "%s: %d of %d records read (the file ends early)\n",
                 shownText(fileName).c_str(), present, file.declared);
  if (!repairFrameTrackRows(in, fileName, columns, present, file, axes)) return file;
  file.count = present;
  if (file.version2)
    for (int i = 0; i < present; ++i) file.dynAccel[static_cast<size_t>(i)] *= kDynAccelFileScale;
  return file;
}

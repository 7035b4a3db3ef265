// Readers of the plain raw layouts (RawReaders.h): the binary DTAG record
// file with its calibration file, Acousonde .MT channel files, the text
// layouts and the readers no configuration key selects. Each fills the
// channels of the record it returns.
#include <sys/types.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <string>

#include "InputFile.h"
#include "MTHeader.h"
#include "Matrix.h"
#include "QuantityRanges.h"
#include "RawChannelSink.h"
#include "RawReaders.h"
#include "RecordChecks.h"
#include "TokenReader.h"
#include "fileSize.h"

namespace {

constexpr int kHeaderWordSize = 20;   // header and calibration words: 19 characters
constexpr int kShortWordSize = 15;    // words of the three-file layout: 14 characters
constexpr int kBinaryHeaderSize = 512;  // binary DTAG header with its NUL, at most
constexpr int kDtagRecordBytes = 24;    // twelve 16-bit words
constexpr int kAcouNameSize = 30;       // Acousonde channel file name: 29 characters
constexpr int kComposeSize = 128;       // scratch for composed names

constexpr const char* kOpenFailure = "Failed to open ";
constexpr const char* kRepairAction = "each carried from its neighbour sample";
// Marks a sample that holds no usable value yet.
constexpr float kNoValue = std::numeric_limits<float>::quiet_NaN();

void reportOpenFailure(const char* name) {
  std::fprintf(stderr, "%s%s\n", kOpenFailure, shownText(name).c_str());
}

// Opens name with mode; reports the failure and its reason and gives nullptr
// when it cannot.
FILE* openReported(const char* name, const char* mode) {
  return openInputReported(name, mode, kOpenFailure);
}

// The seven motion and depth channels of a raw record: the RawRecord member, its
// name in messages and the range of its quantity (accelerometer in g,
// magnetometer in field units, depth in m positive down).
struct MotionChannel {
  float* RawRecord::*data;
  const char* what;
  double lo, hi;
};
enum { kAccX, kAccY, kAccZ, kMagX, kMagY, kMagZ, kDepth, kMotionChannelCount };
constexpr MotionChannel kMotionChannels[kMotionChannelCount] = {
    {&RawRecord::accX, "accelerometer x", -kMaxSensorReading, kMaxSensorReading},
    {&RawRecord::accY, "accelerometer y", -kMaxSensorReading, kMaxSensorReading},
    {&RawRecord::accZ, "accelerometer z", -kMaxSensorReading, kMaxSensorReading},
    {&RawRecord::magX, "magnetometer x", -kMaxSensorReading, kMaxSensorReading},
    {&RawRecord::magY, "magnetometer y", -kMaxSensorReading, kMaxSensorReading},
    {&RawRecord::magZ, "magnetometer z", -kMaxSensorReading, kMaxSensorReading},
    {&RawRecord::depth, "depth", kMinDepthMetres, kMaxDepthMetres}};

// Channel c (kAccX ... kDepth) of rec.
float*& motionChannel(RawRecord& rec, int c) {
  return rec.*kMotionChannels[c].data;
}

// One column of a text layout: where its values go (the channel's sink, or
// the channel's array for the readers that keep full-rate channels), the
// range of the quantity (before the sign is applied) and the sign it is
// stored with.
struct Column {
  RawChannelSink* sink;
  float* data;
  double lo, hi;
  float sign;
};

// The column filling channel c (kAccX ... kDepth) of rec, into the sink when
// one is given, else into the channel's array.
Column column(RawRecord& rec, int c, RawChannelSink* sink, float sign = 1.0f) {
  return {sink, sink ? nullptr : motionChannel(rec, c), kMotionChannels[c].lo,
          kMotionChannels[c].hi, sign};
}

constexpr int kRowsPerBlock = 1024;  // text rows converted before they are handed on

// Reads up to n rows of one value per column (at most 7 columns) and hands
// rows 0 ... n - 1 on to the columns' sinks or arrays, a block of rows at a
// time; a row the file does not hold whole is not handed on. A bad token or a
// value outside its range leaves the sample without a value (NaN) and is
// noted. Returns the rows the file holds whole.
int readRows(TokenReader& in, const Column* cols, int columns, int n) {
  float block[kMotionChannelCount][kRowsPerBlock];
  int done = 0;
  while (done < n) {
    const int want = (n - done) < kRowsPerBlock ? (n - done) : kRowsPerBlock;
    int rows = want;
    for (int i = 0; i < want && rows == want; ++i) {
      for (int c = 0; c < columns; ++c) {
        float v = 0.0f;
        block[c][i] = kNoValue;
        const NumberRead r = in.readFloat(v);
        if (r == NumberRead::End) {
          rows = i;
          break;
        }
        if (r != NumberRead::Good) continue;
        if (v >= cols[c].lo && v <= cols[c].hi) {
          block[c][i] = cols[c].sign * v;
        } else {
          in.noteRange(v);
        }
      }
    }
    for (int c = 0; c < columns; ++c) {
      if (cols[c].sink) {
        cols[c].sink->push(block[c], rows);
      } else {
        std::memcpy(cols[c].data + done, block[c], static_cast<size_t>(rows) * sizeof(float));
      }
    }
    done += rows;
    if (rows < want) break;
  }
  return done;
}

// The sinks of the seven motion and depth channels of one record, each
// decimating by k and told to expect `expected` values.
struct MotionSinks {
  std::unique_ptr<RawChannelSink> sink[kMotionChannelCount];
  MotionSinks(int k, int expected) {
    for (auto& s : sink) s.reset(new RawChannelSink(k, expected));
  }
  RawChannelSink* operator[](int c) { return sink[c].get(); }
};

// Reports what the tally holds and repairs the first n samples of the seven
// motion and depth channels. False (with a message) when a channel holds no
// usable value at all: the record is refused.
bool repairMotionChannels(RawRecord& rec, int n, const char* fileName, const BadValueTally& tally,
                          const char* place) {
  if (n == 0) {
    tally.report(stderr, fileName, "the record is refused", place);
    std::fprintf(stderr, "%s: no usable sample; the record is refused\n", shownText(fileName).c_str());
    return false;
  }
  // A channel without one usable value refuses the record: the tally is then
  // reported as refused, never as repaired (the record is released, so the
  // channels repaired before it do not matter).
  for (const MotionChannel& c : kMotionChannels) {
    if (!fillFromNeighbours(rec.*c.data, n)) {
      tally.report(stderr, fileName, "the record is refused", place);
      std::fprintf(stderr, "%s: no usable %s value; the record is refused\n",
                   shownText(fileName).c_str(), c.what);
      return false;
    }
  }
  tally.report(stderr, fileName, kRepairAction, place);
  return true;
}

// Reports a text file that ends before its declared count.
void reportShortFile(const char* fileName, int present, int declared) {
  if (present < declared)
    std::fprintf(stderr, "%s: %d of %d samples read (the file ends early)\n",
                 shownText(fileName).c_str(), present,
                 declared);
}

// Names the entries of `perEntry` values a text file holds beyond its
// declared count, read from where its reader stopped; only when the reader
// took all the n entries it asked for (otherwise the file ended first).
void reportEntriesBeyond(TokenReader& in, const char* fileName, const char* what, int perEntry,
                         int present, int n, int declared) {
  if (present != n) return;
  reportBeyondCount(stderr, fileName, what, present + entriesIn(restOfFile(in).tokens, perEntry),
                    declared);
}

// Replaces a channel by a fresh zeroed array of n floats.
void freshChannel(float*& channel, int n) {
  delete[] channel;
  channel = new float[n > 0 ? n : 0]();
}

// Replaces a channel by a fresh array of n samples without a value.
void unreadChannel(float*& channel, int n) {
  delete[] channel;
  channel = new float[n > 0 ? n : 0];
  for (int i = 0; i < n; ++i) channel[i] = kNoValue;
}

void releaseChannel(float*& channel) {
  delete[] channel;
  channel = nullptr;
}

// Gives the seven motion and depth channels accX ... magZ, depth
// fresh arrays of n samples each, zeroed or without values. Kept out of line
// like decimateMotionChannels: inlined into a text loader, these loops cost
// its number-reading loop registers (about 1 % more instructions per row).
[[gnu::noinline]] void freshMotionChannels(RawRecord& rec, int n, bool unread = false) {
  for (const MotionChannel& c : kMotionChannels)
    unread ? unreadChannel(rec.*c.data, n) : freshChannel(rec.*c.data, n);
}

// Ends the seven motion and depth channels after their first n values: reports
// what the tally holds and gives the channels their decimated values (the
// earlier arrays released). A channel without one usable value refuses the
// record (with a message; the tally is then reported as refused): the
// channels are released and -1 returned. Otherwise returns the decimated
// count (the same for every channel; 0, with the channels released, for a
// record too short for one decimated sample).
int finishMotionChannels(RawRecord& rec, MotionSinks& sinks, int n, const char* fileName,
                         const BadValueTally& tally, const char* place) {
  float* out[kMotionChannelCount] = {};
  int m = 0;
  int refused = -1;  // the channel that refuses the record
  if (n > 0) {
    for (int c = 0; c < kMotionChannelCount && refused < 0; ++c) {
      m = sinks[c]->finish(n, out[c]);
      if (m < 0) refused = c;
    }
  }
  if (n <= 0 || refused >= 0) {
    for (float* o : out) delete[] o;
    tally.report(stderr, fileName, "the record is refused", place);
    if (refused < 0) {
      std::fprintf(stderr, "%s: no usable sample; the record is refused\n", shownText(fileName).c_str());
    } else {
      std::fprintf(stderr, "%s: no usable %s value; the record is refused\n",
                   shownText(fileName).c_str(),
                   kMotionChannels[refused].what);
    }
    for (const MotionChannel& c : kMotionChannels) releaseChannel(rec.*c.data);
    return -1;
  }
  tally.report(stderr, fileName, kRepairAction, place);
  for (int c = 0; c < kMotionChannelCount; ++c) {
    delete[] motionChannel(rec, c);
    motionChannel(rec, c) = out[c];
  }
  return m;
}

// Hamming-window decimation of the first n samples by k; a record too short
// for one output, or a factor below 1, leaves 0 samples.
int decimate(float*& channel, int n, int k) {
  if (k < 1 || n < 2 * k) {
    releaseChannel(channel);
    return 0;
  }
  const int m = TwMatrix::reduceVec(k, channel, n);
  return m > 0 ? m : 0;
}

// Decimates the first n samples of the seven motion and depth channels by k;
// returns the decimated count (the same for every channel).
[[gnu::noinline]] int decimateMotionChannels(RawRecord& rec, int n, int k) {
  int m = 0;
  for (const MotionChannel& c : kMotionChannels) m = decimate(rec.*c.data, n, k);
  return m;
}

// A word read into a bounded buffer, with a warning when it was cut.
bool readWord(TokenReader& in, char* out, int size) {
  bool cut = false;
  if (!in.word(out, size, &cut)) {
    out[0] = '\0';
    return false;
  }
  if (cut) std::fprintf(stderr, "LONG WORD CUT TO %s\n", shownText(out).c_str());
  return true;
}

// Whether the word read where a group of calibration values begins was a
// token too many of the group before: the first value of the group is not a
// number (`token`, the reason `why`) and either the word is a number or the
// token names the group itself ("mag" for the magnetometer values).
bool strayBeforeValues(const char* word, const char* token, NumberCheck why, const char* group) {
  if (why != NumberCheck::NotANumber) return false;
  double v = 0.0;
  if (parseNumberText(word, v) != NumberCheck::NotANumber) return true;
  const size_t n = std::strlen(token);
  if (n < 3 || n > std::strlen(group)) return false;
  for (size_t i = 0; i < n; ++i) {
    if (std::tolower(static_cast<unsigned char>(token[i])) != group[i]) return false;
  }
  return true;
}

// Bounded copy of the token [b, e) into out.
void copyToken(const char* b, const char* e, char* out, int size) {
  int n = static_cast<int>(e - b);
  if (n > size - 1) {
    n = size - 1;
  }
  std::memcpy(out, b, static_cast<size_t>(n));
  out[n] = '\0';
}

inline short le16(const unsigned char* p) {
  return static_cast<short>(static_cast<unsigned short>(p[0] | (p[1] << 8)));
}

// Composes "base + suffix" into out; false when it does not fit `limit`
// characters.
bool composeName(char* out, int outSize, int limit, const char* fmt, const char* base, int number) {
  const int n = std::snprintf(out, static_cast<size_t>(outSize), fmt, base, number);
  return n >= 0 && n <= limit && n < outSize;
}

// Text rows of depth, magnetometer x y z, accelerometer x y z. Bounds the row
// count n read from a file of `bytes` bytes (seven numbers per row, each at
// least one character and a separator), reads the rows the file holds and
// repairs their bad values. With `decimateBy` (the factor k >= 0) the rows go
// through the channels' sinks and the decimated count is returned; without,
// the channels keep every row and the rows loaded are returned. 0 for a
// refused file.
int readDepthMagAccRows(RawRecord& rec, TokenReader& in, int n, long long bytes,
                        const char* fileName, const int* decimateBy = nullptr,
                        const char* beyondWhat = nullptr) {
  const int declared = n;
  n = countThatFits(n, bytes, 14, LastEntry::Separated, stderr);
  std::unique_ptr<MotionSinks> sinks;
  if (decimateBy) {
    sinks.reset(new MotionSinks(*decimateBy, n));
  } else {
    freshMotionChannels(rec, n, true);
  }
  const auto col = [&](int c) { return column(rec, c, sinks ? (*sinks)[c] : nullptr); };
  const Column cols[7] = {col(kDepth), col(kMagX), col(kMagY), col(kMagZ),
                          col(kAccX),  col(kAccY), col(kAccZ)};
  const int present = readRows(in, cols, 7, n);
  reportShortFile(fileName, present, declared);
  if (beyondWhat) reportEntriesBeyond(in, fileName, beyondWhat, 7, present, n, declared);
  if (sinks) {
    const int m = finishMotionChannels(rec, *sinks, present, fileName, in.tally(), "line");
    return m > 0 ? m : 0;
  }
  return repairMotionChannels(rec, present, fileName, in.tally(), "line") ? present : 0;
}

// The count that heads a text layout; a token that is not a whole number is
// reported and gives 0 (the file is refused).
int readCount(TokenReader& in, const char* fileName) {
  int n = 0;
  const NumberRead r = in.readInt(n);
  if (r == NumberRead::Good) return n;
  if (r == NumberRead::End) {
    std::fprintf(stderr, "%s: no sample count (the file is empty)\n", shownText(fileName).c_str());
  } else {
    std::fprintf(stderr, "%s: the sample count \"%s\" is %s\n", shownText(fileName).c_str(),
                 in.tally().firstToken(),
                 numberCheckText(in.tally().firstReason()));
  }
  return 0;
}

}  // namespace

// ---- binary DTAG -------------------------------------------------------------

bool readDtagCalibration(const char* fileName, DtagCalibration& cal) {
  FILE* f = openReported(fileName, "r");
  if (!f) return false;
  const std::string shown = shownText(fileName);
  TokenReader in(f);
  char word[kHeaderWordSize];
  // Every token the record needs, in the file's order, with the sensor whose
  // values it belongs to: value nullptr for a word that is read and ignored.
  static const char* const kAxes[3] = {"x", "y", "z"};
  struct Token {
    float* value;
    const char* sensor;
    int axis;          // -1: none
    const char* what;  // gain, offset, c2 ...
  };
  constexpr const char* kAcc = "accelerometer";
  constexpr const char* kMag = "magnetometer";
  constexpr const char* kDepth = "depth";
  const Token tokens[] = {
      {nullptr, kAcc, -1, nullptr},         {nullptr, kAcc, -1, nullptr},
      {&cal.accCal[0][0], kAcc, 0, "gain"},     {&cal.accCal[0][1], kAcc, 0, "offset"},
      {&cal.accCal[1][0], kAcc, 1, "gain"},     {&cal.accCal[1][1], kAcc, 1, "offset"},
      {&cal.accCal[2][0], kAcc, 2, "gain"},     {&cal.accCal[2][1], kAcc, 2, "offset"},
      {nullptr, kMag, -1, nullptr},
      {&cal.magCal[0][0], kMag, 0, "gain"},     {&cal.magCal[0][1], kMag, 0, "offset"},
      {&cal.magCal[1][0], kMag, 1, "gain"},     {&cal.magCal[1][1], kMag, 1, "offset"},
      {&cal.magCal[2][0], kMag, 2, "gain"},     {&cal.magCal[2][1], kMag, 2, "offset"},
      {nullptr, kDepth, -1, nullptr},
      {&cal.pressCoef[0], kDepth, -1, "coefficient c2"},
      {&cal.pressCoef[1], kDepth, -1, "coefficient c1"},
      {&cal.pressCoef[2], kDepth, -1, "coefficient c0"}};
  constexpr int nTokens = sizeof tokens / sizeof tokens[0];

  // The values are taken only when every one of them is there and finite.
  float values[nTokens] = {};
  bool complete = true;
  long wordLine = 0;  // line of the last word read
  for (int i = 0; i < nTokens && complete; ++i) {
    const Token& t = tokens[i];
    if (t.value == nullptr) {
      complete = readWord(in, word, sizeof word);
      wordLine = in.line();
      if (!complete)
        std::fprintf(stderr, "%s: the file ends before the %s values\n", shown.c_str(), t.sensor);
      continue;
    }
    const NumberRead r = in.readFloat(values[i]);
    if (r == NumberRead::Good) continue;
    complete = false;
    const char* axis = t.axis >= 0 ? kAxes[t.axis] : "";
    if (r == NumberRead::End) {
      std::fprintf(stderr, "%s: %s %s%s%s is missing\n", shown.c_str(), t.sensor, axis,
                   t.axis >= 0 ? " " : "", t.what);
    } else if (tokens[i - 1].value == nullptr &&
               strayBeforeValues(word, in.tally().firstToken(), in.tally().firstReason(),
                                 t.sensor)) {
      // The word of this group was a token too many of the group before (a
      // number, or a word followed by this group's own name): name that one.
      std::fprintf(stderr, "%s: unexpected token \"%s\" at line %ld, before the %s values\n",
                   shown.c_str(), shownText(word).c_str(), wordLine, t.sensor);
    } else {
      std::fprintf(stderr, "%s: %s %s%s%s at line %ld is %s (\"%s\")\n", shown.c_str(), t.sensor, axis,
                   t.axis >= 0 ? " " : "", t.what, in.tally().firstLine(),
                   numberCheckText(in.tally().firstReason()), in.tally().firstToken());
    }
  }
  if (complete) {
    // Nothing may follow the last coefficient: a token there means a token
    // too many somewhere, and the values read may be shifted.
    const char* b = nullptr;
    const char* e = nullptr;
    if (in.next(b, e)) {
      std::fprintf(stderr,
                   "%s: unexpected token \"%s\" at line %ld, after the depth coefficients\n",
                   shown.c_str(), shownText(b, e, BadValueTally::kTokenChars).c_str(), in.line());
      complete = false;
    }
  }
  std::fclose(f);
  if (!complete) {
    std::fprintf(stderr, "%s: calibration refused; the record is not loaded\n", shown.c_str());
    return false;
  }
  for (int i = 0; i < nTokens; ++i)
    if (tokens[i].value != nullptr) *tokens[i].value = values[i];
  std::fprintf(stderr, "DEP  %g\n", cal.pressCoef[0]);
  return true;
}

namespace {

// The text header of a binary DTAG record file: its text (commas made
// blanks), its length without the NUL, the first word and the tag number.
struct DtagHeader {
  char text[kBinaryHeaderSize + 1] = {};
  int length = 0;
  char word[kHeaderWordSize] = {};
  int tagNumber = -1;
};

// Reads the header of f, which runs to its NUL within the first 512 bytes;
// false (with the line saying why) when f is not a tag record.
bool readDtagHeader(FILE* f, const char* fileName, DtagHeader& h) {
  char* const header = h.text;
  const size_t got = std::fread(header, 1, kBinaryHeaderSize, f);
  const void* nul = std::memchr(header, '\0', got);
  if (!nul) {
    std::fprintf(stderr, "NO HEADER END WITHIN %d BYTES\n", kBinaryHeaderSize);
    std::fprintf(stderr, "%s is not a tag record: no text header ended by a NUL byte\n",
                 shownText(fileName).c_str());
    return false;
  }
  h.length = static_cast<int>(static_cast<const char*>(nul) - header);  // without the NUL
  for (int i = 0; i < h.length; ++i)
    if (header[i] == ',') header[i] = ' ';

  // First token a word, second the tag number (also read as the start time).
  const char* tokens[2][2] = {{nullptr, nullptr}, {nullptr, nullptr}};
  int found = 0;
  for (const char* p = header; *p && found < 2;) {
    while (*p && std::strchr(" \t\r\n\v\f", *p)) ++p;
    if (!*p) break;
    const char* b = p;
    while (*p && !std::strchr(" \t\r\n\v\f", *p)) ++p;
    tokens[found][0] = b;
    tokens[found][1] = p;
    ++found;
  }
  if (found > 0) {
    copyToken(tokens[0][0], tokens[0][1], h.word, sizeof h.word);
    if (tokens[0][1] - tokens[0][0] > kHeaderWordSize - 1)
      std::fprintf(stderr, "LONG WORD CUT TO %s\n", shownText(h.word).c_str());
  }
  // The tag number: a whole number, 0 or more, as the second header token.
  int number = -1;
  if (found < 2 || parseNumberToken(tokens[1][0], tokens[1][1], number) != NumberCheck::Good ||
      number < 0) {
    std::fprintf(stderr, "%s is not a tag record: its header has no tag number\n",
                 shownText(fileName).c_str());
    return false;
  }
  h.tagNumber = number;
  return true;
}

// The sinks a binary DTAG record's channels stream into: the seven motion
// and depth channels with a tally each (taken together in channel order for
// the report) and the temperature.
struct DtagSinks {
  DtagSinks(int k, int n) : motion(k, n), temp(k, n) {}
  MotionSinks motion;
  RawChannelSink temp;
  BadValueTally tallies[kMotionChannelCount];
};

// Converts the n records of f from `offset` on with the calibration and
// hands them to the sinks block by block; records the file no longer holds
// (it shrank while read) read as 0. Closes f.
void streamDtagRecords(FILE* f, long long offset, int n, const DtagCalibration& cal,
                       DtagSinks& sinks) {
  float accGain[3], accOff[3], magGain[3], magOff[3];
  for (int c = 0; c < 3; ++c) {
    accGain[c] = cal.accCal[c][0];
    accOff[c] = cal.accCal[c][1];
    magGain[c] = cal.magCal[c][0] / 53.0f;
    magOff[c] = cal.magCal[c][1] / 53.0f;
  }
  const double c2 = cal.pressCoef[0], c1 = cal.pressCoef[1], c0 = cal.pressCoef[2];

  constexpr int kChunk = 8192;  // records per block read
  float* values = new float[static_cast<size_t>(kChunk) * (kMotionChannelCount + 1)];
  float* channel[kMotionChannelCount + 1];
  for (int c = 0; c <= kMotionChannelCount; ++c)
    channel[c] = values + static_cast<size_t>(c) * kChunk;
  float* const tempValues = channel[kMotionChannelCount];
  // Readings outside their quantity's range lose their value; each is noted
  // with its record number (from 1). Then the block goes to the sinks.
  const auto handOn = [&](int first, int count) {
    for (int c = 0; c < kMotionChannelCount; ++c) {
      float* v = channel[c];
      const double lo = kMotionChannels[c].lo, hi = kMotionChannels[c].hi;
      for (int r = 0; r < count; ++r) {
        if (!(v[r] >= lo && v[r] <= hi)) {
          sinks.tallies[c].noteRange(first + r + 1, v[r]);
          v[r] = kNoValue;
        }
      }
      sinks.motion[c]->push(v, count);
    }
    sinks.temp.push(tempValues, count);
  };

  int done = 0;
  if (fseeko(f, static_cast<off_t>(offset), SEEK_SET) == 0) {
    unsigned char* block = new unsigned char[static_cast<size_t>(kChunk) * kDtagRecordBytes];
    while (done < n) {
      const int want = (n - done) < kChunk ? (n - done) : kChunk;
      const size_t read = std::fread(block, kDtagRecordBytes, static_cast<size_t>(want), f);
      for (size_t r = 0; r < read; ++r) {
        const unsigned char* w = block + r * kDtagRecordBytes;
        for (int c = 0; c < 3; ++c) {
          channel[kAccX + c][r] = accGain[c] * le16(w + 2 * c) / 32768.0f + accOff[c];
          channel[kMagX + c][r] = magGain[c] * le16(w + 6 + 2 * c) / 32768.0f + magOff[c];
        }
        const double p = le16(w + 12) / 32768.0;
        channel[kDepth][r] = static_cast<float>(c2 * p * p + c1 * p + c0);
        tempValues[r] = le16(w + 14) * 125.0f / 32768.0f + 75.0f;
      }
      handOn(done, static_cast<int>(read));
      done += static_cast<int>(read);
      if (read < static_cast<size_t>(want)) break;  // the file shrank
    }
    delete[] block;
  }
  std::fclose(f);
  // Records the file no longer holds read as 0.
  while (done < n) {
    const int count = (n - done) < kChunk ? (n - done) : kChunk;
    std::fill(values, values + static_cast<size_t>(kChunk) * (kMotionChannelCount + 1), 0.0f);
    handOn(done, count);
    done += count;
  }
  delete[] values;
}

}  // namespace

RawRecord readBinaryDtag(const RawReadRequest& request) {
  const char* fileName = request.name;
  RawRecord rec;
  std::fprintf(stderr, "LOADING BINARY RAW DTAG \n");
  FILE* f = openReported(fileName, "rb");
  if (!f) return rec;
  const long long length = fileSize(f);
  std::fprintf(stderr, "FILE LEN %lld\n", length);

  DtagHeader h;
  if (!readDtagHeader(f, fileName, h)) {
    std::fclose(f);
    return rec;
  }
  rec.tagNumber = h.tagNumber;
  std::fprintf(stderr, "TAG %s %d\n", shownText(h.word).c_str(), rec.tagNumber);

  char calName[kComposeSize];
  std::snprintf(calName, sizeof calName, "DTAG%d.txt", rec.tagNumber);
  std::fprintf(stderr, "CALFILE %s\n", calName);
  if (!readDtagCalibration(calName, rec.calibration)) {
    std::fclose(f);
    return rec;
  }
  rec.startTime = rec.tagNumber;  // the same second token, read as a double
  std::fprintf(stderr, "Start Time%g\n", rec.startTime);

  long long records = (length - (h.length + 1)) / kDtagRecordBytes;
  if (records < 0) records = 0;
  if (records > INT_MAX) records = INT_MAX;
  rec.recordCount = static_cast<int>(records);
  std::fprintf(stderr, "NREC  %d\n", rec.recordCount);
  // Bytes after the last whole record (a file cut mid-record, or something
  // appended) are not read; said, so that the cut is seen.
  const long long tail = length - (h.length + 1) - records * kDtagRecordBytes;
  if (records > 0 && tail > 0)
    std::fprintf(stderr, "%s: %lld byte%s after the last whole record of %d bytes not read\n",
                 shownText(fileName).c_str(), tail, tail == 1 ? "" : "s", kDtagRecordBytes);
  std::fprintf(stderr, "Header %s\n\n", shownText(h.text).c_str());

  // Each channel is checked, repaired and decimated block by block.
  const int n = rec.recordCount;
  DtagSinks sinks(request.rawSmooth, n);
  streamDtagRecords(f, h.length + 1, n, rec.calibration, sinks);

  BadValueTally tally;
  for (const BadValueTally& t : sinks.tallies) tally.add(t);
  const int m = finishMotionChannels(rec, sinks.motion, n, fileName, tally, "record");
  float* decimatedTemp = nullptr;
  const int mTemp = sinks.temp.finish(n, decimatedTemp);
  if (m < 0) {
    delete[] decimatedTemp;
    return rec;
  }
  rec.temp = decimatedTemp;
  rec.count = mTemp > 0 ? mTemp : 0;
  return rec;
}

// ---- Acousonde .MT ------------------------------------------------------------

namespace {

// Reads one Acousonde .MT channel file: shows its header, then hands its
// samples on converted, a block at a time: begin(n) once the sample count n is
// known, take(values, count, first) for the samples first ... first + count - 1.
// Samples the file no longer holds (it shrank while read) are handed on as 0.
// Returns the sample count; 0 when the file, its header or its conversion is
// refused.
template <typename Begin, typename Take>
int readMTChannel(const char* fileName, Begin begin, Take take) {
  FILE* f = openReported(fileName, "rb");
  if (!f) return 0;
  const long long length = fileSize(f);
  long long samples = (length - MTHeader::kSize) / 2;
  if (samples < 0) samples = 0;
  if (samples > INT_MAX) samples = INT_MAX;
  const int n = static_cast<int>(samples);
  std::fprintf(stderr, "FLEN %d\n", n);
  begin(n);

  MTHeader h;
  if (!h.read(f)) {
    // Shorter than its header: nothing to convert.
    std::fprintf(stderr, "NO HEADER : %s is shorter than its %d-byte header\n",
                 shownText(fileName).c_str(), MTHeader::kSize);
    std::fclose(f);
    return 0;
  }
  // The header's own text, shown safely (a damaged header holds any bytes).
  const auto text = [&h](int offset) { return shownText(h.textFrom(offset)); };
  const char sign = h.signMarker ? h.signMarker : ' ';
  std::fprintf(stderr, "SIG %s\n", shownText(&sign, &sign + 1).c_str());
  if (h.isSigned()) std::fprintf(stderr, "signed \n");
  std::fprintf(stderr, "REC %s\n", text(222).c_str());
  std::fprintf(stderr, "Mon Day Yr %s:%s:%s\n", text(104).c_str(), text(107).c_str(),
               text(110).c_str());
  std::fprintf(stderr, "Hour Min Sec %s:%s:%s\n", text(115).c_str(), text(118).c_str(),
               text(121).c_str());
  std::fprintf(stderr, "ABBREV %s\n", text(11).c_str());
  std::fprintf(stderr, "PERIOD %s %g\n", text(128).c_str(), h.period);
  std::fprintf(stderr, "CAL MAX %s %g\n", text(167).c_str(), h.calMax);
  std::fprintf(stderr, "CAL MIN %s %g\n\n", text(152).c_str(), h.calMin);
  std::fprintf(stderr, "BITS %d\n", h.bits);
  if (const char* problem = h.conversionProblem()) {
    std::fprintf(stderr, "%s: header %s; the channel is refused\n", shownText(fileName).c_str(),
                 problem);
    std::fclose(f);
    return 0;
  }
  const double scale = h.scale();
  std::fprintf(stderr, "Scale %g\n", scale);

  constexpr int kChunk = 65536;  // samples per block read
  unsigned char* block = new unsigned char[static_cast<size_t>(kChunk) * 2];
  float* values = new float[kChunk];
  int done = 0;
  bool shrank = false;
  while (done < n) {
    const int want = (n - done) < kChunk ? (n - done) : kChunk;
    size_t read = 0;
    if (!shrank) read = std::fread(block, 2, static_cast<size_t>(want), f);
    for (size_t r = 0; r < read; ++r) {
      const unsigned short word = static_cast<unsigned short>(block[2 * r] | (block[2 * r + 1] << 8));
      values[r] = h.value(word, scale);
    }
    if (read < static_cast<size_t>(want)) {
      shrank = true;
      std::fill(values + read, values + want, 0.0f);
    }
    take(values, want, done);
    done += want;
  }
  delete[] values;
  delete[] block;
  std::fclose(f);
  return n;
}

}  // namespace

std::vector<float> readMTFile(const char* fileName) {
  std::vector<float> channel;
  const int n = readMTChannel(
      fileName, [&channel](int n) { channel.assign(static_cast<size_t>(n), 0.0f); },
      [&channel](const float* v, int count, int first) {
        std::memcpy(channel.data() + first, v, static_cast<size_t>(count) * sizeof(float));
      });
  channel.resize(static_cast<size_t>(n));
  return channel;
}

RawRecord readAcousonde(const RawReadRequest& request) {
  const char* baseName = request.name;
  const int fileNumber = request.fileNumber;
  RawRecord rec;
  // The channel file letters, in the order of kMotionChannels.
  const char letters[kMotionChannelCount] = {'I', 'J', 'K', 'X', 'Y', 'Z', 'P'};
  char names[kMotionChannelCount][kComposeSize];
  for (int c = 0; c < kMotionChannelCount; ++c) {
    char fmt[16];
    std::snprintf(fmt, sizeof fmt, "%%s%c0000%%d.MT", letters[c]);
    // The channel file names must fit their 29-character buffer.
    if (!composeName(names[c], kComposeSize, kAcouNameSize - 1, fmt, baseName, fileNumber)) {
      reportOpenFailure(names[c]);
      return rec;
    }
  }
  std::fprintf(stderr, "FILE %s\n", shownText(baseName).c_str());

  // Each channel file has its own length, its own sink and its own tally.
  // Readings outside their quantity's range lose their value and are noted
  // with their sample number (from 1).
  const int k = request.rawSmooth;
  std::unique_ptr<RawChannelSink> sinks[kMotionChannelCount];
  BadValueTally tallies[kMotionChannelCount];
  int n[kMotionChannelCount] = {};
  for (int c = 0; c < kMotionChannelCount; ++c) {
    FILE* probe = openReported(names[c], "rb");
    if (!probe) return rec;
    std::fclose(probe);
    RawChannelSink* sink = nullptr;
    BadValueTally& tally = tallies[c];
    const double lo = kMotionChannels[c].lo, hi = kMotionChannels[c].hi;
    n[c] = readMTChannel(
        names[c],
        [&](int expected) {
          sinks[c].reset(new RawChannelSink(k, expected));
          sink = sinks[c].get();
        },
        [&](const float* v, int count, int first) {
          float checked[1024];
          for (int b = 0; b < count; b += 1024) {
            const int len = count - b < 1024 ? count - b : 1024;
            for (int r = 0; r < len; ++r) {
              checked[r] = v[b + r];
              if (!(checked[r] >= lo && checked[r] <= hi)) {
                tally.noteRange(first + b + r + 1, checked[r]);
                checked[r] = kNoValue;
              }
            }
            sink->push(checked, len);
          }
        });
  }
  const int nZ = n[kMagZ], nP = n[kDepth];
  std::fprintf(stderr, "N RECS 1 %d\n", nZ);
  std::fprintf(stderr, "N RECS 2 %d\n", nP);

  // A channel without samples or without any usable one refuses the record.
  for (int c = 0; c < kMotionChannelCount; ++c) {
    tallies[c].report(stderr, names[c], kRepairAction, "sample");
    if (n[c] == 0 || sinks[c]->firstUsable() < 0) {
      std::fprintf(stderr, "%s: no usable sample; the record is refused\n",
                   shownText(names[c]).c_str());
      return rec;
    }
  }

  // Each channel is decimated with its own length; the record keeps the
  // shortest result, so no later step reads past any channel.
  const auto decimated = [&](int c) {
    float*& channel = motionChannel(rec, c);
    delete[] channel;
    const int m = sinks[c]->finish(n[c], channel);
    return m > 0 ? m : 0;
  };
  const int lenP = decimated(kDepth);
  std::fprintf(stderr, "len press %d\n", lenP);
  int shortest = lenP;
  for (int c = kAccX; c <= kMagZ; ++c) {
    const int len = decimated(c);
    if (c == kAccX) std::fprintf(stderr, "len rest %d\n", len);
    if (len < shortest) shortest = len;
  }
  rec.count = shortest;
  // J and Y are negated after decimation.
  for (int i = 0; i < rec.count; ++i) {
    rec.accY[i] = -rec.accY[i];
    rec.magY[i] = -rec.magY[i];
  }
  return rec;
}

// ---- text layouts -------------------------------------------------------------

RawRecord readAsciiAmd(const RawReadRequest& request) {
  const char* fileName = request.name;
  RawRecord rec;
  FILE* f = openReported(fileName, "r");
  if (!f) return rec;
  const long long bytes = fileSize(f);
  TokenReader in(f);
  const int declared = readCount(in, fileName);
  // Seven numbers per sample, each at least one character and a separator.
  const int n = countThatFits(declared, bytes, 14, LastEntry::Separated, stderr);
  // Three blocks, each channel's values together: the samples held are those
  // the shortest block holds.
  MotionSinks sinks(request.rawSmooth, n);
  const auto col = [&](int c) { return column(rec, c, sinks[c]); };
  const Column acc[3] = {col(kAccX), col(kAccY), col(kAccZ)};
  const Column mag[3] = {col(kMagX), col(kMagY), col(kMagZ)};
  const Column dep[1] = {col(kDepth)};
  int present = readRows(in, acc, 3, n);
  if (present == n) present = readRows(in, mag, 3, n);
  if (present == n) present = readRows(in, dep, 1, n);
  reportShortFile(fileName, present, declared);
  reportEntriesBeyond(in, fileName, "samples", 7, present, n, declared);
  std::fclose(f);
  const int count = finishMotionChannels(rec, sinks, present, fileName, in.tally(), "line");
  rec.count = count < 0 ? 0 : count;
  std::fprintf(stderr, "LEN %d\n", rec.count);
  return rec;
}

RawRecord readAsciiDma(const RawReadRequest& request) {
  const char* fileName = request.name;
  RawRecord rec;
  FILE* f = openReported(fileName, "r");
  if (!f) return rec;
  const long long bytes = fileSize(f);
  TokenReader in(f);
  char word[kHeaderWordSize] = {};
  readWord(in, word, sizeof word);
  int n = readCount(in, fileName);
  std::fprintf(stderr, "%s %d\n", shownText(word).c_str(), n);
  in.skip(7);
  rec.count = readDepthMagAccRows(rec, in, n, bytes, fileName, &request.rawSmooth, "rows");
  std::fclose(f);
  std::fprintf(stderr, "Raw Smooth %d\n", request.rawSmooth);
  std::fprintf(stderr, "LEN %d\n", rec.count);
  return rec;
}

RawRecord readAscii3Files(const RawReadRequest& request) {
  const char* baseName = request.name;
  RawRecord rec;
  // Each file fills `columns` channels from `first`, rows of at least
  // `rowBytes` bytes (one character and a separator per number).
  const struct {
    const char* suffix;
    int first, columns, rowBytes;
  } files[3] = {{"_acc.txt", kAccX, 3, 6}, {"_mag.txt", kMagX, 3, 6}, {"_pres.txt", kDepth, 1, 2}};
  // Triples are stored as (-x, y, -z).
  const float tripleSign[3] = {-1.0f, 1.0f, -1.0f};
  int present[3] = {0, 0, 0};
  int nA = 0;
  bool usable = true;
  std::unique_ptr<MotionSinks> sinks;
  for (int file = 0; file < 3 && usable; ++file) {
    const int first = files[file].first, columns = files[file].columns;
    char name[kComposeSize];
    const int len = std::snprintf(name, sizeof name, "%s%s", baseName, files[file].suffix);
    std::fprintf(stderr, "LOAD %s\n", shownText(name).c_str());
    if (len <= 0 || len >= static_cast<int>(sizeof name)) {
      reportOpenFailure(name);
      return rec;
    }
    FILE* f = openReported(name, "r");
    if (!f) return rec;
    const long long bytes = fileSize(f);
    TokenReader in(f);
    char word[kShortWordSize];
    readWord(in, word, sizeof word);
    const int declared = readCount(in, name);
    // The channels are sized by the accelerometer count; never more samples
    // of the other files than they hold.
    int n = countThatFits(declared, bytes, files[file].rowBytes, LastEntry::Separated, stderr);
    if (file == 0) {
      nA = n;
      sinks.reset(new MotionSinks(request.rawSmooth, nA));
    }
    if (n > nA) n = nA;
    Column cols[3] = {};
    for (int c = 0; c < columns; ++c)
      cols[c] = column(rec, first + c, (*sinks)[first + c], columns == 3 ? tripleSign[c] : 1.0f);
    present[file] = readRows(in, cols, columns, n);
    reportShortFile(name, present[file], declared > nA ? nA : declared);
    reportEntriesBeyond(in, name, "rows", columns, present[file], n, declared);
    std::fclose(f);
    in.tally().report(stderr, name, kRepairAction);
    // The repair runs over the samples this file holds, for its own channels.
    for (int c = first; c < first + columns && usable; ++c) {
      const long long firstUsable = (*sinks)[c]->firstUsable();
      if (present[file] == 0 || firstUsable < 0 || firstUsable >= present[file]) {
        std::fprintf(stderr, "%s: no usable sample; the record is refused\n",
                     shownText(name).c_str());
        usable = false;
      }
    }
  }
  // All seven channels are decimated with the shortest of the three counts.
  int n = usable ? present[0] : 0;
  if (present[1] < n) n = present[1];
  if (present[2] < n) n = present[2];
  // A channel repaired over more samples than the record keeps may take its
  // leading value from a sample past the shortest count.
  int count = 0;
  for (int c = 0; c < kMotionChannelCount; ++c) {
    float*& channel = motionChannel(rec, c);
    if (n > 0) count = (*sinks)[c]->finishRepairedBeyond(n, channel);
  }
  rec.count = count < 0 ? 0 : count;
  std::fprintf(stderr, "LEN %d\n", rec.count);
  return rec;
}

// ---- readers no configuration key selects -------------------------------------

RawRecord readDailyDiary(const RawReadRequest& request) {
  const char* fileName = request.name;
  RawRecord rec;
  FILE* f = openReported(fileName, "r");
  if (!f) return rec;
  const long long bytes = fileSize(f);
  TokenReader in(f);
  char word[kHeaderWordSize];
  readWord(in, word, sizeof word);
  const int n = readCount(in, fileName);
  rec.count = readDepthMagAccRows(rec, in, n, bytes, fileName);
  std::fclose(f);
  std::fprintf(stderr, "LEN %d\n", rec.count);
  return rec;
}

RawRecord readCritterCam(const RawReadRequest& request) {
  const char* fileName = request.name;
  RawRecord rec;
  FILE* f = openReported(fileName, "r");
  if (!f) return rec;
  const long long bytes = fileSize(f);
  TokenReader in(f);
  const int n = readCount(in, fileName);
  in.skip(7);
  rec.count = readDepthMagAccRows(rec, in, n, bytes, fileName);
  std::fclose(f);
  std::fprintf(stderr, "LEN %d\n", rec.count);
  return rec;
}

RawRecord readBinaryPrh(const RawReadRequest& request) {
  const char* fileName = request.name;
  RawRecord rec;
  FILE* f = openReported(fileName, "rb");
  if (!f) return rec;
  const long long length = fileSize(f);
  long long blocks = (length - 704) / 112;
  if (blocks < 0) blocks = 0;
  if (blocks > INT_MAX / 8) blocks = INT_MAX / 8;
  const int n = static_cast<int>(blocks);
  std::fprintf(stderr, "RecordSize %d\n\n", n);
  freshMotionChannels(rec, n);
  freshChannel(rec.temp, n);

  // Little-endian 8-byte reals; a block the file does not hold stays 0.
  unsigned char* buf = new unsigned char[static_cast<size_t>(n > 0 ? n : 1) * 8];
  auto readBlock = [&](float* out) {
    const size_t got = std::fread(buf, 8, static_cast<size_t>(n), f);
    for (size_t i = 0; i < got; ++i) {
      unsigned long long bits = 0;
      for (int b = 7; b >= 0; --b) bits = (bits << 8) | buf[i * 8 + b];
      double v;
      std::memcpy(&v, &bits, sizeof v);
      out[i] = static_cast<float>(v);
    }
  };
  auto skipBytes = [&](long long count) { fseeko(f, static_cast<off_t>(count), SEEK_CUR); };
  skipBytes(160 + 80);
  readBlock(rec.depth);
  skipBytes(64);
  skipBytes(8LL * n);
  skipBytes(64);
  skipBytes(8LL * n);
  skipBytes(64);
  readBlock(rec.accX);
  skipBytes(8);
  readBlock(rec.accY);
  skipBytes(8);
  readBlock(rec.accZ);
  skipBytes(64);
  readBlock(rec.magX);
  skipBytes(8);
  readBlock(rec.magY);
  skipBytes(8);
  readBlock(rec.magZ);
  delete[] buf;
  std::fclose(f);

  decimateMotionChannels(rec, n, request.rawSmooth);
  rec.count = decimate(rec.temp, n, request.rawSmooth);
  return rec;
}

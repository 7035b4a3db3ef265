// The 512-byte text header of an Acousonde .MT file (sensor channels and
// sound files alike), and the conversion of its 16-bit samples to values.
//
// Fields are text at fixed byte offsets; a field is read from its offset,
// leading blanks skipped, up to the next white space:
//    11 channel abbreviation        104 / 107 / 110 month / day / year (text)
//   115 / 118 / 121 hour / minute / second      124 milliseconds
//   128 sample period, s            143 bits per sample
//   150 'S' for signed samples      152 / 167 calibration minimum / maximum
//   222 record text
// A field that does not hold a number leaves its value 0.
#pragma once

#include <cstdio>

class MTHeader {
 public:
  static constexpr int kSize = 512;          // bytes of the header
  static constexpr int kWordSize = 24;       // text fields kept, 23 characters

  // The header bytes, with a terminator after them so that every text taken
  // from an offset ends inside the buffer.
  char bytes[kSize + 1] = {};

  char abbreviation[kWordSize] = {};  // channel abbreviation
  char month[kWordSize] = {};         // start date, as written
  char day[kWordSize] = {};
  char year[kWordSize] = {};
  int hour = 0;                       // start clock time
  int minute = 0;
  int second = 0;
  int millisecond = 0;
  double period = 0.0;                // s per sample
  int bits = 0;                       // bits per sample
  char signMarker = 0;                // 'S': signed samples
  double calMin = 0.0;                // value of the lowest code
  double calMax = 0.0;                // value of the highest code

  // Reads the 512 header bytes from the current position and parses them;
  // false when the file ends first (the fields then stay as they were).
  bool read(FILE* f);
  // Parses the fields from `bytes`.
  void parse();

  bool isSigned() const { return signMarker == 'S'; }
  // The header text from an offset to the first NUL or the end of the header.
  const char* textFrom(int offset) const;
  // Start of the file as seconds of the day.
  double startSeconds() const;

  // (max - min) / (2^bits - 1), 2^bits taken in single precision.
  double scale() const;
  // Why the samples of this header cannot be converted (bits outside
  // 1 ... 16, a calibration bound that is not a finite number), or nullptr.
  const char* conversionProblem() const;
  // Why the start clock time is not a time of day (hour 0 ... 23, minute and
  // second 0 ... 59, milliseconds 0 ... 999), or nullptr.
  const char* startProblem() const;
  // Value of one 16-bit sample word: min + s' * scale, where s' is the word
  // read as signed plus 2^(bits - 1) (truncated) for signed files, and the word
  // read as unsigned otherwise.
  float value(unsigned short word, double scaleFactor) const;

 private:
  // The field at an offset: leading blanks skipped, up to the next white
  // space, at most size - 1 characters.
  void field(int offset, char* out, int size) const;
  int fieldInt(int offset) const;
  double fieldDouble(int offset) const;
  double signedOffset_ = 0.0;  // 2^(bits - 1), truncated; kept by parse()
};

/*
 * Parses the fixed 512-byte text header of an .MT file and converts its 16-bit sample words to
 * calibrated values. read() copies the bytes and calls parse(), which fills each field through
 * field(), fieldInt() or fieldDouble() and then computes the signed offset. value() uses that
 * offset, so parse() must run before any conversion. conversionProblem() and startProblem() let a
 * caller reject a header before scale(), value() or startSeconds() are used.
 */
#include "MTHeader.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>

bool MTHeader::read(FILE* f) {
  char buf[kSize];
  if (std::fread(buf, 1, kSize, f) != static_cast<size_t>(kSize)) return false;
  std::memcpy(bytes, buf, kSize);
  bytes[kSize] = '\0';
  parse();
  return true;
}

void MTHeader::field(int offset, char* out, int size) const {
  int i = offset;
  while (i < kSize && bytes[i] != '\0' && std::isspace(static_cast<unsigned char>(bytes[i]))) ++i;
  int n = 0;
  // A field stops at white space, at a NUL or after size - 1 characters, which leaves room for the
  // terminator written below.
  while (i < kSize && bytes[i] != '\0' && !std::isspace(static_cast<unsigned char>(bytes[i])) && n < size - 1) {
    out[n++] = bytes[i++];
  }
  out[n] = '\0';
}

int MTHeader::fieldInt(int offset) const {
  char text[kWordSize];
  field(offset, text, sizeof text);
  char* end = nullptr;
  const long v = std::strtol(text, &end, 10);
  // Text with no leading digits gives 0, and trailing characters are ignored, so "12x" reads as
  // 12.
  if (end == text) return 0;
  // Clamped so that later arithmetic on it (seconds of the day) cannot overflow.
  if (v > 1000000000L) return 1000000000;
  if (v < -1000000000L) return -1000000000;
  return static_cast<int>(v);
}

double MTHeader::fieldDouble(int offset) const {
  char text[64];
  field(offset, text, sizeof text);
  char* end = nullptr;
  const double v = std::strtod(text, &end);
  return end == text ? 0.0 : v;
}

const char* MTHeader::conversionProblem() const {
  // Samples are 16-bit words: 1 ... 16 bits of them carry the value.
  if (bits < 1 || bits > 16) return "bits per sample (offset 143) outside 1 ... 16";
  if (!std::isfinite(calMin)) return "calibration minimum (offset 152) is not a finite number";
  if (!std::isfinite(calMax)) return "calibration maximum (offset 167) is not a finite number";
  return nullptr;
}

const char* MTHeader::startProblem() const {
  if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 ||
      millisecond < 0 || millisecond > 999)
    return "is not a time of day";
  return nullptr;
}

void MTHeader::parse() {
  bytes[kSize] = '\0';
  field(11, abbreviation, sizeof abbreviation);
  field(104, month, sizeof month);
  field(107, day, sizeof day);
  field(110, year, sizeof year);
  hour = fieldInt(115);
  minute = fieldInt(118);
  second = fieldInt(121);
  millisecond = fieldInt(124);
  period = fieldDouble(128);
  bits = fieldInt(143);
  signMarker = bytes[150];
  calMin = fieldDouble(152);
  calMax = fieldDouble(167);
  // 2^(bits - 1) kept in double: a word count of bits outside any int range
  // must not turn into an integer overflow.
  signedOffset_ = std::trunc(std::pow(2.0, static_cast<double>(bits) - 1.0));
}

const char* MTHeader::textFrom(int offset) const {
  // An offset outside the header returns the terminator, which is an empty text.
  if (offset < 0 || offset >= kSize) return bytes + kSize;
  return bytes + offset;
}

double MTHeader::startSeconds() const {
  return hour * 3600.0 + minute * 60.0 + second + millisecond / 1000.0;
}

double MTHeader::scale() const {
  const float full = std::pow(2.0f, static_cast<float>(bits));
  // With 16 bits the divisor is 65535, so a calibration from 0 to 65535 gives a scale of 1.
  return (calMax - calMin) / static_cast<double>(full - 1.0f);
}

float MTHeader::value(unsigned short word, double scaleFactor) const {
  double s;
  if (isSigned()) {
    // With 16 signed bits, word 0x8000 reads as -32768 and adds 32768 to give 0, which is calMin.
    // Word 0x7FFF gives 65535, which is the top code.
    s = static_cast<double>(static_cast<short>(word)) + signedOffset_;
  } else {
    s = static_cast<double>(word);
  }
  return static_cast<float>(calMin + s * scaleFactor);
}

// Buffered reader of white-space separated words and numbers, and of single
// characters, from a text file.
//
// The data files hold up to millions of numbers, and the track files
// hundreds of thousands of rows: one formatted stdio call per value is far
// too slow, so the file is read in large blocks and each token is taken from
// memory. readFloat takes a plain decimal token such as "-0.254272" in line,
// eight digits at a time; other tokens go through parseNumberToken
// (std::from_chars). Either is several times faster than one fscanf per
// number.
//
// A UTF-8 byte-order mark where the file begins is skipped (InputFile.h).
//
// A token is what "%s" reads. One that is not wholly a finite number of the
// type asked for is consumed, leaves the caller's value unchanged and is
// counted in tally() with its line (NumberText.h). Words are copied bounded;
// a token longer than the buffer is cut there and its rest skipped.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "NumberText.h"

class TokenReader {
 public:
  // Reads from an open file, from its read position; the caller keeps and
  // closes it.
  explicit TokenReader(FILE* file);
  ~TokenReader();
  TokenReader(const TokenReader&) = delete;
  TokenReader& operator=(const TokenReader&) = delete;

  // The next token as [begin, end); false at the end of the file.
  bool next(const char*& begin, const char*& end);
  // The next token copied into out (at most size - 1 characters); false at
  // the end of the file. *truncated tells whether the token was longer.
  bool word(char* out, int size, bool* truncated = nullptr);
  // The next token as a number. A token that is not wholly a finite number
  // of the type gives NumberRead::Bad, is noted in tally() and leaves the
  // value unchanged.
  NumberRead readInt(int& value);
  inline NumberRead readFloat(float& value);
  NumberRead readDouble(double& value);
  // Skips count tokens; false when the file ends first.
  bool skip(int count);
  // The next character (after the last token or character read), or EOF at
  // the end of the file.
  int get() {
    if (pos_ < len_) return static_cast<unsigned char>(buffer_[pos_++]);
    return getSlow();
  }

  // Line (from 1) of the last token read: the line of the read position,
  // which is right after that token (counted when asked).
  long line() const;
  // The values refused so far.
  BadValueTally& tally() { return tally_; }
  // Notes the last token read, [begin, end), as refused for the reason given.
  void noteToken(const char* begin, const char* end, NumberCheck why) {
    tally_.note(lineIfFirst(), begin, end, why);
  }
  // Notes that the value of the last token read lies outside its quantity's
  // range; it is quoted as written when it is that token ("-1e30", not
  // "-1e+30").
  void noteRange(double value);

 private:
  bool refill();
  int getSlow();
  // Skips what is left of a token cut at the end of a full buffer.
  void skipCutRest();
  // The line of a refused value, counted only for the first one (the tally
  // keeps no other).
  long lineIfFirst() const { return tally_.count() == 0 ? line() : 0; }
  template <typename T>
  NumberRead readNumber(T& value);
  enum class Plain { Good, Refused, Unsure };
  static inline Plain plainDecimal16(const char* p, float& value, const char*& stop);

  static constexpr int kBufferSize = 1 << 20;  // bytes per block read
  static constexpr int kFastWindow = 64;       // bytes a number is parsed from in place
  static constexpr int kMinBufferSize = 4096;
  FILE* file_ = nullptr;
  char* buffer_ = nullptr;
  int capacity_ = kBufferSize;  // bytes the buffer holds
  int pos_ = 0;       // next unread byte
  int len_ = 0;       // bytes held
  bool eof_ = false;  // the file has no more bytes
  bool cut_ = false;  // the last token filled the buffer; its rest is still unread
  bool atFileStart_ = false;  // the next block is the file's first (a byte-order mark may lead it)
  long linesBefore_ = 0;  // line ends in the bytes already dropped from the buffer
  BadValueTally tally_;
};

// A plain decimal token with at most 7 digits before and 7 after the point
// ("-0.123456", "1017.25"), read from a buffer that holds at least 18 bytes
// from p: the digits are found and converted eight bytes at a time. Good and
// Refused are what parsePlainDecimal gives for the token (the same value and
// stop); Unsure for a longer digit run, which parsePlainDecimal then reads.
TokenReader::Plain TokenReader::plainDecimal16(const char* p, float& value, const char*& stop) {
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
  // Leading ASCII digits of 8 bytes, 0 ... 8: a byte is a digit when its high
  // half is 3 and its low half below 10 (no carry leaves a byte).
  const auto leadingDigits = [](std::uint64_t x) {
    const std::uint64_t hi = (x & 0xF0F0F0F0F0F0F0F0ULL) ^ 0x3030303030303030ULL;
    const std::uint64_t lo = ((x & 0x0F0F0F0F0F0F0F0FULL) + 0x0606060606060606ULL) & 0xF0F0F0F0F0F0F0F0ULL;
    const std::uint64_t other = hi | lo;
    return other != 0 ? __builtin_ctzll(other) >> 3 : 8;
  };
  // The value of the first k (1 ... 7) digits: moved to the top bytes (the
  // bytes below become leading zeros), then pairs, fours and the eight merged.
  const auto digitsValue = [](std::uint64_t x, int k) {
    std::uint64_t v = (x - 0x3030303030303030ULL) << (8 * (8 - k));
    v = v * 10 + (v >> 8);
    return (((v & 0x000000FF000000FFULL) * (100 + (1000000ULL << 32))) +
            (((v >> 16) & 0x000000FF000000FFULL) * (1 + (10000ULL << 32)))) >>
           32;
  };
  static constexpr std::uint64_t kScale[8] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000};
  bool negative = false;
  if (*p == '-' || *p == '+') negative = (*p++ == '-');
  std::uint64_t x;
  std::memcpy(&x, p, sizeof x);
  const int whole = leadingDigits(x);
  if (whole == 8) return Plain::Unsure;
  std::uint64_t m = whole > 0 ? digitsValue(x, whole) : 0;
  int fraction = 0;
  p += whole;
  if (*p == '.') {
    std::memcpy(&x, p + 1, sizeof x);
    fraction = leadingDigits(x);
    if (fraction == 8) return Plain::Unsure;
    if (fraction > 0) m = m * kScale[fraction] + digitsValue(x, fraction);
    p += 1 + fraction;
  }
  stop = p;
  if (whole + fraction == 0) return Plain::Refused;
  // At most 14 digits: m is exact in a double, and the division rounds once.
  double d = static_cast<double>(m) / kExactPowersOfTen[fraction];
  if (negative) d = -d;
  std::uint64_t bits;
  std::memcpy(&bits, &d, sizeof bits);
  if ((bits & 0x1fffffffULL) == 0x10000000ULL) return Plain::Refused;  // half-way: the general parse
  value = static_cast<float>(d);
  return Plain::Good;
#else
  (void)p;
  (void)value;
  (void)stop;
  return Plain::Unsure;
#endif
}

NumberRead TokenReader::readFloat(float& value) {
  // In line, for the common case: a plain decimal token that lies whole in
  // the buffer, well before its end.
  const char* p = buffer_ + pos_;
  const char* const lim = buffer_ + len_;
  while (p < lim && isBlankChar(*p)) ++p;
  if (lim - p >= kFastWindow) {
    const char* stop = p;
    float v = 0.0f;
    if (plainDecimal16(p, v, stop) == Plain::Good && isBlankChar(*stop)) {
      value = v;
      pos_ = static_cast<int>(stop - buffer_);
      return NumberRead::Good;
    }
  }
  pos_ = static_cast<int>(p - buffer_);
  return readNumber(value);
}

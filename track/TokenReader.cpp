#include "TokenReader.h"

#include <sys/stat.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

namespace {

inline bool isBlank(char c) {
  return c == ' ' || c == '\n' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

// Plain decimal numbers such as "-0.123456" (sign, digits, optional point and
// digits) are converted directly; `stop` receives the end of the digits, and
// the caller accepts the value only when the token ends there: the digits form an exact
// integer m < 2^53 and the value is m / 10^f, one correctly rounded double
// division. Rounding that double to float is exact-to-nearest except when it
// falls exactly half-way between two floats; such values, and every other
// form (exponents, inf, nan, long digit strings), go to std::from_chars.
bool fastDecimal(const char* b, const char* e, float& value, const char*& stop) {
  static const double kPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                  1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
  const char* p = b;
  bool negative = false;
  if (p < e && (*p == '-' || *p == '+')) negative = (*p++ == '-');
  unsigned long long m = 0;  // the significant digits, at most 15 (m < 2^53)
  int digits = 0, fraction = 0;
  bool point = false, sawDigit = false;
  for (; p < e; ++p) {
    const char c = *p;
    if (c >= '0' && c <= '9') {
      sawDigit = true;
      if (point) ++fraction;
      if (m == 0 && c == '0') continue;  // leading zeros
      if (++digits > 15) return false;
      m = m * 10 + static_cast<unsigned>(c - '0');
    } else if (c == '.' && !point) {
      point = true;
    } else {
      break;
    }
  }
  stop = p;
  if (!sawDigit || fraction > 22) return false;
  double d = static_cast<double>(m) / kPow10[fraction];
  if (negative) d = -d;
  if (d != 0.0 && std::fabs(d) < 1e-30) return false;  // near the float subnormals
  unsigned long long bits;
  std::memcpy(&bits, &d, sizeof bits);
  if ((bits & 0x1fffffffULL) == 0x10000000ULL) return false;  // half-way: round once, properly
  value = static_cast<float>(d);
  return true;
}

}  // namespace

TokenReader::TokenReader(FILE* file) : file_(file) {
  // A block of at most kBufferSize bytes, less for a small file.
  struct stat st;
  if (fstat(fileno(file), &st) == 0 && S_ISREG(st.st_mode) && st.st_size + kFastWindow < capacity_) {
    capacity_ = static_cast<int>(st.st_size) + kFastWindow;
    if (capacity_ < kMinBufferSize) capacity_ = kMinBufferSize;
  }
  buffer_ = new char[capacity_];
}

TokenReader::~TokenReader() { delete[] buffer_; }

long TokenReader::line() const {
  // The read position is right after the last token, on its line.
  return linesBefore_ + static_cast<long>(std::count(buffer_, buffer_ + pos_, '\n')) + 1;
}

bool TokenReader::refill() {
  // Keep the unread tail at the front of the buffer; the line ends of the
  // bytes dropped are counted, so that a token's line can be told.
  if (pos_ > 0) {
    linesBefore_ += static_cast<long>(std::count(buffer_, buffer_ + pos_, '\n'));
    std::memmove(buffer_, buffer_ + pos_, static_cast<size_t>(len_ - pos_));
    len_ -= pos_;
    pos_ = 0;
  }
  if (eof_ || len_ >= capacity_) return false;
  const size_t got = std::fread(buffer_ + len_, 1, static_cast<size_t>(capacity_ - len_), file_);
  if (got == 0) {
    eof_ = true;
    return false;
  }
  len_ += static_cast<int>(got);
  return true;
}

bool TokenReader::next(const char*& begin, const char*& end) {
  for (;;) {
    while (pos_ < len_ && isBlank(buffer_[pos_])) ++pos_;
    if (pos_ < len_) break;
    if (!refill()) return false;
  }
  int i = pos_;
  for (;;) {
    while (i < len_ && !isBlank(buffer_[i])) ++i;
    if (i < len_ || eof_) break;
    // The token runs to the end of the block: read on, unless one token
    // already fills the whole buffer (it is then cut there).
    const int offset = i - pos_;
    if (!refill()) {
      i = pos_ + offset;
      break;
    }
    i = pos_ + offset;
  }
  begin = buffer_ + pos_;
  end = buffer_ + i;
  pos_ = i;
  return true;
}

bool TokenReader::word(char* out, int size, bool* truncated) {
  const char* b;
  const char* e;
  if (!next(b, e)) return false;
  const int len = static_cast<int>(e - b);
  const int n = len < size - 1 ? len : size - 1;
  if (n > 0) std::memcpy(out, b, static_cast<size_t>(n));
  if (size > 0) out[n > 0 ? n : 0] = '\0';
  if (truncated) *truncated = len > size - 1;
  return true;
}

template <typename T>
NumberRead TokenReader::readNumber(T& value) {
  const char* b;
  const char* e;
  if (!next(b, e)) return NumberRead::End;
  const NumberCheck check = parseNumberToken(b, e, value);
  if (check == NumberCheck::Good) return NumberRead::Good;
  tally_.note(tally_.count() == 0 ? line() : 0, b, e, check);
  return NumberRead::Bad;
}

NumberRead TokenReader::readInt(int& value) {
  return readNumber(value);
}

NumberRead TokenReader::readFloat(float& value) {
  // Fast path straight from the buffer, for a plain decimal token that lies
  // whole in it.
  for (;;) {
    while (pos_ < len_ && isBlank(buffer_[pos_])) ++pos_;
    if (pos_ < len_) break;
    if (!refill()) return NumberRead::End;
  }
  if (len_ - pos_ < kFastWindow && !eof_) refill();
  {
    const char* b = buffer_ + pos_;
    const char* lim = buffer_ + len_;
    const char* stop = b;
    float v = 0.0f;
    if (fastDecimal(b, lim, v, stop) && (stop < lim ? isBlank(*stop) : eof_)) {
      value = v;
      pos_ = static_cast<int>(stop - buffer_);
      return NumberRead::Good;
    }
  }
  return readNumber(value);
}

NumberRead TokenReader::readDouble(double& value) {
  return readNumber(value);
}

bool TokenReader::skip(int count) {
  const char* b;
  const char* e;
  for (int i = 0; i < count; ++i) {
    if (!next(b, e)) return false;
  }
  return true;
}

#include "NumberText.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

// The scanf family takes a leading '+'; from_chars does not.
const char* skipPlus(const char* b, const char* e) {
  return (b + 1 < e && *b == '+' && b[1] != '+' && b[1] != '-') ? b + 1 : b;
}

// Longest token parsed as a number; longer ones are refused.
constexpr size_t kMaxNumberChars = 400;

template <typename T>
NumberCheck parseReal(const char* begin, const char* end, T& value) {
  if (begin >= end) return NumberCheck::NotANumber;
  {
    // Most tokens of the text files are plain decimals.
    const char* digitsEnd = begin;
    T v{};
    if (parsePlainDecimal(begin, end, v, digitsEnd) && digitsEnd == end) {
      value = v;
      return NumberCheck::Good;
    }
  }
  const char* first = skipPlus(begin, end);
  T v{};
  const auto r = std::from_chars(first, end, v);
  if (r.ec == std::errc() && r.ptr == end) {
    if (!std::isfinite(v)) return NumberCheck::NotFinite;
    value = v;
    return NumberCheck::Good;
  }
  // Forms from_chars leaves to the C library (hexadecimal floats), numbers
  // beyond the type's range (an underflow is rounded, an overflow refused)
  // and text that is no number, or a number with text after it.
  const size_t len = static_cast<size_t>(end - begin);
  if (len > kMaxNumberChars) return NumberCheck::NotANumber;
  char text[kMaxNumberChars + 1];
  std::memcpy(text, begin, len);
  text[len] = '\0';
  char* stop = nullptr;
  errno = 0;
  const T d = sizeof(T) == sizeof(float) ? static_cast<T>(std::strtof(text, &stop))
                                         : static_cast<T>(std::strtod(text, &stop));
  if (stop != text + len || len == 0 || isBlankChar(text[0])) return NumberCheck::NotANumber;
  if (!std::isfinite(d)) return errno == ERANGE ? NumberCheck::OutOfRange : NumberCheck::NotFinite;
  value = d;
  return NumberCheck::Good;
}

// [begin, end) of the one token of a terminated text; false when the text
// holds no token or more than one.
bool soleToken(const char* text, const char*& begin, const char*& end) {
  const char* p = text;
  while (*p != '\0' && isBlankChar(*p)) ++p;
  begin = p;
  while (*p != '\0' && !isBlankChar(*p)) ++p;
  end = p;
  while (*p != '\0' && isBlankChar(*p)) ++p;
  return begin < end && *p == '\0';
}

template <typename T>
NumberCheck parseText(const char* text, T& value) {
  const char* b = nullptr;
  const char* e = nullptr;
  if (text == nullptr || !soleToken(text, b, e)) return NumberCheck::NotANumber;
  return parseNumberToken(b, e, value);
}

// The digits of a plain decimal at the start of [b, e): sign, the significant
// digits as an exact integer m < 2^53 (at most 15 digits) and the count of
// digits after the point (at most 22), so that the value is m / 10^fraction.
bool plainDigits(const char* b, const char* e, bool& negative, unsigned long long& m,
                 int& fraction, const char*& stop) {
  const char* p = b;
  negative = false;
  if (p < e && (*p == '-' || *p == '+')) negative = (*p++ == '-');
  m = 0;
  fraction = 0;
  int digits = 0;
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
  return sawDigit && fraction <= 22;
}

}  // namespace

// m and 10^fraction are exact doubles, so m / 10^fraction is one correctly
// rounded double division. Rounding that double to float is exact to nearest
// except when it falls exactly half-way between two floats; such values, and
// every other form (exponents, inf, nan, long digit strings), are left to the
// general parse.
bool parsePlainDecimal(const char* b, const char* e, float& value, const char*& stop) {
  bool negative = false;
  unsigned long long m = 0;
  int fraction = 0;
  if (!plainDigits(b, e, negative, m, fraction, stop)) return false;
  double d = static_cast<double>(m) / kExactPowersOfTen[fraction];
  if (negative) d = -d;
  if (d != 0.0 && std::fabs(d) < 1e-30) return false;  // near the float subnormals
  unsigned long long bits;
  std::memcpy(&bits, &d, sizeof bits);
  if ((bits & 0x1fffffffULL) == 0x10000000ULL) return false;  // half-way: round once, properly
  value = static_cast<float>(d);
  return true;
}

bool parsePlainDecimal(const char* b, const char* e, double& value, const char*& stop) {
  bool negative = false;
  unsigned long long m = 0;
  int fraction = 0;
  if (!plainDigits(b, e, negative, m, fraction, stop)) return false;
  const double d = static_cast<double>(m) / kExactPowersOfTen[fraction];
  value = negative ? -d : d;
  return true;
}

namespace {

// Length of the whole, printable UTF-8 character at p (2 ... 4 bytes), or 0
// when the bytes there are no such character (a stray byte, a cut or overlong
// sequence, a surrogate, a C1 control character U+0080 ... U+009F).
int printableUtf8(const unsigned char* p, const unsigned char* end) {
  const unsigned c = p[0];
  int len = 0;
  unsigned cp = 0;
  if (c >= 0xC2 && c <= 0xDF) {
    len = 2;
    cp = c & 0x1F;
  } else if (c >= 0xE0 && c <= 0xEF) {
    len = 3;
    cp = c & 0x0F;
  } else if (c >= 0xF0 && c <= 0xF4) {
    len = 4;
    cp = c & 0x07;
  } else {
    return 0;
  }
  if (end - p < len) return 0;
  for (int i = 1; i < len; ++i) {
    if ((p[i] & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (p[i] & 0x3F);
  }
  const unsigned least[5] = {0, 0, 0x80, 0x800, 0x10000};
  if (cp < least[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  if (cp < 0xA0) return 0;
  return len;
}

}  // namespace

std::string shownText(const char* begin, const char* end, size_t maxBytes) {
  std::string out;
  if (begin == nullptr || end <= begin) return out;
  const auto* p = reinterpret_cast<const unsigned char*>(begin);
  auto* stop = reinterpret_cast<const unsigned char*>(end);
  const bool cut = maxBytes > 0 && static_cast<size_t>(stop - p) > maxBytes;
  if (cut) stop = p + maxBytes;
  while (p < stop) {
    if (*p >= 0x20 && *p < 0x7F) {
      out += static_cast<char>(*p++);
      continue;
    }
    const int len = printableUtf8(p, stop);
    if (len > 0) {
      out.append(reinterpret_cast<const char*>(p), static_cast<size_t>(len));
      p += len;
      continue;
    }
    char hex[5];
    std::snprintf(hex, sizeof hex, "\\x%02X", static_cast<unsigned>(*p++));
    out += hex;
  }
  if (cut) out += "...";
  return out;
}

std::string shownText(const char* text, size_t maxBytes) {
  if (text == nullptr) return std::string();
  return shownText(text, text + std::strlen(text), maxBytes);
}

const char* numberCheckText(NumberCheck check) {
  switch (check) {
    case NumberCheck::Good:
      return "a number";
    case NumberCheck::NotANumber:
      return "not a number";
    case NumberCheck::NotFinite:
      return "not finite";
    case NumberCheck::OutOfRange:
      return "out of range";
  }
  return "not a number";
}

NumberCheck parseNumberToken(const char* begin, const char* end, float& value) {
  return parseReal(begin, end, value);
}

NumberCheck parseNumberToken(const char* begin, const char* end, double& value) {
  return parseReal(begin, end, value);
}

NumberCheck parseNumberToken(const char* begin, const char* end, int& value) {
  if (begin >= end) return NumberCheck::NotANumber;
  const char* first = skipPlus(begin, end);
  int v = 0;
  const auto r = std::from_chars(first, end, v);
  if (r.ec == std::errc::result_out_of_range && r.ptr == end) return NumberCheck::OutOfRange;
  if (r.ec != std::errc() || r.ptr != end) return NumberCheck::NotANumber;
  value = v;
  return NumberCheck::Good;
}

NumberCheck parseNumberText(const char* text, float& value) {
  return parseText(text, value);
}
NumberCheck parseNumberText(const char* text, double& value) {
  return parseText(text, value);
}
NumberCheck parseNumberText(const char* text, int& value) {
  return parseText(text, value);
}

template <typename T>
bool fillFromNeighbours(T* series, int n, int stride) {
  int first = 0;
  while (first < n && std::isnan(series[static_cast<long>(first) * stride])) ++first;
  if (first == n) return n == 0;
  const T lead = series[static_cast<long>(first) * stride];
  for (int i = 0; i < first; ++i) series[static_cast<long>(i) * stride] = lead;
  for (int i = first + 1; i < n; ++i) {
    T& v = series[static_cast<long>(i) * stride];
    if (std::isnan(v)) v = series[static_cast<long>(i - 1) * stride];
  }
  return true;
}

template bool fillFromNeighbours(float* series, int n, int stride);
template bool fillFromNeighbours(double* series, int n, int stride);

void BadValueTally::note(long line, const char* begin, const char* end, NumberCheck why) {
  if (count_++ > 0) return;
  firstLine_ = line;
  firstReason_ = why;
  size_t n = static_cast<size_t>(end > begin ? end - begin : 0);
  if (n > static_cast<size_t>(kTokenChars)) n = kTokenChars;
  const std::string shown = shownText(begin, begin + n);
  std::snprintf(firstToken_, sizeof firstToken_, "%s", shown.c_str());
}

void BadValueTally::note(long line, const char* text, NumberCheck why) {
  note(line, text, text + std::strlen(text), why);
}

void BadValueTally::noteRange(long line, double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", value);
  note(line, text, NumberCheck::OutOfRange);
}

void BadValueTally::add(const BadValueTally& later) {
  if (later.count_ == 0) return;
  if (count_ == 0) {
    firstLine_ = later.firstLine_;
    firstReason_ = later.firstReason_;
    std::memcpy(firstToken_, later.firstToken_, sizeof firstToken_);
  }
  count_ += later.count_;
}

void BadValueTally::report(FILE* err, const char* fileName, const char* action,
                           const char* place) const {
  if (count_ == 0) return;
  std::fprintf(err, "%s: %d bad value%s, first at %s %ld (\"%s\" %s); %s\n",
               shownText(fileName).c_str(), count_, count_ == 1 ? "" : "s", place, firstLine_,
               firstToken_, numberCheckText(firstReason_), action);
}

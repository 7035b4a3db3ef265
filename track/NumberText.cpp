/*
 * Parses numeric tokens and whole texts into float, double or int, giving a reason on failure. It
 * also fills NaN gaps in strided series and tallies bad values for a one-line report.
 * parseNumberText trims a text to its sole token and hands that token to parseNumberToken. For
 * float and double, the token is tried with from_chars first and falls back to strtof or strtod on
 * a bounded copy. BadValueTally counts every bad value but keeps the line, token and reason of the
 * first one only.
 */
#include "NumberText.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

bool isBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// The scanf family takes a leading '+'; from_chars does not.
const char* skipPlus(const char* b, const char* e) {
  // Skips one '+' only when another character follows that is not a sign. So "+5" reads as 5,
  // while "++5", "+-5" and a lone "+" are passed on unchanged and then refused.
  return (b + 1 < e && *b == '+' && b[1] != '+' && b[1] != '-') ? b + 1 : b;
}

// Longest token parsed as a number; longer ones are refused.
constexpr size_t kMaxNumberChars = 400;

template <typename T>
NumberCheck parseReal(const char* begin, const char* end, T& value) {
  if (begin >= end) return NumberCheck::NotANumber;
  const char* first = skipPlus(begin, end);
  T v{};
  const auto r = std::from_chars(first, end, v);
  // Good only when from_chars used the whole range. A token like "1e999" reports
  // result_out_of_range and goes on to the fallback.
  if (r.ec == std::errc() && r.ptr == end) {
    if (!std::isfinite(v)) return NumberCheck::NotFinite;
    value = v;
    return NumberCheck::Good;
  }
  // Forms from_chars leaves to the C library (hexadecimal floats), numbers
  // beyond the type's range (an underflow is rounded, an overflow refused)
  // and text that is no number, or a number with text after it.
  const size_t len = static_cast<size_t>(end - begin);
  // The token is copied into a terminated buffer for strtod. Tokens over 400 characters are
  // refused rather than cut short.
  if (len > kMaxNumberChars) return NumberCheck::NotANumber;
  char text[kMaxNumberChars + 1];
  std::memcpy(text, begin, len);
  text[len] = '\0';
  char* stop = nullptr;
  errno = 0;
  const T d = sizeof(T) == sizeof(float) ? static_cast<T>(std::strtof(text, &stop))
                                         : static_cast<T>(std::strtod(text, &stop));
  // strtod would skip leading blanks itself, so a blank first character is refused here. A partial
  // parse such as "3x" stops early and is refused too.
  if (stop != text + len || len == 0 || isBlank(text[0])) return NumberCheck::NotANumber;
  // An overflow gives an infinity with ERANGE, hence OutOfRange. A literal "inf" or "nan" sets no
  // ERANGE and is NotFinite. An underflow stays finite and is kept.
  if (!std::isfinite(d)) return errno == ERANGE ? NumberCheck::OutOfRange : NumberCheck::NotFinite;
  value = d;
  return NumberCheck::Good;
}

// [begin, end) of the one token of a terminated text; false when the text
// holds no token or more than one.
bool soleToken(const char* text, const char*& begin, const char*& end) {
  const char* p = text;
  while (*p != '\0' && isBlank(*p)) ++p;
  begin = p;
  while (*p != '\0' && !isBlank(*p)) ++p;
  end = p;
  while (*p != '\0' && isBlank(*p)) ++p;
  // True only for exactly one token: "  12 " yields "12", while "" or "1 2" fail.
  return begin < end && *p == '\0';
}

template <typename T>
NumberCheck parseText(const char* text, T& value) {
  const char* b = nullptr;
  const char* e = nullptr;
  if (text == nullptr || !soleToken(text, b, e)) return NumberCheck::NotANumber;
  return parseNumberToken(b, e, value);
}

}  // namespace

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
  // Digits that overflow int, such as "99999999999", are OutOfRange. Any other failure, or text
  // after the number, is NotANumber.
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

bool fillFromNeighbours(float* series, int n, int stride) {
  int first = 0;
  while (first < n && std::isnan(series[static_cast<long>(first) * stride])) ++first;
  if (first == n) return n == 0;
  const float lead = series[static_cast<long>(first) * stride];
  for (int i = 0; i < first; ++i) series[static_cast<long>(i) * stride] = lead;
  for (int i = first + 1; i < n; ++i) {
    float& v = series[static_cast<long>(i) * stride];
    if (std::isnan(v)) v = series[static_cast<long>(i - 1) * stride];
  }
  return true;
}

void BadValueTally::note(long line, const char* begin, const char* end, NumberCheck why) {
  // count_ grows on every call, but only the first call stores line, token and reason.
  if (count_++ > 0) return;
  firstLine_ = line;
  firstReason_ = why;
  size_t n = static_cast<size_t>(end > begin ? end - begin : 0);
  // The token is cut to kTokenChars, so firstToken_ needs room for kTokenChars + 1.
  if (n > static_cast<size_t>(kTokenChars)) n = kTokenChars;
  // Control characters of a binary or garbled file are shown as '?'.
  for (size_t i = 0; i < n; ++i) {
    const unsigned char c = static_cast<unsigned char>(begin[i]);
    firstToken_[i] = (c < 32 || c == 127) ? '?' : static_cast<char>(c);
  }
  firstToken_[n] = '\0';
}

void BadValueTally::note(long line, const char* text, NumberCheck why) {
  note(line, text, text + std::strlen(text), why);
}

// The value is shown through %g, so 1e40 appears as "1e+40", and it is counted as OutOfRange.
void BadValueTally::noteRange(long line, double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", value);
  note(line, text, NumberCheck::OutOfRange);
}

void BadValueTally::report(FILE* err, const char* fileName, const char* action,
                           const char* place) const {
  if (count_ == 0) return;
  std::fprintf(err, "%s: %d bad value%s, first at %s %ld (\"%s\" %s); %s\n", fileName, count_,
               count_ == 1 ? "" : "s", place, firstLine_, firstToken_,
               numberCheckText(firstReason_), action);
}

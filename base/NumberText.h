// The one rule for numbers read from files: a token is stored as data only
// when it is wholly a number (no trailing letters, commas or other text), the
// number is finite, and it lies in the range of its quantity. Readers count
// the tokens they refuse in a BadValueTally and report them once per file:
// the file, the line of the first case, the reason and how many there were.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

// The white space that separates tokens: ' ', '\t', '\n', '\v', '\f', '\r'
// (one test of a bit mask, for the readers' inner loops).
inline bool isBlankChar(char c) {
  const unsigned u = static_cast<unsigned char>(c);
  return u <= 32 && ((0x100003E00ULL >> u) & 1) != 0;
}

// Text taken from a file, made safe to quote in a console line: printable
// ASCII and whole UTF-8 characters stay as they are; every other byte (control
// characters, stray bytes of a binary file) is shown as \xNN. At most maxBytes
// bytes of the text are shown (0: all of them); a longer text ends in "...".
std::string shownText(const char* begin, const char* end, size_t maxBytes = 0);
std::string shownText(const char* text, size_t maxBytes = 0);

// Outcome of parsing one token as a number.
enum class NumberCheck {
  Good,
  NotANumber,  // not a number at all, or a number followed by other text ("1,2", "3abc")
  NotFinite,   // "nan", "inf" and their spellings
  OutOfRange,  // beyond the type (float overflow, int range) or the quantity's range
};

// Outcome of a reader's read of one number.
enum class NumberRead {
  End,   // the file has no more tokens
  Good,  // the value was stored
  Bad,   // a token was consumed but is not a usable number: the value is unchanged
};

// Short reason text of a check ("not a number", "not finite", "out of range").
const char* numberCheckText(NumberCheck check);

// The token [begin, end) as a number of the type. A leading '+' is accepted as
// the scanf family accepts it; hexadecimal floats too. The value is written
// only for NumberCheck::Good.
NumberCheck parseNumberToken(const char* begin, const char* end, float& value);
NumberCheck parseNumberToken(const char* begin, const char* end, double& value);
NumberCheck parseNumberToken(const char* begin, const char* end, int& value);
// A plain decimal number (optional sign, digits, optional point and digits,
// at most 15 significant digits and 22 after the point) at the start of
// [begin, end), converted directly: the value is the correctly rounded one,
// as the general parse gives it. `stop` receives the end of the digits; the
// number is the whole token only when the token ends there. False for every
// other form, and for the rare floats that need the general parse to round.
bool parsePlainDecimal(const char* begin, const char* end, float& value, const char*& stop);
bool parsePlainDecimal(const char* begin, const char* end, double& value, const char*& stop);
// Powers of ten 1e0 ... 1e22, each exact in double precision.
inline constexpr double kExactPowersOfTen[23] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                                 1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                                 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
// The same for a terminated text (leading and trailing white space allowed).
NumberCheck parseNumberText(const char* text, float& value);
NumberCheck parseNumberText(const char* text, double& value);
NumberCheck parseNumberText(const char* text, int& value);

// Repair of a series whose refused samples hold NaN ("no value"): each takes
// the value of the nearest earlier sample with one, and leading ones that of
// the first sample with a value. Samples are series[i * stride] for i < n.
// False, leaving the series as it was, when no sample has a value.
template <typename T>
bool fillFromNeighbours(T* series, int n, int stride = 1);
extern template bool fillFromNeighbours(float* series, int n, int stride);
extern template bool fillFromNeighbours(double* series, int n, int stride);

// Values of one file that were refused or repaired.
class BadValueTally {
 public:
  static constexpr int kTokenChars = 23;  // bytes of the first bad token shown

  // Notes one refused value: its line (1-based; 0 when unknown), its text as
  // read (cut to kTokenChars bytes, shown as shownText shows it) and the
  // reason. Only the first case is kept in full; the rest are counted.
  void note(long line, const char* begin, const char* end, NumberCheck why);
  void note(long line, const char* text, NumberCheck why);
  // Notes a value that parsed but lies outside its quantity's range.
  void noteRange(long line, double value);
  // Takes in the cases of a tally kept after this one (e.g. the next channel
  // of a record): the first case stays this tally's when it has one.
  void add(const BadValueTally& later);

  int count() const { return count_; }
  long firstLine() const { return firstLine_; }
  const char* firstToken() const { return firstToken_; }
  NumberCheck firstReason() const { return firstReason_; }

  // Writes one line when there was anything to report:
  //   "<file>: <count> bad value(s), first at line <L> ("<token>" <reason>); <action>\n"
  // where `place` replaces "line" for files without lines ("record").
  void report(FILE* err, const char* fileName, const char* action,
              const char* place = "line") const;

 private:
  int count_ = 0;
  long firstLine_ = 0;
  char firstToken_[4 * kTokenChars + 1] = {};  // each byte at most "\xNN"
  NumberCheck firstReason_ = NumberCheck::Good;
};

// Buffered reading of text data files (see TextScanner.h).
#include "TextScanner.h"

#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdlib>
#include <cstring>

#include <sys/stat.h>

namespace {

// Longest word kept for number parsing; longer words are cut (a number never
// needs more digits than this to be read to float or double precision).
constexpr int kNumberWordSize = 80;

bool isSpace(int c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// Parses the numeric beginning of text (length len, terminated) into value.
template <typename T>
bool parseNumber(const char* text, int len, T& value) {
  const char* first = text;
  const char* last = text + len;
  // from_chars takes no leading '+'; "%f" does.
  if (first < last && *first == '+' && first + 1 < last && first[1] != '-' &&
      first[1] != '+') {
    ++first;
  }
  T v{};
  auto result = std::from_chars(first, last, v);
  if (result.ec == std::errc()) {
    value = v;
    return true;
  }
  // Out of range (and forms from_chars does not take, such as hexadecimal):
  // the C library's conversion, as the formatted readers use it.
  char* end = nullptr;
  errno = 0;
  T d{};
  if constexpr (sizeof(T) == sizeof(float)) {
    d = std::strtof(text, &end);
  } else {
    d = std::strtod(text, &end);
  }
  if (end == text) return false;
  value = d;
  return true;
}

}  // namespace

TextScanner::TextScanner(FILE* f) : file_(f) {
  // A small file needs no more than its own size of buffer.
  long block = kBlockSize;
  struct stat st {};
  if (f != nullptr && fstat(fileno(f), &st) == 0 && S_ISREG(st.st_mode) &&
      st.st_size + 1 < block) {
    block = st.st_size + 1;
    if (block < kMinBlockSize) block = kMinBlockSize;
  }
  blockSize_ = block;
  block_ = new char[block];
}

TextScanner::~TextScanner() { delete[] block_; }

int TextScanner::refill() {
  if (file_ == nullptr) return EOF;
  len_ = static_cast<long>(std::fread(block_, 1, static_cast<std::size_t>(blockSize_), file_));
  pos_ = 0;
  if (len_ <= 0) {
    len_ = 0;
    return EOF;
  }
  return static_cast<unsigned char>(block_[pos_++]);
}

int TextScanner::skipSpace() {
  int c = get();
  while (c != EOF && isSpace(c)) c = get();
  return c;
}

int TextScanner::wordLength(char* buf, int size) {
  int c = skipSpace();
  if (c == EOF) {
    if (size > 0) buf[0] = '\0';
    return -1;
  }
  int n = 0;
  while (c != EOF && !isSpace(c)) {
    if (n < size - 1) buf[n++] = static_cast<char>(c);
    c = get();
  }
  if (size > 0) buf[n] = '\0';
  return n;
}

bool TextScanner::word(char* buf, int size) { return wordLength(buf, size) >= 0; }

bool TextScanner::skipWord() {
  int c = skipSpace();
  if (c == EOF) return false;
  while (c != EOF && !isSpace(c)) c = get();
  return true;
}

bool TextScanner::readFloat(float& value) {
  char buf[kNumberWordSize];
  const int len = wordLength(buf, sizeof buf);
  if (len < 0) return false;
  return parseNumber(buf, len, value);
}

bool TextScanner::readDouble(double& value) {
  char buf[kNumberWordSize];
  const int len = wordLength(buf, sizeof buf);
  if (len < 0) return false;
  return parseNumber(buf, len, value);
}

bool TextScanner::readInt(int& value) {
  char buf[kNumberWordSize];
  if (!word(buf, sizeof buf)) return false;
  char* end = nullptr;
  errno = 0;
  long v = std::strtol(buf, &end, 10);
  if (end == buf) return false;
  if (v > INT_MAX) v = INT_MAX;
  if (v < INT_MIN) v = INT_MIN;
  value = static_cast<int>(v);
  return true;
}

// Buffered reading of text data files (see TextScanner.h).
#include "TextScanner.h"

#include <sys/stat.h>

#include <cstring>

#include "LineEnds.h"

namespace {

// Longest word kept for number parsing; a longer word is not taken as a number.
constexpr int kNumberWordSize = 80;

bool isSpace(int c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

}  // namespace

// A regular file smaller than kBlockSize gets a block of its size plus one, at least
// kMinBlockSize: a 1000-byte file gets 4096 bytes, a 100000-byte file 100001. A pipe or device
// keeps kBlockSize.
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
  // The line ends of the block about to be overwritten move into linesBefore_, so line() still
  // counts from the file's start. At the end of the file len_ stays 0, so later calls add nothing.
  linesBefore_ += countLineEnds(block_, block_ + len_);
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
  int length = 0;
  while (c != EOF && !isSpace(c)) {
    if (n < size - 1) buf[n++] = static_cast<char>(c);
    ++length;
    c = get();
  }
  if (size > 0) buf[n] = '\0';
  // The character that ended the word is consumed; when it is a line end, line() must not count
  // it.
  wordEndedLine_ = c == '\n';
  return length;
}

long TextScanner::line() const {
  // Counts the line ends before pos_, plus one. For "1 2\n3" after reading "2", the consumed '\n'
  // gives 2, and wordEndedLine_ brings it back to 1.
  const long here = linesBefore_ + countLineEnds(block_, block_ + pos_) + 1;
  return wordEndedLine_ ? here - 1 : here;
}

bool TextScanner::word(char* buf, int size, bool* cut) {
  const int length = wordLength(buf, size);
  if (cut != nullptr) *cut = length > size - 1;
  return length >= 0;
}

bool TextScanner::skipWord() {
  int c = skipSpace();
  if (c == EOF) return false;
  while (c != EOF && !isSpace(c)) c = get();
  return true;
}

template <typename T>
NumberRead TextScanner::readNumber(T& value) {
  char buf[kNumberWordSize];
  const int len = wordLength(buf, sizeof buf);
  if (len < 0) return NumberRead::End;
  // A word of 79 or more characters may have been cut in buf, so it is refused unparsed.
  const NumberCheck check =
      len < kNumberWordSize - 1 ? parseNumberToken(buf, buf + len, value) : NumberCheck::NotANumber;
  if (check == NumberCheck::Good) return NumberRead::Good;
  const int kept = len < kNumberWordSize - 1 ? len : kNumberWordSize - 1;
  // Only the first refused value pays for line(), which scans the block; later ones note 0.
  tally_.note(tally_.count() == 0 ? line() : 0, buf, buf + kept, check);
  return NumberRead::Bad;
}

NumberRead TextScanner::readFloat(float& value) {
  return readNumber(value);
}
NumberRead TextScanner::readDouble(double& value) {
  return readNumber(value);
}
NumberRead TextScanner::readInt(int& value) {
  return readNumber(value);
}

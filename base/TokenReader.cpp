#include "TokenReader.h"

#include <sys/stat.h>

#include <cstring>

#include "InputFile.h"
#include "LineEnds.h"

TokenReader::TokenReader(FILE* file) : file_(file) {
  // A block of at most kBufferSize bytes, less for a small file.
  struct stat st;
  if (file != nullptr && fstat(fileno(file), &st) == 0 && S_ISREG(st.st_mode) &&
      st.st_size + kFastWindow < capacity_) {
    capacity_ = static_cast<int>(st.st_size) + kFastWindow;
    if (capacity_ < kMinBufferSize) capacity_ = kMinBufferSize;
  }
  buffer_ = new char[capacity_];
  // A position that cannot be told (a pipe) is taken as the start.
  atFileStart_ = file != nullptr && std::ftell(file) <= 0;
}

TokenReader::~TokenReader() { delete[] buffer_; }

long TokenReader::line() const {
  // The read position is right after the last token, on its line.
  return linesBefore_ + countLineEnds(buffer_, buffer_ + pos_) + 1;
}

bool TokenReader::refill() {
  // Keep the unread tail at the front of the buffer; the line ends of the
  // bytes dropped are counted, so that a token's line can be told.
  if (pos_ > 0) {
    linesBefore_ += countLineEnds(buffer_, buffer_ + pos_);
    std::memmove(buffer_, buffer_ + pos_, static_cast<size_t>(len_ - pos_));
    len_ -= pos_;
    pos_ = 0;
  }
  if (eof_ || file_ == nullptr || len_ >= capacity_) return false;
  const size_t got = std::fread(buffer_ + len_, 1, static_cast<size_t>(capacity_ - len_), file_);
  if (got == 0) {
    eof_ = true;
    return false;
  }
  len_ += static_cast<int>(got);
  if (atFileStart_) {
    atFileStart_ = false;
    if (startsWithByteOrderMark(buffer_, len_)) pos_ = kByteOrderMarkSize;
  }
  return true;
}

void TokenReader::skipCutRest() {
  cut_ = false;
  for (;;) {
    while (pos_ < len_ && !isBlankChar(buffer_[pos_])) ++pos_;
    if (pos_ < len_ || !refill()) return;
  }
}

int TokenReader::getSlow() {
  if (cut_) skipCutRest();
  // A block may hold nothing but a byte-order mark: read on.
  while (pos_ >= len_)
    if (!refill()) return EOF;
  return static_cast<unsigned char>(buffer_[pos_++]);
}

bool TokenReader::next(const char*& begin, const char*& end) {
  if (cut_) skipCutRest();
  for (;;) {
    while (pos_ < len_ && isBlankChar(buffer_[pos_])) ++pos_;
    if (pos_ < len_) break;
    if (!refill()) return false;
  }
  int i = pos_;
  for (;;) {
    while (i < len_ && !isBlankChar(buffer_[i])) ++i;
    if (i < len_ || eof_) break;
    // The token runs to the end of the block: read on, unless one token
    // already fills the whole buffer (it is then cut there, and the rest of
    // it is skipped before anything else is read).
    const int offset = i - pos_;
    if (!refill()) {
      i = pos_ + offset;
      cut_ = !eof_;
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
  if (!next(b, e)) {
    if (size > 0) out[0] = '\0';
    return false;
  }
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
  noteToken(b, e, check);
  return NumberRead::Bad;
}

// readFloat (in line, TokenReader.h) leaves every token it does not take itself here.
template NumberRead TokenReader::readNumber(float& value);

NumberRead TokenReader::readInt(int& value) {
  return readNumber(value);
}

NumberRead TokenReader::readDouble(double& value) {
  return readNumber(value);
}

void TokenReader::noteRange(double value) {
  // The last token read ends at the read position (nothing has been read
  // since, so the buffer still holds it).
  int b = pos_;
  while (b > 0 && !isBlankChar(buffer_[b - 1])) --b;
  double written = 0.0;
  if (b < pos_ && parseNumberToken(buffer_ + b, buffer_ + pos_, written) == NumberCheck::Good &&
      (written == value || static_cast<float>(written) == static_cast<float>(value))) {
    tally_.note(lineIfFirst(), buffer_ + b, buffer_ + pos_, NumberCheck::OutOfRange);
    return;
  }
  tally_.noteRange(lineIfFirst(), value);
}

bool TokenReader::skip(int count) {
  const char* b;
  const char* e;
  for (int i = 0; i < count; ++i) {
    if (!next(b, e)) return false;
  }
  return true;
}

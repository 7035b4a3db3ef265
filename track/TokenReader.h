// Buffered reader of white-space separated words and numbers from a text file.
//
// Used by the raw text layouts, which hold millions of numbers: the file is
// read in large blocks and each number is converted with std::from_chars,
// several times faster than one fscanf per number.
//
// A token that is not wholly a finite number is consumed, leaves the caller's
// value unchanged and is counted in tally() with its line (NumberText.h).
// Words are copied bounded.
#pragma once

#include <cstdio>

#include "NumberText.h"

class TokenReader {
 public:
  // Reads from an open file; the caller keeps and closes it.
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
  NumberRead readFloat(float& value);
  NumberRead readDouble(double& value);
  // Skips count tokens; false when the file ends first.
  bool skip(int count);

  // Line (from 1) of the last token read (counted when asked).
  long line() const;
  // The values refused so far.
  BadValueTally& tally() { return tally_; }
  // Notes that the value of the last token read lies outside its quantity's range.
  void noteRange(double value) { tally_.noteRange(tally_.count() == 0 ? line() : 0, value); }

 private:
  bool refill();
  template <typename T>
  NumberRead readNumber(T& value);

  static constexpr int kBufferSize = 1 << 20;  // bytes per block read
  static constexpr int kFastWindow = 64;       // bytes a number is parsed from in place
  static constexpr int kMinBufferSize = 4096;
  FILE* file_ = nullptr;
  char* buffer_ = nullptr;
  int capacity_ = kBufferSize;  // bytes the buffer holds
  int pos_ = 0;       // next unread byte
  int len_ = 0;       // bytes held
  bool eof_ = false;  // the file has no more bytes
  long linesBefore_ = 0;  // line ends in the bytes already dropped from the buffer
  BadValueTally tally_;
};

// Buffered reader of white-space separated words and numbers from a text file.
//
// Used by the raw text layouts, which hold millions of numbers: the file is
// read in large blocks and each number is converted with std::from_chars,
// several times faster than one fscanf per number.
//
// A token that is not a number is consumed and leaves the caller's value
// unchanged (a failed read keeps what was there). Words are copied bounded.
#pragma once

#include <cstdio>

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
  // The next token as a number; false at the end of the file. The value is
  // left unchanged when the token does not start with a number.
  bool readInt(int& value);
  bool readFloat(float& value);
  bool readDouble(double& value);
  // Skips count tokens; false when the file ends first.
  bool skip(int count);

 private:
  bool refill();

  static constexpr int kBufferSize = 1 << 20;  // bytes per block read
  static constexpr int kFastWindow = 64;       // bytes a number is parsed from in place
  static constexpr int kMinBufferSize = 4096;
  FILE* file_ = nullptr;
  char* buffer_ = nullptr;
  int capacity_ = kBufferSize;  // bytes the buffer holds
  int pos_ = 0;       // next unread byte
  int len_ = 0;       // bytes held
  bool eof_ = false;  // the file has no more bytes
};

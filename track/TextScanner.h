// Fast buffered reading of text data files: single characters, white-space
// separated words and numbers.
//
// The track-file readers go through hundreds of thousands of rows; reading
// them with one formatted stdio call per value is far too slow, so the file is
// read in blocks of kBlockSize bytes and the words are parsed from memory.
// Words are what "%s" would read; a number is a word that is wholly a finite
// number (NumberText.h): any other word is consumed, counted in tally() with
// its line, and leaves the value unchanged.
#pragma once

#include <cstdio>

#include "NumberText.h"

class TextScanner {
 public:
  static constexpr int kBlockSize = 1 << 20;  // bytes read from the file at a time
  static constexpr int kMinBlockSize = 4096;  // smallest block, for small files

  // Reads from f (open for reading, not owned, not closed).
  explicit TextScanner(FILE* f);
  ~TextScanner();
  TextScanner(const TextScanner&) = delete;
  TextScanner& operator=(const TextScanner&) = delete;

  // Next character, or EOF at the end of the file.
  int get() {
    if (pos_ < len_) return static_cast<unsigned char>(block_[pos_++]);
    return refill();
  }

  // Next word into buf (size bytes, always terminated); a longer word is cut
  // to size - 1 characters and its rest skipped (*cut, when given, tells
  // whether it was). False at the end of the file.
  bool word(char* buf, int size, bool* cut = nullptr);
  // Skips the next word; false at the end of the file.
  bool skipWord();
  // The next word read as a number (NumberRead::Bad for a word that is not
  // wholly a finite number of the type; the value is then unchanged).
  NumberRead readFloat(float& value);
  NumberRead readDouble(double& value);
  NumberRead readInt(int& value);

  // Line (from 1) of the last word read (counted when asked).
  long line() const;
  // The values refused so far.
  BadValueTally& tally() { return tally_; }
  // Notes that the value of the last token read lies outside its quantity's range.
  void noteRange(double value) { tally_.noteRange(tally_.count() == 0 ? line() : 0, value); }

 private:
  int refill();
  // word() that returns the whole word's length (also when it was cut), or
  // -1 at the end of the file.
  int wordLength(char* buf, int size);
  template <typename T>
  NumberRead readNumber(T& value);
  // Skips white space; returns the first other character (consumed) or EOF.
  int skipSpace();

  FILE* file_ = nullptr;
  char* block_ = nullptr;
  long blockSize_ = 0;
  long pos_ = 0;
  long len_ = 0;
  long linesBefore_ = 0;        // line ends in the blocks read before this one
  bool wordEndedLine_ = false;  // the last word was ended by a line end (consumed)
  BadValueTally tally_;
};

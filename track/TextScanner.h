// Fast buffered reading of text data files: single characters, white-space
// separated words and numbers.
//
// The track-file readers go through hundreds of thousands of rows; reading
// them with one formatted stdio call per value is far too slow, so the file is
// read in blocks of kBlockSize bytes and the words are parsed from memory.
// Words are what "%s" would read; a number is the numeric beginning of the
// next word, as "%f"/"%d" would read it when a word holds only the number.
#pragma once

#include <cstdio>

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
  // to size - 1 characters and its rest skipped. False at the end of the file.
  bool word(char* buf, int size);
  // Skips the next word; false at the end of the file.
  bool skipWord();
  // The next word read as a number; false at the end of the file or when the
  // word does not begin with a number (the word is consumed either way).
  bool readFloat(float& value);
  bool readDouble(double& value);
  // Integers beyond the int range are held at its ends.
  bool readInt(int& value);

 private:
  int refill();
  // word() that returns the length copied, or -1 at the end of the file.
  int wordLength(char* buf, int size);
  // Skips white space; returns the first other character (consumed) or EOF.
  int skipSpace();

  FILE* file_ = nullptr;
  char* block_ = nullptr;
  long blockSize_ = 0;
  long pos_ = 0;
  long len_ = 0;
};

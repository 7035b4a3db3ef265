#include "ConfigWords.h"

#include <cctype>
#include <cstring>

bool readConfigWord(FILE* in, char* buf, int size, bool* truncated) {
  if (truncated != nullptr) *truncated = false;
  if (size <= 0) return false;
  buf[0] = '\0';
  int c = std::fgetc(in);
  while (c != EOF && std::isspace(c)) c = std::fgetc(in);
  if (c == EOF) return false;
  int n = 0;
  while (c != EOF && !std::isspace(c)) {
    if (n < size - 1) {
      buf[n++] = static_cast<char>(c);
    } else if (truncated != nullptr) {
      *truncated = true;
    }
    c = std::fgetc(in);
  }
  buf[n] = '\0';
  // The white space that ended the word is not part of the next one; give it
  // back so that a following numeric read sees the stream as scanf would.
  if (c != EOF) std::ungetc(c, in);
  return true;
}

bool fixConfigName(const char* word, bool acceptBin, char* name, int nameSize) {
  if (nameSize <= 0) return false;
  bool keep =
      std::strstr(word, "txt") != nullptr || (acceptBin && std::strstr(word, "bin") != nullptr);
  size_t need = std::strlen(word) + (keep ? 0 : 4);
  if (need >= static_cast<size_t>(nameSize)) return false;
  std::snprintf(name, static_cast<size_t>(nameSize), keep ? "%s" : "%s.txt", word);
  return true;
}

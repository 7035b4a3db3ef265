#include "ConfigWords.h"

#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>

bool readConfigWord(FILE* in, char* buf, int size, bool* truncated) {
  if (truncated != nullptr) *truncated = false;
  if (size <= 0) return false;
  buf[0] = '\0';
  // A NUL byte separates words like white space: a binary tag record that is
  // its own configuration ends its text header with "tag_id" and a NUL, and
  // the binary data after it is not part of that word.
  const auto separates = [](int ch) { return ch == '\0' || std::isspace(ch); };
  int c = std::fgetc(in);
  while (c != EOF && separates(c)) c = std::fgetc(in);
  if (c == EOF) return false;
  int n = 0;
  while (c != EOF && !separates(c)) {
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

int editDistance(const char* a, const char* b, int limit) {
  constexpr int kMaxLength = 63;
  const int n = static_cast<int>(std::strlen(a));
  const int m = static_cast<int>(std::strlen(b));
  if (n > kMaxLength || m > kMaxLength || std::abs(n - m) > limit) return limit + 1;
  // d[i][j]: edits from the first i characters of a to the first j of b
  // (the restricted form: a swapped pair is not edited again).
  int d[kMaxLength + 1][kMaxLength + 1];
  for (int i = 0; i <= n; ++i) d[i][0] = i;
  for (int j = 0; j <= m; ++j) d[0][j] = j;
  for (int i = 1; i <= n; ++i) {
    for (int j = 1; j <= m; ++j) {
      const int replace = d[i - 1][j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1);
      int best = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, replace});
      if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
        best = std::min(best, d[i - 2][j - 2] + 1);
      d[i][j] = best;
    }
  }
  return std::min(d[n][m], limit + 1);
}

const char* resemblingKey(const char* word, const char* const* keys, int count) {
  const int limit = std::strlen(word) <= 4 ? 1 : 2;
  const char* best = nullptr;
  int bestEdits = limit + 1;
  for (int k = 0; k < count; ++k) {
    if (std::strcmp(word, keys[k]) == 0) return nullptr;
    const int edits = strcasecmp(word, keys[k]) == 0 ? 0 : editDistance(word, keys[k], limit);
    if (edits < bestEdits) {
      bestEdits = edits;
      best = keys[k];
    }
  }
  return best;
}

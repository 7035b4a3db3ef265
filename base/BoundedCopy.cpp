/*
 * Truncating string copy into a fixed-size buffer.
 */
#include "BoundedCopy.h"

#include <cstring>

bool boundedCopy(char* dst, int dstSize, const char* src) {
  if (dstSize <= 0) return false;
  size_t len = std::strlen(src);
  size_t room = static_cast<size_t>(dstSize - 1);
  size_t n = len < room ? len : room;
  std::memcpy(dst, src, n);
  dst[n] = '\0';
  // With dstSize 4, "abcd" keeps "abc" and returns false.
  return len <= room;
}

// Counting line ends ('\n') in a block of text, for the line numbers that the
// buffered readers give with a refused value. Every block read is counted, so
// this runs over whole files: it counts 16 bytes at a time in byte-wide
// counters, which the compiler turns into vector compares (std::count widens
// every byte to a 64-bit counter and runs several times slower).
#pragma once

inline long countLineEnds(const char* begin, const char* end) {
  constexpr int kLanes = 16;
  constexpr int kRounds = 255;  // rounds before a byte counter could wrap
  long total = 0;
  const char* p = begin;
  while (end - p >= kLanes * kRounds) {
    unsigned char lane[kLanes] = {};
    for (int r = 0; r < kRounds; ++r, p += kLanes)
      for (int l = 0; l < kLanes; ++l) lane[l] = static_cast<unsigned char>(lane[l] + (p[l] == '\n'));
    for (int l = 0; l < kLanes; ++l) total += lane[l];
  }
  for (; p < end; ++p) total += *p == '\n';
  return total;
}

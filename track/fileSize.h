// Size of an open file, used to bound counts read from the file's own header.
#pragma once

#include <sys/types.h>

#include <cstdio>

// Size of the open file f in bytes (0 when it cannot be told); the read
// position is left where it was.
inline long long fileSize(FILE* f) {
  const off_t here = ftello(f);
  if (here < 0 || fseeko(f, 0, SEEK_END) != 0) return 0;
  const off_t size = ftello(f);
  fseeko(f, here, SEEK_SET);
  return size < 0 ? 0 : static_cast<long long>(size);
}

// The most entries of at least minEntryBytes bytes each (the last one perhaps
// without its separator) that the open file f can hold.
inline long long entriesThatFit(FILE* f, long long minEntryBytes) {
  return fileSize(f) / minEntryBytes + 1;
}

// A count read from the file's own header, held to what the file can hold,
// so that a false count never sizes an array.
inline int countThatFits(FILE* f, int declared, long long minEntryBytes) {
  const long long fit = entriesThatFit(f, minEntryBytes);
  return declared > fit ? static_cast<int>(fit) : declared;
}

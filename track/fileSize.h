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

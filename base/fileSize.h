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

// How the entries of a file are bounded: every entry counted with its
// separator (the raw text layouts), or the last one perhaps without it (a
// last row without its line end).
enum class LastEntry { Separated, MayLackSeparator };

// The most entries of at least minEntryBytes bytes each that `bytes` bytes can
// hold; one more when the last entry may lack its separator.
inline long long entriesThatFit(long long bytes, long long minEntryBytes, LastEntry last) {
  return bytes / minEntryBytes + (last == LastEntry::MayLackSeparator ? 1 : 0);
}
// The same for the open file f, whose last entry may lack its separator.
inline long long entriesThatFit(FILE* f, long long minEntryBytes) {
  return entriesThatFit(fileSize(f), minEntryBytes, LastEntry::MayLackSeparator);
}

// A count read from a file's own header, held to what a file of `bytes` bytes
// can hold, so that a false count never sizes an array: 0 when not positive,
// else at most entriesThatFit(bytes, minEntryBytes, last). A count that is cut
// is named on cutNote when one is given ("COUNT <declared> CUT TO <entries>").
inline int countThatFits(int declared, long long bytes, long long minEntryBytes, LastEntry last,
                         FILE* cutNote = nullptr) {
  if (declared <= 0) return 0;
  const long long fit = entriesThatFit(bytes, minEntryBytes, last);
  if (declared <= fit) return declared;
  if (cutNote != nullptr) std::fprintf(cutNote, "COUNT %d CUT TO %lld\n", declared, fit);
  return static_cast<int>(fit);
}
// The same for the open file f, whose last entry may lack its separator.
inline int countThatFits(FILE* f, int declared, long long minEntryBytes) {
  return countThatFits(declared, fileSize(f), minEntryBytes, LastEntry::MayLackSeparator);
}

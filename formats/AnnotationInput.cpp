#include "AnnotationInput.h"

#include "InputFile.h"
#include "NumberText.h"
#include "QuantityRanges.h"
#include "RecordChecks.h"
#include "TokenReader.h"
#include "fileSize.h"

FILE* openAnnotationInput(const char* fileName) {
  return openInputReported(fileName, "r", "FAILURE to open ");
}

int readAnnotationCount(TokenReader& in, FILE* f, const char* fileName, const char* what,
                        int& declared, long long minEntryBytes) {
  declared = 0;
  const NumberRead r = in.readInt(declared);
  if (r == NumberRead::End) {
    std::fprintf(stderr, "%s: the file is empty; no %s read\n", shownText(fileName).c_str(), what);
    return -1;
  }
  if (r == NumberRead::Bad || declared < 0) {
    std::fprintf(stderr, "%s: the count at line %ld is not a whole number of entries; no %s read\n",
                 shownText(fileName).c_str(), in.line(), what);
    declared = 0;
    return -1;
  }
  return countThatFits(f, declared, minEntryBytes);
}

bool readAnnotationTime(TokenReader& in, float& seconds, bool* end) {
  const NumberRead r = in.readFloat(seconds);
  if (end != nullptr) *end = r == NumberRead::End;
  if (r != NumberRead::Good) return false;
  if (seconds >= 0.0f && seconds <= kMaxRecordSeconds) return true;
  in.noteRange(seconds);
  return false;
}

bool readAnnotationTimePair(TokenReader& in, float& start, float& end, bool* usable) {
  bool atEnd = false;
  const bool good0 = readAnnotationTime(in, start, &atEnd);
  if (atEnd) return false;
  const bool good1 = readAnnotationTime(in, end, &atEnd);
  if (atEnd) return false;
  *usable = good0 && good1;
  return true;
}

long long entriesBeyond(TokenReader& in, int seen, int declared, int perEntry) {
  return seen == declared ? entriesIn(restOfFile(in).tokens, perEntry) : 0;
}

void reportAnnotations(TokenReader& in, const char* fileName, const char* kind, const char* what,
                       int kept, int seen, int declared, long long beyond) {
  in.tally().report(stderr, fileName, "each entry dropped");
  if (seen != declared)
    std::fprintf(stderr, "%s %s: %d of %d entries read\n", kind, shownText(fileName).c_str(), seen,
                 declared);
  reportBeyondCount(stderr, fileName, "entries", declared + beyond, declared);
  std::fprintf(stderr, "%d %s read from %s\n", kept, what, shownText(fileName).c_str());
  if (kept == 0) std::fprintf(stderr, "%s: no usable %s\n", shownText(fileName).c_str(), what);
}

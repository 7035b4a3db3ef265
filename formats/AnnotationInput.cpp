/*
 * Reads the annotation files through a TokenReader, each reader in the same order: open, read and
 * bound the count with readAnnotationCount, read at most that many entries, count what lies beyond
 * with entriesBeyond, close the file, then print the closing report. entriesBeyond reads the rest
 * of the open file, so it must come before fclose, while the report only uses the reader's tally
 * and counts. Entries with a bad time are still counted as seen, so the short-file line compares
 * read entries, not kept ones, against the count. readBubbleFile builds on readTimePairFile, and
 * the marker and time-pair readers share the private readCount.
 */
#include "AnnotationInput.h"

#include "BoundedCopy.h"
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
  // readInt has three outcomes: End means no token at all before the count, so the file is taken
  // as empty; Bad and a negative count are refused together below.
  const NumberRead r = in.readInt(declared);
  if (r == NumberRead::End) {
    std::fprintf(stderr, "%s: the file is empty; no %s read\n", shownText(fileName).c_str(), what);
    return -1;
  }
  if (r == NumberRead::Bad || declared < 0) {
    std::fprintf(stderr, "%s: the count at line %ld is not a whole number of entries; no %s read\n",
                 shownText(fileName).c_str(), in.line(), what);
    // A refused count leaves declared at zero, so no caller can size or report from the rejected
    // value.
    declared = 0;
    return -1;
  }
  return countThatFits(f, declared, minEntryBytes);
}

bool readAnnotationTime(TokenReader& in, float& seconds, bool* end) {
  const NumberRead r = in.readFloat(seconds);
  // *end is set even when false is returned, so callers can tell a finished file from a bad value
  // that used up its token and only drops its entry.
  if (end != nullptr) *end = r == NumberRead::End;
  if (r != NumberRead::Good) return false;
  // An infinity fails the upper bound and a NaN fails both comparisons, so either one is noted in
  // the tally.
  if (seconds >= 0.0f && seconds <= kMaxRecordSeconds) return true;
  in.noteRange(seconds);
  return false;
}

bool readAnnotationTimePair(TokenReader& in, float& start, float& end, bool* usable) {
  bool atEnd = false;
  const bool good0 = readAnnotationTime(in, start, &atEnd);
  // The file ended after a first time alone, so that half entry is not counted as seen.
  if (atEnd) return false;
  const bool good1 = readAnnotationTime(in, end, &atEnd);
  if (atEnd) return false;
  *usable = good0 && good1;
  return true;
}

long long entriesBeyond(TokenReader& in, int seen, int declared, int perEntry) {
  // When fewer than declared entries were read, the file ended early and nothing can lie beyond
  // it.
  return seen == declared ? entriesIn(restOfFile(in).tokens, perEntry) : 0;
}

void reportAnnotations(TokenReader& in, const char* fileName, const char* kind, const char* what,
                       int kept, int seen, int declared, long long beyond) {
  in.tally().report(stderr, fileName, "each entry dropped");
  if (seen != declared)
    std::fprintf(stderr, "%s %s: %d of %d entries read\n", kind, shownText(fileName).c_str(), seen,
                 declared);
  // declared + beyond is the number of entries the file actually holds.
  reportBeyondCount(stderr, fileName, "entries", declared + beyond, declared);
  std::fprintf(stderr, "%d %s read from %s\n", kept, what, shownText(fileName).c_str());
  if (kept == 0) std::fprintf(stderr, "%s: no usable %s\n", shownText(fileName).c_str(), what);
}

namespace {

// Fixed interval of the marker times, s: a marker lands on the nearest
// multiple of it, whatever secPerSample or the smoothing factor are.
constexpr double kMarkerInterval = 0.8;
// Hz, the base rate of track samples before the configuration's smoothing.
constexpr float kBubbleBaseRate = 5.0f;
// Words kept of a colour word or a category name as read; longer ones are
// cut here (a colour word counts only by its first letter).
constexpr int kWordSize = 64;

// Colour code of a marker's colour word: its first letter in capitals, else
// the previous marker's code.
int markerCode(const char* word, int previous) {
  // Only the first letter counts, and case matters: "Red" gives MARKER_RED, while "red" keeps the
  // previous code.
  switch (word[0]) {
    case 'R':
      return MARKER_RED;
    case 'G':
      return MARKER_GREEN;
    case 'B':
      return MARKER_BLUE;
    case 'Y':
      return MARKER_YELLOW;
    case 'C':
      return MARKER_CYAN;
    case 'M':
      return MARKER_MAGENTA;
    default:
      return previous;
  }
}

// Reads the count of a marker or time-pair file (readAnnotationCount); with
// announce, says "SUCCESS" only when the file is taken: never before the
// line that refuses it.
int readCount(TokenReader& in, FILE* f, const char* fileName, const char* what, int& declared,
              bool announce) {
  const int n = readAnnotationCount(in, f, fileName, what, declared);
  if (n >= 0 && announce) std::fprintf(stderr, "SUCCESS \n\n");
  return n;
}

}  // namespace

std::optional<MarkerList> readMarkerFile(const char* fileName) {
  FILE* f = openAnnotationInput(fileName);
  if (f == nullptr) return std::nullopt;

  TokenReader in(f);
  int declared = 0;
  const int n = readCount(in, f, fileName, "markers", declared, true);
  if (n < 0) {
    std::fclose(f);
    return std::nullopt;
  }
  MarkerList list;
  list.sample.reserve(static_cast<size_t>(n));
  list.colour.reserve(static_cast<size_t>(n));
  int seen = 0;
  int previous = MARKER_NONE;  // a first marker without a colour is drawn black
  for (int i = 0; i < n; ++i) {
    float t = 0.0f;  // s since tag-on
    bool end = false;
    const bool good = readAnnotationTime(in, t, &end);
    char word[kWordSize] = {};
    // The colour word is read after the time, so a final time without its word is not counted.
    if (end || !in.word(word, kWordSize)) break;
    ++seen;
    // A dropped entry has already used up its word, but it neither adds a sample nor changes
    // previous.
    if (!good) continue;
    // The nearest multiple of the marker interval.
    list.sample.push_back(static_cast<int>(static_cast<double>(t) / kMarkerInterval + 0.5));
    previous = markerCode(word, previous);
    list.colour.push_back(previous);
  }
  const long long beyond = entriesBeyond(in, seen, declared, 2);
  std::fclose(f);
  reportAnnotations(in, fileName, "MARKER FILE", "markers", list.count(), seen, declared, beyond);
  return list;
}

std::optional<std::vector<TimePair>> readTimePairFile(const char* fileName, const char* kind,
                                                      const char* what, bool announce) {
  FILE* f = openAnnotationInput(fileName);
  if (f == nullptr) return std::nullopt;

  TokenReader in(f);
  int declared = 0;
  const int n = readCount(in, f, fileName, what, declared, announce);
  if (n < 0) {
    std::fclose(f);
    return std::nullopt;
  }
  std::vector<TimePair> pairs;
  pairs.reserve(static_cast<size_t>(n));
  int seen = 0;
  for (int i = 0; i < n; ++i) {
    TimePair p;
    bool usable = false;
    // False only at the end of the file; an entry with a bad time still counts as seen.
    if (!readAnnotationTimePair(in, p.start, p.end, &usable)) break;
    ++seen;
    if (usable) pairs.push_back(p);
  }
  const long long beyond = entriesBeyond(in, seen, declared, 2);
  std::fclose(f);
  reportAnnotations(in, fileName, kind, what, static_cast<int>(pairs.size()), seen, declared,
                    beyond);
  return pairs;
}

std::optional<SampleRanges> readBubbleFile(const char* fileName, int smoothFactor) {
  const std::optional<std::vector<TimePair>> times =
      readTimePairFile(fileName, "BUBBLE FILE", "bubble ranges", true);
  if (!times) return std::nullopt;
  // Track samples per second of time: 5 Hz over the smoothing factor.
  const float factor = smoothFactor > 0 ? static_cast<float>(smoothFactor) : 1.0f;
  SampleRanges ranges;
  for (const TimePair& p : *times) {
    ranges.start.push_back(static_cast<int>(p.start * kBubbleBaseRate / factor));
    ranges.end.push_back(static_cast<int>(p.end * kBubbleBaseRate / factor));
  }
  return ranges;
}

std::optional<std::vector<std::string>> readCategoryFile(const char* fileName, int maxNames,
                                                         int nameSize) {
  FILE* f = openAnnotationInput(fileName);
  if (f == nullptr) return std::nullopt;

  TokenReader in(f);
  in.skip(1);  // the title
  int declared = 0;
  const int n = readAnnotationCount(in, f, fileName, "categories", declared, kMinNameEntryBytes);
  if (n < 0) {
    std::fclose(f);
    return std::nullopt;
  }
  std::vector<std::string> names;
  // Holds the copy cut to nameSize and has at least one byte.
  std::vector<char> kept(static_cast<size_t>(nameSize > 0 ? nameSize : 1));
  // maxNames caps the names kept even when the count declares more.
  for (int i = 0; i < n && i < maxNames; ++i) {
    char word[kWordSize] = {};
    if (!in.word(word, kWordSize)) break;
    std::fprintf(stderr, "%d %s\n", i, shownText(word).c_str());
    if (!boundedCopy(kept.data(), nameSize, word)) {
      std::fprintf(stderr, "CATEGORY NAME %s CUT TO %s\n", shownText(word).c_str(),
                   shownText(kept.data()).c_str());
    }
    names.emplace_back(kept.data());
  }
  const int count = static_cast<int>(names.size());
  // Every name read is kept, so count is also the number seen.
  const long long beyond = entriesBeyond(in, count, declared, 1);
  std::fclose(f);
  // When the cap cut the list, the report is given count for seen and declared and no beyond, so
  // neither the short-file line nor the beyond line repeats the cut just reported. For example, 12
  // declared with maxNames 10 gives only the "first 10 of 12" line.
  if (declared > maxNames && count == maxNames) {
    std::fprintf(stderr, "CATEGORY FILE %s: only the first %d of %d names are kept\n",
                 shownText(fileName).c_str(), maxNames, declared);
    reportAnnotations(in, fileName, "CATEGORY FILE", "categories", count, count, count);
  } else {
    reportAnnotations(in, fileName, "CATEGORY FILE", "categories", count, count, declared, beyond);
  }
  return names;
}

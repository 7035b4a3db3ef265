// Annotation inputs named in the configuration: markers, bubble ranges and
// category names. Each is a small white-space separated text file (line
// breaks carry no meaning); times in them are seconds since tag-on.
//
// Marker file:    <n>  then n times  <t> <colour word>
// Bubble file:    <n>  then n times  <t start> <t end>
// Category file:  <title word> <n>  then n names
//
// A count read from a file is never trusted as a size: the arrays are made
// for at most the entries the file can hold, and the list ends at the last
// complete entry when the file ends before its count. An entry with a time
// that is not a usable number is dropped (AnnotationInput.h); times are
// 0 ... kMaxRecordSeconds, so every sample computed from them fits an int.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "AnnotationInput.h"
#include "SessionSettings.h"
#include "NumberText.h"
#include "TokenReader.h"
#include "Session.h"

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
  switch (word[0]) {
    case 'R': return MARKER_RED;
    case 'G': return MARKER_GREEN;
    case 'B': return MARKER_BLUE;
    case 'Y': return MARKER_YELLOW;
    case 'C': return MARKER_CYAN;
    case 'M': return MARKER_MAGENTA;
    default: return previous;
  }
}

// Reads the count of a marker or bubble-range file (readAnnotationCount)
// and says "SUCCESS" only when the file is taken: never before the line
// that refuses it.
int readCountOrRefuse(TokenReader& in, FILE* f, const char* fileName, const char* what,
                      int& declared) {
  const int n = readAnnotationCount(in, f, fileName, what, declared);
  if (n >= 0) std::fprintf(stderr, "SUCCESS \n\n");
  return n;
}

}  // namespace

void Session::getMarkers(const char* fileName, int type) {
  playback.currentMarker = 0;
  FILE* f = openAnnotationInput(fileName);
  if (f == nullptr) return;

  TokenReader in(f);
  int declared = 0;
  const int n = readCountOrRefuse(in, f, fileName, "markers", declared);
  if (n < 0) {  // refused: the markers stay as they were
    std::fclose(f);
    return;
  }
  int* index = new int[n]();
  int* colour = new int[n]();

  int count = 0, seen = 0;
  int previous = MARKER_NONE;  // a first marker without a colour is drawn black
  for (int i = 0; i < n; ++i) {
    float t = 0.0f;  // s since tag-on
    bool end = false;
    const bool good = readAnnotationTime(in, t, &end);
    char word[kWordSize] = {};
    if (end || !in.word(word, kWordSize)) break;
    ++seen;
    if (!good) continue;
    // The nearest multiple of the marker interval.
    index[count] = static_cast<int>(static_cast<double>(t) / kMarkerInterval + 0.5);
    colour[count] = markerCode(word, previous);
    previous = colour[count];
    ++count;
  }
  const long long beyond = entriesBeyond(in, seen, declared, 2);
  std::fclose(f);
  reportAnnotations(in, fileName, "MARKER FILE", "markers", count, seen, declared, beyond);

  if (type == 2) {
    delete[] annotations.markerIndex2;
    delete[] annotations.markerColour2;
    annotations.markerIndex2 = index;
    annotations.markerColour2 = colour;
    annotations.markerCount2 = count;
  } else {
    delete[] annotations.markerIndex;
    delete[] annotations.markerColour;
    annotations.markerIndex = index;
    annotations.markerColour = colour;
    annotations.markerCount = count;
  }
}

int Session::loadBubbleRanges(const char* fileName) {
  FILE* f = openAnnotationInput(fileName);
  if (f == nullptr) return 0;

  TokenReader in(f);
  int declared = 0;
  const int n = readCountOrRefuse(in, f, fileName, "bubble ranges", declared);
  if (n < 0) {  // refused: the ranges stay as they were
    std::fclose(f);
    return 0;
  }
  int* start = new int[n]();
  int* end = new int[n]();

  // Track samples per second of time: 5 Hz over the smoothing factor read so far.
  const float factor = data.smoothFactor > 0 ? static_cast<float>(data.smoothFactor) : 1.0f;
  int count = 0, seen = 0;
  for (int b = 0; b < n; ++b) {
    float t0 = 0.0f, t1 = 0.0f;  // s since tag-on
    bool usable = false;
    if (!readAnnotationTimePair(in, t0, t1, &usable)) break;
    ++seen;
    if (!usable) continue;
    start[count] = static_cast<int>(t0 * kBubbleBaseRate / factor);
    end[count] = static_cast<int>(t1 * kBubbleBaseRate / factor);
    ++count;
  }
  const long long beyond = entriesBeyond(in, seen, declared, 2);
  std::fclose(f);
  reportAnnotations(in, fileName, "BUBBLE FILE", "bubble ranges", count, seen, declared, beyond);

  delete[] annotations.bubbleStart;
  delete[] annotations.bubbleEnd;
  annotations.bubbleStart = start;
  annotations.bubbleEnd = end;
  annotations.bubbleCount = count;
  annotations.hasBubbles = true;
  return count;
}

void Session::loadCategories(const char* fileName) {
  FILE* f = openAnnotationInput(fileName);
  if (f == nullptr) return;

  TokenReader in(f);
  in.skip(1);  // the title
  int declared = 0;
  const int n = readAnnotationCount(in, f, fileName, "categories", declared, kMinNameEntryBytes);
  if (n < 0) {  // refused: the names stay as they were
    std::fclose(f);
    return;
  }

  // The names live in the shared record's fixed table of kMaxCategories rows.
  std::memset(gui->contents.categoryNames, 0, sizeof gui->contents.categoryNames);
  gui->contents.categoryCount = 0;
  int count = 0;
  for (int i = 0; i < n && i < kMaxCategories; ++i) {
    char word[kWordSize] = {};
    if (!in.word(word, kWordSize)) break;
    std::fprintf(stderr, "%d %s\n", i, shownText(word).c_str());
    if (!boundedCopy(gui->contents.categoryNames[i], kCategoryNameSize, word)) {
      std::fprintf(stderr, "CATEGORY NAME %s CUT TO %s\n", shownText(word).c_str(),
                   shownText(gui->contents.categoryNames[i]).c_str());
    }
    count = i + 1;
  }
  const long long beyond = entriesBeyond(in, count, declared, 1);
  std::fclose(f);
  if (declared > kMaxCategories && count == kMaxCategories) {
    std::fprintf(stderr, "CATEGORY FILE %s: only the first %d of %d names are kept\n",
                 shownText(fileName).c_str(), kMaxCategories, declared);
    reportAnnotations(in, fileName, "CATEGORY FILE", "categories", count, count, count);
  } else {
    reportAnnotations(in, fileName, "CATEGORY FILE", "categories", count, count, declared, beyond);
  }
  gui->contents.categoryCount = count;
}

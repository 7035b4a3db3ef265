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
// complete entry when the file ends (or stops making sense) before its count.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "GUIstruct.h"
#include "TextScanner.h"
#include "fileSize.h"
#include "whalePath.h"

namespace {

// Fixed interval of the marker times, s: a marker lands on the nearest
// multiple of it, whatever secPerSample or the smoothing factor are.
constexpr double kMarkerInterval = 0.8;
// Hz, the base rate of track samples before the configuration's smoothing.
constexpr float kBubbleBaseRate = 5.0f;
// Smallest entry of two numbers or a number and a word ("0 R" and one
// separator), bytes; bounds a count read from a file by the file's size.
constexpr long long kMinEntryBytes = 4;
// Words kept of a colour word or a category name as read; longer ones are
// cut here (a colour word counts only by its first letter).
constexpr int kWordSize = 64;

// Entries that a file of this size could hold at most.
int entriesThatFit(FILE* f) {
  const long long fit = fileSize(f) / kMinEntryBytes + 1;
  return fit > 2147483647LL ? 2147483647 : static_cast<int>(fit);
}

// The count of a file's header, held within [0, what the file can hold].
int boundedCount(int declared, FILE* f) {
  if (declared < 0) return 0;
  const int fit = entriesThatFit(f);
  return declared > fit ? fit : declared;
}

// Truncates toward zero into an int; values beyond the int range are held at
// its ends and NaN lands at the lower end, so a wild time in a file gives a
// sample that lies outside every track instead of an overflow.
int truncToSample(double v) {
  if (std::isnan(v) || v <= -2147483647.0) return -2147483647;
  if (v >= 2147483647.0) return 2147483647;
  return static_cast<int>(v);
}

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

// Opens a marker or bubble-range file: "FAILURE to open <name>" and null when
// it cannot be opened, else "SUCCESS" and the open file.
FILE* openAnnotationFile(const char* fileName) {
  FILE* f = std::fopen(fileName, "r");
  if (f == nullptr) {
    std::fprintf(stderr, "FAILURE to open %s\n", fileName);
    return nullptr;
  }
  std::fprintf(stderr, "SUCCESS \n\n");
  return f;
}

// The entry count that heads the file (0 when it is not a number), and how
// many entries are read: the count held within what the file can hold.
int readEntryCount(TextScanner& in, FILE* f, int& declared) {
  if (!in.readInt(declared)) declared = 0;
  return boundedCount(declared, f);
}

// Reports a file that ends before its count is reached.
void reportShort(const char* what, const char* fileName, int read, int declared) {
  if (read != declared) {
    std::fprintf(stderr, "%s %s: %d of %d entries read\n", what, fileName, read, declared);
  }
}

}  // namespace

void whalePath::getMarkers(const char* fileName, int type) {
  currentMarker = 0;
  FILE* f = openAnnotationFile(fileName);
  if (f == nullptr) return;

  TextScanner in(f);
  int declared = 0;
  const int n = readEntryCount(in, f, declared);
  int* index = new int[n]();
  int* colour = new int[n]();

  int count = 0;
  int previous = MARKER_NONE;  // a first marker without a colour is drawn black
  for (int i = 0; i < n; ++i) {
    float t = 0.0f;  // s since tag-on
    char word[kWordSize] = {};
    if (!in.readFloat(t) || !in.word(word, kWordSize)) break;
    // The nearest multiple of the marker interval.
    index[i] = truncToSample(static_cast<double>(t) / kMarkerInterval + 0.5);
    colour[i] = markerCode(word, previous);
    previous = colour[i];
    count = i + 1;
  }
  std::fclose(f);
  reportShort("MARKER FILE", fileName, count, declared);

  if (type == 2) {
    delete[] markerIndex2;
    delete[] markerColour2;
    markerIndex2 = index;
    markerColour2 = colour;
    markerCount2 = count;
  } else {
    delete[] markerIndex;
    delete[] markerColour;
    markerIndex = index;
    markerColour = colour;
    markerCount = count;
  }
}

void whalePath::loadBubbleRanges(const char* fileName) {
  FILE* f = openAnnotationFile(fileName);
  if (f == nullptr) return;

  TextScanner in(f);
  int declared = 0;
  const int n = readEntryCount(in, f, declared);
  int* start = new int[n]();
  int* end = new int[n]();

  // Track samples per second of time: 5 Hz over the smoothing factor read so far.
  const float factor = smoothFactor > 0 ? static_cast<float>(smoothFactor) : 1.0f;
  int count = 0;
  for (int b = 0; b < n; ++b) {
    float t0 = 0.0f, t1 = 0.0f;  // s since tag-on
    if (!in.readFloat(t0) || !in.readFloat(t1)) break;
    start[b] = truncToSample(t0 * kBubbleBaseRate / factor);
    end[b] = truncToSample(t1 * kBubbleBaseRate / factor);
    count = b + 1;
  }
  std::fclose(f);
  reportShort("BUBBLE FILE", fileName, count, declared);

  delete[] bubbleStart;
  delete[] bubbleEnd;
  bubbleStart = start;
  bubbleEnd = end;
  bubbleCount = count;
  hasBubbles = true;
}

void whalePath::loadCategories(const char* fileName) {
  FILE* f = std::fopen(fileName, "r");
  if (f == nullptr) {
    std::fprintf(stderr, "FAILURE to open %s\n", fileName);
    return;
  }

  TextScanner in(f);
  in.skipWord();  // the title
  int declared = 0;
  if (!in.readInt(declared)) declared = 0;

  // The names live in the shared record's fixed table of kMaxCategories rows.
  std::memset(gui->categoryNames, 0, sizeof gui->categoryNames);
  gui->categoryCount = 0;
  int count = 0;
  for (int i = 0; i < declared && i < kMaxCategories; ++i) {
    char word[kWordSize] = {};
    if (!in.word(word, kWordSize)) break;
    std::fprintf(stderr, "%d %s\n", i, word);
    if (!boundedCopy(gui->categoryNames[i], kCategoryNameSize, word)) {
      std::fprintf(stderr, "CATEGORY NAME %s CUT TO %s\n", word, gui->categoryNames[i]);
    }
    count = i + 1;
  }
  std::fclose(f);
  if (declared > kMaxCategories && count == kMaxCategories) {
    std::fprintf(stderr, "CATEGORY FILE %s: only the first %d of %d names are kept\n", fileName,
                 kMaxCategories, declared);
  } else {
    reportShort("CATEGORY FILE", fileName, count, declared);
  }
  gui->categoryCount = count;
}

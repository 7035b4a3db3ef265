// The annotation files named in the configuration, and what their readers
// share. Each is a small white-space separated text file (line breaks carry
// no meaning); times in them are seconds since tag-on.
//
// Marker file:    <n>  then n times  <t> <colour word>
// Bubble file:    <n>  then n times  <t start> <t end>
// Interval file:  <n>  then n times  <t start> <t end>
// Category file:  <title word> <n>  then n names
//
// The readers return what they read as plain data; a file that cannot be
// opened, or whose count is refused, gives nothing (after its report), and
// the caller keeps what it had. A count read from a file is never trusted as
// a size: the lists are made for at most the entries the file can hold, and
// a list ends at the last complete entry when the file ends before its count.
//
// An entry whose time is not wholly a finite number, or lies outside
// 0 ... kMaxRecordSeconds s since tag-on, is dropped and counted; reading
// goes on with the next entry. A count that is not a whole number refuses
// the file. Times are 0 ... kMaxRecordSeconds, so every sample computed from
// them fits an int.
#pragma once

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

class TokenReader;

// Marker colour codes read from a marker file: rows of the marker colour
// table (Annotations.h). Row 4 is never produced; 0 (black) is the code of a
// first marker whose colour word names no colour.
enum {
  MARKER_NONE = 0,
  MARKER_RED = 1,
  MARKER_GREEN = 2,
  MARKER_BLUE = 3,
  MARKER_CYAN = 5,
  MARKER_MAGENTA = 6,
  MARKER_YELLOW = 7
};

// The markers of one tag: the sample of each (times land on the nearest
// multiple of a fixed 0.8-s marker interval, whatever the track's rate) and
// its colour code (MARKER_*). Both lists have one entry per marker.
struct MarkerList {
  std::vector<int> sample;
  std::vector<int> colour;
  int count() const { return static_cast<int>(sample.size()); }
};

// Ranges of track samples, start (included) and end of each; both lists have
// one entry per range.
struct SampleRanges {
  std::vector<int> start;
  std::vector<int> end;
  int count() const { return static_cast<int>(start.size()); }
};

// An entry of two times, s since tag-on.
struct TimePair {
  float start = 0.0f;
  float end = 0.0f;
};

// Reads a marker file. "SUCCESS" follows the count once it is taken; the
// closing report names the file as a "MARKER FILE".
std::optional<MarkerList> readMarkerFile(const char* fileName);

// Reads a file of time pairs (bubble ranges, averaging intervals). kind and
// what name the entries in the closing report ("BUBBLE FILE", "bubble
// ranges"); announce says "SUCCESS" once the count is taken.
std::optional<std::vector<TimePair>> readTimePairFile(const char* fileName, const char* kind,
                                                      const char* what, bool announce);

// Reads a bubble-range file, the times turned into track samples at 5 Hz
// over smoothFactor (the configuration's smoothing factor read so far; one
// when it is not positive), truncated.
std::optional<SampleRanges> readBubbleFile(const char* fileName, int smoothFactor);

// Reads a category file: at most maxNames names, each cut to nameSize - 1
// characters ("CATEGORY NAME <name> CUT TO <cut>"); every name read is echoed
// as "<i> <name>".
std::optional<std::vector<std::string>> readCategoryFile(const char* fileName, int maxNames,
                                                         int nameSize);

// Opens an annotation file: "FAILURE to open <name>" and the reason, and
// null, when it cannot be opened or is a folder.
FILE* openAnnotationInput(const char* fileName);

// Smallest entry of two numbers or a number and a word ("0 R" and one
// separator), bytes.
constexpr long long kMinTimedEntryBytes = 4;
// Smallest entry of a one-letter name and its separator, bytes.
constexpr long long kMinNameEntryBytes = 2;

// Reads the count that heads the file and bounds it by what a file of that
// size can hold (an entry takes at least minEntryBytes bytes). -1 when the
// file is refused (empty, or the count is not a whole number 0 or more),
// reported as "<file>: ...; no <what> read".
int readAnnotationCount(TokenReader& in, FILE* f, const char* fileName, const char* what,
                        int& declared, long long minEntryBytes = kMinTimedEntryBytes);

// The next entry time, s since tag-on. False (noted in the reader's tally)
// when it is not a usable time; *end is set when the file has ended.
bool readAnnotationTime(TokenReader& in, float& seconds, bool* end);

// The next entry of two times (start, end), s since tag-on. False when the
// file ends first; *usable tells whether both times are usable (a bad one is
// noted in the reader's tally and the entry is to be dropped).
bool readAnnotationTimePair(TokenReader& in, float& start, float& end, bool* usable);

// Entries of perEntry tokens each that the rest of the file holds after the
// reader stopped, when it read all `declared` entries (seen); else 0. Call it
// before the file is closed.
long long entriesBeyond(TokenReader& in, int seen, int declared, int perEntry);

// The closing report of a reader:
//   "<file>: <n> bad values, first at line ...; each entry dropped"  (when any)
//   "<what kind> <file>: <seen> of <declared> entries read"          (short file)
//   "<file>: <n> entries in the file, the count declares <declared>; ..."
//                                                   (beyond: entries after the count)
//   "<kept> <what> read from <file>"
//   "<file>: no usable <what>"                                        (none kept)
void reportAnnotations(TokenReader& in, const char* fileName, const char* kind, const char* what,
                       int kept, int seen, int declared, long long beyond = 0);

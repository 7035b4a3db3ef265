// What the annotation readers (markers, bubble ranges, categories, averaging
// intervals) share: opening the file with the reason of a failure, the entry
// count that heads it, the times of its entries and the closing report.
//
// An entry whose time is not wholly a finite number, or lies outside
// 0 ... kMaxRecordSeconds s since tag-on, is dropped and counted; reading
// goes on with the next entry. A count that is not a whole number refuses
// the file.
#pragma once

#include <cstdio>

class TokenReader;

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

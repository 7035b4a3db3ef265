// Bounded reading of console and configuration words, and the key a
// misspelled word most resembles. (The configuration name typed at the start
// prompt, which may name a tag archive, is ArchiveConfig.h's.)
#pragma once

#include <cstdio>

// Reads one word (a run of characters without white space or NUL bytes) from in into
// buf (size bytes, size >= 1), like scanf("%s") but bounded: at most size - 1
// characters are stored and the rest of an over-long word is read and
// dropped, so it never turns into the next word. The result is always
// terminated. *truncated (when given) tells whether characters were dropped.
// Returns false at the end of the input when no word was found (buf is then
// empty).
bool readConfigWord(FILE* in, char* buf, int size, bool* truncated = nullptr);

// The number of edits (a character inserted, deleted or replaced, or two
// neighbouring characters swapped) that turn a into b; any number above
// limit is given as limit + 1. Words of up to 63 characters.
int editDistance(const char* a, const char* b, int limit);

// The key of keys[0 ... count - 1] that word most resembles: the first with
// the fewest edits, at most 1 edit for a word of up to 4 characters and 2 for
// a longer one, or the key that word spells in other case (`END`); null when
// none is that close, or when word is a key itself.
const char* resemblingKey(const char* word, const char* const* keys, int count);

// The name typed at the start prompt, which may name a tag archive (opened
// as named) instead of a configuration file, and the configuration made
// from an archive's own metadata for such a name.
#pragma once

#include <string>

struct RawLayout;

// True when word names a tag archive opened as named: it ends in the file
// ending of an archive layout (".nc", ".mat"; archiveLayoutOfName).
bool isArchiveName(const char* word);

// The most characters a name typed at the start may have: an archive's name
// as many as its data key accepts (kArchiveNameSize - 1), any other
// configuration name kConfigNameSize - 1.
int startNameLimit(const char* word);

// The configuration file name for a typed word: the word itself when it
// contains "txt" (or "bin" when acceptBin is set) or names a tag archive
// (isArchiveName), else the word with ".txt" appended. Written into name
// (nameSize bytes) only when the whole result fits there and within
// startNameLimit(word) characters; returns false, leaving name unchanged,
// when it would not.
bool fixConfigName(const char* word, bool acceptBin, char* name, int nameSize);

// The text of a configuration that loads the archive fileName of the given
// archive layout: the animal its species names, the file's rate as
// raw_sample with raw_smooth for a track of about 5 Hz or less, the tag-on
// and declination it states, a name from the file name, and the data key.
// The program's defaults stand for the rest. The file is opened in a child
// process (ArchiveChild.h). A file the reader refuses, or whose child fails
// (named on standard error), gives the data key alone, so that the load
// names the refusal again and stops.
std::string archiveConfiguration(const char* fileName, const RawLayout& layout);

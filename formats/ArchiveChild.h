// Tag archives are opened and read in a child process of their own. The
// archive libraries (netCDF, matio, and HDF5 beneath both for netCDF-4 and
// MATLAB 7.3 files) can crash, hang or grow without bound on a damaged file;
// in the child that costs the record, not the program.
//
// The child (made by fork, so it needs nothing but this library) runs the
// format's ArchiveOpener on the file, sends the ArchiveRecord it filled back
// through a socket pair, then answers the block reads the parent's
// ArchiveReader asks for, until the parent lets it go. The blocks announced
// by ArchiveReader::prefetch are asked for at once: the child reads them
// while the program works on the ones before, and leaves them in a memory
// mapping both processes share (the socket carries the requests and a
// header per answer). It writes its own
// lines (the reader's refusals and notes) to standard error itself, in the
// order they come; what the libraries print beneath it goes nowhere.
//
// The child may add a bounded amount of memory to what the program held when
// it started (setrlimit RLIMIT_AS), and the program waits on it a bounded
// time in all (it kills the child when the time is up). When the child ends
// early, overruns a limit or sends something that is not an answer, the open
// is refused with one line naming the file and what happened, or a block
// read fails with that as its reason (the archive loader names it and
// refuses the record).
#pragma once

#include <memory>

#include "ArchiveRecord.h"
#include "RawLayouts.h"

struct ArchiveChildLimits {
  long long memoryBytes = 0;  // address space the child may add to the program's
  double seconds = 0.0;       // time the program waits on the child, open and reads together
};

// The limits for an archive of fileBytes bytes: 512 MB and 16 bytes per
// byte of the file; 30 s and 1 s per 4 MB of the file.
ArchiveChildLimits archiveChildLimits(long long fileBytes);

// Tests: limits every archive's child gets instead of archiveChildLimits
// (nullptr: those again).
void setArchiveChildLimits(const ArchiveChildLimits* limits);

// Opens fileName with `open` in a child process under `limits` (default:
// archiveChildLimits of the file's size, or what setArchiveChildLimits set). As `open` itself: fills rec and
// gives the block reader, or nullptr when the file is refused (one line on
// standard error: the reader's own refusal, or what happened to the child).
std::unique_ptr<ArchiveReader> openArchiveInChild(const char* fileName, ArchiveRecord& rec,
                                                  ArchiveOpener open);
std::unique_ptr<ArchiveReader> openArchiveInChild(const char* fileName, ArchiveRecord& rec,
                                                  ArchiveOpener open,
                                                  const ArchiveChildLimits& limits);

// Writing output files so that a failed write never costs an earlier result
// and never passes unnoticed.
//
// Whole files (written in one go: tables, track files, pictures) go through
// SafeFile: the bytes go to a temporary of this save's own in the target's
// folder,
//   .<name>.<host>-<pid>-<random>.tmp
// (<host> 8 hex digits standing for the machine, <pid> the process id,
// <random> 8 random hex digits; .<hash>.<host>-<pid>-<random>.tmp when the
// name would be too long), created exclusively, so that no other program,
// and no other save of this one, ever writes or removes it. Every write, the
// flush to the disk and the close are checked, and only a complete file is
// renamed over the target; the folder is then flushed too, so that a power
// cut leaves either the earlier file or the new one. Two programs saving one
// name at once each put a complete file in place, and the later rename's
// stays. A failure removes the temporary, leaves the earlier file as it was
// and puts one line on standard error:
//   FAILURE to write <name> : <reason>
// A folder that refuses new entries while the target itself is writable
// keeps the earlier file too: a rewrite in place that a full disk or a kill
// cuts short would leave the new beginning before the earlier rest.
//
// A temporary is left over when the program that made it was killed. Each
// save removes the leftovers of its name (of this naming, and the earlier
// .<name>.tmp): those whose process no longer runs on this machine, and those
// nobody has changed for 24 hours, whoever made them. A temporary of a
// running program, and any of this process, stays.
//
// Files that collect records while the program runs are opened with
// openRecordFile (the numbered sample files: never an earlier run's file,
// each record on the disk when it ends) or openCheckedStream (the
// sound-procedure logs, the dive statistics: appended to, so an earlier run's
// records stay); every line reaches the file as it is written, writes and close are
// checked, and a failure is named when it happens, at the end of each later
// record (endRecord) and again when the file is closed.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

class SafeFile {
 public:
  // Opens the temporary for name. A target whose mode gives nobody write
  // permission is read-only, also when the administrator runs the program:
  // commit() then fails with "read-only file" as the reason. A name that is a
  // symbolic link is written through to the file the link names (the
  // temporary goes beside that file);
  // a target that is no regular file (a device, a pipe) gets the bytes where
  // it is. When the temporary cannot be made because the folder refuses new
  // entries (no write permission) while the target exists, commit() fails
  // with "the folder does not accept a new file, so <name> cannot be
  // replaced safely; it is kept"; any other reason (no space, no inode,
  // quota, a missing folder) fails with the system's. The replacement keeps
  // the permission bits (and, where allowed, the owner) of the file it
  // replaces; a new file gets the mode fopen gives. Nothing is reported here:
  // a file that cannot be opened is reported by commit().
  // flushToDisk false (movie frames, which a recording writes many times a
  // second) skips the flush to the disk before the rename, and the look for
  // leftover temporaries of the name (a recording looks once when it starts,
  // removeLeftoverTemporaries).
  explicit SafeFile(const char* name, bool flushToDisk = true);
  // Without commit() or finish() the temporary is removed and the target left
  // alone.
  ~SafeFile();
  SafeFile(const SafeFile&) = delete;
  SafeFile& operator=(const SafeFile&) = delete;

  // Stream for fprintf-style writers. Never null: when the file could not be
  // opened the writes go nowhere and commit() reports why.
  FILE* stream();
  // Writes size bytes (for writers with their own buffering, such as the TIFF
  // library); false on failure, which is kept for commit().
  bool write(const void* data, size_t size);
  // Reads, seeks and the size of what was written so far, for writers that
  // go back over their file (the TIFF library); as read(2), lseek(2) and the
  // file size. -1 on failure.
  long long read(void* data, size_t size);
  long long seek(long long offset, int whence);
  long long size() const;
  // The writer found an error of its own: the file is not to replace the
  // target. err (an errno value) is the reason reported, unless an earlier
  // failure already holds one.
  void fail(int err);
  bool failed() const { return error_ != 0; }

  // Flushes and closes the file and renames the temporary over the target.
  // On failure: the temporary removed, the failure line on standard error,
  // false. Later calls return the first result.
  bool commit();
  // commit() without the failure line; reportFailure() prints it later (for
  // writers whose own message comes first).
  bool finish();
  void reportFailure() const;

  const char* name() const { return name_.c_str(); }

 private:
  bool openTemporary(bool shortName);

  std::string name_;    // as the writer gave it; used in messages
  std::string target_;  // the file replaced: name_ with symbolic links followed
  std::string temp_;    // this save's temporary; empty for a device or pipe
  int fd_ = -1;         // the temporary, or a device or pipe written where it is
  bool flushToDisk_ = true;
  long long written_ = 0;  // bytes written so far
  int error_ = 0;       // errno of the first failure, 0 while all is well
  FILE* stream_ = nullptr;
  bool finished_ = false;
};

// Removes the leftover temporaries (see above) of every name in folder, as a
// save does for its own name; returns the names they were for. For a folder
// of files that are each saved once (the movie frames).
std::vector<std::string> removeLeftoverTemporaries(const char* folder);

// Opens name for appending (created when missing, never truncated) for a file
// that stays open while the program runs; its writes and close are checked as
// above, and each line is flushed to the system (not to the disk). Returns
// null, after the failure line, when the file cannot be created or is
// read-only by its mode. Close it with fclose.
FILE* openCheckedStream(const char* name);

// Whether the file at path holds an earlier run's records: it has bytes, or it
// is no regular file (a folder of that name). A missing file holds nothing.
bool holdsRecords(const char* path);

// Opens name for records that must never replace an earlier run's file: the
// file is created exclusively, which claims the name at once (a second program
// in the same folder finds it taken). A name that exists already, as anything
// (an empty file, a folder, a link), is left untouched: null with *held set.
// Any other failure gives null with *err set to its errno, not reported (the
// caller names the file first). Each record (endRecord) and the close reach
// the disk (fdatasync), so a power cut keeps every record reported written;
// checked and closed as openCheckedStream.
FILE* openRecordFile(const char* name, bool* held, int* err);

// Ends one record of a file of openCheckedStream or openRecordFile: flushes
// it (a file of openRecordFile to the disk) and returns true when every byte
// of it reached the file. Otherwise
// false, after the failure line, unless a write of this record has just
// printed it.
bool endRecord(FILE* file);

// The failure line of both kinds of output.
void reportWriteFailure(const char* name, int err);
// How many failure lines were put out so far in this process (a run without a
// window ends with a failure status when any was).
long writeFailuresReported();

// Test seam: from now on the writes to the file called name (as given to
// SafeFile, openCheckedStream or openRecordFile) fail with err once afterBytes
// bytes have gone to it, as on a disk that fills up. A null name turns the
// fault off.
void setWriteFault(const char* name, long long afterBytes, int err);

// Test seam: while err is not 0, every SafeFile finds that its temporary
// cannot be created, with err as the reason (EACCES: a folder that refuses
// new entries; ENOSPC: a full disk).
void setTemporaryFault(int err);

// Benchmark seam: with false, no SafeFile flushes its file or folder to the
// disk (as a movie frame does); true is the normal state.
void setDiskFlush(bool on);

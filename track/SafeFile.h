// Writing output files so that a failed write never costs an earlier result
// and never passes unnoticed.
//
// Whole files (written in one go: tables, track files, pictures) go through
// SafeFile: the bytes go to a temporary ".<name>.tmp" in the target's folder,
// every write, the flush and the close are checked, and only a complete file
// is renamed over the target. A failure removes the temporary, leaves the
// earlier file as it was and puts one line on standard error:
//   FAILURE to write <name> : <reason>
//
// Files kept open while the program runs (the numbered sample files, the
// sound-procedure logs, the dive statistics) are opened with openCheckedStream:
// they are created anew in place, as always, and their writes and close are
// checked; the first failure of a file is reported (the same line) when it
// happens and again when the file is closed.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

class SafeFile {
 public:
  // Opens the temporary for name. A name that is a symbolic link is written
  // through to the file the link names (the temporary goes beside that file);
  // a target that is no regular file (a device, a pipe) and a folder that
  // refuses the temporary get the bytes in place instead. The replacement
  // keeps the permission bits (and, where allowed, the owner) of the file it
  // replaces; a new file gets the mode fopen gives. Nothing is reported here:
  // a file that cannot be opened is reported by commit().
  explicit SafeFile(const char* name);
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
  // The open file (for reads and seeks of such writers), or -1.
  int fd() const { return fd_; }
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
  void openInPlace();

  std::string name_;    // as the writer gave it; used in messages
  std::string target_;  // the file replaced: name_ with symbolic links followed
  std::string temp_;    // the temporary; empty when writing in place
  int fd_ = -1;
  long long written_ = 0;  // bytes written so far
  int error_ = 0;       // errno of the first failure, 0 while all is well
  FILE* stream_ = nullptr;
  bool finished_ = false;
};

// Creates name anew (mode "w") for a file that stays open while the program
// runs; its writes and close are checked as above. Returns null, after the
// failure line, when the file cannot be created. Close it with fclose.
FILE* openCheckedStream(const char* name);

// The failure line of both kinds of output.
void reportWriteFailure(const char* name, int err);

// Test seam: from now on the writes to the file called name (as given to
// SafeFile or openCheckedStream) fail with err once afterBytes bytes have gone
// to it, as on a disk that fills up. A null name turns the fault off.
void setWriteFault(const char* name, long long afterBytes, int err);

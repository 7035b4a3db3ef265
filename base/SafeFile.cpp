#include "SafeFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "NumberText.h"

namespace {

// The test seam of setWriteFault.
struct WriteFault {
  std::string name;  // empty: no fault
  long long afterBytes = 0;
  int err = 0;
} gFault;

int gTemporaryFault = 0;  // setTemporaryFault: errno, 0 for none
bool gDiskFlush = true;   // setDiskFlush

// The failure of a target whose mode gives nobody write permission. Not an
// errno value: the administrator may write such a file, but the program
// keeps it as its owner made it, whoever runs it.
constexpr int kReadOnlyTarget = -1;

// A file whose mode bits give no write permission to anyone.
bool readOnlyByMode(const struct stat& st) { return (st.st_mode & 0222) == 0; }

// The fault seam's room for the file called name: the bytes it may still
// take, or -1 when no fault is set for it.
long long faultRoom(const std::string& name, long long written) {
  if (gFault.name.empty() || name != gFault.name) return -1;
  return gFault.afterBytes > written ? gFault.afterBytes - written : 0;
}

// Writes size bytes to fd, going on after short writes; written counts the
// bytes of this file so far. False with err set on failure.
bool writeAll(int fd, const std::string& name, const char* data, size_t size, long long& written,
              int& err) {
  while (size > 0) {
    size_t chunk = size;
    if (!gFault.name.empty() && name == gFault.name) {
      const long long room = gFault.afterBytes - written;
      if (room <= 0) {
        err = gFault.err;
        return false;
      }
      if (static_cast<long long>(chunk) > room) chunk = static_cast<size_t>(room);
    }
    const ssize_t n = ::write(fd, data, chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      err = n < 0 ? errno : EIO;
      return false;
    }
    data += n;
    size -= static_cast<size_t>(n);
    written += n;
  }
  return true;
}

// path with every symbolic link along its last component followed; empty
// (err ELOOP) for a chain of links that does not end.
std::string followLinks(const std::string& path, int& err) {
  std::string current = path;
  for (int hops = 0; hops < 40; ++hops) {
    struct stat st;
    if (::lstat(current.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return current;
    char link[PATH_MAX];
    const ssize_t n = ::readlink(current.c_str(), link, sizeof link - 1);
    if (n < 0) return current;
    link[n] = '\0';
    if (link[0] == '/') {
      current = link;
    } else {
      // A relative link counts from the folder that holds it.
      const size_t slash = current.rfind('/');
      current = (slash == std::string::npos ? std::string() : current.substr(0, slash + 1)) + link;
    }
  }
  err = ELOOP;
  return std::string();
}

// ".<name>.tmp" in the folder of target.
std::string tempNameFor(const std::string& target) {
  const size_t slash = target.rfind('/');
  const size_t base = slash == std::string::npos ? 0 : slash + 1;
  return target.substr(0, base) + "." + target.substr(base) + ".tmp";
}

// ".<16 hex digits>.tmp" in the folder of target, for a name too long to take
// the dot and extension: the digits are a 64-bit FNV-1a hash of the name, so
// the same target always gets the same temporary (one left by a killed run
// is found again) and different targets practically never share one.
std::string shortTempNameFor(const std::string& target) {
  const size_t slash = target.rfind('/');
  const size_t base = slash == std::string::npos ? 0 : slash + 1;
  unsigned long long h = 1469598103934665603ULL;
  for (size_t i = base; i < target.size(); ++i) {
    h ^= static_cast<unsigned char>(target[i]);
    h *= 1099511628211ULL;
  }
  char digits[17];
  std::snprintf(digits, sizeof digits, "%016llx", h);
  return target.substr(0, base) + "." + digits + ".tmp";
}

// The folder that holds target, for opening it.
std::string folderOf(const std::string& target) {
  const size_t slash = target.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : target.substr(0, slash);
}

// Flushes the folder's entries to the disk, so that a rename in it survives
// a power cut. The new file is already in place and complete when this runs,
// so a folder that cannot be flushed (some file systems refuse it) is not a
// failure of the write.
void flushFolder(const std::string& target) {
  const int dir = ::open(folderOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) return;
  if (::fsync(dir) != 0) {
    // See above: the file itself has reached the disk.
  }
  ::close(dir);
}

// Writes size bytes at offset of fd, going on after short writes; errno of
// the failure, or 0.
int writeAllAt(int fd, const char* data, size_t size, off_t offset) {
  while (size > 0) {
    const ssize_t n = ::pwrite(fd, data, size, offset);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return n < 0 ? errno : EIO;
    data += n;
    size -= static_cast<size_t>(n);
    offset += n;
  }
  return 0;
}

ssize_t safeFileWrite(void* cookie, const char* data, size_t size) {
  return static_cast<SafeFile*>(cookie)->write(data, size) ? static_cast<ssize_t>(size) : 0;
}

int safeFileClose(void*) {
  return 0;  // the SafeFile closes its file itself
}

// A stream that takes every byte and keeps none, for a SafeFile whose own
// stream cannot be made. That happens only when memory has run out, when a
// fopen would fail as well, so it is opened with the first SafeFile and kept
// to the end of the process. Nothing is ever written to a file through it.
FILE* discardingStream() {
  static FILE* const sink = std::fopen("/dev/null", "we");
  return sink;
}

// A file kept open while the program runs.
struct CheckedStream {
  int fd = -1;
  FILE* file = nullptr;  // the stream over it, for endRecord
  std::string name;
  long long written = 0;
  int error = 0;  // errno of the first failure
  bool reportedInRecord = false;  // the failure line was printed since the last endRecord
  bool syncRecords = false;  // each record and the close reach the disk (fdatasync)
  CheckedStream* prev = nullptr;  // the list of open streams
  CheckedStream* next = nullptr;
};

// The checked streams now open. Several stay open to the end of the process
// (the numbered sample file, the sound-procedure logs); the list keeps their
// state reachable from a global, as an open standard stream is, so that a
// leak check does not take a file still in use for memory lost.
CheckedStream* gOpenStreams = nullptr;

void linkOpenStream(CheckedStream* s) {
  s->next = gOpenStreams;
  if (gOpenStreams != nullptr) gOpenStreams->prev = s;
  gOpenStreams = s;
}

void unlinkOpenStream(CheckedStream* s) {
  if (s->prev != nullptr) s->prev->next = s->next;
  else gOpenStreams = s->next;
  if (s->next != nullptr) s->next->prev = s->prev;
}

ssize_t checkedStreamWrite(void* cookie, const char* data, size_t size) {
  auto* s = static_cast<CheckedStream*>(cookie);
  // After the first failure nothing more goes to the file, so it ends where
  // the failure hit instead of going on after a gap.
  if (s->error != 0) return 0;
  if (!writeAll(s->fd, s->name, data, size, s->written, s->error)) {
    reportWriteFailure(s->name.c_str(), s->error);
    s->reportedInRecord = true;
    return 0;
  }
  return static_cast<ssize_t>(size);
}

// Flushes the bytes of a record file to the disk, so that a power cut keeps
// them; a failure counts as a failed write. A file that cannot be flushed in
// this way (no regular file) has its bytes where they can be.
void syncRecordFile(CheckedStream* s) {
  if (!s->syncRecords || s->error != 0 || !gDiskFlush) return;
  if (::fdatasync(s->fd) != 0 && errno != EINVAL && errno != ENOTSUP && errno != EROFS)
    s->error = errno;
}

int checkedStreamClose(void* cookie) {
  auto* s = static_cast<CheckedStream*>(cookie);
  syncRecordFile(s);
  if (::close(s->fd) != 0 && s->error == 0) s->error = errno;
  const int result = s->error == 0 ? 0 : -1;
  if (s->error != 0) reportWriteFailure(s->name.c_str(), s->error);
  unlinkOpenStream(s);
  delete s;
  return result;
}

}  // namespace

namespace {
std::atomic<long> gWriteFailures{0};
}  // namespace

long writeFailuresReported() {
  return gWriteFailures.load();
}

void reportWriteFailure(const char* name, int err) {
  ++gWriteFailures;
  std::fprintf(stderr, "FAILURE to write %s : %s\n", shownText(name).c_str(),
               err == kReadOnlyTarget ? "read-only file (its mode gives no write permission)"
                                      : std::strerror(err));
}

void setWriteFault(const char* name, long long afterBytes, int err) {
  gFault.name = name != nullptr ? name : "";
  gFault.afterBytes = afterBytes;
  gFault.err = err;
}

void setTemporaryFault(int err) { gTemporaryFault = err; }

void setDiskFlush(bool on) { gDiskFlush = on; }

SafeFile::SafeFile(const char* name, bool flushToDisk)
    : name_(name != nullptr ? name : ""), flushToDisk_(flushToDisk) {
  discardingStream();
  if (name_.empty()) {
    error_ = ENOENT;
    return;
  }
  target_ = followLinks(name_, error_);
  if (error_ != 0) return;
  struct stat st;
  const bool exists = ::stat(target_.c_str(), &st) == 0;
  if (exists && !S_ISREG(st.st_mode)) {
    // A device or a pipe is written where it is; renaming over it would
    // replace it. There is nothing to cut short.
    fd_ = ::open(target_.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd_ < 0) error_ = errno;
    flushToDisk_ = false;
    return;
  }
  if (exists && readOnlyByMode(st)) {
    // A file its owner made read-only stays as it is, also for the
    // administrator, whom access() would let write it.
    error_ = kReadOnlyTarget;
    return;
  }
  if (exists && ::access(target_.c_str(), W_OK) != 0) {
    // Writable by others, not by this user.
    error_ = errno;
    return;
  }
  if (!openTemporary(tempNameFor(target_)) && errno == ENAMETOOLONG) {
    openTemporary(shortTempNameFor(target_));
  }
  if (fd_ < 0) {
    const int err = errno;
    temp_.clear();
    if ((err == EACCES || err == EPERM) && exists) {
      // The folder takes no new file, but the target may be rewritten: the
      // bytes wait in memory until commit() has reserved their room.
      holding_ = true;
      return;
    }
    // No space, no inode, over quota, no folder: the earlier file stays.
    error_ = err;
    return;
  }
  if (exists) {
    // The replacement looks like the file it replaces.
    struct stat made;
    if (::fstat(fd_, &made) == 0 && (made.st_uid != st.st_uid || made.st_gid != st.st_gid)) {
      if (::fchown(fd_, st.st_uid, st.st_gid) != 0) {
        // Only the owner of a file or the administrator may give it away.
      }
    }
    if (::fchmod(fd_, st.st_mode & 07777) != 0) {
      // Not ours to change: the new file keeps the mode it was made with.
    }
  }
}

SafeFile::~SafeFile() {
  if (finished_) return;
  if (stream_ != nullptr && stream_ != discardingStream()) std::fclose(stream_);
  if (fd_ >= 0) ::close(fd_);
  if (!temp_.empty()) ::unlink(temp_.c_str());
}

// Makes temp anew (one left by a killed run is removed first, never
// followed); false with errno set when it cannot be made.
bool SafeFile::openTemporary(const std::string& temp) {
  temp_ = temp;
  if (gTemporaryFault != 0) {
    errno = gTemporaryFault;
    return false;
  }
  ::unlink(temp_.c_str());
  fd_ = ::open(temp_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  return fd_ >= 0;
}

FILE* SafeFile::stream() {
  if (stream_ != nullptr) return stream_;
  const cookie_io_functions_t io = {nullptr, safeFileWrite, nullptr, safeFileClose};
  stream_ = fopencookie(this, "w", io);
  if (stream_ == nullptr) {
    fail(errno);
    stream_ = discardingStream();
    if (stream_ == nullptr) {
      // Neither stream could be made: the writer cannot go on. The target
      // has not been touched.
      if (!temp_.empty()) ::unlink(temp_.c_str());
      reportWriteFailure(name_.c_str(), error_);
      std::abort();
    }
  }
  return stream_;
}

bool SafeFile::write(const void* data, size_t size) {
  if (error_ != 0) return false;
  if (holding_) {
    const size_t at = static_cast<size_t>(heldAt_);
    if (held_.size() < at + size) held_.resize(at + size);
    held_.replace(at, size, static_cast<const char*>(data), size);
    heldAt_ += static_cast<long long>(size);
    written_ += static_cast<long long>(size);
    return true;
  }
  if (fd_ < 0) return false;
  return writeAll(fd_, name_, static_cast<const char*>(data), size, written_, error_);
}

long long SafeFile::read(void* data, size_t size) {
  if (!holding_) return fd_ < 0 ? -1 : ::read(fd_, data, size);
  const long long left = static_cast<long long>(held_.size()) - heldAt_;
  const size_t n = left <= 0 ? 0 : std::min(size, static_cast<size_t>(left));
  if (n > 0) std::memcpy(data, held_.data() + heldAt_, n);
  heldAt_ += static_cast<long long>(n);
  return static_cast<long long>(n);
}

long long SafeFile::seek(long long offset, int whence) {
  if (!holding_) return fd_ < 0 ? -1 : ::lseek(fd_, static_cast<off_t>(offset), whence);
  const long long from = whence == SEEK_SET   ? 0
                         : whence == SEEK_CUR ? heldAt_
                         : whence == SEEK_END ? static_cast<long long>(held_.size())
                                              : -1;
  if (from < 0 || from + offset < 0) {
    errno = EINVAL;
    return -1;
  }
  heldAt_ = from + offset;
  return heldAt_;
}

long long SafeFile::size() const {
  if (holding_) return static_cast<long long>(held_.size());
  struct stat st;
  return fd_ >= 0 && ::fstat(fd_, &st) == 0 ? static_cast<long long>(st.st_size) : -1;
}

void SafeFile::fail(int err) {
  if (error_ == 0) error_ = err != 0 ? err : EIO;
}

// The held bytes over the target: its room is reserved first (a disk without
// space for the new length fails here, the earlier file untouched), then the
// bytes are written from the start and the file cut to their length.
void SafeFile::writeHeldInPlace() {
  const long long length = static_cast<long long>(held_.size());
  const int fd = ::open(target_.c_str(), O_WRONLY | O_CLOEXEC);
  if (fd < 0) {
    error_ = errno;
    return;
  }
  // The fault seam: a disk that takes room more bytes than the file has.
  struct stat st;
  const long long room = faultRoom(name_, 0);
  if (room >= 0 && ::fstat(fd, &st) == 0 && length - static_cast<long long>(st.st_size) > room) {
    ::close(fd);
    error_ = gFault.err;
    return;
  }
  if (length > 0) {
    const int reserved = ::posix_fallocate(fd, 0, static_cast<off_t>(length));
    if (reserved != 0) {
      ::close(fd);
      error_ = reserved;
      return;
    }
  }
  int err = writeAllAt(fd, held_.data(), held_.size(), 0);
  if (err == 0 && ::ftruncate(fd, static_cast<off_t>(length)) != 0) err = errno;
  if (err == 0 && flushToDisk_ && gDiskFlush && ::fdatasync(fd) != 0) err = errno;
  if (::close(fd) != 0 && err == 0) err = errno;
  if (err != 0) error_ = err;
}

bool SafeFile::finish() {
  if (finished_) return error_ == 0;
  finished_ = true;
  if (stream_ != nullptr && stream_ != discardingStream()) {
    if (std::fflush(stream_) != 0 || std::ferror(stream_)) fail(EIO);  // the write kept its errno
    std::fclose(stream_);
  }
  stream_ = nullptr;
  if (holding_) {
    if (error_ == 0) writeHeldInPlace();
    std::string().swap(held_);
    return error_ == 0;
  }
  const bool flush = flushToDisk_ && gDiskFlush && !temp_.empty();
  // The bytes reach the disk before the name points at them.
  if (fd_ >= 0 && error_ == 0 && flush && ::fdatasync(fd_) != 0) fail(errno);
  if (fd_ >= 0 && ::close(fd_) != 0) fail(errno);
  fd_ = -1;
  if (!temp_.empty()) {
    if (error_ == 0 && std::rename(temp_.c_str(), target_.c_str()) != 0) fail(errno);
    if (error_ != 0) ::unlink(temp_.c_str());
    else if (flush) flushFolder(target_);
  }
  return error_ == 0;
}

void SafeFile::reportFailure() const {
  reportWriteFailure(name_.c_str(), error_ != 0 ? error_ : EIO);
}

bool SafeFile::commit() {
  const bool reported = finished_;
  if (finish()) return true;
  if (!reported) reportFailure();
  return false;
}

namespace {

// Wraps fd (open for writing) in a checked, line-buffered stream; null after
// the failure line when the stream cannot be made (fd is then closed). With
// syncRecords each record (endRecord) and the close reach the disk.
FILE* checkedStreamOver(int fd, const char* name, bool syncRecords) {
  auto* s = new CheckedStream;
  s->fd = fd;
  s->name = name;
  s->syncRecords = syncRecords;
  const cookie_io_functions_t io = {nullptr, checkedStreamWrite, nullptr, checkedStreamClose};
  FILE* f = fopencookie(s, "w", io);
  if (f == nullptr) {
    reportWriteFailure(name, errno);
    ::close(fd);
    delete s;
    return nullptr;
  }
  // Every line reaches the file when it is written: a killed program keeps
  // everything it reported saved.
  std::setvbuf(f, nullptr, _IOLBF, 0);
  s->file = f;
  linkOpenStream(s);
  return f;
}

}  // namespace

FILE* openCheckedStream(const char* name) {
  // A log its owner made read-only gets no more lines, whoever runs the
  // program.
  struct stat st;
  if (::stat(name, &st) == 0 && S_ISREG(st.st_mode) && readOnlyByMode(st)) {
    reportWriteFailure(name, kReadOnlyTarget);
    return nullptr;
  }
  // Appended, never truncated: a log opened again (the next toggle of a sound
  // procedure, the next run) goes on after the records it already holds.
  const int fd = ::open(name, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
  if (fd < 0) {
    reportWriteFailure(name, errno);
    return nullptr;
  }
  return checkedStreamOver(fd, name, false);
}

bool holdsRecords(const char* path) {
  struct stat st;
  return ::stat(path, &st) == 0 && (!S_ISREG(st.st_mode) || st.st_size > 0);
}

FILE* openRecordFile(const char* name, bool* held, int* err) {
  *held = false;
  *err = 0;
  // Made here or not at all: creating the name exclusively claims it, so that
  // a second program looking for a free name at the same moment (or one that
  // made it since) finds it taken, and no earlier file, empty or not, is
  // ever opened for writing. A symbolic link is not followed.
  const int fd = ::open(name, O_WRONLY | O_CREAT | O_EXCL | O_APPEND | O_CLOEXEC, 0666);
  if (fd < 0) {
    if (errno == EEXIST) *held = true;
    else *err = errno;
    return nullptr;
  }
  // The new name in its folder reaches the disk with the file's first record.
  if (gDiskFlush) flushFolder(name);
  FILE* f = checkedStreamOver(fd, name, true);
  if (f == nullptr) ::unlink(name);  // nothing was written: the name is free again
  return f;
}

bool endRecord(FILE* file) {
  if (file == nullptr) return false;
  std::fflush(file);
  CheckedStream* s = gOpenStreams;
  while (s != nullptr && s->file != file) s = s->next;
  if (s == nullptr) return std::ferror(file) == 0;
  syncRecordFile(s);
  const bool reported = s->reportedInRecord;
  s->reportedInRecord = false;
  if (s->error == 0) return true;
  if (!reported) reportWriteFailure(s->name.c_str(), s->error);
  return false;
}

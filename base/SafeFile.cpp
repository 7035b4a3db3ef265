#include "SafeFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <vector>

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
// The failure of a target that could only be rewritten in place (its folder
// takes no new file): a rewrite cut short by a full disk or a kill would
// leave the new beginning before the earlier rest, so it is not done.
constexpr int kNoNewFileInFolder = -2;

// A file whose mode bits give no write permission to anyone.
bool readOnlyByMode(const struct stat& st) { return (st.st_mode & 0222) == 0; }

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

// The temporaries. Each save makes its own, named
//   .<name>.<host>-<pid>-<random>.tmp
// in the target's folder (<host>: 8 hex digits of a hash of the machine's
// name; <pid>: the process id in decimal; <random>: 8 hex digits), created
// exclusively, so that no other program, and no other save of this one, ever
// writes, renames or removes it. A name too long for that gets
// .<16 hex digits>.<host>-<pid>-<random>.tmp, the digits a 64-bit FNV-1a hash
// of the name. Earlier versions used .<name>.tmp and .<16 hex digits>.tmp.

// How long a temporary may stay unchanged before it counts as left over
// whoever made it: a save takes seconds, so one untouched for a day belongs
// to a program that hangs, or to a process id the system has since given to
// another program.
constexpr time_t kLeftoverAge = 24 * 60 * 60;

constexpr const char* kTempExtension = ".tmp";
constexpr size_t kTempExtensionLength = 4;

// 32-bit FNV-1a of text.
unsigned fnv1a32(const char* text) {
  unsigned h = 2166136261u;
  for (; *text != '\0'; ++text) {
    h ^= static_cast<unsigned char>(*text);
    h *= 16777619u;
  }
  return h;
}

// The <host> part of this machine's temporaries. Process ids are only
// compared on the machine that gave them (a folder may be shared over the
// network, or between containers).
unsigned hostTag() {
  static const unsigned tag = [] {
    char host[256] = {};
    if (::gethostname(host, sizeof host - 1) != 0) host[0] = '\0';
    return fnv1a32(host);
  }();
  return tag;
}

// 32 random bits for a temporary's name.
unsigned randomPart() {
  unsigned r = 0;
  if (::getrandom(&r, sizeof r, GRND_NONBLOCK) == static_cast<ssize_t>(sizeof r)) return r;
  // Without the system's generator: the clock and a counter. The name is
  // created exclusively, so a repeat only costs another try.
  static std::atomic<unsigned> counter{0};
  struct timespec now;
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<unsigned>(now.tv_nsec) * 2654435761u ^ (counter++ * 40503u) ^
         static_cast<unsigned>(::getpid());
}

// Where the last component of path starts.
size_t baseOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? 0 : slash + 1;
}

// The 16 hex digits that stand for a name too long to take a temporary's
// additions: the same target always gets the same digits, and different
// targets practically never share them.
std::string hashedBase(const std::string& target) {
  unsigned long long h = 1469598103934665603ULL;
  for (size_t i = baseOf(target); i < target.size(); ++i) {
    h ^= static_cast<unsigned char>(target[i]);
    h *= 1099511628211ULL;
  }
  char digits[17];
  std::snprintf(digits, sizeof digits, "%016llx", h);
  return digits;
}

// A new temporary's name for target: in its folder, the base (the target's
// own name, or its hash when shortName) and a tag no other save shares.
std::string tempNameFor(const std::string& target, bool shortName) {
  const size_t base = baseOf(target);
  char tag[48];
  std::snprintf(tag, sizeof tag, ".%08x-%ld-%08x", hostTag(), static_cast<long>(::getpid()),
                randomPart());
  return target.substr(0, base) + "." + (shortName ? hashedBase(target) : target.substr(base)) +
         tag + kTempExtension;
}

// A temporary of this program's naming: entry (a name in a folder) split into
// the base it stands for, the host tag and the process id. False for any
// other name.
bool parseTempName(const std::string& entry, std::string* base, unsigned* host, long* pid) {
  if (entry.size() < 2 + kTempExtensionLength || entry[0] != '.' ||
      entry.compare(entry.size() - kTempExtensionLength, kTempExtensionLength, kTempExtension) != 0)
    return false;
  const std::string stem = entry.substr(0, entry.size() - kTempExtensionLength);
  const size_t dot = stem.rfind('.');
  if (dot == std::string::npos || dot < 2) return false;  // a base of one character at least
  const std::string tag = stem.substr(dot + 1);
  // <8 hex>-<decimal>-<8 hex>
  auto hex8 = [](const std::string& t, size_t at) {
    if (t.size() < at + 8) return false;
    for (size_t i = at; i < at + 8; ++i)
      if (!std::isxdigit(static_cast<unsigned char>(t[i])) || std::isupper(static_cast<unsigned char>(t[i])))
        return false;
    return true;
  };
  if (tag.size() < 8 + 1 + 1 + 1 + 8 || !hex8(tag, 0) || tag[8] != '-' || !hex8(tag, tag.size() - 8) ||
      tag[tag.size() - 9] != '-')
    return false;
  const std::string digits = tag.substr(9, tag.size() - 18);
  if (digits.empty() || digits.size() > 10 ||
      digits.find_first_not_of("0123456789") != std::string::npos)
    return false;
  *base = stem.substr(1, dot - 1);
  *host = static_cast<unsigned>(std::strtoul(tag.substr(0, 8).c_str(), nullptr, 16));
  *pid = std::strtol(digits.c_str(), nullptr, 10);
  return true;
}

// Whether the temporary path (of this naming, made by process pid on the
// machine host) is left over: its process is gone from this machine, or it
// has not changed for kLeftoverAge. A temporary of this process is never left
// over: another save of it may still be writing it.
bool leftOver(const std::string& path, unsigned host, long pid) {
  if (host == hostTag() && pid == static_cast<long>(::getpid())) return false;
  if (host == hostTag() && pid > 0 && ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH)
    return true;
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0 && st.st_mtime + kLeftoverAge < ::time(nullptr);
}

// Removes the temporaries of this program's naming in folder (with a trailing
// slash, or empty for the working folder) that are left over; with bases not
// null, only those for one of them (a name, or its hash), and also those of
// the earlier naming (.<base>.tmp) untouched for kLeftoverAge. The names the
// removed temporaries were for go to removedFor when it is not null.
void removeLeftovers(const std::string& folder, const std::string* bases, size_t baseCount,
                     std::vector<std::string>* removedFor) {
  DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
  if (dir == nullptr) return;  // the temporary's own creation says what is wrong
  while (const dirent* e = ::readdir(dir)) {
    const std::string entry = e->d_name;
    if (entry.empty() || entry[0] != '.') continue;
    std::string base;
    unsigned host = 0;
    long pid = 0;
    const std::string path = folder + entry;
    bool remove = false;
    if (parseTempName(entry, &base, &host, &pid)) {
      bool wanted = bases == nullptr;
      for (size_t i = 0; i < baseCount && !wanted; ++i) wanted = base == bases[i];
      remove = wanted && leftOver(path, host, pid);
    } else if (bases != nullptr) {
      for (size_t i = 0; i < baseCount && !remove; ++i) {
        if (entry == "." + bases[i] + kTempExtension) {
          struct stat st;
          remove = ::lstat(path.c_str(), &st) == 0 && st.st_mtime + kLeftoverAge < ::time(nullptr);
          base = bases[i];
        }
      }
    }
    // A link of that name is removed, never followed.
    if (remove && ::unlink(path.c_str()) == 0 && removedFor != nullptr) removedFor->push_back(base);
  }
  ::closedir(dir);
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
  const std::string shown = shownText(name);
  if (err == kNoNewFileInFolder) {
    std::fprintf(stderr,
                 "FAILURE to write %s : the folder does not accept a new file, so %s cannot be "
                 "replaced safely; it is kept\n",
                 shown.c_str(), shown.c_str());
    return;
  }
  std::fprintf(stderr, "FAILURE to write %s : %s\n", shown.c_str(),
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
  // Temporaries a killed run left for this name go first (never another
  // running program's).
  if (flushToDisk_) {
    const std::string bases[2] = {target_.substr(baseOf(target_)), hashedBase(target_)};
    removeLeftovers(target_.substr(0, baseOf(target_)), bases, 2, nullptr);
  }
  if (!openTemporary(false) && errno == ENAMETOOLONG) openTemporary(true);
  if (fd_ < 0) {
    const int err = errno;
    temp_.clear();
    // A folder that takes no new file while the target could be rewritten:
    // only an in-place rewrite would be left, and one cut short mixes the
    // new beginning with the earlier rest. The earlier file is kept.
    // Otherwise (no space, no inode, over quota, no folder) the reason is
    // the system's; the earlier file stays either way.
    error_ = (err == EACCES || err == EPERM) && exists ? kNoNewFileInFolder : err;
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

// Makes a temporary of a name no one else has (shortName: the hashed form);
// false with errno set when none can be made.
bool SafeFile::openTemporary(bool shortName) {
  if (gTemporaryFault != 0) {
    errno = gTemporaryFault;
    return false;
  }
  // A name taken already (by chance, the same random part) is never opened:
  // another is tried.
  for (int tries = 0; tries < 100; ++tries) {
    temp_ = tempNameFor(target_, shortName);
    fd_ = ::open(temp_.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd_ >= 0 || errno != EEXIST) break;
  }
  if (fd_ < 0) temp_.clear();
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
  if (error_ != 0 || fd_ < 0) return false;
  return writeAll(fd_, name_, static_cast<const char*>(data), size, written_, error_);
}

long long SafeFile::read(void* data, size_t size) {
  return fd_ < 0 ? -1 : ::read(fd_, data, size);
}

long long SafeFile::seek(long long offset, int whence) {
  return fd_ < 0 ? -1 : ::lseek(fd_, static_cast<off_t>(offset), whence);
}

long long SafeFile::size() const {
  struct stat st;
  return fd_ >= 0 && ::fstat(fd_, &st) == 0 ? static_cast<long long>(st.st_size) : -1;
}

void SafeFile::fail(int err) {
  if (error_ == 0) error_ = err != 0 ? err : EIO;
}

bool SafeFile::finish() {
  if (finished_) return error_ == 0;
  finished_ = true;
  if (stream_ != nullptr && stream_ != discardingStream()) {
    if (std::fflush(stream_) != 0 || std::ferror(stream_)) fail(EIO);  // the write kept its errno
    std::fclose(stream_);
  }
  stream_ = nullptr;
  const bool flush = flushToDisk_ && gDiskFlush && !temp_.empty();
  // The bytes reach the disk before the name points at them.
  if (fd_ >= 0 && error_ == 0 && flush && ::fdatasync(fd_) != 0) fail(errno);
  if (fd_ >= 0 && ::close(fd_) != 0) fail(errno);
  fd_ = -1;
  if (!temp_.empty()) {
    // The temporary is this save's own: no other program renames or removes
    // it, so what the rename puts in place is this save's complete file.
    if (error_ == 0 && std::rename(temp_.c_str(), target_.c_str()) != 0) fail(errno);
    if (error_ != 0) ::unlink(temp_.c_str());
    else if (flush) flushFolder(target_);
    temp_.clear();
  }
  return error_ == 0;
}

void SafeFile::reportFailure() const {
  reportWriteFailure(name_.c_str(), error_ != 0 ? error_ : EIO);
}

std::vector<std::string> removeLeftoverTemporaries(const char* folder) {
  std::vector<std::string> removedFor;
  std::string prefix = folder != nullptr ? folder : "";
  if (!prefix.empty() && prefix.back() != '/') prefix += '/';
  removeLeftovers(prefix, nullptr, 0, &removedFor);
  return removedFor;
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

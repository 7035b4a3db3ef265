#include "SafeFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace {

// The test seam of setWriteFault.
struct WriteFault {
  std::string name;  // empty: no fault
  long long afterBytes = 0;
  int err = 0;
} gFault;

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
  std::string name;
  long long written = 0;
  int error = 0;  // errno of the first failure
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
    return 0;
  }
  return static_cast<ssize_t>(size);
}

int checkedStreamClose(void* cookie) {
  auto* s = static_cast<CheckedStream*>(cookie);
  if (::close(s->fd) != 0 && s->error == 0) s->error = errno;
  const int result = s->error == 0 ? 0 : -1;
  if (s->error != 0) reportWriteFailure(s->name.c_str(), s->error);
  unlinkOpenStream(s);
  delete s;
  return result;
}

}  // namespace

void reportWriteFailure(const char* name, int err) {
  std::fprintf(stderr, "FAILURE to write %s : %s\n", name, std::strerror(err));
}

void setWriteFault(const char* name, long long afterBytes, int err) {
  gFault.name = name != nullptr ? name : "";
  gFault.afterBytes = afterBytes;
  gFault.err = err;
}

SafeFile::SafeFile(const char* name) : name_(name != nullptr ? name : "") {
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
    // replace it.
    openInPlace();
    return;
  }
  if (exists && ::access(target_.c_str(), W_OK) != 0) {
    // A file its owner made read-only stays as it is.
    error_ = errno;
    return;
  }
  temp_ = tempNameFor(target_);
  ::unlink(temp_.c_str());  // left by a run that was killed while writing
  fd_ = ::open(temp_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd_ < 0) {
    // The folder takes no new file (or the name is too long with the temporary's
    // dot and extension): written in place, with every write checked.
    temp_.clear();
    openInPlace();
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

void SafeFile::openInPlace() {
  fd_ = ::open(target_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd_ < 0) error_ = errno;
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
  if (fd_ >= 0 && ::close(fd_) != 0) fail(errno);
  fd_ = -1;
  if (!temp_.empty()) {
    if (error_ == 0 && std::rename(temp_.c_str(), target_.c_str()) != 0) fail(errno);
    if (error_ != 0) ::unlink(temp_.c_str());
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

FILE* openCheckedStream(const char* name) {
  const int fd = ::open(name, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) {
    reportWriteFailure(name, errno);
    return nullptr;
  }
  auto* s = new CheckedStream;
  s->fd = fd;
  s->name = name;
  const cookie_io_functions_t io = {nullptr, checkedStreamWrite, nullptr, checkedStreamClose};
  FILE* f = fopencookie(s, "w", io);
  if (f == nullptr) {
    reportWriteFailure(name, errno);
    ::close(fd);
    delete s;
    return nullptr;
  }
  linkOpenStream(s);
  return f;
}

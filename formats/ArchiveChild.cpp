// The archive's child process (ArchiveChild.h): its set-up, what crosses the
// socket pair and how the program waits on it.
//
// Every message is a Header (its kind and the length of what follows) and
// that many bytes:
//   child -> program  kStarted     its resident bytes when it starts (int64)
//                     kRecord      the ArchiveRecord the opener filled (eachField)
//                     kRefused     nothing: the opener refused the file and named it
//                     kBlock       count x components floats, as ArchiveReader::read gives
//                     kSlotBlock   nothing: the block (the header's length its bytes) is in
//                                  the shared slot of the answer (below)
//                     kReadFailed  the reason the reader gave
//   program -> child  kRead        a ReadAsk: sensor, first sample, count
// The program closes its end when it needs no more blocks; the child then ends.
//
// Blocks are read ahead: the program may ask for up to kSlots blocks before it
// takes the first answer, and the child answers them in the order asked.
// Answer n (counting every answer from 0) of at most kSlotBytes is written
// into slot n % kSlots of a memory mapping both processes share (made before
// the fork), not through the socket; the program sends ask n + kSlots only
// after it has copied answer n out of its slot, so the child never writes a
// slot the program still reads. What a slot holds is only ever copied once by
// the program, then checked as any block is.
#include "ArchiveChild.h"

#include <fcntl.h>
#include <hdf5.h>
#include <netcdf.h>
#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <new>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "InputFile.h"
#include "NumberText.h"

namespace {

constexpr long long kMegabyte = 1LL << 20;
constexpr long long kMemoryFloor = 512 * kMegabyte;
constexpr long long kMemoryPerFileByte = 16;
constexpr double kSecondsFloor = 30.0;
constexpr double kSecondsPerMegabyte = 0.25;

// How the child ends when it does not end of its own accord.
constexpr int kChildOutOfMemory = 3;  // an allocation found no memory
constexpr int kChildFailed = 4;       // an exception, or a request it cannot take

// The child's end of a memory shortage the program tells apart from a crash:
// a signal or an exit after it grew to this share of its allowance.
constexpr double kNearTheLimit = 0.75;

enum Kind : uint32_t {
  kStarted = 1,
  kRecord = 2,
  kRefused = 3,
  kBlock = 4,
  kReadFailed = 5,
  kRead = 6,
  kSlotBlock = 7
};

struct Header {
  uint32_t kind = 0;
  uint32_t spare = 0;
  uint64_t length = 0;
};

struct ReadAsk {
  int32_t sensor = 0;
  int32_t count = 0;
  int64_t start = 0;
};

// The most a record (10 million positions at most, 24 bytes each, and its
// texts) and a reason may take.
constexpr uint64_t kMaxRecordBytes = 1ULL << 28;
constexpr uint64_t kMaxReasonBytes = 4096;
// The most one block may take (the loader asks for 65536 samples at most).
constexpr uint64_t kMaxBlockBytes = 1ULL << 28;
// The shared slots of the answers read ahead: how many (the loader asks for
// two blocks of three reads ahead), and the bytes of each (65536 floats: the
// loader's blocks of three components; a larger block crosses the socket).
constexpr int kSlots = 6;
constexpr size_t kSlotBytes = 65536 * sizeof(float);
constexpr size_t kSlotsBytes = kSlots * kSlotBytes;

// The mapping of the slots, shared by the program and its child; empty when
// it could not be made (every block then crosses the socket).
struct SharedSlots {
  char* base = nullptr;
  size_t bytes = 0;
  char* slot(uint64_t answer) const {
    return base + static_cast<size_t>(answer % kSlots) * kSlotBytes;
  }
};

// The mapping of the last child whose end was seen, kept for the next one:
// a fresh mapping costs the first touch of each of its pages in both
// processes again. Only a mapping no child can still write is kept.
std::atomic<char*> gSpareSlots{nullptr};

SharedSlots takeSlots() {
  SharedSlots slots;
  char* spare = gSpareSlots.exchange(nullptr);
  void* shared = spare != nullptr ? spare
                                  : mmap(nullptr, kSlotsBytes, PROT_READ | PROT_WRITE,
                                         MAP_SHARED | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
  if (shared != MAP_FAILED) {
    slots.base = static_cast<char*>(shared);
    slots.bytes = kSlotsBytes;
  }
  return slots;
}

// childGone: no process but this one can write the mapping any more.
void giveBackSlots(SharedSlots& slots, bool childGone) {
  if (slots.base == nullptr) return;
  char* none = nullptr;
  if (!childGone || !gSpareSlots.compare_exchange_strong(none, slots.base))
    munmap(slots.base, slots.bytes);
  slots.base = nullptr;
}

// ---- the record, packed and unpacked by one list of its fields ------------------

class Packer {
 public:
  std::string bytes;
  template <class T>
  void operator()(const T& v) {
    static_assert(std::is_arithmetic<T>::value, "numbers only");
    bytes.append(reinterpret_cast<const char*>(&v), sizeof v);
  }
  void operator()(const bool& b) { (*this)(static_cast<uint8_t>(b ? 1 : 0)); }
  void operator()(const std::string& s) {
    (*this)(static_cast<uint64_t>(s.size()));
    bytes += s;
  }
  void operator()(const std::vector<ArchiveFix>& fixes) {
    (*this)(static_cast<uint64_t>(fixes.size()));
    for (const ArchiveFix& f : fixes) {
      (*this)(f.seconds);
      (*this)(f.lat);
      (*this)(f.lon);
    }
  }
};

class Unpacker {
 public:
  Unpacker(const char* p, size_t n) : p_(p), left_(n) {}
  bool whole() const { return ok_ && left_ == 0; }

  template <class T>
  void operator()(T& v) {
    static_assert(std::is_arithmetic<T>::value, "numbers only");
    if (!take(&v, sizeof v)) v = T();
  }
  void operator()(bool& b) {
    uint8_t v = 0;
    (*this)(v);
    if (v > 1) ok_ = false;
    b = v == 1;
  }
  void operator()(std::string& s) {
    uint64_t n = 0;
    (*this)(n);
    if (!ok_ || n > left_) {
      ok_ = false;
      return;
    }
    s.assign(p_, static_cast<size_t>(n));
    p_ += n;
    left_ -= static_cast<size_t>(n);
  }
  void operator()(std::vector<ArchiveFix>& fixes) {
    uint64_t n = 0;
    (*this)(n);
    if (!ok_ || n > left_ / (3 * sizeof(double))) {
      ok_ = false;
      return;
    }
    fixes.resize(static_cast<size_t>(n));
    for (ArchiveFix& f : fixes) {
      (*this)(f.seconds);
      (*this)(f.lat);
      (*this)(f.lon);
    }
  }

 private:
  bool take(void* v, size_t n) {
    if (!ok_ || left_ < n) return ok_ = false;
    std::memcpy(v, p_, n);
    p_ += n;
    left_ -= n;
    return true;
  }
  const char* p_;
  size_t left_;
  bool ok_ = true;
};

// Every field of the record, in the order both ends use.
template <class Io, class Record>
void eachField(Io& io, Record& r) {
  io(r.fileName);
  for (auto& s : r.sensor) {
    io(s.present);
    io(s.variable);
    io(s.components);
    io(s.samples);
    io(s.rate);
    io(s.unit);
    io(s.frame);
    io(s.axes);
    io(s.startOffset);
    io(s.calibrated);
  }
  io(r.firstSample);
  io(r.endSample);
  io(r.hasStartClock);
  io(r.startClockSeconds);
  io(r.startClockSource);
  io(r.hasDeclination);
  io(r.declinationDegrees);
  io(r.declinationSource);
  io(r.fixes);
  io(r.fixVariable);
  io(r.animalFrame);
  io(r.species);
}

// ---- the socket ------------------------------------------------------------------

bool sendAll(int fd, const void* data, size_t n) {
  const char* p = static_cast<const char*>(data);
  while (n > 0) {
    const ssize_t put = send(fd, p, n, MSG_NOSIGNAL);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return false;
    p += put;
    n -= static_cast<size_t>(put);
  }
  return true;
}

// (withPayload false: the header alone, its length saying what lies elsewhere.)
bool sendMessage(int fd, Kind kind, const void* payload, uint64_t length, bool withPayload = true) {
  Header h;
  h.kind = kind;
  h.length = length;
  if (!withPayload) return sendAll(fd, &h, sizeof h);
  // A short message goes in one call with its header.
  constexpr size_t kShort = 64;
  if (length <= kShort) {
    char bytes[sizeof h + kShort];
    std::memcpy(bytes, &h, sizeof h);
    if (length > 0) std::memcpy(bytes + sizeof h, payload, static_cast<size_t>(length));
    return sendAll(fd, bytes, sizeof h + static_cast<size_t>(length));
  }
  return sendAll(fd, &h, sizeof h) && sendAll(fd, payload, length);
}

// The kRead message: its header and the ask, as the program sends them in one piece.
struct ReadMessage {
  Header header;
  ReadAsk ask;
};

// The child's reads: blocking; false at the end of the socket.
bool receiveAll(int fd, void* data, size_t n) {
  char* p = static_cast<char*>(data);
  while (n > 0) {
    const ssize_t got = recv(fd, p, n, 0);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    p += got;
    n -= static_cast<size_t>(got);
  }
  return true;
}

// ---- the child -------------------------------------------------------------------

[[noreturn]] void endChild(int status) {
  std::fflush(stdout);
  std::fflush(stderr);
  _exit(status);
}

void noMemoryLeft() { endChild(kChildOutOfMemory); }

long long statmField(int field) {
  FILE* f = std::fopen("/proc/self/statm", "r");
  if (f == nullptr) return -1;
  long long v[2] = {-1, -1};
  const int got = std::fscanf(f, "%lld %lld", &v[0], &v[1]);
  std::fclose(f);
  return got == 2 ? v[field] * static_cast<long long>(sysconf(_SC_PAGESIZE)) : -1;
}
long long virtualBytes() { return statmField(0); }
long long residentBytes() { return statmField(1); }

// The child's limits and its console. Its own lines go on to standard error
// through a copy of the descriptor; descriptor 2 itself, where the C library
// and the archive libraries write beneath the program (a heap check's abort
// message, a library's own diagnostics), goes to /dev/null. HDF5 prints no
// error stack.
void prepareChild(pid_t parent, long long memoryBytes) {
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (getppid() != parent) _exit(kChildFailed);
  for (int s : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGALRM, SIGTERM})
    std::signal(s, SIG_DFL);
  std::signal(SIGPIPE, SIG_IGN);
  rlimit core{0, 0};
  setrlimit(RLIMIT_CORE, &core);
  rlimit as{};
  const long long held = virtualBytes();
  if (held > 0 && getrlimit(RLIMIT_AS, &as) == 0) {
    rlim_t want = static_cast<rlim_t>(held + memoryBytes);
    if (as.rlim_max != RLIM_INFINITY && want > as.rlim_max) want = as.rlim_max;
    as.rlim_cur = want;
    setrlimit(RLIMIT_AS, &as);
  }
  std::set_new_handler(noMemoryLeft);
  const int console = fcntl(2, F_DUPFD_CLOEXEC, 3);
  const int nowhere = open("/dev/null", O_WRONLY | O_CLOEXEC);
  FILE* own = console >= 0 && nowhere >= 0 ? fdopen(console, "w") : nullptr;
  if (own != nullptr) {
    setvbuf(own, nullptr, _IONBF, 0);
    stderr = own;
    dup2(nowhere, 2);
    setenv("LIBC_FATAL_STDERR_", "1", 1);
  }
  H5Eset_auto2(H5E_DEFAULT, nullptr, nullptr);
}

// Answers the program's block reads until it closes its end.
[[noreturn]] void serveBlocks(int fd, ArchiveReader& reader, const ArchiveRecord& rec,
                              const SharedSlots& slots) {
  std::vector<float> block;
  std::string error;
  for (uint64_t answer = 0;; ++answer) {
    ReadMessage message;
    if (!receiveAll(fd, &message, sizeof message)) endChild(0);
    if (message.header.kind != kRead || message.header.length != sizeof(ReadAsk))
      endChild(kChildFailed);
    const ReadAsk& ask = message.ask;
    const int s = ask.sensor;
    const int c = s >= 0 && s < kArchiveSensorCount ? rec.sensor[s].components : 0;
    const uint64_t bytes = ask.count > 0 ? static_cast<uint64_t>(ask.count) *
                                               static_cast<uint64_t>(c) * sizeof(float)
                                         : 0;
    const bool inSlot = slots.base != nullptr && bytes <= kSlotBytes;
    float* out = nullptr;
    if (inSlot) {
      out = reinterpret_cast<float*>(slots.slot(answer));
    } else {
      block.resize(static_cast<size_t>(bytes / sizeof(float)));
      out = block.data();
    }
    error.clear();
    const bool ok = reader.read(s, ask.start, ask.count, out, error);
    const bool sent = !ok ? sendMessage(fd, kReadFailed, error.data(),
                                        std::min<uint64_t>(error.size(), kMaxReasonBytes))
                      : inSlot ? sendMessage(fd, kSlotBlock, nullptr, bytes, false)
                               : sendMessage(fd, kBlock, out, bytes);
    if (!sent) endChild(0);
  }
}

[[noreturn]] void runChild(int fd, pid_t parent, const char* fileName, ArchiveOpener open,
                           long long memoryBytes, const SharedSlots& slots) {
  prepareChild(parent, memoryBytes);
  const int64_t resident = residentBytes();
  if (!sendMessage(fd, kStarted, &resident, sizeof resident)) endChild(0);
  try {
    ArchiveRecord rec;
    // Neither the reader nor the record is freed: the child ends by _exit.
    ArchiveReader* reader = open(fileName, rec).release();
    if (reader == nullptr) {
      sendMessage(fd, kRefused, nullptr, 0);
      endChild(0);
    }
    Packer packed;
    eachField(packed, rec);
    if (!sendMessage(fd, kRecord, packed.bytes.data(), packed.bytes.size())) endChild(0);
    serveBlocks(fd, *reader, rec, slots);
  } catch (const std::bad_alloc&) {
    endChild(kChildOutOfMemory);
  } catch (...) {
    endChild(kChildFailed);
  }
}

// ---- the program's side ----------------------------------------------------------

// The archive libraries' own start-up (HDF5's global tables, its error
// stack, netCDF's dispatch tables and settings), done once in the program so
// that every child inherits it by the fork instead of doing it again (4 to
// 10 ms of each load on a shared 8-core machine). It opens no archive: what a damaged
// file can do to the libraries still happens only in the child. A start-up
// that fails here is left to the child, which tries again when it opens the
// file and refuses the record as before.
void startArchiveLibraries() {
  static const bool started = [] {
    const bool hdf5 = H5open() >= 0;
    const bool netcdf = nc_initialize() == NC_NOERR;
    return hdf5 && netcdf;
  }();
  (void)started;
}

using Clock = std::chrono::steady_clock;

std::string megabytes(long long bytes) {
  return std::to_string((bytes + kMegabyte - 1) / kMegabyte);
}

std::string secondsText(double s) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%g", std::ceil(s));
  return buf;
}

// One child and the time it has left. Once it has failed, it is gone and
// failure() says what happened.
class ChildLink {
 public:
  ChildLink(pid_t pid, int fd, const ArchiveChildLimits& limits, const SharedSlots& slots)
      : pid_(pid), fd_(fd), limits_(limits), slots_(slots) {}
  ~ChildLink() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
    // An idle child ends when its socket closes; one that does not is stopped.
    if (pid_ > 0) reap(Clock::now() + std::chrono::seconds(2));
    giveBackSlots(slots_, ended_);
  }
  const SharedSlots& slots() const { return slots_; }
  ChildLink(const ChildLink&) = delete;
  ChildLink& operator=(const ChildLink&) = delete;

  bool failed() const { return !failure_.empty(); }
  // The child's resident bytes when it started, what its growth counts from.
  void started(long long resident) { resident_ = resident; }
  const std::string& failure() const { return failure_; }

  bool send(Kind kind, const void* payload, uint64_t length) {
    if (failed()) return false;
    if (sendMessage(fd_, kind, payload, length)) return true;
    return ended();
  }

  // The next bytes from the child, within the time it has left.
  bool receive(void* data, size_t n) {
    if (failed()) return false;
    char* p = static_cast<char*>(data);
    const Clock::time_point start = Clock::now();
    const Clock::time_point deadline =
        start + std::chrono::duration_cast<Clock::duration>(
                    std::chrono::duration<double>(limits_.seconds - spent_));
    bool ok = true;
    while (n > 0) {
      // What is there already is taken without a wait.
      const ssize_t now = recv(fd_, p, n, MSG_DONTWAIT);
      if (now > 0) {
        p += now;
        n -= static_cast<size_t>(now);
        continue;
      }
      if (now == 0) {
        ok = ended();
        break;
      }
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
      if (left <= 0) {
        ok = late();
        break;
      }
      pollfd pf{fd_, POLLIN, 0};
      const int ready = poll(&pf, 1, static_cast<int>(std::min<long long>(left, 1000000)));
      if (ready < 0 && errno == EINTR) continue;
      if (ready == 0) continue;
      const ssize_t got = ready < 0 ? -1 : recv(fd_, p, n, 0);
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) {
        ok = ended();
        break;
      }
      p += got;
      n -= static_cast<size_t>(got);
    }
    spent_ += std::chrono::duration<double>(Clock::now() - start).count();
    return ok;
  }

  // The child answered with something that is not an answer.
  bool malformed(const std::string& what) {
    stop();
    failure_ = "the archive reader sent a malformed answer (" + what + ")";
    return false;
  }

 private:
  // The child closed its end (it ended, or its library closed the socket).
  bool ended() {
    const int status = reap(Clock::now() + std::chrono::seconds(2));
    if (nearTheLimit(status)) {
      failure_ = "reading it needed more than " + megabytes(limits_.memoryBytes) + " MB";
    } else if (WIFSIGNALED(status)) {
      const int sig = WTERMSIG(status);
      const char* name = strsignal(sig);
      failure_ = "the archive library stopped on it (signal " + std::to_string(sig) +
                 (name != nullptr ? std::string(", ") + name : std::string()) + ")";
    } else if (WIFEXITED(status) && WEXITSTATUS(status) != 0) {
      failure_ = "the archive library stopped on it (exit status " +
                 std::to_string(WEXITSTATUS(status)) + ")";
    } else {
      failure_ = "the archive reader ended without its answer";
    }
    return false;
  }

  bool late() {
    stop();
    failure_ = "reading it took longer than " + secondsText(limits_.seconds) + " s";
    return false;
  }

  bool nearTheLimit(int status) const {
    if (WIFEXITED(status) && WEXITSTATUS(status) == kChildOutOfMemory) return true;
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return false;
    const double grown = static_cast<double>(peakResident_) - static_cast<double>(resident_);
    return resident_ >= 0 && grown >= kNearTheLimit * static_cast<double>(limits_.memoryBytes);
  }

  void stop() {
    if (pid_ > 0) kill(pid_, SIGKILL);
    reap(Clock::now());
  }

  // Waits for the child until `until`, then kills it; its status. The wait
  // wakes when the child ends (a descriptor of the process; without one, a
  // look every 2 ms).
  int reap(Clock::time_point until) {
    if (pid_ <= 0) return status_;
    const int ends = static_cast<int>(syscall(SYS_pidfd_open, pid_, 0));
    for (;;) {
      rusage use{};
      const pid_t got = wait4(pid_, &status_, WNOHANG, &use);
      if (got == pid_) {
        peakResident_ = static_cast<long long>(use.ru_maxrss) * 1024;
        ended_ = true;
        break;
      }
      if (got < 0 && errno != EINTR) {
        status_ = 0;
        break;
      }
      const Clock::time_point now = Clock::now();
      if (now >= until) {
        kill(pid_, SIGKILL);
        until = Clock::time_point::max();
      } else if (ends >= 0) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - now);
        pollfd end{ends, POLLIN, 0};
        poll(&end, 1, until == Clock::time_point::max()
                          ? -1
                          : static_cast<int>(std::min<long long>(left.count() + 1, 1000)));
      } else {
        usleep(2000);
      }
    }
    if (ends >= 0) close(ends);
    pid_ = -1;
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
    return status_;
  }

  pid_t pid_;
  int fd_;
  ArchiveChildLimits limits_;
  SharedSlots slots_;
  bool ended_ = false;          // the child's end was seen (wait4)
  long long resident_ = -1;     // the child's resident bytes when it started (-1: not known)
  long long peakResident_ = 0;  // the child's peak
  int status_ = 0;
  double spent_ = 0.0;  // s waited on the child so far
  std::string failure_;
};

// The program's reader: each block read is a request to the child; the
// blocks announced by prefetch are asked for at once and read by the child
// while the program works on the ones before.
class ChildReader final : public ArchiveReader {
 public:
  ChildReader(std::unique_ptr<ChildLink> link, const ArchiveRecord& rec) : link_(std::move(link)) {
    for (int s = 0; s < kArchiveSensorCount; ++s) components_[s] = rec.sensor[s].components;
  }

  void prefetch(int s, long long start, int count) override {
    ReadAsk ask;
    if (link_->failed() || !askOf(s, start, count, ask) || bytesOf(ask) > kMaxBlockBytes ||
        pending_.size() >= static_cast<size_t>(kSlots))
      return;
    for (const Asked& a : pending_)
      if (same(a.ask, ask)) return;
    send(ask);  // a failure is the link's, and the next read names it
  }

  bool read(int s, long long start, int count, float* out, std::string& error) override {
    ReadAsk ask;
    if (!askOf(s, start, count, ask)) {
      error = "no such sensor or block";
      return false;
    }
    if (bytesOf(ask) > kMaxBlockBytes) {
      error = "a block of " + std::to_string(count) + " samples is more than is read at once";
      return false;
    }
    // Answers come in the order asked: those asked ahead of this one and not
    // wanted after all are taken and dropped.
    bool asked = false;
    for (const Asked& a : pending_) asked = asked || same(a.ask, ask);
    while (!pending_.empty() && !same(pending_.front().ask, ask)) {
      const Asked dropped = pending_.front();
      pending_.pop_front();
      scratch_.resize(static_cast<size_t>(bytesOf(dropped.ask) / sizeof(float)));
      std::string ignored;
      if (!answer(dropped, scratch_.data(), ignored) && link_->failed()) return failed(error);
    }
    if (!asked && !send(ask)) return failed(error);
    const Asked mine = pending_.front();
    pending_.pop_front();
    return answer(mine, out, error);
  }

 private:
  struct Asked {
    ReadAsk ask;
    uint64_t number = 0;  // the answer's number, which names its slot
  };

  static bool same(const ReadAsk& a, const ReadAsk& b) {
    return a.sensor == b.sensor && a.start == b.start && a.count == b.count;
  }
  bool askOf(int s, long long start, int count, ReadAsk& ask) const {
    if (s < 0 || s >= kArchiveSensorCount || count < 0 || components_[s] <= 0) return false;
    ask.sensor = s;
    ask.count = count;
    ask.start = start;
    return true;
  }
  uint64_t bytesOf(const ReadAsk& ask) const {
    return static_cast<uint64_t>(ask.count) * static_cast<uint64_t>(components_[ask.sensor]) *
           sizeof(float);
  }

  bool send(const ReadAsk& ask) {
    if (!link_->send(kRead, &ask, sizeof ask)) return false;
    Asked a;
    a.ask = ask;
    a.number = sent_++;
    pending_.push_back(a);
    return true;
  }

  // The child's answer to `a`: its block into out, or its reason into error.
  bool answer(const Asked& a, float* out, std::string& error) {
    const uint64_t bytes = bytesOf(a.ask);
    Header h;
    if (!link_->receive(&h, sizeof h)) return failed(error);
    if (h.kind == kBlock && h.length == bytes) {
      if (bytes > 0 && !link_->receive(out, bytes)) return failed(error);
      return true;
    }
    const SharedSlots& slots = link_->slots();
    if (h.kind == kSlotBlock && h.length == bytes && slots.base != nullptr && bytes <= kSlotBytes) {
      if (bytes > 0) std::memcpy(out, slots.slot(a.number), bytes);
      return true;
    }
    if (h.kind == kReadFailed && h.length <= kMaxReasonBytes) {
      std::string reason(static_cast<size_t>(h.length), '\0');
      if (h.length > 0 && !link_->receive(&reason[0], reason.size())) return failed(error);
      error = reason;
      return false;
    }
    link_->malformed("message " + std::to_string(h.kind) + " of " + std::to_string(h.length) +
                     " bytes for a block of " + std::to_string(bytes));
    return failed(error);
  }

  bool failed(std::string& error) const {
    error = link_->failure();
    return false;
  }

  std::unique_ptr<ChildLink> link_;
  int components_[kArchiveSensorCount] = {};
  std::deque<Asked> pending_;  // asked, answer not yet taken, in the order asked
  uint64_t sent_ = 0;          // asks sent so far
  std::vector<float> scratch_;
};

bool gLimitsSet = false;
ArchiveChildLimits gLimits;

void refuse(const std::string& shown, const std::string& why) {
  std::fprintf(stderr, "%s: %s; the record is refused\n", shown.c_str(), why.c_str());
}

}  // namespace

ArchiveChildLimits archiveChildLimits(long long fileBytes) {
  if (fileBytes < 0) fileBytes = 0;
  ArchiveChildLimits l;
  l.memoryBytes = kMemoryFloor + kMemoryPerFileByte * fileBytes;
  l.seconds = kSecondsFloor + kSecondsPerMegabyte * static_cast<double>(fileBytes) / kMegabyte;
  return l;
}

void setArchiveChildLimits(const ArchiveChildLimits* limits) {
  gLimitsSet = limits != nullptr;
  if (limits != nullptr) gLimits = *limits;
}

std::unique_ptr<ArchiveReader> openArchiveInChild(const char* fileName, ArchiveRecord& rec,
                                                  ArchiveOpener open) {
  if (gLimitsSet) return openArchiveInChild(fileName, rec, open, gLimits);
  struct stat st {};
  const long long bytes =
      stat(inputPath(fileName).c_str(), &st) == 0 ? static_cast<long long>(st.st_size) : 0;
  return openArchiveInChild(fileName, rec, open, archiveChildLimits(bytes));
}

std::unique_ptr<ArchiveReader> openArchiveInChild(const char* fileName, ArchiveRecord& rec,
                                                  ArchiveOpener open,
                                                  const ArchiveChildLimits& limits) {
  rec = ArchiveRecord();
  rec.fileName = fileName;
  const std::string shown = shownText(fileName);
  int ends[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) {
    refuse(shown, std::string("the archive reader cannot be started (") + std::strerror(errno) + ")");
    return nullptr;
  }
  // The answers' slots (without them every block crosses the socket).
  SharedSlots slots = takeSlots();
  startArchiveLibraries();
  // Nothing written so far may be written again by the child.
  std::fflush(stdout);
  std::fflush(stderr);
  const pid_t parent = getpid();
  const pid_t pid = fork();
  if (pid == 0) {
    close(ends[0]);
    runChild(ends[1], parent, fileName, open, limits.memoryBytes, slots);
  }
  close(ends[1]);
  if (pid < 0) {
    close(ends[0]);
    giveBackSlots(slots, true);
    refuse(shown, std::string("the archive reader cannot be started (") + std::strerror(errno) + ")");
    return nullptr;
  }
  auto link = std::make_unique<ChildLink>(pid, ends[0], limits, slots);
  Header h;
  int64_t resident = -1;
  if (!link->receive(&h, sizeof h) ||
      (h.kind == kStarted && h.length == sizeof resident && !link->receive(&resident, sizeof resident))) {
    refuse(shown, link->failure());
    return nullptr;
  }
  if (h.kind != kStarted || h.length != sizeof resident) {
    link->malformed("message " + std::to_string(h.kind) + " of " + std::to_string(h.length) +
                    " bytes for its start");
    refuse(shown, link->failure());
    return nullptr;
  }
  link->started(resident);
  if (!link->receive(&h, sizeof h)) {
    refuse(shown, link->failure());
    return nullptr;
  }
  if (h.kind == kRefused && h.length == 0) return nullptr;  // the child named the refusal
  if (h.kind != kRecord || h.length > kMaxRecordBytes) {
    link->malformed("message " + std::to_string(h.kind) + " of " + std::to_string(h.length) +
                    " bytes for the record");
    refuse(shown, link->failure());
    return nullptr;
  }
  std::string packed(static_cast<size_t>(h.length), '\0');
  if (!packed.empty() && !link->receive(&packed[0], packed.size())) {
    refuse(shown, link->failure());
    return nullptr;
  }
  ArchiveRecord got;
  Unpacker unpack(packed.data(), packed.size());
  eachField(unpack, got);
  if (!unpack.whole()) {
    link->malformed("a record that does not unpack");
    refuse(shown, link->failure());
    return nullptr;
  }
  rec = std::move(got);
  return std::make_unique<ChildReader>(std::move(link), rec);
}

// The output file writers: a whole file replaces its earlier version only
// when it is complete (through symbolic links, keeping the earlier file's
// mode), through a temporary of its own that no other writer touches (two
// writers in one process, two and four programs), cleans the temporaries a
// killed writer left, is never rewritten in place, and names every failure
// once; a streamed file reports its failures.
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "SafeFile.h"
#include "TempDirTest.h"

namespace {

class SafeFileTest : public TempDirTest {
 protected:
  // Writes text through a SafeFile; returns what it said on standard error.
  // With failFrom 0 or more the file takes no byte from there on (as on a
  // disk that fills up).
  static std::string write(const std::string& name, const std::string& text, bool* ok = nullptr,
                           long long failFrom = -1) {
    return stderrWithWriteFault(failFrom >= 0 ? name.c_str() : nullptr, failFrom, [&] {
      SafeFile out(name.c_str());
      std::fputs(text.c_str(), out.stream());
      const bool done = out.commit();
      if (ok != nullptr) *ok = done;
    });
  }

  static mode_t modeOf(const std::string& name) {
    struct stat st;
    return ::stat(name.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0;
  }
};

TEST_F(SafeFileTest, GoodWriteReplacesTheFileAndLeavesNoTemporary) {
  writeFile("out.txt", "earlier\n");
  bool ok = false;
  EXPECT_EQ(write("out.txt", "new\n", &ok), "");
  EXPECT_TRUE(ok);
  EXPECT_EQ(readFile("out.txt"), "new\n");
  EXPECT_EQ(temporariesIn(), "");
}

// The disk fills at the first byte, half-way, or at the last byte: the earlier
// file stays, the temporary goes, and one line names the file and the reason.
TEST_F(SafeFileTest, FailedWriteKeepsTheEarlierFile) {
  const std::string text(10000, 'x');
  for (long long at : {0LL, 5000LL, 9999LL}) {
    SCOPED_TRACE(at);
    writeFile("out.txt", "earlier\n");
    bool ok = true;
    EXPECT_EQ(write("out.txt", text, &ok, at), "FAILURE to write out.txt : No space left on device\n");
    EXPECT_FALSE(ok);
    EXPECT_EQ(readFile("out.txt"), "earlier\n");
    EXPECT_EQ(temporariesIn(), "");
  }
  // A writer that gives up (no commit) leaves the earlier file too.
  {
    SafeFile out("out.txt");
    std::fputs(text.c_str(), out.stream());
  }
  EXPECT_EQ(readFile("out.txt"), "earlier\n");
  EXPECT_EQ(temporariesIn(), "");
}

TEST_F(SafeFileTest, FileThatCannotBeOpenedIsNamedWithTheReason) {
  bool ok = true;
  EXPECT_EQ(write("no/such/dir/out.txt", "new\n", &ok),
            "FAILURE to write no/such/dir/out.txt : No such file or directory\n");
  EXPECT_FALSE(ok);
  ASSERT_EQ(mkdir("folder.txt", 0755), 0);
  EXPECT_EQ(write("folder.txt", "new\n"), "FAILURE to write folder.txt : Is a directory\n");
}

// A link is written through to the file it names, with the temporary beside
// that file; a link to a file not yet there creates it.
TEST_F(SafeFileTest, SymbolicLinkIsWrittenThrough) {
  ASSERT_EQ(mkdir("data", 0755), 0);
  writeFile("data/real.txt", "earlier\n");
  ASSERT_EQ(symlink("data/real.txt", "link.txt"), 0);
  ASSERT_EQ(symlink("../data/new.txt", "data/dangling.txt"), 0);
  EXPECT_EQ(write("link.txt", "new\n"), "");
  EXPECT_EQ(write("data/dangling.txt", "made\n"), "");

  struct stat st;
  ASSERT_EQ(lstat("link.txt", &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  EXPECT_EQ(readFile("data/real.txt"), "new\n");
  ASSERT_EQ(lstat("data/dangling.txt", &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  EXPECT_EQ(readFile("data/new.txt"), "made\n");
  EXPECT_EQ(temporariesIn(), "");
  EXPECT_EQ(temporariesIn("data"), "");

  // Through a link the failure also keeps the file the link names.
  EXPECT_EQ(write("link.txt", "other\n", nullptr, 2), "FAILURE to write link.txt : No space left on device\n");
  EXPECT_EQ(readFile("data/real.txt"), "new\n");
}

// Starts a child process running body, which calls midway() in the middle
// of a save; midway() never returns (the child waits there to be killed, as a
// writer killed mid-save). Returns the child once it is there; -1 when it
// never got there.
pid_t writerHeldMidway(const std::function<void(const std::function<void()>& midway)>& body) {
  int ready[2];
  if (::pipe(ready) != 0) return -1;
  std::fflush(stderr);
  const pid_t child = ::fork();
  if (child == 0) {
    body([&] {
      const char c = 'r';
      if (::write(ready[1], &c, 1) != 1) ::_exit(1);
      for (;;) ::pause();
    });
    ::_exit(1);
  }
  ::close(ready[1]);
  char c = 0;
  const bool there = ::read(ready[0], &c, 1) == 1;
  ::close(ready[0]);
  if (there) return child;
  ::kill(child, SIGKILL);
  ::waitpid(child, nullptr, 0);
  return -1;
}

void killWriter(pid_t child) {
  ::kill(child, SIGKILL);
  ::waitpid(child, nullptr, 0);
}

// Whitespace-separated words of list.
std::vector<std::string> words(const std::string& list) {
  std::vector<std::string> out;
  std::istringstream in(list);
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}

// A writer killed in the middle of a save leaves its temporary: the next save
// of that name removes it (also when it has become a link, which is removed,
// not followed). A temporary of a writer still running is never removed, nor
// one left for another name; one of the earlier naming (".<name>.tmp") goes
// once nobody has changed it for a day.
TEST_F(SafeFileTest, KilledWritersTemporaryGoesAtTheNextSave) {
  writeFile("out.txt", "earlier\n");
  const std::string half(5000, 'h');
  auto halfSave = [&](const std::function<void()>& midway) {
    SafeFile out("out.txt");
    out.write(half.data(), half.size());
    midway();
  };
  // A writer still running: its temporary stays through a save of the name.
  const pid_t running = writerHeldMidway(halfSave);
  ASSERT_GT(running, 0);
  const std::string itsTemporary = temporariesIn();
  EXPECT_EQ(words(itsTemporary).size(), 1u) << itsTemporary;
  EXPECT_EQ(write("out.txt", "new\n"), "");
  EXPECT_EQ(readFile("out.txt"), "new\n");
  EXPECT_EQ(temporariesIn(), itsTemporary);
  // Killed, it is gone at the next save of out.txt, not of another name.
  killWriter(running);
  EXPECT_EQ(write("other.txt", "other\n"), "");
  EXPECT_EQ(temporariesIn(), itsTemporary);
  EXPECT_EQ(write("out.txt", "newer\n"), "");
  EXPECT_EQ(readFile("out.txt"), "newer\n");
  EXPECT_EQ(temporariesIn(), "");

  // A leftover that is a link to someone else's file.
  const pid_t killed = writerHeldMidway(halfSave);
  ASSERT_GT(killed, 0);
  killWriter(killed);
  const std::string left = temporariesIn();
  ASSERT_EQ(words(left).size(), 1u) << left;
  writeFile("victim.txt", "someone else's\n");
  ASSERT_EQ(::unlink(left.c_str()), 0);
  ASSERT_EQ(::symlink("victim.txt", left.c_str()), 0);
  EXPECT_EQ(write("out.txt", "newest\n"), "");
  EXPECT_EQ(readFile("out.txt"), "newest\n");
  EXPECT_EQ(readFile("victim.txt"), "someone else's\n");
  EXPECT_EQ(temporariesIn(), "");

  // The earlier naming: kept while it may still be written, gone after a day.
  writeFile(".out.txt.tmp", "half a table");
  EXPECT_EQ(write("out.txt", "new\n"), "");
  EXPECT_EQ(temporariesIn(), ".out.txt.tmp");
  const struct timespec twoDaysAgo[2] = {{::time(nullptr) - 2 * 86400, 0}, {::time(nullptr) - 2 * 86400, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, ".out.txt.tmp", twoDaysAgo, 0), 0);
  EXPECT_EQ(write("out.txt", "new\n"), "");
  EXPECT_EQ(temporariesIn(), "");
}

// Two saves of one name at once in one process (B opened after A, committed
// before it): each writes its own temporary, neither removes the other's,
// both report success, and the file is the complete content of the later
// rename.
TEST_F(SafeFileTest, TwoSavesOfOneNameKeepTheirOwnTemporaries) {
  writeFile("demo.vec", "earlier\n");
  const std::string a = "A\n" + std::string(20000, 'a') + "\nEnd\n";
  const std::string b = "B\n" + std::string(30000, 'b') + "\nEnd\n";
  StreamCapture err(2);
  {
    SafeFile first("demo.vec");
    ASSERT_TRUE(first.write(a.data(), 1000));
    SafeFile second("demo.vec");
    EXPECT_EQ(words(temporariesIn()).size(), 2u) << temporariesIn();
    ASSERT_TRUE(second.write(b.data(), b.size()));
    EXPECT_TRUE(second.commit());
    EXPECT_EQ(readFile("demo.vec"), b);
    EXPECT_EQ(words(temporariesIn()).size(), 1u) << temporariesIn();  // A's, still being written
    ASSERT_TRUE(first.write(a.data() + 1000, a.size() - 1000));
    EXPECT_TRUE(first.commit());
  }
  EXPECT_EQ(err.finish(), "");
  EXPECT_EQ(readFile("demo.vec"), a);
  EXPECT_EQ(temporariesIn(), "");
}

// The content writer w puts in its round r: a header naming both, a body
// and an end line, so that a file cut short or mixed from two is seen.
std::string roundContent(int w, int r) {
  std::string text = "writer " + std::to_string(w) + " round " + std::to_string(r) + "\n";
  for (int row = 0; row < 600; ++row)
    text += std::to_string(w) + " " + std::to_string(r) + " " + std::to_string(row) +
            " 0.123456789 1.234567890 2.345678901\n";
  return text + "End " + std::to_string(w) + " " + std::to_string(r) + "\n";
}

// Whether text is one writer's complete content of one round.
bool completeContent(const std::string& text) {
  int w = -1, r = -1;
  if (std::sscanf(text.c_str(), "writer %d round %d", &w, &r) != 2) return false;
  return text == roundContent(w, r);
}

// Two and four programs save one name many times at once, in pieces: every
// save reports success and says nothing, the file is complete whenever it is
// read meanwhile and at the end, and no temporary stays.
TEST_F(SafeFileTest, ProgramsSavingOneNameEachPutACompleteFile) {
  constexpr int kRounds = 40;
  for (int programs : {2, 4}) {
    SCOPED_TRACE(std::to_string(programs) + " programs");
    writeFile("demo.vec", roundContent(99, 0));
    std::vector<pid_t> children;
    std::fflush(stderr);
    for (int w = 0; w < programs; ++w) {
      const pid_t child = ::fork();
      if (child == 0) {
        const std::string errName = "err" + std::to_string(w) + ".txt";
        const int errFd = ::open(errName.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ::dup2(errFd, 2);
        int failed = 0;
        for (int r = 0; r < kRounds; ++r) {
          const std::string text = roundContent(w, r);
          SafeFile out("demo.vec");
          for (size_t at = 0; at < text.size(); at += 997) {
            out.write(text.data() + at, std::min<size_t>(997, text.size() - at));
            sched_yield();
          }
          if (!out.commit()) ++failed;
        }
        ::_exit(failed);
      }
      ASSERT_GT(child, 0);
      children.push_back(child);
    }
    // Read while they write: the name always holds one complete file.
    int readsMixed = 0, reads = 0;
    std::vector<int> statuses(children.size(), -1);
    for (size_t left = children.size(); left > 0;) {
      ++reads;
      if (!completeContent(readFile("demo.vec"))) ++readsMixed;
      for (size_t w = 0; w < children.size(); ++w) {
        int status = 0;
        if (children[w] == 0 || ::waitpid(children[w], &status, WNOHANG) != children[w]) continue;
        statuses[w] = status;
        children[w] = 0;  // ended
        --left;
      }
    }
    for (size_t w = 0; w < statuses.size(); ++w) {
      const int status = statuses[w];
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "writer " << w << " status " << status;
      EXPECT_EQ(readFile("err" + std::to_string(w) + ".txt"), "") << "writer " << w;
    }
    EXPECT_EQ(readsMixed, 0) << "of " << reads << " reads";
    EXPECT_TRUE(completeContent(readFile("demo.vec")));
    EXPECT_EQ(temporariesIn(), "");
  }
}

// The replacement keeps the earlier file's permission bits; a new file gets
// those of the process's file-creation mask, as fopen gives them.
TEST_F(SafeFileTest, PermissionsAreKept) {
  writeFile("shared.txt", "earlier\n");
  ASSERT_EQ(chmod("shared.txt", 0604), 0);
  writeFile("private.txt", "earlier\n");
  ASSERT_EQ(chmod("private.txt", 0600), 0);
  EXPECT_EQ(write("shared.txt", "new\n"), "");
  EXPECT_EQ(write("private.txt", "new\n"), "");
  EXPECT_EQ(modeOf("shared.txt"), 0604u);
  EXPECT_EQ(modeOf("private.txt"), 0600u);

  const mode_t mask = umask(027);
  EXPECT_EQ(write("fresh.txt", "new\n"), "");
  umask(mask);
  EXPECT_EQ(modeOf("fresh.txt"), 0640u);
}

// A file whose mode gives nobody write permission is never replaced or
// appended to, also by the administrator, whom the system itself would let
// write it: the failure line says "read-only" and the file stays byte for
// byte, mode included. A file writable by its owner only is still written.
TEST_F(SafeFileTest, ReadOnlyFileIsKeptAlsoForTheAdministrator) {
  if (::geteuid() != 0) {
    GTEST_SKIP() << "not run as root: for another user the system itself refuses the write, "
                    "so this case shows nothing";
  }
  const std::string readOnly = ": read-only file (its mode gives no write permission)\n";
  writeFile("kept.vec", "earlier\n");
  ASSERT_EQ(chmod("kept.vec", 0444), 0);
  bool ok = true;
  EXPECT_EQ(write("kept.vec", "new\n", &ok), "FAILURE to write kept.vec " + readOnly);
  EXPECT_FALSE(ok);
  EXPECT_EQ(readFile("kept.vec"), "earlier\n");
  EXPECT_EQ(modeOf("kept.vec"), 0444u);
  EXPECT_EQ(temporariesIn(), "");

  writeFile("log.txt", "earlier line\n");
  ASSERT_EQ(chmod("log.txt", 0400), 0);
  StreamCapture err(2);
  EXPECT_EQ(openCheckedStream("log.txt"), nullptr);
  EXPECT_EQ(err.finish(), "FAILURE to write log.txt " + readOnly);
  EXPECT_EQ(readFile("log.txt"), "earlier line\n");

  writeFile("mine.txt", "earlier\n");
  ASSERT_EQ(chmod("mine.txt", 0200), 0);
  EXPECT_EQ(write("mine.txt", "new\n", &ok), "");
  EXPECT_TRUE(ok);
  EXPECT_EQ(readFile("mine.txt"), "new\n");
}

// Runs body in a child process whose user may write a file but not make one
// in its folder: as this user when it is not the administrator (the folder's
// mode stops it), otherwise as the user "nobody" (uid and gid 65534), whom
// the mode does stop. Returns what the child wrote on standard error.
std::string withoutRightsToTheFolder(const std::string& testDir, const std::function<void()>& body) {
  int out[2];
  if (::pipe(out) != 0) return "no pipe";
  const bool root = ::geteuid() == 0;
  if (root) ::chmod(testDir.c_str(), 0755);  // the test folder, for the other user to enter
  std::fflush(stderr);
  const pid_t child = ::fork();
  if (child == 0) {
    ::dup2(out[1], 2);
    ::close(out[0]);
    if (root && (::setgid(65534) != 0 || ::setuid(65534) != 0)) {
      std::fprintf(stderr, "cannot become another user: %s", std::strerror(errno));
      ::_exit(0);
    }
    body();
    std::fflush(stderr);
    ::_exit(0);
  }
  ::close(out[1]);
  std::string said;
  char buf[4096];
  for (ssize_t n; (n = ::read(out[0], buf, sizeof buf)) > 0;) said.append(buf, static_cast<size_t>(n));
  ::close(out[0]);
  ::waitpid(child, nullptr, 0);
  return said;
}

// Why the temporary could not be made decides, and the earlier file stays
// byte for byte in every case: no space, no inode or a quota fail with the
// system's reason; a folder that refuses new entries while the file itself
// is writable (where only a rewrite in place would be left, which a full
// disk or a kill cuts short into a mix of new and old) is refused with its
// own line; a folder that refuses new entries and holds no such file gets
// none.
TEST_F(SafeFileTest, WhenNoTemporaryCanBeMadeTheEarlierFileIsNeverCut) {
  const std::string earlier(300, 'e');
  const std::string longer(500, 'n');
  const std::string shorter(250, 's');
  const std::string refused =
      "the folder does not accept a new file, so out.txt cannot be replaced safely; it is kept";
  const struct {
    const char* what;
    int tempErr;              // why the temporary cannot be made
    const std::string* text;  // the new content
    const std::string said;   // the failure line's reason
  } cases[] = {
      {"no space or no inode for the temporary", ENOSPC, &longer, "No space left on device"},
      {"over quota", EDQUOT, &longer, "Disk quota exceeded"},
      {"folder refuses new entries, a longer file", EACCES, &longer, refused},
      {"folder refuses new entries, a shorter file", EACCES, &shorter, refused},
      {"folder refuses new entries (EPERM)", EPERM, &shorter, refused},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    writeFile("out.txt", earlier);
    setTemporaryFault(c.tempErr);
    bool ok = true;
    const std::string said = write("out.txt", *c.text, &ok);
    setTemporaryFault(0);
    EXPECT_FALSE(ok);
    EXPECT_EQ(said, "FAILURE to write out.txt : " + c.said + "\n");
    EXPECT_EQ(readFile("out.txt"), earlier);
    EXPECT_EQ(temporariesIn(), "");
  }

  setTemporaryFault(EACCES);
  EXPECT_EQ(write("new.txt", "x\n"), "FAILURE to write new.txt : Permission denied\n");
  EXPECT_FALSE(fileExists("new.txt"));
  setTemporaryFault(0);

  // A real folder without write permission, its file writable.
  ASSERT_EQ(mkdir("closed", 0755), 0);
  writeFile("closed/AllDivesStats.csv", earlier);
  if (::geteuid() == 0) {
    ASSERT_EQ(::chown("closed/AllDivesStats.csv", 65534, 65534), 0);
  }
  ASSERT_EQ(chmod("closed/AllDivesStats.csv", 0644), 0);
  ASSERT_EQ(chmod("closed", 0555), 0);
  const std::string said = withoutRightsToTheFolder(dir_, [&] {
    SafeFile out("closed/AllDivesStats.csv");
    std::fputs(longer.c_str(), out.stream());
    out.commit();
  });
  ::chmod("closed", 0755);
  EXPECT_EQ(said,
            "FAILURE to write closed/AllDivesStats.csv : the folder does not accept a new file, so "
            "closed/AllDivesStats.csv cannot be replaced safely; it is kept\n");
  EXPECT_EQ(readFile("closed/AllDivesStats.csv"), earlier);
  EXPECT_EQ(temporariesIn("closed"), "");

  // A writer that goes back over its file (as the TIFF library does) reads
  // and seeks in its temporary.
  writeFile("pic.tif", earlier);
  {
    SafeFile out("pic.tif");
    ASSERT_TRUE(out.write("hello world", 11));
    EXPECT_EQ(out.seek(0, SEEK_SET), 0);
    char first[5] = {};
    EXPECT_EQ(out.read(first, 4), 4);
    EXPECT_STREQ(first, "hell");
    EXPECT_EQ(out.seek(0, SEEK_SET), 0);
    ASSERT_TRUE(out.write("J", 1));
    EXPECT_EQ(out.size(), 11);
    EXPECT_TRUE(out.commit());
  }
  EXPECT_EQ(readFile("pic.tif"), "Jello world");
}

// A name too long to take the temporary's dot and extension gets a shorter
// temporary: a failed write keeps the earlier file as for any other name.
TEST_F(SafeFileTest, LongNameGetsAShorterTemporary) {
  const std::string longName(252, 'n');  // ".<name>.<tag>.tmp" would pass 255 characters
  writeFile(longName, "earlier\n");
  EXPECT_EQ(write(longName, "new\n"), "");
  EXPECT_EQ(readFile(longName), "new\n");
  EXPECT_EQ(temporariesIn(), "");

  EXPECT_EQ(write(longName, "newer\n", nullptr, 2), "FAILURE to write " + longName + " : No space left on device\n");
  EXPECT_EQ(readFile(longName), "new\n");

  // A device is written where it is, never replaced.
  bool ok = true;
  EXPECT_EQ(write("/dev/full", "x\n", &ok), "FAILURE to write /dev/full : No space left on device\n");
  EXPECT_FALSE(ok);
  struct stat st;
  ASSERT_EQ(stat("/dev/full", &st), 0);
  EXPECT_TRUE(S_ISCHR(st.st_mode));
}

// ---- on a real small disk ----

// Runs body in a child process that has a mount namespace of its own with a
// fresh tmpfs (options opts) mounted on "disk" in the working folder, and
// returns what the child wrote on standard error; "SKIP: <reason>" when no
// such disk can be made here (mounting not allowed).
std::string onSmallDisk(const char* opts, const std::function<void()>& body) {
  ::mkdir("disk", 0755);
  int out[2];
  if (::pipe(out) != 0) return "SKIP: no pipe";
  const uid_t uid = ::getuid();
  const gid_t gid = ::getgid();
  std::fflush(stderr);
  const pid_t child = ::fork();
  if (child == 0) {
    ::dup2(out[1], 2);
    ::close(out[0]);
    auto put = [](const std::string& path, const std::string& text) {
      const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
      if (fd < 0) return false;
      const bool ok = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
      return ::close(fd) == 0 && ok;
    };
    if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) {
      std::fprintf(stderr, "SKIP: no namespace of its own: %s", std::strerror(errno));
      std::fflush(stderr);
      ::_exit(0);
    }
    put("/proc/self/setgroups", "deny");
    if (!put("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1\n") ||
        !put("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1\n")) {
      std::fprintf(stderr, "SKIP: no user mapping: %s", std::strerror(errno));
      std::fflush(stderr);
      ::_exit(0);
    }
    ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr);
    if (::mount("tmpfs", "disk", "tmpfs", 0, opts) != 0) {
      std::fprintf(stderr, "SKIP: mounting a tmpfs is not allowed here: %s", std::strerror(errno));
      std::fflush(stderr);
      ::_exit(0);
    }
    body();
    std::fflush(stderr);
    ::_exit(0);
  }
  ::close(out[1]);
  std::string said;
  char buf[4096];
  for (ssize_t n; (n = ::read(out[0], buf, sizeof buf)) > 0;) said.append(buf, static_cast<size_t>(n));
  ::close(out[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  return said;
}

// Takes every inode of the disk (empty files), or every block (one file).
void fillInodes() {
  for (int i = 0;; ++i) {
    const int fd = ::open(("disk/fill" + std::to_string(i)).c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    if (fd < 0) return;
    ::close(fd);
  }
}
void freeInodes() {
  for (int i = 0; ::unlink(("disk/fill" + std::to_string(i)).c_str()) == 0; ++i) {
  }
}
void fillBlocks() {
  const int fd = ::open("disk/filler", O_WRONLY | O_CREAT | O_EXCL, 0644);
  const std::string block(4096, 'f');
  while (::write(fd, block.data(), block.size()) > 0) {
  }
  ::close(fd);
}

// Writes "<what>: kept" or "<what>: CHANGED" on standard error as the
// child's finding, and names a temporary left behind.
void report(const char* what, const std::string& text) {
  std::ifstream in("disk/out.txt", std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  std::fprintf(stderr, "%s: %s\n", what, ss.str() == text ? "kept" : "CHANGED");
  if (DIR* dir = ::opendir("disk")) {
    while (const dirent* e = ::readdir(dir)) {
      const std::string name = e->d_name;
      if (name.rfind(".out.txt.", 0) == 0) std::fprintf(stderr, "temporary left behind\n");
    }
    ::closedir(dir);
  }
}

// A disk with no inode left (the temporary cannot be made), one with no
// block left (the temporary cannot grow), and one whose folder refuses new
// entries while its last blocks are taken (a longer or a shorter content,
// neither rewritten in place): each keeps the earlier file byte for byte and
// names the failure.
TEST_F(SafeFileTest, FullSmallDiskKeepsTheEarlierFile) {
  const std::string earlier(6000, 'e');
  const std::string longer(40000, 'n');
  const std::string shorter(5000, 's');
  const std::string said = onSmallDisk("size=256k,nr_inodes=64", [&] {
    auto save = [](const std::string& text) {
      SafeFile out("disk/out.txt");
      std::fputs(text.c_str(), out.stream());
      out.commit();
    };
    std::ofstream("disk/out.txt", std::ios::binary) << earlier;
    fillInodes();
    save(longer);
    report("no inode", earlier);
    freeInodes();

    fillBlocks();
    save(longer);
    report("no block", earlier);

    setTemporaryFault(EACCES);
    save(longer);
    report("refused folder, no room", earlier);
    save(shorter);
    report("refused folder, shorter", earlier);
    setTemporaryFault(0);
  });
  if (said.rfind("SKIP: ", 0) == 0) GTEST_SKIP() << said.substr(6);
  EXPECT_EQ(said,
            "FAILURE to write disk/out.txt : No space left on device\n"
            "no inode: kept\n"
            "FAILURE to write disk/out.txt : No space left on device\n"
            "no block: kept\n"
            "FAILURE to write disk/out.txt : the folder does not accept a new file, so "
            "disk/out.txt cannot be replaced safely; it is kept\n"
            "refused folder, no room: kept\n"
            "FAILURE to write disk/out.txt : the folder does not accept a new file, so "
            "disk/out.txt cannot be replaced safely; it is kept\n"
            "refused folder, shorter: kept\n");
}

// A streamed file: its first failure is named when it happens and again at
// the close; lines after the failure are not written.
TEST_F(SafeFileTest, StreamedFileReportsItsFailures) {
  StreamCapture err(2);
  FILE* log = openCheckedStream("log.txt");
  ASSERT_NE(log, nullptr);
  setWriteFault("log.txt", 6, ENOSPC);
  std::fputs("first\n", log);
  std::fflush(log);
  const std::string beforeFailure = err.finish();
  StreamCapture err2(2);
  std::fputs("second\n", log);
  std::fflush(log);
  std::fputs("third\n", log);
  std::fflush(log);
  const std::string atFailure = err2.finish();
  StreamCapture err3(2);
  EXPECT_NE(std::fclose(log), 0);
  const std::string atClose = err3.finish();

  EXPECT_EQ(beforeFailure, "");
  EXPECT_EQ(atFailure, "FAILURE to write log.txt : No space left on device\n");
  EXPECT_EQ(atClose, "FAILURE to write log.txt : No space left on device\n");
  EXPECT_EQ(readFile("log.txt"), "first\n");

  // A good stream closes quietly; one that cannot be created is named.
  StreamCapture err4(2);
  FILE* good = openCheckedStream("good.txt");
  ASSERT_NE(good, nullptr);
  std::fputs("line\n", good);
  EXPECT_EQ(std::fclose(good), 0);
  EXPECT_EQ(openCheckedStream("no/such/dir/log.txt"), nullptr);
  EXPECT_EQ(err4.finish(), "FAILURE to write no/such/dir/log.txt : No such file or directory\n");
  EXPECT_EQ(readFile("good.txt"), "line\n");

  // Opened again (the next toggle of a procedure, the next run), the log goes
  // on after its earlier records instead of replacing them.
  FILE* again = openCheckedStream("good.txt");
  ASSERT_NE(again, nullptr);
  std::fputs("more\n", again);
  EXPECT_EQ(std::fclose(again), 0);
  EXPECT_EQ(readFile("good.txt"), "line\nmore\n");
}

}  // namespace

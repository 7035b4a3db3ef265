// The output file writers: a whole file replaces its earlier version only
// when it is complete (through symbolic links, over a temporary left by a
// killed run, keeping the earlier file's mode), is rewritten in place only
// where the folder refuses new entries and its room is reserved, and names
// every failure once; a streamed file reports its failures.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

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
  EXPECT_FALSE(fileExists(".out.txt.tmp"));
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
    EXPECT_FALSE(fileExists(".out.txt.tmp"));
  }
  // A writer that gives up (no commit) leaves the earlier file too.
  {
    SafeFile out("out.txt");
    std::fputs(text.c_str(), out.stream());
  }
  EXPECT_EQ(readFile("out.txt"), "earlier\n");
  EXPECT_FALSE(fileExists(".out.txt.tmp"));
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
  EXPECT_FALSE(fileExists(".link.txt.tmp"));
  EXPECT_FALSE(fileExists("data/.real.txt.tmp"));

  // Through a link the failure also keeps the file the link names.
  EXPECT_EQ(write("link.txt", "other\n", nullptr, 2), "FAILURE to write link.txt : No space left on device\n");
  EXPECT_EQ(readFile("data/real.txt"), "new\n");
}

// A temporary left by a killed run is replaced; one that is a link is
// removed, not followed.
TEST_F(SafeFileTest, LeftoverTemporaryIsReplaced) {
  writeFile(".out.txt.tmp", "half a table from a killed run");
  EXPECT_EQ(write("out.txt", "new\n"), "");
  EXPECT_EQ(readFile("out.txt"), "new\n");
  EXPECT_FALSE(fileExists(".out.txt.tmp"));

  writeFile("victim.txt", "someone else's\n");
  ASSERT_EQ(symlink("victim.txt", ".out.txt.tmp"), 0);
  EXPECT_EQ(write("out.txt", "newer\n"), "");
  EXPECT_EQ(readFile("out.txt"), "newer\n");
  EXPECT_EQ(readFile("victim.txt"), "someone else's\n");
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
  EXPECT_FALSE(fileExists(".kept.vec.tmp"));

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

// Why the temporary could not be made decides: a folder that refuses new
// entries (EACCES) with a writable target has the file rewritten in place
// once its new length is reserved; no space, no inode or no room to reserve
// fails and keeps the earlier file byte for byte; a folder that refuses new
// entries and holds no such file gets none.
TEST_F(SafeFileTest, WhenNoTemporaryCanBeMadeTheEarlierFileIsNeverCut) {
  const std::string earlier(300, 'e');
  const std::string longer(500, 'n');
  const std::string shorter(250, 's');
  const struct {
    const char* what;
    int tempErr;              // why the temporary cannot be made
    long long room;           // bytes the disk still takes (-1: plenty)
    const std::string* text;  // the new content
    const char* said;         // the failure line's reason, or "" for success
  } cases[] = {
      {"no space or no inode for the temporary", ENOSPC, -1, &longer, "No space left on device"},
      {"over quota", EDQUOT, -1, &longer, "Disk quota exceeded"},
      {"folder refuses new entries, room enough", EACCES, -1, &longer, ""},
      {"folder refuses new entries, no room for the longer file", EACCES, 100, &longer,
       "No space left on device"},
      {"folder refuses new entries, shorter file fits", EACCES, 0, &shorter, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    writeFile("out.txt", earlier);
    setTemporaryFault(c.tempErr);
    bool ok = false;
    const std::string said = write("out.txt", *c.text, &ok, c.room);
    setTemporaryFault(0);
    if (*c.said == '\0') {
      EXPECT_TRUE(ok);
      EXPECT_EQ(said, "");
      EXPECT_EQ(readFile("out.txt"), *c.text);
    } else {
      EXPECT_FALSE(ok);
      EXPECT_EQ(said, std::string("FAILURE to write out.txt : ") + c.said + "\n");
      EXPECT_EQ(readFile("out.txt"), earlier);
    }
    EXPECT_FALSE(fileExists(".out.txt.tmp"));
  }

  setTemporaryFault(EACCES);
  EXPECT_EQ(write("new.txt", "x\n"), "FAILURE to write new.txt : Permission denied\n");
  EXPECT_FALSE(fileExists("new.txt"));

  // A writer that goes back over its file (as the TIFF library does) sees
  // the held bytes as a file.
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
  const std::string longName(252, 'n');  // ".<name>.tmp" would take 257 characters
  writeFile(longName, "earlier\n");
  EXPECT_EQ(write(longName, "new\n"), "");
  EXPECT_EQ(readFile(longName), "new\n");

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
  if (::access("disk/.out.txt.tmp", F_OK) == 0) std::fprintf(stderr, "temporary left behind\n");
}

// A disk with no inode left (the temporary cannot be made), one with no
// block left (the temporary cannot grow), and one whose folder refuses new
// entries while its last blocks are taken (the in-place rewrite finds no
// room to reserve): each keeps the earlier file byte for byte and names the
// failure. A content that fits the earlier file's own blocks is written in
// place even then.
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
    report("refused folder, fits", shorter);
    setTemporaryFault(0);
  });
  if (said.rfind("SKIP: ", 0) == 0) GTEST_SKIP() << said.substr(6);
  EXPECT_EQ(said,
            "FAILURE to write disk/out.txt : No space left on device\n"
            "no inode: kept\n"
            "FAILURE to write disk/out.txt : No space left on device\n"
            "no block: kept\n"
            "FAILURE to write disk/out.txt : No space left on device\n"
            "refused folder, no room: kept\n"
            "refused folder, fits: kept\n");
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

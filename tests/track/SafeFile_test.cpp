// The output file writers: a whole file replaces its earlier version only
// when it is complete (through symbolic links, over a temporary left by a
// killed run, keeping the earlier file's mode), falls back to writing in
// place where no temporary can be made, and names every failure once; a
// streamed file reports its failures.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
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

// Where no temporary can be made (here its name would be longer than a folder
// entry may be) the file is written in place, every write still checked.
TEST_F(SafeFileTest, WithoutATemporaryTheFileIsWrittenInPlace) {
  const std::string longName(252, 'n');  // ".<name>.tmp" would take 257 characters
  writeFile(longName, "earlier\n");
  EXPECT_EQ(write(longName, "new\n"), "");
  EXPECT_EQ(readFile(longName), "new\n");

  EXPECT_EQ(write(longName, "newer\n", nullptr, 0), "FAILURE to write " + longName + " : No space left on device\n");

  // A device is written where it is, never replaced.
  bool ok = true;
  EXPECT_EQ(write("/dev/full", "x\n", &ok), "FAILURE to write /dev/full : No space left on device\n");
  EXPECT_FALSE(ok);
  struct stat st;
  ASSERT_EQ(stat("/dev/full", &st), 0);
  EXPECT_TRUE(S_ISCHR(st.st_mode));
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
}

}  // namespace

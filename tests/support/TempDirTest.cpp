/*
 * Runs each test in a fresh directory made by mkdtemp under TMPDIR (or /tmp) and moves the working
 * directory there. TearDown clears the writers' fault seams, returns to the old directory and
 * removes the folder only when the test passed. StreamCapture points a file descriptor at a
 * temporary file until finish restores it and returns the bytes. The free helpers hash bytes, run
 * built tools and locate the real-data folder.
 */
#include "TempDirTest.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include <dirent.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <vector>

#include "SafeFile.h"

namespace {
std::string currentDir() {
  char buf[4096];
  // When getcwd fails, "." is kept, so TearDown's chdir stays where the test left off.
  if (getcwd(buf, sizeof buf) == nullptr) return ".";
  return buf;
}

void removeTree(const std::string& path) {
  std::string cmd = "rm -rf '" + path + "'";
  if (std::system(cmd.c_str()) != 0) {
    // Leaving a temporary folder behind is harmless.
  }
}
}  // namespace

void TempDirTest::SetUp() {
  oldDir_ = currentDir();
  const char* base = std::getenv("TMPDIR");
  // mkdtemp rewrites the six X's inside tmpl in place, so it needs the string's own writable
  // buffer.
  std::string tmpl = std::string(base && *base ? base : "/tmp") + "/tavrix-test-XXXXXX";
  char* made = mkdtemp(&tmpl[0]);
  ASSERT_NE(made, nullptr);
  dir_ = made;
  ASSERT_EQ(chdir(dir_.c_str()), 0);
}

void TempDirTest::TearDown() {
  setWriteFault(nullptr, 0, 0);
  setTemporaryFault(0);
  if (chdir(oldDir_.c_str()) != 0) {
    ADD_FAILURE() << "cannot return to " << oldDir_;
  }
  // A failed test's folder is left in place along with its files.
  if (!dir_.empty() && !HasFailure()) removeTree(dir_);
}

bool TempDirTest::writeFile(const std::string& name, const std::string& text) const {
  std::ofstream out(name, std::ios::binary);
  out << text;
  out.close();
  return !out.fail();
}

std::string TempDirTest::temporariesIn(const std::string& folder) const {
  std::vector<std::string> found;
  if (DIR* dir = opendir(folder.c_str())) {
    while (const dirent* e = readdir(dir)) {
      const std::string name = e->d_name;
      // The name must start with '.', end in ".tmp" and be longer than five characters: ".a.tmp"
      // counts, ".tmp" does not.
      if (name.size() > 5 && name[0] == '.' && name.compare(name.size() - 4, 4, ".tmp") == 0)
        found.push_back(name);
    }
    closedir(dir);
  }
  std::sort(found.begin(), found.end());
  std::string list;
  // Two finds ".b.tmp" and ".a.tmp" give ".a.tmp .b.tmp".
  for (const std::string& name : found) list += (list.empty() ? "" : " ") + name;
  return list;
}

std::string TempDirTest::readFile(const std::string& name) const {
  std::ifstream in(name, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

bool TempDirTest::fileExists(const std::string& name) const {
  struct stat st;
  return stat(name.c_str(), &st) == 0;
}

uint64_t fnv1a(const std::string& bytes) {
  // These are the 64-bit FNV offset basis and prime; XOR before the multiply makes it the 1a
  // variant.
  uint64_t h = 14695981039346656037ull;
  for (unsigned char c : bytes) {
    h ^= c;
    h *= 1099511628211ull;
  }
  return h;
}

std::string stderrWithWriteFault(const char* name, long long fromByte,
                                 const std::function<void()>& body) {
  if (name != nullptr) setWriteFault(name, fromByte, ENOSPC);
  StreamCapture err(2);
  body();
  const std::string said = err.finish();
  setWriteFault(nullptr, 0, 0);
  return said;
}

int runTool(const std::string& tool, const std::string& args) {
  std::string cmd = std::string(TAVRIX_BINARY_DIR) + "/" + tool + " " + args;
  int status = std::system(cmd.c_str());
  if (status == -1) return -1;
  // A shell that cannot start, or a tool killed by a signal, both give -1.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string realDataPath(const std::string& relative) {
  return std::string(TAVRIX_REALDATA_DIR) + "/" + relative;
}

bool realDataPresent() {
  struct stat st;
  return stat(TAVRIX_REALDATA_DIR, &st) == 0 && S_ISDIR(st.st_mode);
}

StreamCapture::StreamCapture(int fd) : fd_(fd) {
  // Flushing every C stream first keeps output buffered before the capture out of the file.
  std::fflush(nullptr);
  char tmpl[] = "/tmp/tavrix-capture-XXXXXX";
  int tmp = mkstemp(tmpl);
  path_ = tmpl;
  saved_ = dup(fd_);
  // fd_ now refers to the temporary file, so tmp can be closed; saved_ keeps the original for
  // finish.
  dup2(tmp, fd_);
  close(tmp);
}

StreamCapture::~StreamCapture() { finish(); }

std::string StreamCapture::finish() {
  // Only the first call restores and reads; the destructor's later call returns empty.
  if (done_) return {};
  done_ = true;
  std::fflush(nullptr);
  dup2(saved_, fd_);
  close(saved_);
  std::ifstream in(path_, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  std::remove(path_.c_str());
  return ss.str();
}

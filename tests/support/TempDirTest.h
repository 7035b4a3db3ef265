// Test fixture that runs each test in its own fresh temporary directory.
//
// The program reads and writes fixed file names in the working directory
// ("DepthHist.csv", "w<name>.txt", ...), and CTest runs tests in parallel, so
// every test that touches files must work in a folder of its own.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>

class TempDirTest : public ::testing::Test {
 protected:
  void SetUp() override;
  // Also clears the whole-file writers' fault seams (setWriteFault,
  // setTemporaryFault), so that no fault a test set reaches the next test.
  void TearDown() override;

  // Writes text to a file in the test directory (relative name); true when
  // the whole text was written.
  bool writeFile(const std::string& name, const std::string& text) const;
  // Reads a whole file (relative or absolute name); empty when missing.
  std::string readFile(const std::string& name) const;
  bool fileExists(const std::string& name) const;
  // The temporaries (".<...>.tmp") in folder of the test directory, sorted and
  // separated by spaces; empty when there is none.
  std::string temporariesIn(const std::string& folder = ".") const;

  std::string dir_;       // absolute path of the test's directory
  std::string oldDir_;    // working directory before the test
};

// 64-bit FNV-1a of a file's bytes: pins the exact output of a writer.
uint64_t fnv1a(const std::string& bytes);

// Runs `body` while every write to the file `name` fails with ENOSPC from
// byte `fromByte` on, as on a disk that fills up (the writers' fault seam;
// no fault when name is null), and returns what it wrote on standard error.
// The fault is cleared again afterwards.
std::string stderrWithWriteFault(const char* name, long long fromByte,
                                 const std::function<void()>& body);

// Runs one command-line tool built alongside the tests (tools/), in the
// current directory. Returns its exit status.
int runTool(const std::string& tool, const std::string& args);

// Path of a file under ../shared/realdata (real-world DXF and WAV files).
std::string realDataPath(const std::string& relative);
// True when that folder is there: it lies beside the checkout, not in it, so a
// lone clone of the repository has none.
bool realDataPresent();

// First statement of a test that reads the real-data folder: without the
// folder the test is skipped and says why.
#define SKIP_WITHOUT_REALDATA()                                                          \
  do {                                                                                   \
    if (!realDataPresent())                                                              \
      GTEST_SKIP() << "real-data folder " << realDataPath("") << " is absent (it lies "   \
                   << "beside the checkout, not in the repository)";                     \
  } while (0)

// Captures everything written to a C stream (stdout/stderr) by file descriptor,
// so fprintf(stderr, ...) from the program is seen.
class StreamCapture {
 public:
  explicit StreamCapture(int fd);
  ~StreamCapture();
  std::string finish();  // restores the stream and returns what was written

 private:
  int fd_;
  int saved_ = -1;
  std::string path_;
  bool done_ = false;
};

// Helpers shared by the fuzz targets.
//
// The readers take a file name, so each input is written to a scratch file of
// this process first; targets whose readers use fixed names work in a private
// folder instead.
//
// One run feeds a target millions of inputs under the leak check, so an input
// leaves nothing behind: what a target makes for one input it deletes when the
// input is done (the destructors of Track, Session, Spectrogram, DXF and the
// other model classes free all they own, though the program itself never
// destroys them), or it reuses one object for the whole run (centralObject.h)
// whose readers replace and free what the previous input left.
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <system_error>

// Sends the program's own progress lines (standard error and std::cerr) to
// /dev/null for the rest of the run: the loaders print many lines per input.
// libFuzzer keeps the standard error it took at start-up for its own lines,
// and the sanitizers write their reports to the file descriptor, so both
// still show. Called on the first input (after libFuzzer's start-up).
inline void quietFuzzLogs() {
  static bool quiet = false;
  if (quiet) return;
  quiet = true;
  FILE* null = std::fopen("/dev/null", "w");
  if (null == nullptr) std::abort();
  std::fflush(stderr);
  stderr = null;
  std::cerr.setstate(std::ios::badbit);
}

// Enters a private temporary folder "/tmp/tavrix-fuzz-<tag>XXXXXX" (made once
// per process, removed with everything in it when the process ends) for the
// length of one input, and returns to the starting folder afterwards, because
// libFuzzer reads its corpus by relative names.
class FuzzScratchDir {
 public:
  explicit FuzzScratchDir(const char* tag) {
    quietFuzzLogs();
    if (path()[0] == '\0') {
      const int n = std::snprintf(path(), kPathSize, "/tmp/tavrix-fuzz-%sXXXXXX", tag);
      if (n < 0 || n >= kPathSize || mkdtemp(path()) == nullptr) std::abort();
      std::atexit([] {
        std::error_code ignored;
        std::filesystem::remove_all(path(), ignored);
      });
    }
    if (getcwd(home_, sizeof home_) == nullptr || chdir(path()) != 0) std::abort();
  }
  ~FuzzScratchDir() {
    if (chdir(home_) != 0) std::abort();
  }
  FuzzScratchDir(const FuzzScratchDir&) = delete;
  FuzzScratchDir& operator=(const FuzzScratchDir&) = delete;

  // The folder of this process.
  static char* path() {
    static char dir[kPathSize] = {};
    return dir;
  }

 private:
  static constexpr int kPathSize = 96;
  char home_[4096] = {};
};

// Writes size bytes of data to the file name; a failure ends the run.
inline void writeFuzzFile(const char* name, const uint8_t* data, size_t size) {
  FILE* f = std::fopen(name, "wb");
  if (f == nullptr) std::abort();
  if (size > 0 && std::fwrite(data, 1, size, f) != size) std::abort();
  std::fclose(f);
}

// Writes the input to this process's scratch file (removed when the process
// ends) and returns its name.
inline const char* writeFuzzInput(const char* tag, const uint8_t* data, size_t size) {
  static std::string path;
  quietFuzzLogs();
  if (path.empty()) {
    // Memory-backed scratch space when there is one: thousands of small files a second.
    const char* dir = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    path = std::string(dir) + "/tavrix-fuzz-" + tag + "-" + std::to_string(getpid());
    std::atexit([] {
      std::remove(path.c_str());
      std::remove((path + ".out").c_str());
    });
  }
  writeFuzzFile(path.c_str(), data, size);
  return path.c_str();
}

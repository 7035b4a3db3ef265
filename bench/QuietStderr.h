// Sends standard error to /dev/null while it lives: the loaders and the
// start-up print progress lines that would bury the benchmark's output.
#pragma once

#include <unistd.h>

#include <cstdio>

struct QuietStderr {
  QuietStderr() {
    std::fflush(stderr);
    saved = dup(2);
    FILE* null = std::fopen("/dev/null", "w");
    dup2(fileno(null), 2);
    std::fclose(null);
  }
  ~QuietStderr() {
    std::fflush(stderr);
    dup2(saved, 2);
    close(saved);
  }
  QuietStderr(const QuietStderr&) = delete;
  QuietStderr& operator=(const QuietStderr&) = delete;
  int saved = -1;
};

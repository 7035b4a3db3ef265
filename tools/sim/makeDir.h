// Creating an output folder of the fixture tools, with its parents.
#pragma once

#include <sys/stat.h>

#include <cerrno>
#include <string>

// Creates dir and every missing folder above it (mode 0755); true when they
// all exist afterwards or already did.
inline bool makeDir(const std::string& dir) {
  std::string partial;
  for (size_t i = 0; i <= dir.size(); ++i) {
    if (i == dir.size() || dir[i] == '/') {
      if (!partial.empty() && mkdir(partial.c_str(), 0755) != 0 && errno != EEXIST) return false;
    }
    if (i < dir.size()) partial += dir[i];
  }
  return true;
}

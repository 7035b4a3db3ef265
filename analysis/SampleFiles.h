// The numbered sample files of a session.
#pragma once

#include <cstdio>

constexpr int kCalibBinCount = 20;         // speed bins of the speed-calibration log

// The numbered sample files and the speed-calibration log's bins.
struct SampleFiles {
  // The open numbered sample file (null when none is open). Only
  // Session::closeSampleFile ends it with "END\n" and closes it.
  FILE* sampleFile = nullptr;
  int sampleFileNumber = 1;   // number of the next numbered sample file
  int calibBinCount[kCalibBinCount] = {};  // speed-calibration lines logged per speed bin
};

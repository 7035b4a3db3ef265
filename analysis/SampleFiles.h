// The numbered sample files of a session.
#pragma once

#include <cstdio>

// The numbered sample files.
struct SampleFiles {
  // The open numbered sample file (null when none is open). Only
  // Session::closeSampleFile ends it with "END\n" and closes it.
  FILE* sampleFile = nullptr;
  int sampleFileNumber = 1;   // number of the next numbered sample file
};

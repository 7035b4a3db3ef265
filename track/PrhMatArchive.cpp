// Reader of the prh MATLAB file: this build has no MATLAB-file library, so a
// prh file is named and refused.
#include "PrhMatArchive.h"

#include <cstdio>

#include "NumberText.h"

std::unique_ptr<ArchiveReader> openPrhMatArchive(const char* fileName, ArchiveRecord& rec) {
  rec = ArchiveRecord();
  rec.fileName = fileName;
  std::fprintf(stderr, "%s: MATLAB prh files are not read by this build; the record is refused\n",
               shownText(fileName).c_str());
  return nullptr;
}

// Numbered sample files of Session: the one open file is outputs.sampleFile,
// named from the output prefix, a running number and ".txt". Key points,
// section tables, dive-class tables and georeferenced positions are appended
// to it; only closeSampleFile ends it with "END".
#include <dirent.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "SessionSettings.h"
#include "NumberText.h"
#include "SafeFile.h"
#include "timeConvert.h"
#include "Session.h"

namespace {

// Room for the longest numbered name: a 29-character prefix, the number and
// ".txt".
constexpr int kSampleFileNameSize = 64;

// The highest number n for which "<prefix><n>.txt" exists in the prefix's
// folder and holds something; 0 when there is none. Names are matched as the
// program writes them: the number in decimal without leading zeros, at most
// nine digits.
int highestHeldNumber(const std::string& prefixText) {
  const char* prefix = prefixText.c_str();
  const char* slash = std::strrchr(prefix, '/');
  const std::string folder =
      slash == nullptr ? std::string(".") : (slash == prefix ? std::string("/") : std::string(prefix, slash));
  const char* base = slash == nullptr ? prefix : slash + 1;
  const size_t baseLength = std::strlen(base);
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return 0;  // the numbers are still checked one by one when opened
  int highest = 0;
  while (const dirent* entry = ::readdir(dir)) {
    const char* name = entry->d_name;
    if (std::strncmp(name, base, baseLength) != 0) continue;
    const char* digits = name + baseLength;
    size_t count = 0;
    while (digits[count] >= '0' && digits[count] <= '9') ++count;
    if (count == 0 || count > 9 || digits[0] == '0' || std::strcmp(digits + count, ".txt") != 0)
      continue;
    const int number = std::atoi(std::string(digits, count).c_str());
    if (number > highest && holdsRecords((folder + "/" + name).c_str())) highest = number;
  }
  ::closedir(dir);
  return highest;
}

}  // namespace

void Session::openSampleFile(bool restart) {
  // A run (or a new prefix) starts after the highest number an earlier run
  // left in the folder, so the numbers follow the order of the runs.
  if (restart) {
    const std::string prefix(gui->requests.outputName, strnlen(gui->requests.outputName, kOutputNameSize - 1));
    outputs.sampleFileNumber = highestHeldNumber(prefix) + 1;
  }
  outputs.sampleFile = nullptr;

  // Prefix, then the number and ".txt": Sample1.txt ... Sample9.txt, then
  // Sample10.txt and on (the number in decimal, so every name is a plain
  // file name). The prefix is read at most up to its buffer's end. The file
  // is created exclusively, which claims its number at once: a number whose
  // name exists (an earlier run's file, even an empty one, or one another
  // program made since the folder was looked at) is passed over, so no run
  // ever writes into another's file.
  char name[kSampleFileNameSize];
  for (;;) {
    const int length = std::snprintf(name, sizeof name, "%.*s%d.txt", kOutputNameSize - 1,
                                     gui->requests.outputName, outputs.sampleFileNumber);
    if (length < 0 || length >= static_cast<int>(sizeof name)) {
      std::fprintf(stderr, "FILE NAME %s\n", shownText(name).c_str());
      std::fprintf(stderr, "SAMPLE FILE NAME TOO LONG\n");
      ++outputs.sampleFileNumber;
      return;
    }
    if (outputs.sampleFileNumber == INT_MAX) {
      std::fprintf(stderr, "NO SAMPLE FILE NUMBER LEFT for %s\n",
                   shownText(gui->requests.outputName).c_str());
      return;
    }
    ++outputs.sampleFileNumber;
    bool held = false;
    int err = 0;
    FILE* file = openRecordFile(name, &held, &err);
    if (held) continue;
    std::fprintf(stderr, "FILE NAME %s\n", shownText(name).c_str());
    // The run goes on without it (the failure is named); the writers skip
    // the file while none is open.
    if (file == nullptr) {
      reportWriteFailure(name, err);
      return;
    }
    outputs.sampleFile = file;
    break;
  }

  // Only the key-point mode has a header of its own at opening; the other
  // writers put their headers with their tables.
  if (gui->requests.interactionMode == MODE_KEY_POINTS) {
    std::fprintf(stderr, annotations.categoriesLoaded ? "KEY POINTS CLASSIFY\n" : "KEY POINTS \n");
    std::fprintf(outputs.sampleFile, "dive  \tdvStart  \tdvLen \tdeepest \tpHMS \tpTagOnSc \tDep \tRoll \tPitch \tHead ");
    if (annotations.categoriesLoaded) std::fprintf(outputs.sampleFile, "\tclass");
    std::fprintf(outputs.sampleFile, "\n");
    endRecord(outputs.sampleFile);
  }
}

void Session::closeSampleFile() {
  if (outputs.sampleFile == nullptr) return;
  // The end line and the close are checked: a failure is named (again) here.
  std::fprintf(outputs.sampleFile, "END\n");
  std::fclose(outputs.sampleFile);
  outputs.sampleFile = nullptr;
  std::fprintf(stderr, "close FILE\n");
}

void Session::printTime(FILE* file, int seconds, bool write) {
  // Clock time of tag-on plus seconds, in whole seconds of the day; hours go
  // on past 24 (a record that runs over midnight shows 25:3:7).
  int h = 0, m = 0, s = 0;
  timeConvert::clockParts(timeConvert::secondsOf(data.tagOnH, data.tagOnM, data.tagOnS) + seconds, h, m, s);
  if (write && file != nullptr) std::fprintf(file, "\t%d:%d:%d", h, m, s);
}

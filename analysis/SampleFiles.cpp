#include "SampleFiles.h"

#include <dirent.h>

#include <climits>
#include <cstdlib>
#include <cstring>

#include "NumberText.h"
#include "SafeFile.h"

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
      slash == nullptr ? std::string(".")
                       : (slash == prefix ? std::string("/") : std::string(prefix, slash));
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

SampleFiles::~SampleFiles() {
  abandon();
}

bool SampleFiles::open(const std::string& prefix, bool restart) {
  if (restart) nextNumber_ = highestHeldNumber(prefix) + 1;
  abandon();

  // Prefix, then the number and ".txt": Sample1.txt ... Sample9.txt, then
  // Sample10.txt and on (the number in decimal, so every name is a plain
  // file name). The file is created exclusively, which claims its number at
  // once: a number whose name exists (an earlier run's file, even an empty
  // one, or one another program made since the folder was looked at) is
  // passed over.
  char name[kSampleFileNameSize];
  for (;;) {
    const int length = std::snprintf(name, sizeof name, "%s%d.txt", prefix.c_str(), nextNumber_);
    if (length < 0 || length >= static_cast<int>(sizeof name)) {
      std::fprintf(stderr, "FILE NAME %s\n", shownText(name).c_str());
      std::fprintf(stderr, "SAMPLE FILE NAME TOO LONG\n");
      ++nextNumber_;
      return false;
    }
    if (nextNumber_ == INT_MAX) {
      std::fprintf(stderr, "NO SAMPLE FILE NUMBER LEFT for %s\n",
                   shownText(prefix.c_str()).c_str());
      return false;
    }
    ++nextNumber_;
    bool held = false;
    int err = 0;
    FILE* file = openRecordFile(name, &held, &err);
    if (held) continue;
    std::fprintf(stderr, "FILE NAME %s\n", shownText(name).c_str());
    // The run goes on without it (the failure is named); the writers skip
    // the file while none is open.
    if (file == nullptr) {
      reportWriteFailure(name, err);
      return false;
    }
    file_ = file;
    return true;
  }
}

void SampleFiles::end() {
  if (file_ == nullptr) return;
  // The end line and the close are checked: a failure is named (again) here.
  std::fprintf(file_, "END\n");
  std::fclose(file_);
  file_ = nullptr;
  std::fprintf(stderr, "close FILE\n");
}

void SampleFiles::abandon() {
  if (file_ == nullptr) return;
  std::fclose(file_);
  file_ = nullptr;
}

void SampleFiles::adopt(FILE* file) {
  abandon();
  file_ = file;
}

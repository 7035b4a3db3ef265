/*
 * Opens input files relative to a process-wide input folder and turns failures into messages.
 * inputPath puts the folder before relative names, openInput opens through it and refuses folders
 * with a reason, and openInputReported prints a failure line and then the reason. utf16Kind and
 * skipByteOrderMark look at a file's first bytes.
 */
#include "InputFile.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "NumberText.h"

namespace {
constexpr const char* kFolderReason = "is a folder, not a file";
std::string gInputFolder;
}  // namespace

void setInputFolder(const std::string& folder) {
  gInputFolder = folder;
}

std::string inputPath(const char* name) {
  if (name == nullptr) return std::string();
  // Absolute and empty names, and any name while no folder is set, are used as given.
  if (gInputFolder.empty() || name[0] == '/' || name[0] == '\0') return name;
  return gInputFolder + "/" + name;
}

FILE* openInput(const char* name, const char* mode, const char** reason) {
  // Cleared so that a failing fopen that sets no errno is reported as ENOENT, not as an older
  // code.
  errno = 0;
  FILE* f = std::fopen(inputPath(name).c_str(), mode);
  if (f == nullptr) {
    if (reason != nullptr) *reason = std::strerror(errno != 0 ? errno : ENOENT);
    return nullptr;
  }
  // A folder opens for reading on this system; every read from it fails.
  struct stat st {};
  if (fstat(fileno(f), &st) == 0 && S_ISDIR(st.st_mode)) {
    std::fclose(f);
    if (reason != nullptr) *reason = kFolderReason;
    return nullptr;
  }
  return f;
}

FILE* openInputReported(const char* name, const char* mode, const char* failure, FILE* err) {
  const char* reason = nullptr;
  FILE* f = openInput(name, mode, &reason);
  if (f == nullptr) {
    std::fprintf(err, "%s%s\n", failure, shownText(name).c_str());
    reportInputProblem(err, name, reason);
  }
  return f;
}

void reportInputProblem(FILE* err, const char* name, const char* reason) {
  std::fprintf(err, "%s: %s\n", shownText(name).c_str(), reason);
}

const char* utf16Kind(const unsigned char* p, long n) {
  if (n >= 2 && p[0] == 0xFF && p[1] == 0xFE) return "UTF-16 little-endian";
  if (n >= 2 && p[0] == 0xFE && p[1] == 0xFF) return "UTF-16 big-endian";
  // Two ASCII characters, each with its zero byte.
  if (n >= 4 && p[0] != 0 && p[1] == 0 && p[2] != 0 && p[3] == 0) return "UTF-16 little-endian";
  if (n >= 4 && p[0] == 0 && p[1] != 0 && p[2] == 0 && p[3] != 0) return "UTF-16 big-endian";
  return nullptr;
}

void skipByteOrderMark(FILE* f) {
  if (f == nullptr) return;
  // A negative position means the stream cannot seek, so the bytes are pushed back instead.
  const long start = std::ftell(f);
  char head[kByteOrderMarkSize] = {};
  const size_t got = std::fread(head, 1, sizeof head, f);
  if (startsWithByteOrderMark(head, static_cast<long>(got))) return;
  // Not a mark: give the bytes back (a seek also clears an end-of-file state).
  if (start >= 0) {
    std::fseek(f, start, SEEK_SET);
  } else {
    std::clearerr(f);
    // Pushed back from the last byte to the first, so that they are read again in their order.
    for (size_t i = got; i > 0; --i) std::ungetc(static_cast<unsigned char>(head[i - 1]), f);
  }
}

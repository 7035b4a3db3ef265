#include "ArchiveConfig.h"

#include <fcntl.h>
#include <unistd.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

#include "ArchiveChild.h"
#include "ArchiveRecord.h"
#include "NumberText.h"
#include "RawLayouts.h"
#include "constants.h"

namespace {

std::string lower(const std::string& s) {
  std::string out;
  for (char c : s) out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// The configuration's animal word of a species text; null when none fits.
const char* animalOfSpecies(const std::string& species) {
  static const struct {
    const char* word;
    const char* animal;
  } kKinds[] = {{"beaked", "BEAKED"},       {"mesoplodon", "BEAKED"},  {"ziphius", "BEAKED"},
                {"pilot", "PILOT"},         {"globicephala", "PILOT"}, {"humpback", "HUMPBACK"},
                {"megaptera", "HUMPBACK"},  {"blue whale", "BLUE"},    {"musculus", "BLUE"},
                {"manatee", "MANATEE"},     {"trichechus", "MANATEE"}, {"dolphin", "DOLPHIN"},
                {"tursiops", "DOLPHIN"},    {"delphinus", "DOLPHIN"},  {"killer whale", "DOLPHIN"},
                {"orcinus", "DOLPHIN"}};
  const std::string s = lower(species);
  for (const auto& k : kKinds)
    if (s.find(k.word) != std::string::npos) return k.animal;
  return nullptr;
}

// A track name from the file name: its base without folder and ending, of
// letters, digits, '_' and '-' only, at most 19 characters.
std::string trackNameOf(const char* fileName) {
  const char* base = std::strrchr(fileName, '/');
  base = base ? base + 1 : fileName;
  std::string name;
  for (const char* p = base; *p != '\0' && *p != '.' && name.size() < 19; ++p) {
    const unsigned char c = static_cast<unsigned char>(*p);
    name += (std::isalnum(c) || c == '_' || c == '-') ? static_cast<char>(c) : '_';
  }
  return name.empty() ? "archive" : name;
}

}  // namespace

bool isArchiveName(const char* word) {
  return archiveLayoutOfName(word) != nullptr;
}

int startNameLimit(const char* word) {
  return (isArchiveName(word) ? kArchiveNameSize : kConfigNameSize) - 1;
}

bool fixConfigName(const char* word, bool acceptBin, char* name, int nameSize) {
  if (nameSize <= 0) return false;
  // A tag archive is opened as named: a configuration is made from it.
  const bool archive = isArchiveName(word);
  bool keep = archive || std::strstr(word, "txt") != nullptr ||
              (acceptBin && std::strstr(word, "bin") != nullptr);
  size_t need = std::strlen(word) + (keep ? 0 : 4);
  if (need >= static_cast<size_t>(nameSize) || need > static_cast<size_t>(startNameLimit(word)))
    return false;
  std::snprintf(name, static_cast<size_t>(nameSize), keep ? "%s" : "%s.txt", word);
  return true;
}

namespace {

// Standard error goes nowhere while it lives (also for the reader's child
// process, which writes to the same descriptor).
class QuietConsole {
 public:
  QuietConsole() {
    std::fflush(stderr);
    saved_ = dup(2);
    const int nowhere = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (saved_ >= 0 && nowhere >= 0) dup2(nowhere, 2);
    if (nowhere >= 0) close(nowhere);
  }
  ~QuietConsole() {
    std::fflush(stderr);
    if (saved_ >= 0) {
      dup2(saved_, 2);
      close(saved_);
    }
  }
  QuietConsole(const QuietConsole&) = delete;
  QuietConsole& operator=(const QuietConsole&) = delete;

 private:
  int saved_ = -1;
};

}  // namespace

std::string archiveConfiguration(const char* fileName, const RawLayout& layout) {
  const std::string dataLine = std::string(layout.configKey) + " " + fileName + "\n";
  ArchiveRecord rec;
  std::unique_ptr<ArchiveReader> reader;
  {
    // The load that follows opens the file again and says all there is to
    // say about it (a date's form, a unit, a refusal): said here as well,
    // every such line would come twice.
    const QuietConsole quiet;
    reader = layout.openArchive != nullptr ? openArchiveInChild(fileName, rec, layout.openArchive)
                                           : nullptr;
  }
  if (!reader) return dataLine + "end\n";
  std::string text;
  char line[160];
  const ArchiveSensorInfo& acc = rec.sensor[kArchiveAcc];
  if (rec.hasStartClock && std::isfinite(rec.startClockSeconds + acc.startOffset)) {
    double clock = std::fmod(rec.startClockSeconds + acc.startOffset, 86400.0);
    if (clock < 0.0) clock += 86400.0;
    const int whole = static_cast<int>(std::lround(clock)) % 86400;
    std::snprintf(line, sizeof line, "tagon_hms %d %d %d\n", whole / 3600, (whole / 60) % 60,
                  whole % 60);
    text += line;
  }
  if (const char* animal = animalOfSpecies(rec.species)) {
    text += std::string("animal ") + animal + "\n";
  } else {
    // Said, and written into the configuration, so that the body model and
    // speed model used are seen and can be changed.
    text += "animal HUMPBACK\n";
    std::fprintf(stderr,
                 "%s: the file names no species that the program knows%s%s%s; the configuration made "
                 "from it says animal HUMPBACK: save it and change the word to BLUE, PILOT, BEAKED, "
                 "DOLPHIN or MANATEE for another animal\n",
                 shownText(fileName).c_str(), rec.species.empty() ? "" : " (\"",
                 rec.species.empty() ? "" : shownText(rec.species.c_str(), 40).c_str(),
                 rec.species.empty() ? "" : "\")");
  }
  if (acc.present && acc.rate >= 0.001 && acc.rate <= 1.0e6) {
    std::snprintf(line, sizeof line, "raw_sample %.9g\nraw_smooth %ld\n", acc.rate,
                  std::max(1L, std::lround(acc.rate / 5.0)));
    text += line;
  }
  if (rec.hasDeclination && rec.declinationDegrees >= -180.0 && rec.declinationDegrees <= 180.0) {
    std::snprintf(line, sizeof line, "declination %.4f\n", rec.declinationDegrees);
    text += line;
  }
  text += "name " + trackNameOf(fileName) + "\n";
  return text + dataLine + "end\n";
}

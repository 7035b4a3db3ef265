// The configuration reader of whalePath: whitespace-separated words up to
// `end` (or the end of the file), each key followed by its values.
//
// Every word is compared with every key in the order of the key table below,
// and the comparisons go on after a match: a key that changes the current
// word (tag_id turns it into `end`) changes what the later comparisons see.
// Words that are no key are ignored, and so are the values of a misspelled
// key, which are read as words of their own.
//
// Words and values go into fixed buffers and are cut to fit (with a warning,
// since a cut file name opens another file). A key whose values cannot be
// read is reported and has no effect.
#include <cmath>
#include <cstring>

#include "ConfigWords.h"
#include "Fixes.h"
#include "GUIstruct.h"
#include "SoundSpectrogram.h"
#include "combineSamples.h"
#include "whalePath.h"

namespace {

// Time span (s) and time columns per window of the sound view of `spectrogram`.
constexpr float kSpectrogramSpan = 24.0f;
constexpr int kSpectrogramDivisor = 40;

// Raw sensor records at rawSampleRate; the configuration's `smooth` k gives
// track samples at kSmoothBaseRate / k Hz.
constexpr float kSmoothBaseRate = 5.0f;

class ConfigReader {
 public:
  ConfigReader(FILE* cfg, FILE* err) : cfg_(cfg), err_(err) {}

  // One value word of key into buf; false (and a report) when none is left.
  bool word(const char* key, char* buf, int size) {
    bool cut = false;
    if (!readConfigWord(cfg_, buf, size, &cut)) {
      missing(key);
      return false;
    }
    if (cut) std::fprintf(err_, "CONFIG :: value of %s too long, cut to %s\n", key, buf);
    return true;
  }
  bool ints(const char* key, int* a, int* b = nullptr, int* c = nullptr) {
    int want = 1 + (b != nullptr) + (c != nullptr);
    int got = std::fscanf(cfg_, "%d", a);
    if (got == 1 && b != nullptr) got += std::fscanf(cfg_, "%d", b);
    if (got == 2 && c != nullptr) got += std::fscanf(cfg_, "%d", c);
    if (got != want) missing(key);
    return got == want;
  }
  bool floats(const char* key, float* a, float* b = nullptr, float* c = nullptr) {
    int want = 1 + (b != nullptr) + (c != nullptr);
    int got = std::fscanf(cfg_, "%f", a);
    if (got == 1 && b != nullptr) got += std::fscanf(cfg_, "%f", b);
    if (got == 2 && c != nullptr) got += std::fscanf(cfg_, "%f", c);
    if (got != want) missing(key);
    return got == want;
  }
  bool doubles(const char* key, double* a, double* b, double* c) {
    int got = std::fscanf(cfg_, "%lf", a);
    if (got == 1) got += std::fscanf(cfg_, "%lf", b);
    if (got == 2) got += std::fscanf(cfg_, "%lf", c);
    if (got != 3) missing(key);
    return got == 3;
  }
  // A value of key that cannot be used; the setting keeps its value.
  void refuse(const char* key, const char* value, const char* kept) {
    std::fprintf(err_, "CONFIG :: bad value %s %s, keeping %s\n", key, value, kept);
  }
  void refuse(const char* key, int value, int kept) {
    char v[16], k[16];
    std::snprintf(v, sizeof v, "%d", value);
    std::snprintf(k, sizeof k, "%d", kept);
    refuse(key, v, k);
  }
  void refuse(const char* key, float value, float kept) {
    char v[32], k[32];
    std::snprintf(v, sizeof v, "%g", static_cast<double>(value));
    std::snprintf(k, sizeof k, "%g", static_cast<double>(kept));
    refuse(key, v, k);
  }
  // Copies a value into a smaller field, warning when it does not fit.
  void store(const char* key, char* dst, int dstSize, const char* src) {
    if (!boundedCopy(dst, dstSize, src))
      std::fprintf(err_, "CONFIG :: value of %s too long, cut to %s\n", key, dst);
  }

 private:
  void missing(const char* key) { std::fprintf(err_, "CONFIG :: no value for %s\n", key); }

  FILE* cfg_;
  FILE* err_;
};

bool is(const char* word, const char* key) {
  return std::strcmp(word, key) == 0;
}

// A new sound view for the key `spectrogram`. A later `spectrogram` key makes
// another one and leaves this one alive (nothing of a run is freed).
Spectrogram* newSpectrogram(const char* prefix, GUIstruct* gui, int fileNumber) {
  return new Spectrogram(prefix, kSpectrogramSpan, kSpectrogramDivisor, gui, fileNumber);
}

// The averaging intervals of the key `avg_file` (a later key leaves this one alive).
combineSamples* newAverager(const char* fileName, int smoothFactor) {
  return new combineSamples(fileName, static_cast<float>(smoothFactor));
}

// Lists an object that a later key replaces (see whalePath::replaced).
void keepReplaced(whalePath::ReplacedObjects*& list, Spectrogram* spectrogram,
                  combineSamples* averager) {
  if (spectrogram == nullptr && averager == nullptr) return;
  auto* node = new whalePath::ReplacedObjects;
  node->spectrogram = spectrogram;
  node->averager = averager;
  node->next = list;
  list = node;
}

}  // namespace

ConfigResult whalePath::readConfiguration(FILE* cfg, const char* configName, FILE* err) {
  ConfigResult result;
  ConfigReader in(cfg, err);
  char word[kConfigWordSize] = {};

  for (;;) {
    bool cut = false;
    if (!readConfigWord(cfg, word, kConfigWordSize, &cut)) break;  // end of file counts as `end`
    std::fprintf(err, "CONFIG :: %s\n", word);
    if (cut) std::fprintf(err, "CONFIG :: word too long, cut to %s\n", word);

    // 1: tag-on clock time of tag 1.
    if (is(word, "tagon_hms")) {
      int h = 0, m = 0, s = 0;
      if (in.ints("tagon_hms", &h, &m, &s)) {
        tagOnH = h;
        tagOnM = m;
        tagOnS = s;
        gui->tagOnHours = static_cast<float>(h + m / 60.0 + s / 3600.0);
        gui->tagOnSec = static_cast<float>(3600.0 * h + 60.0 * m + s);
      }
    }
    // 2: tag-on clock time of tag 2, kept as its offset (s) against tag 1.
    if (is(word, "tagon_hms_2")) {
      int h = 0, m = 0, s = 0;
      if (in.ints("tagon_hms_2", &h, &m, &s)) {
        double offset =
            std::trunc(static_cast<double>(gui->tagOnSec) - (3600.0 * h + 60.0 * m + s));
        if (offset >= -2147483647.0 && offset <= 2147483647.0) {
          tag2Offset = static_cast<int>(offset);
          std::fprintf(err, "TIME OFFSET Tag 2 %d\n", tag2Offset);
        } else {
          in.refuse("tagon_hms_2", "(offset out of range)", "0");
        }
      }
    }
    // 3: fix origin (latitude and longitude, degrees, and clock time, h).
    if (is(word, "lat_lon_t")) {
      double north = 0.0, east = 0.0, t = 0.0;
      if (in.doubles("lat_lon_t", &north, &east, &t)) {
        fixes->originNorth = north;
        fixes->originEast = east;
        fixes->originTime = t;
        gui->fixesLatLon = true;
      }
    }
    // 4: frame-track file, first or second tag.
    if (is(word, "vec_file")) {
      char name[kDataFileNameSize] = {};
      if (in.word("vec_file", name, kDataFileNameSize)) {
        if (vecFileCount == 0) {
          boundedCopy(dataFileName, kDataFileNameSize, name);
          std::fprintf(err, "VEC 1 %s\n", name);
        } else {
          boundedCopy(dataFileName2, kDataFileNameSize, name);
          std::fprintf(err, "VEC 2 %s\n", name);
        }
        result.loaderChoice = LOADER_FRAME;
        vecFileCount += 1;
        gui->hasFrameData = 1;
      }
    }
    // 5: sound view; its file number is read only for Acousonde sound.
    if (is(word, "spectrogram")) {
      char prefix[kConfigFileNameSize] = {};
      if (in.word("spectrogram", prefix, kConfigFileNameSize)) {
        int n = 0;
        if (gui->tagType == TAG_ACOUSONDE && std::fscanf(cfg, "%d", &n) != 1) n = 0;
        result.fileNumber = n;
        keepReplaced(replaced, spectrogram, nullptr);
        spectrogram = newSpectrogram(prefix, gui, result.fileNumber);
      }
    }
    // 6: flow-noise speed law coefficients.
    if (is(word, "speed_parms")) {
      float a = 0.0f, b = 0.0f, c = 0.0f;
      if (in.floats("speed_parms", &a, &b, &c)) {
        gui->speedParms[0] = a;
        gui->speedParms[1] = b;
        gui->speedParms[2] = c;
      }
    }
    // 7: wtk track scene file.
    if (is(word, "wtk_file")) {
      char name[kDataFileNameSize] = {};
      if (in.word("wtk_file", name, kDataFileNameSize)) {
        boundedCopy(dataFileName, kDataFileNameSize, name);
        result.loaderChoice = LOADER_WTK;
        gui->hasFrameData = 0;
      }
    }
    // 8: raw record, ASCII layout accelerometer / magnetometer / depth.
    if (is(word, "ascii_amd")) {
      char name[kDataFileNameSize] = {};
      if (in.word("ascii_amd", name, kDataFileNameSize)) {
        boundedCopy(dataFileName, kDataFileNameSize, name);
        result.loaderChoice = LOADER_RAW;
        result.rawFormat = RAW_ASCII_AMD;
        gui->dataState = DATA_RAW;
        gui->interactionMode = MODE_TAG_GRAVITY;
      }
    }
    // 9: vessel track (made with the overlay widgets, see makeDisplayObjects).
    if (is(word, "ship_track")) hasShipTrack = true;
    // 10: tag kind.
    if (is(word, "tag")) {
      char kind[kConfigShortWordSize] = {};
      if (in.word("tag", kind, kConfigShortWordSize)) {
        std::fprintf(err, "TAG %s\n", kind);
        if (is(kind, "DTAG")) gui->tagType = TAG_DTAG;
        if (is(kind, "ACOU")) gui->tagType = TAG_ACOUSONDE;
      }
    }
    // 11: raw record, ASCII layout depth / magnetometer / accelerometer rows.
    if (is(word, "ascii_dma")) {
      char name[kDataFileNameSize] = {};
      if (in.word("ascii_dma", name, kDataFileNameSize)) {
        boundedCopy(dataFileName, kDataFileNameSize, name);
        result.loaderChoice = LOADER_RAW;
        result.rawFormat = RAW_ASCII_DMA;
        gui->dataState = DATA_RAW;
        gui->interactionMode = MODE_TAG_GRAVITY;
        std::fprintf(err, "NAME %s\n", dataFileName);
      }
    }
    // 12: raw record in three ASCII files after a base name (DTAG).
    if (is(word, "ascii_3files")) {
      char name[kDataFileNameSize] = {};
      if (in.word("ascii_3files", name, kDataFileNameSize)) {
        boundedCopy(dataFileName, kDataFileNameSize, name);
        result.loaderChoice = LOADER_RAW;
        result.rawFormat = RAW_ASCII_3FILES;
        gui->dataState = DATA_RAW;
        gui->interactionMode = MODE_TAG_GRAVITY;
        gui->tagType = TAG_DTAG;
        std::fprintf(err, "NAME %s\n", dataFileName);
      }
    }
    // 13: Acousonde channel files: base name and file number.
    if (is(word, "acou_raw")) {
      char base[kDataFileNameSize] = {};
      int n = 0;
      if (in.word("acou_raw", base, kDataFileNameSize) && in.ints("acou_raw", &n)) {
        boundedCopy(dataFileName, kDataFileNameSize, base);
        result.fileNumber = n;
        result.loaderChoice = LOADER_ACOU;
        result.rawFormat = RAW_ACOUSONDE;
        gui->dataState = DATA_RAW;
        gui->interactionMode = MODE_TAG_GRAVITY;
        gui->tagType = TAG_ACOUSONDE;
        std::fprintf(err, "NAME %s\n", dataFileName);
      }
    }
    // 14: binary DTAG record file.
    if (is(word, "bin_file")) {
      char name[kDataFileNameSize] = {};
      if (in.word("bin_file", name, kDataFileNameSize)) {
        boundedCopy(dataFileName, kDataFileNameSize, name);
        result.loaderChoice = LOADER_RAW;
        result.rawFormat = RAW_BINARY_DTAG;
        gui->dataState = DATA_RAW;
        gui->interactionMode = MODE_TAG_GRAVITY;
      }
    }
    // 15: decimation factor of raw records (samples, > 0).
    if (is(word, "raw_smooth")) {
      int k = 0;
      if (in.ints("raw_smooth", &k)) {
        if (k > 0)
          gui->rawSmooth = k;
        else
          in.refuse("raw_smooth", k, gui->rawSmooth);
      }
    }
    // 16: sample rate of raw records (Hz, > 0).
    if (is(word, "raw_sample")) {
      float rate = 0.0f;
      if (in.floats("raw_sample", &rate)) {
        if (rate > 0.0f && std::isfinite(rate))
          gui->rawSampleRate = rate;
        else
          in.refuse("raw_sample", rate, gui->rawSampleRate);
      }
    }
    // 17: constant swimming speed (m/s).
    if (is(word, "speed")) {
      float v = 0.0f;
      if (in.floats("speed", &v)) {
        gui->defaultSpeed = v;
        std::fprintf(err, "SPEED %g\n", static_cast<double>(v));
      }
    }
    // 18: animal kind.
    if (is(word, "animal")) {
      char kind[kConfigShortWordSize] = {};
      if (in.word("animal", kind, kConfigShortWordSize)) {
        std::fprintf(err, "ANIMAL %s\n", kind);
        if (is(kind, "MANATEE")) gui->animal = ANIMAL_MANATEE;
        if (is(kind, "HUMPBACK")) gui->animal = ANIMAL_HUMPBACK;
        if (is(kind, "BEAKED")) gui->animal = ANIMAL_BEAKED;
        if (is(kind, "DOLPHIN")) gui->animal = ANIMAL_DOLPHIN;
        if (is(kind, "BLUE")) gui->animal = ANIMAL_BLUE;
        if (is(kind, "PILOT")) gui->animal = ANIMAL_PILOT;
      }
    }
    // 19: magnetic declination (degrees, east positive).
    if (is(word, "declination")) {
      float d = 0.0f;
      if (in.floats("declination", &d)) gui->declination = d;
    }
    // 20: the configuration file is itself the raw record; reading stops.
    // Without an earlier raw key the record is a binary DTAG file (the
    // result's rawFormat starts at that layout).
    if (is(word, "tag_id")) {
      result.loaderChoice = LOADER_RAW;
      boundedCopy(word, kConfigWordSize, "end");
      gui->dataState = DATA_RAW;
      gui->interactionMode = MODE_TAG_GRAVITY;
      in.store("tag_id", dataFileName, kDataFileNameSize, configName);
    }
    // 21: fix file, loaded after the data set.
    if (is(word, "fix_file")) {
      char name[kConfigFileNameSize] = {};
      if (in.word("fix_file", name, kConfigFileNameSize)) {
        boundedCopy(result.fixFileName, kConfigFileNameSize, name);
        result.hasFixFile = true;
      }
    }
    // 22: speed-from-sound file, loaded after the data set.
    if (is(word, "spd_frm_snd")) {
      char name[kConfigFileNameSize] = {};
      if (in.word("spd_frm_snd", name, kConfigFileNameSize)) {
        boundedCopy(result.spdFileName, kConfigFileNameSize, name);
        gui->speedFromSoundFile = true;
      }
    }
    // 23: chart image (made by the lighting set-up).
    if (is(word, "has_map")) gui->hasMap = true;
    // 24: category names.
    if (is(word, "cat_file")) {
      char name[kConfigFileNameSize] = {};
      if (in.word("cat_file", name, kConfigFileNameSize)) {
        std::fprintf(err, "CAT FILE\n");
        loadCategories(name);
        gui->hasCategories = true;
        categoriesLoaded = true;
      }
    }
    // 25, 26: markers of tag 1 and tag 2.
    if (is(word, "marker_file")) {
      char name[kMarkerFileNameSize] = {};
      if (in.word("marker_file", name, kMarkerFileNameSize)) {
        getMarkers(name, 1);
        gui->showMarkers = true;
        gui->hasMarkers = true;
      }
    }
    if (is(word, "marker_file_T2")) {
      char name[kMarkerFileNameSize] = {};
      if (in.word("marker_file_T2", name, kMarkerFileNameSize)) {
        getMarkers(name, 2);
        gui->showMarkers = true;
        gui->hasMarkers = true;
      }
    }
    // 27: smoothing factor k (> 0): track samples at 5 / k Hz.
    if (is(word, "smooth")) {
      int k = 0;
      if (in.ints("smooth", &k)) {
        if (k > 0) {
          smoothFactor = k;
          gui->sampleRate = kSmoothBaseRate / static_cast<float>(k);
          gui->secPerSample = 1.0f / gui->sampleRate;
        } else {
          in.refuse("smooth", k, smoothFactor);
        }
      }
    }
    // 28: gain of the fluking line and spectrum bars.
    if (is(word, "fluking_gain")) {
      float g = 0.0f;
      if (in.floats("fluking_gain", &g)) gui->flukingGain = g;
    }
    // 29: bubble ranges (times converted with the smoothing factor read so far).
    if (is(word, "bubble_file")) {
      char name[kConfigFileNameSize] = {};
      if (in.word("bubble_file", name, kConfigFileNameSize)) {
        loadBubbleRanges(name);
        std::fprintf(err, "%s    ", name);
        std::fprintf(err, "Bubbles loaded\n");
      }
    }
    // 30: averaging intervals (with the smoothing factor read so far).
    if (is(word, "avg_file")) {
      char name[kConfigFileNameSize] = {};
      if (in.word("avg_file", name, kConfigFileNameSize)) {
        keepReplaced(replaced, nullptr, averager);
        averager = newAverager(name, smoothFactor);
        std::fprintf(err, " \n");
      }
    }
    // 31: data-set name: the base of saved track files and the output prefix.
    if (is(word, "name")) {
      char name[kOutputNameSize] = {};
      if (in.word("name", name, kOutputNameSize)) {
        in.store("name", gui->trackName, kTrackNameSize, name);
        boundedCopy(gui->outputName, kOutputNameSize, name);
      }
    }
    // 32: end of the configuration.
    if (is(word, "end")) break;
  }
  return result;
}

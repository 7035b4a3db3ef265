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
// since a cut file name opens another file). A key whose values are missing
// is reported and has no effect; a value that is not wholly a finite number,
// or lies outside the range of its quantity, is refused with
// "CONFIG :: bad value <key> <values>, keeping <old values>" and the setting
// keeps what it had.
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "ConfigWords.h"
#include "Fixes.h"
#include "GUIstruct.h"
#include "NumberText.h"
#include "QuantityRanges.h"
#include "SoundSpectrogram.h"
#include "combineSamples.h"
#include "timeConvert.h"
#include "whalePath.h"

namespace {

// Time span (s) and time columns per window of the sound view of `spectrogram`.
constexpr float kSpectrogramSpan = 24.0f;
constexpr int kSpectrogramDivisor = 40;

// Raw sensor records at rawSampleRate; the configuration's `smooth` k gives
// track samples at kSmoothBaseRate / k Hz.
constexpr float kSmoothBaseRate = 5.0f;

// Ranges of the numeric keys.
constexpr int kMaxHour = 23;               // tag-on clock time: hours 0 ... 23,
constexpr int kMaxMinuteOrSecond = 59;     // minutes and seconds 0 ... 59
constexpr double kMaxDeclination = 180.0;  // degrees, either way
// Decimation and smoothing factors: at most this many samples to one, so that
// every window (2k samples) and time computed from them fits.
constexpr int kMaxRawSmooth = 10000;
constexpr int kMaxSmoothFactor = 10000;
// Raw sample rates, Hz.
constexpr double kMinRawRate = 0.001;
constexpr double kMaxRawRate = 1.0e6;
// Acousonde file numbers (the channel and sound file names hold them).
constexpr int kMaxFileNumber = 99999;

bool within(double v, double lo, double hi) {
  return v >= lo && v <= hi;
}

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
    if (cut)
      std::fprintf(err_, "CONFIG :: value of %s too long, cut to %s\n", key,
                   shownText(buf).c_str());
    return true;
  }
  // count numeric values of key into out. A word that does not begin like a
  // number is not taken: it is left to be read as a word of its own and the
  // key is reported as having no value. A word that begins like one but is
  // not wholly a finite number of the type is taken and refused with the
  // key's `kept` text. True when every value was read.
  template <typename T>
  bool numbers(const char* key, T* out, int count, const char* kept) {
    shown_[0] = '\0';
    bool good = true;
    for (int i = 0; i < count; ++i) {
      const long before = std::ftell(cfg_);
      char text[64] = {};
      bool cut = false;
      if (!readConfigWord(cfg_, text, sizeof text, &cut)) {
        missing(key);
        return false;
      }
      char* stop = nullptr;
      (void)std::strtod(text, &stop);
      if (stop == text) {
        // Not a number at all: give the word back to the loop.
        if (before >= 0) std::fseek(cfg_, before, SEEK_SET);
        missing(key);
        return false;
      }
      append(text);
      if (cut || parseNumberText(text, out[i]) != NumberCheck::Good) good = false;
    }
    if (!good) refuse(key, kept);
    return good;
  }
  // As above, and the values read must also pass accept(out) (a range or
  // another test of their quantity); values that do not are refused with the
  // key's `kept` text. True when every value was read and accepted.
  template <typename T, typename Accept>
  bool numbers(const char* key, T* out, int count, const char* kept, Accept accept) {
    if (!numbers(key, out, count, kept)) return false;
    if (accept(out)) return true;
    refuse(key, kept);
    return false;
  }
  // Copies a value into a smaller field, warning when it does not fit.
  void store(const char* key, char* dst, int dstSize, const char* src) {
    if (!boundedCopy(dst, dstSize, src))
      std::fprintf(err_, "CONFIG :: value of %s too long, cut to %s\n", key,
                   shownText(dst).c_str());
  }

 private:
  // The values of the last numbers() call cannot be used; the setting keeps its value.
  void refuse(const char* key, const char* kept) {
    std::fprintf(err_, "CONFIG :: bad value %s %s, keeping %s\n", key, shownText(shown_).c_str(),
                 kept);
  }
  void missing(const char* key) { std::fprintf(err_, "CONFIG :: no value for %s\n", key); }
  void append(const char* text) {
    const size_t used = std::strlen(shown_);
    std::snprintf(shown_ + used, sizeof shown_ - used, "%s%s", used > 0 ? " " : "", text);
  }

  FILE* cfg_;
  FILE* err_;
  char shown_[200] = {};
};

// Texts of the values a key keeps when its new ones are refused.
struct Kept {
  char text[96];
  explicit Kept(int a) { std::snprintf(text, sizeof text, "%d", a); }
  Kept(int a, int b, int c) { std::snprintf(text, sizeof text, "%d %d %d", a, b, c); }
  explicit Kept(double a) { std::snprintf(text, sizeof text, "%g", a); }
  Kept(double a, double b, double c) { std::snprintf(text, sizeof text, "%g %g %g", a, b, c); }
};

// A tag-on clock time h:m:s with hours 0 ... 23 and minutes and seconds 0 ... 59.
bool isClockTime(const int* hms) {
  return within(hms[0], 0, kMaxHour) && within(hms[1], 0, kMaxMinuteOrSecond) &&
         within(hms[2], 0, kMaxMinuteOrSecond);
}

// A fix origin: latitude and longitude in degrees, or a metric northing and
// easting (what a fix file in metres makes the origin); its clock time in
// hours of the tag-on day.
bool isOrigin(const double* v) {
  const bool degrees =
      within(v[0], -kMaxLatitude, kMaxLatitude) && within(v[1], -kMaxLongitude, kMaxLongitude);
  const bool metres = within(v[0], 0.0, kMaxNorthing) && within(v[1], 0.0, kMaxEasting);
  return (degrees || metres) && within(v[2], 0.0, kMaxClockHours);
}

// A test for numbers(): the one value read lies in lo ... hi.
auto inRange(double lo, double hi) {
  return [lo, hi](const auto* v) { return within(*v, lo, hi); };
}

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

void whalePath::setTagOn(int h, int m, int s) {
  gui->tagOnHours = static_cast<float>(h + m / 60.0 + s / 3600.0);
  gui->tagOnSec = static_cast<float>(timeConvert::secondsOf(h, m, s));
}

ConfigResult whalePath::readConfiguration(FILE* cfg, const char* configName, FILE* err) {
  ConfigResult result;
  ConfigReader in(cfg, err);
  char word[kConfigWordSize] = {};

  for (;;) {
    bool cut = false;
    if (!readConfigWord(cfg, word, kConfigWordSize, &cut)) break;  // end of file counts as `end`
    std::fprintf(err, "CONFIG :: %s\n", shownText(word).c_str());
    if (cut) std::fprintf(err, "CONFIG :: word too long, cut to %s\n", shownText(word).c_str());

    // 1: tag-on clock time of tag 1.
    if (is(word, "tagon_hms")) {
      int v[3] = {};
      const Kept kept(tagOnH, tagOnM, tagOnS);
      if (in.numbers("tagon_hms", v, 3, kept.text, isClockTime)) {
        tagOnH = v[0];
        tagOnM = v[1];
        tagOnS = v[2];
        setTagOn(v[0], v[1], v[2]);
      }
    }
    // 2: tag-on clock time of tag 2, kept as its offset (s) against tag 1.
    // The offset may be negative: tag 2 may have started after tag 1.
    if (is(word, "tagon_hms_2")) {
      int v[3] = {};
      const Kept kept(tag2Offset);
      if (in.numbers("tagon_hms_2", v, 3, kept.text, isClockTime)) {
        tag2Offset = static_cast<int>(std::trunc(static_cast<double>(gui->tagOnSec) -
                                                 timeConvert::secondsOf(v[0], v[1], v[2])));
        std::fprintf(err, "TIME OFFSET Tag 2 %d\n", tag2Offset);
      }
    }
    // 3: fix origin (latitude and longitude, degrees, and clock time, h).
    if (is(word, "lat_lon_t")) {
      double v[3] = {};
      const Kept kept(fixes->originNorth, fixes->originEast, fixes->originTime);
      if (in.numbers("lat_lon_t", v, 3, kept.text, isOrigin)) {
        fixes->originNorth = v[0];
        fixes->originEast = v[1];
        fixes->originTime = v[2];
        gui->fixesLatLon = true;
      }
    }
    // 4: frame-track file, first or second tag.
    if (is(word, "vec_file")) {
      char name[kDataFileNameSize] = {};
      if (in.word("vec_file", name, kDataFileNameSize)) {
        if (vecFileCount == 0) {
          boundedCopy(dataFileName, kDataFileNameSize, name);
          std::fprintf(err, "VEC 1 %s\n", shownText(name).c_str());
        } else {
          boundedCopy(dataFileName2, kDataFileNameSize, name);
          std::fprintf(err, "VEC 2 %s\n", shownText(name).c_str());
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
        if (gui->tagType == TAG_ACOUSONDE) {
          const Kept kept(0);
          if (!in.numbers("spectrogram", &n, 1, kept.text, inRange(0, kMaxFileNumber))) n = 0;
        }
        result.fileNumber = n;
        keepReplaced(replaced, spectrogram, nullptr);
        spectrogram = newSpectrogram(prefix, gui, result.fileNumber);
      }
    }
    // 6: flow-noise speed law coefficients.
    if (is(word, "speed_parms")) {
      float v[3] = {};
      const Kept kept(gui->speedParms[0], gui->speedParms[1], gui->speedParms[2]);
      if (in.numbers("speed_parms", v, 3, kept.text)) {
        for (int i = 0; i < 3; ++i) gui->speedParms[i] = v[i];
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
        std::fprintf(err, "TAG %s\n", shownText(kind).c_str());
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
        std::fprintf(err, "NAME %s\n", shownText(dataFileName).c_str());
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
        std::fprintf(err, "NAME %s\n", shownText(dataFileName).c_str());
      }
    }
    // 13: Acousonde channel files: base name and file number.
    if (is(word, "acou_raw")) {
      char base[kDataFileNameSize] = {};
      int n = 0;
      const Kept kept(result.fileNumber);
      if (in.word("acou_raw", base, kDataFileNameSize) &&
          in.numbers("acou_raw", &n, 1, kept.text, inRange(0, kMaxFileNumber))) {
        boundedCopy(dataFileName, kDataFileNameSize, base);
        result.fileNumber = n;
        result.loaderChoice = LOADER_ACOU;
        result.rawFormat = RAW_ACOUSONDE;
        gui->dataState = DATA_RAW;
        gui->interactionMode = MODE_TAG_GRAVITY;
        gui->tagType = TAG_ACOUSONDE;
        std::fprintf(err, "NAME %s\n", shownText(dataFileName).c_str());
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
      const Kept kept(gui->rawSmooth);
      if (in.numbers("raw_smooth", &k, 1, kept.text, inRange(1, kMaxRawSmooth))) gui->rawSmooth = k;
    }
    // 16: sample rate of raw records (Hz, > 0).
    if (is(word, "raw_sample")) {
      float rate = 0.0f;
      const Kept kept(gui->rawSampleRate);
      if (in.numbers("raw_sample", &rate, 1, kept.text, inRange(kMinRawRate, kMaxRawRate)))
        gui->rawSampleRate = rate;
    }
    // 17: constant swimming speed (m/s).
    if (is(word, "speed")) {
      float v = 0.0f;
      const Kept kept(gui->defaultSpeed);
      const auto isSpeed = [](const float* s) { return *s >= 0.0f && *s < kMaxSpeed; };
      if (in.numbers("speed", &v, 1, kept.text, isSpeed)) {
        gui->defaultSpeed = v;
        std::fprintf(err, "SPEED %g\n", static_cast<double>(v));
      }
    }
    // 18: animal kind.
    if (is(word, "animal")) {
      char kind[kConfigShortWordSize] = {};
      if (in.word("animal", kind, kConfigShortWordSize)) {
        std::fprintf(err, "ANIMAL %s\n", shownText(kind).c_str());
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
      const Kept kept(gui->declination);
      if (in.numbers("declination", &d, 1, kept.text, inRange(-kMaxDeclination, kMaxDeclination)))
        gui->declination = d;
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
      const Kept kept(smoothFactor);
      if (in.numbers("smooth", &k, 1, kept.text, inRange(1, kMaxSmoothFactor))) {
        smoothFactor = k;
        gui->sampleRate = kSmoothBaseRate / static_cast<float>(k);
        gui->secPerSample = 1.0f / gui->sampleRate;
      }
    }
    // 28: gain of the fluking line and spectrum bars.
    if (is(word, "fluking_gain")) {
      float g = 0.0f;
      const Kept kept(gui->flukingGain);
      if (in.numbers("fluking_gain", &g, 1, kept.text)) gui->flukingGain = g;
    }
    // 29: bubble ranges (times converted with the smoothing factor read so far).
    if (is(word, "bubble_file")) {
      char name[kConfigFileNameSize] = {};
      if (in.word("bubble_file", name, kConfigFileNameSize)) {
        if (loadBubbleRanges(name) > 0) {
          std::fprintf(err, "%s    ", name);
          std::fprintf(err, "Bubbles loaded\n");
        }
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

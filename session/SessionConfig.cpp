// The configuration reader of Session: whitespace-separated words up to
// `end` (or the end of the file), each key followed by its values.
//
// Every word is compared with every key in the order of the key table below,
// and the comparisons go on after a match: a key that changes the current
// word (tag_id turns it into `end`) changes what the later comparisons see.
// Words that are no key are ignored, and so are the values of a misspelled
// key, which are read as words of their own; each such word is named
// ("CONFIG :: unknown word <word> ignored"), with the key it resembles when
// it lies within an edit or two of one, so that a misspelled key is seen.
// A UTF-8 byte-order mark before the first word is skipped.
//
// Words and values go into fixed buffers and are cut to fit (with a warning,
// since a cut file name opens another file). A key whose values are missing
// is reported and has no effect; a value that is not wholly a finite number,
// or lies outside the range of its quantity, is refused with
// "CONFIG :: bad value <key> <values>, keeping <old values>" and the setting
// keeps what it had.
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "ConfigWords.h"
#include "DataSet.h"
#include "Fixes.h"
#include "SessionSettings.h"
#include "InputFile.h"
#include "NumberText.h"
#include "QuantityRanges.h"
#include "RawLayouts.h"
#include "SoundSpectrogram.h"
#include "combineSamples.h"
#include "timeConvert.h"
#include "Session.h"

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
// The dive definition: depths in m (positive down), the shortest dive in s.
constexpr double kMaxDiveDepth = kMaxDepthMetres;
constexpr double kMaxDiveDuration = kMaxRecordSeconds;

bool within(double v, double lo, double hi) {
  return v >= lo && v <= hi;
}

class ConfigReader {
 public:
  // problems counts what is named: refused values, keys without values, cut
  // values.
  ConfigReader(FILE* cfg, FILE* err, int* problems) : cfg_(cfg), err_(err), problems_(problems) {}

  // One value word of key into buf; false (and a report) when none is left.
  bool word(const char* key, char* buf, int size) {
    bool cut = false;
    if (!readConfigWord(cfg_, buf, size, &cut)) {
      missing(key);
      return false;
    }
    if (cut) {
      std::fprintf(err_, "CONFIG :: value of %s too long, cut to %s\n", key,
                   shownText(buf).c_str());
      ++*problems_;
    }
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
  // Takes the next word when it is `expected` (true); otherwise leaves it
  // to be read as before (false).
  bool takeWord(const char* expected) {
    const long before = std::ftell(cfg_);
    if (before < 0) return false;
    char text[64] = {};
    bool cut = false;
    const bool read = readConfigWord(cfg_, text, sizeof text, &cut);
    if (read && !cut && std::strcmp(text, expected) == 0) return true;
    std::fseek(cfg_, before, SEEK_SET);
    return false;
  }
  // Copies a value into a smaller field, warning when it does not fit.
  void store(const char* key, char* dst, int dstSize, const char* src) {
    if (!boundedCopy(dst, dstSize, src)) {
      std::fprintf(err_, "CONFIG :: value of %s too long, cut to %s\n", key,
                   shownText(dst).c_str());
      ++*problems_;
    }
  }
  // A step's values that cannot be used: the step is left out.
  void refuseStep(const char* key, const std::string& values) {
    std::fprintf(err_, "CONFIG :: bad value %s %s, the step is left out\n", key,
                 shownText(values.c_str()).c_str());
    ++*problems_;
  }
  // Another problem the caller named.
  void named() { ++*problems_; }
  // Values read and taken earlier that cannot be used together with later
  // ones: refused now, as numbers() refuses a value.
  void refuseLater(const char* key, const char* values, const char* kept) {
    boundedCopy(shown_, sizeof shown_, values);
    refuse(key, kept);
  }

 private:
  // The values of the last numbers() call cannot be used; the setting keeps its value.
  void refuse(const char* key, const char* kept) {
    std::fprintf(err_, "CONFIG :: bad value %s %s, keeping %s\n", key, shownText(shown_).c_str(),
                 kept);
    ++*problems_;
  }
  void missing(const char* key) {
    std::fprintf(err_, "CONFIG :: no value for %s\n", key);
    ++*problems_;
  }
  void append(const char* text) {
    const size_t used = std::strlen(shown_);
    std::snprintf(shown_ + used, sizeof shown_ - used, "%s%s", used > 0 ? " " : "", text);
  }

  FILE* cfg_;
  FILE* err_;
  int* problems_;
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
Spectrogram* newSpectrogram(const char* prefix, SessionSettings* settings, int fileNumber) {
  return new Spectrogram(prefix, kSpectrogramSpan, kSpectrogramDivisor, &settings->sound, &settings->record,
                         fileNumber);
}

// The averaging intervals of the key `avg_file` (a later key leaves this one alive).
combineSamples* newAverager(const char* fileName, int smoothFactor) {
  return new combineSamples(fileName, static_cast<float>(smoothFactor));
}

// Lists an object that a later key replaces (see Session::replaced).
void keepReplaced(Session::ReplacedObjects*& list, Spectrogram* spectrogram,
                  combineSamples* averager) {
  if (spectrogram == nullptr && averager == nullptr) return;
  auto* node = new Session::ReplacedObjects;
  node->spectrogram = spectrogram;
  node->averager = averager;
  node->next = list;
  list = node;
}

// ---- the keys ------------------------------------------------------------------
//
// Each key has a reader that takes the key's values from the file and applies
// them. A reader reports its own problems; values it could not use leave the
// settings as they were.

// What a key's reader works on.
struct KeyStep {
  Session& wp;
  SessionSettings* settings;
  ConfigReader& in;
  ConfigResult& result;
  const char* key;         // the key matched
  char* word;              // the current word (kConfigWordSize bytes); tag_id turns it into `end`
  const char* configName;  // the configuration file's own name
  FILE* err;
};

// tagon_hms: tag-on clock time of tag 1.
void readTagOn(KeyStep& s) {
  int v[3] = {};
  const Kept kept(s.wp.data.tagOnH, s.wp.data.tagOnM, s.wp.data.tagOnS);
  if (!s.in.numbers(s.key, v, 3, kept.text, isClockTime)) return;
  s.wp.data.tagOnH = v[0];
  s.wp.data.tagOnM = v[1];
  s.wp.data.tagOnS = v[2];
  s.wp.setTagOn(v[0], v[1], v[2]);
  s.settings->record.tagOnGiven = true;
}

// tagon_hms_2: tag-on clock time of tag 2, kept as its offset (s) against
// tag 1. The offset may be negative: tag 2 may have started after tag 1.
void readTagOn2(KeyStep& s) {
  int v[3] = {};
  const Kept kept(s.wp.data.tag2Offset);
  if (!s.in.numbers(s.key, v, 3, kept.text, isClockTime)) return;
  s.wp.data.tag2Offset = static_cast<int>(
      std::trunc(static_cast<double>(s.settings->record.tagOnSec) - timeConvert::secondsOf(v[0], v[1], v[2])));
  std::fprintf(s.err, "TIME OFFSET Tag 2 %d\n", s.wp.data.tag2Offset);
}

// lat_lon_t: fix origin (latitude and longitude, degrees, and clock time, h).
void readFixOrigin(KeyStep& s) {
  double v[3] = {};
  Fixes* fixes = s.wp.georef.fixes();
  const Kept kept(fixes->originNorth, fixes->originEast, fixes->originTime);
  if (!s.in.numbers(s.key, v, 3, kept.text, isOrigin)) return;
  fixes->originNorth = v[0];
  fixes->originEast = v[1];
  fixes->originTime = v[2];
  s.settings->record.fixesLatLon = true;
}

// vec_file: frame-track file, first or second tag.
void readVecFile(KeyStep& s) {
  char name[kDataFileNameSize] = {};
  if (!s.in.word(s.key, name, kDataFileNameSize)) return;
  if (s.wp.data.vecFileCount == 0) {
    boundedCopy(s.wp.data.dataFileName, kDataFileNameSize, name);
    std::fprintf(s.err, "VEC 1 %s\n", shownText(name).c_str());
  } else {
    boundedCopy(s.wp.data.dataFileName2, kDataFileNameSize, name);
    std::fprintf(s.err, "VEC 2 %s\n", shownText(name).c_str());
  }
  s.result.loaderChoice = LOADER_FRAME;
  s.wp.data.vecFileCount += 1;
  s.settings->contents.hasFrameData = 1;
}

// spectrogram: sound view; its file number is read only for Acousonde sound.
void readSpectrogram(KeyStep& s) {
  char prefix[kConfigFileNameSize] = {};
  if (!s.in.word(s.key, prefix, kConfigFileNameSize)) return;
  int n = 0;
  if (s.settings->record.tagType == TAG_ACOUSONDE) {
    const Kept kept(0);
    if (!s.in.numbers(s.key, &n, 1, kept.text, inRange(0, kMaxFileNumber))) n = 0;
  }
  s.result.fileNumber = n;
  keepReplaced(s.wp.replaced, s.wp.sound.releaseSpectrogram(), nullptr);
  s.wp.sound.setSpectrogram(newSpectrogram(prefix, s.settings, s.result.fileNumber));
}

// speed_parms: flow-noise speed law coefficients.
void readSpeedParms(KeyStep& s) {
  float v[3] = {};
  float* parms = s.settings->track.speedParms;
  const Kept kept(parms[0], parms[1], parms[2]);
  if (!s.in.numbers(s.key, v, 3, kept.text)) return;
  for (int i = 0; i < 3; ++i) parms[i] = v[i];
}

// wtk_file: wtk track scene file.
void readWtkFile(KeyStep& s) {
  char name[kDataFileNameSize] = {};
  if (!s.in.word(s.key, name, kDataFileNameSize)) return;
  boundedCopy(s.wp.data.dataFileName, kDataFileNameSize, name);
  s.result.loaderChoice = LOADER_WTK;
  s.settings->contents.hasFrameData = 0;
}

// ascii_amd, ascii_dma, ascii_3files, acou_raw, bin_file, nc_file, mat_file: a raw record in the
// key's layout (RawLayouts.h): its file or base name, and for Acousonde
// channel files their file number.
void readRawDataKey(KeyStep& s) {
  const RawLayout& layout = *rawLayoutOfKey(s.key);
  char name[kDataFileNameSize] = {};
  int number = s.result.fileNumber;
  const Kept kept(s.result.fileNumber);
  if (!s.in.word(s.key, name, kDataFileNameSize)) return;
  if (layout.readsFileNumber &&
      !s.in.numbers(s.key, &number, 1, kept.text, inRange(0, kMaxFileNumber)))
    return;
  boundedCopy(s.wp.data.dataFileName, kDataFileNameSize, name);
  s.result.fileNumber = number;
  s.result.loaderChoice = layout.code == RAW_ACOUSONDE ? LOADER_ACOU : LOADER_RAW;
  s.result.rawFormat = layout.code;
  s.settings->track.dataState = DATA_RAW;
  s.settings->requests.interactionMode = MODE_TAG_GRAVITY;
  if (layout.setsTagType != 0) s.settings->record.tagType = layout.setsTagType;
  if (layout.echoesName) std::fprintf(s.err, "NAME %s\n", shownText(s.wp.data.dataFileName).c_str());
}

// ship_track: vessel track (made with the overlay widgets, see makeDisplayObjects).
void readShipTrack(KeyStep& s) {
  s.wp.scene.hasShipTrack = true;
}

// tag: tag kind; another word changes nothing.
void readTagKind(KeyStep& s) {
  char kind[kConfigShortWordSize] = {};
  if (!s.in.word(s.key, kind, kConfigShortWordSize)) return;
  std::fprintf(s.err, "TAG %s\n", shownText(kind).c_str());
  if (is(kind, "DTAG")) s.settings->record.tagType = TAG_DTAG;
  if (is(kind, "ACOU")) s.settings->record.tagType = TAG_ACOUSONDE;
}

// raw_smooth: decimation factor of raw records (samples, > 0).
void readRawSmooth(KeyStep& s) {
  int k = 0;
  const Kept kept(s.settings->record.rawSmooth);
  if (s.in.numbers(s.key, &k, 1, kept.text, inRange(1, kMaxRawSmooth))) s.settings->record.rawSmooth = k;
}

// raw_sample: sample rate of raw records (Hz, > 0).
void readRawSample(KeyStep& s) {
  float rate = 0.0f;
  const Kept kept(s.settings->record.rawSampleRate);
  if (s.in.numbers(s.key, &rate, 1, kept.text, inRange(kMinRawRate, kMaxRawRate))) {
    s.settings->record.rawSampleRate = rate;
    s.settings->record.rawSampleGiven = true;
  }
}

// speed: constant swimming speed (m/s).
void readSpeed(KeyStep& s) {
  float v = 0.0f;
  const Kept kept(s.settings->track.defaultSpeed);
  const auto isSpeed = [](const float* x) { return *x >= 0.0f && *x < kMaxSpeed; };
  if (!s.in.numbers(s.key, &v, 1, kept.text, isSpeed)) return;
  s.settings->track.defaultSpeed = v;
  std::fprintf(s.err, "SPEED %g\n", static_cast<double>(v));
}

// animal: animal kind; another word changes nothing.
void readAnimal(KeyStep& s) {
  static const struct {
    const char* word;
    int animal;
  } kAnimals[] = {{"MANATEE", ANIMAL_MANATEE}, {"HUMPBACK", ANIMAL_HUMPBACK},
                  {"BEAKED", ANIMAL_BEAKED},   {"DOLPHIN", ANIMAL_DOLPHIN},
                  {"BLUE", ANIMAL_BLUE},       {"PILOT", ANIMAL_PILOT}};
  char kind[kConfigShortWordSize] = {};
  if (!s.in.word(s.key, kind, kConfigShortWordSize)) return;
  std::fprintf(s.err, "ANIMAL %s\n", shownText(kind).c_str());
  for (const auto& a : kAnimals)
    if (is(kind, a.word)) s.settings->record.animal = a.animal;
}

// declination: magnetic declination (degrees, east positive).
void readDeclination(KeyStep& s) {
  float d = 0.0f;
  const Kept kept(s.settings->record.declination);
  if (s.in.numbers(s.key, &d, 1, kept.text, inRange(-kMaxDeclination, kMaxDeclination))) {
    s.settings->record.declination = d;
    s.settings->record.declinationGiven = true;
  }
}

bool hasCalibrateStep(const ConfigResult& result) {
  for (const SessionStep& step : result.steps)
    if (step.kind == StepKind::Calibrate) return true;
  return false;
}

void readDegreesStep(KeyStep& s, StepKind kind);
SessionStep stepOf(KeyStep& s, StepKind kind);

// tag_azimuth fit | dives: a step after a calibrate step, else the method of
// the first calibration. False, with nothing read, when the next word is
// neither.
bool readAzimuthMethod(KeyStep& s) {
  const bool fit = s.in.takeWord("fit");
  const bool dives = !fit && s.in.takeWord("dives");
  if (!fit && !dives) return false;
  if (hasCalibrateStep(s.result)) {
    SessionStep step = stepOf(s, fit ? StepKind::FitAzimuth : StepKind::DiveAzimuth);
    step.values = fit ? "fit" : "dives";
    s.result.steps.push_back(step);
  } else {
    s.wp.calibration.setConfigAzimuthSource(fit ? TagCalibration::Source::FitToFixes
                                                : TagCalibration::Source::Dives);
  }
  return true;
}

// tag_azimuth: the tag azimuth set at the first calibration (degrees, any
// finite value, reduced to -180 ... 180); after a calibrate step, the value
// typed after that calibration (a step).
void readTagAzimuth(KeyStep& s) {
  // `fit` and `dives`: the azimuth found from the fixes or the dive edges,
  // after the calibrate before it or else right after the first one. Any
  // other word is read as before.
  if (readAzimuthMethod(s)) return;
  if (hasCalibrateStep(s.result)) {
    readDegreesStep(s, StepKind::TypedAzimuth);
    return;
  }
  double deg = 0.0;
  char kept[32];
  if (s.wp.calibration.configAzimuthGiven()) {
    std::snprintf(kept, sizeof kept, "%g", static_cast<double>(s.wp.calibration.configAzimuth()));
  } else {
    std::snprintf(kept, sizeof kept, "none");
  }
  if (!s.in.numbers(s.key, &deg, 1, kept)) return;
  s.wp.calibration.setConfigAzimuth(deg);
}

// frame: a raw record in the tag's own frame (`tag`) or already in the
// animal's (`animal`: x forward, y starboard, z up); another word is refused.
void readRecordFrame(KeyStep& s) {
  char word[kConfigShortWordSize] = {};
  if (!s.in.word(s.key, word, kConfigShortWordSize)) return;
  if (is(word, "animal")) {
    s.result.recordFrame = RECORD_FRAME_ANIMAL;
  } else if (is(word, "tag")) {
    s.result.recordFrame = RECORD_FRAME_TAG;
  } else {
    std::fprintf(s.err, "CONFIG :: bad value %s %s, keeping %s\n", s.key, shownText(word).c_str(),
                 s.result.recordFrame == RECORD_FRAME_ANIMAL ? "animal" : "tag");
    s.in.named();
    return;
  }
  std::fprintf(s.err, "FRAME %s\n", word);
}

// mag_calibration: `sphere` fits and removes the raw record's magnetometer
// offset (and scales) before the reconstruction, `none` never does, `auto`
// (the default) when an archive marks its magnetometer as not calibrated.
void readMagCalibration(KeyStep& s) {
  char word[kConfigShortWordSize] = {};
  if (!s.in.word(s.key, word, kConfigShortWordSize)) return;
  static const char* const kWords[] = {"auto", "sphere", "none"};
  for (int k = 0; k < 3; ++k) {
    if (is(word, kWords[k])) {
      s.result.magCalibration = k;
      std::fprintf(s.err, "MAG CALIBRATION %s\n", word);
      return;
    }
  }
  std::fprintf(s.err, "CONFIG :: bad value %s %s, keeping %s\n", s.key, shownText(word).c_str(),
               kWords[s.result.magCalibration]);
  s.in.named();
}

// tag_id: the configuration file is itself the raw record; reading stops.
// Without an earlier raw key the record is a binary DTAG file (the result's
// rawFormat starts at that layout).
void readTagId(KeyStep& s) {
  s.result.loaderChoice = LOADER_RAW;
  s.result.recordOfTagId = s.configName != nullptr ? s.configName : "";
  boundedCopy(s.word, kConfigWordSize, "end");
  s.settings->track.dataState = DATA_RAW;
  s.settings->requests.interactionMode = MODE_TAG_GRAVITY;
  s.in.store(s.key, s.wp.data.dataFileName, kDataFileNameSize, s.configName);
}

// fix_file: fix file, loaded after the data set.
void readFixFile(KeyStep& s) {
  char name[kConfigFileNameSize] = {};
  if (!s.in.word(s.key, name, kConfigFileNameSize)) return;
  boundedCopy(s.result.fixFileName, kConfigFileNameSize, name);
  s.result.hasFixFile = true;
}

// spd_frm_snd: speed-from-sound file, loaded after the data set.
void readSpeedFromSound(KeyStep& s) {
  char name[kConfigFileNameSize] = {};
  if (!s.in.word(s.key, name, kConfigFileNameSize)) return;
  boundedCopy(s.result.spdFileName, kConfigFileNameSize, name);
  s.settings->track.speedFromSoundFile = true;
}

// has_map: chart image (made by the lighting set-up).
void readHasMap(KeyStep& s) {
  s.settings->contents.hasMap = true;
}

// cat_file: category names.
void readCategories(KeyStep& s) {
  char name[kConfigFileNameSize] = {};
  if (!s.in.word(s.key, name, kConfigFileNameSize)) return;
  std::fprintf(s.err, "CAT FILE\n");
  s.wp.loadCategories(name);
  s.settings->contents.hasCategories = true;
  s.wp.annotations.setCategoriesLoaded(true);
}

// marker_file, marker_file_T2: markers of tag 1 or tag 2.
void readMarkers(KeyStep& s) {
  char name[kMarkerFileNameSize] = {};
  if (!s.in.word(s.key, name, kMarkerFileNameSize)) return;
  s.wp.getMarkers(name, is(s.key, "marker_file_T2") ? 2 : 1);
  s.settings->contents.hasMarkers = true;
}

// smooth: smoothing factor k (> 0): track samples at 5 / k Hz.
void readSmooth(KeyStep& s) {
  int k = 0;
  const Kept kept(s.wp.data.smoothFactor);
  if (!s.in.numbers(s.key, &k, 1, kept.text, inRange(1, kMaxSmoothFactor))) return;
  s.wp.data.smoothFactor = k;
  s.settings->record.sampleRate = kSmoothBaseRate / static_cast<float>(k);
  s.settings->record.secPerSample = 1.0f / s.settings->record.sampleRate;
}

// fluking_gain: gain of the fluking line and spectrum bars.
void readFlukingGain(KeyStep& s) {
  float g = 0.0f;
  const Kept kept(s.settings->track.flukingGain);
  if (s.in.numbers(s.key, &g, 1, kept.text)) s.settings->track.flukingGain = g;
}

// bubble_file: bubble ranges (times converted with the smoothing factor read so far).
void readBubbles(KeyStep& s) {
  char name[kConfigFileNameSize] = {};
  if (!s.in.word(s.key, name, kConfigFileNameSize)) return;
  if (s.wp.loadBubbleRanges(name) > 0) {
    std::fprintf(s.err, "%s    ", shownText(name).c_str());
    std::fprintf(s.err, "Bubbles loaded\n");
  }
}

// avg_file: averaging intervals (with the smoothing factor read so far).
void readAveraging(KeyStep& s) {
  char name[kConfigFileNameSize] = {};
  if (!s.in.word(s.key, name, kConfigFileNameSize)) return;
  keepReplaced(s.wp.replaced, nullptr, s.wp.tables.releaseAverager());
  s.wp.tables.setAverager(newAverager(name, s.wp.data.smoothFactor));
  std::fprintf(s.err, " \n");
}

// name: data-set name: the base of saved track files and the output prefix.
void readName(KeyStep& s) {
  char name[kOutputNameSize] = {};
  if (!s.in.word(s.key, name, kOutputNameSize)) return;
  s.in.store(s.key, s.settings->requests.trackName, kTrackNameSize, name);
  boundedCopy(s.settings->requests.outputName, kOutputNameSize, name);
}

// dive_depth: the depth a dive must pass (m, > 0).
void readDiveDepth(KeyStep& s) {
  float d = 0.0f;
  DiveSettings& dives = s.settings->dives;
  const Kept kept(dives.depth);
  const auto isDepth = [](const float* v) { return *v > 0.0f && *v <= kMaxDiveDepth; };
  if (s.in.numbers(s.key, &d, 1, kept.text, isDepth)) dives.depth = d;
}

// dive_surface: the depth at which a dive is over (m, 0 ... dive_depth; the
// pair is checked once reading stops, checkDiveSurface).
void readDiveSurface(KeyStep& s) {
  float d = 0.0f;
  DiveSettings& dives = s.settings->dives;
  const Kept kept(dives.surfaceLevel());
  if (!s.in.numbers(s.key, &d, 1, kept.text, inRange(0.0, kMaxDiveDepth))) return;
  dives.surface = d;
  dives.surfaceGiven = true;
}

// dive_min_duration: the shortest dive kept (s, >= 0).
void readDiveMinDuration(KeyStep& s) {
  float t = 0.0f;
  DiveSettings& dives = s.settings->dives;
  const Kept kept(dives.minDuration);
  if (s.in.numbers(s.key, &t, 1, kept.text, inRange(0.0, kMaxDiveDuration))) dives.minDuration = t;
}

// dive_bottom: the fraction of a dive's maximum depth beyond which its bottom
// phase lies (0 < fraction < 1).
void readDiveBottom(KeyStep& s) {
  float f = 0.0f;
  DiveSettings& dives = s.settings->dives;
  const Kept kept(dives.bottomFraction);
  const auto isFraction = [](const float* v) { return *v > 0.0f && *v < 1.0f; };
  if (s.in.numbers(s.key, &f, 1, kept.text, isFraction)) dives.bottomFraction = f;
}

// A dive is over at its surface level: one deeper than the dive depth (in
// whichever order the two keys came) is refused, and the surface level is
// the dive depth again.
void checkDiveSurface(DiveSettings& dives, ConfigReader& in) {
  if (!dives.surfaceGiven || dives.surface <= dives.depth) return;
  const Kept given(dives.surface);
  const Kept kept(dives.depth);
  in.refuseLater("dive_surface", given.text, kept.text);
  dives.surfaceGiven = false;
  dives.surface = dives.depth;
}

// ---- the steps (SessionSteps.h), replayed after the load in their order ----

SessionStep stepOf(KeyStep& s, StepKind kind) {
  SessionStep step;
  step.kind = kind;
  step.key = s.key;
  return step;
}

// A step with degrees: any finite value.
void readDegreesStep(KeyStep& s, StepKind kind) {
  SessionStep step = stepOf(s, kind);
  char text[64] = {};
  if (!s.in.word(s.key, text, sizeof text)) return;
  step.values = text;
  if (parseNumberText(text, step.degrees) != NumberCheck::Good) {
    s.in.refuseStep(s.key, step.values);
    return;
  }
  s.result.steps.push_back(step);
}

// A step with count samples (numbers or clock times).
void readPlaceStep(KeyStep& s, StepKind kind, int count) {
  SessionStep step = stepOf(s, kind);
  bool good = true;
  for (int i = 0; i < count; ++i) {
    char text[64] = {};
    if (!s.in.word(s.key, text, sizeof text)) return;
    step.values += (i > 0 ? " " : "") + std::string(text);
    if (!parseSamplePlace(text, step.place[i])) good = false;
  }
  if (!good) {
    s.in.refuseStep(s.key, step.values);
    return;
  }
  s.result.steps.push_back(step);
}

// calibrate <set> <rec>: the calibration Set on <set> and Rec on <rec> make;
// calibrate auto: the same on the best suggested level stretch, found once
// the record is loaded.
void readCalibrate(KeyStep& s) {
  SessionStep step = stepOf(s, StepKind::Calibrate);
  char text[64] = {};
  if (!s.in.word(s.key, text, sizeof text)) return;
  step.values = text;
  if (is(text, "auto")) {
    step.automatic = true;
    s.result.steps.push_back(step);
    return;
  }
  bool good = parseSamplePlace(text, step.place[0]);
  char second[64] = {};
  if (!s.in.word(s.key, second, sizeof second)) return;
  step.values += " " + std::string(second);
  if (!parseSamplePlace(second, step.place[1])) good = false;
  if (!good) {
    s.in.refuseStep(s.key, step.values);
    return;
  }
  s.result.steps.push_back(step);
}
// rotate_tag_to <deg>: the tag azimuth the rotate arrows reached.
void readRotateTo(KeyStep& s) {
  readDegreesStep(s, StepKind::RotateTo);
}
// cursor <sample>, clip_end <sample>.
void readCursorStep(KeyStep& s) {
  readPlaceStep(s, StepKind::Cursor, 1);
}
void readClipEnd(KeyStep& s) {
  readPlaceStep(s, StepKind::ClipEnd, 1);
}
// Steps without values.
void readPlainStep(KeyStep& s) {
  static const struct {
    const char* key;
    StepKind kind;
  } kPlain[] = {{"setaz", StepKind::SetAz},
                {"track_set", StepKind::TrackSet},
                {"georef_toggle", StepKind::GeorefToggle},
                {"georef_step", StepKind::GeorefStep},
                {"georef_undo", StepKind::GeorefUndo},
                {"georef_fit", StepKind::GeorefFit},
                {"georef_drift", StepKind::GeorefDrift},
                {"speed_fit", StepKind::SpeedFit}};
  for (const auto& p : kPlain)
    if (is(s.key, p.key)) s.result.steps.push_back(stepOf(s, p.kind));
}

// speed_model animal|depth_rate: the speed model of the panel's "Speed
// Model"; another word is refused.
void readSpeedModel(KeyStep& s) {
  SessionStep step = stepOf(s, StepKind::SpeedModel);
  char word[16] = {};
  if (!s.in.word(s.key, word, sizeof word)) return;
  step.values = word;
  if (is(word, "animal")) {
    step.model = SPEED_MODEL_ANIMAL;
  } else if (is(word, "depth_rate")) {
    step.model = SPEED_MODEL_DEPTH_RATE;
  } else {
    s.in.refuseStep(s.key, step.values);
    return;
  }
  s.result.steps.push_back(step);
}

// export <file>: the track in the tag toolbox's layout, written with the
// track; the ending chooses netCDF (.nc) or a comma-separated table (.csv).
void readExport(KeyStep& s) {
  char name[kDataFileNameSize] = {};
  if (!s.in.word(s.key, name, kDataFileNameSize)) return;
  const size_t n = std::strlen(name);
  const auto endsWith = [&](const char* tail) {
    const size_t t = std::strlen(tail);
    return n > t && std::strcmp(name + n - t, tail) == 0;
  };
  if (!endsWith(".nc") && !endsWith(".csv")) {
    std::fprintf(s.err, "CONFIG :: bad value %s %s (the name ends in .nc or .csv), no export\n",
                 s.key, shownText(name).c_str());
    s.in.named();
    return;
  }
  s.result.exports.push_back(name);
}

// end: reading stops (the word loop checks the word after the comparisons).
void readEnd(KeyStep&) {}

// The keys in the order every word is compared with them. The order counts:
// the comparisons go on after a match, so a reader that changes the word
// (tag_id) changes what the rows after it see.
struct ConfigKey {
  const char* key;
  void (*read)(KeyStep&);
};
constexpr ConfigKey kConfigKeys[] = {
    {"tagon_hms", readTagOn},
    {"tagon_hms_2", readTagOn2},
    {"lat_lon_t", readFixOrigin},
    {"vec_file", readVecFile},
    {"spectrogram", readSpectrogram},
    {"speed_parms", readSpeedParms},
    {"wtk_file", readWtkFile},
    {"ascii_amd", readRawDataKey},
    {"ship_track", readShipTrack},
    {"tag", readTagKind},
    {"ascii_dma", readRawDataKey},
    {"ascii_3files", readRawDataKey},
    {"acou_raw", readRawDataKey},
    {"bin_file", readRawDataKey},
    {"nc_file", readRawDataKey},
    {"mat_file", readRawDataKey},
    {"raw_smooth", readRawSmooth},
    {"raw_sample", readRawSample},
    {"speed", readSpeed},
    {"animal", readAnimal},
    {"declination", readDeclination},
    {"tag_azimuth", readTagAzimuth},
    {"frame", readRecordFrame},
    {"mag_calibration", readMagCalibration},
    {"tag_id", readTagId},
    {"fix_file", readFixFile},
    {"spd_frm_snd", readSpeedFromSound},
    {"has_map", readHasMap},
    {"cat_file", readCategories},
    {"marker_file", readMarkers},
    {"marker_file_T2", readMarkers},
    {"smooth", readSmooth},
    {"fluking_gain", readFlukingGain},
    {"bubble_file", readBubbles},
    {"avg_file", readAveraging},
    {"name", readName},
    {"dive_depth", readDiveDepth},
    {"dive_surface", readDiveSurface},
    {"dive_min_duration", readDiveMinDuration},
    {"dive_bottom", readDiveBottom},
    {"calibrate", readCalibrate},
    {"rotate_tag_to", readRotateTo},
    {"setaz", readPlainStep},
    {"track_set", readPlainStep},
    {"cursor", readCursorStep},
    {"clip_end", readClipEnd},
    {"georef_toggle", readPlainStep},
    {"georef_step", readPlainStep},
    {"georef_undo", readPlainStep},
    {"georef_fit", readPlainStep},
    {"georef_drift", readPlainStep},
    {"speed_fit", readPlainStep},
    {"speed_model", readSpeedModel},
    {"export", readExport},
    {"end", readEnd},
};
constexpr int kKeyCount = static_cast<int>(sizeof kConfigKeys / sizeof kConfigKeys[0]);

// The configuration's text from its start up to byte stop (the whole file
// when stop < 0); the read position is put back.
std::string textUpTo(FILE* cfg, long stop) {
  const long here = std::ftell(cfg);
  if (here < 0) return std::string();
  if (stop < 0) stop = here;
  std::string text;
  if (std::fseek(cfg, 0, SEEK_SET) == 0) {
    text.resize(static_cast<size_t>(stop));
    text.resize(std::fread(&text[0], 1, text.size(), cfg));
  }
  std::fseek(cfg, here, SEEK_SET);
  return text;
}

// Keys whose settings still apply to the saved track and that its reload
// configuration therefore keeps: the body, the declination, the fixes, the
// sound, the annotations, the chart, the dive definition. (The reload configuration itself writes
// the track, tag-on, name and fix origin; the keys of the raw record, its
// frame and tag azimuth do not apply to a saved track.)
bool keptByReload(const char* word) {
  static const char* const kKept[] = {
      "animal",      "declination", "fix_file",   "spectrogram", "tag",          "speed_parms",
      "spd_frm_snd", "fluking_gain", "marker_file", "marker_file_T2", "bubble_file", "cat_file",
      "avg_file",    "ship_track",  "has_map",    "dive_depth", "dive_surface", "dive_min_duration",
      "dive_bottom"};
  for (const char* k : kKept)
    if (is(word, k)) return true;
  return false;
}

// The configuration's bytes from `from` to `to`; the read position is put back.
std::string textBetween(FILE* cfg, long from, long to) {
  std::string text;
  const long here = std::ftell(cfg);
  if (from < 0 || to < from || here < 0) return text;
  if (std::fseek(cfg, from, SEEK_SET) == 0) {
    text.resize(static_cast<size_t>(to - from));
    text.resize(std::fread(&text[0], 1, text.size(), cfg));
  }
  std::fseek(cfg, here, SEEK_SET);
  return text;
}

// Words separated by single blanks.
std::string oneLine(const std::string& text) {
  std::string line;
  bool gap = false;
  for (const char c : text) {
    const bool blank = c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\0';
    if (blank) {
      gap = !line.empty();
    } else {
      if (gap) line += ' ';
      line += c;
      gap = false;
    }
  }
  return line;
}

// Names a word that is neither a key nor a value a key took; it is ignored.
void reportUnknownWord(FILE* err, const char* word) {
  static const auto names = [] {
    std::array<const char*, kKeyCount> n{};
    for (int i = 0; i < kKeyCount; ++i) n[i] = kConfigKeys[i].key;
    return n;
  }();
  const char* like = resemblingKey(word, names.data(), kKeyCount);
  if (like != nullptr)
    std::fprintf(err, "CONFIG :: unknown word %s ignored (did you mean %s?)\n",
                 shownText(word).c_str(), like);
  else
    std::fprintf(err, "CONFIG :: unknown word %s ignored\n", shownText(word).c_str());
}

}  // namespace

void Session::setTagOn(int h, int m, int s) {
  settings->record.tagOnHours = static_cast<float>(h + m / 60.0 + s / 3600.0);
  settings->record.tagOnSec = static_cast<float>(timeConvert::secondsOf(h, m, s));
}

ConfigResult Session::readConfiguration(FILE* cfg, const char* configName, FILE* err) {
  ConfigResult result;
  ConfigReader in(cfg, err, &result.problems);
  char word[kConfigWordSize] = {};
  KeyStep step{*this, settings, in, result, nullptr, word, configName, err};

  // A configuration saved as UTF-16 (some Windows editors offer it) has a
  // zero byte in every character: its words would all be unknown. Named
  // once, and nothing is read.
  {
    const long start = std::ftell(cfg);
    unsigned char head[4] = {};
    const size_t got = std::fread(head, 1, sizeof head, cfg);
    const char* kind = utf16Kind(head, static_cast<long>(got));
    if (kind != nullptr) {
      std::fprintf(err, "CONFIG :: %s is %s text; save it as UTF-8 (or plain ASCII) text\n",
                   shownText(configName != nullptr ? configName : "").c_str(), kind);
      ++result.problems;
      return result;
    }
    if (start >= 0) std::fseek(cfg, start, SEEK_SET);
  }
  skipByteOrderMark(cfg);
  long endAt = -1;  // where the word that ended the reading starts; -1: the end of the file
  for (;;) {
    bool cut = false;
    const long before = std::ftell(cfg);
    if (!readConfigWord(cfg, word, kConfigWordSize, &cut)) break;  // end of file counts as `end`
    std::fprintf(err, "CONFIG :: %s\n", shownText(word).c_str());
    if (cut) {
      std::fprintf(err, "CONFIG :: word too long, cut to %s\n", shownText(word).c_str());
      ++result.problems;
    }
    bool known = false;
    const int problemsBefore = result.problems;
    for (const ConfigKey& key : kConfigKeys) {
      if (!is(word, key.key)) continue;
      known = true;
      step.key = key.key;
      key.read(step);
    }
    if (known && keptByReload(word) && result.problems == problemsBefore)
      result.reloadKeys.push_back(oneLine(textBetween(cfg, before, std::ftell(cfg))));
    if (!known) {
      reportUnknownWord(err, word);
      ++result.problems;
    }
    if (is(word, "end")) {
      endAt = before;
      break;
    }
  }
  checkDiveSurface(settings->dives, in);
  result.text = textUpTo(cfg, endAt);
  return result;
}

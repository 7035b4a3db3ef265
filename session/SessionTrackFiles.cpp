// Track files of the central object: loading a frame-track (.vec) file with
// the angles, rates and ribbon derived from it, saving track 1 with its
// reload configuration, and reading a wtk track scene file.
//
// Session::loadFrameData / writeFrameTrack share their names with the Track
// operations they call: the Track ones only read or write the .vec file, these
// add the derived quantities, the tag-on time and the reload configuration.
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "Fixes.h"
#include "SessionSettings.h"
#include "InputFile.h"
#include "Matrix.h"
#include "SafeFile.h"
#include "fileSize.h"
#include "NumberText.h"
#include "TokenReader.h"
#include "Track.h"
#include "constants.h"
#include "timeConvert.h"
#include "Session.h"

namespace {

// Every reload configuration "w<trackName>.txt" can be typed at the prompt.
static_assert(kConfigNameSize >= 1 + (kTrackNameSize - 1) + 4 + 1,
              "the prompt must take the longest reload configuration name");

// Room for names composed from trackName (19 characters) and a file name of
// the configuration, with their prefixes and extensions.
constexpr int kComposedNameSize = 64;
// Characters a quoted wtk value may hold; longer values are cut.
constexpr int kWtkValueChars = 39;
// The one data set whose roll angles are stored with a 25-degree offset.
constexpr const char* kRollOffsetDataSet = "mn06_189b.wtk";
constexpr double kRollOffset = 25.0;  // degrees
// What "Save Track" says to do first on a raw record not yet calibrated.
constexpr const char* kUncalibratedAdvice =
    "the tag is not calibrated; calibrate it first (Set, then Rec on a level stretch), then Save "
    "Track";
// Fewest bytes a wtk record can take: its three quoted values, empty.
constexpr long kMinWtkRecordBytes = 6;

// Collects the "*" progress marks of the wtk header and writes them in
// blocks (standard error is unbuffered).
class StarWriter {
 public:
  ~StarWriter() { flush(); }
  void add() {
    if (count_ == static_cast<int>(sizeof buf_)) flush();
    buf_[count_++] = '*';
  }
  void flush() {
    if (count_ > 0) std::fwrite(buf_, 1, static_cast<std::size_t>(count_), stderr);
    count_ = 0;
  }

 private:
  char buf_[256] = {};
  int count_ = 0;
};

enum SkipResult { SKIP_QUOTE, SKIP_END_OF_FILE, SKIP_END_MARK };

// Skips to the next '"' (consumed). With stopAtZ an upper-case 'Z' met on the
// way ends the data.
SkipResult skipToQuote(TokenReader& in, bool stopAtZ) {
  for (;;) {
    const int c = in.get();
    if (c == EOF) return SKIP_END_OF_FILE;
    if (c == '"') return SKIP_QUOTE;
    if (stopAtZ && c == 'Z') return SKIP_END_MARK;
  }
}

// Reads a quoted value up to its closing '"' into buf (kWtkValueChars + 1
// bytes); a longer value is cut and its rest skipped. False when the file
// ends before the closing quote.
bool readQuoted(TokenReader& in, char* buf) {
  int n = 0;
  for (;;) {
    const int c = in.get();
    if (c == EOF) {
      buf[n] = '\0';
      return false;
    }
    if (c == '"') break;
    if (n < kWtkValueChars) buf[n++] = static_cast<char>(c);
  }
  buf[n] = '\0';
  return true;
}

// The count numbers of a quoted value, separated by white space. Each one
// that is missing, not wholly a finite number, or beyond `limit` in
// magnitude becomes NaN ("no value") and is noted in tally with the record
// number (from 1).
void parseNumbers(const char* text, double* out, int count, double limit, long record,
                  BadValueTally& tally) {
  const char* p = text;
  const char* end = text + std::strlen(text);
  for (int i = 0; i < count; ++i) {
    while (p < end && isBlankChar(*p)) ++p;
    const char* start = p;
    while (p < end && !isBlankChar(*p)) ++p;
    double v = 0.0;
    const NumberCheck check = parseNumberToken(start, p, v);
    if (check != NumberCheck::Good) {
      tally.note(record, start, p, check);
      v = std::nan("");
    } else if (!(std::fabs(v) <= limit)) {
      tally.noteRange(record, v);
      v = std::nan("");
    }
    out[i] = v;
  }
}

// Record times (s since 1970): from 1970 to the end of 2099.
constexpr double kMaxUnixTime = 4102444800.0;
// Positions (m) and angles (degrees) of a record, in magnitude.
constexpr double kMaxWtkPosition = 1.0e9;
constexpr double kMaxWtkAngle = 1.0e6;

}  // namespace

void Session::loadFrameData(const char* fileName, Track* trk, int& count) {
  std::fprintf(stderr, "Load %s\n", shownText(fileName).c_str());
  gui->track.dataState = DATA_TRACK;
  trk->loadFrameData(fileName, count);
  const int n = count;
  // An unreadable or rejected file gives no samples: nothing to derive (the
  // start-up then ends on the empty data set).
  if (n <= 0) return;
  trk->EulerFromFrame(n);
  trk->makeTrackAngles(n);
  trk->makeTrackBox(0, n);
  trk->setMaxDepth(n - 10);
  setTagOn(data.tagOnH, data.tagOnM, data.tagOnS);
}

void Session::writeFrameTrack() {
  if (data.track != nullptr && data.track->sensors.accelUnit != nullptr && !data.track->frame.frameCalibrated) {
    // A raw record before its first calibration has no axes yet: its track
    // would replace a good saved one with one that cannot be loaded. Nothing
    // is written, and the program goes back to calibrating, so that the
    // advice can be followed.
    std::fprintf(stderr, "TRACK NOT SAVED : %s\n", kUncalibratedAdvice);
    gui->requests.interactionMode = MODE_TAG_GRAVITY;
    gui->track.dataState = DATA_RAW;
    return;
  }
  std::fprintf(stderr, "Save Track %s\n", shownText(gui->requests.trackName).c_str());
  if (data.track == nullptr) return;
  char vecName[kComposedNameSize];
  char configName[kComposedNameSize];
  std::snprintf(vecName, sizeof vecName, "%s.vec", gui->requests.trackName);
  std::snprintf(configName, sizeof configName, "w%s.txt", gui->requests.trackName);
  // The pair is saved together: the reload configuration (which holds the
  // lines a researcher added by hand) is written only after the track.
  if (!data.track->writeFrameTrack(data.nSamples, vecName)) {
    std::fprintf(stderr, "w%s.txt KEPT : the track was not saved\n", gui->requests.trackName);
    return;
  }

  // The reload configuration: running the program on it loads the saved track.
  SafeFile out(configName);
  FILE* f = out.stream();
  std::fprintf(f, "smooth 1\n");
  std::fprintf(f, "vec_file %s\n", vecName);
  std::fprintf(f, "tagon_hms %d %d %d\n", data.tagOnH, data.tagOnM, data.tagOnS);
  std::fprintf(f, "name %s\n", gui->requests.trackName);
  // The origin of the fixes, also when it came from the configuration of a
  // reloaded track: saving that track again keeps its georeference.
  if ((gui->contents.fixesLoaded || gui->record.fixesLatLon) && georef.fixes() != nullptr) {
    std::fprintf(f, "lat_lon_t %lf %lf %lf\n", georef.fixes()->originNorth, georef.fixes()->originEast,
                 georef.fixes()->originTime);
  }
  std::fprintf(f, "end\n");
  out.commit();
}

// ---- the wtk track scene reader: parse, repair, decimate, normalise ----

namespace {

// The per-record values of a wtk file, held only while the file loads.
struct WtkSeries {
  explicit WtkSeries(long long capacity)
      : x(capacity), y(capacity), z(capacity), heading(capacity), pitch(capacity), roll(capacity) {}
  long long capacity() const { return static_cast<long long>(x.size()); }

  std::vector<float> x, y, z;               // m, x east, y north (less the truncated origin), z up
  std::vector<float> heading, pitch, roll;  // degrees
};

// Reads the header and the records of an open wtk file into rec (positions,
// angles) and times (s since 1970 UTC), at most rec.capacity() records.
// Values that are not usable are stored as NaN and noted in tally. Returns
// the record count; `header` tells whether the origin value was found.
int parseWtkFile(TokenReader& in, const char* fileName, WtkSeries& rec, double* times,
                 BadValueTally& tally, bool& header) {
  const bool rollOffset = std::strcmp(fileName, kRollOffsetDataSet) == 0;
  char value[kWtkValueChars + 1] = {};
  {
    // Line 1, then everything up to the first quote, each character one "*".
    StarWriter stars;
    int c = in.get();
    while (c != EOF && c != '\n') {
      stars.add();
      c = in.get();
    }
    for (c = (c == EOF ? EOF : in.get()); c != EOF && c != '"'; c = in.get()) stars.add();
    header = c == '"';
  }
  header = header && readQuoted(in, value);
  if (!header) return 0;

  double xyz[3] = {};
  BadValueTally originTally;
  parseNumbers(value, xyz, 3, kMaxWtkPosition, 0, originTally);
  // The origin only moves the positions: one that is not usable is 0.
  if (std::isnan(xyz[0]) || std::isnan(xyz[1])) {
    std::fprintf(stderr, "%s: the origin \"%s\" is not usable; positions are kept as they are\n",
                 shownText(fileName).c_str(), shownText(value).c_str());
    xyz[0] = xyz[1] = 0.0;
  }
  const double originX = std::trunc(xyz[0]);  // m, the origin truncated toward zero
  const double originY = std::trunc(xyz[1]);
  std::fprintf(stderr, "FIRST XYZ %g %g\n", xyz[0], xyz[1]);
  // The rest of the origin line and the next two lines.
  for (int newlines = 0; newlines < 3;) {
    const int c = in.get();
    if (c == EOF) break;
    if (c == '\n') ++newlines;
  }

  int records = 0;
  while (records < rec.capacity()) {
    double pos[3] = {};     // m, x east, y north, z
    double time[1] = {};    // s since 1970 UTC
    double angles[3] = {};  // a, b, c, degrees
    const long record = records + 1;
    if (skipToQuote(in, true) != SKIP_QUOTE || !readQuoted(in, value)) break;
    parseNumbers(value, pos, 3, kMaxWtkPosition, record, tally);
    if (skipToQuote(in, false) != SKIP_QUOTE || !readQuoted(in, value)) break;
    parseNumbers(value, time, 1, kMaxUnixTime, record, tally);
    if (time[0] < 0.0) {
      tally.noteRange(record, time[0]);
      time[0] = std::nan("");
    }
    if (skipToQuote(in, false) != SKIP_QUOTE || !readQuoted(in, value)) break;
    parseNumbers(value, angles, 3, kMaxWtkAngle, record, tally);
    // Through the end of the record's tag.
    for (int c = in.get(); c != EOF && c != '>'; c = in.get()) {
    }
    rec.x[records] = static_cast<float>(pos[0] - originX);
    rec.y[records] = static_cast<float>(pos[1] - originY);
    rec.z[records] = static_cast<float>(pos[2]);
    times[records] = time[0];
    rec.heading[records] = static_cast<float>(angles[2]);
    rec.pitch[records] = static_cast<float>(angles[1]);
    rec.roll[records] = static_cast<float>(rollOffset ? kRollOffset - angles[0] : -angles[0]);
    ++records;
  }
  return records;
}

// Values that were refused are carried from the neighbouring record; a
// series without any usable value, or records whose times run backwards,
// refuse the file (with a line saying why). Returns the records kept: all
// of them, or 0. The refused values are named as carried only when the file
// is kept: not when it is refused here, nor when it has fewer than `needed`
// records (the caller refuses it).
int repairWtkRecords(const char* fileName, WtkSeries& rec, double* times, int records,
                     const BadValueTally& tally, int needed) {
  // The values are named as carried only when the file is kept.
  constexpr const char* kRefused = "the file is refused";
  if (records <= 0) {
    tally.report(stderr, fileName, kRefused, "record");
    return 0;
  }
  float* series[6] = {rec.x.data(),       rec.y.data(),     rec.z.data(),
                      rec.heading.data(), rec.pitch.data(), rec.roll.data()};
  bool usable = true;
  for (float* s : series)
    if (usable && !fillFromNeighbours(s, records)) usable = false;
  if (usable && !fillFromNeighbours(times, records)) usable = false;
  if (!usable) {
    tally.report(stderr, fileName, kRefused, "record");
    std::fprintf(stderr, "%s: no usable record; the file is refused\n",
                 shownText(fileName).c_str());
    return 0;
  }

  // The samples follow the records at a fixed interval and tag-on is the
  // time of the first one: records that run backwards (merged or reversed
  // files) would shift every clock time. Records at the same time are kept.
  int backwards = 0;
  int first = 0;  // index of the first record earlier than the one before it
  for (int i = 1; i < records; ++i) {
    if (times[i] < times[i - 1] && backwards++ == 0) first = i;
  }
  if (backwards > 0) {
    tally.report(stderr, fileName, kRefused, "record");
    std::fprintf(stderr,
                 "%s: %d record%s out of time order, first record %d (time %.3f s) before "
                 "record %d (time %.3f s); the file is refused\n",
                 shownText(fileName).c_str(), backwards, backwards == 1 ? "" : "s", first + 1,
                 times[first], first, times[first - 1]);
    return 0;
  }
  // Fewer records than the smoothing needs refuse the file after this (the
  // caller names it).
  tally.report(stderr, fileName,
               records >= needed ? "each carried from the neighbouring record" : kRefused,
               "record");
  return records;
}

// Decimates each series by k into the track with the spike rule of
// reduceVec2; returns the samples made (records / k - 1, or 0 for fewer than
// two windows).
int decimateWtkRecords(WtkSeries& rec, int records, int k, Track* track) {
  if (records / k < 2) return 0;
  TwMatrix::reduceVec2(records, k, rec.x.data(), track->x);
  TwMatrix::reduceVec2(records, k, rec.y.data(), track->y);
  TwMatrix::reduceVec2(records, k, rec.z.data(), track->z);
  TwMatrix::reduceVec2(records, k, rec.heading.data(), track->heading);
  TwMatrix::reduceVec2(records, k, rec.pitch.data(), track->pitch);
  const int made = TwMatrix::reduceVec2(records, k, rec.roll.data(), track->roll);
  return made > 0 ? made : 0;
}

// Headings (degrees) above 360 are brought into (0, 360]; negative ones stay.
void normaliseHeadings(float* heading, int n) {
  for (int i = 0; i < n; ++i) {
    double h = heading[i];
    if (h > 360.0 && std::isfinite(h)) {
      h = std::fmod(h, 360.0);
      if (h == 0.0) h = 360.0;
      heading[i] = static_cast<float>(h);
    }
  }
}

}  // namespace

void Session::loadWtkData(const char* fileName) {
  gui->track.dataState = DATA_TRACK;
  gui->contents.hasFrameData = 0;
  timeConvert::convertToUnix();
  if (data.wtkTimes == nullptr) data.wtkTimes = new double[kWtkMaxRecords]();
  const int k = data.smoothFactor > 0 ? data.smoothFactor : 1;

  int records = 0;
  int made = 0;
  {
    FILE* f = openInputReported(fileName, "r", "FAILURE to open ");
    // A record holds at least its six quotes, so a small file needs only
    // small series; never more than the reader's capacity.
    long long capacity = f != nullptr ? entriesThatFit(f, kMinWtkRecordBytes) : 0;
    if (capacity > kWtkMaxRecords) capacity = kWtkMaxRecords;
    WtkSeries series(capacity);  // freed at the end of this block
    BadValueTally tally;
    if (f != nullptr) {
      bool header = false;
      {
        TokenReader in(f);
        records = parseWtkFile(in, fileName, series, data.wtkTimes, tally, header);
      }
      std::fclose(f);
      if (!header)
        std::fprintf(stderr, "%s: the file ends before its origin value; the file is refused\n",
                     shownText(fileName).c_str());
      else if (records == 0)
        std::fprintf(stderr, "%s: no record; the file is refused\n", shownText(fileName).c_str());
    }
    records = repairWtkRecords(fileName, series, data.wtkTimes, records, tally, 2 * k);
    // Tag-on is the clock time of the earliest record: the first, as the
    // times run forward.
    if (records > 0) {
      char clock[kClockTextSize] = {};
      timeConvert::convert(data.wtkTimes[0], data.tagOnH, data.tagOnM, data.tagOnS, clock);
    }

    // Decimate by the smooth factor k into a new track of tag 1.
    data.wtkRecordCount = records;
    const int reduced = records / k;
    data.nSamples = reduced;
    data.track = new Track(&gui->record, &gui->track, 0);
    data.track->allocTrackMem(reduced);
    allocTrackMem(reduced);
    made = decimateWtkRecords(series, records, k, data.track);
    if (records > 0 && made == 0)
      std::fprintf(stderr,
                   "%s: %d record%s, fewer than the %d that smooth %d needs; the file is refused\n",
                   shownText(fileName).c_str(), records, records == 1 ? "" : "s", 2 * k, k);
  }
  data.nSamples = made;
  normaliseHeadings(data.track->heading, data.nSamples);

  // The records are taken at the configured rate: one sample every
  // 1 / sampleRate seconds.
  data.track->sampleInterval = 1.0f / gui->record.sampleRate;
  gui->record.secPerSample = 1.0f / gui->record.sampleRate;
  setTagOn(data.tagOnH, data.tagOnM, data.tagOnS);
  std::fprintf(stderr, "TAGON HMS  %d:%d:%d\n", data.tagOnH, data.tagOnM, data.tagOnS);
  std::fprintf(stderr, "TAGON DEC  %g\n", gui->record.tagOnHours);
  std::fprintf(stderr, "Nrecords   %d\n", records);
}

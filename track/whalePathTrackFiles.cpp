// Track files of the central object: loading a frame-track (.vec) file with
// the angles, rates and ribbon derived from it, saving track 1 with its
// reload configuration, and reading a wtk track scene file.
//
// whalePath::loadFrameData / writeFrameTrack share their names with the Track
// operations they call: the Track ones only read or write the .vec file, these
// add the derived quantities, the tag-on time and the reload configuration.
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Fixes.h"
#include "GUIstruct.h"
#include "InputFile.h"
#include "Matrix.h"
#include "SafeFile.h"
#include "fileSize.h"
#include "NumberText.h"
#include "TokenReader.h"
#include "Track.h"
#include "constants.h"
#include "timeConvert.h"
#include "whalePath.h"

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

void whalePath::loadFrameData(const char* fileName, Track* trk, int& count) {
  std::fprintf(stderr, "Load %s\n", fileName);
  gui->dataState = DATA_TRACK;
  trk->loadFrameData(fileName, count);
  const int n = count;
  // An unreadable or rejected file gives no samples: nothing to derive (the
  // start-up then ends on the empty data set).
  if (n <= 0) return;
  trk->EulerFromFrame(n);
  trk->makeTrackAngles(n);
  trk->makeTrackBox(0, n);
  trk->setMaxDepth(n - 10);
  setTagOn(tagOnH, tagOnM, tagOnS);
}

void whalePath::writeFrameTrack() {
  std::fprintf(stderr, "Save Track %s\n", gui->trackName);
  if (track == nullptr) return;
  char vecName[kComposedNameSize];
  char configName[kComposedNameSize];
  std::snprintf(vecName, sizeof vecName, "%s.vec", gui->trackName);
  std::snprintf(configName, sizeof configName, "w%s.txt", gui->trackName);
  track->writeFrameTrack(nSamples, vecName);

  // The reload configuration: running the program on it loads the saved track.
  SafeFile out(configName);
  FILE* f = out.stream();
  std::fprintf(f, "smooth 1\n");
  std::fprintf(f, "vec_file %s\n", vecName);
  std::fprintf(f, "tagon_hms %d %d %d\n", tagOnH, tagOnM, tagOnS);
  std::fprintf(f, "name %s\n", gui->trackName);
  // The origin of the fixes, also when it came from the configuration of a
  // reloaded track: saving that track again keeps its georeference.
  if ((gui->fixesLoaded || gui->fixesLatLon) && fixes != nullptr) {
    std::fprintf(f, "lat_lon_t %lf %lf %lf\n", fixes->originNorth, fixes->originEast,
                 fixes->originTime);
  }
  std::fprintf(f, "end\n");
  out.commit();
}

void whalePath::loadWtkData(const char* fileName) {
  gui->dataState = DATA_TRACK;
  gui->hasFrameData = 0;
  int records = 0;
  timeConvert::convertToUnix();
  if (wtkTimes == nullptr) wtkTimes = new double[kWtkMaxRecords]();

  FILE* f = openInputReported(fileName, "r", "FAILURE to open ");
  BadValueTally tally;
  if (f != nullptr) {
    const bool rollOffset = std::strcmp(fileName, kRollOffsetDataSet) == 0;
    // A record holds at least its six quotes, so a small file needs only
    // small scratch series; never more than the reader's capacity.
    long long capacity = entriesThatFit(f, kMinWtkRecordBytes);
    if (capacity > kWtkMaxRecords) capacity = kWtkMaxRecords;
    wtkX = new float[capacity]();
    wtkY = new float[capacity]();
    wtkZ = new float[capacity]();
    wtkHeading = new float[capacity]();
    wtkPitch = new float[capacity]();
    wtkRoll = new float[capacity]();

    TokenReader in(f);
    char value[kWtkValueChars + 1] = {};
    double originX = 0.0, originY = 0.0;  // m, the origin truncated toward zero
    bool header = true;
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
    if (header && readQuoted(in, value)) {
      double xyz[3] = {};
      BadValueTally originTally;
      parseNumbers(value, xyz, 3, kMaxWtkPosition, 0, originTally);
      // The origin only moves the positions: one that is not usable is 0.
      if (std::isnan(xyz[0]) || std::isnan(xyz[1])) {
        std::fprintf(stderr,
                     "%s: the origin \"%s\" is not usable; positions are kept as they are\n",
                     fileName, value);
        xyz[0] = xyz[1] = 0.0;
      }
      originX = std::trunc(xyz[0]);
      originY = std::trunc(xyz[1]);
      std::fprintf(stderr, "FIRST XYZ %g %g\n", xyz[0], xyz[1]);
      // The rest of the origin line and the next two lines.
      for (int newlines = 0; newlines < 3;) {
        const int c = in.get();
        if (c == EOF) break;
        if (c == '\n') ++newlines;
      }
      while (records < capacity) {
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
        wtkX[records] = static_cast<float>(pos[0] - originX);
        wtkY[records] = static_cast<float>(pos[1] - originY);
        wtkZ[records] = static_cast<float>(pos[2]);
        wtkTimes[records] = time[0];
        wtkHeading[records] = static_cast<float>(angles[2]);
        wtkPitch[records] = static_cast<float>(angles[1]);
        wtkRoll[records] = static_cast<float>(rollOffset ? kRollOffset - angles[0] : -angles[0]);
        ++records;
      }
    }
    std::fclose(f);
  }

  // Values that were refused are carried from the neighbouring record; a
  // series without any usable value refuses the file.
  tally.report(stderr, fileName, "each carried from the neighbouring record", "record");
  float* scratch[6] = {wtkX, wtkY, wtkZ, wtkHeading, wtkPitch, wtkRoll};
  bool usable = records > 0;
  for (float* series : scratch)
    if (usable && !fillFromNeighbours(series, records)) usable = false;
  if (usable && !fillFromNeighbours(wtkTimes, records)) usable = false;
  if (records > 0 && !usable) {
    std::fprintf(stderr, "%s: no usable record; the file is refused\n", fileName);
    records = 0;
  }
  if (records > 0) {
    char clock[kClockTextSize] = {};
    timeConvert::convert(wtkTimes[0], tagOnH, tagOnM, tagOnS, clock);
  }

  // Decimate by the smooth factor k into a new track of tag 1.
  wtkRecordCount = records;
  const int k = smoothFactor > 0 ? smoothFactor : 1;
  const int reduced = records / k;
  nSamples = reduced;
  track = new Track(gui, 0);
  track->allocTrackMem(reduced);
  allocTrackMem(reduced);
  int made = 0;
  if (wtkX != nullptr && reduced >= 2) {
    TwMatrix::reduceVec2(records, k, wtkX, track->x);
    TwMatrix::reduceVec2(records, k, wtkY, track->y);
    TwMatrix::reduceVec2(records, k, wtkZ, track->z);
    TwMatrix::reduceVec2(records, k, wtkHeading, track->heading);
    TwMatrix::reduceVec2(records, k, wtkPitch, track->pitch);
    made = TwMatrix::reduceVec2(records, k, wtkRoll, track->roll);
  }
  nSamples = made > 0 ? made : 0;
  delete[] wtkX;
  delete[] wtkY;
  delete[] wtkZ;
  delete[] wtkHeading;
  delete[] wtkPitch;
  delete[] wtkRoll;
  wtkX = wtkY = wtkZ = wtkHeading = wtkPitch = wtkRoll = nullptr;

  // Headings above 360 degrees are brought into (0, 360]; negative ones stay.
  for (int i = 0; i < nSamples; ++i) {
    double h = track->heading[i];
    if (h > 360.0 && std::isfinite(h)) {
      h = std::fmod(h, 360.0);
      if (h == 0.0) h = 360.0;
      track->heading[i] = static_cast<float>(h);
    }
  }

  // The records are taken at the configured rate: one sample every
  // 1 / sampleRate seconds.
  track->sampleInterval = 1.0f / gui->sampleRate;
  gui->secPerSample = 1.0f / gui->sampleRate;
  setTagOn(tagOnH, tagOnM, tagOnS);
  std::fprintf(stderr, "TAGON HMS  %d:%d:%d\n", tagOnH, tagOnM, tagOnS);
  std::fprintf(stderr, "TAGON DEC  %g\n", gui->tagOnHours);
  std::fprintf(stderr, "Nrecords   %d\n", records);
}

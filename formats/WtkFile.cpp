#include "WtkFile.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "InputFile.h"
#include "NumberText.h"
#include "TokenReader.h"
#include "fileSize.h"

namespace {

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

// Reads the header and the records of an open wtk file into rec (positions,
// angles, times), at most `capacity` records.
// Values that are not usable are stored as NaN and noted in tally. Returns
// the record count; `header` tells whether the origin value was found.
int parseWtkFile(TokenReader& in, const char* fileName, WtkRecords& rec, long long capacity,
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
    rec.x[records] = static_cast<float>(pos[0] - originX);
    rec.y[records] = static_cast<float>(pos[1] - originY);
    rec.z[records] = static_cast<float>(pos[2]);
    rec.times[records] = time[0];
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
int repairWtkRecords(const char* fileName, WtkRecords& rec, int records, const BadValueTally& tally,
                     int needed) {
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
  if (usable && !fillFromNeighbours(rec.times.data(), records)) usable = false;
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
    if (rec.times[i] < rec.times[i - 1] && backwards++ == 0) first = i;
  }
  if (backwards > 0) {
    tally.report(stderr, fileName, kRefused, "record");
    std::fprintf(stderr,
                 "%s: %d record%s out of time order, first record %d (time %.3f s) before "
                 "record %d (time %.3f s); the file is refused\n",
                 shownText(fileName).c_str(), backwards, backwards == 1 ? "" : "s", first + 1,
                 rec.times[first], first, rec.times[first - 1]);
    return 0;
  }
  // Fewer records than the smoothing needs refuse the file after this (the
  // caller names it).
  tally.report(stderr, fileName,
               records >= needed ? "each carried from the neighbouring record" : kRefused,
               "record");
  return records;
}

}  // namespace

WtkRecords readWtkFile(const char* fileName, long long maxRecords, int needed) {
  WtkRecords rec;
  FILE* f = openInputReported(fileName, "r", "FAILURE to open ");
  // A record holds at least its six quotes, so a small file needs only
  // small series; never more than the caller's capacity.
  long long capacity = f != nullptr ? entriesThatFit(f, kMinWtkRecordBytes) : 0;
  if (capacity > maxRecords) capacity = maxRecords;
  const size_t n = static_cast<size_t>(capacity);
  for (std::vector<float>* s : {&rec.x, &rec.y, &rec.z, &rec.heading, &rec.pitch, &rec.roll})
    s->assign(n, 0.0f);
  rec.times.assign(n, 0.0);
  BadValueTally tally;
  int records = 0;
  if (f != nullptr) {
    bool header = false;
    {
      TokenReader in(f);
      records = parseWtkFile(in, fileName, rec, capacity, tally, header);
    }
    std::fclose(f);
    if (!header)
      std::fprintf(stderr, "%s: the file ends before its origin value; the file is refused\n",
                   shownText(fileName).c_str());
    else if (records == 0)
      std::fprintf(stderr, "%s: no record; the file is refused\n", shownText(fileName).c_str());
  }
  rec.parsed = records;
  rec.times.resize(static_cast<size_t>(records));
  rec.kept = repairWtkRecords(fileName, rec, records, tally, needed);
  return rec;
}

// The archive loader (ArchiveLoader.h), in its steps: open and check the
// sensors, cut the span all sensors cover, decide the accelerometer's unit,
// take the rate, stream the channels, finish them, take the statements.
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>
#include <algorithm>

#include "ArchiveChild.h"
#include "ArchiveLoader.h"
#include "ArchiveRecord.h"
#include "NumberText.h"
#include "QuantityRanges.h"
#include "RawChannelSink.h"

namespace {

// The highest sampling rate an archive may state, Hz.
constexpr double kMaxArchiveRate = 1.0e6;


constexpr double kStandardGravity = 9.81;  // m/s^2 per g (the toolbox's own value)
constexpr int kBlockSamples = 8192;        // accelerometer samples per block read
constexpr int kReadAhead = 2;              // blocks asked for ahead of the one worked on
constexpr long long kMaxWindow = 65536;    // samples of another sensor per block read
constexpr int kUnitBlocks = 64;            // blocks of the subsample that decides the unit
constexpr int kUnitBlockSamples = 128;
constexpr int kUnitReadAhead = 6;          // of those asked for ahead of the one looked at
constexpr double kDaySeconds = 86400.0;
// Degrees within which the configuration's declination is the file's own: the
// configuration made from a file writes it to 4 decimals, read back as a float.
constexpr double kSameDeclination = 1e-4;
const float kNaN = std::numeric_limits<float>::quiet_NaN();

const char* const kSensorWhat[kArchiveSensorCount] = {"accelerometer", "magnetometer", "depth"};

// Program component c is sign[c] times file component from[c].
struct AxisMap {
  int from[3] = {0, 1, 2};
  float sign[3] = {1.0f, 1.0f, 1.0f};
};

// The map of three axis letters (the directions of the file's x, y, z);
// false when the letters do not name one forward/backward, one right/left
// and one up/down axis.
bool axisMapOf(const std::string& axes, AxisMap& m) {
  if (axes.size() != 3) return false;
  bool seen[3] = {false, false, false};
  for (int i = 0; i < 3; ++i) {
    int c = -1;
    float s = 1.0f;
    switch (axes[static_cast<size_t>(i)]) {
      case 'F': case 'f': case 'N': case 'n': c = 0; break;
      case 'B': case 'b': case 'S': case 's': c = 0; s = -1.0f; break;
      case 'R': case 'r': case 'E': case 'e': c = 1; break;
      case 'L': case 'l': case 'W': case 'w': c = 1; s = -1.0f; break;
      case 'U': case 'u': c = 2; break;
      case 'D': case 'd': c = 2; s = -1.0f; break;
      default: return false;
    }
    if (seen[c]) return false;
    seen[c] = true;
    m.from[c] = i;
    m.sign[c] = s;
  }
  return true;
}

enum class AccUnit { Unknown, G, MetresPerSecond2 };

AccUnit unitOfText(const std::string& unit) {
  std::string u;
  for (char c : unit)
    if (c != ' ') u += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (u == "g") return AccUnit::G;
  if (u == "m/s2" || u == "m/s^2" || u == "ms-2" || u == "m.s-2" || u == "m/s/s" || u == "ms^-2")
    return AccUnit::MetresPerSecond2;
  return AccUnit::Unknown;
}

// One variable's repaired values: NaN in the file, out of range, the first.
struct Tally {
  long long notNumber = 0, outOfRange = 0, first = -1;
  // A block's repaired values, its earliest at `sample` (blocks come in order).
  void add(long long nans, long long outside, long long sample) {
    notNumber += nans;
    outOfRange += outside;
    if (first < 0 && nans + outside > 0) first = sample + 1;
  }
  void report(const std::string& file, const std::string& variable) const {
    if (notNumber == 0 && outOfRange == 0) return;
    std::string what;
    if (notNumber > 0) what = std::to_string(notNumber) + " not a number (gaps)";
    if (outOfRange > 0) {
      if (!what.empty()) what += " and ";
      what += std::to_string(outOfRange) + " out of range";
    }
    std::fprintf(stderr, "%s: variable %s: %s, first at sample %lld; each carried from its "
                 "neighbour sample\n", file.c_str(), variable.c_str(), what.c_str(), first);
  }
};

std::string clockText(int seconds) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", seconds / 3600, (seconds / 60) % 60,
                seconds % 60);
  return buf;
}

// The position along sensor s's samples of accelerometer sample i (their
// own start offsets and rates), exact when both agree.
struct TimeMap {
  double shift = 0.0;  // accelerometer samples from its start to this sensor's start
  double ratio = 1.0;  // this sensor's samples per accelerometer sample
  double at(long long i) const { return (static_cast<double>(i) - shift) * ratio; }
};

const char* const kChannelWhat[7] = {"accelerometer x", "accelerometer y", "accelerometer z",
                                     "magnetometer x",  "magnetometer y",  "magnetometer z",
                                     "depth"};
float* RawRecord::*const kChannel[7] = {&RawRecord::accX, &RawRecord::accY, &RawRecord::accZ,
                                        &RawRecord::magX, &RawRecord::magY, &RawRecord::magZ,
                                        &RawRecord::depth};

// One archive on its way into a raw record. Each step that can refuse the
// record returns false after the line naming the refusal.
class ArchiveLoad {
 public:
  ArchiveLoad(const RawReadRequest& request, RawRecord& out) : request_(request), out_(out) {}

  bool open(ArchiveOpener opener);
  bool cutSpan();
  bool decideUnit();
  void takeRate();
  bool streamChannels();
  bool finishChannels();
  void takeStatements();

 private:
  // The file holds sensor s and the record uses it: the accelerometer and
  // the magnetometer may be missing (a record of depth and acceleration, or
  // of depth alone); a magnetometer without an accelerometer gives nothing.
  bool has(int s) const {
    return rec_.sensor[s].present && (s != kArchiveMag || rec_.sensor[kArchiveAcc].present);
  }
  bool refuse(const std::string& why) const {
    std::fprintf(stderr, "%s: %s; the record is refused\n", file_.c_str(), why.c_str());
    return false;
  }
  bool checkSensors();
  bool readAxes();
  // The reads of the block of accelerometer samples [i0, i0 + count): per
  // sensor its first sample and count.
  struct BlockReads {
    long long start[kArchiveSensorCount];
    int count[kArchiveSensorCount];
  };
  BlockReads readsOf(long long i0, int count) const;
  bool streamBlock(long long i0, int count, long long ahead, int aheadCount);
  void takeClock();
  void takeDeclination();
  void takePositions();

  const RawReadRequest& request_;
  RawRecord& out_;
  ArchiveRecord rec_;
  std::unique_ptr<ArchiveReader> reader_;
  std::string file_;                      // the file name as messages show it
  std::string var_[kArchiveSensorCount];  // the sensors' variables as messages show them
  AxisMap axes_[2];                       // accelerometer, magnetometer
  TimeMap when_[kArchiveSensorCount];
  // The sensor whose samples are the record's: the accelerometer, or the
  // depth of a record without one.
  int base_ = kArchiveAcc;
  long long first_ = 0, end_ = 0, n_ = 0;  // the record: base_ samples [first_, end_)
  float accScale_ = 1.0f;                  // g per unit of the file's accelerometer
  std::unique_ptr<RawChannelSink> sink_[7];
  Tally tally_[kArchiveSensorCount];
  std::vector<float> block_, other_[kArchiveSensorCount];
  // One channel of a block as it goes to its sink; per sample of the block,
  // the other sensor's sample before its time and the fraction of the way to
  // the next (0: that sample itself).
  std::vector<float> channel_;
  std::vector<int> near_;
  std::vector<double> fraction_;
  std::string error_;
};

bool ArchiveLoad::open(ArchiveOpener opener) {
  // The format's reader runs in a child process of its own (ArchiveChild.h).
  reader_ = openArchiveInChild(request_.name, rec_, opener);
  if (!reader_) return false;
  base_ = rec_.sensor[kArchiveAcc].present ? kArchiveAcc : kArchiveDepth;
  file_ = shownText(request_.name);
  for (int s = 0; s < kArchiveSensorCount; ++s)
    var_[s] = shownText(rec_.sensor[s].variable.c_str());
  return checkSensors() && readAxes();
}

// Every sensor there, with its components, samples and a rate.
bool ArchiveLoad::checkSensors() {
  for (int s = 0; s < kArchiveSensorCount; ++s) {
    const ArchiveSensorInfo& info = rec_.sensor[s];
    // Without a magnetometer (or without an accelerometer either) the
    // record still gives its depth and dives.
    if (s == kArchiveMag && !has(s)) continue;
    if (s == kArchiveAcc && !info.present && rec_.sensor[kArchiveDepth].present) continue;
    if (!info.present)
      return refuse(std::string("no ") + kSensorWhat[s] +
                    (info.variable.empty() ? "" : " (looked for " + var_[s] + ")"));
    const int want = s == kArchiveDepth ? 1 : 3;
    if (info.components != want)
      return refuse("variable " + var_[s] + " holds " + std::to_string(info.components) +
                    " components per sample, not " + std::to_string(want));
    if (info.samples <= 0) return refuse("variable " + var_[s] + " holds no samples");
    // A reader gives NaN for a rate the file does not state.
    if (std::isnan(info.rate))
      return refuse("variable " + var_[s] + " has no sampling_rate");
    if (!(info.rate > 0.0 && info.rate <= kMaxArchiveRate)) {
      char buf[64], most[32];
      std::snprintf(buf, sizeof buf, "%g", info.rate);
      std::snprintf(most, sizeof most, "%g", kMaxArchiveRate);
      return refuse("variable " + var_[s] + ": sampling_rate " + buf +
                    " is not a rate (Hz, above 0, at most " + most + ")");
    }
    if (!std::isfinite(info.startOffset))
      return refuse("variable " + var_[s] + ": start_offset is not a number");
  }
  return true;
}

bool ArchiveLoad::readAxes() {
  for (int s = kArchiveAcc; s <= kArchiveMag; ++s) {
    if (!has(s)) continue;
    const std::string& text = rec_.sensor[s].axes;
    if (text.empty()) {
      std::fprintf(stderr,
                   "%s: variable %s states no axes; taken as FRU (x forward, y right, z up)\n",
                   file_.c_str(), var_[s].c_str());
    } else if (!axisMapOf(text, axes_[s])) {
      return refuse("variable " + var_[s] + ": axes \"" + shownText(text.c_str()) +
                    "\" cannot be read (three letters, one each of F or B, R or L, U or D; N, E, D "
                    "name forward, right, down)");
    }
  }
  return true;
}

// The record: the file's span, cut to the time every sensor covers; at least
// one track sample's worth.
bool ArchiveLoad::cutSpan() {
  const ArchiveSensorInfo& acc = rec_.sensor[base_];
  for (int s = 0; s < kArchiveSensorCount; ++s) {
    if (!has(s)) continue;
    when_[s].shift = (rec_.sensor[s].startOffset - acc.startOffset) * acc.rate;
    when_[s].ratio = rec_.sensor[s].rate / acc.rate;
  }
  long long first = rec_.firstSample < 0 ? 0 : rec_.firstSample;
  long long end = rec_.endSample < 0 || rec_.endSample > acc.samples ? acc.samples : rec_.endSample;
  if (first > end) first = end;
  const long long spanFirst = first, spanEnd = end;
  for (int s = kArchiveMag; s <= kArchiveDepth; ++s) {
    if (!has(s) || s == base_) continue;
    // Sample i is covered when 0 <= at(i) <= the sensor's last sample.
    const double last = static_cast<double>(rec_.sensor[s].samples - 1);
    const double lo = std::ceil(when_[s].shift - 1e-9);
    const double hi = std::floor(last / when_[s].ratio + when_[s].shift + 1e-9) + 1.0;
    if (lo > static_cast<double>(first))
      first = lo >= static_cast<double>(end) ? end : static_cast<long long>(lo);
    if (hi < static_cast<double>(end))
      end = hi <= static_cast<double>(first) ? first : static_cast<long long>(hi);
  }
  if ((first != spanFirst || end != spanEnd) && has(kArchiveMag))
    std::fprintf(stderr, "%s: the record is cut to the %lld samples all three sensors cover\n",
                 file_.c_str(), end - first);
  else if ((first != spanFirst || end != spanEnd) && has(kArchiveAcc))
    std::fprintf(stderr, "%s: the record is cut to the %lld samples both sensors cover\n",
                 file_.c_str(), end - first);
  first_ = first;
  end_ = end;
  n_ = end - first;
  const int k = request_.rawSmooth;
  if (n_ < 2LL * k)
    return refuse(std::to_string(n_) + " samples, fewer than the " + std::to_string(2LL * k) +
                  " that raw_smooth " + std::to_string(k) + " needs for one track sample");
  if (n_ > INT_MAX) return refuse(std::to_string(n_) + " samples, more than this program holds");
  return true;
}

// g or m/s^2: the median length of A over a bounded subsample, against the
// unit the file states.
bool ArchiveLoad::decideUnit() {
  if (!has(kArchiveAcc)) return true;
  const ArchiveSensorInfo& acc = rec_.sensor[kArchiveAcc];
  const long long first = first_, end = end_, n = n_;
  std::vector<float> lengths;
  const auto fromOf = [&](int b) {
    return first + (n - kUnitBlockSamples > 0 ? (n - kUnitBlockSamples) * b / (kUnitBlocks - 1) : 0);
  };
  const auto countOf = [&](long long from) {
    return static_cast<int>(std::min<long long>(kUnitBlockSamples, end - from));
  };
  const int blocks = n <= kUnitBlockSamples ? 1 : kUnitBlocks;
  for (int b = 0; b < blocks; ++b) {
    const long long from = fromOf(b);
    const int count = countOf(from);
    // This block and the next few are asked for; those after it are read
    // while it is looked at.
    for (int a = b; a < std::min(blocks, b + 1 + kUnitReadAhead); ++a)
      reader_->prefetch(kArchiveAcc, fromOf(a), countOf(fromOf(a)));
    block_.resize(static_cast<size_t>(count) * 3);
    if (!reader_->read(kArchiveAcc, from, count, block_.data(), error_))
      return refuse("variable " + var_[kArchiveAcc] + " cannot be read (" + error_ + ")");
    for (int i = 0; i < count; ++i) {
      const float* a = &block_[static_cast<size_t>(i) * 3];
      const double len = std::sqrt(double(a[0]) * a[0] + double(a[1]) * a[1] + double(a[2]) * a[2]);
      if (std::isfinite(len)) lengths.push_back(static_cast<float>(len));
    }
  }
  if (lengths.empty())
    return refuse("no usable accelerometer value in variable " + var_[kArchiveAcc]);
  std::nth_element(lengths.begin(), lengths.begin() + lengths.size() / 2, lengths.end());
  const double median = lengths[lengths.size() / 2];
  AccUnit unit = AccUnit::Unknown;
  if (median >= 0.5 && median <= 2.0) unit = AccUnit::G;
  if (median >= 0.5 * kStandardGravity && median <= 2.0 * kStandardGravity)
    unit = AccUnit::MetresPerSecond2;
  const AccUnit stated = unitOfText(acc.unit);
  const char* unitName[] = {"?", "g", "m/s2"};
  const char* variable = var_[kArchiveAcc].c_str();
  if (unit == AccUnit::Unknown) {
    if (stated == AccUnit::Unknown) {
      char buf[160];
      std::snprintf(buf, sizeof buf,
                    "median |A| %.3g is neither about 1 (g) nor about 9.8 (m/s2) "
                    "and the unit \"%s\" does not say",
                    median, shownText(acc.unit.c_str()).c_str());
      return refuse("variable " + var_[kArchiveAcc] + ": " + buf);
    }
    unit = stated;
    std::fprintf(stderr,
                 "%s: variable %s: median |A| %.3g is neither about 1 nor about 9.8; read "
                 "in its unit %s\n",
                 file_.c_str(), variable, median, unitName[static_cast<int>(unit)]);
  } else if (acc.unit.find_first_not_of(' ') == std::string::npos) {
    // Nothing stated, nothing to disagree with (a prh file never states one).
    std::fprintf(stderr, "%s: variable %s states no unit; its values are in %s (median |A| %.3g)\n",
                 file_.c_str(), variable, unitName[static_cast<int>(unit)], median);
  } else if (stated == AccUnit::Unknown) {
    std::fprintf(stderr,
                 "%s: variable %s: its unit \"%s\" is not g or m/s2; the values are in %s "
                 "(median |A| %.3g); read as %s\n",
                 file_.c_str(), variable, shownText(acc.unit.c_str()).c_str(),
                 unitName[static_cast<int>(unit)], median, unitName[static_cast<int>(unit)]);
  } else if (stated != unit) {
    std::fprintf(stderr,
                 "%s: variable %s: its unit says \"%s\" but the values are in %s (median "
                 "|A| %.3g); read as %s\n",
                 file_.c_str(), variable, shownText(acc.unit.c_str()).c_str(),
                 unitName[static_cast<int>(unit)], median, unitName[static_cast<int>(unit)]);
  }
  accScale_ = unit == AccUnit::G ? 1.0f : static_cast<float>(1.0 / kStandardGravity);
  return true;
}

// The file's rate is the record's; the slower or later sensors are named.
void ArchiveLoad::takeRate() {
  const ArchiveSensorInfo& acc = rec_.sensor[base_];
  if (request_.rawSampleGiven && std::fabs(request_.rawSampleRate - acc.rate) > 1e-6 * acc.rate)
    std::fprintf(stderr,
                 "%s: raw_sample %g of the configuration is not the file's rate %g Hz "
                 "(variable %s); the file's rate is used\n",
                 file_.c_str(), static_cast<double>(request_.rawSampleRate), acc.rate,
                 var_[base_].c_str());
  ArchiveStatements& said = out_.statements;
  said.rateFromFile = true;
  said.rawSampleRate = static_cast<float>(acc.rate);
  std::fprintf(stderr, "RAW SAMPLE RATE FROM FILE %g\n", static_cast<double>(said.rawSampleRate));
  for (int s = kArchiveMag; s <= kArchiveDepth; ++s) {
    if (!has(s) || s == base_) continue;
    if (when_[s].ratio != 1.0 || when_[s].shift != 0.0)
      std::fprintf(stderr,
                   "%s: variable %s (%g Hz, start offset %g s) is brought to the "
                   "accelerometer's %g Hz by linear interpolation\n",
                   file_.c_str(), var_[s].c_str(), rec_.sensor[s].rate, rec_.sensor[s].startOffset,
                   acc.rate);
  }
}

// The channels, streamed through their sinks in blocks of accelerometer
// samples with the other sensors' samples they need. The reader is told the
// reads of the next kReadAhead blocks before a block is worked on, so that
// the reading child reads them meanwhile.
bool ArchiveLoad::streamChannels() {
  // The sinks' outputs are allocated once, whole (pages are only taken as
  // they are written).
  const int hint = static_cast<int>(std::min<long long>(n_, 1 << 26));
  for (int c = 0; c < 7; ++c)
    if (has(c == 6 ? kArchiveDepth : (c >= 3 ? kArchiveMag : kArchiveAcc)))
      sink_[c] = std::make_unique<RawChannelSink>(request_.rawSmooth, hint);
  int blockSamples = kBlockSamples;
  for (int s = kArchiveMag; s <= kArchiveDepth; ++s) {
    if (!has(s)) continue;
    const double fit = static_cast<double>(kMaxWindow - 4) / when_[s].ratio;
    if (fit < blockSamples) blockSamples = fit < 1.0 ? 1 : static_cast<int>(fit);
  }
  const auto countAt = [&](long long i0) {
    return i0 < end_ ? static_cast<int>(std::min<long long>(blockSamples, end_ - i0)) : 0;
  };
  for (int a = 0; a < kReadAhead; ++a) {
    const long long i0 = first_ + static_cast<long long>(a) * blockSamples;
    if (countAt(i0) == 0) break;
    const BlockReads r = readsOf(i0, countAt(i0));
    for (int s = 0; s < kArchiveSensorCount; ++s)
      if (r.count[s] > 0) reader_->prefetch(s, r.start[s], r.count[s]);
  }
  for (long long i0 = first_; i0 < end_; i0 += blockSamples) {
    const long long ahead = i0 + static_cast<long long>(kReadAhead) * blockSamples;
    if (!streamBlock(i0, countAt(i0), ahead, countAt(ahead))) return false;
  }
  // The gaps are named once the channels are known to have usable values
  // to carry into them (finishChannels).
  return true;
}

ArchiveLoad::BlockReads ArchiveLoad::readsOf(long long i0, int count) const {
  // A sensor the record does not use is not read (count 0); the depth of a
  // record without an accelerometer is read at its own samples (the
  // identity time map).
  BlockReads r;
  r.start[kArchiveAcc] = has(kArchiveAcc) ? i0 : 0;
  r.count[kArchiveAcc] = has(kArchiveAcc) ? count : 0;
  for (int s = kArchiveMag; s <= kArchiveDepth; ++s) {
    r.start[s] = 0;
    r.count[s] = 0;
    if (!has(s)) continue;
    const long long lo =
        std::max<long long>(0, static_cast<long long>(std::floor(when_[s].at(i0))));
    const long long hi = std::min<long long>(
        rec_.sensor[s].samples - 1,
        static_cast<long long>(std::floor(when_[s].at(i0 + count - 1))) + 1);
    r.start[s] = lo;
    r.count[s] = static_cast<int>(hi - lo + 1);
  }
  return r;
}

// Accelerometer samples [i0, i0 + count) and the magnetometer and depth
// interpolated to their times, checked and handed to the sinks; the reads of
// the block at `ahead` (aheadCount samples, none when 0) are announced once
// this block's are in.
bool ArchiveLoad::streamBlock(long long i0, int count, long long ahead, int aheadCount) {
  const BlockReads r = readsOf(i0, count);
  const bool withAcc = has(kArchiveAcc);
  block_.resize(withAcc ? static_cast<size_t>(count) * 3 : 0);
  if (withAcc && !reader_->read(kArchiveAcc, i0, count, block_.data(), error_))
    return refuse("variable " + var_[kArchiveAcc] + ": samples " + std::to_string(i0 + 1) +
                  " ... " + std::to_string(i0 + count) + " cannot be read (" + error_ + ")");
  for (int s = kArchiveMag; s <= kArchiveDepth; ++s) {
    if (!has(s)) continue;
    const int got = r.count[s];
    other_[s].resize(static_cast<size_t>(std::max(got, 0)) * rec_.sensor[s].components);
    if (got <= 0) error_ = "no such sensor or block";
    if (got <= 0 || !reader_->read(s, r.start[s], got, other_[s].data(), error_))
      return refuse("variable " + var_[s] + ": samples " + std::to_string(r.start[s] + 1) +
                    " ... " + std::to_string(r.start[s] + got) + " cannot be read (" + error_ +
                    ")");
  }
  if (aheadCount > 0) {
    const BlockReads next = readsOf(ahead, aheadCount);
    for (int s = 0; s < kArchiveSensorCount; ++s)
      if (next.count[s] > 0) reader_->prefetch(s, next.start[s], next.count[s]);
  }
  channel_.resize(static_cast<size_t>(count));
  float* const v = channel_.data();

  // The accelerometer: the tag frame's axes in g. A value found unusable is
  // counted in a second pass over the block (rare), which tells a NaN of the
  // file from a value out of range.
  int badAt = count;  // the block's first sample with a repaired value
  long long nans = 0, outside = 0;
  for (int c = 0; c < (withAcc ? 3 : 0); ++c) {
    const int from = axes_[0].from[c];
    const float sign = axes_[0].sign[c];
    const float* a = block_.data() + from;
    bool anyBad = false;
    for (int i = 0; i < count; ++i) {
      const float x = sign * a[static_cast<size_t>(i) * 3] * accScale_;
      const bool bad = !(std::fabs(x) <= kMaxSensorReading);  // NaN too
      anyBad |= bad;
      v[i] = bad ? kNaN : x;
    }
    if (anyBad) {
      for (int i = 0; i < count; ++i) {
        if (!std::isnan(v[i])) continue;
        const float x = sign * a[static_cast<size_t>(i) * 3] * accScale_;
        (std::isnan(x) ? nans : outside) += 1;
        badAt = std::min(badAt, i);
      }
    }
    sink_[c]->push(v, count);
  }
  if (withAcc) tally_[kArchiveAcc].add(nans, outside, i0 + badAt);

  // The magnetometer and depth at the accelerometer's times.
  near_.resize(static_cast<size_t>(count));
  fraction_.resize(static_cast<size_t>(count));
  for (int s = kArchiveMag; s <= kArchiveDepth; ++s) {
    if (!has(s)) continue;
    const long long lo = r.start[s];
    const long long hi = lo + r.count[s] - 1;
    // At the accelerometer's rate with a whole number of samples between the
    // starts, the time of sample i is sample i - shift itself (the same
    // numbers the general formula gives then).
    const TimeMap& when = when_[s];
    const bool sameRate = when.ratio == 1.0 && when.shift == std::floor(when.shift) &&
                          std::fabs(when.shift) < 1e15;
    const long long shift = sameRate ? static_cast<long long>(when.shift) : 0;
    bool aligned = true;  // every sample of the block is sample near_[0] + i itself
    for (int i = 0; i < count; ++i) {
      long long j;
      double f = 0.0;
      if (sameRate) {
        j = i0 + i - shift;
      } else {
        const double u = when.at(i0 + i);
        j = static_cast<long long>(std::floor(u + 1e-9));
        f = u - static_cast<double>(j);
        if (f < 1e-9) f = 0.0;
      }
      if (j < lo) j = lo, f = 0.0;
      if (j >= hi) j = hi, f = 0.0;
      near_[static_cast<size_t>(i)] = static_cast<int>(j - lo);
      fraction_[static_cast<size_t>(i)] = f;
      aligned = aligned && f == 0.0 && near_[static_cast<size_t>(i)] == near_[0] + i;
    }
    const int comps = rec_.sensor[s].components;
    const float* o = other_[s].data();
    const int* at = near_.data();
    const double* fr = fraction_.data();
    long long first = -1;  // the block's first repaired value's sample of this sensor
    int firstAt = count;   // and its place in the block
    nans = outside = 0;
    // A usable value of this sensor: not NaN and within its quantity's range.
    const bool mag = s == kArchiveMag;
    const auto usable = [mag](float x) {
      return mag ? std::fabs(x) <= kMaxSensorReading
                 : (x >= kMinDepthMetres && x <= kMaxDepthMetres);  // false for NaN too
    };
    for (int c = 0; c < comps; ++c) {
      const int from = mag ? axes_[1].from[c] : 0;
      const float sign = mag ? axes_[1].sign[c] : 1.0f;
      // Component c at the time of block sample i, in the tag frame's sign.
      const auto valueAt = [&](int i) {
        const float p = o[static_cast<size_t>(at[i]) * comps + from];
        const double f = fr[i];
        float x = f > 0.0
                      ? static_cast<float>((1.0 - f) * p +
                                           f * o[static_cast<size_t>(at[i] + 1) * comps + from])
                      : p;
        return x * sign;
      };
      bool anyBad = false;
      if (aligned) {
        // The other sensor's samples one by one: a plain strided loop.
        const float* src = o + static_cast<size_t>(at[0]) * comps + from;
        for (int i = 0; i < count; ++i) {
          const float x = src[static_cast<size_t>(i) * comps] * sign;
          const bool bad = !usable(x);
          anyBad |= bad;
          v[i] = bad ? kNaN : x;
        }
      }
      for (int i = 0; i < count && !aligned; ++i) {
        const float x = valueAt(i);
        const bool bad = !usable(x);
        anyBad |= bad;
        v[i] = bad ? kNaN : x;
      }
      if (anyBad) {
        // Which were NaN in the file and which out of range: the values again.
        for (int i = 0; i < count; ++i) {
          if (!std::isnan(v[i])) continue;
          const float x = valueAt(i);
          (std::isnan(x) ? nans : outside) += 1;
          if (i < firstAt) {
            firstAt = i;
            first = lo + at[i];
          }
        }
      }
      sink_[mag ? 3 + c : 6]->push(v, count);
    }
    tally_[s].add(nans, outside, first);
  }
  return true;
}

// Repaired and decimated: every channel gives the same count.
bool ArchiveLoad::finishChannels() {
  float* out[7] = {};
  int m = 0;
  for (int c = 0; c < 7; ++c) {
    if (!sink_[c]) continue;  // a sensor the record does not have
    const int got = sink_[c]->finish(n_, out[c]);
    if (got < 0) {
      for (float* o : out) delete[] o;
      return refuse(std::string("no usable ") + kChannelWhat[c] + " value");
    }
    m = got;
  }
  for (int s = 0; s < kArchiveSensorCount; ++s)
    if (has(s)) tally_[s].report(file_, var_[s]);
  for (int c = 0; c < 7; ++c) {
    float*& channel = out_.*kChannel[c];
    delete[] channel;
    channel = out[c];
  }
  out_.count = m;
  out_.hasMagnetometer = has(kArchiveMag);
  out_.hasAccelerometer = has(kArchiveAcc);
  return true;
}

// The frame, the clock, the declination and the positions, then the line
// that sums the record up.
void ArchiveLoad::takeStatements() {
  out_.animalFrame = rec_.animalFrame;
  takeClock();
  takeDeclination();
  takePositions();
  const char* frame = out_.animalFrame ? "in the animal frame" : "in the tag frame";
  if (has(kArchiveMag)) {
    std::fprintf(stderr, "%s: %lld samples at %g Hz from %s, %s, %s, %s\n", file_.c_str(), n_,
                 rec_.sensor[kArchiveAcc].rate, var_[0].c_str(), var_[1].c_str(),
                 var_[2].c_str(), frame);
  } else if (!has(kArchiveAcc)) {
    std::fprintf(stderr, "%s: %lld samples at %g Hz from %s (no accelerometer, no magnetometer)\n",
                 file_.c_str(), n_, rec_.sensor[kArchiveDepth].rate, var_[2].c_str());
    return;
  } else {
    std::fprintf(stderr, "%s: %lld samples at %g Hz from %s, %s (no magnetometer), %s\n",
                 file_.c_str(), n_, rec_.sensor[kArchiveAcc].rate, var_[0].c_str(),
                 var_[2].c_str(), frame);
    return;
  }
  out_.statements.magnetometerCalibrated = rec_.sensor[kArchiveMag].calibrated;
  const std::string& accFrame = rec_.sensor[kArchiveAcc].frame;
  const std::string& magFrame = rec_.sensor[kArchiveMag].frame;
  if (magFrame == "sensor" && accFrame != "sensor")
    std::fprintf(stderr,
                 "%s: variable %s is in the sensor frame, %s in the %s frame: the "
                 "magnetometer's axes may not be the accelerometer's\n",
                 file_.c_str(), var_[kArchiveMag].c_str(), var_[kArchiveAcc].c_str(),
                 accFrame.empty() ? "tag" : shownText(accFrame.c_str()).c_str());
}

void ArchiveLoad::takeClock() {
  const double startOffset = rec_.sensor[base_].startOffset;
  if (!(rec_.hasStartClock && std::isfinite(rec_.startClockSeconds))) {
    if (request_.tagOnGiven) {
      std::fprintf(stderr,
                   "%s: the file states no clock time; tag-on is the configuration's "
                   "tagon_hms %s\n",
                   file_.c_str(),
                   clockText(static_cast<int>(std::lround(request_.tagOnSec))).c_str());
    } else {
      std::fprintf(stderr,
                   "%s: the file states no clock time and the configuration gives no tagon_hms; "
                   "tag-on is taken as %s\n",
                   file_.c_str(),
                   clockText(static_cast<int>(std::lround(request_.tagOnSec))).c_str());
    }
    return;
  }
  double clock = std::fmod(rec_.startClockSeconds + startOffset, kDaySeconds);
  if (clock < 0.0) clock += kDaySeconds;
  const int whole = static_cast<int>(std::lround(clock)) % 86400;
  std::string source = shownText(rec_.startClockSource.c_str());
  if (startOffset != 0.0) source += " + start_offset";
  const int given = static_cast<int>(std::lround(request_.tagOnSec));
  if (request_.tagOnGiven && given != whole) {
    std::fprintf(stderr, "%s: tag-on %s from %s; the configuration's tagon_hms %s is used\n",
                 file_.c_str(), clockText(whole).c_str(), source.c_str(), clockText(given).c_str());
  } else {
    std::fprintf(stderr, "%s: tag-on %s from %s\n", file_.c_str(), clockText(whole).c_str(),
                 source.c_str());
    out_.statements.tagOn = whole;
  }
}

void ArchiveLoad::takeDeclination() {
  if (!rec_.hasDeclination) return;
  const std::string source = shownText(rec_.declinationSource.c_str());
  const double d = rec_.declinationDegrees;
  if (!(d >= -180.0 && d <= 180.0)) {
    std::fprintf(stderr, "%s: declination %g from %s is not -180 ... 180 degrees; not used\n",
                 file_.c_str(), d, source.c_str());
  } else if (request_.declinationGiven &&
             std::fabs(d - static_cast<double>(request_.declination)) <= kSameDeclination) {
    // The configuration made from this file states the file's own value.
    std::fprintf(stderr, "%s: declination %.2f degrees from %s, the same as the configuration's\n",
                 file_.c_str(), d, source.c_str());
  } else if (request_.declinationGiven) {
    std::fprintf(stderr,
                 "%s: declination %.2f degrees from %s; the configuration's declination "
                 "%g is used\n",
                 file_.c_str(), d, source.c_str(), static_cast<double>(request_.declination));
  } else {
    out_.statements.declinationFromFile = true;
    out_.statements.declination = static_cast<float>(d);
    std::fprintf(stderr, "%s: declination %.2f degrees from %s (the configuration gives none)\n",
                 file_.c_str(), d, source.c_str());
  }
}

// Positions count from the start of the file's stretch; their clock time
// is taken from the tag-on the load uses.
void ArchiveLoad::takePositions() {
  if (rec_.fixes.empty()) return;
  ArchiveStatements& said = out_.statements;
  const ArchiveSensorInfo& acc = rec_.sensor[base_];
  const float tagOnSec = said.tagOn >= 0 ? static_cast<float>(said.tagOn) : request_.tagOnSec;
  const double base = tagOnSec - acc.startOffset - static_cast<double>(first_) / acc.rate;
  for (const ArchiveFix& f : rec_.fixes) {
    const double hours = (base + f.seconds) / 3600.0;
    if (!(hours >= 0.0 && hours <= kMaxClockHours)) continue;
    said.fixHours.push_back(hours);
    said.fixLat.push_back(f.lat);
    said.fixLon.push_back(f.lon);
  }
  said.fixSource = file_ + " variable " + shownText(rec_.fixVariable.c_str());
}

}  // namespace

RawRecord loadArchive(const RawReadRequest& request, ArchiveOpener open) {
  RawRecord rec;
  ArchiveLoad load(request, rec);
  if (!load.open(open) || !load.cutSpan() || !load.decideUnit()) return rec;
  load.takeRate();
  if (load.streamChannels() && load.finishChannels()) load.takeStatements();
  return rec;
}

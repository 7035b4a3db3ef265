// The archive loader of Track: one path from any tag archive (netCDF, prh
// MATLAB) into the state the raw loaders leave, whatever the archive's
// format. The format's reader says where each sensor is and what the file
// states about it (ArchiveRecord.h); this loader
//   - turns each sensor's axes into the reconstruction's tag frame: x
//     forward, y right, z up (a left-handed triad), from the file's `axes`
//     letters: F/B, R/L, U/D in any order, N, E, D standing for forward,
//     right, down when they name axes of the body;
//   - decides from the data whether the accelerometer is in g or m/s^2
//     (median |A| near 1 or near 9.8; 9.81 m/s^2 per g) and brings it to g;
//     the accelerometer reads the specific force (+1 g along the up axis at
//     rest), as the archives store it;
//   - brings the magnetometer and depth to the accelerometer's rate by linear
//     interpolation in time (start offsets counted), and cuts the record to
//     the time all three sensors cover;
//   - carries every NaN or out-of-range value from its neighbour (counted
//     and named once per variable) and decimates each channel by raw_smooth
//     through a RawChannelSink, reading the file in bounded blocks;
//   - sets raw_sample from the file, the tag-on clock time, the declination,
//     the positions (for the start-up to load as fixes) and the frame mark.
// Precedence: the file's rate wins over raw_sample (named); the
// configuration's tagon_hms and declination win over the file's (named).
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>
#include <algorithm>

#include "ArchiveRecord.h"
#include "RecordSettings.h"
#include "NetcdfArchive.h"
#include "NumberText.h"
#include "PrhMatArchive.h"
#include "QuantityRanges.h"
#include "RawChannelSink.h"
#include "Track.h"

namespace {

constexpr double kStandardGravity = 9.81;  // m/s^2 per g (the toolbox's own value)
constexpr int kBlockSamples = 4096;        // accelerometer samples per block read
constexpr long long kMaxWindow = 65536;    // samples of another sensor per block read
constexpr int kUnitBlocks = 64;            // blocks of the subsample that decides the unit
constexpr int kUnitBlockSamples = 128;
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
  void note(bool nan, long long sample) {
    (nan ? notNumber : outOfRange) += 1;
    if (first < 0) first = sample + 1;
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

}  // namespace

int Track::loadArchive(const char* fileName, int layout) {
  ArchiveRecord rec;
  std::unique_ptr<ArchiveReader> reader =
      layout == RAW_NETCDF ? openNetcdfArchive(fileName, rec) : openPrhMatArchive(fileName, rec);
  if (!reader) return 0;
  const std::string file = shownText(fileName);
  const auto refuse = [&file](const std::string& why) {
    std::fprintf(stderr, "%s: %s; the record is refused\n", file.c_str(), why.c_str());
    return 0;
  };
  std::string var[kArchiveSensorCount];
  for (int s = 0; s < kArchiveSensorCount; ++s) var[s] = shownText(rec.sensor[s].variable.c_str());

  // Every sensor there, with its components, samples and a rate.
  for (int s = 0; s < kArchiveSensorCount; ++s) {
    const ArchiveSensorInfo& info = rec.sensor[s];
    if (!info.present)
      return refuse(std::string("no ") + kSensorWhat[s] +
                    (info.variable.empty() ? "" : " (looked for " + var[s] + ")"));
    const int want = s == kArchiveDepth ? 1 : 3;
    if (info.components != want)
      return refuse("variable " + var[s] + " holds " + std::to_string(info.components) +
                    " components per sample, not " + std::to_string(want));
    if (info.samples <= 0) return refuse("variable " + var[s] + " holds no samples");
    if (info.rate == 0.0) return refuse("variable " + var[s] + " has no sampling_rate");
    if (!(info.rate > 0.0 && info.rate <= 1.0e6)) {
      char buf[64];
      std::snprintf(buf, sizeof buf, "%g", info.rate);
      return refuse("variable " + var[s] + ": sampling_rate " + buf + " is not a rate (Hz, above 0)");
    }
    if (!std::isfinite(info.startOffset))
      return refuse("variable " + var[s] + ": start_offset is not a number");
  }
  AxisMap axes[2];
  for (int s = kArchiveAcc; s <= kArchiveMag; ++s) {
    const std::string& text = rec.sensor[s].axes;
    if (text.empty()) {
      std::fprintf(stderr, "%s: variable %s states no axes; taken as FRU (x forward, y right, z up)\n",
                   file.c_str(), var[s].c_str());
    } else if (!axisMapOf(text, axes[s])) {
      return refuse("variable " + var[s] + ": axes \"" + shownText(text.c_str()) +
                    "\" cannot be read (three letters, one each of F or B, R or L, U or D; N, E, D "
                    "name forward, right, down)");
    }
  }

  const ArchiveSensorInfo& acc = rec.sensor[kArchiveAcc];
  TimeMap when[kArchiveSensorCount];
  for (int s = 0; s < kArchiveSensorCount; ++s) {
    when[s].shift = (rec.sensor[s].startOffset - acc.startOffset) * acc.rate;
    when[s].ratio = rec.sensor[s].rate / acc.rate;
  }
  // The record: the file's span, cut to the time every sensor covers.
  long long first = rec.firstSample < 0 ? 0 : rec.firstSample;
  long long end = rec.endSample < 0 || rec.endSample > acc.samples ? acc.samples : rec.endSample;
  if (first > end) first = end;
  const long long spanFirst = first, spanEnd = end;
  for (int s = kArchiveMag; s <= kArchiveDepth; ++s) {
    // Sample i is covered when 0 <= at(i) <= the sensor's last sample.
    const double last = static_cast<double>(rec.sensor[s].samples - 1);
    const double lo = std::ceil(when[s].shift - 1e-9);
    const double hi = std::floor(last / when[s].ratio + when[s].shift + 1e-9) + 1.0;
    if (lo > static_cast<double>(first)) first = lo >= static_cast<double>(end) ? end : static_cast<long long>(lo);
    if (hi < static_cast<double>(end)) end = hi <= static_cast<double>(first) ? first : static_cast<long long>(hi);
  }
  if (first != spanFirst || end != spanEnd)
    std::fprintf(stderr, "%s: the record is cut to the %lld samples all three sensors cover\n",
                 file.c_str(), end - first);
  const long long n = end - first;
  const int k = record->rawSmooth;
  if (n < 2LL * k)
    return refuse(std::to_string(n) + " samples, fewer than the " + std::to_string(2LL * k) +
                  " that raw_smooth " + std::to_string(k) + " needs for one track sample");
  if (n > INT_MAX) return refuse(std::to_string(n) + " samples, more than this program holds");

  // g or m/s^2: the median length of A over a bounded subsample.
  std::vector<float> block;
  std::string error;
  std::vector<float> lengths;
  for (int b = 0; b < kUnitBlocks; ++b) {
    const long long from = first + (n - kUnitBlockSamples > 0 ? (n - kUnitBlockSamples) * b / (kUnitBlocks - 1) : 0);
    const int count = static_cast<int>(std::min<long long>(kUnitBlockSamples, end - from));
    if (b > 0 && n <= kUnitBlockSamples) break;
    block.resize(static_cast<size_t>(count) * 3);
    if (!reader->read(kArchiveAcc, from, count, block.data(), error))
      return refuse("variable " + var[kArchiveAcc] + " cannot be read (" + error + ")");
    for (int i = 0; i < count; ++i) {
      const float* a = &block[static_cast<size_t>(i) * 3];
      const double len = std::sqrt(double(a[0]) * a[0] + double(a[1]) * a[1] + double(a[2]) * a[2]);
      if (std::isfinite(len)) lengths.push_back(static_cast<float>(len));
    }
  }
  if (lengths.empty()) return refuse("no usable accelerometer value in variable " + var[kArchiveAcc]);
  std::nth_element(lengths.begin(), lengths.begin() + lengths.size() / 2, lengths.end());
  const double median = lengths[lengths.size() / 2];
  AccUnit unit = AccUnit::Unknown;
  if (median >= 0.5 && median <= 2.0) unit = AccUnit::G;
  if (median >= 0.5 * kStandardGravity && median <= 2.0 * kStandardGravity)
    unit = AccUnit::MetresPerSecond2;
  const AccUnit stated = unitOfText(acc.unit);
  const char* unitName[] = {"?", "g", "m/s2"};
  if (unit == AccUnit::Unknown) {
    if (stated == AccUnit::Unknown) {
      char buf[160];
      std::snprintf(buf, sizeof buf, "median |A| %.3g is neither about 1 (g) nor about 9.8 (m/s2) "
                    "and the unit \"%s\" does not say", median, shownText(acc.unit.c_str()).c_str());
      return refuse("variable " + var[kArchiveAcc] + ": " + buf);
    }
    unit = stated;
    std::fprintf(stderr, "%s: variable %s: median |A| %.3g is neither about 1 nor about 9.8; read "
                 "in its unit %s\n", file.c_str(), var[kArchiveAcc].c_str(), median,
                 unitName[static_cast<int>(unit)]);
  } else if (acc.unit.find_first_not_of(' ') == std::string::npos) {
    // Nothing stated, nothing to disagree with (a prh file never states one).
    std::fprintf(stderr, "%s: variable %s states no unit; its values are in %s (median |A| %.3g)\n",
                 file.c_str(), var[kArchiveAcc].c_str(), unitName[static_cast<int>(unit)], median);
  } else if (stated == AccUnit::Unknown) {
    std::fprintf(stderr, "%s: variable %s: its unit \"%s\" is not g or m/s2; the values are in %s "
                 "(median |A| %.3g); read as %s\n", file.c_str(), var[kArchiveAcc].c_str(),
                 shownText(acc.unit.c_str()).c_str(), unitName[static_cast<int>(unit)], median,
                 unitName[static_cast<int>(unit)]);
  } else if (stated != unit) {
    std::fprintf(stderr, "%s: variable %s: its unit says \"%s\" but the values are in %s (median "
                 "|A| %.3g); read as %s\n", file.c_str(), var[kArchiveAcc].c_str(),
                 shownText(acc.unit.c_str()).c_str(), unitName[static_cast<int>(unit)], median,
                 unitName[static_cast<int>(unit)]);
  }
  const float accScale = unit == AccUnit::G ? 1.0f : static_cast<float>(1.0 / kStandardGravity);

  // The file's rate is the record's.
  if (record->rawSampleGiven && std::fabs(record->rawSampleRate - acc.rate) > 1e-6 * acc.rate)
    std::fprintf(stderr, "%s: raw_sample %g of the configuration is not the file's rate %g Hz "
                 "(variable %s); the file's rate is used\n", file.c_str(),
                 static_cast<double>(record->rawSampleRate), acc.rate, var[kArchiveAcc].c_str());
  record->rawSampleRate = static_cast<float>(acc.rate);
  std::fprintf(stderr, "RAW SAMPLE RATE FROM FILE %g\n", static_cast<double>(record->rawSampleRate));
  for (int s = kArchiveMag; s <= kArchiveDepth; ++s) {
    if (when[s].ratio != 1.0 || when[s].shift != 0.0)
      std::fprintf(stderr, "%s: variable %s (%g Hz, start offset %g s) is brought to the "
                   "accelerometer's %g Hz by linear interpolation\n", file.c_str(), var[s].c_str(),
                   rec.sensor[s].rate, rec.sensor[s].startOffset, acc.rate);
  }

  // The channels, streamed through their sinks in blocks.
  std::unique_ptr<RawChannelSink> sink[7];
  const int hint = static_cast<int>(std::min<long long>(n, 1 << 20));
  for (auto& s : sink) s = std::make_unique<RawChannelSink>(k, hint);
  Tally tally[kArchiveSensorCount];
  int blockSamples = kBlockSamples;
  for (int s = kArchiveMag; s <= kArchiveDepth; ++s) {
    const double fit = static_cast<double>(kMaxWindow - 4) / when[s].ratio;
    if (fit < blockSamples) blockSamples = fit < 1.0 ? 1 : static_cast<int>(fit);
  }
  std::vector<float> other;
  for (long long i0 = first; i0 < end; i0 += blockSamples) {
    const int count = static_cast<int>(std::min<long long>(blockSamples, end - i0));
    block.resize(static_cast<size_t>(count) * 3);
    if (!reader->read(kArchiveAcc, i0, count, block.data(), error))
      return refuse("variable " + var[kArchiveAcc] + ": samples " + std::to_string(i0 + 1) + " ... " +
                    std::to_string(i0 + count) + " cannot be read (" + error + ")");
    for (int i = 0; i < count; ++i) {
      const float* a = &block[static_cast<size_t>(i) * 3];
      for (int c = 0; c < 3; ++c) {
        float v = axes[0].sign[c] * a[axes[0].from[c]] * accScale;
        if (std::isnan(v) || !(std::fabs(v) <= kMaxSensorReading)) {
          tally[kArchiveAcc].note(std::isnan(v), i0 + i);
          v = kNaN;
        }
        sink[c]->push(v);
      }
    }
    for (int s = kArchiveMag; s <= kArchiveDepth; ++s) {
      const ArchiveSensorInfo& info = rec.sensor[s];
      const int comps = info.components;
      const long long lo = std::max<long long>(0, static_cast<long long>(std::floor(when[s].at(i0))));
      const long long hi = std::min<long long>(
          info.samples - 1, static_cast<long long>(std::floor(when[s].at(i0 + count - 1))) + 1);
      const int got = static_cast<int>(hi - lo + 1);
      other.resize(static_cast<size_t>(got) * comps);
      if (!reader->read(s, lo, got, other.data(), error))
        return refuse("variable " + var[s] + ": samples " + std::to_string(lo + 1) + " ... " +
                      std::to_string(hi + 1) + " cannot be read (" + error + ")");
      for (int i = 0; i < count; ++i) {
        const double u = when[s].at(i0 + i);
        long long j = static_cast<long long>(std::floor(u + 1e-9));
        double f = u - static_cast<double>(j);
        if (f < 1e-9) f = 0.0;
        if (j < lo) j = lo, f = 0.0;
        if (j >= hi) j = hi, f = 0.0;
        const float* p = &other[static_cast<size_t>(j - lo) * comps];
        const float* q = f > 0.0 ? p + comps : p;
        for (int c = 0; c < comps; ++c) {
          const int from = s == kArchiveMag ? axes[1].from[c] : 0;
          const float sign = s == kArchiveMag ? axes[1].sign[c] : 1.0f;
          float v = f > 0.0 ? static_cast<float>((1.0 - f) * p[from] + f * q[from]) : p[from];
          v *= sign;
          const double lim = s == kArchiveMag ? kMaxSensorReading : 0.0;
          const bool inRange = s == kArchiveMag ? std::fabs(v) <= lim
                                                : (v >= kMinDepthMetres && v <= kMaxDepthMetres);
          if (std::isnan(v) || !inRange) {
            tally[s].note(std::isnan(v), j);
            v = kNaN;
          }
          sink[s == kArchiveMag ? 3 + c : 6]->push(v);
        }
      }
    }
  }
  for (int s = 0; s < kArchiveSensorCount; ++s) tally[s].report(file, var[s]);

  // Repaired and decimated: every channel gives the same count.
  static const char* const kChannel[7] = {"accelerometer x", "accelerometer y", "accelerometer z",
                                          "magnetometer x", "magnetometer y", "magnetometer z",
                                          "depth"};
  float* SensorRecord::*const channel[7] = {&SensorRecord::rawAccX, &SensorRecord::rawAccY, &SensorRecord::rawAccZ,
                                     &SensorRecord::rawMagX, &SensorRecord::rawMagY, &SensorRecord::rawMagZ,
                                     &SensorRecord::rawDepth};
  float* out[7] = {};
  int m = 0;
  for (int c = 0; c < 7; ++c) {
    const int got = sink[c]->finish(n, out[c]);
    if (got < 0) {
      for (float* o : out) delete[] o;
      return refuse(std::string("no usable ") + kChannel[c] + " value");
    }
    m = got;
  }
  for (int c = 0; c < 7; ++c) {
    delete[] (sensors.*channel[c]);
    sensors.*channel[c] = out[c];
  }
  delete[] sensors.rawTemp;
  sensors.rawTemp = nullptr;

  // The frame, the clock, the declination and the positions.
  sensors.animalFrameRecord = rec.animalFrame;
  if (rec.hasStartClock && std::isfinite(rec.startClockSeconds)) {
    double clock = std::fmod(rec.startClockSeconds + acc.startOffset, kDaySeconds);
    if (clock < 0.0) clock += kDaySeconds;
    const int whole = static_cast<int>(std::lround(clock)) % 86400;
    std::string source = shownText(rec.startClockSource.c_str());
    if (acc.startOffset != 0.0) source += " + start_offset";
    const int given = static_cast<int>(std::lround(record->tagOnSec));
    if (record->tagOnGiven && given != whole) {
      std::fprintf(stderr, "%s: tag-on %s from %s; the configuration's tagon_hms %s is used\n",
                   file.c_str(), clockText(whole).c_str(), source.c_str(), clockText(given).c_str());
    } else {
      std::fprintf(stderr, "%s: tag-on %s from %s\n", file.c_str(), clockText(whole).c_str(),
                   source.c_str());
      const int h = whole / 3600, mi = (whole / 60) % 60, se = whole % 60;
      record->tagOnHours = static_cast<float>(h + mi / 60.0 + se / 3600.0);
      record->tagOnSec = static_cast<float>(whole);
      archive.archiveTagOn = whole;
    }
  } else {
    std::fprintf(stderr, "%s: the file states no clock time; tag-on is the configuration's "
                 "tagon_hms %s\n", file.c_str(),
                 clockText(static_cast<int>(std::lround(record->tagOnSec))).c_str());
  }
  if (rec.hasDeclination) {
    const std::string source = shownText(rec.declinationSource.c_str());
    const double d = rec.declinationDegrees;
    if (!(d >= -180.0 && d <= 180.0)) {
      std::fprintf(stderr, "%s: declination %g from %s is not -180 ... 180 degrees; not used\n",
                   file.c_str(), d, source.c_str());
    } else if (record->declinationGiven &&
               std::fabs(d - static_cast<double>(record->declination)) <= kSameDeclination) {
      // The configuration made from this file states the file's own value.
      std::fprintf(stderr, "%s: declination %.2f degrees from %s, the same as the configuration's\n",
                   file.c_str(), d, source.c_str());
    } else if (record->declinationGiven) {
      std::fprintf(stderr, "%s: declination %.2f degrees from %s; the configuration's declination "
                   "%g is used\n", file.c_str(), d, source.c_str(),
                   static_cast<double>(record->declination));
    } else {
      record->declination = static_cast<float>(d);
      std::fprintf(stderr, "%s: declination %.2f degrees from %s (the configuration gives none)\n",
                   file.c_str(), d, source.c_str());
    }
  }
  if (!rec.fixes.empty()) {
    // Positions count from the start of the file's stretch.
    const double base = record->tagOnSec - acc.startOffset - static_cast<double>(first) / acc.rate;
    for (const ArchiveFix& f : rec.fixes) {
      const double hours = (base + f.seconds) / 3600.0;
      if (!(hours >= 0.0 && hours <= kMaxClockHours)) continue;
      archive.archiveFixHours.push_back(hours);
      archive.archiveFixLat.push_back(f.lat);
      archive.archiveFixLon.push_back(f.lon);
    }
    archive.archiveFixSource = file + " variable " + shownText(rec.fixVariable.c_str());
  }
  std::fprintf(stderr, "%s: %lld samples at %g Hz from %s, %s, %s, %s\n", file.c_str(), n,
               acc.rate, var[0].c_str(), var[1].c_str(), var[2].c_str(),
               sensors.animalFrameRecord ? "in the animal frame" : "in the tag frame");
  return m;
}

/*
 * Turns a TagSimulator's samples into the files of each raw layout, plus a configuration, a truth
 * series and a fix file. layoutTriples chooses, per sample, which accelerometer and magnetometer
 * triples a layout stores: the `axes` convention first, otherwise what that layout's loader needs.
 * Each writer opens a SafeFile, streams every raw sample in order and returns the result of
 * commit(). writeRecord maps a RAW_* code to its writer, and writeConfig writes the configuration
 * that loads that data name.
 */
#include "TagWriter.h"

#include "RawLayouts.h"
#include "SafeFile.h"
#include "TagSimulator.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// Encoding of the binary DTAG fixtures, matching writeDtagCalibration:
// accelerometer gain 4 (g = 4 w / 32768), magnetometer gain 106 (value =
// (106 / 53) w / 32768 = w / 16384), depth polynomial 1000 p (p = w / 32768).
constexpr double kAccGain = 4.0;
// Magnetometer code w = m * 32768 * 53 / 106 = m * 16384, so a component of 0.5 field units is
// stored as 8192.
constexpr double kMagGain = 106.0;
// Depth code w = depth * 32768 / 1000: 100 m gives 3276.8, rounded to 3277; depths of 1000 m or
// more saturate at 32767.
constexpr double kDepthScale = 1000.0;

// Rounds to the nearest integer, then saturates instead of wrapping: 40000 becomes 32767 and
// -40000 becomes -32768.
int16_t clampWord(double v) {
  const double r = std::round(v);
  if (r > 32767.0) return 32767;
  if (r < -32768.0) return -32768;
  return static_cast<int16_t>(r);
}

// Casting to uint16_t keeps the two's-complement bits, so -1 is stored as the bytes ff ff, low
// byte first.
void putLE16(unsigned char* p, int16_t w) {
  const uint16_t u = static_cast<uint16_t>(w);
  p[0] = static_cast<unsigned char>(u & 0xff);
  p[1] = static_cast<unsigned char>(u >> 8);
}

// Copies text into the header at an offset, without its terminator and never
// past `end` (exclusive).
void placeField(char* header, int offset, int end, const char* text) {
  // Text longer than the room is cut off, and nothing terminates it, so the header's padding fills
  // the remaining bytes.
  const int room = end - offset;
  const int len = static_cast<int>(std::strlen(text));
  std::memcpy(header + offset, text, static_cast<size_t>(std::min(room, len)));
}

// File-holding triples of sample i for a layout and an axis convention.
void layoutTriples(const TagSimulator& sim, int i, int layout, TagWriter::Axes axes, double a[3],
                   double m[3]) {
  // Named conventions reorder the right-handed (right, forward, up) readings: x takes forward, y
  // takes right (negated for forward-left-up), z takes up (negated for forward-right-down). A
  // resting tag's (0, 0, 1) g becomes (0, 0, -1) under forward-right-down.
  if (axes != TagWriter::kLoaderReady) {
    // The simulator's right-handed tag axes are (right, forward, up).
    double ra[3], rm[3];
    sim.accel(i, ra);
    sim.mag(i, rm);
    const double ySign = axes == TagWriter::kForwardLeftUp ? -1.0 : 1.0;
    const double zSign = axes == TagWriter::kForwardRightDown ? -1.0 : 1.0;
    a[0] = ra[1]; a[1] = ySign * ra[0]; a[2] = zSign * ra[2];
    m[0] = rm[1]; m[1] = ySign * rm[0]; m[2] = zSign * rm[2];
    return;
  }
  // The Acousonde loader does its own negation, so the file keeps the right-handed triad.
  if (layout == RAW_ACOUSONDE) {
    sim.accel(i, a);
    sim.mag(i, m);
    return;
  }
  sim.leftHanded(i, a, m);
  // The three-file loader maps (x, y, z) to (-x, y, -z), so storing (-x, y, -z) of the left-handed
  // triad gives it back unchanged.
  if (layout == RAW_ASCII_3FILES) {
    a[0] = -a[0]; a[2] = -a[2];
    m[0] = -m[0]; m[2] = -m[2];
  }
}

}  // namespace

// Maps [min, max] linearly onto 0..65535, then shifts to -32768..32767. With min -4 and max 4: v =
// 4 gives 32767, v = -4 gives -32768, v = 0 gives round(32767.5) - 32768 = 0. Values outside the
// span saturate.
int16_t TagWriter::mtCode(double v, double min, double max) {
  return clampWord(std::round((v - min) * 65535.0 / (max - min)) - 32768.0);
}

// The header text is cut to 511 characters and written with its NUL. Each 24-byte record then
// holds accelerometer words at bytes 0-5, magnetometer words at 6-11, depth at 12 and temperature
// at 14; bytes 16-23 stay zero.
bool TagWriter::writeBinaryDtag(const char* fileName, const char* header) const {
  SafeFile file(fileName);
  char text[512];
  if (header && *header) {
    std::snprintf(text, sizeof text, "%s", header);
  } else {
    std::snprintf(text, sizeof text, "DTAG,%d,sim", tagNumber);
  }
  file.write(text, std::strlen(text) + 1);
  const int n = sim_.rawCount();
  // Working in chunks bounds the buffer at 4096 * 24 = 98304 bytes, whatever the record length.
  const int chunk = 4096;
  std::vector<unsigned char> buf(static_cast<size_t>(chunk) * 24);
  for (int start = 0; start < n; start += chunk) {
    const int end = std::min(n, start + chunk);
    for (int i = start; i < end; ++i) {
      double a[3], m[3];
      layoutTriples(sim_, i, RAW_BINARY_DTAG, axes, a, m);
      unsigned char* rec = &buf[static_cast<size_t>(i - start) * 24];
      std::memset(rec, 0, 24);
      for (int c = 0; c < 3; ++c) {
        // Accelerometer code = g * 32768 / 4, so 1 g is stored as 8192 and anything beyond about
        // +-4 g saturates.
        putLE16(rec + 2 * c, clampWord(a[c] * 32768.0 / kAccGain));
        putLE16(rec + 6 + 2 * c, clampWord(m[c] * 32768.0 * 53.0 / kMagGain));
      }
      putLE16(rec + 12, clampWord(sim_.depth(i) * 32768.0 / kDepthScale));
      // Temperature code = (T - 75) * 32768 / 125: 15 degrees C gives -15728.64, rounded to
      // -15729.
      putLE16(rec + 14, clampWord((sim_.temperature(i) - 75.0) * 32768.0 / 125.0));
    }
    file.write(buf.data(), static_cast<size_t>(end - start) * 24);
  }
  return file.commit();
}

bool TagWriter::writeDtagCalibration(const char* fileName) const {
  SafeFile file(fileName);
  FILE* f = file.stream();
  // The printed gains are the same constants the binary encoding uses, so changing a constant
  // changes the encoding and its calibration together.
  std::fprintf(f, "cal cal\n%g 0 %g 0 %g 0\nmag\n%g 0 %g 0 %g 0\ndep\n0 %g 0\n", kAccGain, kAccGain,
               kAccGain, kMagGain, kMagGain, kMagGain, kDepthScale);
  return file.commit();
}

bool TagWriter::writeMTFile(const char* fileName, const MTChannel& ch, const int16_t* samples, long count) {
  char header[512];
  // The header is 512 fixed columns: unfilled columns and the gaps between fields stay spaces, and
  // byte 511 stays NUL because no field's end reaches past it.
  std::memset(header, ' ', sizeof header);
  header[511] = '\0';
  char field[300];
  placeField(header, 0, 11, "MTSIM 1.0");
  placeField(header, 11, 104, ch.abbreviation);
  std::snprintf(field, sizeof field, "%02d", ch.month);
  placeField(header, 104, 106, field);
  std::snprintf(field, sizeof field, "%02d", ch.day);
  placeField(header, 107, 109, field);
  std::snprintf(field, sizeof field, "%04d", ch.year);
  placeField(header, 110, 114, field);
  std::snprintf(field, sizeof field, "%02d", ch.hour);
  placeField(header, 115, 117, field);
  std::snprintf(field, sizeof field, "%02d", ch.minute);
  placeField(header, 118, 120, field);
  std::snprintf(field, sizeof field, "%02d", ch.second);
  placeField(header, 121, 123, field);
  std::snprintf(field, sizeof field, "%03d", ch.millisecond);
  placeField(header, 124, 127, field);
  std::snprintf(field, sizeof field, "%.9g", ch.period);
  placeField(header, 128, 142, field);
  std::snprintf(field, sizeof field, "%d", ch.bits);
  placeField(header, 143, 149, field);
  // A single character sits at column 150: 'S' for signed samples, 'U' for unsigned.
  header[150] = ch.isSigned ? 'S' : 'U';
  std::snprintf(field, sizeof field, "%.9g", ch.calMin);
  placeField(header, 152, 166, field);
  std::snprintf(field, sizeof field, "%.9g", ch.calMax);
  placeField(header, 167, 221, field);
  placeField(header, 222, 511, ch.text);

  SafeFile file(fileName);
  file.write(header, sizeof header);
  // A zero or negative count gives an empty buffer, so only the header is written.
  std::vector<unsigned char> buf(static_cast<size_t>(count > 0 ? count : 0) * 2);
  for (long i = 0; i < count; ++i) putLE16(&buf[static_cast<size_t>(i) * 2], samples[i]);
  file.write(buf.data(), buf.size());
  return file.commit();
}

// Writes one channel file per pass; the codes vector is reused, so all seven passes recompute the
// triples. The first failing file stops the run, and files already written stay on disk.
bool TagWriter::writeAcousonde(const char* base) const {
  const int n = sim_.rawCount();
  const TagScenario& sc = sim_.scenario();
  const char letters[] = "IJKXYZP";
  const char* abbrev[] = {"ACCX", "ACCY", "ACCZ", "MAGX", "MAGY", "MAGZ", "PRESS"};
  std::vector<int16_t> codes(static_cast<size_t>(n));
  for (int c = 0; c < 7; ++c) {
    MTChannel ch;
    ch.abbreviation = abbrev[c];
    ch.month = 7;
    ch.day = 15;
    ch.year = 2020;
    ch.hour = sc.tagOnHour;
    ch.minute = sc.tagOnMinute;
    ch.second = sc.tagOnSecond;
    ch.period = 1.0 / sc.rawRate;
    ch.bits = 16;
    ch.isSigned = true;
    if (c < 3) {
      ch.calMin = -acouAccRange;
      ch.calMax = acouAccRange;
    } else if (c < 6) {
      ch.calMin = -acouMagRange;
      ch.calMax = acouMagRange;
    } else {
      // The pressure span is not symmetric: codes run from -20 m to acouDepthMax.
      ch.calMin = -20.0;
      ch.calMax = acouDepthMax;
    }
    ch.text = "simulated tag record";
    for (int i = 0; i < n; ++i) {
      double a[3], m[3];
      layoutTriples(sim_, i, RAW_ACOUSONDE, axes, a, m);
      const double v = c < 3 ? a[c] : (c < 6 ? m[c - 3] : sim_.depth(i));
      codes[static_cast<size_t>(i)] = mtCode(v, ch.calMin, ch.calMax);
    }
    char name[300];
    std::snprintf(name, sizeof name, "%s%c0000%d.MT", base, letters[c], acouFileNumber);
    if (!writeMTFile(name, ch, codes.data(), n)) return false;
  }
  return true;
}

// The file holds the count, then n accelerometer rows, n magnetometer rows and n depth rows, so
// each block recomputes the triples.
bool TagWriter::writeAsciiAmd(const char* fileName) const {
  SafeFile file(fileName);
  FILE* f = file.stream();
  const int n = sim_.rawCount();
  std::fprintf(f, "%d\n", n);
  double a[3], m[3];
  for (int i = 0; i < n; ++i) {
    layoutTriples(sim_, i, RAW_ASCII_AMD, axes, a, m);
    std::fprintf(f, "%.6f %.6f %.6f\n", a[0], a[1], a[2]);
  }
  for (int i = 0; i < n; ++i) {
    layoutTriples(sim_, i, RAW_ASCII_AMD, axes, a, m);
    std::fprintf(f, "%.6f %.6f %.6f\n", m[0], m[1], m[2]);
  }
  for (int i = 0; i < n; ++i) std::fprintf(f, "%.6f\n", sim_.depth(i));
  return file.commit();
}

bool TagWriter::writeAsciiDma(const char* fileName) const {
  SafeFile file(fileName);
  FILE* f = file.stream();
  const int n = sim_.rawCount();
  // A single row per sample, in the column order named by the second header line.
  std::fprintf(f, "DMA %d\ndepth magx magy magz accx accy accz\n", n);
  double a[3], m[3];
  for (int i = 0; i < n; ++i) {
    layoutTriples(sim_, i, RAW_ASCII_DMA, axes, a, m);
    std::fprintf(f, "%.6f %.6f %.6f %.6f %.6f %.6f %.6f\n", sim_.depth(i), m[0], m[1], m[2], a[0], a[1],
                 a[2]);
  }
  return file.commit();
}

bool TagWriter::writeAscii3Files(const char* base) const {
  const int n = sim_.rawCount();
  char name[300];
  double a[3], m[3];
  // One file of triples, named and headed by kind: "acc" or "mag".
  auto writeTriples = [&](const char* kind, bool magnetic) {
    std::snprintf(name, sizeof name, "%s_%s.txt", base, kind);
    SafeFile file(name);
    FILE* f = file.stream();
    std::fprintf(f, "%s %d\n", kind, n);
    for (int i = 0; i < n; ++i) {
      layoutTriples(sim_, i, RAW_ASCII_3FILES, axes, a, m);
      const double* v = magnetic ? m : a;
      std::fprintf(f, "%.6f %.6f %.6f\n", v[0], v[1], v[2]);
    }
    return file.commit();
  };
  // Short-circuit order: if the accelerometer file fails, the magnetometer and pressure files are
  // never written.
  if (!writeTriples("acc", false) || !writeTriples("mag", true)) return false;
  std::snprintf(name, sizeof name, "%s_pres.txt", base);
  SafeFile file(name);
  FILE* f = file.stream();
  std::fprintf(f, "pres %d\n", n);
  for (int i = 0; i < n; ++i) std::fprintf(f, "%.6f\n", sim_.depth(i));
  return file.commit();
}

bool TagWriter::writeRecord(int layout, const char* dataName) const {
  switch (layout) {
    case RAW_BINARY_DTAG: {
      char cal[32];
      std::snprintf(cal, sizeof cal, "DTAG%d.txt", tagNumber);
      // The calibration is written only after the data file succeeds.
      return writeBinaryDtag(dataName) && writeDtagCalibration(cal);
    }
    case RAW_ACOUSONDE:
      return writeAcousonde(dataName);
    case RAW_ASCII_AMD:
      return writeAsciiAmd(dataName);
    case RAW_ASCII_DMA:
      return writeAsciiDma(dataName);
    case RAW_ASCII_3FILES:
      return writeAscii3Files(dataName);
    case RAW_NETCDF:
      return writeNetcdfRecord(sim_, dataName, netcdf);
    case RAW_PRH_MAT:
      return writePrhMat(sim_, dataName, prhMat);
  }
  // Codes that rawLayoutOfCode knows but this switch lacks also end here.
  std::fprintf(stderr, "%s: this layout is not written by this build\n", dataName);
  return false;
}

bool TagWriter::writes(int layout) {
  return rawLayoutOfCode(layout) != nullptr;
}

bool TagWriter::writeConfig(const char* fileName, int layout, const char* dataName, int rawSmooth,
                            double speed, const char* fixFile, const char* trackName) const {
  // Archive layouts state their own tag-on time and rate, so tagon_hms and raw_sample are left out
  // for them.
  const RawLayout* raw = rawLayoutOfCode(layout);
  if (raw == nullptr) return false;
  SafeFile file(fileName);
  FILE* f = file.stream();
  const TagScenario& sc = sim_.scenario();
  if (!raw->isArchive())
    std::fprintf(f, "tagon_hms %d %d %d\n", sc.tagOnHour, sc.tagOnMinute, sc.tagOnSecond);
  std::fprintf(f, "animal HUMPBACK\n");
  if (layout == RAW_ACOUSONDE) std::fprintf(f, "tag ACOU\n");
  if (!raw->isArchive()) std::fprintf(f, "raw_sample %g\n", sc.rawRate);
  std::fprintf(f, "raw_smooth %d\n", rawSmooth);
  std::fprintf(f, "speed %g\n", speed);
  std::fprintf(f, "declination %g\n", sc.declination);
  if (fixFile && *fixFile) std::fprintf(f, "fix_file %s\n", fixFile);
  if (trackName && *trackName) std::fprintf(f, "name %s\n", trackName);
  // Layouts whose key reads a file number get acouFileNumber after the data name, matching
  // writeAcousonde's file names.
  if (raw->readsFileNumber) {
    std::fprintf(f, "%s %s %d\n", raw->configKey, dataName, acouFileNumber);
  } else {
    std::fprintf(f, "%s %s\n", raw->configKey, dataName);
  }
  std::fprintf(f, "end\n");
  return file.commit();
}

void TagWriter::tagIdHeader(char* out, int outSize, int rawSmooth, double speed, const char* trackName) const {
  const TagScenario& sc = sim_.scenario();
  // The text is cut to outSize - 1 characters if it is longer.
  std::snprintf(out, static_cast<size_t>(outSize),
                "DTAG %d tagon_hms %d %d %d animal HUMPBACK raw_sample %g raw_smooth %d speed %g "
                "declination %g name %s tag_id",
                tagNumber, sc.tagOnHour, sc.tagOnMinute, sc.tagOnSecond, sc.rawRate, rawSmooth, speed,
                sc.declination, trackName && *trackName ? trackName : "sim");
}

bool TagWriter::writeTruth(const char* fileName, int rawSmooth) const {
  SafeFile file(fileName);
  FILE* f = file.stream();
  std::fprintf(f, "sample t_s x_m y_m z_m heading_deg pitch_deg roll_deg speed_mps\n");
  // Rows match the decimated track samples: truth is interpolated at each window centre, not taken
  // at a raw sample.
  const int m = sim_.decimatedCount(rawSmooth);
  for (int j = 0; j < m; ++j) {
    const TagSimulator::Truth tr = sim_.truthAt(sim_.centreTime(j, rawSmooth));
    std::fprintf(f, "%d %.3f %.3f %.3f %.3f %.3f %.3f %.3f %.3f\n", j, tr.t, tr.x, tr.y, tr.z, tr.heading,
                 tr.pitch, tr.roll, tr.speed);
  }
  return file.commit();
}

int TagWriter::writeFixes(const char* fileName, double interval, double maxDepth, double originNorthing,
                          double originEasting) const {
  const TagScenario& sc = sim_.scenario();
  const double total = sim_.rawCount() / sim_.rawRate();
  std::vector<double> times;
  if (interval > 0.0) {
    // Candidate times are interval, 2 * interval, ... strictly before the record's end: interval
    // 300 s over 1000 s gives 300, 600 and 900.
    for (double t = interval; t < total; t += interval) {
      // z is minus the depth, so -z <= maxDepth keeps only times near the surface; kept times are
      // rounded to whole seconds.
      if (-sim_.truthAt(t).z <= maxDepth) times.push_back(std::round(t));
    }
  }
  SafeFile file(fileName);
  FILE* f = file.stream();
  std::fprintf(f, "HMS %d\nTIME NORTHING EASTING\n", static_cast<int>(times.size()));
  // The tag-on clock in seconds since midnight: 10:30:15 gives 37815.
  const long tagOn = sc.tagOnHour * 3600L + sc.tagOnMinute * 60L + sc.tagOnSecond;
  for (double t : times) {
    const TagSimulator::Truth tr = sim_.truthAt(t);
    const long clock = tagOn + static_cast<long>(t);
    std::fprintf(f, "%02ld:%02ld:%02ld %.2f %.2f\n", clock / 3600, (clock / 60) % 60, clock % 60,
                 originNorthing + tr.y, originEasting + tr.x);
  }
  if (!file.commit()) return -1;
  return static_cast<int>(times.size());
}

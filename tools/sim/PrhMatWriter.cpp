/*
 * Writes a simulated record as a MAT-file of whale-frame variables through matio. Each sample is
 * rotated from the tag's axes into forward, right and down body axes (prhWhaleFrame), optionally
 * blanked in NaN stretches (prhNanSample), and the record is padded before and after with repeats
 * of its end samples; GPS fixes come from prhGpsFixes. Since matio writes by file name,
 * writePrhMat writes a scratch file beside the target, copies it through SafeFile and then removes
 * it.
 */
#include "PrhMatWriter.h"

#include "SafeFile.h"
#include "TagSimulator.h"

#include <matio.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;

// One numeric variable, n x cols (or cols x n), written from column-major
// data; false when matio refuses it.
bool putMatrix(mat_t* mat, const char* name, matio_classes cls, matio_types type, size_t rows,
               size_t cols, const void* data, matio_compression compress, int flags = 0) {
  size_t dims[2] = {rows, cols};
  // MAT_F_DONT_COPY_DATA makes matio use the caller's buffer, so data must stay alive until
  // Mat_VarWrite returns.
  matvar_t* v = Mat_VarCreate(name, cls, type, 2, dims, const_cast<void*>(data),
                              MAT_F_DONT_COPY_DATA | flags);
  if (v == nullptr) return false;
  const bool ok = Mat_VarWrite(mat, v, compress) == 0;
  Mat_VarFree(v);
  return ok;
}

// INFO.magfield with dec and inc (radians).
bool putInfo(mat_t* mat, double decRadians, double incRadians, matio_compression compress) {
  size_t one[2] = {1, 1};
  const char* infoFields[] = {"magfield"};
  const char* fieldFields[] = {"dec", "inc"};
  matvar_t* info = Mat_VarCreateStruct("INFO", 2, one, infoFields, 1);
  matvar_t* field = Mat_VarCreateStruct("magfield", 2, one, fieldFields, 2);
  if (info == nullptr || field == nullptr) {
    Mat_VarFree(info);
    Mat_VarFree(field);
    return false;
  }
  // Without MAT_F_DONT_COPY_DATA matio keeps copies, freed with the struct.
  Mat_VarSetStructFieldByName(field, "dec", 0,
                              Mat_VarCreate("dec", MAT_C_DOUBLE, MAT_T_DOUBLE, 2, one, &decRadians, 0));
  Mat_VarSetStructFieldByName(field, "inc", 0,
                              Mat_VarCreate("inc", MAT_C_DOUBLE, MAT_T_DOUBLE, 2, one, &incRadians, 0));
  // Once attached, field belongs to info and is freed with it by the single Mat_VarFree below.
  Mat_VarSetStructFieldByName(info, "magfield", 0, field);
  const bool ok = Mat_VarWrite(mat, info, compress) == 0;
  Mat_VarFree(info);
  return ok;
}

// Copies the finished file at `from` to `to` through SafeFile.
bool copyThroughSafeFile(const std::string& from, const char* to) {
  FILE* in = std::fopen(from.c_str(), "rb");
  if (in == nullptr) {
    std::fprintf(stderr, "FAILURE to write %s : %s\n", to, std::strerror(errno));
    return false;
  }
  SafeFile out(to);
  char buf[65536];
  size_t got;
  while ((got = std::fread(buf, 1, sizeof buf, in)) > 0) out.write(buf, got);
  // A read error marks the SafeFile failed, so commit reports failure instead of replacing the
  // target with a short copy.
  if (std::ferror(in)) out.fail(EIO);
  std::fclose(in);
  return out.commit();
}

}  // namespace

void prhWhaleFrame(const TagSimulator& sim, int i, double acc[3], double mag[3]) {
  const TagScenario& sc = sim.scenario();
  // Columns of q are the tag's right-handed axes in the body frame
  // (starboard, forward, dorsal): body = q tag.
  double q[3][3];
  // q depends only on the mount angles, so it is the same for every sample.
  TagSimulator::bodyToWorld(sc.mountHeading, sc.mountPitch, sc.mountRoll, q);
  double ta[3], tm[3];
  sim.accel(i, ta);
  sim.mag(i, tm);
  double ba[3], bm[3];
  for (int r = 0; r < 3; ++r) {
    ba[r] = q[r][0] * ta[0] + q[r][1] * ta[1] + q[r][2] * ta[2];
    bm[r] = q[r][0] * tm[0] + q[r][1] * tm[1] + q[r][2] * tm[2];
  }
  // Forward, right (starboard), down (-dorsal).
  acc[0] = ba[1]; acc[1] = ba[0]; acc[2] = -ba[2];
  mag[0] = bm[1]; mag[1] = bm[0]; mag[2] = -bm[2];
}

bool prhNanSample(const TagSimulator& sim, const PrhMatOptions& opt, int i) {
  const int n = sim.rawCount();
  // i indexes the padded output; k is the simulator sample it stands for.
  const int k = i - opt.samplesBefore;
  // Padding and the first and last real samples are never blanked.
  if (opt.nanGaps <= 0 || k <= 0 || k >= n - 1) return false;
  for (int g = 1; g <= opt.nanGaps; ++g) {
    // Gap g starts g / (nanGaps + 1) of the way through the record, with the product taken in long
    // long so n * g cannot overflow. Example: n = 1000, nanGaps = 3 gives starts 250, 500 and 750.
    // A gap that would reach the last sample is dropped whole.
    const int from = static_cast<int>(static_cast<long long>(n) * g / (opt.nanGaps + 1));
    if (k >= from && k < from + kNanGapSamples && from + kNanGapSamples < n - 1) return true;
  }
  return false;
}

std::vector<PrhGpsFix> prhGpsFixes(const TagSimulator& sim, const PrhMatOptions& opt) {
  std::vector<PrhGpsFix> out;
  const double rate = sim.scenario().rawRate;
  const double cosLat = std::cos(opt.gpsOriginLat * kPi / 180.0);
  const auto fixAt = [&](double t) {
    const TagSimulator::Truth tr = sim.truthAt(t);
    return PrhGpsFix{t, opt.gpsOriginLat + tr.y / kGpsMetresPerDegree,
                     opt.gpsOriginLon + tr.x / (kGpsMetresPerDegree * cosLat)};
  };
  // A deployment gives one fix at time 0; otherwise fixes come every gpsInterval seconds, strictly
  // before the last sample's time, skipping any deeper than gpsMaxDepth. With neither, the list is
  // empty.
  if (opt.gpsDeployment) {
    out.push_back(fixAt(0.0));
  } else if (opt.gpsInterval > 0.0) {
    const double end = (sim.rawCount() - 1) / rate;
    for (double t = opt.gpsInterval; t < end; t += opt.gpsInterval) {
      if (-sim.truthAt(t).z > opt.gpsMaxDepth) continue;
      out.push_back(fixAt(t));
    }
  }
  return out;
}

bool writePrhMat(const TagSimulator& sim, const char* fileName, const PrhMatOptions& opt) {
  const int n = sim.rawCount();
  if (n <= 0 || opt.samplesBefore < 0 || opt.samplesAfter < 0) {
    std::fprintf(stderr, "FAILURE to write %s : no samples\n", fileName);
    return false;
  }
  const TagScenario& sc = sim.scenario();
  const size_t total = static_cast<size_t>(opt.samplesBefore) + n + opt.samplesAfter;
  // Column-major n x 3 (x of every sample, then y, then z); the same numbers
  // read as 3 x n when stored sample after sample.
  std::vector<double> aw(total * 3), mw(total * 3), p(total), dn(total);
  std::vector<unsigned char> tagon(total);
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double tagOnSeconds = sc.tagOnHour * 3600.0 + sc.tagOnMinute * 60.0 + sc.tagOnSecond;
  for (size_t j = 0; j < total; ++j) {
    const long long k = static_cast<long long>(j) - opt.samplesBefore;
    // Padding repeats the first or last real sample's readings and depth, but tagon marks it 0.
    const int i = static_cast<int>(k < 0 ? 0 : (k >= n ? n - 1 : k));
    double a[3], m[3];
    prhWhaleFrame(sim, i, a, m);
    const bool gap = prhNanSample(sim, opt, static_cast<int>(j));
    for (int c = 0; c < 3; ++c) {
      // samplesAlongColumns stores 3 x total, three components per sample; otherwise total x 3
      // with each component's samples contiguous.
      const size_t at = opt.samplesAlongColumns ? j * 3 + c : c * total + j;
      aw[at] = gap ? nan : a[c];
      mw[at] = gap ? nan : m[c];
    }
    p[j] = sim.depth(i);
    // Day number plus the fraction of a day; padding before the record has k < 0 and so falls
    // before tag-on. Example: tag on at 36000 s, rate 10 Hz, k = -5 gives 35999.5 / 86400 added to
    // dateNumberDay.
    dn[j] = opt.dateNumberDay + (tagOnSeconds + static_cast<double>(k) / sc.rawRate) / 86400.0;
    tagon[j] = k >= 0 && k < n ? 1 : 0;
  }

  // matio writes by name: into a scratch file beside the target, then
  // copied through SafeFile so that the target is replaced whole or not at all.
  const std::string scratch = std::string(fileName) + ".matio.part";
  mat_t* mat = Mat_CreateVer(scratch.c_str(), nullptr, opt.mat73 ? MAT_FT_MAT73 : MAT_FT_MAT5);
  if (mat == nullptr) {
    std::fprintf(stderr, "FAILURE to write %s : matio cannot create %s\n", fileName, scratch.c_str());
    return false;
  }
  const matio_compression z = opt.compress ? MAT_COMPRESSION_ZLIB : MAT_COMPRESSION_NONE;
  const size_t rows = opt.samplesAlongColumns ? 3 : total;
  const size_t cols = opt.samplesAlongColumns ? total : 3;
  const size_t vRows = opt.samplesAlongColumns ? 1 : total;
  const size_t vCols = opt.samplesAlongColumns ? total : 1;
  double fs = sc.rawRate;
  // The chain stops at the first refused variable; tagon is stored as uint8 marked logical.
  bool ok = (!opt.withAccelerometer ||
             putMatrix(mat, "Aw", MAT_C_DOUBLE, MAT_T_DOUBLE, rows, cols, aw.data(), z)) &&
            (!opt.withMagnetometer ||
             putMatrix(mat, "Mw", MAT_C_DOUBLE, MAT_T_DOUBLE, rows, cols, mw.data(), z)) &&
            putMatrix(mat, "p", MAT_C_DOUBLE, MAT_T_DOUBLE, vRows, vCols, p.data(), z) &&
            putMatrix(mat, "fs", MAT_C_DOUBLE, MAT_T_DOUBLE, 1, 1, &fs, z) &&
            putMatrix(mat, "DN", MAT_C_DOUBLE, MAT_T_DOUBLE, vRows, vCols, dn.data(), z) &&
            putMatrix(mat, "tagon", MAT_C_UINT8, MAT_T_UINT8, vRows, vCols, tagon.data(), z,
                      MAT_F_LOGICAL) &&
            putInfo(mat, sc.declination * kPi / 180.0, sc.inclination * kPi / 180.0, z);
  const std::vector<PrhGpsFix> gps = prhGpsFixes(sim, opt);
  if (ok && !gps.empty()) {
    std::vector<double> g;  // column-major
    // A deployment fix is one row of latitude and longitude, with no time.
    if (opt.gpsDeployment) {
      g = {gps[0].lat, gps[0].lon};
      ok = putMatrix(mat, "GPS", MAT_C_DOUBLE, MAT_T_DOUBLE, 1, 2, g.data(), z);
    } else {
      const size_t m = gps.size();
      g.resize(m * 3);
      for (size_t k = 0; k < m; ++k) {
        // Seconds from the file's start include the padding before the record.
        const double fromFile = opt.samplesBefore / sc.rawRate + gps[k].seconds;  // s
        g[k] = opt.gpsSeconds ? fromFile
                              : opt.dateNumberDay + (tagOnSeconds + gps[k].seconds) / 86400.0;
        g[m + k] = gps[k].lat;
        g[2 * m + k] = gps[k].lon;
      }
      // m x 3 column-major: times, then latitudes, then longitudes.
      ok = putMatrix(mat, "GPS", MAT_C_DOUBLE, MAT_T_DOUBLE, m, 3, g.data(), z);
    }
  }
  // Mat_Close runs even after a failure, so the scratch file is closed before it is removed.
  ok = Mat_Close(mat) == 0 && ok;
  if (!ok) {
    std::fprintf(stderr, "FAILURE to write %s : matio could not write the variables\n", fileName);
  } else {
    ok = copyThroughSafeFile(scratch, fileName);
  }
  // Once created, the scratch file is removed whether the copy succeeded or not.
  unlink(scratch.c_str());
  return ok;
}

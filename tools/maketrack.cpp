// maketrack: writes the two kinds of track data set into a folder, made the
// way a user makes them.
//
//   maketrack [--out DIR] [--name NAME] [--duration S]
//
// 1. A reconstructed frame track: a simulated raw record (binary DTAG with
//    its calibration and configuration NAME_bin.txt) goes through the
//    program's own start-up; the tag frame is calibrated on the level first
//    stretch of the record, the tag azimuth is set to the animal's magnetic
//    heading there, the track is rebuilt with the animal's speed model and
//    saved: "NAME.vec" and its reload configuration "wNAME.txt".
// 2. A wtk track scene "NAME.wtk" written from the truth series of the same
//    simulation (one record every 0.2 s, projected metres around a UTM-like
//    origin) with the configuration "NAME_wtk.txt" (wtk_file, smooth, end).
//
// NAME has 1 to 19 characters, the longest track name the program keeps; the
// wtk scene is written only for names of up to 16 characters, so that every
// configuration name printed fits the program's prompt. On standard output one
// line per data set says what was written:
//   vec NAME.vec wNAME.txt <samples>
//   wtk NAME.wtk NAME_wtk.txt <records> <smooth>
// Everything the start-up and the reconstruction say goes to standard error.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "SessionSettings.h"
#include "SafeFile.h"
#include "TagScenario.h"
#include "TagSimulator.h"
#include "TagWriter.h"
#include "Track.h"
#include "constants.h"
#include "makeDir.h"
#include "Session.h"

namespace {

constexpr double kRawRate = 50.0;          // Hz, simulated sensor rate
constexpr int kRawSmooth = 10;             // raw samples per track sample (5 Hz track)
constexpr double kSpeed = 1.5;             // m/s, the configuration's constant speed
constexpr double kCalibFrom = 5.0;         // s, start of the calibration stretch
constexpr double kCalibTo = 35.0;          // s, its end (the first leg is level for 40 s)
constexpr double kWtkInterval = 0.2;       // s between wtk records (the 5 Hz base rate)
constexpr int kWtkSmooth = 2;              // the wtk configuration's smooth factor
constexpr double kOriginEast = 350000.0;   // m, projected easting of the scene origin
constexpr double kOriginNorth = 4700000.0; // m, projected northing of the scene origin
constexpr double kWtkStartTime = 1500000000.0;  // s since 1970 UTC of the first record
constexpr double kHeadingRmsLimit = 5.0;        // degrees RMS; a wrong tag azimuth gives tens
constexpr int kMaxNameLength = kTrackNameSize - 1;
// Longest name whose wtk configuration "NAME_wtk.txt" can be typed at the prompt.
constexpr int kMaxWtkNameLength = kConfigNameSize - 1 - 8;

void usage() {
  std::fprintf(stderr, "usage: maketrack [--out DIR] [--name NAME] [--duration S]\n");
}

// Angle difference a - b folded into (-180, 180], degrees.
double angleDiff(double a, double b) {
  double d = std::fmod(a - b, 360.0);
  if (d > 180.0) d -= 360.0;
  if (d <= -180.0) d += 360.0;
  return d;
}

// Heading folded into [0, 360) degrees.
double heading360(double h) {
  double v = std::fmod(h, 360.0);
  return v < 0.0 ? v + 360.0 : v;
}

// The raw record through the program's start-up, calibrated, turned, rebuilt
// and saved as NAME.vec + wNAME.txt. Returns the saved sample count, or -1.
int makeFrameTrack(const TagSimulator& sim, const std::string& name) {
  const TagScenario& sc = sim.scenario();
  TagWriter writer(sim);
  char cal[32];
  std::snprintf(cal, sizeof cal, "DTAG%d.txt", writer.tagNumber);
  const std::string bin = name + ".bin";
  const std::string rawConfig = name + "_bin.txt";
  if (!writer.writeBinaryDtag(bin.c_str()) || !writer.writeDtagCalibration(cal) ||
      !writer.writeConfig(rawConfig.c_str(), RAW_BINARY_DTAG, bin.c_str(), kRawSmooth, kSpeed,
                          nullptr, name.c_str())) {
    std::fprintf(stderr, "maketrack: cannot write the raw record %s\n", bin.c_str());
    return -1;
  }

  // The start-up as the program runs it (it ends the process on a bad data set).
  SessionSettings gui;
  // The raw configuration is opened by name, never typed: a buffer of its size.
  std::vector<char> configName(rawConfig.begin(), rawConfig.end());
  configName.resize(std::max<size_t>(configName.size() + 1, kConfigNameSize), '\0');
  Session wp(configName.data(), &gui);
  if (std::strcmp(gui.requests.trackName, name.c_str()) != 0) {
    std::fprintf(stderr, "maketrack: track name %s, expected %s\n", gui.requests.trackName, name.c_str());
    return -1;
  }

  // Calibration stretch: set-point and cursor on the level first leg.
  const double trackRate = sc.rawRate / kRawSmooth;  // Hz
  wp.section.setPoint = static_cast<int>(kCalibFrom * trackRate);
  wp.playback.cursor = static_cast<int>(kCalibTo * trackRate);
  wp.setTagGrav();
  if (gui.track.dataState != DATA_CALIBRATED) {
    std::fprintf(stderr, "maketrack: the tag frame was not calibrated\n");
    return -1;
  }
  // Tag azimuth: the magnetic heading of the calibration leg, then the
  // rebuild with the animal's speed model.
  wp.rotateTag(static_cast<float>(sc.segments.front().heading - sc.declination));
  wp.setTagAzim();

  // Kinematic acceleration (speed strokes, turns) tilts the rebuilt heading
  // by a few degrees at most; a large mean error means a broken pipeline.
  double sum2 = 0.0, worst = 0.0;
  int used = 0;
  for (int j = 0; j < wp.data.nSamples; ++j) {
    const TagSimulator::Truth tr = sim.truthAt(sim.centreTime(j, kRawSmooth));
    if (std::fabs(tr.pitch) >= 60.0) continue;  // heading loses meaning near the poles
    const double e = angleDiff(wp.data.track->heading[j], tr.heading);
    sum2 += e * e;
    worst = std::max(worst, std::fabs(e));
    ++used;
  }
  const double rms = used > 0 ? std::sqrt(sum2 / used) : 0.0;
  std::fprintf(stderr, "maketrack: heading error of the rebuilt track: RMS %.2f, largest %.2f degrees\n",
               rms, worst);
  if (used == 0 || !(rms < kHeadingRmsLimit)) {
    std::fprintf(stderr, "maketrack: the rebuilt track does not follow the simulated animal\n");
    return -1;
  }

  wp.writeFrameTrack();
  struct stat st;
  if (stat((name + ".vec").c_str(), &st) != 0 || stat(("w" + name + ".txt").c_str(), &st) != 0) {
    std::fprintf(stderr, "maketrack: the track was not saved\n");
    return -1;
  }
  return wp.data.nSamples;
}

// The truth series as a wtk track scene with its configuration. Returns the
// number of records, or -1.
int makeWtkScene(const TagSimulator& sim, const std::string& name) {
  const std::string wtk = name + ".wtk";
  const std::string config = name + "_wtk.txt";
  SafeFile scene(wtk.c_str());
  FILE* f = scene.stream();
  // Line 1, the origin line and two more header lines; no upper-case 'Z'
  // before the end mark (it ends the data).
  std::fprintf(f, "<scene name=\"%s\">\n", name.c_str());
  std::fprintf(f, "<origin v=\"%.3f %.3f %.3f\"/>\n", kOriginEast + 0.5, kOriginNorth + 0.5, 0.0);
  std::fprintf(f, "<units v=\"m s deg\"/>\n");
  std::fprintf(f, "<source v=\"simulated\"/>\n");
  const int records = static_cast<int>(sim.scenario().totalDuration() / kWtkInterval);
  for (int i = 0; i < records; ++i) {
    const TagSimulator::Truth tr = sim.truthAt(i * kWtkInterval);
    // p: easting, northing (m), z (m, -depth); t: s since 1970 UTC;
    // o: -roll, pitch, heading (degrees).
    std::fprintf(f, "<r p=\"%.3f %.3f %.3f\" t=\"%.3f\" o=\"%.3f %.3f %.3f\"/>\n", kOriginEast + tr.x,
                 kOriginNorth + tr.y, tr.z, kWtkStartTime + i * kWtkInterval, -tr.roll, tr.pitch,
                 heading360(tr.heading));
  }
  std::fprintf(f, "</Zend>\n");
  if (!scene.commit()) {
    std::fprintf(stderr, "maketrack: cannot write %s\n", wtk.c_str());
    return -1;
  }
  SafeFile c(config.c_str());
  std::fprintf(c.stream(), "wtk_file %s\nsmooth %d\nend\n", wtk.c_str(), kWtkSmooth);
  if (!c.commit()) {
    std::fprintf(stderr, "maketrack: cannot write %s\n", config.c_str());
    return -1;
  }
  return records;
}

}  // namespace

int main(int argc, char** argv) {
  std::string out = ".", name = "trk";
  double duration = 0.0;  // s, the simulated record's own length when 0
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--help" || a == "-h") {
      usage();
      return 0;
    }
    if (i + 1 >= argc) {
      usage();
      return 2;
    }
    if (a == "--out") {
      out = argv[++i];
    } else if (a == "--duration") {
      duration = std::atof(argv[++i]);
    } else if (a == "--name") {
      name = argv[++i];
    } else {
      usage();
      return 2;
    }
  }
  if (name.empty() || static_cast<int>(name.size()) > kMaxNameLength ||
      name.find_first_of("/ \t") != std::string::npos) {
    std::fprintf(stderr, "maketrack: the name must have 1 to %d characters, no '/' or blanks\n",
                 kMaxNameLength);
    return 2;
  }
  if (!makeDir(out) || chdir(out.c_str()) != 0) {
    std::fprintf(stderr, "maketrack: cannot use the folder %s\n", out.c_str());
    return 1;
  }

  TagScenario scenario = TagScenario::shortRecord(kRawRate);
  // The calibration stretch must lie inside the record.
  if (duration > 0.0) scenario.duration = std::max(duration, kCalibTo + 5.0);
  const TagSimulator sim(scenario);
  const int samples = makeFrameTrack(sim, name);
  if (samples < 0) return 1;
  std::printf("vec %s.vec w%s.txt %d\n", name.c_str(), name.c_str(), samples);
  if (static_cast<int>(name.size()) > kMaxWtkNameLength) return 0;
  const int records = makeWtkScene(sim, name);
  if (records < 0) return 1;
  std::printf("wtk %s.wtk %s_wtk.txt %d %d\n", name.c_str(), name.c_str(), records, kWtkSmooth);
  return 0;
}

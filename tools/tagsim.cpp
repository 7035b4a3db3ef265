// tagsim: writes a simulated tag record in the raw layouts the program reads,
// each with a configuration file that loads it, plus the truth series and a
// fix file.
//
//   tagsim [--preset short|steady|demo] [--out DIR] [--name NAME]
//          [--format all|bin,mt,amd,dma,3f,tagid] [--rate HZ] [--smooth K]
//          [--hours H] [--duration S] [--speed M_PER_S] [--fixes SECONDS]
//          [--axes loader|fru|frd|flu] [--mount H,P,R] [--no-truth]
//          [--nc-axes XYZ] [--nc-frame tag|animal] [--nc-unit g|m/s2] [--nc-dims axis|sample]
//          [--nc-cut S] [--nc-crop] [--nc-pos S] [--nc-gaps N] [--nc-slow D] [--nc-netcdf4]
//          [--mat-version 5|7.3] [--nan-gaps N] [--mat-gps S|deploy] [--mat-gps-seconds]
//          [--mat-no-mag] [--mat-depth-only]
//          [--mag-offset X,Y,Z] [--mag-scale X,Y,Z] [--nc-no-mag] [--nc-no-acc] [--nc-mag-raw]
//          [--nc-mag-frame tag|sensor]
//
// Files written in DIR for NAME (at most 12 characters):
//   bin:   NAME.bin, DTAG7.txt, NAME_bin.txt (configuration)
//   mt:    NAMEI00001.MT ... NAMEP00001.MT, NAME_mt.txt
//   amd:   NAME.amd, NAME_amd.txt
//   dma:   NAME.dma, NAME_dma.txt
//   3f:    NAME_acc.txt, NAME_mag.txt, NAME_pres.txt, NAME_3f.txt
//   tagid: NAME_id.bin (its header is the configuration; start the program with
//          that name)
//   nc:    NAME.nc (a netCDF tag archive), NAME_nc.txt
//
// netCDF archive options: --nc-axes the directions of the file's x, y, z (any
// three letters of F/B, R/L, U/D or N/E/D; default FRU), --nc-frame the frame
// attribute, --nc-unit the accelerometer's unit, --nc-dims which dimension
// comes first, --nc-cut a cut from S seconds on (stated as udm_segment, or as
// crop with --nc-crop), --nc-pos positions every S seconds at the surface in
// POS (then no fix file), --nc-gaps a NaN every N samples, --nc-slow the
// magnetometer and depth at the rate / D, --nc-netcdf4 a netCDF-4 file,
// --nc-no-mag no magnetometer (A and P only), --nc-no-acc no accelerometer
// (with --nc-no-mag: depth alone), --nc-mag-raw M's history names
// no calibration step (the file marks it as not calibrated), --nc-mag-frame
// M's frame attribute when it differs from the others'.
//
// --mag-offset, --mag-scale: an uncalibrated magnetometer in every layout, each
// reading scale * field + offset per axis of the tag (offset in field units,
// the field being 0.5 long).
//   mat:   NAME.mat, the prh MATLAB file of a CATS tag (whale frame; see
//          sim/PrhMatWriter.h), NAME_mat.txt: --mat-version 5 (default,
//          compressed) or 7.3, --nan-gaps N short gaps of NaN rows in Aw and Mw,
//          --mat-gps S positions of the true track every S seconds at the
//          surface in GPS (times as datenums; seconds from the file's first
//          sample with --mat-gps-seconds; then no fix file), --mat-gps deploy
//          the deployment position alone (1 x 2, no time); --mat-no-mag no
//          Mw (acceleration and depth), --mat-depth-only p alone.
//   NAME_truth.txt (truth at the track samples) and NAME_fix.txt (fixes).
//
// --axes: loader (default) writes each layout as its loader needs it; fru, frd
// and flu write the readings of a tag whose x, y, z axes point forward-right-up,
// forward-right-down or forward-left-up, unconverted (docs/GUIDE.md, "The sensor
// frame", says what to change before loading them).
//
// --mount: the tag's heading, pitch and roll on the animal (degrees) instead of
// the preset's; 0,0,0 gives a record already in the animal frame, as toolboxes
// export them.
#include "RawLayouts.h"
#include "TagScenario.h"
#include "TagSimulator.h"
#include "TagWriter.h"
#include "makeDir.h"

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

void usage() {
  std::fprintf(stderr,
               "usage: tagsim [--preset short|steady|demo] [--out DIR] [--name NAME]\n"
               "              [--format all|bin,mt,amd,dma,3f,tagid] [--rate HZ] [--smooth K]\n"
               "              [--hours H] [--duration S] [--speed M_PER_S] [--fixes SECONDS]\n"
               "              [--axes loader|fru|frd|flu] [--mount H,P,R] [--no-truth]\n"
               "              [--nc-axes XYZ] [--nc-frame tag|animal] [--nc-unit g|m/s2]\n"
               "              [--nc-dims axis|sample] [--nc-cut S] [--nc-crop] [--nc-pos S]\n"
               "              [--nc-gaps N] [--nc-slow D] [--nc-netcdf4]\n"
               "              [--mat-version 5|7.3] [--nan-gaps N] [--mat-gps S|deploy]\n"
               "              [--mat-gps-seconds] [--mat-no-mag] [--mat-depth-only]\n"
               "              [--mag-offset X,Y,Z] [--mag-scale X,Y,Z] [--nc-no-mag] [--nc-no-acc]\n"
               "              [--nc-mag-raw] [--nc-mag-frame tag|sensor]\n");
}

// "all" stands for every layout this build writes but the tag_id record.
bool wants(const std::string& formats, const char* f, bool written = true) {
  const std::string list = "," + formats + ",";
  if (list.find(",all,") != std::string::npos && std::strcmp(f, "tagid") != 0 && written)
    return true;
  return list.find(std::string(",") + f + ",") != std::string::npos;
}

// The choices of the command line, with their defaults.
struct Options {
  std::string preset = "short", out = ".", name = "sim", formats = "all", axes = "loader";
  double rate = 0.0, hours = 3.0, duration = 0.0, speed = 1.5, fixInterval = 300.0;
  int smooth = 0;  // raw_smooth; 0: from the raw rate
  bool truth = true;
  bool mountGiven = false;
  double mount[3] = {0.0, 0.0, 0.0};  // heading, pitch, roll of the tag on the animal, degrees
  double magOffset[3] = {0.0, 0.0, 0.0};  // hard-iron offset, field units, tag x y z
  double magScale[3] = {1.0, 1.0, 1.0};   // soft-iron scale per tag axis
  NetcdfRecordOptions nc;
  PrhMatOptions prh;
};

// Reads the command line into o: -1 when the run goes on, else the exit
// status (0 after --help, 2 after the usage message for a wrong argument).
int parseArguments(int argc, char** argv, Options& o) {
  NetcdfRecordOptions& nc = o.nc;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    const bool hasValue = i + 1 < argc;
    if (a == "--no-truth") {
      o.truth = false;
    } else if (a == "--nc-crop") {
      nc.cutByCrop = true;
    } else if (a == "--nc-netcdf4") {
      nc.netcdf4 = true;
    } else if (a == "--nc-no-mag") {
      nc.withMagnetometer = false;
    } else if (a == "--nc-no-acc") {
      nc.withAccelerometer = false;
    } else if (a == "--nc-mag-raw") {
      nc.magHistory = "sens_struct";
    } else if (a == "--nc-mag-frame" && hasValue) {
      nc.magFrame = argv[++i];
    } else if ((a == "--mag-offset" || a == "--mag-scale") && hasValue) {
      double* v = a == "--mag-offset" ? o.magOffset : o.magScale;
      char rest = 0;
      if (std::sscanf(argv[++i], "%lf,%lf,%lf%c", &v[0], &v[1], &v[2], &rest) != 3) {
        usage();
        return 2;
      }
    } else if (a == "--nc-axes" && hasValue) {
      nc.axes = argv[++i];
    } else if (a == "--nc-frame" && hasValue) {
      nc.frame = argv[++i];
    } else if (a == "--nc-unit" && hasValue) {
      nc.metresPerSecond2 = std::string(argv[++i]) == "m/s2";
    } else if (a == "--nc-dims" && hasValue) {
      nc.axisFirst = std::string(argv[++i]) != "sample";
    } else if (a == "--nc-cut" && hasValue) {
      nc.cutSeconds = std::atof(argv[++i]);
    } else if (a == "--nc-pos" && hasValue) {
      nc.positionInterval = std::atof(argv[++i]);
    } else if (a == "--nc-gaps" && hasValue) {
      nc.gapEvery = std::atoi(argv[++i]);
    } else if (a == "--nc-slow" && hasValue) {
      nc.slowDivisor = std::atoi(argv[++i]);
    } else if (a == "--mat-version" && hasValue) {
      const std::string v = argv[++i];
      if (v != "5" && v != "7.3") {
        usage();
        return 2;
      }
      o.prh.mat73 = v == "7.3";
    } else if (a == "--nan-gaps" && hasValue) {
      o.prh.nanGaps = std::atoi(argv[++i]);
    } else if (a == "--mat-gps" && hasValue) {
      const std::string v = argv[++i];
      o.prh.gpsDeployment = v == "deploy";
      if (!o.prh.gpsDeployment) o.prh.gpsInterval = std::atof(v.c_str());
      if (!o.prh.gpsDeployment && !(o.prh.gpsInterval > 0.0)) {
        usage();
        return 2;
      }
    } else if (a == "--mat-gps-seconds") {
      o.prh.gpsSeconds = true;
    } else if (a == "--mat-no-mag") {
      o.prh.withMagnetometer = false;
    } else if (a == "--mat-depth-only") {
      o.prh.withMagnetometer = false;
      o.prh.withAccelerometer = false;
    } else if (a == "--help" || a == "-h") {
      usage();
      return 0;
    } else if (!hasValue) {
      usage();
      return 2;
    } else if (a == "--preset") {
      o.preset = argv[++i];
    } else if (a == "--out") {
      o.out = argv[++i];
    } else if (a == "--name") {
      o.name = argv[++i];
    } else if (a == "--format") {
      o.formats = argv[++i];
    } else if (a == "--rate") {
      o.rate = std::atof(argv[++i]);
    } else if (a == "--smooth") {
      o.smooth = std::atoi(argv[++i]);
    } else if (a == "--hours") {
      o.hours = std::atof(argv[++i]);
    } else if (a == "--duration") {
      o.duration = std::atof(argv[++i]);
    } else if (a == "--speed") {
      o.speed = std::atof(argv[++i]);
    } else if (a == "--fixes") {
      o.fixInterval = std::atof(argv[++i]);
    } else if (a == "--axes") {
      o.axes = argv[++i];
    } else if (a == "--mount") {
      char rest = 0;
      if (std::sscanf(argv[++i], "%lf,%lf,%lf%c", &o.mount[0], &o.mount[1], &o.mount[2], &rest) !=
          3) {
        usage();
        return 2;
      }
      o.mountGiven = true;
    } else {
      usage();
      return 2;
    }
  }
  return -1;
}

// The preset's scenario with the duration and mounting of the command line;
// false for an unknown preset.
bool makeScenario(const Options& o, TagScenario& sc) {
  const double rate = o.rate;
  if (o.preset == "short") {
    sc = TagScenario::shortRecord(rate > 0.0 ? rate : 50.0);
  } else if (o.preset == "steady") {
    sc = TagScenario::steadyStretches(rate > 0.0 ? rate : 50.0);
  } else if (o.preset == "demo") {
    sc = TagScenario::humpbackDemo(rate > 0.0 ? rate : 10.0, o.hours);
  } else {
    return false;
  }
  if (o.duration > 0.0) sc.duration = o.duration;
  for (int c = 0; c < 3; ++c) {
    sc.magOffset[c] = o.magOffset[c];
    sc.magScale[c] = o.magScale[c];
  }
  if (o.mountGiven) {
    sc.mountHeading = o.mount[0];
    sc.mountPitch = o.mount[1];
    sc.mountRoll = o.mount[2];
  }
  return true;
}

// The --axes word as the writer's choice; false for an unknown word.
bool axesFromWord(const std::string& axes, TagWriter::Axes& axesChoice) {
  axesChoice = TagWriter::kLoaderReady;
  if (axes == "fru") {
    axesChoice = TagWriter::kForwardRightUp;
  } else if (axes == "frd") {
    axesChoice = TagWriter::kForwardRightDown;
  } else if (axes == "flu") {
    axesChoice = TagWriter::kForwardLeftUp;
  } else if (axes != "loader") {
    return false;
  }
  return true;
}

// Writes the fix file, each chosen layout's record and configuration, the
// tag_id record and the truth series in the current folder; the exit status.
int writeFiles(const Options& o, const TagScenario& sc, TagWriter::Axes axesChoice, int smooth) {
  const std::string& name = o.name;
  const std::string& formats = o.formats;
  const NetcdfRecordOptions& nc = o.nc;
  const double speed = o.speed, fixInterval = o.fixInterval;
  TagSimulator sim(sc);
  TagWriter writer(sim);
  writer.axes = axesChoice;
  writer.netcdf = nc;
  writer.prhMat = o.prh;
  std::fprintf(stderr, "tagsim: %d raw samples at %g Hz (%.1f s), raw_smooth %d\n", sim.rawCount(),
               sc.rawRate, sim.rawCount() / sc.rawRate, smooth);

  bool ok = true;
  std::string fixName;
  if (fixInterval > 0.0) {
    fixName = name + "_fix.txt";
    const int fixes = writer.writeFixes(fixName.c_str(), fixInterval, 2.0);
    ok = ok && fixes >= 0;
    std::fprintf(stderr, "tagsim: %d fixes in %s\n", fixes, fixName.c_str());
  }
  const char* fix = fixName.empty() ? nullptr : fixName.c_str();
  const char* track = name.c_str();
  // Each layout's record and the configuration that loads it, "<name>_<word>.txt".
  for (const RawLayout& layout : rawLayouts()) {
    if (!wants(formats, layout.simWord, TagWriter::writes(layout.code))) continue;
    const std::string data = name + layout.fileEnding;
    const std::string config = name + "_" + layout.simWord + ".txt";
    // An archive with positions has no fix file in its configuration.
    const char* fixes = (layout.code == RAW_NETCDF && nc.positionInterval > 0.0) ||
                                (layout.code == RAW_PRH_MAT && o.prh.gpsInterval > 0.0)
                            ? nullptr
                            : fix;
    ok = ok && writer.writeRecord(layout.code, data.c_str()) &&
         writer.writeConfig(config.c_str(), layout.code, data.c_str(), smooth, speed, fixes, track);
  }
  // A binary DTAG record whose header is itself a configuration.
  if (wants(formats, "tagid")) {
    char header[512];
    char cal[32];
    std::snprintf(cal, sizeof cal, "DTAG%d.txt", writer.tagNumber);
    writer.tagIdHeader(header, sizeof header, smooth, speed, track);
    ok = ok && writer.writeBinaryDtag((name + "_id.bin").c_str(), header) && writer.writeDtagCalibration(cal);
  }
  if (o.truth) ok = ok && writer.writeTruth((name + "_truth.txt").c_str(), smooth);
  if (!ok) {
    std::fprintf(stderr, "tagsim: writing failed\n");
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  const int status = parseArguments(argc, argv, o);
  if (status >= 0) return status;
  if (o.name.empty() || o.name.size() > 12 || o.name.find('/') != std::string::npos) {
    std::fprintf(stderr, "tagsim: the name must have 1 to 12 characters and no '/'\n");
    return 2;
  }

  TagScenario sc;
  if (!makeScenario(o, sc)) {
    usage();
    return 2;
  }
  const int smooth =
      o.smooth > 0 ? o.smooth : std::max(1, static_cast<int>(std::lround(sc.rawRate / 5.0)));

  if (!makeDir(o.out) || chdir(o.out.c_str()) != 0) {
    std::fprintf(stderr, "tagsim: cannot use the folder %s\n", o.out.c_str());
    return 1;
  }
  TagWriter::Axes axesChoice = TagWriter::kLoaderReady;
  if (!axesFromWord(o.axes, axesChoice)) {
    usage();
    return 2;
  }
  return writeFiles(o, sc, axesChoice, smooth);
}

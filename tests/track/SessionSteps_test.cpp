// Repeating a session: the step keys read in order, the places they name
// (samples or clock times), the replay through the window's operations, the
// journal the window's choices are noted in, and the run without a window.
//
// World: x east, y north, z up (m). Angles in degrees, heading 0 north.
#include <gtest/gtest.h>
#include <netcdf.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "BatchRun.h"
#include "ConfigRun.h"
#include "RawLayouts.h"
#include "RawRecord.h"
#include "RawTrackStart.h"
#include "Session.h"
#include "SessionSettings.h"
#include "SessionSteps.h"
#include "TagScenario.h"
#include "TagSimulator.h"
#include "TagWriter.h"
#include "TempDirTest.h"
#include "Track.h"
#include "VecFile.h"

namespace {

constexpr double kRawRate = 50.0;  // Hz
constexpr int kSmooth = 10;        // raw samples per track sample: 5 Hz track

std::string fileText(const char* name) {
  std::ifstream in(name, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

double wrap180(double d) {
  while (d > 180.0) d -= 360.0;
  while (d <= -180.0) d += 360.0;
  return d;
}

// The mounted tag: level for two minutes heading 72 degrees (the calibration
// stretch), then turns, a descent and an ascent; the tag sits on the body
// turned, pitched and rolled.
TagScenario mountedTag() {
  TagScenario sc;
  sc.rawRate = kRawRate;
  sc.inclination = 60.0;
  sc.mountHeading = 30.0;
  sc.mountPitch = -20.0;
  sc.mountRoll = 50.0;
  sc.turnTime = 40.0;
  sc.startDepth = 10.0;
  sc.addLegs({{120, 72, 0, 0}, {90, 160, 0, 20}, {90, -120, 30, 0}, {90, -30, -25, -35}}, 1.0);
  return sc;
}

class SessionSteps : public TempDirTest {
 protected:
  // The record as a binary DTAG file and a configuration that loads it,
  // followed by `steps`.
  void writeRecord(const TagSimulator& sim, const std::string& steps) {
    TagWriter w(sim);
    ASSERT_TRUE(w.writeBinaryDtag("rec.bin"));
    ASSERT_TRUE(w.writeDtagCalibration("DTAG7.txt"));
    std::ofstream cfg("rec.txt");
    cfg << "raw_sample 50\nraw_smooth 10\nspeed 1\nname rec\nbin_file rec.bin\n" << steps << "end\n";
  }
};

// ---- places and keys ------------------------------------------------------------

TEST(SamplePlace, NumbersAndClockTimesOnly) {
  const struct {
    const char* text;
    bool good;
    bool clock;
    double value;  // sample, or seconds of the day
  } cases[] = {
      {"0", true, false, 0},           {"100", true, false, 100},
      {"10:30:05", true, true, 37805}, {"10:30:05.5", true, true, 37805.5},
      {"24:01:30", true, true, 86490}, {"", false, false, 0},
      {"-1", false, false, 0},         {"1e3", false, false, 0},
      {"12.5", false, false, 0},       {"99999999999", false, false, 0},
      {"10:60:00", false, false, 0},   {"10:00:60", false, false, 0},
      {"10:00", false, false, 0},      {"a:b:c", false, false, 0},
      {"10:00:-1", false, false, 0},   {"1:2:3:4", false, false, 0},
      {"10:00:05x", false, false, 0},  {"48:00:00", false, false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    SamplePlace p;
    ASSERT_EQ(parseSamplePlace(c.text, p), c.good);
    if (!c.good) continue;
    EXPECT_EQ(p.isClock, c.clock);
    EXPECT_DOUBLE_EQ(c.clock ? p.clockSec : p.sample, c.value);
  }
}

TEST(SamplePlace, ClockTimesGoToTheNearestSampleOfTheRecord) {
  SamplePlace p;
  const double tagOn = 10 * 3600.0 + 30 * 60.0;  // 10:30:00
  ASSERT_TRUE(parseSamplePlace("10:31:00.6", p));
  // 60.6 s at 0.2 s a sample is sample 303, also when 0.2 is a float.
  EXPECT_EQ(sampleOfPlace(p, tagOn, static_cast<float>(0.2), 1000), 303);
  ASSERT_TRUE(parseSamplePlace("00:00:10", p));  // past midnight: the next day
  EXPECT_EQ(sampleOfPlace(p, 86390.0, 1.0, 100), 20);
  ASSERT_TRUE(parseSamplePlace("10:29:59", p));  // before tag-on is the next day: outside
  EXPECT_EQ(sampleOfPlace(p, tagOn, 0.2, 1000), -1);
  ASSERT_TRUE(parseSamplePlace("999", p));
  EXPECT_EQ(sampleOfPlace(p, tagOn, 0.2, 1000), 999);
  ASSERT_TRUE(parseSamplePlace("1000", p));
  EXPECT_EQ(sampleOfPlace(p, tagOn, 0.2, 1000), -1);
}

TEST(SessionStepKeys, ReadInOrderAndRefusedLikeOtherKeys) {
  SessionSettings gui;
  Session wp(&gui);
  ConfigResult r;
  const std::string err = readConfigText(
      wp,
      "tag_azimuth 10\ncalibrate 100 10:30:20\ntag_azimuth 72\nrotate_tag_to 75.5\nsetaz\n"
      "track_set\ncursor 300\nclip_end 900\ngeoref_toggle\ngeoref_step\ngeoref_undo\n"
      "georef_fit\ngeoref_drift\nspeed_fit\nexport out.nc\nexport out.csv\nend\n",
      &r);
  EXPECT_EQ(r.problems, 0) << err;
  // Before a calibrate step tag_azimuth is the configured azimuth; after it, a step.
  EXPECT_TRUE(wp.calibration.configAzimuthGiven());
  EXPECT_FLOAT_EQ(wp.calibration.configAzimuth(), 10.0f);
  const std::vector<StepKind> kinds = {
      StepKind::Calibrate,    StepKind::TypedAzimuth, StepKind::RotateTo,    StepKind::SetAz,
      StepKind::TrackSet,     StepKind::Cursor,       StepKind::ClipEnd,     StepKind::GeorefToggle,
      StepKind::GeorefStep,   StepKind::GeorefUndo,   StepKind::GeorefFit,   StepKind::GeorefDrift,
      StepKind::SpeedFit};
  ASSERT_EQ(r.steps.size(), kinds.size());
  for (size_t i = 0; i < kinds.size(); ++i) EXPECT_EQ(r.steps[i].kind, kinds[i]) << i;
  EXPECT_EQ(r.steps[0].values, "100 10:30:20");
  EXPECT_TRUE(r.steps[0].place[1].isClock);
  EXPECT_DOUBLE_EQ(r.steps[2].degrees, 75.5);
  EXPECT_EQ(r.exports, (std::vector<std::string>{"out.nc", "out.csv"}));
  // The text kept for the session file stops before `end`.
  EXPECT_EQ(r.text.substr(0, 15), "tag_azimuth 10\n");
  EXPECT_EQ(r.text.substr(r.text.size() - 15), "\nexport out.csv");

  const struct {
    const char* text;
    const char* line;
  } bad[] = {
      {"calibrate 100 x\nend\n", "CONFIG :: bad value calibrate 100 x, the step is left out"},
      {"calibrate 100 -5\nend\n", "CONFIG :: bad value calibrate 100 -5, the step is left out"},
      {"rotate_tag_to nan\nend\n", "CONFIG :: bad value rotate_tag_to nan, the step is left out"},
      {"clip_end 10:61:00\nend\n", "CONFIG :: bad value clip_end 10:61:00, the step is left out"},
      {"export out.txt\nend\n", "CONFIG :: bad value export out.txt (the name ends in .nc or .csv), no export"},
      {"calibrate 100", "CONFIG :: no value for calibrate"},
  };
  for (const auto& b : bad) {
    SCOPED_TRACE(b.text);
    SessionSettings g;
    Session s(&g);
    ConfigResult rb;
    const std::string e = readConfigText(s, b.text, &rb);
    EXPECT_NE(e.find(b.line), std::string::npos) << e;
    EXPECT_GE(rb.problems, 1);
    EXPECT_TRUE(rb.steps.empty());
    EXPECT_TRUE(rb.exports.empty());
  }
}

// ---- replay and the window ------------------------------------------------------

// calibrate and tag_azimuth replayed at load give the track the window's
// Set, Rec and typed azimuth give, bit for bit; the heading follows the
// simulated animal; and the journal of the window's session holds the keys
// that repeat it.
TEST_F(SessionSteps, ReplayedStepsGiveTheWindowsTrack) {
  const TagSimulator sim(mountedTag());
  writeRecord(sim, "calibrate 100 500\ntag_azimuth 72\n");
  SessionSettings gBatch;
  testing::internal::CaptureStderr();
  Session* batch = startWithConfig(&gBatch, fileText("rec.txt"), "rec.txt");
  const std::string log = testing::internal::GetCapturedStderr();
  ASSERT_NE(log.find("SESSION STEP 2 of 2 : tag_azimuth 72"), std::string::npos) << log;
  ASSERT_EQ(log.find("REFUSED"), std::string::npos) << log;

  // The window: Set on 100, ] until 500, Rec; 72 typed into the panel.
  SessionSettings gWin;
  testing::internal::CaptureStderr();
  Session* win = startWithConfig(&gWin, "raw_sample 50\nraw_smooth 10\nspeed 1\nname rec\nbin_file rec.bin\nend\n", "win.txt");
  win->section.setPoint = 100;
  win->playback.cursor = 500;
  ASSERT_TRUE(win->setTagGrav());
  ASSERT_TRUE(win->typeTagAzimuth("72"));
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(win->journal.steps(), (std::vector<std::string>{"calibrate 100 500", "tag_azimuth 72"}));

  const Track& a = *batch->data.track;
  const Track& b = *win->data.track;
  ASSERT_EQ(batch->data.nSamples, win->data.nSamples);
  const int n = win->data.nSamples;
  double worst = 0.0, sum2 = 0.0;
  int used = 0;
  for (int j = 0; j < n; ++j) {
    ASSERT_EQ(a.x[j], b.x[j]) << j;
    ASSERT_EQ(a.y[j], b.y[j]) << j;
    ASSERT_EQ(a.heading[j], b.heading[j]) << j;
    ASSERT_EQ(a.pitch[j], b.pitch[j]) << j;
    ASSERT_EQ(a.roll[j], b.roll[j]) << j;
    const TagSimulator::Truth tr = sim.truthAt(sim.centreTime(j, kSmooth));
    if (std::fabs(tr.pitch) < 80.0) {
      const double e = std::fabs(wrap180(a.heading[j] - tr.heading));
      worst = std::max(worst, e);
      sum2 += e * e;
      ++used;
    }
    // On the level stretch itself the heading is the animal's within 0.05 degrees.
    if (j >= 100 && j < 500) EXPECT_LT(std::fabs(wrap180(a.heading[j] - 72.0)), 0.05) << j;
  }
  ASSERT_GT(used, n / 2);
  EXPECT_LT(std::sqrt(sum2 / used), 0.5) << "heading RMS error against the truth, degrees";
  EXPECT_LT(worst, 1.0) << "largest heading error against the truth, degrees";
}

// What the window does without a step of its own (the rotate arrows, "Track
// Set", the cursor under a rebuild that starts there) is noted just before
// the step that depends on it, and a saved session replays to the same .vec.
TEST_F(SessionSteps, TheSessionFileRepeatsTheWindowsChoices) {
  const TagSimulator sim(mountedTag());
  writeRecord(sim, "");
  SessionSettings g;
  testing::internal::CaptureStderr();
  Session* win = startWithConfig(&g, fileText("rec.txt"), "rec.txt");
  win->toggleGeoref();  // no fixes: nothing happens, and no step is noted
  win->section.setPoint = 100;
  win->playback.cursor = 500;
  ASSERT_TRUE(win->setTagGrav());
  for (int i = 0; i < 37; ++i) win->rotateTag(1.7f);  // a hold of the rotate arrow
  win->reportTagAzimuth("rotate");
  g.track.azimuthFromCursor = true;  // "Track Set"
  win->playback.cursor = 700;
  ASSERT_TRUE(win->setTagAzim());
  win->playback.cursor = 1500;
  win->clipEnd();
  g.track.dataState = DATA_TRACK;
  ASSERT_TRUE(win->writeFrameTrack());
  testing::internal::GetCapturedStderr();
  char az[32];
  std::snprintf(az, sizeof az, "rotate_tag_to %.9g", static_cast<double>(win->calibration.tagAzimuth()));
  EXPECT_EQ(win->journal.steps(), (std::vector<std::string>{"calibrate 100 500", az, "track_set",
                                                            "cursor 700", "setaz", "clip_end 1500"}));
  const std::string session = fileText("rec_session.txt");
  EXPECT_EQ(session.substr(0, 14), "raw_sample 50\n");
  EXPECT_NE(session.find("bin_file rec.bin\ncalibrate 100 500\n"), std::string::npos) << session;
  EXPECT_EQ(session.substr(session.size() - 18), "clip_end 1500\nend\n");

  ASSERT_EQ(std::rename("rec.vec", "window.vec"), 0);
  ASSERT_EQ(std::rename("rec_session.txt", "window_session.txt"), 0);
  testing::internal::CaptureStderr();
  const int status = runBatch("window_session.txt", stderr);
  const std::string log = testing::internal::GetCapturedStderr();
  ASSERT_EQ(status, BATCH_OK) << log;
  EXPECT_EQ(fileText("rec.vec"), fileText("window.vec"));
  // Saved again, the session file says the same.
  EXPECT_EQ(fileText("rec_session.txt"), session);
}

// A record that is its own configuration (tag_id) is named by bin_file in
// its session file, which is then a configuration of its own.
TEST(SessionJournal, ARecordOfTagIdIsNamedByBinFile) {
  SessionJournal j;
  j.setConfiguration("tagon_hms 10 0 0\nraw_sample 5\n", "tagrec.bin", 0);
  j.note("calibrate 1 2");
  j.setRecording(false);
  j.note("setaz");  // not while steps are replayed
  EXPECT_EQ(j.text(), "tagon_hms 10 0 0\nraw_sample 5\ncalibrate 1 2\nbin_file tagrec.bin\nend\n");
}

}  // namespace

namespace {

std::vector<float> ncSeries(int nc, const char* name, size_t n) {
  std::vector<float> v(n);
  int id = -1;
  EXPECT_EQ(nc_inq_varid(nc, name, &id), NC_NOERR) << name;
  if (id >= 0) EXPECT_EQ(nc_get_var_float(nc, id, v.data()), NC_NOERR) << name;
  return v;
}

// The export of a run without a window read back with the netCDF library
// holds what the saved .vec holds: depth and positions to the .vec's
// millimetre, and angles that point the .vec's axes, in the toolbox's signs.
TEST_F(SessionSteps, TheExportHoldsWhatTheSavedTrackHolds) {
  const TagSimulator sim(mountedTag());
  writeRecord(sim, "calibrate 100 500\ntag_azimuth 72\nexport rec_prh.nc\nexport rec_prh.csv\n");
  testing::internal::CaptureStderr();
  const int status = runBatch("rec.txt", stderr);
  const std::string log = testing::internal::GetCapturedStderr();
  ASSERT_EQ(status, BATCH_OK) << log;
  testing::internal::CaptureStderr();
  const FrameTrackFile vec = readFrameTrackFile("rec.vec");
  testing::internal::GetCapturedStderr();
  ASSERT_GT(vec.count, 1000);
  const size_t n = static_cast<size_t>(vec.count);

  int nc = -1;
  ASSERT_EQ(nc_open("rec_prh.nc", NC_NOWRITE, &nc), NC_NOERR);
  size_t len = 0;
  int dim = -1;
  ASSERT_EQ(nc_inq_dimid(nc, "samples", &dim), NC_NOERR);
  ASSERT_EQ(nc_inq_dimlen(nc, dim, &len), NC_NOERR);
  ASSERT_EQ(len, n);
  const std::vector<float> P = ncSeries(nc, "P", n), pitch = ncSeries(nc, "pitch", n),
                           roll = ncSeries(nc, "roll", n), head = ncSeries(nc, "head", n),
                           east = ncSeries(nc, "track_east", n), north = ncSeries(nc, "track_north", n),
                           up = ncSeries(nc, "track_up", n);
  int pid = -1;
  double rate = 0.0;
  ASSERT_EQ(nc_inq_varid(nc, "P", &pid), NC_NOERR);
  ASSERT_EQ(nc_get_att_double(nc, pid, "sampling_rate", &rate), NC_NOERR);
  EXPECT_DOUBLE_EQ(rate, 5.0);
  nc_close(nc);

  double worstPos = 0.0, worstAxis = 0.0, worstRoll = 0.0;
  for (size_t i = 0; i < n; ++i) {
    worstPos = std::max({worstPos, std::fabs(static_cast<double>(P[i]) + vec.z[i]),
                         std::fabs(static_cast<double>(east[i]) - vec.x[i]),
                         std::fabs(static_cast<double>(north[i]) - vec.y[i]),
                         std::fabs(static_cast<double>(up[i]) - vec.z[i])});
    // The toolbox's pitch is nose up: the forward axis rises by sin(pitch).
    const double f[3] = {std::sin(head[i]) * std::cos(pitch[i]), std::cos(head[i]) * std::cos(pitch[i]),
                         std::sin(pitch[i])};
    for (int k = 0; k < 3; ++k) worstAxis = std::max(worstAxis, std::fabs(f[k] - vec.forward[3 * i + k]));
    if (std::fabs(pitch[i]) < 1.2) {  // roll loses its meaning near the vertical
      const float* F = &vec.forward[3 * i];
      const float* D = &vec.dorsal[3 * i];
      // Starboard = forward x dorsal; the roll is the starboard side's drop.
      const double sz = F[0] * D[1] - F[1] * D[0];
      const double r = std::atan2(-sz, D[2]);
      worstRoll = std::max(worstRoll, std::fabs(std::remainder(r - roll[i], 2 * M_PI)));
    }
  }
  EXPECT_LT(worstPos, 0.0006) << "m";
  EXPECT_LT(worstAxis, 0.002) << "forward axis from head and pitch";
  EXPECT_LT(worstRoll * 180.0 / M_PI, 0.5) << "degrees";

  // The table holds the same values, with its header.
  std::ifstream csv("rec_prh.csv");
  std::string header, row;
  std::getline(csv, header);
  EXPECT_EQ(header, "time_s,P_m,pitch_rad,roll_rad,head_rad,speed_m_s,east_m,north_m,up_m");
  std::getline(csv, row);
  std::getline(csv, row);  // sample 1
  double t = 0.0, p = 0.0;
  ASSERT_EQ(std::sscanf(row.c_str(), "%lf,%lf", &t, &p), 2) << row;
  EXPECT_DOUBLE_EQ(t, 0.2);
  EXPECT_FLOAT_EQ(static_cast<float>(p), P[1]);
}

}  // namespace

namespace {

// The reload configuration keeps the keys of the loaded configuration that
// still apply to the saved track, in their order, also the lines a
// researcher added to a reload configuration by hand; not the raw record's
// keys, its frame or tag azimuth, nor a key whose value was refused.
TEST_F(SessionSteps, TheReloadConfigurationKeepsWhatStillApplies) {
  const TagSimulator sim(mountedTag());
  writeRecord(sim, "animal BLUE\ndeclination  3.5\nframe tag\ntag_azimuth 5\nfluking_gain 2\n"
                   "speed_parms 1 2 3\ncalibrate 100 500\n");
  testing::internal::CaptureStderr();
  const int first = runBatch("rec.txt", stderr);
  std::string log = testing::internal::GetCapturedStderr();
  ASSERT_EQ(first, BATCH_OK) << log;
  EXPECT_EQ(fileText("wrec.txt"),
            "smooth 1\nvec_file rec.vec\ntagon_hms 0 0 0\nname rec\nanimal BLUE\ndeclination 3.5\n"
            "fluking_gain 2\nspeed_parms 1 2 3\nend\n");

  // Reloaded with a line added by hand and saved again: both stay.
  std::string reload = fileText("wrec.txt");
  reload.insert(reload.size() - 4, "ship_track\n");
  {
    std::ofstream out("wrec.txt");
    out << reload;
  }
  ASSERT_EQ(std::rename("wrec.txt", "reload.txt"), 0);
  ASSERT_EQ(std::rename("rec.vec", "saved.vec"), 0);
  reload.replace(reload.find("vec_file rec.vec"), 16, "vec_file saved.vec");
  {
    std::ofstream out("reload.txt");
    out << reload;
  }
  testing::internal::CaptureStderr();
  const int second = runBatch("reload.txt", stderr);
  log = testing::internal::GetCapturedStderr();
  ASSERT_EQ(second, BATCH_OK) << log;
  EXPECT_EQ(fileText("wrec.txt"),
            "smooth 1\nvec_file rec.vec\ntagon_hms 0 0 0\nname rec\nanimal BLUE\ndeclination 3.5\n"
            "fluking_gain 2\nspeed_parms 1 2 3\nship_track\nend\n");

  // A refused value is not carried into the reload configuration.
  SessionSettings g;
  Session wp(&g);
  ConfigResult r;
  readConfigText(wp, "animal PILOT\ndeclination 500\nfix_file f.txt\ndive_depth 10\ndive_bottom 2\nend\n", &r);
  EXPECT_EQ(r.reloadKeys, (std::vector<std::string>{"animal PILOT", "fix_file f.txt", "dive_depth 10"}));
}

}  // namespace

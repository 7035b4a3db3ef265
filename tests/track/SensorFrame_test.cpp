// The sensor-frame recipes of the researcher's guide (docs/GUIDE.md, "The
// sensor frame"), carried out on the files: a simulated tag writes its record
// with its axes named forward-right-up, forward-right-down or forward-left-up,
// the files are changed as the guide's table says for the layout, and the
// record is loaded, calibrated on its level stretch and turned to its heading
// there, as a researcher does. Done right, heading, pitch, roll and the track
// equal those of the record the simulator writes ready for the loader, and the
// simulator's truth. Each wrong choice shows the symptom the guide names.
//
// World: x east, y north, z up (m). Angles in degrees: heading 0 north, pitch
// positive nose-down, roll positive starboard-down.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "RawLayouts.h"
#include "RawRecord.h"
#include "RawTrackStart.h"
#include "SessionSettings.h"
#include "TagScenario.h"
#include "TagSimulator.h"
#include "TagWriter.h"
#include "TempDirTest.h"
#include "Track.h"
#include "constants.h"
#include "Session.h"

namespace {

constexpr double kRawRate = 10.0;          // Hz
constexpr int kSmooth = 2;                 // raw samples per track sample
constexpr double kCalibrationHeading = 40.0;  // degrees, the level first leg
constexpr double kInclination = 60.0;      // degrees, northern hemisphere

// A level first leg to calibrate on (heading 40), then turns, climbs, dives
// and rolls of both signs at 1 m/s, with the tag set obliquely on the body.
TagScenario scenario() {
  TagScenario sc;
  sc.rawRate = kRawRate;
  sc.inclination = kInclination;
  sc.mountHeading = 25.0;
  sc.mountPitch = -15.0;
  sc.mountRoll = 30.0;
  sc.turnTime = 20.0;
  sc.startDepth = 10.0;
  sc.addLegs({{150, kCalibrationHeading, 0, 0},
               {60, 130, 0, 25},
               {60, -150, 30, 0},
               {60, -60, -25, -35},
               {60, 170, 0, 45},
               {60, 10, 40, -15}},
              1.0);
  return sc;
}

// Axes are bits: x 1, y 2, z 4.
constexpr int kY = 2, kZ = 4, kXYZ = 7;

// A change to a record's files: the axes whose sign is turned, per sensor.
struct Change {
  int accel = 0;
  int mag = 0;
};
constexpr Change kNone{0, 0};
constexpr Change kNegateY{kY, kY};
constexpr Change kNegateZ{kZ, kZ};

// Turns the sign of every whitespace-separated token of a text file whose
// index `pick` selects; the file is written back one token a line (the
// readers ignore line breaks).
template <typename Pick>
void negateTokens(const std::string& name, Pick pick) {
  std::ifstream in(name);
  ASSERT_TRUE(in.good()) << name;
  std::vector<std::string> tokens;
  for (std::string t; in >> t;) tokens.push_back(t);
  in.close();
  for (size_t i = 0; i < tokens.size(); ++i) {
    if (!pick(i)) continue;
    tokens[i] = tokens[i][0] == '-' ? tokens[i].substr(1) : "-" + tokens[i];
  }
  std::ofstream out(name, std::ios::trunc);
  for (const std::string& t : tokens) out << t << '\n';
}

// Turns the sign of one .MT channel by negating its calibration minimum
// (header offset 152) and maximum (offset 167).
void negateMTChannel(const std::string& name) {
  std::fstream f(name, std::ios::in | std::ios::out | std::ios::binary);
  ASSERT_TRUE(f.good()) << name;
  char header[512];
  f.read(header, sizeof header);
  for (int offset : {152, 167}) {
    const double v = std::strtod(header + offset, nullptr);
    char text[16];
    std::snprintf(text, sizeof text, "%-14.9g", -v);
    std::memcpy(header + offset, text, 14);
  }
  f.seekp(0);
  f.write(header, sizeof header);
}

// Carries out a change on the record "rec" of a layout the way the guide
// tells a researcher to: text columns are negated in place, a binary record
// through the gain and offset of its calibration file, an Acousonde channel
// through its header's calibration range.
void applyChange(int layout, Change c) {
  for (int axis = 0; axis < 3; ++axis) {
    const bool acc = (c.accel >> axis) & 1, mag = (c.mag >> axis) & 1;
    if (!acc && !mag) continue;
    switch (layout) {
      case RAW_BINARY_DTAG:
        // "cal cal", then gain offset for x y z, a word, the magnetometer's.
        negateTokens("DTAG7.txt", [&](size_t i) {
          return (acc && (i == 2 + 2u * axis || i == 3 + 2u * axis)) ||
                 (mag && (i == 9 + 2u * axis || i == 10 + 2u * axis));
        });
        break;
      case RAW_ASCII_AMD: {
        // Count n, n accelerometer triples, n magnetometer triples, n depths.
        std::ifstream in("rec.amd");
        size_t n = 0;
        in >> n;
        in.close();
        negateTokens("rec.amd", [&](size_t i) {
          if (i == 0 || i > 6 * n) return false;
          const size_t k = i - 1;
          return (k % 3 == static_cast<size_t>(axis)) && (k < 3 * n ? acc : mag);
        });
        break;
      }
      case RAW_ASCII_DMA:
        // A word, the count, seven names; rows depth, mag x y z, acc x y z.
        negateTokens("rec.dma", [&](size_t i) {
          if (i < 9) return false;
          const size_t col = (i - 9) % 7;
          return (mag && col == 1u + axis) || (acc && col == 4u + axis);
        });
        break;
      case RAW_ASCII_3FILES: {
        // A word and a count, then triples.
        auto column = [&](size_t i) { return i >= 2 && (i - 2) % 3 == static_cast<size_t>(axis); };
        if (acc) negateTokens("rec_acc.txt", column);
        if (mag) negateTokens("rec_mag.txt", column);
        break;
      }
      case RAW_ACOUSONDE:
        if (acc) negateMTChannel(std::string("rec") + "IJK"[axis] + "00001.MT");
        if (mag) negateMTChannel(std::string("rec") + "XYZ"[axis] + "00001.MT");
        break;
    }
  }
}

// The five layouts: the name of record "rec" in each, as its loader is asked for it.
struct LayoutFiles {
  int code;          // loader layout code
  const char* name;  // data file or base name given to the loader
  const char* label() const { return rawLayoutOfCode(code)->displayName; }
};
const LayoutFiles kLayouts[] = {
    {RAW_BINARY_DTAG, "rec.bin"}, {RAW_ASCII_AMD, "rec.amd"}, {RAW_ASCII_DMA, "rec.dma"},
    {RAW_ASCII_3FILES, "rec"},    {RAW_ACOUSONDE, "rec"},
};

const char* axesName(TagWriter::Axes a) {
  switch (a) {
    case TagWriter::kLoaderReady: return "loader-ready";
    case TagWriter::kForwardRightUp: return "forward-right-up";
    case TagWriter::kForwardRightDown: return "forward-right-down";
    case TagWriter::kForwardLeftUp: return "forward-left-up";
  }
  return "";
}

// What a reconstruction gave, sampled at the track samples.
struct Result {
  std::vector<float> heading, pitch, roll, x, y;
  double magAngle = 0.0;  // degrees, the printed "Average Magnetometer Angle"
};

class SensorFrame : public TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    gui.record.rawSampleRate = static_cast<float>(kRawRate);
    gui.record.rawSmooth = kSmooth;
    gui.track.defaultSpeed = 1.0f;  // the simulated speed, m/s
    StreamCapture quiet(2);
    wp = new Session(&gui);
    quiet.finish();
  }
  void TearDown() override {
    delete wp;  // with its track
    TempDirTest::TearDown();
  }

  // Writes the record, changes its files, loads it, calibrates it on 20 ...
  // 120 s of the level first leg and turns the tag by tagAzimuth degrees (the
  // leg's heading turns the body axes right).
  Result reconstruct(const LayoutFiles& files, TagWriter::Axes axes, Change change,
                     double tagAzimuth = kCalibrationHeading) {
    Result r;
    TagWriter w(sim);
    w.axes = axes;
    EXPECT_TRUE(w.writeRecord(files.code, files.name));
    applyChange(files.code, change);

    delete wp->data.track;
    StreamCapture quiet(2);
    wp->data.track = new Track(&gui.record, &gui.track, 0);
    RawRecord rec =
        readRawRecord(rawReadRequest(files.name, w.acouFileNumber, gui.record), files.code);
    applyArchiveStatements(rec.statements, gui.record);
    const int count =
        startRawTrack(*wp->data.track, wp->data.sensors, wp->calibration, rec, files.name);
    Track& t = *wp->data.track;
    wp->data.nSamples = count;
    gui.track.dataState = DATA_RAW;
    gui.track.georefShiftPending = true;
    wp->section.setPoint = static_cast<int>(20.0 * kRawRate / kSmooth);
    wp->playback.cursor = static_cast<int>(120.0 * kRawRate / kSmooth);
    wp->setTagGrav();
    wp->rotateTag(static_cast<float>(tagAzimuth));
    t.defineTrack(wp->data.sensors, wp->calibration, 0, count);
    quiet.finish();
    EXPECT_EQ(count, sim.decimatedCount(kSmooth));
    EXPECT_EQ(gui.track.dataState, DATA_CALIBRATED);
    r.heading.assign(t.heading, t.heading + count);
    r.pitch.assign(t.pitch, t.pitch + count);
    r.roll.assign(t.roll, t.roll + count);
    r.x.assign(t.x, t.x + count);
    r.y.assign(t.y, t.y + count);
    r.magAngle = wp->data.sensors.avgMagAngle * kDegPerRad;
    return r;
  }

  SessionSettings gui;
  Session* wp = nullptr;
  const TagSimulator sim{scenario()};
};

// The symptoms: headings mirrored east-west (h becomes -h, the track x
// becomes -x), pitch or roll with the sign turned.
struct Symptoms {
  bool mirrored = false;
  bool flippedPitch = false;
  bool flippedRoll = false;
};

// Angles and track of a reconstruction against the truth, seen through the
// expected symptoms: each angle must match its (mirrored or flipped) truth,
// and where a symptom is expected it must be far from the plain truth; the
// horizontal track follows the truth or its east-west mirror image.
void checkAgainstTruth(const TagSimulator& sim, const Result& r, const Symptoms& s) {
  const int n = static_cast<int>(r.heading.size());
  double sumExpected[3] = {}, sumPlain[3] = {}, worst[3] = {};
  int used = 0;
  const TagSimulator::Truth first = sim.truthAt(sim.centreTime(0, kSmooth));
  double path = 0.0, worstShift = 0.0;
  TagSimulator::Truth prev = first;
  for (int j = 0; j < n; ++j) {
    const TagSimulator::Truth tr = sim.truthAt(sim.centreTime(j, kSmooth));
    path += std::hypot(tr.x - prev.x, tr.y - prev.y);
    prev = tr;
    const double east = (s.mirrored ? -1.0 : 1.0) * (tr.x - first.x);
    const double shift = std::hypot(r.x[j] - r.x[0] - east, r.y[j] - r.y[0] - (tr.y - first.y));
    if (path > 50.0) worstShift = std::max(worstShift, shift / path);
    if (std::fabs(tr.pitch) > 80.0) continue;  // heading and roll lose meaning there
    const double expected[3] = {s.mirrored ? -tr.heading : tr.heading,
                                s.flippedPitch ? -tr.pitch : tr.pitch,
                                s.flippedRoll ? -tr.roll : tr.roll};
    const double plain[3] = {tr.heading, tr.pitch, tr.roll};
    const double got[3] = {r.heading[j], r.pitch[j], r.roll[j]};
    for (int a = 0; a < 3; ++a) {
      const double e = wrap180(got[a] - expected[a]);
      const double p = wrap180(got[a] - plain[a]);
      sumExpected[a] += e * e;
      sumPlain[a] += p * p;
      worst[a] = std::max(worst[a], std::fabs(e));
    }
    ++used;
  }
  ASSERT_GT(used, n - 5);
  const char* names[3] = {"heading", "pitch", "roll"};
  const bool symptom[3] = {s.mirrored, s.flippedPitch, s.flippedRoll};
  for (int a = 0; a < 3; ++a) {
    EXPECT_LT(std::sqrt(sumExpected[a] / used), 0.5) << names[a] << " RMS error, degrees";
    EXPECT_LT(worst[a], 1.5) << names[a] << " largest error, degrees";
    if (symptom[a]) {
      EXPECT_GT(std::sqrt(sumPlain[a] / used), 10.0) << names[a] << " looks right";
    }
  }
  EXPECT_GT(path, 300.0);
  EXPECT_LT(worstShift, 0.01) << "horizontal displacement error / distance travelled";
}

// Every layout with every axis convention: the guide's change gives the
// reconstruction of the loader-ready record. A right-handed triad (the change
// skipped, or made where none is due) reconstructs as the east-west mirror
// image with the roll turned; an accelerometer with the wrong sign (reading
// gravity instead of the specific force) mirrors the heading and turns the
// pitch, with a magnetometer angle above 90 degrees; both together leave the
// heading and turn pitch and roll. A mirrored reconstruction turns the tag
// the other way: its body axes are right at the opposite tag azimuth.
TEST_F(SensorFrame, GuideRecipesForEveryLayoutAndConvention) {
  using L = TagWriter;
  // The guide's table: what to change per layout and convention.
  auto recipe = [](int layout, TagWriter::Axes axes) {
    if (layout == RAW_ACOUSONDE) return axes == L::kForwardRightUp ? kNegateY : kNone;
    if (axes == L::kForwardRightDown) return kNegateZ;
    if (axes == L::kForwardLeftUp) return kNegateY;
    return kNone;
  };
  // The wrong choice: no change where one is needed, and where none is, the
  // change the other layouts need. Either leaves a right-handed triad.
  auto wrong = [&](int layout, TagWriter::Axes axes) {
    if (recipe(layout, axes).accel != 0) return kNone;
    return axes == L::kForwardRightDown ? kNegateZ : kNegateY;
  };
  const Symptoms none;
  const Symptoms rightHanded{true, false, true};
  const Symptoms accelSign{true, true, false};  // accelerometer reads gravity
  const Symptoms both{false, true, true};
  const double turnedBack = -kCalibrationHeading;  // tag azimuth of a mirrored record

  for (const LayoutFiles& files : kLayouts) {
    SCOPED_TRACE(files.label());
    const int layout = files.code;
    const Result native = reconstruct(files, L::kLoaderReady, kNone);
    checkAgainstTruth(sim, native, none);
    EXPECT_NEAR(native.magAngle, 90.0 - kInclination, 2.0);

    for (TagWriter::Axes axes : {L::kForwardRightUp, L::kForwardRightDown, L::kForwardLeftUp}) {
      SCOPED_TRACE(axesName(axes));
      const Change right = recipe(layout, axes);
      const Result r = reconstruct(files, axes, right);
      checkAgainstTruth(sim, r, none);
      double worstAngle = 0.0, worstPosition = 0.0;
      for (size_t j = 0; j < r.heading.size(); ++j) {
        if (std::fabs(native.pitch[j]) > 80.0f) continue;
        worstAngle = std::max({worstAngle, std::fabs(wrap180(r.heading[j] - native.heading[j])),
                               std::fabs(static_cast<double>(r.pitch[j] - native.pitch[j])),
                               std::fabs(wrap180(r.roll[j] - native.roll[j]))});
        worstPosition = std::max(worstPosition,
                                 static_cast<double>(std::hypot(r.x[j] - native.x[j], r.y[j] - native.y[j])));
      }
      EXPECT_LT(worstAngle, 0.1) << "degrees from the loader-ready record";
      EXPECT_LT(worstPosition, 0.5) << "m from the loader-ready record";
      EXPECT_NEAR(r.magAngle, 90.0 - kInclination, 2.0);

      SCOPED_TRACE("wrong choice");
      checkAgainstTruth(sim, reconstruct(files, axes, wrong(layout, axes), turnedBack), rightHanded);
    }

    // The accelerometer's sign turned, on a record converted right and on a
    // forward-right-down record converted wrong.
    SCOPED_TRACE("accelerometer reads gravity");
    Change gravity = recipe(layout, L::kForwardRightUp);
    gravity.accel ^= kXYZ;
    const Result g = reconstruct(files, L::kForwardRightUp, gravity, turnedBack);
    checkAgainstTruth(sim, g, accelSign);
    EXPECT_NEAR(g.magAngle, 90.0 + kInclination, 2.0);
    Change gravityWrong = wrong(layout, L::kForwardRightDown);
    gravityWrong.accel ^= kXYZ;
    const Result gw = reconstruct(files, L::kForwardRightDown, gravityWrong);
    checkAgainstTruth(sim, gw, both);
    EXPECT_NEAR(gw.magAngle, 90.0 + kInclination, 2.0);
  }
}

}  // namespace

// Raw records holding values that are no data: tokens that are not wholly
// finite numbers, readings outside their quantity's range, incomplete
// calibration files and unusable .MT headers. Such values are never stored:
// the sample is carried from its neighbour and reported (file, line, count),
// or the record is refused; the track built from a repaired record, and the
// dead-reckoned track after calibration, hold no NaN.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "SessionSettings.h"
#include "TagScenario.h"
#include "TagSimulator.h"
#include "TagWriter.h"
#include "RawLayouts.h"
#include "RawRecord.h"
#include "RawTrackStart.h"
#include "TempDirTest.h"
#include "SensorRecord.h"
#include "TagCalibration.h"
#include "Track.h"
#include "Session.h"

namespace {

constexpr int kSmooth = 10;

// A loaded raw record: its track, its references and the tag calibration.
struct Loaded {
  std::unique_ptr<Track> track;
  SensorRecord sensors;
  TagCalibration calibration;
};

class BadValues : public TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    gui.record.rawSampleRate = 50.0f;
    gui.record.rawSmooth = kSmooth;
  }

  // Loads a raw data set as the start-up does; the log is kept.
  std::unique_ptr<Loaded> load(const char* name, int layout, int fileNumber = 1) {
    auto t = std::make_unique<Loaded>();
    t->track = std::make_unique<Track>(&gui.record, &gui.track, 0);
    StreamCapture cap(2);
    RawRecord rec = readRawRecord(rawReadRequest(name, fileNumber, gui.record), layout);
    applyArchiveStatements(rec.statements, gui.record);
    count = startRawTrack(*t->track, t->sensors, t->calibration, rec, name);
    log = cap.finish();
    return t;
  }

  // Every quantity the raw load derives, at every sample, is finite.
  static void expectFinite(const Loaded& l, int n) {
    const Track& t = *l.track;
    int bad = 0;
    for (int i = 0; i < n; ++i) {
      for (int c = 0; c < 3; ++c) {
        for (float v : {l.sensors.accelUnit[i][c], l.sensors.magUnit[i][c], l.sensors.eastRef[i][c],
                        l.sensors.northRef[i][c]})
          bad += !std::isfinite(v);
      }
      bad += !std::isfinite(t.dynAccel[i]) + !std::isfinite(t.z[i]) + !std::isfinite(t.x[i]);
    }
    EXPECT_EQ(bad, 0);
  }

  // Calibrates the tag on samples 20 ... 200 and dead-reckons the track;
  // every position and angle is then finite. The track, its references and
  // calibration go to a central object, which frees them when done.
  void calibrateAndRebuild(Loaded& l) {
    SessionSettings* g = &gui;
    StreamCapture cap(2);
    std::unique_ptr<Session> wp(new Session(g));
    Track* t = l.track.release();
    wp->data.track = t;
    wp->data.sensors = std::move(l.sensors);
    wp->calibration = l.calibration;
    wp->data.nSamples = count;
    g->track.dataState = DATA_RAW;
    g->track.defaultSpeed = 1.0f;
    wp->section.setPoint = 20;
    wp->playback.cursor = 200;
    wp->setTagGrav();
    t->defineTrack(wp->data.sensors, wp->calibration, 0, count);
    cap.finish();
    int bad = 0;
    for (int i = 0; i < count; ++i) {
      for (float v : {t->x[i], t->y[i], t->z[i], t->heading[i], t->pitch[i], t->roll[i]})
        bad += !std::isfinite(v);
    }
    EXPECT_EQ(bad, 0);
  }

  // Replaces token `token` (from 0) of line `line` (from 1) of a text file.
  void corrupt(const std::string& file, int line, int token, const std::string& bad) {
    ASSERT_TRUE(fileExists(file)) << file;
    std::string text = readFile(file);
    size_t pos = 0;
    for (int l = 1; l < line; ++l) pos = text.find('\n', pos) + 1;
    const size_t eol = text.find('\n', pos);
    std::istringstream in(text.substr(pos, eol - pos));
    std::vector<std::string> words;
    std::string w;
    while (in >> w) words.push_back(w);
    ASSERT_LT(token, static_cast<int>(words.size()));
    words[token] = bad;
    std::string joined;
    for (size_t i = 0; i < words.size(); ++i) joined += (i ? " " : "") + words[i];
    text.replace(pos, eol - pos, joined);
    ASSERT_TRUE(writeFile(file, text)) << file;
  }

  SessionSettings gui;
  int count = -1;
  std::string log;
};

}  // namespace

// One simulated record in each text layout, with a "nan", a comma-separated
// pair, trailing letters, a word and an absurd depth in it: every bad value
// is carried from its neighbour sample, the first is named with its file and
// line and all are counted; the track and the dead-reckoned track stay finite
// and close to the clean record's.
TEST_F(BadValues, TextLayoutsRepairBadTokensAndStayFinite) {
  TagSimulator sim(TagScenario::shortRecord(50.0));
  TagWriter w(sim);
  const int n = sim.rawCount();
  ASSERT_TRUE(w.writeAsciiAmd("rec.amd"));
  ASSERT_TRUE(w.writeAsciiDma("rec.dma"));
  ASSERT_TRUE(w.writeAscii3Files("rec3"));
  std::unique_ptr<Loaded> clean(load("rec.amd", RAW_ASCII_AMD));
  const int cleanCount = count;
  ASSERT_GT(cleanCount, 300);

  struct Bad {
    const char* file;
    int line, token;
    const char* text;
  };
  const struct {
    const char* name;  // data set as the configuration names it
    int layout;
    std::vector<Bad> bad;
    const char* report;  // the line about the first file with bad values
  } cases[] = {
      {"rec.amd",
       RAW_ASCII_AMD,
       {{"rec.amd", 101, 0, "nan"},
        {"rec.amd", n + 500, 1, "1,2"},
        {"rec.amd", 2 * n + 900, 0, "5e8"},
        {"rec.amd", 2 * n + 901, 0, "3abc"},
        {"rec.amd", 3000, 2, "abc"}},
       "rec.amd: 5 bad values, first at line 101 (\"nan\" not finite); each carried from its "
       "neighbour sample\n"},
      {"rec.dma",
       RAW_ASCII_DMA,
       {{"rec.dma", 103, 0, "5e8"}, {"rec.dma", 600, 4, "-inf"}, {"rec.dma", 601, 2, "0.3,"}},
       "rec.dma: 3 bad values, first at line 103 (\"5e8\" out of range); each carried from its "
       "neighbour sample\n"},
      {"rec3",
       RAW_ASCII_3FILES,
       {{"rec3_mag.txt", 50, 1, "x"}, {"rec3_pres.txt", 70, 0, "-2e4"}},
       "rec3_mag.txt: 1 bad value, first at line 50 (\"x\" not a number); each carried from its "
       "neighbour sample\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (const Bad& b : c.bad) corrupt(b.file, b.line, b.token, b.text);
    std::unique_ptr<Loaded> t = load(c.name, c.layout);
    ASSERT_EQ(count, cleanCount) << log;
    EXPECT_NE(log.find(c.report), std::string::npos) << log;
    expectFinite(*t, count);
    float worst = 0.0f;
    for (int j = 0; j < count; ++j)
      worst = std::max(worst, std::fabs(t->track->z[j] - clean->track->z[j]));
    EXPECT_LT(worst, 0.5f) << "m of depth";
    calibrateAndRebuild(*t);
  }
}

// A comma-separated file given as a text layout holds no usable value: it is
// refused with a message, never loaded as numbers read "as far as they parse".
TEST_F(BadValues, CommaSeparatedFileIsRefused) {
  // 300 samples of an ASCII AMD record, each block's rows all alike.
  auto amd = [](const char* acc, const char* mag, const char* depth) {
    std::string text = "300\n";
    for (const char* row : {acc, mag, depth})
      for (int i = 0; i < 300; ++i) text += std::string(row) + "\n";
    return text;
  };
  writeFile("csv.amd", amd("0.1,0.2,0.9", "0.3,0.4,-0.5", "12.5"));
  std::unique_ptr<Loaded> t(load("csv.amd", RAW_ASCII_AMD));
  EXPECT_EQ(count, 0);
  EXPECT_NE(log.find("csv.amd: 0 of 300 samples read (the file ends early)\n"
                     "csv.amd: 600 bad values, first at line 2 (\"0.1,0.2,0.9\" not a number); the "
                     "record is refused\ncsv.amd: no usable sample; the record is refused\n"),
            std::string::npos)
      << log;
  EXPECT_EQ(log.find("Average Magnetometer Angle = nan"), std::string::npos) << log;
  // A name with a control character in it is shown escaped in every line.
  writeFile("c\x1b[2Jsv.amd", amd("0.1,0.2,0.9", "0.3,0.4,-0.5", "12.5"));
  t = load("c\x1b[2Jsv.amd", RAW_ASCII_AMD);
  EXPECT_NE(log.find("c\\x1B[2Jsv.amd: 0 of 300 samples read (the file ends early)\n"
                     "c\\x1B[2Jsv.amd: 600 bad values, first at line 2 (\"0.1,0.2,0.9\" not a "
                     "number); the record is refused\nc\\x1B[2Jsv.amd: no usable sample; the "
                     "record is refused\n"),
            std::string::npos)
      << log;
  EXPECT_EQ(log.find('\x1b'), std::string::npos) << log;
  t = load("missing\x1b.amd", RAW_ASCII_AMD);
  EXPECT_NE(log.find("Failed to open missing\\x1B.amd\n"), std::string::npos) << log;

  // Only the depth block written with decimal commas: the motion samples are
  // read, but with no usable depth the record is refused, and the bad values
  // are reported as refused, not as carried from neighbours.
  writeFile("depth.amd", amd("0.1 0.2 0.9", "0.3 0.4 -0.5", "12,5"));
  std::unique_ptr<Loaded> d(load("depth.amd", RAW_ASCII_AMD));
  EXPECT_EQ(count, 0);
  EXPECT_NE(log.find("depth.amd: 300 bad values, first at line 602 (\"12,5\" not a number); the "
                     "record is refused\ndepth.amd: no usable depth value; the record is refused\n"),
            std::string::npos)
      << log;
  EXPECT_EQ(log.find("carried"), std::string::npos) << log;
}

// Samples whose accelerometer or magnetometer vector is zero, or where the two
// are parallel, give no direction; they never give NaN, in the reference
// vectors nor in the track dead-reckoned after calibration.
TEST_F(BadValues, DegenerateSensorVectorsGiveNoNaN) {
  gui.record.rawSmooth = 1;
  const int n = 1000;
  std::string acc, mag, dep;
  for (int i = 0; i < n; ++i) {
    const bool zeroAcc = i >= 300 && i < 340;
    const bool zeroMag = i >= 400 && i < 440;
    const bool parallel = i >= 500 && i < 540;
    acc += zeroAcc ? "0 0 0\n" : "0.05 0.1 0.99\n";
    mag += zeroMag ? "0 0 0\n" : parallel ? "0.1 0.2 1.98\n" : "0 0.6 -0.8\n";
    dep += std::to_string(10 + (i % 50)) + "\n";
  }
  writeFile("deg.amd", std::to_string(n) + "\n" + acc + mag + dep);
  std::unique_ptr<Loaded> t = load("deg.amd", RAW_ASCII_AMD);
  ASSERT_EQ(count, n - 1);
  expectFinite(*t, count);
  calibrateAndRebuild(*t);
}

// The calibration file must give every token of the record: a missing,
// non-numeric or non-finite one refuses the record and is named with its file.
TEST_F(BadValues, IncompleteCalibrationRefusesTheRecord) {
  TagSimulator sim(TagScenario::shortRecord(50.0));
  TagWriter w(sim);
  ASSERT_TRUE(w.writeBinaryDtag("rec.bin"));
  const struct {
    const char* text;
    const char* message;
  } cases[] = {
      {"", "DTAG7.txt: the file ends before the accelerometer values\n"},
      {"cal cal 4 0 4 0 4", "DTAG7.txt: accelerometer z offset is missing\n"},
      {"cal cal 4 0 4 0 4 0", "DTAG7.txt: the file ends before the magnetometer values\n"},
      {"cal cal 4 0 4 0 4 0 mag 106 0 106 0 106 0",
       "DTAG7.txt: the file ends before the depth values\n"},
      {"cal cal 4 0 4 0 4 0 mag 106 0 106 nan 106 0 dep 0 1000 0",
       "DTAG7.txt: magnetometer y offset at line 1 is not finite (\"nan\")\n"},
      {"cal cal 4 0 4 0 4 0 mag 106 0 106 0 106 0 dep 0 1,000 0",
       "DTAG7.txt: depth coefficient c1 at line 1 is not a number (\"1,000\")\n"},
      {"cal cal 4 0 4 0 4 0 mag 106 0 106 0 106 0 dep 0 1000",
       "DTAG7.txt: depth coefficient c0 is missing\n"},
      // A token too many is named where it stands, not the good one after it.
      {"cal cal\n4 0 4 0 4 0 5\nmag\n106 0 106 0 106 0\ndep\n0 1000 0\n",
       "DTAG7.txt: unexpected token \"5\" at line 2, before the magnetometer values\n"},
      {"cal cal\n4 0 4 0 4 0\nextra mag\n106 0 106 0 106 0\ndep\n0 1000 0\n",
       "DTAG7.txt: unexpected token \"extra\" at line 3, before the magnetometer values\n"},
      {"cal cal\n4 0 4 0 4 0\nmag\n106 0 106 0 106 0 0\ndep\n0 1000 0\n",
       "DTAG7.txt: unexpected token \"0\" at line 4, before the depth values\n"},
      {"cal cal\n4 0 4 0 4 0\nmag\n106 0 106 0 106 0\ndep\n0 1000 0 2\n",
       "DTAG7.txt: unexpected token \"2\" at line 6, after the depth coefficients\n"},
      // A value that is no number is still named itself.
      {"cal cal\n4 0 4 0 4 0\nmag\nabc 0 106 0 106 0\ndep\n0 1000 0\n",
       "DTAG7.txt: magnetometer x gain at line 4 is not a number (\"abc\")\n"},
      {"cal cal\n4 0 4 0 4 0\nmag\n106 0 106 0 106 0\ndep\n0 1000 \x01\xFE\n",
       "DTAG7.txt: depth coefficient c0 at line 6 is not a number (\"\\x01\\xFE\")\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    writeFile("DTAG7.txt", c.text);
    std::unique_ptr<Loaded> t(load("rec.bin", RAW_BINARY_DTAG));
    EXPECT_EQ(count, 0);
    EXPECT_NE(log.find(c.message), std::string::npos) << log;
    EXPECT_NE(log.find("DTAG7.txt: calibration refused; the record is not loaded\n"),
              std::string::npos);
  }
  // The complete file loads.
  ASSERT_TRUE(w.writeDtagCalibration("DTAG7.txt"));
  std::unique_ptr<Loaded> t(load("rec.bin", RAW_BINARY_DTAG));
  EXPECT_EQ(count, sim.decimatedCount(kSmooth));
}

// An .MT header whose bits or calibration bounds cannot convert samples refuses
// the record (0 bits gave an infinite scale); readings out of their range are
// carried from a neighbour, named with the channel file and sample.
TEST_F(BadValues, AcousondeHeadersAndReadings) {
  TagSimulator sim(TagScenario::shortRecord(50.0));
  TagWriter w(sim);
  auto patch = [&](const char* file, int offset, const std::string& text) {
    FILE* f = std::fopen(file, "r+b");
    ASSERT_NE(f, nullptr);
    std::fseek(f, offset, SEEK_SET);
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
  };
  const struct {
    const char* file;
    int offset;
    const char* text;
    const char* message;
  } cases[] = {
      {"recK00001.MT", 143, "0 ",
       "recK00001.MT: header bits per sample (offset 143) outside 1 ... 16; "
       "the channel is refused\n"},
      {"recX00001.MT", 143, "17", "recX00001.MT: header bits per sample"},
      {"recP00001.MT", 167, "nan           ",
       "recP00001.MT: header calibration maximum (offset 167) "
       "is not a finite number"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    ASSERT_TRUE(w.writeAcousonde("rec"));
    patch(c.file, c.offset, c.text);
    std::unique_ptr<Loaded> t(load("rec", RAW_ACOUSONDE));
    EXPECT_EQ(count, 0);
    EXPECT_NE(log.find(c.message), std::string::npos) << log;
  }

  // A depth calibration that maps the samples far below any ocean: every
  // depth reading is out of range and the record is refused.
  ASSERT_TRUE(w.writeAcousonde("rec"));
  patch("recP00001.MT", 152, "1e7           ");
  patch("recP00001.MT", 167, "2e7           ");
  std::unique_ptr<Loaded> t(load("rec", RAW_ACOUSONDE));
  EXPECT_EQ(count, 0);
  EXPECT_NE(log.find("recP00001.MT: no usable sample; the record is refused\n"), std::string::npos)
      << log;
  EXPECT_NE(log.find("recP00001.MT: " + std::to_string(sim.rawCount()) +
                     " bad values, first at sample 1"),
            std::string::npos)
      << log;
}

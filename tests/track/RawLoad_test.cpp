// Raw tag-data loaders: the five layouts, their word and header conversions,
// bounded counts, and the first track state derived from the record.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ArchiveConfig.h"
#include "SessionSettings.h"
#include "MTHeader.h"
#include "RawLayouts.h"
#include "RawReaders.h"
#include "RawRecord.h"
#include "RawTrackStart.h"
#include "TagScenario.h"
#include "TagSimulator.h"
#include "TagWriter.h"
#include "TempDirTest.h"
#include "SensorRecord.h"
#include "TagCalibration.h"
#include "Track.h"

namespace {

// A loaded raw record: its track, its references and the tag calibration.
struct Loaded {
  explicit Loaded(SessionSettings& gui) : track(&gui.record, &gui.track, 0) {}
  Track track;
  SensorRecord sensors;
  TagCalibration calibration;
};

class RawLoad : public TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    gui.record.rawSampleRate = 50.0f;
    gui.record.rawSmooth = 10;
  }

  // Loads a data set as the start-up does (the layout's reader, then the
  // first track state); stderr is kept, and so is the record read.
  std::unique_ptr<Loaded> load(const char* name, int layout, int fileNumber = 1) {
    auto t = std::make_unique<Loaded>(gui);
    StreamCapture cap(2);
    rec = readRawRecord(rawReadRequest(name, fileNumber, gui.record), layout);
    applyArchiveStatements(rec.statements, gui.record);
    count = startRawTrack(t->track, t->sensors, t->calibration, rec, name);
    log = cap.finish();
    return t;
  }

  // What one reader is asked for the data `name` under the test's settings.
  RawReadRequest request(const char* name, int fileNumber = 0) const {
    return rawReadRequest(name, fileNumber, gui.record);
  }

  SessionSettings gui;
  int count = -1;
  std::string log;
  RawRecord rec;  // the record of the last load
};

void putLE16(std::string& s, int v) {
  const uint16_t u = static_cast<uint16_t>(static_cast<int16_t>(v));
  s.push_back(static_cast<char>(u & 0xff));
  s.push_back(static_cast<char>(u >> 8));
}

// One 24-byte DTAG record of the first eight words (w8 ... w11 zero).
std::string dtagRecord(const int (&w)[8]) {
  std::string r;
  for (int v : w) putLE16(r, v);
  for (int i = 0; i < 4; ++i) putLE16(r, 0);
  return r;
}

struct MaxErr {
  double v = 0.0;
  void add(double e) { v = std::max(v, std::fabs(e)); }
};

}  // namespace

// ---- the strongest check: one record in all five layouts -----------------------

// One simulated record (turns, a dive, fluking and speed oscillation, oblique
// mount) written in each layout with that layout's own axis transform loads to
// the same reference vectors, dynamic acceleration and depth, to within the
// 16-bit quantisation of the binary layouts.
TEST_F(RawLoad, AllFiveLayoutsLoadTheSameRecord) {
  TagSimulator sim(TagScenario::shortRecord(50.0));
  TagWriter w(sim);
  ASSERT_TRUE(w.writeBinaryDtag("rec.bin"));
  ASSERT_TRUE(w.writeDtagCalibration("DTAG7.txt"));
  ASSERT_TRUE(w.writeAcousonde("rec"));
  ASSERT_TRUE(w.writeAsciiAmd("rec.amd"));
  ASSERT_TRUE(w.writeAsciiDma("rec.dma"));
  ASSERT_TRUE(w.writeAscii3Files("rec3"));

  const int expected = sim.decimatedCount(10);
  std::unique_ptr<Loaded> ref = load("rec.amd", RAW_ASCII_AMD);
  ASSERT_EQ(count, expected);
  const struct {
    const char* name;
    int layout;
  } cases[] = {{"rec.bin", RAW_BINARY_DTAG},
               {"rec", RAW_ACOUSONDE},
               {"rec.dma", RAW_ASCII_DMA},
               {"rec3", RAW_ASCII_3FILES}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<Loaded> t = load(c.name, c.layout);
    ASSERT_EQ(count, expected);
    ASSERT_EQ(t->track.sampleCount, expected);
    // A calibrated record in g is not named as far from 1 g.
    EXPECT_EQ(log.find("far from the 1 g"), std::string::npos) << log;
    MaxErr vec, dyn, z;
    for (int j = 0; j < count; ++j) {
      for (int a = 0; a < 3; ++a) {
        vec.add(t->sensors.accelUnit[j][a] - ref->sensors.accelUnit[j][a]);
        vec.add(t->sensors.magUnit[j][a] - ref->sensors.magUnit[j][a]);
        vec.add(t->sensors.eastRef[j][a] - ref->sensors.eastRef[j][a]);
        vec.add(t->sensors.northRef[j][a] - ref->sensors.northRef[j][a]);
      }
      dyn.add(t->track.dynAccel[j] - ref->track.dynAccel[j]);
      z.add(t->track.z[j] - ref->track.z[j]);
    }
    EXPECT_LT(vec.v, 1e-3);
    EXPECT_LT(dyn.v, 5e-3);  // m/s^2
    EXPECT_LT(z.v, 0.05);    // m
  }
  // The record has real dynamic acceleration, so the comparison means something.
  float peak = 0.0f;
  for (int j = 0; j < count; ++j) peak = std::max(peak, std::fabs(ref->track.dynAccel[j]));
  EXPECT_GT(peak, 0.1f);
}

// Where the animal holds its orientation, eastRef, northRef and accelUnit are
// the tag-frame components (left-handed triad) of magnetic east, magnetic
// north and up; z is minus the true depth.
TEST_F(RawLoad, ReferenceVectorsAreTheTrueDirections) {
  const TagScenario sc = TagScenario::steadyStretches(50.0);
  TagSimulator sim(sc);
  TagWriter w(sim);
  ASSERT_TRUE(w.writeAsciiAmd("steady.amd"));
  std::unique_ptr<Loaded> t = load("steady.amd", RAW_ASCII_AMD);
  ASSERT_EQ(count, sim.decimatedCount(10));
  double start = 0.0;
  for (const TagScenario::Segment& seg : sc.segments) {
    for (double tm = start + 10.0; tm <= start + 25.0; tm += 5.0) {
      const int j = static_cast<int>((tm * 50.0 - 9.5) / 10.0);
      const TagSimulator::Truth tr = sim.truthAt(sim.centreTime(j, 10));
      double e[3], n[3], u[3];
      sim.referenceVectors(tr.heading, tr.pitch, tr.roll, e, n, u);
      for (int a = 0; a < 3; ++a) {
        EXPECT_NEAR(t->sensors.eastRef[j][a], e[a], 2e-5) << "heading " << seg.heading;
        EXPECT_NEAR(t->sensors.northRef[j][a], n[a], 2e-5) << "heading " << seg.heading;
        EXPECT_NEAR(t->sensors.accelUnit[j][a], u[a], 2e-5) << "heading " << seg.heading;
      }
      EXPECT_NEAR(t->track.z[j], tr.z, 1e-3);
    }
    start += seg.duration;
  }
}

// ---- the layout table -------------------------------------------------------------

// Every row of the layout table is whole and is the one its code, key and
// file ending reach: exactly one reader, no format word or file ending that
// another row has, an archive's ending (after a name) making a typed name
// that archive's and a plain layout's ending not; and the raw load through
// the row reads the simulator's record of the layout.
TEST_F(RawLoad, EveryLayoutRowIsWholeAndReached) {
  TagSimulator sim(TagScenario::shortRecord(50.0));
  TagWriter w(sim);
  for (const RawLayout& row : rawLayouts()) {
    SCOPED_TRACE(row.displayName);
    EXPECT_NE(row.read != nullptr, row.isArchive()) << "exactly one reader";
    EXPECT_EQ(rawLayoutOfCode(row.code), &row);
    EXPECT_EQ(rawLayoutOfKey(row.configKey), &row);
    for (const RawLayout& other : rawLayouts()) {
      if (&other == &row) continue;
      EXPECT_STRNE(other.simWord, row.simWord);
      if (row.fileEnding[0] != '\0') {
        EXPECT_STRNE(other.fileEnding, row.fileEnding);
      }
    }
    const std::string typed = std::string("deployment") + row.fileEnding;
    EXPECT_EQ(archiveLayoutOfName(typed.c_str()), row.isArchive() ? &row : nullptr);
    EXPECT_EQ(isArchiveName(typed.c_str()), row.isArchive());
    if (row.isArchive()) {
      EXPECT_EQ(archiveLayoutOfName(row.fileEnding), nullptr);
      EXPECT_NE(row.fileEnding[0], '\0');
    }

    const std::string name = std::string("rec") + row.fileEnding;
    ASSERT_TRUE(w.writeRecord(row.code, name.c_str()));
    load(name.c_str(), row.code, w.acouFileNumber);
    EXPECT_EQ(count, sim.decimatedCount(10)) << log;
  }
}

// ---- binary DTAG ----------------------------------------------------------------

// Header "TAG,7,x": tag 7, start time 7.0, calibration from DTAG7.txt; word
// conversions with gains and offsets; a 10-byte tail is ignored.
TEST_F(RawLoad, BinaryDtagHeaderAndWordConversions) {
  writeFile("DTAG7.txt", "cal cal 2 0.5 1 0 1 0 mag 53 0 53 0 53 0 dep 2 3 1\n");
  std::string file = std::string("TAG,7,x") + '\0';
  const int words[8] = {16384, -32768, 0, 32767, 0, 0, 16384, 0};
  for (int r = 0; r < 4; ++r) file += dtagRecord(words);
  file += std::string(10, '\x7f');
  writeFile("t.bin", file);

  gui.record.rawSmooth = 1;  // a 2-tap window: each sample is the mean of two equal records
  StreamCapture cap(2);
  const RawRecord r = readBinaryDtag(request("t.bin"));
  const int n = r.count;
  const std::string out = cap.finish();
  EXPECT_EQ(r.recordCount, 4);
  ASSERT_EQ(n, 3);
  EXPECT_EQ(r.tagNumber, 7);
  EXPECT_DOUBLE_EQ(r.startTime, 7.0);
  EXPECT_NE(out.find("CALFILE DTAG7.txt\n"), std::string::npos);
  EXPECT_NE(out.find("TAG TAG 7\n"), std::string::npos);
  EXPECT_NEAR(r.accX[0], 1.5f, 1e-6);        // 2 * 16384 / 32768 + 0.5
  EXPECT_NEAR(r.accY[0], -1.0f, 1e-6);       // signed word
  EXPECT_NEAR(r.magX[0], 0.99997f, 1e-5);    // (53 / 53) * 32767 / 32768
  EXPECT_NEAR(r.depth[0], 3.0f, 1e-6);       // 2 p^2 + 3 p + 1 at p = 0.5
  EXPECT_NEAR(r.temp[0], 75.0f, 1e-6);
  // The 10 bytes after the last whole record are named, not read.
  EXPECT_NE(out.find("t.bin: 10 bytes after the last whole record of 24 bytes not read\n"),
            std::string::npos)
      << out;

  // Whole records only: no such line.
  writeFile("w.bin", file.substr(0, file.size() - 10));
  StreamCapture cap2(2);
  EXPECT_EQ(readBinaryDtag(request("w.bin")).recordCount, 4);
  EXPECT_EQ(cap2.finish().find("not read"), std::string::npos);
}

// Malformed or missing binary files: no samples, a message that says why,
// never a read past the header buffer.
TEST_F(RawLoad, BinaryDtagFailures) {
  writeFile("nonul.bin", std::string(700, 'A'));
  writeFile("nocal.bin", std::string("TAG,9,x") + '\0' + std::string(48, '\0'));
  writeFile("nonumber.bin", std::string("TAG,x9") + '\0' + std::string(48, '\0'));
  writeFile("oneword.bin", std::string("TAG") + '\0' + std::string(48, '\0'));
  writeFile("empty.bin", "");
  const struct {
    const char* name;
    const char* message;
  } cases[] = {
      {"nonul.bin", "nonul.bin is not a tag record: no text header ended by a NUL byte\n"},
      {"nocal.bin", "Failed to open DTAG9.txt\nDTAG9.txt: No such file or directory\n"},
      {"nonumber.bin", "nonumber.bin is not a tag record: its header has no tag number\n"},
      {"oneword.bin", "oneword.bin is not a tag record: its header has no tag number\n"},
      {"empty.bin", "empty.bin is not a tag record"},
      {"missing.bin", "Failed to open missing.bin\nmissing.bin: No such file or directory\n"}};
  for (const auto& c : cases) {
    std::unique_ptr<Loaded> t = load(c.name, RAW_BINARY_DTAG);
    EXPECT_EQ(count, 0) << c.name;
    EXPECT_EQ(t->track.sampleCount, 0) << c.name;
    EXPECT_NE(log.find(c.message), std::string::npos) << c.name << "\n" << log;
  }
}

// A header of 511 characters and its NUL (the longest allowed) still loads,
// and a first word longer than 19 characters is cut with a warning.
TEST_F(RawLoad, BinaryDtagLongestHeader) {
  writeFile("DTAG5.txt", "cal cal 4 0 4 0 4 0 mag 106 0 106 0 106 0 dep 0 1000 0\n");
  std::string header = "averyveryverylongfirstword,5,";
  header += std::string(511 - header.size(), 'h');
  std::string file = header + '\0';
  const int words[8] = {8192, 0, 0, 0, 0, 0, 0, 0};
  for (int r = 0; r < 30; ++r) file += dtagRecord(words);
  writeFile("long.bin", file);
  std::unique_ptr<Loaded> t = load("long.bin", RAW_BINARY_DTAG);
  EXPECT_EQ(t->sensors.tagNumber, 5);
  EXPECT_EQ(rec.recordCount, 30);
  EXPECT_EQ(count, 2);
  EXPECT_NE(log.find("LONG WORD CUT TO averyveryverylongfi\n"), std::string::npos);
}

// ---- Acousonde .MT --------------------------------------------------------------

TEST_F(RawLoad, MTHeaderFieldsAtTheirOffsets) {
  TagWriter::MTChannel ch;
  ch.abbreviation = "PRESS";
  ch.month = 7;
  ch.day = 15;
  ch.year = 2020;
  ch.hour = 10;
  ch.minute = 30;
  ch.second = 15;
  ch.millisecond = 250;
  ch.period = 0.02;
  ch.bits = 12;
  ch.isSigned = false;
  ch.calMin = -1.5;
  ch.calMax = 2500.25;
  ch.text = "deployment 3";
  const int16_t samples[2] = {0, 1};
  ASSERT_TRUE(TagWriter::writeMTFile("h.MT", ch, samples, 2));
  FILE* f = std::fopen("h.MT", "rb");
  ASSERT_NE(f, nullptr);
  MTHeader h;
  ASSERT_TRUE(h.read(f));
  std::fclose(f);
  EXPECT_STREQ(h.abbreviation, "PRESS");
  EXPECT_STREQ(h.month, "07");
  EXPECT_STREQ(h.day, "15");
  EXPECT_STREQ(h.year, "2020");
  EXPECT_EQ(h.hour, 10);
  EXPECT_EQ(h.minute, 30);
  EXPECT_EQ(h.second, 15);
  EXPECT_EQ(h.millisecond, 250);
  EXPECT_DOUBLE_EQ(h.period, 0.02);
  EXPECT_EQ(h.bits, 12);
  EXPECT_FALSE(h.isSigned());
  EXPECT_DOUBLE_EQ(h.calMin, -1.5);
  EXPECT_DOUBLE_EQ(h.calMax, 2500.25);
  EXPECT_EQ(std::string(h.textFrom(222)).rfind("deployment 3", 0), 0u);
  EXPECT_DOUBLE_EQ(h.startSeconds(), 37815.25);
}

// Sample words to values: unsigned 16 bits over [0, 65535] is the identity;
// signed words map -32768 to the minimum and 32767 to the maximum.
TEST_F(RawLoad, MTSampleConversion) {
  const struct {
    bool isSigned;
    double min, max;
    int word;
    double value;
  } cases[] = {{false, 0.0, 65535.0, 0, 0.0},        {false, 0.0, 65535.0, 1, 1.0},
               {false, 0.0, 65535.0, 40000, 40000.0}, {false, 0.0, 65535.0, 65535, 65535.0},
               {true, -4.0, 4.0, -32768, -4.0},       {true, -4.0, 4.0, 32767, 4.0},
               {true, 0.0, 65535.0, 0, 32768.0}};
  for (const auto& c : cases) {
    TagWriter::MTChannel ch;
    ch.isSigned = c.isSigned;
    ch.calMin = c.min;
    ch.calMax = c.max;
    const int16_t s = static_cast<int16_t>(static_cast<uint16_t>(c.word & 0xffff));
    ASSERT_TRUE(TagWriter::writeMTFile("c.MT", ch, &s, 1));
    StreamCapture quiet(2);
    const std::vector<float> channel = readMTFile("c.MT");
    ASSERT_EQ(channel.size(), 1u);
    quiet.finish();
    EXPECT_NEAR(channel[0], c.value, 1e-3) << c.word << (c.isSigned ? " signed" : " unsigned");
  }
}

// "%sI0000%d.MT" ... for the seven channels; J and Y are negated after
// decimation; channels of unequal length are each decimated with their own
// count and the track takes the shortest.
TEST_F(RawLoad, AcousondeChannelsOfUnequalLength) {
  const char letters[] = "IJKXYZP";
  const double values[7] = {0.1, 0.5, 0.9, 0.2, 0.25, -0.4, 12.0};
  const struct {
    int lengths[7];
    int expected;
  } cases[] = {{{1000, 1000, 1000, 1000, 1000, 1000, 1000}, 99},
               {{1000, 800, 1000, 1000, 1000, 1000, 600}, 59},   // P and J short
               {{1000, 1000, 1000, 1000, 300, 1000, 1500}, 29},  // Y short, P long
               {{1000, 1000, 1000, 1000, 1000, 500, 1000}, 49}};  // Z short
  for (const auto& c : cases) {
    for (int ch = 0; ch < 7; ++ch) {
      TagWriter::MTChannel info;
      info.calMin = -20.0;
      info.calMax = 20.0;
      std::vector<int16_t> s(static_cast<size_t>(c.lengths[ch]), TagWriter::mtCode(values[ch], -20.0, 20.0));
      char name[64];
      std::snprintf(name, sizeof name, "ab%c00003.MT", letters[ch]);
      ASSERT_TRUE(TagWriter::writeMTFile(name, info, s.data(), c.lengths[ch]));
    }
    StreamCapture quiet(2);
    const RawRecord r = readAcousonde(request("ab", 3));
    quiet.finish();
    const int n = r.count;
    ASSERT_EQ(n, c.expected);
    const double step = 40.0 / 65535.0;
    EXPECT_NEAR(r.accX[n - 1], 0.1, step);
    EXPECT_NEAR(r.accY[n - 1], -0.5, step);   // J negated
    EXPECT_NEAR(r.magY[n - 1], -0.25, step);  // Y negated
    EXPECT_NEAR(r.magZ[n - 1], -0.4, step);
    EXPECT_NEAR(r.depth[n - 1], 12.0, step);
  }
}

// Channel names must fit 29 characters; a missing channel file fails the set.
TEST_F(RawLoad, AcousondeNameTooLongOrFileMissing) {
  std::unique_ptr<Loaded> t = load("abcdefghijklmnopqrstu", RAW_ACOUSONDE, 1);  // 21 + 9 characters
  EXPECT_EQ(count, 0);
  EXPECT_NE(log.find("Failed to open abcdefghijklmnopqrstuI00001.MT\n"), std::string::npos) << log;
  t = load("none", RAW_ACOUSONDE, 1);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(t->track.sampleCount, 0);
  EXPECT_NE(log.find("Failed to open noneI00001.MT\n"), std::string::npos) << log;
  // A channel file shorter than its header is named.
  writeFile("shortI00001.MT", std::string(100, 'x'));
  t = load("short", RAW_ACOUSONDE, 1);
  EXPECT_EQ(count, 0);
  EXPECT_NE(log.find("NO HEADER : shortI00001.MT is shorter than its "), std::string::npos) << log;
}

// ---- text layouts -----------------------------------------------------------------

// DMA rows are depth, magnetometer x y z, accelerometer x y z.
TEST_F(RawLoad, DmaColumnOrder) {
  std::string text = "DMA 4\nd mx my mz ax ay az\n";
  for (int i = 0; i < 4; ++i) text += "7 0.1 0.2 0.3 0.4 0.5 0.6\n";
  writeFile("s.dma", text);
  gui.record.rawSmooth = 1;
  StreamCapture quiet(2);
  const RawRecord r = readAsciiDma(request("s.dma"));
  ASSERT_EQ(r.count, 3);
  EXPECT_NE(quiet.finish().find("DMA 4\n"), std::string::npos);
  EXPECT_NEAR(r.depth[0], 7.0f, 1e-5);
  EXPECT_NEAR(r.magX[0], 0.1f, 1e-6);
  EXPECT_NEAR(r.magZ[0], 0.3f, 1e-6);
  EXPECT_NEAR(r.accX[0], 0.4f, 1e-6);
  EXPECT_NEAR(r.accZ[0], 0.6f, 1e-6);
}

// Three files: each triple is stored as (-x, y, -z); at most nA triples are
// read, and the channels are decimated with the shortest count.
TEST_F(RawLoad, ThreeFilesTransformAndCounts) {
  auto triples = [](const char* word, int declared, int written, const char* row) {
    std::string s = std::string(word) + " " + std::to_string(declared) + "\n";
    for (int i = 0; i < written; ++i) s += row;
    return s;
  };
  const struct {
    int nA, nM, nP;
    int expected;
  } cases[] = {{4, 4, 4, 3}, {4, 8, 4, 3}, {4, 4, 3, 2}, {4, 2, 9, 1}, {4, 4, -3, 0}};
  gui.record.rawSmooth = 1;
  for (const auto& c : cases) {
    writeFile("b_acc.txt", triples("acc", c.nA, c.nA, "1 2 3\n"));
    writeFile("b_mag.txt", triples("mag", c.nM, c.nM, "4 5 6\n"));
    writeFile("b_pres.txt", triples("pres", c.nP, c.nP > 0 ? c.nP : 0, "10\n"));
    StreamCapture quiet(2);
    const RawRecord r = readAscii3Files(request("b"));
    const int n = r.count;
    quiet.finish();
    ASSERT_EQ(n, c.expected) << c.nA << " " << c.nM << " " << c.nP;
    if (n > 0) {
      EXPECT_NEAR(r.accX[0], -1.0f, 1e-6);
      EXPECT_NEAR(r.accY[0], 2.0f, 1e-6);
      EXPECT_NEAR(r.accZ[0], -3.0f, 1e-6);
      EXPECT_NEAR(r.magX[0], -4.0f, 1e-6);
      EXPECT_NEAR(r.magY[0], 5.0f, 1e-6);
      EXPECT_NEAR(r.magZ[0], -6.0f, 1e-6);
      EXPECT_NEAR(r.depth[0], 10.0f, 1e-5);
    }
  }
}

// Counts read from a text file are refused when not positive and cut to what
// the file can hold; a truncated file leaves zeros, never a crash.
TEST_F(RawLoad, TextCountsAreBounded) {
  const struct {
    const char* name;
    const char* text;
    int layout;
  } cases[] = {
      {"neg.amd", "-5\n1 2 3\n", RAW_ASCII_AMD},
      {"zero.amd", "0\n", RAW_ASCII_AMD},
      {"huge.amd", "2147483647\n1 0 0 1 0 0 2\n", RAW_ASCII_AMD},
      {"junk.amd", "x y z\n", RAW_ASCII_AMD},
      {"huge.dma", "D 2000000000 a b c d e f g 1 2 3 4 5 6 7\n", RAW_ASCII_DMA},
      {"neg.dma", "D -1 a b c d e f g\n", RAW_ASCII_DMA},
  };
  for (const auto& c : cases) {
    writeFile(c.name, c.text);
    std::unique_ptr<Loaded> t = load(c.name, c.layout);
    EXPECT_EQ(count, 0) << c.name;
    EXPECT_EQ(t->track.sampleCount, 0) << c.name;
  }
  // A truncated AMD file: the declared count stands (within the file's size),
  // the missing values are 0.
  std::string text = "40\n";
  for (int i = 0; i < 40; ++i) text += "0 0 1\n";
  writeFile("short.amd", text);
  gui.record.rawSmooth = 1;
  std::unique_ptr<Loaded> t = load("short.amd", RAW_ASCII_AMD);
  EXPECT_EQ(count, 16);  // n cut to 243 bytes / 14 = 17 raw samples, 16 decimated
}

// After a raw load, a record that is not what its layout says is named in one
// line, and the load goes on: an accelerometer whose mean length is far from
// 1 g (readings in m/s^2, a file of zeros) and entries beyond a text
// layout's count (which are not read).
TEST_F(RawLoad, RecordsThatAreNotWhatTheySayAreNamed) {
  // Text of n rows of a text layout; acc is the accelerometer z reading.
  const auto dma = [](int declared, int n, double acc) {
    std::string t = "DMA " + std::to_string(declared) + "\nd mx my mz ax ay az\n";
    for (int i = 0; i < n; ++i) t += "10 0.3 0 -0.5 0 0 " + std::to_string(acc) + "\n";
    return t;
  };
  const auto amd = [](int declared, int n, double acc) {
    std::string t = std::to_string(declared) + "\n";
    for (int i = 0; i < n; ++i) t += "0 0 " + std::to_string(acc) + "\n";
    for (int i = 0; i < n; ++i) t += "0.3 0 -0.5\n";
    for (int i = 0; i < n; ++i) t += "10\n";
    return t;
  };
  const auto triples = [](int declared, int n, const char* row) {
    std::string t = "W " + std::to_string(declared) + "\n";
    for (int i = 0; i < n; ++i) t += std::string(row) + "\n";
    return t;
  };
  struct Case {
    const char* what;
    const char* name;
    int layout;
    std::vector<std::pair<std::string, std::string>> files;
    const char* message;  // nullptr: neither line
  };
  const Case cases[] = {
      {"a record in g", "g.dma", RAW_ASCII_DMA, {{"g.dma", dma(40, 40, 1.0)}}, nullptr},
      {"readings in m/s^2",
       "ms.amd",
       RAW_ASCII_AMD,
       {{"ms.amd", amd(40, 40, 9.8)}},
       "ms.amd: the accelerometer reads 9.8 g on average, far from the 1 g of gravity (0.5 ... "
       "1.5 g expected); likely a wrong calibration file, a wrong layout or units other than g, "
       "or a file of zeros; the record is loaded as it is\n"},
      {"zeros",
       "z.dma",
       RAW_ASCII_DMA,
       {{"z.dma", dma(40, 40, 0.0)}},
       "z.dma: the accelerometer reads 0 g on average"},
      {"rows beyond the count",
       "more.dma",
       RAW_ASCII_DMA,
       {{"more.dma", dma(40, 75, 1.0)}},
       "more.dma: 75 rows in the file, the count declares 40; those beyond it are not read\n"},
      {"samples beyond the count",
       "more.amd",
       RAW_ASCII_AMD,
       {{"more.amd", amd(40, 41, 1.0)}},
       "more.amd: 41 samples in the file, the count declares 40"},
      {"rows beyond one file's count",
       "m3",
       RAW_ASCII_3FILES,
       {{"m3_acc.txt", triples(40, 40, "0 0 -1")},
        {"m3_mag.txt", triples(40, 40, "-0.3 0 0.5")},
        {"m3_pres.txt", triples(40, 52, "10")}},
       "m3_pres.txt: 52 rows in the file, the count declares 40"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const auto& f : c.files) writeFile(f.first, f.second);
    std::unique_ptr<Loaded> t = load(c.name, c.layout);
    EXPECT_EQ(count, 3) << log;  // 40 raw samples read, decimated by 10
    if (c.message) {
      EXPECT_NE(log.find(c.message), std::string::npos) << log;
    } else {
      EXPECT_EQ(log.find("far from the 1 g"), std::string::npos) << log;
      EXPECT_EQ(log.find("the count declares"), std::string::npos) << log;
    }
  }
}

// ---- counts, time base and the first track state --------------------------------

// 10,000 raw samples with the default raw_smooth 25 and raw_sample 5: 399
// samples of 5 s each, sampleRate 0.2, x steps 5 m, z = -depth, bottomZ the
// deepest z, "Track\tLen (sec) 1995.0" (399 samples of 5 s), and secPerSample
// follows the raw time base.
TEST_F(RawLoad, CountsAndTimeBase) {
  TagSimulator sim(TagScenario::shortRecord(50.0));
  ASSERT_EQ(sim.rawCount(), 10000);
  TagWriter w(sim);
  ASSERT_TRUE(w.writeAsciiAmd("r.amd"));
  SessionSettings defaults;
  gui.record.rawSmooth = defaults.record.rawSmooth;
  gui.record.rawSampleRate = defaults.record.rawSampleRate;
  gui.record.secPerSample = 2.0f;  // as a configuration with "smooth 10" leaves it
  std::unique_ptr<Loaded> t = load("r.amd", RAW_ASCII_AMD);
  ASSERT_EQ(count, 399);
  EXPECT_EQ(t->track.sampleCount, 399);
  EXPECT_FLOAT_EQ(gui.record.sampleRate, 0.2f);
  EXPECT_FLOAT_EQ(t->track.sampleInterval, 5.0f);
  EXPECT_FLOAT_EQ(gui.record.secPerSample, 5.0f);
  EXPECT_FLOAT_EQ(t->track.x[1] - t->track.x[0], 5.0f);
  EXPECT_FLOAT_EQ(t->track.x[398], 398 * 5.0f);
  float deepest = 0.0f;
  for (int j = 0; j < count; ++j) {
    EXPECT_FLOAT_EQ(t->track.z[j], -rec.depth[j]);
    EXPECT_EQ(t->track.y[j], 0.0f);
    deepest = std::max(deepest, rec.depth[j]);
  }
  EXPECT_FLOAT_EQ(gui.track.bottomZ, -deepest);
  EXPECT_NE(log.find("Track\tLen (sec) 1995.0\n"), std::string::npos);
  EXPECT_EQ(t->calibration.gravityDir()[2], 1.0f);
  EXPECT_EQ(t->calibration.tagAzimuth(), 0.0f);
  EXPECT_EQ(t->calibration.tagToAnimal()[0][0], 1.0f);
  EXPECT_EQ(t->calibration.tagToAnimal()[1][1], 1.0f);
  EXPECT_EQ(t->calibration.tagToAnimal()[0][1], 0.0f);
  // The six accelerometer and magnetometer channels are released, depth kept.
  EXPECT_EQ(rec.accX, nullptr);
  EXPECT_EQ(rec.magZ, nullptr);
  EXPECT_NE(rec.depth, nullptr);
}

// Dynamic acceleration: the accelerometer magnitude in g less its mean over
// the record, times 9.8 m/s^2 per g. With raw_smooth 1 a decimated sample is
// the mean of two neighbouring raw samples, so eight raw magnitudes 1 1 1 1 2
// 2 2 2 g (along an oblique tag axis) give 1 1 1 1.5 2 2 2 g: mean 1.5 g,
// dynamic acceleration -4.9 -4.9 -4.9 0 4.9 4.9 4.9 m/s^2. Without the mean
// the first value would be 9.8; with 9.81 per g it would be -4.905.
TEST_F(RawLoad, DynamicAccelerationIsMeanFreeAtNinePointEight) {
  const double magnitudes[] = {1.0, 1.0, 1.0, 1.0, 2.0, 2.0, 2.0, 2.0};  // g
  const int n = 8;
  std::string text = std::to_string(n) + "\n";
  char row[96];
  for (double a : magnitudes) {  // unit axis (0.6, 0, -0.8)
    std::snprintf(row, sizeof row, "%.6f 0 %.6f\n", 0.6 * a, -0.8 * a);
    text += row;
  }
  for (int i = 0; i < n; ++i) text += "0.2 0.3 0.1\n";
  for (int i = 0; i < n; ++i) text += "4\n";
  writeFile("dyn.amd", text);
  gui.record.rawSmooth = 1;
  std::unique_ptr<Loaded> t = load("dyn.amd", RAW_ASCII_AMD);
  ASSERT_EQ(count, n - 1);
  const float expected[] = {-4.9f, -4.9f, -4.9f, 0.0f, 4.9f, 4.9f, 4.9f};  // m/s^2
  for (int j = 0; j < count; ++j)
    EXPECT_NEAR(t->track.dynAccel[j], expected[j], 1e-4) << "sample " << j;
  EXPECT_NE(log.find("ACCEL  Avg1.5 1 2\n"), std::string::npos) << log;
}

// Failures and edge counts of the whole load: no reader for a layout outside
// 2 ... 6, a missing file, a record shorter than one window, and the mean
// magnetometer angle over samples 400 ... count / 2 - 1 (0 / 0 at count 800).
TEST_F(RawLoad, LoadEdgeCases) {
  std::unique_ptr<Loaded> t = load("whatever", 7);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(t->track.sampleCount, 0);
  EXPECT_NE(log.find("Load Tp 7\nDONE with ACOU  len 0\nLoad DTAG 2\n"), std::string::npos) << log;

  t = load("missing.amd", RAW_ASCII_AMD);
  EXPECT_EQ(count, 0);
  EXPECT_NE(log.find("Failed to open missing.amd\n"), std::string::npos);

  auto constantAmd = [&](const char* name, int n) {
    std::string s = std::to_string(n) + "\n";
    for (int i = 0; i < n; ++i) s += "0 0 1\n";
    for (int i = 0; i < n; ++i) s += "0 0.3 -0.4\n";
    for (int i = 0; i < n; ++i) s += "5\n";
    writeFile(name, s);
  };
  constantAmd("short.amd", 15);  // fewer than 2k = 20 raw samples
  t = load("short.amd", RAW_ASCII_AMD);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(t->track.sampleCount, 0);

  gui.record.rawSmooth = 1;
  constantAmd("m801.amd", 802);  // 801 samples: count / 2 = 400
  t = load("m801.amd", RAW_ASCII_AMD);
  ASSERT_EQ(count, 801);
  EXPECT_TRUE(std::isnan(t->sensors.avgMagAngle));
  constantAmd("m799.amd", 800);  // 799 samples: an empty, reversed range gives 0
  t = load("m799.amd", RAW_ASCII_AMD);
  ASSERT_EQ(count, 799);
  EXPECT_EQ(t->sensors.avgMagAngle, 0.0f);
  constantAmd("m1000.amd", 1001);  // angle between (0,0,1) and (0,0.6,-0.8)
  t = load("m1000.amd", RAW_ASCII_AMD);
  EXPECT_NEAR(t->sensors.avgMagAngle, std::acos(0.8), 1e-5);
}

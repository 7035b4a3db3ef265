// Every file the program writes, on one fixture: a frame track of 900
// samples 0.5 s apart (three dives, to 60, 30 and 12 m, heading turning,
// pitch and roll swinging) started like a saved track, with sound, markers
// and a fix origin.
//
// Good writes must give exactly the bytes the writers have always given
// (each output's size and FNV-1a hash are pinned). Writes that fail (through
// the writers' fault seam, as on a disk that fills up) must leave an earlier
// whole file as it was, and every failure is named on standard error after
// the writer's own lines.
#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "ConfigRun.h"
#include "DiveStats.h"
#include "Fixes.h"
#include "SessionSettings.h"
#include "SafeFile.h"
#include "SoundSpectrogram.h"
#include "SoundWriter.h"
#include "TempDirTest.h"
#include "Track.h"
#include "TrackFiles.h"
#include "acouSpeed.h"
#include "combineSamples.h"
#include "diveClasses.h"
#include "Session.h"

namespace {

constexpr int kSamples = 900;

// The fixture's frame track, as a saved .vec file.
std::string fixtureTrack() {
  std::string text = "Vers2 0.5\nNRecords 900\nX \tY \tZ \tFx \tFy \tFz \tDx \tDy \tDz \tDacc \tNacc\n";
  const double pi = 3.141592653589793;
  double x = 0.0, y = 0.0;  // m east, north
  char row[256];
  for (int i = 0; i < kSamples; ++i) {
    double z = -1.0;  // m, negative down
    auto dive = [&](int from, int to, double depth) {
      if (i > from && i < to) z = -1.0 - depth * std::sin(pi * (i - from) / (to - from));
    };
    dive(100, 400, 60.0);
    dive(450, 600, 30.0);
    dive(650, 720, 12.0);
    const double h = 0.02 * i;                   // rad, heading
    const double p = 0.9 * std::sin(0.03 * i);   // rad, pitch
    const double r = 1.3 * std::sin(0.011 * i);  // rad, roll
    const double f[3] = {std::cos(p) * std::cos(h), std::cos(p) * std::sin(h), std::sin(p)};
    const double u[3] = {-std::sin(p) * std::cos(h), -std::sin(p) * std::sin(h), std::cos(p)};
    const double l[3] = {f[1] * u[2] - f[2] * u[1], f[2] * u[0] - f[0] * u[2],
                         f[0] * u[1] - f[1] * u[0]};
    double d[3];
    for (int k = 0; k < 3; ++k) d[k] = std::cos(r) * u[k] + std::sin(r) * l[k];
    const double acc = i % 53 == 0 ? 1.5 : 0.02;  // file units (m/s^2 / 25)
    std::snprintf(row, sizeof row,
                  "%8.3f \t%8.3f \t%8.3f \t%2.3f \t%2.3f \t%2.3f \t%2.3f \t%2.3f \t%2.3f \t%2.3f "
                  "\t0.0\n",
                  x, y, z, f[0], f[1], f[2], d[0], d[1], d[2], acc);
    text += row;
    x += 1.5 * std::cos(h);
    y += 1.5 * std::sin(h);
  }
  return text + "End\n";
}

// One output: how it is made, the console text its writer prints before the
// file is finished, and today's bytes.
struct Writer {
  const char* file;
  std::function<void(Session&)> run;
  const char* ownLines;  // printed by the writer itself, before any failure line
  size_t size;           // bytes of a good write
  uint64_t hash;         // FNV-1a of those bytes
};

class OutputFilesTest : public TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    writeFile("src.vec", fixtureTrack());
    writeFile("avg.txt", "3 20 60 100 150 200 230\n");
    SoundWriter sound;
    sound.rate = 8000;
    sound.signal = SoundWriter::kNoise;
    sound.amplitude = 3000.0;
    ASSERT_TRUE(sound.writeWav("snd01.wav", 0, sound.wavFramesFor(30.0)));
    StreamCapture quiet(2);
    wp = startWithConfig(&gui, "tagon_hms 9 30 0\nname trk\nvec_file src.vec\nend\n");
    wp->sound.setSpectrogram(new Spectrogram("snd", 24.0f, 40, &gui.sound, &gui.record, 0));
    quiet.finish();
    ASSERT_EQ(wp->data.nSamples, kSamples);
    Track* t = wp->data.track;
    t->acou->timeStep = wp->sound.spectrogram()->timeStep;
    for (int i = 0; i < 300; ++i) t->soundSpeed[i] = static_cast<float>(i % 7) * 0.25f;  // m/s
    wp->georef.fixes()->originNorth = 41.5;  // degrees
    wp->georef.fixes()->originEast = -70.25;
    wp->georef.fixes()->originTime = 9.5;    // h
    gui.contents.fixesLoaded = true;
    wp->annotations.setMarkers(1, MarkerList{{40, 350, 450, 500}, {0, 0, 0, 0}});  // samples
    wp->section.setPoint = 120;
    wp->playback.cursor = 380;
    wp->playback.cursorTime = wp->playback.cursor * gui.record.secPerSample;
  }
  void TearDown() override {
    wp->outputs.abandon();
    TempDirTest::TearDown();
  }

  // Runs one writer; with failFrom 0 or more its file takes no byte from
  // there on (as on a disk that fills up). Returns what it said on standard
  // error.
  std::string run(const Writer& w, long long failFrom = -1) {
    return stderrWithWriteFault(failFrom >= 0 ? w.file : nullptr, failFrom, [&] { w.run(*wp); });
  }

  SessionSettings gui;
  Session* wp = nullptr;  // freed when the test ends (startWithConfig)
};


// The lunge tables: one time row and a row per steep lunge in each file.
void findLunges(Session& w) {
  float times[8] = {};  // s, one per dive
  int count = 0;
  w.tables.dives()->findUpLunges(w.data.track->dynAccel, times, count);
}

// Whole-file outputs, each written in one go.
std::vector<Writer> wholeFileWriters() {
  return {
      {"DepthHist.csv",
       [](Session& w) {
         // The start-up again; it opens the sample file anew. Each start-up
         // begins from a fresh record, kept alive as long as the object made
         // on it (to the end of the test).
         w.closeSampleFile();
         static SessionSettings g;
         g = SessionSettings();
         startWithConfig(&g, "tagon_hms 9 30 0\nname trk\nvec_file src.vec\nend\n");
       },
       "", 1130, 0xad3dc6816acdd6e1ull},
      {"allDives.txt", [](Session& w) { w.tables.dives()->saveDives("allDives.txt"); }, "SAVE DIVES\n", 213, 0x5f53298dc95bd1e9ull},
      {"AllDivesStats.csv", [](Session& w) { w.printAllDives("AllDivesStats.csv"); }, "", 229, 0x5a22d1ad2484cdacull},
      {"DivePhases.csv", [](Session& w) { w.printDivePhases("DivePhases.csv"); }, "", 474, 0xee2cf6760c102298ull},
      {"trk.vec", [](Session& w) { w.writeFrameTrack(); }, "Save Track trk\n", 76916, 0xdcf297b1d56199e9ull},
      {"wtrk.txt", [](Session& w) { w.writeFrameTrack(); }, "WRITE TRACK \n", 96, 0x548e11c18679cb26ull},
      {"Track_5sec.txt", [](Session& w) { printGis(*w.data.track, w.georef.fixes(), w.data.nSamples); },
       "PRINT GIS \n", 4192, 0x8a952cd64237b03aull},
      {"geoTimeLatLon.csv", [](Session& w) { w.printGeoLatLon(5.0f); }, "", 7117, 0x8cbf41374d0162dcull},
      {"Georef.txt", [](Session& w) { w.writeGeorefPoints(); }, "GEOREF \n", 256, 0x7f0eff295fcad2cbull},
      {"trk_depth_hist.txt", [](Session& w) { w.makeSectionHist(); }, "Making Histo\n", 490, 0x996595d8b7a8f963ull},
      {"bin2D.txt", [](Session& w) { w.make2Dhist(); }, "DEPTH 29 120 380\n", 2113, 0x83a98875a1b2710cull},
      {"Lunges_Acc.txt", findLunges, "UP LUNGES \n", 637, 0x3a9bda5de521ed4bull},
      {"Lunges_Dep.txt", findLunges, "UP LUNGES \n", 637, 0x2ef228b154e1333eull},
      {"Lunges_Pit.txt", findLunges, "UP LUNGES \n", 668, 0x48b8d4e1939bff9aull},
      {"spirals.txt",
       [](Session& w) {
         combineSamples avg("avg.txt", 1.0f);
         avg.normalize(w.data.nSamples, w.data.track->z);
       },
       "DONE averaging \n", 4786, 0x1ea84552d5d40c70ull},
      {"turnHist.txt", [](Session& w) { w.doAllTurnStats(); }, "DIVE 49\n", 350, 0x32e75b25b9e96941ull},
      {"SR_ALL.txt", [](Session& w) { w.allSideRollStats(); }, "350   ", 101, 0xe10e503fced91adeull},
      {"SR_Hist.txt", [](Session& w) { w.allSideRollStats(); }, "350   ", 443, 0xbb9e6cb8a7289f93ull},
      {"SR_Heading.txt", [](Session& w) { w.allSideRollStats(); }, "350   ", 277, 0x65ab2ba40788b969ull},
      {"allHeadings.txt", [](Session& w) { w.headingBins(); }, "", 457, 0x8332f17f8f3f436aull},
      {"spatialStats.txt", [](Session& w) { w.spatialStats(); }, "SPATIAL STATS 4\n", 62, 0x784d426164d16bcfull},
      {"geoTimePRH.txt", [](Session& w) { w.printGeoPRH(7.0f); }, "", 8310, 0xde12266b5ee92840ull},
      {"SpdFromSnd.txt", [](Session& w) { w.saveSpdFromSound(); }, "", 6000, 0x180896d447a03810ull},
  };
}

// Streamed outputs: kept open while the program runs, closed by their owner.
std::vector<Writer> streamedWriters() {
  return {
      {"trk2.txt",
       [](Session& w) {
         w.closeSampleFile();
         // A file of that number that holds anything (from the writers run
         // before) would be passed over: number 2 starts empty here.
         std::remove("trk2.txt");
         w.settings->requests.interactionMode = MODE_KEY_POINTS;
         w.outputs.setNextNumber(2);
         w.openSampleFile(false);
         w.saveKeyPoints();
         w.playback.cursor = 130;
         w.saveKeyPoints();
         w.playback.cursor = 380;
         w.saveTrackSection();
         w.printGeoLatLon(50.0f);
         w.writeGeorefPoint();
         w.closeSampleFile();
       },
       "KEY POINTS \n", 19580, 0x86c09a11f28a847aull},
      {"divestats.txt",
       [](Session& w) {
         // The log is appended to: each run here starts from no file.
         std::remove("divestats.txt");
         Track* t = w.data.track;
         DiveStatsLog log;
         DiveStats stats(log, "fixture", t->x, t->y, t->z, t->heading, t->pitch, t->roll, w.data.nSamples,
                         2);
         stats.Analyze(0, w.data.nSamples - 1, "all");
         stats.closef();
       },
       "ANALYZE \n", 683, 0x9fa3c6afa2c5fccbull},
  };
}

TEST_F(OutputFilesTest, GoodWritesGiveTodaysBytes) {
  std::vector<Writer> all = wholeFileWriters();
  for (const Writer& w : streamedWriters()) all.push_back(w);
  for (const Writer& w : all) {
    SCOPED_TRACE(w.file);
    run(w);
    const std::string bytes = readFile(w.file);
    EXPECT_EQ(bytes.size(), w.size);
    EXPECT_EQ(fnv1a(bytes), w.hash) << "{\"" << w.file << "\", " << bytes.size() << ", 0x"
                                    << std::hex << fnv1a(bytes) << "ull}";
  }
}

size_t count(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

std::string failureLine(const char* file) {
  return std::string("FAILURE to write ") + file + " : " + std::strerror(ENOSPC) + "\n";
}

TEST_F(OutputFilesTest, FailedWritesKeepTheEarlierFile) {
  for (const Writer& w : wholeFileWriters()) {
    // At the first byte, and half-way through the file.
    for (long long at : {0LL, static_cast<long long>(w.size / 2)}) {
      SCOPED_TRACE(std::string(w.file) + ", writes failing from byte " + std::to_string(at));
      const std::string earlier = std::string("earlier results of ") + w.file + "\n";
      writeFile(w.file, earlier);
      const std::string said = run(w, at);
      EXPECT_EQ(readFile(w.file), earlier);
      EXPECT_EQ(temporariesIn(), "");
      const size_t failure = said.find(failureLine(w.file));
      ASSERT_NE(failure, std::string::npos) << said;
      EXPECT_EQ(count(said, "FAILURE to write"), 1u) << said;
      EXPECT_NE(said.substr(0, failure).find(w.ownLines), std::string::npos) << said;
    }
  }
}

// A streamed file that stops taking writes keeps what was written before the
// failure and nothing after it; the failure is named when it happens, at each
// later record of the sample file, and again when the file is closed.
TEST_F(OutputFilesTest, StreamedFilesReportTheFirstFailureAndAgainAtTheClose) {
  for (const Writer& w : streamedWriters()) {
    SCOPED_TRACE(w.file);
    run(w);
    const std::string good = readFile(w.file);
    ASSERT_EQ(good.size(), w.size);
    const long long at = static_cast<long long>(w.size / 2);
    const std::string said = run(w, at);
    EXPECT_EQ(readFile(w.file), good.substr(0, static_cast<size_t>(at)));
    const size_t failure = said.find(failureLine(w.file));
    ASSERT_NE(failure, std::string::npos) << said;
    // The sample file names it again at each later record it could not take
    // (the export's time cells, the georeferenced point); both at the close.
    const size_t times = std::string(w.file) == "trk2.txt" ? 4u : 2u;
    EXPECT_EQ(count(said, failureLine(w.file)), times) << said;
    EXPECT_EQ(count(said, "FAILURE to write"), times) << said;
    EXPECT_NE(said.substr(0, failure).find(w.ownLines), std::string::npos) << said;
  }
}

}  // namespace

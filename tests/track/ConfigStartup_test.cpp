// Opening the configuration (name fix-up and retry prompt), the start-up's
// failure exits, and whole start-ups on simulated and written data sets.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "ArchiveConfig.h"
#include "ConfigRun.h"
#include "ConfigWords.h"
#include "Fixes.h"
#include "Fourier.h"
#include "SessionSettings.h"
#include "TempDirTest.h"
#include "Track.h"
#include "constants.h"
#include "Session.h"

namespace {

// ---- name fix-up and bounded words -------------------------------------------

TEST(ConfigName, FixUpTable) {
  const struct {
    const char* word;
    bool acceptBin;
    bool fits;
    const char* name;
  } cases[] = {
      {"abc", false, true, "abc.txt"},
      {"abc", true, true, "abc.txt"},
      {"x.bin", false, true, "x.bin.txt"},  // the retry accepts only "txt"
      {"x.bin", true, true, "x.bin"},       // the first name also accepts "bin"
      {"cfg.txt", false, true, "cfg.txt"},
      {"cfg.txt", true, true, "cfg.txt"},
      {"mytxtfile", false, true, "mytxtfile"},                            // "txt" anywhere counts
      {"abcdefghijklmnopqrst", false, true, "abcdefghijklmnopqrst.txt"},  // 20 + 4 = 24 fits
      {"abcdefghijklmnopqrstu", false, false, ""},                        // 21 + 4 does not
      // The longest reload configuration name: "w", a 19-character track name, ".txt".
      {"wabcdefghijklmnopqrs.txt", false, true, "wabcdefghijklmnopqrs.txt"},
      {"wabcdefghijklmnopqrst.txt", true, false, ""},  // 25 does not
      {"abcdefghijklmnopqrstuvwxyz.bin", true, false, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.word);
    struct {
      char name[kConfigNameSize];
      char guard[8];
    } buf;
    std::memset(&buf, 'Z', sizeof buf);
    std::strcpy(buf.name, "before");
    EXPECT_EQ(fixConfigName(c.word, c.acceptBin, buf.name, kConfigNameSize), c.fits);
    EXPECT_STREQ(buf.name, c.fits ? c.name : "before");
    EXPECT_EQ(std::string(buf.guard, sizeof buf.guard), std::string(8, 'Z'));
  }
}

TEST(ConfigName, WordReaderConsumesOverLongWordsWhole) {
  FILE* in = textStream("  short\t" + std::string(300, 'x') + "y\n next");
  char word[8];
  bool cut = true;
  ASSERT_TRUE(readConfigWord(in, word, sizeof word, &cut));
  EXPECT_STREQ(word, "short");
  EXPECT_FALSE(cut);
  ASSERT_TRUE(readConfigWord(in, word, sizeof word, &cut));
  EXPECT_STREQ(word, "xxxxxxx");
  EXPECT_TRUE(cut);
  ASSERT_TRUE(readConfigWord(in, word, sizeof word, &cut));
  EXPECT_STREQ(word, "next");
  EXPECT_FALSE(readConfigWord(in, word, sizeof word, &cut));
  EXPECT_STREQ(word, "");
  std::fclose(in);
}

// A binary record that is its own configuration ends its text header with
// "tag_id" and a NUL; the binary bytes after it are no part of the word, so
// the reader reports no over-long word.
TEST(ConfigName, WordReaderEndsAWordAtANulByte) {
  FILE* in = textStream(std::string("tag_id\0\x39\xf5", 9) + std::string(40, 'q') + " end");
  char word[8];
  bool cut = true;
  ASSERT_TRUE(readConfigWord(in, word, sizeof word, &cut));
  EXPECT_STREQ(word, "tag_id");
  EXPECT_FALSE(cut);
  std::fclose(in);
}

// ---- the retry prompt -----------------------------------------------------------

class ConfigRetry : public TempDirTest {
 protected:
  // Opens `first` with `typed` on the console; returns the name finally
  // opened ("" when none) and what was written to the error stream.
  std::string open(const char* first, const std::string& typed, std::string* err) {
    struct {
      char name[kStartNameSize];
      char guard[16];
    } buf;
    std::memset(&buf, 'G', sizeof buf);
    boundedCopy(buf.name, kStartNameSize, first);
    SessionSettings gui;
    Session wp(&gui);
    FILE* in = textStream(typed);
    FILE* errStream = std::tmpfile();
    FILE* cfg = wp.openConfiguration(buf.name, in, errStream);
    *err = streamText(errStream);
    std::fclose(errStream);
    std::fclose(in);
    EXPECT_EQ(std::string(buf.guard, sizeof buf.guard), std::string(16, 'G'));
    if (cfg == nullptr) return "";
    std::fclose(cfg);
    return buf.name;
  }
};

TEST_F(ConfigRetry, NamesAndPrompts) {
  writeFile("present.txt", "end\n");
  writeFile("x.bin.txt", "end\n");
  writeFile("a.txt", "end\n");
  writeFile("abc.txt", "end\n");
  writeFile("abcdefghijklmnopqrstu.txt", "end\n");  // 25 characters: cannot be named
  ASSERT_EQ(mkdir("folder.txt", 0700), 0);
  const std::string prompt = "Try again or Enter q to exit \n";
  auto missing = [](const char* name) {
    return std::string(name) + ": No such file or directory\n";
  };
  const struct {
    const char* first;
    const char* typed;
    const char* opened;
    std::string err;
  } cases[] = {
      {"present.txt", "", "present.txt", ""},
      {"nofile.txt", "x.bin\n", "x.bin.txt",
       "Cannot open nofile.txt\n" + missing("nofile.txt") + prompt},
      {"nofile.txt", "a.txt\n", "a.txt",
       "Cannot open nofile.txt\n" + missing("nofile.txt") + prompt},
      {"nofile.txt", "missing abc\n", "abc.txt",
       "Cannot open nofile.txt\n" + missing("nofile.txt") + prompt + "Cannot open missing.txt\n" +
           missing("missing.txt") + prompt},
      {"", "abc", "abc.txt", "Cannot open \n" + prompt},
      {"nofile.txt", "abcdefghijklmnopqrstu abc", "abc.txt",
       "Cannot open nofile.txt\n" + missing("nofile.txt") + prompt +
           "NAME TOO LONG (at most 24 characters) abcdefghijklmnopqrstu.txt\n"
           "Cannot open abcdefghijklmnopqrstu.txt\n" +
           prompt},
      // An archive's name may be longer than a configuration's: up to the 39
      // characters its data key accepts.
      {"nofile.txt", "abcdefghijklmnopqrstuvwxyz012345678.mat abcdefghijklmnopqrstuvwxyz0123456789.mat abc",
       "abc.txt",
       "Cannot open nofile.txt\n" + missing("nofile.txt") + prompt +
           "Cannot open abcdefghijklmnopqrstuvwxyz012345678.mat\n" +
           missing("abcdefghijklmnopqrstuvwxyz012345678.mat") + prompt +
           "NAME TOO LONG (at most 39 characters) abcdefghijklmnopqrstuvwxyz0123456789.mat\n"
           "Cannot open abcdefghijklmnopqrstuvwxyz0123456789.mat\n" +
           prompt},
      // A folder is not taken for a configuration: the prompt says so and asks again.
      {"folder.txt", "a\n", "a.txt",
       "Cannot open folder.txt\nfolder.txt: is a folder, not a file\n" + prompt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.first) + " / " + c.typed);
    std::string err;
    std::string opened = open(c.first, c.typed, &err);
    EXPECT_EQ(opened, c.opened);
    EXPECT_EQ(err, c.err);
  }
}

TEST_F(ConfigRetry, VeryLongTypedNameDoesNotOverflow) {
  writeFile("ok.txt", "end\n");
  std::string err;
  EXPECT_EQ(open("nofile.txt", std::string(5000, 'L') + "\nok\n", &err), "ok.txt");
  EXPECT_NE(err.find("NAME TOO LONG"), std::string::npos);
}

using ConfigRetryDeathTest = ConfigRetry;

TEST_F(ConfigRetryDeathTest, QuitAndEndOfInputExitWithStatusOne) {
  // A name that would open follows each q: only the q may end the prompt.
  writeFile("present.txt", "end\n");
  const char* inputs[] = {"q\npresent\n", "quit present\n", "nofile2\nq\npresent\n", ""};
  for (const char* typed : inputs) {
    SCOPED_TRACE(typed);
    EXPECT_EXIT(
        {
          char name[kStartNameSize] = "nofile.txt";
          SessionSettings gui;
          Session wp(&gui);
          wp.openConfiguration(name, textStream(typed), stderr);
        },
        ::testing::ExitedWithCode(1),
        "Cannot open nofile\\.txt\nnofile\\.txt: No such file or directory\nTry again or Enter q "
        "to exit \n");
  }
}

// ---- start-up failure exits ---------------------------------------------------

// A frame-track file of n samples: a straight level track at 10 m depth.
std::string frameTrack(int n) {
  std::string text = "Vers2 0.5\nNRecords " + std::to_string(n) +
                     "\nX \tY \tZ \tFx \tFy \tFz \tDx \tDy \tDz \tDacc \tNacc\n";
  char row[160];
  for (int i = 0; i < n; ++i) {
    std::snprintf(row, sizeof row,
                  "%8.3f \t%8.3f \t%8.3f \t0.000 \t1.000 \t0.000 \t0.000 \t0.000 \t1.000 \t0.010 "
                  "\t0.0\n",
                  0.0, 0.5 * i, -10.0 - 0.01 * i);
    text += row;
  }
  return text + "End\n";
}

// A wtk track scene file of n records, 1 s apart, heading 45, pitch 5.
std::string wtkScene(int n) {
  std::string text = "<scene header>\n<origin \"1000.7 2000.2 0\">\n<skip>\n<skip>\n";
  char row[160];
  for (int i = 0; i < n; ++i) {
    std::snprintf(row, sizeof row, "<rec \"%.2f %.2f %.2f\" \"%d\" \"0 5 45\">\n", 1000.7 + i,
                  2000.2 + i, -10.0, 1500000000 + i);
    text += row;
  }
  return text + "Z\n";
}

class StartupDeathTest : public TempDirTest {};

TEST_F(StartupDeathTest, NoDataSetOrTooFewSamplesEndTheRun) {
  writeFile("short.vec", frameTrack(119));
  writeFile("short.wtk", wtkScene(120));  // 119 samples
  const struct {
    const char* config;
    const char* message;
  } cases[] = {
      {"smooth 2\nname x\nend\n", "NO DATA SET IN CONFIGURATION\n"},
      {"bin_file missing.bin\nend\n",
       "Failed to open missing.bin.*NO SAMPLES LOADED FROM missing\\.bin\n"},
      {"vec_file missing.vec\nend\n", "NO SAMPLES LOADED FROM missing\\.vec\n"},
      {"wtk_file missing.wtk\nend\n", "NO SAMPLES LOADED FROM missing\\.wtk\n"},
      {"vec_file short.vec\nend\n", "TOO FEW SAMPLES 119\n"},
      {"wtk_file short.wtk\nend\n", "TOO FEW SAMPLES 119\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.config);
    EXPECT_EXIT(
        {
          SessionSettings gui;
          startWithConfig(&gui, c.config);
        },
        ::testing::ExitedWithCode(1), c.message);
  }
}

// ---- whole start-ups ------------------------------------------------------------

class Startup : public TempDirTest {};

// "Fix Loaded" follows an Acousonde record only when fixes were read: not
// without a fix file, nor when the fix file held no usable fix.
TEST_F(Startup, FixLoadedOnlyWhenFixesWereRead) {
  ASSERT_EQ(runTool("tagsim", "--preset short --format mt --name sim --no-truth --fixes 20"), 0);
  const std::string config = readFile("sim_mt.txt");
  ASSERT_NE(config.find("fix_file sim_fix.txt\n"), std::string::npos) << config;
  struct Case {
    const char* what;
    std::string config;
    const char* fixText;  // nullptr: the simulator's
    bool said;
  };
  std::string noFix = config;
  noFix.erase(noFix.find("fix_file sim_fix.txt\n"), std::string("fix_file sim_fix.txt\n").size());
  const Case cases[] = {
      {"fixes read", config, nullptr, true},
      {"no fix file", noFix, nullptr, false},
      {"no usable fix", config, "HMS 1\nT N E\nx 0 0\n", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.fixText) writeFile("sim_fix.txt", c.fixText);
    SessionSettings gui;
    StreamCapture cap(2);
    startWithConfig(&gui, c.config);
    const std::string err = cap.finish();
    EXPECT_NE(err.find("Raw Loaded \n"), std::string::npos) << err;
    EXPECT_EQ(err.find("Fix Loaded") != std::string::npos, c.said) << err;
  }
}

// A refused record ends the load with its reader's line and "NO SAMPLES
// LOADED": nothing is worked out from it (no magnetometer angle, no averages,
// no fixes placed on its samples, no "Raw Loaded", no frame line).
TEST_F(Startup, ARefusedRecordIsNotTakenAsLoaded) {
  ASSERT_EQ(runTool("tagsim", "--preset short --format bin,dma --name sim --no-truth --fixes 20"), 0);
  const std::string bin = readFile("sim_bin.txt");
  const std::string dma = readFile("sim_dma.txt");
  writeFile("sim.dma", "this is no record\n");
  const struct {
    const char* what;
    std::string config;
  } cases[] = {
      {"binary record missing", std::string("frame animal\n") + bin.substr(0, bin.find("bin_file")) +
                                    "bin_file missing.bin\nend\n"},
      {"text record refused", dma},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_NE(c.config.find("fix_file"), std::string::npos) << c.config;
    SessionSettings gui;
    Session wp(&gui);
    ConfigResult result;
    readConfigText(wp, c.config, &result);
    StreamCapture cap(2);
    EXPECT_FALSE(wp.tryLoadDataSet(result));
    const std::string err = cap.finish();
    EXPECT_NE(err.find("NO SAMPLES LOADED FROM "), std::string::npos) << err;
    for (const char* never : {"Average Magnetometer Angle", "CALC AVERAGE", "Raw Loaded", "Trk_Index",
                              "FRAME ignored"})
      EXPECT_EQ(err.find(never), std::string::npos) << never << "\n" << err;
  }
}

// A raw record without a declination says once that its headings are
// magnetic and which key makes them true; with one (configuration or
// archive) nothing is said.
TEST_F(Startup, AMissingDeclinationIsNamedOnce) {
  ASSERT_EQ(runTool("tagsim", "--preset short --format bin,nc --name sim --no-truth"), 0);
  std::string bin = readFile("sim_bin.txt");
  const size_t at = bin.find("declination ");
  ASSERT_NE(at, std::string::npos) << bin;
  const std::string without = bin.substr(0, at) + bin.substr(bin.find('\n', at) + 1);
  const char* line = "DECLINATION : none given; headings are magnetic (the key declination, in degrees east, makes them true)\n";
  const struct {
    const char* what;
    std::string config;
    int times;
  } cases[] = {
      {"no declination", without, 1},
      {"declination given", bin, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SessionSettings gui;
    StreamCapture cap(2);
    startWithConfig(&gui, c.config);
    const std::string err = cap.finish();
    int n = 0;
    for (size_t p = err.find(line); p != std::string::npos; p = err.find(line, p + 1)) ++n;
    EXPECT_EQ(n, c.times) << err;
  }
}

// A simulated binary DTAG record: raw state, tag-gravity mode, the depth
// histogram file, the time base of the decimated record.
TEST_F(Startup, SimulatedBinaryRecord) {
  ASSERT_EQ(runTool("tagsim", "--preset short --format bin --name sim --no-truth"), 0);
  SessionSettings gui;
  StreamCapture cap(2);
  char name[kStartNameSize] = "sim_bin.txt";
  Session* wp = startWithFile(&gui, name);
  std::string err = cap.finish();

  EXPECT_NE(err.find("CONFIG :: bin_file\n"), std::string::npos);
  EXPECT_NE(err.find("NAME LOAD sim\n"), std::string::npos);
  EXPECT_NE(err.find("RAW  name sim.bin\n"), std::string::npos);
  EXPECT_NE(err.find("Raw Loaded \n"), std::string::npos);
  EXPECT_EQ(gui.track.dataState, DATA_RAW);
  EXPECT_EQ(gui.requests.interactionMode, MODE_TAG_GRAVITY);
  EXPECT_TRUE(fileExists("DepthHist.csv"));
  EXPECT_FALSE(fileExists("allDives.txt"));
  EXPECT_EQ(wp->playback.cursor, 100);
  EXPECT_EQ(wp->section.setPoint, 100);
  ASSERT_NE(wp->data.track, nullptr);
  EXPECT_GE(wp->data.nSamples, 120);
  EXPECT_EQ(wp->data.track->sampleCount, wp->data.nSamples);
  // raw_sample 50, raw_smooth 10: 5 Hz, 0.2 s per track sample.
  EXPECT_FLOAT_EQ(gui.record.sampleRate, 5.0f);
  EXPECT_FLOAT_EQ(gui.record.secPerSample, 0.2f);
  EXPECT_TRUE(gui.contents.fixesLoaded);
  EXPECT_FLOAT_EQ(wp->speedModel.params()[0], 0.4f);
  EXPECT_FLOAT_EQ(wp->speedModel.params()[1], 0.0005f);
  EXPECT_FLOAT_EQ(wp->speedModel.params()[2], 0.004f);
  EXPECT_NE(wp->speedModel.climber(), nullptr);
  EXPECT_NE(wp->animalModel, nullptr);
  EXPECT_NE(wp->tables.depthHisto(), nullptr);
  EXPECT_NE(wp->tables.dives(), nullptr);
  EXPECT_NE(wp->georef.undoX(), nullptr);
}

// Start parameters of the speed model by animal; blue whales take the
// humpback values and pilot whales the beaked-whale values.
TEST_F(Startup, SpeedModelParametersByAnimal) {
  ASSERT_EQ(runTool("tagsim", "--preset short --format bin --name sim --no-truth"), 0);
  const struct {
    const char* animal;
    float p[3];
  } cases[] = {
      {"MANATEE", {1.1f, 0.04f, 0.09f}}, {"HUMPBACK", {0.4f, 0.0005f, 0.004f}},
      {"BEAKED", {1.0f, 0.005f, 0.04f}}, {"DOLPHIN", {1.0f, 0.005f, 0.04f}},
      {"BLUE", {0.4f, 0.0005f, 0.004f}}, {"PILOT", {1.0f, 0.005f, 0.04f}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.animal);
    SessionSettings gui;
    StreamCapture cap(2);
    Session* wp = startWithConfig(&gui, std::string("raw_sample 50 raw_smooth 10 animal ") +
                                              c.animal + " bin_file sim.bin end");
    cap.finish();
    for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(wp->speedModel.params()[i], c.p[i]) << i;
  }
}

// `frame` marks the raw record after its load (the load itself clears the
// mark); on a data set without sensor axes it is named and ignored. With
// `tag_azimuth` the first calibration starts from that azimuth.
TEST_F(Startup, RecordFrameAndTagAzimuthKeys) {
  ASSERT_EQ(runTool("tagsim", "--preset short --format bin --axes fru --mount 0,0,0 --name sim --no-truth"), 0);
  writeFile("t1.vec", frameTrack(150));
  const struct {
    const char* keys;
    const char* data;
    bool animalFrame;
    const char* line;  // a line the start-up prints, or ""
  } cases[] = {
      {"frame animal", "bin_file sim.bin", true, "FRAME animal\n"},
      {"frame tag", "bin_file sim.bin", false, "FRAME tag\n"},
      {"", "bin_file sim.bin", false, ""},
      {"frame animal", "vec_file t1.vec", false, "FRAME ignored: the data set is not a raw record\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.keys) + " " + c.data);
    SessionSettings gui;
    StreamCapture cap(2);
    Session* wp = startWithConfig(&gui, std::string("raw_sample 50 raw_smooth 10 tag_azimuth -300 ") +
                                              c.keys + " " + c.data + " end");
    const std::string err = cap.finish();
    EXPECT_EQ(wp->data.sensors.animalFrameRecord, c.animalFrame);
    EXPECT_NE(err.find(c.line), std::string::npos) << err;
    if (gui.track.dataState != DATA_RAW) continue;
    wp->section.setPoint = 10;
    wp->playback.cursor = 150;
    StreamCapture cal(2);
    wp->setTagGrav();
    const std::string calErr = cal.finish();
    EXPECT_EQ(wp->calibration.tagAzimuth(), 60.0f);
    EXPECT_EQ(calErr.find("TAG AZIMUTH 60.0 deg (configuration"), 0u) << calErr;
  }
}

// A binary record whose header is its own configuration, ended by tag_id.
TEST_F(Startup, TagIdRecordIsItsOwnConfiguration) {
  ASSERT_EQ(runTool("tagsim", "--preset short --format tagid --name sim --no-truth"), 0);
  SessionSettings gui;
  StreamCapture cap(2);
  char name[kStartNameSize] = "sim_id.bin";
  Session* wp = startWithFile(&gui, name);
  std::string err = cap.finish();
  EXPECT_STREQ(wp->data.dataFileName, "sim_id.bin");
  EXPECT_NE(err.find("RAW  name sim_id.bin\n"), std::string::npos);
  EXPECT_EQ(wp->data.sensors.tagNumber, 7);
  EXPECT_GE(wp->data.nSamples, 120);
  EXPECT_EQ(gui.track.dataState, DATA_RAW);
}

// Two frame-track files: the tag-2 clock offset, both tracks, a complete
// track's state; the smallest accepted data set is 120 samples.
TEST_F(Startup, TwoFrameTracks) {
  writeFile("t1.vec", frameTrack(120));
  writeFile("t2.vec", frameTrack(300));
  SessionSettings gui;
  StreamCapture cap(2);
  Session* wp = startWithConfig(
      &gui, "tagon_hms 10 0 0\ntagon_hms_2 9 59 30\nvec_file t1.vec\nvec_file t2.vec\nend\n");
  std::string err = cap.finish();
  EXPECT_EQ(wp->data.tag2Offset, 30);
  EXPECT_EQ(wp->data.vecFileCount, 2);
  EXPECT_EQ(wp->data.nSamples, 120);
  EXPECT_EQ(wp->data.nSamples2, 300);
  ASSERT_NE(wp->data.track2, nullptr);
  EXPECT_EQ(gui.track.dataState, DATA_TRACK);
  EXPECT_FLOAT_EQ(gui.record.secPerSample, 0.5f);
  EXPECT_NE(err.find("Frame to be Loaded 2\n"), std::string::npos);
  EXPECT_TRUE(fileExists("DepthHist.csv"));
}

// An unreadable second frame-track file leaves a one-tag run.
TEST_F(Startup, UnreadableSecondFrameTrackMeansOneTag) {
  writeFile("t1.vec", frameTrack(200));
  SessionSettings gui;
  StreamCapture cap(2);
  Session* wp = startWithConfig(&gui, "vec_file t1.vec\nvec_file gone.vec\nend\n");
  std::string err = cap.finish();
  EXPECT_EQ(wp->data.vecFileCount, 1);
  EXPECT_EQ(wp->data.track2, nullptr);
  EXPECT_EQ(wp->data.nSamples2, 0);
  EXPECT_EQ(wp->data.nSamples, 200);
  EXPECT_NE(err.find("NO SAMPLES LOADED FROM gone.vec, ONE TAG ONLY\n"), std::string::npos);
}

// `smooth` before a raw record: the record's own interval sets the time base.
TEST_F(Startup, RawRecordTimeBaseFollowsTheLoader) {
  ASSERT_EQ(runTool("tagsim", "--preset short --format bin --name sim --no-truth"), 0);
  SessionSettings gui;
  StreamCapture cap(2);
  Session* wp =
      startWithConfig(&gui, "smooth 5 raw_sample 50 raw_smooth 10 bin_file sim.bin end");
  cap.finish();
  EXPECT_EQ(wp->data.smoothFactor, 5);
  EXPECT_FLOAT_EQ(gui.record.sampleRate, 5.0f);
  EXPECT_FLOAT_EQ(gui.record.secPerSample, 0.2f);
}

// Seconds per sample are exactly the interval the loader read or worked out,
// also for intervals whose reciprocal does not round back to them in float
// (0.12 s: 1 / (1 / 0.12) is one unit of the last place short).
TEST_F(Startup, SecondsPerSampleAreTheLoadedInterval) {
  ASSERT_EQ(runTool("tagsim", "--preset short --format bin --name sim --no-truth"), 0);
  std::string vec = frameTrack(200);
  vec.replace(0, std::strlen("Vers2 0.5"), "Vers2 0.12");
  writeFile("fine.vec", vec);
  const struct {
    const char* config;
    float interval;  // s
  } cases[] = {
      {"vec_file fine.vec end", 0.12f},
      {"raw_sample 25 raw_smooth 3 bin_file sim.bin end", 3.0f / 25.0f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.config);
    SessionSettings gui;
    StreamCapture cap(2);
    Session* wp = startWithConfig(&gui, c.config);
    cap.finish();
    ASSERT_NE(wp->data.track, nullptr);
    EXPECT_EQ(wp->data.track->sampleInterval, c.interval);
    EXPECT_EQ(gui.record.secPerSample, c.interval);
  }
}

// A wtk data set: a complete track; seconds per sample follow the rate
// (the start rate without `smooth`, 5 / k with it).
TEST_F(Startup, WtkSceneTimeBase) {
  writeFile("scene.wtk", wtkScene(300));
  const struct {
    const char* config;
    int samples;
    float rate;
  } cases[] = {
      {"wtk_file scene.wtk end", 299, 2.0f},
      {"smooth 2 wtk_file scene.wtk end", 149, 2.5f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.config);
    SessionSettings gui;
    StreamCapture cap(2);
    Session* wp = startWithConfig(&gui, c.config);
    cap.finish();
    EXPECT_EQ(wp->data.nSamples, c.samples);
    EXPECT_EQ(gui.track.dataState, DATA_TRACK);
    EXPECT_FLOAT_EQ(gui.record.sampleRate, c.rate);
    EXPECT_FLOAT_EQ(gui.record.secPerSample, 1.0f / c.rate);
    ASSERT_NE(wp->data.track, nullptr);
    EXPECT_NE(wp->georef.undoX(), nullptr);  // made by the wtk reader
  }
}

}  // namespace

// The numbered sample file and its writers: naming, numbering and restart,
// the "END" line, the clock-time cell, key-point lines with the dive list,
// section tables, the dive-class table, the section histogram files, the
// request dispatcher's use of them and a file that cannot be created.
//
// The fixture track has 300 samples, 0.5 s apart, with one dive: samples
// 100 ... 199 deeper than 3 m, deepest (-15 m) at sample 150.
#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "ConfigRun.h"
#include "Histo.h"
#include "SafeFile.h"
#include "SampleFiles.h"
#include "Session.h"
#include "SessionSettings.h"
#include "TempDirTest.h"
#include "Track.h"
#include "diveClasses.h"

namespace {

constexpr int kSamples = 300;
const char* const kKeyPointHeader =
    "dive  \tdvStart  \tdvLen \tdeepest \tpHMS \tpTagOnSc \tDep \tRoll \tPitch \tHead \n";
const char* const kSectionHeader =
    "DecHrs \tHMS \ttSec \tazim \tpitch \troll \tdepth \tdAzim \tdPitch \tdRoll\n";

int count(const std::string& text, const std::string& part) {
  int n = 0;
  for (size_t p = text.find(part); p != std::string::npos; p = text.find(part, p + 1)) ++n;
  return n;
}

class SampleFileTest : public TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    gui.record.secPerSample = 0.5f;
    wp = std::make_unique<Session>(&gui);
    gui.record.sampleRate = 2.0f;
    wp->data.tagOnH = 10;
    gui.record.tagOnHours = 10.0f;
  }
  void TearDown() override {
    wp->outputs.abandon();  // no "END": the file of a run that stops
    TempDirTest::TearDown();
  }

  // The fixture track, its dive list and the histogram writer.
  void makeTrack() {
    Track* t = new Track(&gui.record, &gui.track, 1);
    t->allocTrackMem(kSamples);
    for (int i = 0; i < kSamples; ++i) {
      const int fromDeepest = i > 150 ? i - 150 : 150 - i;
      t->z[i] = (i >= 100 && i < 200) ? -15.0f + 0.2f * static_cast<float>(fromDeepest) : -1.0f;
    }
    wp->data.track = t;
    wp->data.nSamples = kSamples;
    wp->tables.setDives(new diveClasses(&gui.selection, &gui.record, kSamples, t->heading, t->pitch,
                                        t->roll, t->z, t->headingRate));
    wp->tables.setDepthHisto(new Histo(10, kSamples - 10));
  }

  // A file's text; the open sample file is flushed first.
  std::string text(const std::string& name) {
    if (wp->outputs.stream() != nullptr) std::fflush(wp->outputs.stream());
    return readFile(name);
  }

  SessionSettings gui;
  std::unique_ptr<Session> wp;
};

// ---- naming, numbering, headers, END ----------------------------------------------

TEST_F(SampleFileTest, NumberingRestartAndEndWrittenOnceByClose) {
  StreamCapture err(2);
  wp->openSampleFile(true);
  ASSERT_NE(wp->outputs.stream(), nullptr);
  wp->closeSampleFile();
  wp->closeSampleFile();  // nothing open: no second END
  wp->openSampleFile(false);
  std::strcpy(gui.requests.outputName, "Run");
  wp->closeSampleFile();
  wp->openSampleFile(true);
  const std::string log = err.finish();

  EXPECT_EQ(text("Sample1.txt"), std::string(kKeyPointHeader) + "END\n");
  EXPECT_EQ(text("Sample2.txt"), std::string(kKeyPointHeader) + "END\n");
  EXPECT_EQ(text("Run1.txt"), kKeyPointHeader);  // still open: no END yet
  EXPECT_EQ(wp->outputs.nextNumber(), 2);
  EXPECT_EQ(log,
            "FILE NAME Sample1.txt\nKEY POINTS \nclose FILE\n"
            "FILE NAME Sample2.txt\nKEY POINTS \nclose FILE\n"
            "FILE NAME Run1.txt\nKEY POINTS \n");
}

TEST_F(SampleFileTest, HeaderAtOpeningByMode) {
  const struct {
    int mode;
    bool categories;
    const char* header;
    const char* log;
  } cases[] = {
      {MODE_KEY_POINTS, false, kKeyPointHeader, "KEY POINTS \n"},
      {MODE_KEY_POINTS, true,
       "dive  \tdvStart  \tdvLen \tdeepest \tpHMS \tpTagOnSc \tDep \tRoll \tPitch \tHead \tclass\n",
       "KEY POINTS CLASSIFY\n"},
      {MODE_TRACK_SECTION, false, "", ""},
      {MODE_SECTION_HISTOGRAMS, true, "", ""},
      {MODE_DIVE_CLASSES, false, "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    gui.requests.interactionMode = c.mode;
    wp->annotations.setCategoriesLoaded(c.categories);
    StreamCapture err(2);
    wp->openSampleFile(true);
    const std::string log = err.finish();
    EXPECT_EQ(text("Sample1.txt"), c.header);
    EXPECT_EQ(log, std::string("FILE NAME Sample1.txt\n") + c.log);
    wp->outputs.abandon();
    std::remove("Sample1.txt");  // a file that holds a header is never opened again
  }
}

// A run starts after the highest number an earlier run left holding anything
// (its points stay byte for byte, and the numbers follow the order of the
// runs); within a run a number whose name exists is passed over.
TEST_F(SampleFileTest, AnEarlierRunsFileIsNeverReplaced) {
  const std::string yesterday = std::string(kKeyPointHeader) + "1 \t10:0:49\t50.000000 \t-15.000000 \nEND\n";
  writeFile("Sample1.txt", yesterday);
  writeFile("Sample2.txt", "");     // below the highest: left alone
  writeFile("Sample3.txt", "x");
  writeFile("Sample03.txt", "x");   // not a name the program writes
  writeFile("Sample9.txt", "");     // empty: does not count as held
  writeFile("Other7.txt", "x");     // another prefix
  ASSERT_EQ(mkdir("Sample4.txt", 0755), 0);
  StreamCapture err(2);
  wp->openSampleFile(true);
  wp->closeSampleFile();
  writeFile("Sample6.txt", "made meanwhile");
  wp->openSampleFile(false);
  wp->closeSampleFile();
  wp->openSampleFile(false);
  EXPECT_EQ(err.finish(),
            "FILE NAME Sample5.txt\nKEY POINTS \nclose FILE\nFILE NAME Sample7.txt\nKEY POINTS \n"
            "close FILE\nFILE NAME Sample8.txt\nKEY POINTS \n");
  EXPECT_EQ(readFile("Sample1.txt"), yesterday);
  EXPECT_EQ(readFile("Sample2.txt"), "");
  EXPECT_EQ(readFile("Sample3.txt"), "x");
  EXPECT_EQ(readFile("Sample5.txt"), std::string(kKeyPointHeader) + "END\n");
  EXPECT_EQ(readFile("Sample6.txt"), "made meanwhile");
  EXPECT_EQ(readFile("Sample8.txt"), kKeyPointHeader);
  EXPECT_EQ(wp->outputs.nextNumber(), 9);
}

// Programs running in one folder never share a sample file, also in a mode
// whose file stays empty until its first record: a second program started
// while the first one's file is still empty takes the next number, and
// programs started at the same moment each claim a number of their own.
// Each file ends with its own program's one record and one END.
TEST_F(SampleFileTest, ProgramsInOneFolderGetFilesOfTheirOwn) {
  gui.requests.interactionMode = MODE_TRACK_SECTION;  // no header at opening
  // A program (a child process) that opens its file once it has read a byte
  // from `go`, reports the number it took on `told`, and writes its record
  // and END once it has read a byte from `finish`.
  struct Program {
    pid_t pid = -1;
    int told = -1;
    int finish = -1;
  };
  auto start = [&](int go) {
    int toldPipe[2], finishPipe[2];
    Program p;
    if (::pipe(toldPipe) != 0 || ::pipe(finishPipe) != 0) return p;
    std::fflush(nullptr);
    p.pid = ::fork();
    if (p.pid == 0) {
      char c = 0;
      if (::read(go, &c, 1) < 0) ::_exit(2);
      ::freopen("/dev/null", "w", stderr);
      wp->openSampleFile(true);
      const int number = wp->outputs.stream() != nullptr ? wp->outputs.nextNumber() - 1 : 0;
      if (::write(toldPipe[1], &number, sizeof number) != sizeof number) ::_exit(2);
      if (::read(finishPipe[0], &c, 1) < 0) ::_exit(2);
      std::fprintf(wp->outputs.stream(), "record of %d\n", static_cast<int>(::getpid()));
      wp->closeSampleFile();
      ::_exit(0);
    }
    ::close(toldPipe[1]);
    ::close(finishPipe[0]);
    p.told = toldPipe[0];
    p.finish = finishPipe[1];
    return p;
  };
  auto numberOf = [](const Program& p) {
    int number = -1;
    return ::read(p.told, &number, sizeof number) == sizeof number ? number : -1;
  };
  auto end = [](Program& p) {
    if (::write(p.finish, "f", 1) != 1) return false;
    int status = -1;
    ::waitpid(p.pid, &status, 0);
    ::close(p.told);
    ::close(p.finish);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
  };

  // One at a time: the first one's file is still empty when the second opens.
  std::vector<Program> programs;
  std::vector<int> numbers;
  for (int k = 0; k < 2; ++k) {
    int go[2];
    ASSERT_EQ(::pipe(go), 0);
    programs.push_back(start(go[0]));
    ASSERT_GT(programs.back().pid, 0);
    ASSERT_EQ(::write(go[1], "g", 1), 1);
    numbers.push_back(numberOf(programs.back()));
    ::close(go[0]);
    ::close(go[1]);
  }
  EXPECT_EQ(numbers, (std::vector<int>{1, 2}));
  // Then six started together (six bytes in one write start them all).
  int go[2];
  ASSERT_EQ(::pipe(go), 0);
  for (int k = 0; k < 6; ++k) {
    programs.push_back(start(go[0]));
    ASSERT_GT(programs.back().pid, 0);
  }
  ASSERT_EQ(::write(go[1], "gggggg", 6), 6);
  for (size_t k = 2; k < programs.size(); ++k) numbers.push_back(numberOf(programs[k]));
  for (Program& p : programs) EXPECT_TRUE(end(p));
  ::close(go[0]);
  ::close(go[1]);

  std::vector<int> sorted = numbers;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(sorted, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8}));
  for (size_t k = 0; k < programs.size(); ++k) {
    const std::string name = "Sample" + std::to_string(numbers[k]) + ".txt";
    EXPECT_EQ(readFile(name), "record of " + std::to_string(programs[k].pid) + "\nEND\n") << name;
  }
}

// A prefix with a folder looks for the earlier runs' files in that folder.
TEST_F(SampleFileTest, APrefixWithAFolderCountsThatFolder) {
  ASSERT_EQ(mkdir("runs", 0755), 0);
  writeFile("runs/day2.txt", "x");
  writeFile("day5.txt", "x");  // the working folder's files do not count
  std::strcpy(gui.requests.outputName, "runs/day");
  StreamCapture err(2);
  wp->openSampleFile(true);
  EXPECT_EQ(err.finish(), "FILE NAME runs/day3.txt\nKEY POINTS \n");
  EXPECT_EQ(readFile("runs/day3.txt"), kKeyPointHeader);
}

// Each key point and section table is in the file as soon as it is written
// (a killed program keeps it). When the disk fills, the failure is named at
// each action that could not write, which then reports no success, and once
// more at the close.
TEST_F(SampleFileTest, RecordsReachTheFileAsWrittenAndFailuresAreNamedThere) {
  makeTrack();
  StreamCapture quiet(2);
  wp->openSampleFile(true);
  wp->playback.cursor = 150;
  const bool written = wp->saveKeyPoints();
  quiet.finish();
  EXPECT_TRUE(written);
  const std::string first = readFile("Sample1.txt");  // no flush here
  EXPECT_EQ(count(first, "\n"), 2) << first;
  wp->section.setPoint = 140;
  {
    StreamCapture q(2);
    wp->saveTrackSection();
    q.finish();
  }
  const std::string withSection = readFile("Sample1.txt");
  EXPECT_EQ(withSection.substr(0, first.size()), first);
  EXPECT_EQ(count(withSection, "\n"), 2 + 11) << withSection;

  const std::string full = "FAILURE to write Sample1.txt : No space left on device\n";
  setWriteFault("Sample1.txt", static_cast<long long>(withSection.size()) + 5, ENOSPC);
  StreamCapture err(2);
  const bool second = wp->saveKeyPoints();
  const std::string atFirstPress = err.finish();
  StreamCapture err2(2);
  const bool third = wp->saveKeyPoints();
  wp->saveTrackSection();
  const std::string later = err2.finish();
  StreamCapture err3(2);
  wp->closeSampleFile();
  const std::string atClose = err3.finish();

  EXPECT_FALSE(second);
  EXPECT_FALSE(third);
  EXPECT_EQ(atFirstPress, "SAVE POINTS DIVE 0\n" + full);
  EXPECT_EQ(count(later, full), 2) << later;
  EXPECT_EQ(atClose, full + "close FILE\n");
  EXPECT_EQ(readFile("Sample1.txt").substr(0, withSection.size()), withSection);
}

// The dive table's clock cell gives the same start as the sample file: a dive
// 3989 s after a tag-on at 14:06:22 starts at 15:12:51 (decimal hours in
// single precision gave 15:12:50).
TEST_F(SampleFileTest, DiveTableClockCellAgreesWithTheSampleFile) {
  constexpr int n = 4200;
  gui.record.secPerSample = 1.0f;
  gui.record.sampleRate = 1.0f;
  wp->data.tagOnH = 14;
  wp->data.tagOnM = 6;
  wp->data.tagOnS = 22;
  gui.record.tagOnHours = static_cast<float>(14 + 6 / 60.0 + 22 / 3600.0);
  gui.record.tagOnSec = 14 * 3600 + 6 * 60 + 22;
  Track* t = new Track(&gui.record, &gui.track, 1);
  t->allocTrackMem(n);
  for (int i = 0; i < n; ++i) t->z[i] = (i >= 3990 && i < 4090) ? -20.0f : -1.0f;
  wp->data.track = t;
  wp->data.nSamples = n;
  wp->tables.setDives(new diveClasses(&gui.selection, &gui.record, n, t->heading, t->pitch, t->roll,
                                      t->z, t->headingRate));
  gui.requests.interactionMode = MODE_KEY_POINTS;
  StreamCapture quiet(2);
  wp->openSampleFile(true);
  wp->playback.cursor = 4000;
  wp->saveKeyPoints();
  wp->tables.dives()->saveDives("allDives.txt");
  quiet.finish();

  const std::string keyPoint = readFile("Sample1.txt");
  const std::string table = readFile("allDives.txt");
  EXPECT_NE(keyPoint.find("\n1 \t15:12:51\t"), std::string::npos) << keyPoint;
  EXPECT_NE(table.find("\n1\t15:12:51 \t15.21417 \t3989.00 "), std::string::npos) << table;
}

// Past the ninth file the number is written in decimal; a 29-character
// prefix gives a 34-character name (more than a 30-character buffer holds).
TEST_F(SampleFileTest, TenthFileAndLongestPrefix) {
  StreamCapture err(2);
  for (int k = 1; k <= 10; ++k) {
    wp->closeSampleFile();
    wp->openSampleFile(k == 1);
  }
  wp->closeSampleFile();
  const std::string prefix(kOutputNameSize - 1, 'p');
  std::strcpy(gui.requests.outputName, prefix.c_str());
  wp->openSampleFile(true);
  const std::string log = err.finish();
  // The first nine carry their single digit, each name echoed as it opens.
  for (char digit = '1'; digit <= '9'; ++digit) {
    const std::string name = std::string("Sample") + digit + ".txt";
    EXPECT_EQ(text(name), std::string(kKeyPointHeader) + "END\n") << name;
    EXPECT_NE(log.find("FILE NAME " + name + "\n"), std::string::npos) << name;
  }
  EXPECT_EQ(text("Sample10.txt"), std::string(kKeyPointHeader) + "END\n");
  EXPECT_NE(log.find("FILE NAME Sample10.txt\n"), std::string::npos);
  EXPECT_FALSE(fileExists("Sample:.txt"));
  EXPECT_EQ(text(prefix + "1.txt"), kKeyPointHeader);
}

// The owner of the sample file closes it without "END" when it goes or when a
// new file is opened over it (as a run that stops), and leaves no stream open.
TEST_F(SampleFileTest, TheOwnerClosesAnOpenFileWithoutEnd) {
  auto openDescriptors = [] {
    int n = 0;
    DIR* d = opendir("/proc/self/fd");
    if (d == nullptr) return -1;
    while (readdir(d) != nullptr) n++;
    closedir(d);
    return n;
  };
  const int before = openDescriptors();
  {
    SampleFiles files;
    StreamCapture err(2);
    ASSERT_TRUE(files.open("Own", true));
    std::fprintf(files.stream(), "first\n");
    ASSERT_TRUE(files.open("Own", false));
    std::fprintf(files.stream(), "second\n");
    EXPECT_EQ(err.finish(), "FILE NAME Own1.txt\nFILE NAME Own2.txt\n");
    EXPECT_EQ(openDescriptors(), before + 1);
  }
  EXPECT_EQ(openDescriptors(), before);
  EXPECT_EQ(readFile("Own1.txt"), "first\n");
  EXPECT_EQ(readFile("Own2.txt"), "second\n");
}

// ---- clock-time cell ------------------------------------------------------------

TEST_F(SampleFileTest, ClockTimeCell) {
  const struct {
    int h, m, s, seconds;
    bool write;
    const char* cell;
  } cases[] = {
      {0, 0, 0, 0, true, "\t0:0:0"},
      {9, 5, 0, 7, true, "\t9:5:7"},          // no leading zeros
      {23, 59, 59, 3788, true, "\t25:3:7"},   // past midnight the hours go on
      {10, 0, 0, 49, true, "\t10:0:49"},
      {10, 0, 0, 49, false, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cell);
    wp->data.tagOnH = c.h;
    wp->data.tagOnM = c.m;
    wp->data.tagOnS = c.s;
    FILE* f = std::tmpfile();
    ASSERT_NE(f, nullptr);
    wp->printTime(f, c.seconds, c.write);
    EXPECT_EQ(streamText(f), c.cell);
    std::fclose(f);
  }
  wp->printTime(nullptr, 5, true);  // no file: nothing, no crash
}

// ---- deepest point and key points ------------------------------------------------

TEST_F(SampleFileTest, DeepestPointOfTheSection) {
  makeTrack();
  const struct {
    int setPoint, cursor, deepest;
  } cases[] = {
      {120, 180, 150},
      {20, 60, 20},     // all at -1 m: the first sample
      {160, 170, 160},  // rising: the first sample
      {170, 170, 160},  // empty: unchanged from the case before
      {250, 240, 160},  // cursor before the set point: unchanged
  };
  for (const auto& c : cases) {
    wp->section.setPoint = c.setPoint;
    wp->playback.cursor = c.cursor;
    wp->setMaxDepth();
    EXPECT_EQ(wp->section.deepestIndex, c.deepest) << c.setPoint << " " << c.cursor;
  }
}

TEST_F(SampleFileTest, KeyPointLines) {
  makeTrack();
  Track& t = *wp->data.track;
  t.roll[150] = 2.5f;
  t.pitch[150] = -30.25f;
  t.heading[150] = 123.456f;
  t.heading[50] = -90.0f;
  std::strcpy(gui.contents.categoryNames[2], "Lunge");

  wp->openSampleFile(true);
  StreamCapture err(2);
  // In the dive: number 1, start 99 (49.5 s), 101 samples long, -15 m deep.
  wp->playback.cursor = 150;
  wp->playback.cursorTime = 75.0f;
  wp->saveKeyPoints();
  // Outside every dive.
  wp->playback.cursor = 50;
  wp->playback.cursorTime = 25.0f;
  wp->saveKeyPoints();
  // With categories: the name of the last category button, then an empty
  // line; a position past the category table names none.
  wp->annotations.setCategoriesLoaded(true);
  gui.selection.selectedClass = 2;
  wp->saveKeyPoints();
  gui.selection.selectedClass = 700;
  wp->saveKeyPoints();
  // Samples 2 s apart: outside a dive the start -1 reads 2 s before tag-on.
  wp->annotations.setCategoriesLoaded(false);
  gui.record.secPerSample = 2.0f;
  wp->playback.cursorTime = 100.0f;
  wp->saveKeyPoints();
  const std::string log = err.finish();

  EXPECT_EQ(text("Sample1.txt"),
            std::string(kKeyPointHeader) +
                "1 \t10:0:49\t50.500000 \t-15.000000 \t10:1:15\t75.000 \t-15.00 \t2.50 \t-30.25 "
                "\t123.46\n"
                "0 \t10:0:0\t0.000000 \t-1.000000 \t10:0:25\t25.000 \t-1.00 \t0.00 \t0.00 \t-90.00\n"
                "0 \t10:0:0\t0.000000 \t-1.000000 \t10:0:25\t25.000 \t-1.00 \t0.00 \t0.00 "
                "\t-90.00\tLunge \n\n"
                "0 \t10:0:0\t0.000000 \t-1.000000 \t10:0:25\t25.000 \t-1.00 \t0.00 \t0.00 "
                "\t-90.00\t \n\n"
                "0 \t9:59:58\t0.000000 \t-1.000000 \t10:1:40\t100.000 \t-1.00 \t0.00 \t0.00 "
                "\t-90.00\n");
  EXPECT_EQ(log,
            "SAVE POINTS DIVE 0\nSAVE POINTS DIVE -1\nSAVE POINTS DIVE -1\nSAVE POINTS DIVE -1\n"
            "SAVE POINTS DIVE -1\n");
}

// A record that ends in the middle of a dive, at its deepest sample: the key
// point and the feature line at that last sample belong to the dive.
TEST_F(SampleFileTest, KeyPointAndFeatureAtTheDeepestLastSample) {
  makeTrack();
  Track& t = *wp->data.track;
  for (int i = 280; i < kSamples; ++i) t.z[i] = -4.0f - static_cast<float>(i - 280);  // -23 m last
  wp->tables.setDives(new diveClasses(&gui.selection, &gui.record, kSamples, t.heading, t.pitch,
                                      t.roll, t.z, t.headingRate));
  ASSERT_EQ(wp->tables.dives()->diveCount, 2);
  wp->openSampleFile(true);
  StreamCapture err(2);
  wp->playback.cursor = kSamples - 1;
  wp->playback.cursorTime = 149.5f;
  wp->saveKeyPoints();
  wp->saveFeature();
  const std::string log = err.finish();
  EXPECT_NE(log.find("SAVE POINTS DIVE 1\n"), std::string::npos) << log;
  const std::string lines = text("Sample1.txt").substr(std::strlen(kKeyPointHeader));
  // Dive 2: start 279 (139.5 s), 20 samples (10 s) long, -23 m deep.
  const std::string keyPoint = "2 \t10:2:19\t10.000000 \t-23.000000 \t";
  EXPECT_EQ(lines.substr(0, keyPoint.size()), keyPoint) << lines;
  const std::string feature = "2  \t10.038750 \t10.000000 \t-23.000000 \t";
  EXPECT_EQ(lines.substr(lines.find('\n') + 1, feature.size()), feature) << lines;
}

// ---- section table -----------------------------------------------------------------

TEST_F(SampleFileTest, SectionTables) {
  makeTrack();
  Track& t = *wp->data.track;
  const float heading[3] = {725.0f, 360.0f, -45.0f};
  const float roll[3] = {10.0f, 12.0f, 9.0f};
  for (int i = 0; i < 3; ++i) {
    t.heading[i] = heading[i];
    t.pitch[i] = static_cast<float>(i + 1);
    t.roll[i] = roll[i];
    t.z[i] = -static_cast<float>(i + 1);
  }
  t.headingRate[0] = -4.0f;
  t.headingRate[2] = 1.5f;
  t.pitchRate[0] = 0.25f;
  t.pitchRate[1] = -0.5f;
  t.roll[6] = -3.0f;
  t.roll[7] = -4.0f;
  t.heading[7] = 1e30f;  // too large to change by subtracting 360

  gui.requests.interactionMode = MODE_TRACK_SECTION;
  wp->openSampleFile(true);
  StreamCapture err(2);
  // From sample 0: the first line has no sample before it (roll rate 0).
  wp->section.setPoint = 0;
  wp->playback.cursor = 3;
  wp->section.sectionShown = true;
  wp->saveTrackSection();
  EXPECT_FALSE(wp->section.sectionShown);
  // One sample, its roll rate from the sample before.
  wp->section.setPoint = 7;
  wp->playback.cursor = 8;
  wp->saveTrackSection();
  // Empty: the header only.
  wp->section.setPoint = 9;
  wp->saveTrackSection();
  const std::string log = err.finish();

  const std::string one = text("Sample1.txt");
  EXPECT_EQ(one.substr(0, one.find("10.00097")),
            std::string(kSectionHeader) +
                "10.00000 \t10:0:0 \t0.00 \t5.00 \t1.00 \t10.00 \t-1.00 \t4.00 \t0.25 \t0.00 \n"
                "10.00014 \t10:0:0 \t0.50 \t360.00 \t2.00 \t12.00 \t-2.00 \t0.00 \t0.50 \t4.00 \n"
                "10.00028 \t10:0:1 \t1.00 \t-45.00 \t3.00 \t9.00 \t-3.00 \t1.50 \t0.00 \t6.00 \n" +
                kSectionHeader);
  // Sample 7 (3.5 s): the heading is written, whatever it reads, and the
  // roll rate is |-4 - -3| / 0.5 s.
  const std::string last = one.substr(one.find("10.00097"));
  EXPECT_EQ(last.substr(0, 24), "10.00097 \t10:0:3 \t0.00 \t");
  EXPECT_NE(last.find("\t-4.00 \t-1.00 \t0.00 \t0.00 \t2.00 \n"), std::string::npos);
  EXPECT_EQ(last.substr(last.find('\n') + 1), kSectionHeader);
  EXPECT_EQ(count(one, "END"), 0);
  EXPECT_EQ(log,
            "Saving Section\n0 3\nAverage Roll 10.3333\n"
            "Saving Section\n7 8\nAverage Roll -4\n"
            "Saving Section\n9 8\nEMPTY SECTION: no average roll\n");
}

// ---- dive classes ----------------------------------------------------------------

TEST_F(SampleFileTest, DiveClassesTableThenNextFile) {
  makeTrack();
  gui.requests.interactionMode = MODE_DIVE_CLASSES;
  wp->openSampleFile(true);
  gui.selection.classSelected[0] = true;
  StreamCapture err(2);
  wp->saveDiveClasses();
  const std::string log = err.finish();

  const std::string first = text("Sample1.txt");
  EXPECT_EQ(first.substr(0, first.find('\n') + 1), "D \tdecHrs \tstart \tend \tdur \tdepth \n");
  EXPECT_NE(first.find("\n1 \t10.01375 \t49.50 \t100.00 \t50.50 \t-15.00 \n"), std::string::npos);
  EXPECT_EQ(count(first, "END"), 1);
  EXPECT_EQ(first.substr(first.size() - 4), "END\n");
  ASSERT_NE(wp->outputs.stream(), nullptr);
  EXPECT_EQ(text("Sample2.txt"), "");
  EXPECT_NE(log.find("close FILE\nFILE NAME Sample2.txt\n"), std::string::npos);
}

// ---- section histograms ----------------------------------------------------------

TEST_F(SampleFileTest, SectionHistogramFilesBySwitch) {
  makeTrack();
  std::strcpy(gui.requests.outputName, "Run");
  gui.requests.interactionMode = MODE_SECTION_HISTOGRAMS;
  wp->openSampleFile(true);
  wp->section.setPoint = 100;
  wp->playback.cursor = 200;
  const char* const names[4] = {"Runpitch_hist.txt", "Run_roll_hist.txt", "Run_depth_hist.txt",
                                "Run_dazim_hist.txt"};
  const struct {
    bool pitch, roll, depth, dazim;
  } cases[] = {
      {false, false, true, false},  // the defaults
      {true, false, true, false},
      {true, true, true, true},
      {false, false, false, false},
  };
  for (const auto& c : cases) {
    const bool on[4] = {c.pitch, c.roll, c.depth, c.dazim};
    for (const char* name : names) std::remove(name);
    gui.selection.usePitch = c.pitch;
    gui.selection.useRoll = c.roll;
    gui.selection.useDepth = c.depth;
    gui.selection.useDAzim = c.dazim;
    StreamCapture err(2);
    wp->makeSectionHist();
    const std::string log = err.finish();
    EXPECT_EQ(log.substr(0, 20), "Making Histo\n100 200");
    for (int k = 0; k < 4; ++k) EXPECT_EQ(fileExists(names[k]), on[k]) << names[k];
  }
  // The depth histogram: 100 samples all deeper than 5 m, none below 20 m.
  gui.selection.useDepth = true;
  wp->makeSectionHist();
  const std::string depth = text("Run_depth_hist.txt");
  EXPECT_EQ(depth.substr(0, 16), "bin \tpercent \n_-");
  EXPECT_EQ(text("Run1.txt"), "");  // the sample file is not touched

  // A 29-character prefix: the 44-character names are written whole.
  const std::string prefix(kOutputNameSize - 1, 'q');
  std::strcpy(gui.requests.outputName, prefix.c_str());
  gui.selection.usePitch = true;
  wp->makeSectionHist();
  EXPECT_TRUE(fileExists(prefix + "pitch_hist.txt"));
  EXPECT_TRUE(fileExists(prefix + "_depth_hist.txt"));
}

// ---- the dispatcher and start-up --------------------------------------------------

// The requests of the shared record reach the real writers: a key point at
// the end of a section, "Save File", a new output name, a new statistics mode,
// a section table, the section histograms and the dive classes.
TEST_F(SampleFileTest, RequestsDriveTheSampleFiles) {
  makeTrack();
  gui.selection.classSelected[0] = true;
  StreamCapture err(2);
  wp->openSampleFile(true);  // Sample1.txt, as the start-up leaves it

  gui.requests.pendingAction = ACTION_END_SECTION;  // Rec in the key-point mode
  wp->section.setPoint = 120;
  wp->playback.cursor = 180;
  wp->playback.cursorTime = 90.0f;
  wp->Update();
  EXPECT_EQ(wp->section.deepestIndex, 150);

  gui.requests.saveFileRequest = true;
  wp->Update();  // Sample1 ends, Sample2 opens
  EXPECT_FALSE(gui.requests.saveFileRequest);

  std::strcpy(gui.requests.outputName, "Run");
  gui.requests.newFileRequest = true;
  wp->Update();  // Sample2 ends, Run1 opens

  gui.requests.interactionMode = MODE_TRACK_SECTION;
  gui.requests.statsModeRequest = true;
  gui.requests.pendingAction = ACTION_END_SECTION;
  wp->section.setPoint = 10;
  wp->playback.cursor = 12;
  wp->Update();  // Run1 ends, Run2 opens and gets a section table

  gui.requests.interactionMode = MODE_SECTION_HISTOGRAMS;
  gui.requests.pendingAction = ACTION_END_SECTION;
  wp->section.sectionShown = true;
  wp->Update();
  EXPECT_FALSE(wp->section.sectionShown);

  gui.requests.interactionMode = MODE_DIVE_CLASSES;
  gui.requests.pendingAction = ACTION_END_SECTION;
  wp->Update();  // Run2 gets the dive table and ends; Run3 opens
  err.finish();

  EXPECT_EQ(text("Sample1.txt"),
            std::string(kKeyPointHeader) +
                "1 \t10:0:49\t50.500000 \t-15.000000 \t10:1:30\t90.000 \t-9.00 \t0.00 \t0.00 "
                "\t0.00\nEND\n");
  EXPECT_EQ(text("Sample2.txt"), std::string(kKeyPointHeader) + "END\n");
  EXPECT_EQ(text("Run1.txt"), std::string(kKeyPointHeader) + "END\n");
  const std::string run2 = text("Run2.txt");
  EXPECT_EQ(run2.substr(0, std::strlen(kSectionHeader)), kSectionHeader);
  EXPECT_EQ(count(run2, "\t10:0:"), 2);  // two section lines
  EXPECT_NE(run2.find("D \tdecHrs"), std::string::npos);
  EXPECT_EQ(count(run2, "END\n"), 1);
  EXPECT_TRUE(fileExists("Run_depth_hist.txt"));
  EXPECT_EQ(text("Run3.txt"), "");
  EXPECT_NE(wp->outputs.stream(), nullptr);
}

// The start-up's last step opens the first file of the output prefix.
TEST_F(SampleFileTest, StartUpOpensTheFirstFile) {
  std::string vec = "Vers2 0.5\nNRecords 150\nX \tY \tZ \tFx \tFy \tFz \tDx \tDy \tDz \tDacc \tNacc\n";
  for (int i = 0; i < 150; ++i) {
    vec += "0.0 \t" + std::to_string(i) + ".0 \t-10.0 \t0 \t1 \t0 \t0 \t0 \t1 \t0 \t0\n";
  }
  writeFile("t.vec", vec + "End\n");
  for (const char* config : {"vec_file t.vec end", "name Run vec_file t.vec end"}) {
    SessionSettings g;
    StreamCapture err(2);
    Session* started = startWithConfig(&g, config);
    const std::string log = err.finish();
    const std::string name = std::strstr(config, "Run") ? "Run1.txt" : "Sample1.txt";
    ASSERT_NE(started->outputs.stream(), nullptr) << config;
    EXPECT_EQ(text(name), kKeyPointHeader);
    EXPECT_NE(log.find("FILE NAME " + name + "\nKEY POINTS \n"), std::string::npos);
    started->outputs.abandon();
  }
}

// The latitude/longitude export also writes its clock times into the open
// sample file; with none open it skips them.
TEST_F(SampleFileTest, GeoExportTimesGoIntoTheOpenFile) {
  makeTrack();
  gui.requests.interactionMode = MODE_TRACK_SECTION;
  wp->openSampleFile(true);
  StreamCapture err(2);
  wp->printGeoLatLon(100.0f);  // samples 0, 100, 200
  err.finish();
  EXPECT_EQ(text("Sample1.txt"), "\t10:0:0\t10:0:50\t10:1:40");
}

// ---- a sample file that cannot be created --------------------------------------

TEST_F(SampleFileTest, FileThatCannotBeCreated) {
  makeTrack();
  std::strcpy(gui.requests.outputName, "missing/S");
  gui.selection.classSelected[0] = true;
  StreamCapture err(2);
  wp->openSampleFile(true);
  EXPECT_EQ(wp->outputs.stream(), nullptr);
  wp->playback.cursor = 150;
  wp->section.setPoint = 140;
  wp->saveKeyPoints();
  wp->saveTrackSection();
  wp->writeGeorefPoint();
  wp->printGeoLatLon(100.0f);
  wp->saveDiveClasses();  // tries the next number, which fails as well
  wp->closeSampleFile();
  const std::string log = err.finish();
  EXPECT_EQ(wp->outputs.stream(), nullptr);
  EXPECT_EQ(wp->outputs.nextNumber(), 3);
  EXPECT_NE(log.find("FILE NAME missing/S1.txt\n"
                     "FAILURE to write missing/S1.txt : No such file or directory\n"),
            std::string::npos);
  EXPECT_NE(log.find("FAILURE to write missing/S2.txt : No such file or directory\n"),
            std::string::npos);
  EXPECT_NE(log.find("NO SAMPLE FILE OPEN: key point not written\n"), std::string::npos);
  EXPECT_NE(log.find("NO SAMPLE FILE OPEN: section not written\n"), std::string::npos);
  EXPECT_NE(log.find("NO SAMPLE FILE OPEN: dive classes not written\n"), std::string::npos);
  EXPECT_EQ(count(log, "close FILE"), 0);
}

}  // namespace

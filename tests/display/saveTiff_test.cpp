// Picture capture: the 2 x 2 reduction, the TIFF writer and the file names
// without a display; the stills, movie frames and the supersampled still of
// the main window under Xvfb, decoded with libtiff.
#include "saveTiff.h"

#include <GL/freeglut.h>
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <tiffio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "AppState.h"
#include "GLUTWindow.h"
#include "GlTestEnv.h"
#include "MainWindowEnv.h"
#include "SafeFile.h"
#include "Session.h"
#include "SessionSettings.h"
#include "TempDirTest.h"
#include "TiffRead.h"
#include "appMain.h"
#include "stillCapture.h"

namespace {

using Pixels = std::vector<unsigned char>;

// A w x h RGBA buffer (bottom-up rows) with a distinct value in every sample.
Pixels pattern(int w, int h) {
  Pixels p(static_cast<size_t>(w) * h * 4);
  for (size_t i = 0; i < p.size(); ++i) p[i] = static_cast<unsigned char>((i * 7 + 3) % 251);
  return p;
}

// ---- without a display ----

TEST(AntiAlias2, MeanOfFourPixelsTruncatedWithOpaqueAlpha) {
  // Bottom row: pixels 0, 1; top row: pixels 2, 3.
  const unsigned char source[16] = {1, 10, 200, 7,   2, 11, 201, 7,   3, 12, 202, 7,   3, 12, 203, 7};
  unsigned char target[4] = {};
  saveTiff::antiAlias2(2, 2, source, target);
  EXPECT_EQ(target[0], 2);    // (1 + 2 + 3 + 3) >> 2 = 9 >> 2
  EXPECT_EQ(target[1], 11);   // 45 >> 2
  EXPECT_EQ(target[2], 201);  // 806 >> 2
  EXPECT_EQ(target[3], 255);
}

TEST(AntiAlias2, OddLastColumnAndRowAreDropped) {
  const int w = 721, h = 481;
  Pixels source(static_cast<size_t>(w) * h * 4, 40);
  // Bright last column and top row: they must not reach the reduction.
  for (int y = 0; y < h; ++y)
    for (int c = 0; c < 3; ++c) source[(static_cast<size_t>(y) * w + (w - 1)) * 4 + c] = 250;
  for (int x = 0; x < w; ++x)
    for (int c = 0; c < 3; ++c) source[(static_cast<size_t>(h - 1) * w + x) * 4 + c] = 250;
  // Exactly sized targets: a write past them shows under the sanitizer.
  Pixels half(static_cast<size_t>(360) * 240 * 4);
  Pixels quarter(static_cast<size_t>(180) * 120 * 4);
  saveTiff::antiAlias2(w, h, source.data(), half.data());
  saveTiff::antiAlias2(360, 240, half.data(), quarter.data());
  for (size_t i = 0; i < quarter.size(); i += 4) {
    ASSERT_EQ(quarter[i], 40) << i / 4;
    ASSERT_EQ(quarter[i + 3], 255);
  }
}

class SaveTiffFiles : public TempDirTest {};

TEST_F(SaveTiffFiles, WritesUncompressedRgbaUprightWithAlphaKept) {
  const Pixels rgba = pattern(3, 2);
  saveTiff writer(3, 2);
  ASSERT_TRUE(writer.saveImage("p.tiff", rgba.data(), 3, 2));
  EXPECT_EQ(writer.imagesSaved, 1);

  const TiffPicture t = readTiff("p.tiff");
  ASSERT_TRUE(t.ok);
  EXPECT_EQ(t.width, 3u);
  EXPECT_EQ(t.height, 2u);
  EXPECT_EQ(t.samplesPerPixel, 4);
  EXPECT_EQ(t.photometric, PHOTOMETRIC_RGB);
  EXPECT_EQ(t.compression, COMPRESSION_NONE);
  EXPECT_EQ(t.planar, PLANARCONFIG_CONTIG);
  EXPECT_EQ(t.bitsPerSample, 8);
  EXPECT_EQ(t.sampleFormat, SAMPLEFORMAT_UINT);
  EXPECT_FALSE(t.hasExtraSamples);
  // Scanline 0 is the buffer's top row (row 1), scanline 1 its bottom row.
  for (int r = 0; r < 2; ++r)
    for (int x = 0; x < 3; ++x)
      for (int c = 0; c < 4; ++c) EXPECT_EQ(t.at(r, x, c), rgba[((1 - r) * 3 + x) * 4 + c]) << r << "," << x << "," << c;
}

TEST_F(SaveTiffFiles, StillAndQuarterStillAreNamedByOutputNameAndTime) {
  const Pixels rgba = pattern(16, 8);
  saveTiff writer(16, 8);
  StreamCapture err(2);
  writer.writeStill(4, "Sample", 1234, rgba.data());
  const std::string messages = err.finish();
  EXPECT_EQ(messages, "SAVE  4\nSample_1234.tiff\nSample_s_1234.tiff\n");
  EXPECT_EQ(writer.imagesSaved, 2);

  const TiffPicture full = readTiff("Sample_1234.tiff");
  ASSERT_TRUE(full.ok);
  EXPECT_EQ(full.width, 16u);
  EXPECT_EQ(full.height, 8u);
  const TiffPicture small = readTiff("Sample_s_1234.tiff");
  ASSERT_TRUE(small.ok);
  EXPECT_EQ(small.width, 4u);
  EXPECT_EQ(small.height, 2u);
  // Reduced pictures are opaque.
  for (uint32_t r = 0; r < small.height; ++r)
    for (uint32_t x = 0; x < small.width; ++x) EXPECT_EQ(small.at(r, x, 3), 255);

  // The longest output name with the widest time still gets its whole name.
  char name[kPictureNameSize];
  const std::string longest(29, 'n');
  saveTiff::quarterStillName(name, longest.c_str(), -2147483647 - 1);
  EXPECT_EQ(std::string(name), longest + "_s_-2147483648.tiff");
  saveTiff::movieFrameName(name, 7);
  EXPECT_STREQ(name, "Frames/Slide00007.tiff");
}

// A still and its quarter still keep exactly the bytes they have always had.
TEST_F(SaveTiffFiles, GoodWritesGiveTodaysBytes) {
  const Pixels rgba = pattern(16, 8);
  saveTiff writer(16, 8);
  StreamCapture quiet(2);
  writer.writeStill(1, "Sample", 5, rgba.data());
  quiet.finish();
  const struct {
    const char* file;
    size_t size;
    uint64_t hash;  // FNV-1a
  } pinned[] = {{"Sample_5.tiff", 662, 0xbabe2ad472c170b8ull}, {"Sample_s_5.tiff", 182, 0x2fe74fe7b22fd529ull}};
  for (const auto& p : pinned) {
    const std::string bytes = readFile(p.file);
    const uint64_t h = fnv1a(bytes);
    EXPECT_EQ(bytes.size(), p.size) << p.file;
    EXPECT_EQ(h, p.hash) << p.file << " 0x" << std::hex << h;
  }
}

// A picture whose writes fail (at the first byte, half-way, at its last byte)
// leaves the earlier picture of that name as it was: "CANNOT WRITE" and then
// the failure line with the reason.
TEST_F(SaveTiffFiles, FailedWritesKeepTheEarlierPicture) {
  const Pixels rgba = pattern(16, 8);
  for (long long at : {0LL, 331LL, 661LL}) {  // a good still has 662 bytes
    SCOPED_TRACE(at);
    writeFile("Sample_5.tiff", "earlier picture");
    saveTiff writer(16, 8);
    const std::string messages = stderrWithWriteFault(
        "Sample_5.tiff", at, [&] { writer.writeStill(1, "Sample", 5, rgba.data()); });
    EXPECT_EQ(readFile("Sample_5.tiff"), "earlier picture");
    EXPECT_EQ(temporariesIn(), "");
    const size_t cannot = messages.find("CANNOT WRITE Sample_5.tiff\n");
    const size_t failure =
        messages.find("FAILURE to write Sample_5.tiff : No space left on device\n");
    ASSERT_NE(cannot, std::string::npos) << messages;
    EXPECT_GT(failure, cannot) << messages;
    EXPECT_EQ(messages.find("FAILURE", failure + 1), std::string::npos) << messages;
    EXPECT_EQ(writer.imagesSaved, 1);  // the quarter still only
    EXPECT_TRUE(readTiff("Sample_s_5.tiff").ok);
  }
}

TEST_F(SaveTiffFiles, FilesThatCannotBeCreatedAreReportedAndSkipped) {
  const Pixels rgba = pattern(8, 8);
  saveTiff writer(8, 8);
  StreamCapture err(2);
  writer.writeMovieFrame(1, rgba.data());  // no folder Frames
  writer.writeMovieFrame(2, rgba.data());
  EXPECT_FALSE(writer.saveImage("nofolder/x.tiff", rgba.data(), 8, 8));
  const std::string messages = err.finish();
  EXPECT_NE(messages.find("CANNOT WRITE Frames/Slide00001.tiff\n"
                          "FAILURE to write Frames/Slide00001.tiff : No such file or directory\n"),
            std::string::npos)
      << messages;
  EXPECT_NE(messages.find("CANNOT WRITE Frames/Slide00002.tiff"), std::string::npos);
  EXPECT_NE(messages.find("CANNOT WRITE nofolder/x.tiff\n"
                          "FAILURE to write nofolder/x.tiff : No such file or directory\n"),
            std::string::npos);
  EXPECT_EQ(writer.imagesSaved, 0);

  // A window too small for a quarter picture writes only the full still.
  saveTiff tiny(3, 3);
  const Pixels small = pattern(3, 3);
  tiny.writeStill(1, "tiny", 5, small.data());
  EXPECT_TRUE(fileExists("tiny_5.tiff"));
  EXPECT_FALSE(fileExists("tiny_s_5.tiff"));
  EXPECT_EQ(tiny.imagesSaved, 1);
}

// Starting a recording makes the missing folder Frames (one line), or says
// in one line why the recording cannot start.
TEST_F(SaveTiffFiles, RecordingMakesItsFolderOrRefusesToStart) {
  StreamCapture err(2);
  int next = 1;
  EXPECT_TRUE(saveTiff::prepareMovieFolder(&next));
  EXPECT_TRUE(saveTiff::prepareMovieFolder(&next));  // there now: nothing said
  EXPECT_EQ(next, 1);
  EXPECT_EQ(err.finish(), "FOLDER Frames MADE for the movie frames\n");
  struct stat st;
  ASSERT_EQ(stat("Frames", &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));

  ASSERT_EQ(rmdir("Frames"), 0);
  writeFile("Frames", "a file of that name\n");
  StreamCapture err2(2);
  EXPECT_FALSE(saveTiff::prepareMovieFolder(&next));
  EXPECT_EQ(err2.finish(), "CANNOT RECORD : folder Frames : Not a directory\n");
  EXPECT_EQ(readFile("Frames"), "a file of that name\n");
}

// A second recording (a new run, frame counter at 1) keeps the first movie:
// it starts after the highest frame already in Frames, says so in one line,
// and its frames keep their names. A later recording of the same run, whose
// counter is already past them, goes on as it is. Names the writer does not
// make do not count.
TEST_F(SaveTiffFiles, ASecondRecordingKeepsTheFirstMoviesFrames) {
  ASSERT_EQ(mkdir("Frames", 0755), 0);
  for (int n = 1; n <= 97; ++n) {
    char name[kPictureNameSize];
    saveTiff::movieFrameName(name, n);
    writeFile(name, "first movie " + std::to_string(n));
  }
  writeFile("Frames/Slide200.tif", "not a frame");
  writeFile("Frames/Other00500.tiff", "not a frame");
  writeFile("Frames/Slide00300.tiff.tmp", "not a frame");
  int next = 1;
  StreamCapture err(2);
  ASSERT_TRUE(saveTiff::prepareMovieFolder(&next));
  EXPECT_EQ(next, 98);
  const Pixels rgba = pattern(8, 4);
  saveTiff writer(8, 4);
  writer.writeMovieFrame(next, rgba.data());
  EXPECT_EQ(err.finish(),
            "RECORDING FROM Frames/Slide00098.tiff (Frames holds earlier frames)\n"
            "SAVE  98 8 4\nFrames/Slide00098.tiff\n");
  EXPECT_EQ(readFile("Frames/Slide00001.tiff"), "first movie 1");
  EXPECT_EQ(readFile("Frames/Slide00097.tiff"), "first movie 97");
  EXPECT_TRUE(readTiff("Frames/Slide00098.tiff").ok);

  next = 120;  // this run has recorded further already
  StreamCapture quiet(2);
  ASSERT_TRUE(saveTiff::prepareMovieFolder(&next));
  EXPECT_EQ(quiet.finish(), "");
  EXPECT_EQ(next, 120);

  // Past five digits the names grow, and are still counted.
  writeFile("Frames/Slide123456.tiff", "a long movie");
  next = 1;
  StreamCapture more(2);
  ASSERT_TRUE(saveTiff::prepareMovieFolder(&next));
  more.finish();
  EXPECT_EQ(next, 123457);
}

// A frame number whose file exists (another program recording in the same
// folder took it) is passed over: the frame goes to the next free number,
// which writeMovieFrame returns, and the other file stays. A frame that
// cannot be written frees the number it claimed.
TEST_F(SaveTiffFiles, ATakenFrameNumberIsPassedOver) {
  ASSERT_EQ(mkdir("Frames", 0755), 0);
  writeFile("Frames/Slide00005.tiff", "another program's frame");
  writeFile("Frames/Slide00006.tiff", "");  // claimed, being written
  const Pixels rgba = pattern(8, 4);
  saveTiff writer(8, 4);
  StreamCapture err(2);
  EXPECT_EQ(writer.writeMovieFrame(5, rgba.data()), 7);
  EXPECT_EQ(err.finish(), "SAVE  7 8 4\nFrames/Slide00007.tiff\n");
  EXPECT_EQ(readFile("Frames/Slide00005.tiff"), "another program's frame");
  EXPECT_EQ(readFile("Frames/Slide00006.tiff"), "");
  EXPECT_TRUE(readTiff("Frames/Slide00007.tiff").ok);

  const std::string said = stderrWithWriteFault("Frames/Slide00008.tiff", 100,
                                                [&] { EXPECT_EQ(writer.writeMovieFrame(8, rgba.data()), 8); });
  EXPECT_NE(said.find("FAILURE to write Frames/Slide00008.tiff : No space left on device"),
            std::string::npos)
      << said;
  EXPECT_FALSE(fileExists("Frames/Slide00008.tiff"));
  EXPECT_EQ(temporariesIn("Frames"), "");
}

// Two programs recording into one folder at once, each from frame 1: every
// frame either reports written is on the disk, whole, with its own picture,
// so none replaced another's; no temporary stays.
TEST_F(SaveTiffFiles, TwoRecordingsInOneFolderNeverReplaceEachOthersFrames) {
  constexpr int kFrames = 40;
  ASSERT_EQ(mkdir("Frames", 0755), 0);
  std::vector<pid_t> children;
  std::fflush(stderr);
  for (int w = 0; w < 2; ++w) {
    const pid_t child = fork();
    if (child == 0) {
      const int errFd = open(("err" + std::to_string(w) + ".txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      dup2(errFd, 2);
      FILE* written = std::fopen(("written" + std::to_string(w) + ".txt").c_str(), "w");
      const Pixels rgba(static_cast<size_t>(64) * 48 * 4, static_cast<unsigned char>(10 + w));
      saveTiff writer(64, 48);
      int next = 1;
      for (int f = 0; f < kFrames; ++f) {
        const int got = writer.writeMovieFrame(next, rgba.data());
        std::fprintf(written, "%d\n", got);
        next = got + 1;
      }
      std::fclose(written);
      _exit(0);
    }
    ASSERT_GT(child, 0);
    children.push_back(child);
  }
  for (pid_t c : children) {
    int status = -1;
    waitpid(c, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  }
  int frames = 0;
  for (int w = 0; w < 2; ++w) {
    SCOPED_TRACE("recording " + std::to_string(w));
    EXPECT_EQ(readFile("err" + std::to_string(w) + ".txt").find("CANNOT"), std::string::npos);
    std::istringstream written(readFile("written" + std::to_string(w) + ".txt"));
    for (int n; written >> n; ++frames) {
      char name[kPictureNameSize];
      saveTiff::movieFrameName(name, n);
      const TiffPicture t = readTiff(name);
      ASSERT_TRUE(t.ok) << name;
      EXPECT_EQ(t.at(0, 0, 0), 10 + w) << name << " holds the other recording's picture";
    }
  }
  EXPECT_EQ(frames, 2 * kFrames);
  EXPECT_EQ(saveTiff::highestMovieFrame("Frames"), 2 * kFrames);  // no number written twice
  EXPECT_EQ(temporariesIn("Frames"), "");
}

// A recording killed while writing a frame leaves the frame's temporary and
// its empty claim: the next recording removes both and goes on from there.
// A temporary of a recording still running stays.
TEST_F(SaveTiffFiles, AKilledRecordingsHalfFrameGoesWhenTheNextStarts) {
  ASSERT_EQ(mkdir("Frames", 0755), 0);
  const Pixels rgba = pattern(8, 4);
  saveTiff writer(8, 4);
  StreamCapture quiet(2);
  for (int n = 1; n <= 6; ++n) writer.writeMovieFrame(n, rgba.data());
  quiet.finish();
  // A frame half written, as writeMovieFrame writes it: claim, then temporary.
  auto halfFrame = [](const char* name, int ready) {
    close(open(name, O_WRONLY | O_CREAT | O_EXCL, 0666));
    SafeFile out(name, false);
    const std::string half(7000, 'h');
    out.write(half.data(), half.size());
    const char c = 'r';
    if (write(ready, &c, 1) != 1) _exit(1);
    for (;;) pause();
  };
  pid_t writers[2];
  const char* names[2] = {"Frames/Slide00007.tiff", "Frames/Slide00008.tiff"};
  for (int i = 0; i < 2; ++i) {
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    std::fflush(stderr);
    writers[i] = fork();
    if (writers[i] == 0) halfFrame(names[i], ready[1]);
    close(ready[1]);
    char c = 0;
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    close(ready[0]);
  }
  kill(writers[0], SIGKILL);
  waitpid(writers[0], nullptr, 0);
  const std::string both = temporariesIn("Frames");
  ASSERT_EQ(std::count(both.begin(), both.end(), ' '), 1) << both;  // two temporaries

  int next = 1;
  StreamCapture err(2);
  ASSERT_TRUE(saveTiff::prepareMovieFolder(&next));
  err.finish();
  EXPECT_FALSE(fileExists("Frames/Slide00007.tiff"));
  EXPECT_TRUE(fileExists("Frames/Slide00008.tiff"));  // still being written
  EXPECT_EQ(temporariesIn("Frames").rfind(".Slide00008.tiff.", 0), 0u) << temporariesIn("Frames");
  EXPECT_EQ(next, 9);
  kill(writers[1], SIGKILL);
  waitpid(writers[1], nullptr, 0);
}

// ---- the main window (Xvfb) ----

class CaptureWindowTest : public TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    ASSERT_TRUE(glTestWindow()) << "no display: run under Xvfb";
    openDefaultMainWindow();  // an empty scene
    for (int i = 0; i < 20; ++i) {
      glutMainLoopEvent();
      usleep(2000);
    }
    glutSetWindow(app.mainWindow->windowId);
    aspect(720, 480);
  }
  void TearDown() override {
    app.pictures.recording = false;
    releaseAppState();
    TempDirTest::TearDown();
  }
};

TEST_F(CaptureWindowTest, StillsShareTheFrameCounterWithTheMovie) {
  boundedCopy(app.settings->requests.outputName, kOutputNameSize, "Sample");
  app.session->playback.cursorTime = 1234.9f;
  StreamCapture err(2);
  saveImage();
  saveImage();
  ASSERT_EQ(mkdir("Frames", 0755), 0);
  app.pictures.recording = true;
  redraw();  // the recording goes on with the still's writer
  const std::string messages = err.finish();

  EXPECT_NE(messages.find("SAVE  1\nSample_1234.tiff\n"), std::string::npos) << messages;
  EXPECT_NE(messages.find("SAVE  2\nSample_1234.tiff\n"), std::string::npos);
  EXPECT_NE(messages.find("SAVE  3 720 480\nFrames/Slide00003.tiff\n"), std::string::npos);
  EXPECT_EQ(app.pictures.nextFrame, 4);
  const TiffPicture still = readTiff("Sample_1234.tiff");
  const TiffPicture quarter = readTiff("Sample_s_1234.tiff");
  const TiffPicture frame = readTiff("Frames/Slide00003.tiff");
  ASSERT_TRUE(still.ok && quarter.ok && frame.ok);
  EXPECT_EQ(still.width, 720u);
  EXPECT_EQ(still.height, 480u);
  EXPECT_EQ(quarter.width, 180u);
  EXPECT_EQ(quarter.height, 120u);
  EXPECT_EQ(frame.width, 720u);
  EXPECT_EQ(frame.height, 480u);
}

TEST_F(CaptureWindowTest, MovieFramesStandUprightAsOnScreen) {
  ASSERT_EQ(mkdir("Frames", 0755), 0);
  app.pictures.writer = new saveTiff(720, 480);
  // A frame whose top and bottom rows differ: red above, blue below.
  glClearColor(0.0f, 0.0f, 1.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  glEnable(GL_SCISSOR_TEST);
  glScissor(0, 240, 720, 240);
  glClearColor(1.0f, 0.0f, 0.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  glDisable(GL_SCISSOR_TEST);
  glClearColor(1.0f, 1.0f, 1.0f, 1.0f);
  unsigned char top[720 * 4], bottom[720 * 4];
  glReadBuffer(GL_BACK);
  glReadPixels(0, 479, 720, 1, GL_RGBA, GL_UNSIGNED_BYTE, top);
  glReadPixels(0, 0, 720, 1, GL_RGBA, GL_UNSIGNED_BYTE, bottom);
  ASSERT_EQ(top[0], 255);
  ASSERT_EQ(bottom[2], 255);
  StreamCapture err(2);
  app.pictures.writer->saveFrame(7);
  err.finish();
  const TiffPicture t = readTiff("Frames/Slide00007.tiff");
  ASSERT_TRUE(t.ok);
  EXPECT_EQ(0, memcmp(&t.pixels[0], top, sizeof top)) << "scanline 0 is the top screen row";
  EXPECT_EQ(0, memcmp(&t.pixels[static_cast<size_t>(479) * 720 * 4], bottom, sizeof bottom));
}

TEST_F(CaptureWindowTest, RecordingWithoutTheFramesFolderGoesOnAndReportsEachFrame) {
  app.pictures.writer = new saveTiff(720, 480);
  app.pictures.recording = true;
  StreamCapture err(2);
  for (int i = 0; i < 3; ++i) redraw();
  const std::string messages = err.finish();
  for (int n = 1; n <= 3; ++n) {
    EXPECT_NE(messages.find("CANNOT WRITE Frames/Slide0000" + std::to_string(n) + ".tiff"), std::string::npos) << n;
  }
  EXPECT_EQ(app.pictures.nextFrame, 4);
  EXPECT_FALSE(fileExists("Frames"));
}

TEST_F(CaptureWindowTest, SupersampledStillOfTheProgramsViewLeavesTheFrameCounter) {
  changeScale(1.3f);
  GLfloat before[16], after[16];
  glGetFloatv(GL_PROJECTION_MATRIX, before);
  StreamCapture err(2);
  saveHiResFrame();
  err.finish();
  glGetFloatv(GL_PROJECTION_MATRIX, after);
  for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(after[i], before[i]) << i;
  EXPECT_FLOAT_EQ(app.view.viewScale, 1.3f);
  EXPECT_EQ(app.pictures.nextFrame, 1);
  const TiffPicture t = readTiff("test.tif");
  ASSERT_TRUE(t.ok);
  EXPECT_EQ(t.width, 720u);
  EXPECT_EQ(t.height, 480u);
  ASSERT_NE(app.pictures.writer, nullptr);
  EXPECT_EQ(app.pictures.writer->imagesSaved, 1);
}

// ---- the supersampled still ----

// A scene of flat quads with known world positions, across the tile seams;
// white clear colour. Drawn under whatever projection is current.
void drawQuads(int) {
  glClearColor(1.0f, 1.0f, 1.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_LIGHTING);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  const float quads[][7] = {
      // x0, y0, x1, y1 (world units at z 0), r, g, b
      {-30.0f, -20.0f, 25.0f, 15.0f, 1.0f, 0.0f, 0.0f},
      {-60.0f, 10.0f, -10.0f, 40.0f, 0.0f, 0.6f, 0.0f},
      {5.0f, -40.0f, 55.0f, -5.0f, 0.0f, 0.0f, 0.8f},
  };
  for (const auto& q : quads) {
    glColor3f(q[4], q[5], q[6]);
    glBegin(GL_QUADS);
    glVertex3f(q[0], q[1], 0.0f);
    glVertex3f(q[2], q[1], 0.0f);
    glVertex3f(q[2], q[3], 0.0f);
    glVertex3f(q[0], q[3], 0.0f);
    glEnd();
  }
}

class HiResStillTest : public TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    ASSERT_TRUE(glTestWindow()) << "no display: run under Xvfb";
    resetAppState();
  }
  void TearDown() override {
    releaseAppState();
    glTestWindow();  // back to the usual size
    glTestResetState();
    TempDirTest::TearDown();
  }
  // The window at w x h with the program's view projection for it.
  void useWindow(int w, int h) {
    ASSERT_TRUE(glTestWindow(w, h));
    // The GL drawable takes a new window size at the next swap.
    for (int i = 0; i < 3; ++i) {
      glutSwapBuffers();
      glutMainLoopEvent();
    }
    glViewport(0, 0, w, h);
    app.window.width = w;
    app.window.height = h;
    app.window.aspect = static_cast<float>(h) / static_cast<float>(w);
    changeScale(1.0f);
  }
};

TEST_F(HiResStillTest, EqualsAHalvedRenderOfTwiceTheSizeAndRestoresTheProjection) {
  // The reference: the same view rendered at 1440 x 960, halved.
  useWindow(1440, 960);
  drawQuads(DRAW_NO_INFO);
  Pixels big(static_cast<size_t>(1440) * 960 * 4);
  glReadBuffer(GL_BACK);
  glReadPixels(0, 0, 1440, 960, GL_RGBA, GL_UNSIGNED_BYTE, big.data());
  Pixels want(static_cast<size_t>(720) * 480 * 4);
  saveTiff::antiAlias2(1440, 960, big.data(), want.data());

  useWindow(720, 480);
  GLfloat before[16], after[16];
  glGetFloatv(GL_PROJECTION_MATRIX, before);
  StreamCapture err(2);
  saveHiResFrameWith(drawQuads);
  const std::string messages = err.finish();
  glGetFloatv(GL_PROJECTION_MATRIX, after);
  for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(after[i], before[i]) << i;
  EXPECT_EQ(messages, "Draw 0\nDraw 1\nDraw 2\nDraw 3\n");

  const TiffPicture t = readTiff("test.tif");
  ASSERT_TRUE(t.ok);
  ASSERT_EQ(t.width, 720u);
  ASSERT_EQ(t.height, 480u);
  int differing = 0, coloured = 0;
  for (uint32_t r = 0; r < 480; ++r) {
    for (uint32_t x = 0; x < 720; ++x) {
      const size_t i = ((479 - r) * 720 + x) * 4;  // the reference is bottom-up
      bool differs = false;
      for (int c = 0; c < 3; ++c) differs |= std::abs(t.at(r, x, c) - want[i + c]) > 8;
      differing += differs;
      coloured += t.at(r, x, 0) != 255 || t.at(r, x, 1) != 255 || t.at(r, x, 2) != 255;
    }
  }
  EXPECT_GT(coloured, 720 * 480 / 20) << "the quads are in the picture";
  EXPECT_LT(differing, 720 * 2) << "only pixels along the seams may differ";
}

TEST_F(HiResStillTest, OddWindowLeavesTheLastColumnAndTopRowEmpty) {
  useWindow(721, 481);
  auto red = [](int) {
    glClearColor(1.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
  };
  saveHiResFrameWith(red);
  const TiffPicture t = readTiff("test.tif");
  ASSERT_TRUE(t.ok);
  ASSERT_EQ(t.width, 721u);
  ASSERT_EQ(t.height, 481u);
  for (uint32_t x = 0; x < 721; ++x) EXPECT_EQ(t.at(0, x, 0), 0) << "top row, column " << x;
  for (uint32_t r = 0; r < 481; ++r) EXPECT_EQ(t.at(r, 720, 0), 0) << "last column, scanline " << r;
  EXPECT_EQ(t.at(1, 0, 0), 255);
  EXPECT_EQ(t.at(480, 719, 0), 255);
  EXPECT_EQ(t.at(240, 360, 3), 255);
}

}  // namespace

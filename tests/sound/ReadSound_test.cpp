// Sound file sequences: naming and numbering, time -> (file, offset), sample
// values and scaling, the ends of files and of the sequence, refused headers
// and the real WAV recordings.
#include "SessionSettings.h"
#include "ReadSound.h"
#include "SoundWriter.h"
#include "TempDirTest.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

class ReadSoundTest : public TempDirTest {
 protected:
  std::unique_ptr<ReadSound> openWav(const char* prefix, float span = 2.0f) {
    StreamCapture cap(2);
    auto s = std::make_unique<ReadSound>(prefix, span, rate, chans);
    log = cap.finish();
    return s;
  }
  std::unique_ptr<ReadSound> openMT(const char* prefix, int first, float span = 2.0f) {
    StreamCapture cap(2);
    auto s = std::make_unique<ReadSound>(prefix, span, rate, chans, first);
    log = cap.finish();
    return s;
  }
  // goTo with the console kept (stderr in log, stdout in out).
  void goTo(ReadSound& s, float t, float tagOnSec = 0.0f, int tagType = TAG_DTAG) {
    StreamCapture err(2);
    StreamCapture outCap(1);
    s.goTo(t, tagOnSec, tagType);
    out = outCap.finish();
    log = err.finish();
  }
  void getBuffer(ReadSound& s, float* copy = nullptr, int step = 1, float gain = 1.0f) {
    StreamCapture cap(2);
    s.getBuffer(copy, step, 4, gain);
    log = cap.finish();
  }
  bool has(const std::string& text) const { return log.find(text) != std::string::npos; }

  int rate = -7;
  int chans = -7;
  std::string log;
  std::string out;
};

// Value index of the first value a read at byte position pos of a file with
// `header` bytes gets.
long long valueAt(long long pos, int header) { return (pos - header) / 2; }

TEST(ReadSoundNames, NumberedFileNames) {
  struct Case {
    long long n;
    const char* wav;
    const char* mt;
  } cases[] = {
      {1, "d01.wav", "d00001.MT"},     {7, "d07.wav", "d00007.MT"},   {9, "d09.wav", "d00009.MT"},
      {10, "d10.wav", "d00010.MT"},    {99, "d99.wav", "d00099.MT"},  {100, "d100.wav", "d00100.MT"},
      {1234, "d1234.wav", "d001234.MT"},
  };
  for (const Case& c : cases) {
    char name[64];
    ReadSound::wavFileName(name, sizeof name, "d", c.n);
    EXPECT_STREQ(name, c.wav) << c.n;
    ReadSound::mtFileName(name, sizeof name, "d", c.n);
    EXPECT_STREQ(name, c.mt) << c.n;
  }
}

TEST_F(ReadSoundTest, WavSequenceStopsAtTheFirstMissingFile) {
  SoundWriter w;
  w.rate = 2000;
  w.channels = 2;
  ASSERT_TRUE(w.writeWavSequence("d", std::vector<long>(12, 100)));
  // A file after the gap is never reached.
  ASSERT_TRUE(w.writeWav("d14.wav", 0, 100));
  auto s = openWav("d");
  EXPECT_EQ(s->fileCount, 12);
  EXPECT_NE(s->files[9], nullptr);  // d10.wav, not d010.wav
  EXPECT_EQ(s->files[12], nullptr);
  EXPECT_EQ(rate, 2000);
  EXPECT_EQ(chans, 2);
  EXPECT_EQ(s->channels, 2);
  EXPECT_TRUE(has("d10.wav"));
  EXPECT_TRUE(has("End of Read Sound\n"));
  EXPECT_FALSE(has("NO SOUND FILES"));
  // Buffer: (int)(rate * (span + 1) * 4) values.
  EXPECT_EQ(s->bufferSize, 2000 * 3 * 4);
  EXPECT_EQ(s->halfSize, 2000 * 3 * 2);
  EXPECT_EQ(s->fileStart[12], 1e8);
}

TEST_F(ReadSoundTest, AcousondeSequenceCountsFromItsFirstNumber) {
  SoundWriter w;
  w.rate = 1000;
  ASSERT_TRUE(w.writeMTSequence("d", 98, 3600.0, {500, 500, 500}));
  auto s = openMT("d", 98);
  EXPECT_EQ(s->fileCount, 3);
  EXPECT_TRUE(has("d00098.MT"));
  EXPECT_TRUE(has("d00099.MT"));
  EXPECT_TRUE(has("d00100.MT"));
  EXPECT_TRUE(has("BUFFER SIZE 6000\n"));  // (int)(1000 * (2 + 1) * 2)
  EXPECT_EQ(rate, 1000);
  EXPECT_EQ(chans, 1);
  EXPECT_DOUBLE_EQ(s->fileStart[0], 3600.0);
  EXPECT_DOUBLE_EQ(s->fileStart[1], 3600.5);
  EXPECT_DOUBLE_EQ(s->fileStart[2], 3601.0);
  EXPECT_NEAR(s->fileEnd[2], 3601.5, 1e-6);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(s->headerBytes[i], 512);
}

// File starts are clock times: a file that starts more than 12 h before the
// one before it is on the next day (named once); one a little earlier stays.
TEST_F(ReadSoundTest, AcousondeSequencePastMidnightGoesOnTheNextDay) {
  SoundWriter w;
  w.rate = 1000;
  ASSERT_TRUE(w.writeMT("m00001.MT", 86395.0, 0, 5000));   // 23:59:55
  ASSERT_TRUE(w.writeMT("m00002.MT", 0.0, 5000, 5000));     // 00:00:00
  ASSERT_TRUE(w.writeMT("m00003.MT", 5.0, 10000, 5000));    // 00:00:05
  auto s = openMT("m", 1);
  ASSERT_EQ(s->fileCount, 3);
  EXPECT_DOUBLE_EQ(s->fileStart[0], 86395.0);
  EXPECT_DOUBLE_EQ(s->fileStart[1], 86400.0);
  EXPECT_DOUBLE_EQ(s->fileStart[2], 86405.0);
  EXPECT_TRUE(has("m: 1 midnight crossing in the sound file start times, the first at file "
                  "m00002.MT (00:00:00 after 23:59:55); each time after a crossing is taken on "
                  "the next day\n"))
      << log;

  // Within the day nothing is moved or named.
  ASSERT_TRUE(w.writeMT("n00001.MT", 3600.0, 0, 5000));
  ASSERT_TRUE(w.writeMT("n00002.MT", 1800.0, 5000, 5000));
  auto t = openMT("n", 1);
  ASSERT_EQ(t->fileCount, 2);
  EXPECT_DOUBLE_EQ(t->fileStart[1], 1800.0);
  EXPECT_FALSE(has("midnight")) << log;
}

TEST_F(ReadSoundTest, AtMost400FilesAreOpened) {
  SoundWriter w;
  ASSERT_TRUE(w.writeWavSequence("d", std::vector<long>(401, 8)));
  auto s = openWav("d");
  EXPECT_EQ(s->fileCount, MAX_SOUND_FILES);
  EXPECT_TRUE(has("d400.wav"));
  EXPECT_FALSE(has("d401.wav"));
}

TEST_F(ReadSoundTest, NoFilesGiveRateZeroAndNoBuffer) {
  for (bool acousonde : {false, true}) {
    rate = 1234;
    chans = 3;
    auto s = acousonde ? openMT("none", 1) : openWav("none");
    EXPECT_TRUE(has("NO SOUND FILES:- check drive and config file\n"));
    EXPECT_EQ(rate, 0);
    EXPECT_EQ(chans, 3);  // untouched
    EXPECT_EQ(s->fileCount, 0);
    EXPECT_EQ(s->bufferSize, 0);
    EXPECT_EQ(s->halfSize, 0);
    EXPECT_EQ(s->sampleBuffer, nullptr);
    // A refresh on an empty sequence reads nothing and leaves the copy alone.
    float copy[4] = {5, 5, 5, 5};
    float window[4] = {5, 5, 5, 5};
    goTo(*s, 3.0f);
    getBuffer(*s, copy);
    s->getNext(window, 4, 1.0f);
    EXPECT_EQ(copy[0], 5.0f);
    EXPECT_EQ(window[3], 0.0f);
  }
}

// Two WAV files of 60.0 s and 30.5 s (data bytes / byte rate), one channel at 1 kHz.
TEST_F(ReadSoundTest, WavTimeMapsToFileAndOffset) {
  SoundWriter w;
  const long f0 = w.wavFramesFor(60.0);
  const long f1 = w.wavFramesFor(30.5);
  ASSERT_EQ(f0, 60000);
  ASSERT_TRUE(w.writeWavSequence("d", {f0, f1}));
  auto s = openWav("d");
  ASSERT_EQ(s->fileCount, 2);
  EXPECT_EQ(s->fileStart[0], 0.0);
  EXPECT_EQ(s->fileStart[1], 60.0);
  EXPECT_EQ(s->fileStart[2], 1e8);
  EXPECT_EQ(s->fileEnd[1], 90.5);
  EXPECT_EQ(s->headerBytes[1], 44);

  struct Case {
    float t;
    int file;
    const char* into;
    long long pos;  // byte position: 44 + 2000 * into, to 2 more than a multiple of 4
  } cases[] = {
      {75.0f, 1, "Time into file15   ", 30046},
      {60.0f, 0, "Time into file60   ", 120046},  // 60 does not exceed 60: still file 0
      {0.0f, 0, "Time into file0   ", 46},
      {60.5f, 1, "Time into file0.5   ", 1046},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.t);
    goTo(*s, c.t);
    EXPECT_EQ(s->currentFile, c.file);
    EXPECT_TRUE(has(c.into)) << log;
    EXPECT_TRUE(has("TIME POS " + std::to_string(c.pos) + "\n")) << log;
    getBuffer(*s);
    const long long first = (c.file == 1 ? f0 : 0) + valueAt(c.pos, 44);
    if (first - (c.file == 1 ? f0 : 0) < (c.file == 1 ? f1 : f0)) {
      EXPECT_EQ(s->sampleBuffer[0], w.value(first, 0));
      EXPECT_EQ(s->sampleBuffer[1], w.value(first + 1, 0));
    }
  }
}

TEST_F(ReadSoundTest, BytePositionAt96kHzAndTheSecondChannel) {
  SoundWriter w;
  w.rate = 96000;
  ASSERT_TRUE(w.writeWavSequence("m", {200000}));
  auto s = openWav("m", 0.5f);
  goTo(*s, 1.0f);
  EXPECT_TRUE(has("TIME POS 192046\n"));  // 44 + 192000, to 2 past a multiple of 4
  getBuffer(*s);
  EXPECT_EQ(s->sampleBuffer[0], w.value(96001, 0));

  // Several channels: the position lands on the second channel of a frame,
  // and every window reads that channel. A hydrophone array's many channels
  // are read like two.
  struct Case {
    int channels;
    long long pos;  // 44 + 1000 * 1 s * 2 bytes * channels, to 2 past a multiple of 4
  } cases[] = {{2, 4046}, {24, 48046}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.channels);
    SoundWriter w2;
    w2.rate = 1000;
    w2.channels = c.channels;
    ASSERT_TRUE(w2.writeWavSequence("s", {4000}));
    auto s2 = openWav("s");
    ASSERT_EQ(s2->fileCount, 1) << log;
    EXPECT_EQ(chans, c.channels);
    goTo(*s2, 1.0f);
    EXPECT_TRUE(has("TIME POS " + std::to_string(c.pos) + "\n")) << log;
    getBuffer(*s2);
    EXPECT_EQ(s2->sampleBuffer[0], w2.value(1000, 1));
    float window[8];
    s2->getNext(window, 8, 1.0f);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(window[i], w2.value(1000 + i, 1)) << i;
    EXPECT_EQ(s2->bufferCursor, 4 * c.channels);
  }
}

// A file that starts at 10:30:15.250 of the day; tag-on at 37800 s of the day.
TEST_F(ReadSoundTest, AcousondeTimeOfDayMapsToFileAndOffset) {
  SoundWriter w;
  w.rate = 1000;
  ASSERT_TRUE(w.writeMTSequence("a", 5, 37815.25, {10000, 10000}));
  auto s = openMT("a", 5);
  EXPECT_TRUE(has("Hour Min Sec 10: 30: 15\n"));
  EXPECT_TRUE(has("signed \n"));
  ASSERT_EQ(s->fileCount, 2);
  EXPECT_DOUBLE_EQ(s->fileStart[0], 37815.25);
  EXPECT_DOUBLE_EQ(s->fileStart[1], 37825.25);

  goTo(*s, 20.0f, 37800.0f, TAG_ACOUSONDE);
  EXPECT_EQ(s->currentFile, 0);
  EXPECT_TRUE(has("Time into file4.75   ")) << log;
  EXPECT_TRUE(has("TIME POS 10014\n"));  // 512 + 9500 -> 10012 + 2
  getBuffer(*s);
  EXPECT_EQ(s->sampleBuffer[0], w.value(valueAt(10014, 512), 0));

  goTo(*s, 30.0f, 37800.0f, TAG_ACOUSONDE);  // 37830: 4.75 s into the second file
  EXPECT_EQ(s->currentFile, 1);
  getBuffer(*s);
  EXPECT_EQ(s->sampleBuffer[0], w.value(10000 + valueAt(10014, 512), 0));

  // The DTAG type does not add the tag-on time: 20 s of the day lies before
  // every file, so the seek fails and nothing is read.
  goTo(*s, 20.0f, 37800.0f, TAG_DTAG);
  EXPECT_EQ(s->currentFile, 0);
  EXPECT_EQ(out, "Fseek failed");
  getBuffer(*s);
  for (int i = 0; i < s->bufferSize; ++i) ASSERT_EQ(s->sampleBuffer[i], 0) << i;
}

TEST_F(ReadSoundTest, PlaybackCopyScalesAndSteps) {
  SoundWriter w;
  w.rate = 1000;
  w.signal = SoundWriter::kTone;
  w.toneHz = 37.0;
  w.amplitude = 32767.0;
  ASSERT_TRUE(w.writeWavSequence("t", {10000}));
  auto s = openWav("t");
  // The constructor's read holds the first samples of the first file.
  EXPECT_EQ(s->sampleBuffer[0], w.value(0, 0));
  EXPECT_EQ(s->sampleBuffer[5], w.value(5, 0));

  std::vector<float> copy(s->halfSize);
  for (int step : {1, 2}) {
    goTo(*s, 1.0f);
    getBuffer(*s, copy.data(), step, 3.0f);
    const long long first = valueAt(2046, 44);
    for (int k = 0; k < 200; ++k) {
      const float expect = w.value(first + static_cast<long long>(step) * k, 0) * (3.0f * 8.0f / 32768.0f);
      ASSERT_FLOAT_EQ(copy[k], expect) << "step " << step << " k " << k;
    }
  }
  // Full scale becomes +-8 times the gain.
  float peak = 0.0f;
  for (float v : copy) peak = std::max(peak, std::fabs(v));
  EXPECT_NEAR(peak, 24.0f, 0.01f);
}

TEST_F(ReadSoundTest, WindowsOverlapByHalf) {
  for (int ch : {1, 2}) {
    SCOPED_TRACE(ch);
    SoundWriter w;
    w.channels = ch;
    ASSERT_TRUE(w.writeWavSequence("g", {3000}));
    auto s = openWav("g");
    float window[8];
    s->getNext(window, 8, 2.0f);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(window[i], 2.0f * s->sampleBuffer[i * ch]);
    EXPECT_EQ(s->bufferCursor, 4 * ch);
    s->getNext(window, 8, 1.0f);
    EXPECT_EQ(window[0], s->sampleBuffer[4 * ch]);
    EXPECT_EQ(s->bufferCursor, 8 * ch);
  }
}

// Reads never go past the buffer, whatever the step, channels or window count.
TEST_F(ReadSoundTest, CopiesAndWindowsStopAtTheBufferEnd) {
  SoundWriter w;
  w.channels = 2;
  ASSERT_TRUE(w.writeWavSequence("b", {20000}));
  auto s = openWav("b");
  std::vector<float> copy(s->halfSize, 9.0f);
  getBuffer(*s, copy.data(), 2, 1.0f);  // step 2 x 2 channels reaches twice the buffer
  const int inside = (s->bufferSize + 3) / 4;
  EXPECT_EQ(copy[inside - 1], s->sampleBuffer[(inside - 1) * 4] * (8.0f / 32768.0f));
  for (int k = inside; k < s->halfSize; ++k) ASSERT_EQ(copy[k], 0.0f) << k;

  std::vector<float> window(64);
  for (int i = 0; i < s->bufferSize / 64 + 3; ++i) s->getNext(window.data(), 64, 1.0f);
  EXPECT_LE(s->bufferCursor, s->bufferSize);
  for (float v : window) EXPECT_EQ(v, 0.0f);
}

// The read stops at the end of the chosen file: the rest of the buffer is zero,
// never the samples of an earlier read nor of the next file.
TEST_F(ReadSoundTest, ReadsEndAtTheFileEndAndPastTheSequence) {
  SoundWriter w;
  w.signal = SoundWriter::kNoise;
  ASSERT_TRUE(w.writeWavSequence("e", {5000, 5000}));
  auto s = openWav("e");
  ASSERT_EQ(s->fileCount, 2);
  const double len = 5044.0 * 2 / 2000.0;  // s per file, header included
  for (int file : {0, 1}) {
    SCOPED_TRACE(file);
    goTo(*s, 0.5f);
    getBuffer(*s);  // fill the buffer with sound first
    const float t = static_cast<float>(file * len + 4.0005);
    goTo(*s, t);
    ASSERT_EQ(s->currentFile, file);
    getBuffer(*s);
    const double into = t - s->fileStart[file];
    long long pos = static_cast<long long>(44 + 1000 * into * 2);
    pos = pos / 4 * 4 + 2;
    const long long first = valueAt(pos, 44);
    const long long left = 5000 - first;
    ASSERT_GT(left, 0);
    ASSERT_LT(left, s->bufferSize);
    for (long long i = 0; i < left; ++i) ASSERT_EQ(s->sampleBuffer[i], w.value(file * 5000 + first + i, 0)) << i;
    for (long long i = left; i < s->bufferSize; ++i) ASSERT_EQ(s->sampleBuffer[i], 0) << i;
  }
  // Past the end of the last file: no sound at all.
  goTo(*s, 1000.0f);
  EXPECT_EQ(s->currentFile, 1);
  getBuffer(*s);
  for (int i = 0; i < s->bufferSize; ++i) ASSERT_EQ(s->sampleBuffer[i], 0) << i;
  // Before tag-on: the seek fails, reported on standard output, and nothing is read.
  goTo(*s, -5.0f);
  EXPECT_EQ(out, "Fseek failed");
  getBuffer(*s);
  for (int i = 0; i < s->bufferSize; ++i) ASSERT_EQ(s->sampleBuffer[i], 0) << i;
}

TEST_F(ReadSoundTest, DataChunkAfterOtherChunks) {
  SoundWriter w;
  w.wavListChunk = true;
  ASSERT_TRUE(w.writeWavSequence("l", {3000}));
  auto s = openWav("l");
  ASSERT_EQ(s->fileCount, 1);
  EXPECT_EQ(s->headerBytes[0], 70);
  goTo(*s, 1.0f);
  getBuffer(*s);
  // 70 + 2000 = 2070 -> 2070 (2 past a multiple of 4): value 1000.
  EXPECT_EQ(s->sampleBuffer[0], w.value(1000, 0));
}

// Headers the reader cannot serve end the sequence with a message, never a crash.
TEST_F(ReadSoundTest, UnsupportedFilesAreRefused) {
  struct Case {
    const char* what;
    void (*make)(const char* name);
    const char* message;
  } cases[] = {
      {"float32",
       [](const char* n) {
         SoundWriter w;
         w.wavFormat = 3;
         w.wavBits = 32;
         w.writeWav(n, 0, 100);
       },
       "format 3 with 32 bits per sample; only 16-bit PCM sound is read"},
      {"24-bit PCM",
       [](const char* n) {
         SoundWriter w;
         w.wavBits = 24;
         w.writeWav(n, 0, 100);
       },
       "format 1 with 24 bits per sample"},
      {"text file",
       [](const char* n) {
         std::ofstream(n) << "just some words, no sound here\n";
       },
       "no \"WAVE\" and \"data\" header"},
      {"empty file", [](const char* n) { std::ofstream{n}; }, "no \"WAVE\" and \"data\" header"},
      {"no channels",
       [](const char* n) {
         SoundWriter w;
         w.writeWav(n, 0, 100);
         std::fstream f(n, std::ios::in | std::ios::out | std::ios::binary);
         f.seekp(22);
         f.put(0).put(0);
       },
       ": 0 channels"},
      {"rate 0",
       [](const char* n) {
         SoundWriter w;
         w.writeWav(n, 0, 100);
         std::fstream f(n, std::ios::in | std::ios::out | std::ios::binary);
         f.seekp(24);
         f.put(0).put(0).put(0).put(0);
       },
       "sample rate 0 Hz"},
      {"huge rate",
       [](const char* n) {
         SoundWriter w;
         w.writeWav(n, 0, 100);
         std::fstream f(n, std::ios::in | std::ios::out | std::ios::binary);
         f.seekp(24);
         f.put(0).put(0).put(0).put(0x7f);
       },
       "sample rate 2130706432 Hz"},
      {"byte rate 0",
       [](const char* n) {
         SoundWriter w;
         w.writeWav(n, 0, 100);
         std::fstream f(n, std::ios::in | std::ios::out | std::ios::binary);
         f.seekp(28);
         f.put(0).put(0).put(0).put(0);
       },
       "byte rate 0 disagrees with 1000 Hz x 1 channels x 2 bytes per sample"},
      {"byte rate of another channel count",
       [](const char* n) {
         SoundWriter w;
         w.writeWav(n, 0, 100);
         std::fstream f(n, std::ios::in | std::ios::out | std::ios::binary);
         f.seekp(28);
         f.put(static_cast<char>(0xa0)).put(0x0f);  // 4000: two channels' worth
       },
       "byte rate 4000 disagrees with 1000 Hz x 1 channels x 2 bytes per sample"},
      {"block size",
       [](const char* n) {
         SoundWriter w;
         w.writeWav(n, 0, 100);
         std::fstream f(n, std::ios::in | std::ios::out | std::ios::binary);
         f.seekp(32);
         f.put(4);
       },
       "block size 4 disagrees with 1 channels x 2 bytes per sample"},
      {"no data bytes",
       [](const char* n) {
         SoundWriter w;
         w.writeWav(n, 0, 0);
       },
       "the data chunk holds no sound (0 bytes)"},
      {"no data bytes and a byte rate of 1",  // once taken as 44 s of sound
       [](const char* n) {
         SoundWriter w;
         w.writeWav(n, 0, 0);
         std::fstream f(n, std::ios::in | std::ios::out | std::ios::binary);
         f.seekp(28);
         f.put(1).put(0).put(0).put(0);
       },
       "byte rate 1 disagrees with 1000 Hz x 1 channels x 2 bytes per sample"},
      {"data declared, none held",
       [](const char* n) {
         SoundWriter w;
         w.writeWav(n, 0, 100);
         if (truncate(n, 44) != 0) std::remove(n);
       },
       "the data chunk declares 200 bytes, the file holds none"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // As the first file: no sound at all.
    c.make("x01.wav");
    auto s = openWav("x");
    EXPECT_TRUE(has("Unsupported sound file x01.wav: ")) << log;
    EXPECT_TRUE(has(c.message)) << log;
    EXPECT_TRUE(has("NO SOUND FILES"));
    EXPECT_EQ(rate, 0);
    EXPECT_EQ(s->fileCount, 0);
    EXPECT_EQ(s->files[0], nullptr);
    // After a good file: the sequence ends at the good one.
    SoundWriter good;
    good.writeWav("y01.wav", 0, 100);
    c.make("y02.wav");
    auto s2 = openWav("y");
    EXPECT_EQ(s2->fileCount, 1);
    EXPECT_EQ(rate, 1000);
  }
}

// The data chunk's size is trusted up to what the file holds: a size declared
// beyond the end is cut (with a line naming both), and a chunk after the data
// is never read as sound.
TEST_F(ReadSoundTest, SoundIsTheDataChunkAsFarAsTheFileHoldsIt) {
  SoundWriter w;
  w.signal = SoundWriter::kNoise;
  // 50 frames held, 2 GB declared.
  ASSERT_TRUE(w.writeWav("g01.wav", 0, 50));
  {
    std::fstream f("g01.wav", std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(40);
    f.put(0).put(0).put(0).put(static_cast<char>(0x80));
  }
  auto s = openWav("g");
  ASSERT_EQ(s->fileCount, 1) << log;
  EXPECT_TRUE(has("Sound file g01.wav: the data chunk declares 2147483648 bytes, the file holds "
                  "100; 100 read\n"))
      << log;
  EXPECT_FLOAT_EQ(static_cast<float>(s->fileEnd[0]), 0.05f);  // 50 frames, not 72

  // 100 frames, then a 16-byte chunk of other bytes.
  ASSERT_TRUE(w.writeWav("h01.wav", 0, 100));
  {
    std::ofstream f("h01.wav", std::ios::binary | std::ios::app);
    f.write("LIST\x08\0\0\0INFOabcd", 16);
  }
  s = openWav("h");
  ASSERT_EQ(s->fileCount, 1) << log;
  EXPECT_FLOAT_EQ(static_cast<float>(s->fileEnd[0]), 0.1f);
  EXPECT_EQ(log.find("declares"), std::string::npos);
  goTo(*s, 0.05f);  // 44 + 100 -> byte 146: value 51
  getBuffer(*s);
  for (int i = 0; i < 49; ++i) ASSERT_EQ(s->sampleBuffer[i], w.value(51 + i, 0)) << i;
  for (int i = 49; i < s->bufferSize; ++i) ASSERT_EQ(s->sampleBuffer[i], 0) << i;
}

// A sequence is read at one rate: a numbered file of another rate or channel
// count is refused with a line naming it and both, and the sequence ends
// before it.
TEST_F(ReadSoundTest, AFileOfAnotherRateEndsTheSequence) {
  struct Case {
    int rate2, channels2;
    const char* line;
  } cases[] = {
      {48000, 1, "Unsupported sound file k02.wav: 48000 Hz with 1 channels, the files before it "
                 "4000 Hz with 1 channels\n"},
      {4000, 2, "Unsupported sound file k02.wav: 4000 Hz with 2 channels, the files before it "
                "4000 Hz with 1 channels\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    SoundWriter first;
    first.rate = 4000;
    ASSERT_TRUE(first.writeWav("k01.wav", 0, 8000));
    SoundWriter second;
    second.rate = c.rate2;
    second.channels = c.channels2;
    ASSERT_TRUE(second.writeWav("k02.wav", 0, 8000));
    ASSERT_TRUE(first.writeWav("k03.wav", 0, 8000));
    auto s = openWav("k");
    EXPECT_TRUE(has(c.line)) << log;
    EXPECT_EQ(s->fileCount, 1);
    EXPECT_EQ(rate, 4000);
    EXPECT_EQ(s->soundRate, 4000);
    EXPECT_EQ(chans, 1);
    EXPECT_EQ(s->files[1], nullptr);
    EXPECT_EQ(s->fileStart[1], 1e8);
  }
}

// The sample period of an .MT header is a rounded decimal of 1 / rate; the
// rate it gives is that whole number of Hz, whichever way the period is
// written (truncating 1 / period gives 999 Hz for "0.001" in single precision,
// 95999 Hz for "1.0416667e-05" in double).
TEST_F(ReadSoundTest, AcousondeRateFromItsSamplePeriod) {
  struct Case {
    const char* period;  // text at offset 128
    int rate;            // Hz
  } cases[] = {
      {"0.001", 1000},           {"0.000125", 8000},         {"3.125e-05", 32000},
      {"4e-05", 25000},          {"4.5351474e-05", 22050},   {"2.2675737e-05", 44100},
      {"1.0416667e-05", 96000},  {"1.04166667E-05", 96000}, {"5.2083333e-06", 192000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.period);
    SoundWriter w;
    ASSERT_TRUE(w.writeMT("p00001.MT", 100.0, 0, 100));
    {
      std::fstream f("p00001.MT", std::ios::in | std::ios::out | std::ios::binary);
      f.seekp(128);
      char field[15];
      std::snprintf(field, sizeof field, "%-14s", c.period);
      f.write(field, 14);
    }
    auto s = openMT("p", 1);
    ASSERT_EQ(s->fileCount, 1) << log;
    EXPECT_EQ(rate, c.rate);
    EXPECT_EQ(s->soundRate, c.rate);
  }
}

TEST_F(ReadSoundTest, UnusableAcousondeHeadersAreRefused) {
  SoundWriter w;
  ASSERT_TRUE(w.writeMT("q00001.MT", 100.0, 0, 100));
  ASSERT_TRUE(w.writeMT("q00002.MT", 100.1, 100, 100));
  {
    // Sample period 0 in the second file.
    std::fstream f("q00002.MT", std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(128);
    f.write("0             ", 14);
  }
  std::ofstream("q00003.MT") << "short";
  auto s = openMT("q", 1);
  EXPECT_EQ(s->fileCount, 1);
  EXPECT_TRUE(has("Unsupported sound file q00002.MT: sample period 0 s\n")) << log;
  EXPECT_EQ(rate, 1000);

  auto s2 = openMT("q", 3);
  EXPECT_TRUE(has("Unsupported sound file q00003.MT: shorter than its 512-byte header\n")) << log;
  EXPECT_EQ(rate, 0);
}

// The PAMGuard example recordings: 16-bit PCM files are read sample for sample;
// the float32 file is refused with a message.
TEST_F(ReadSoundTest, RealWavFiles) {
  SKIP_WITHOUT_REALDATA();
  struct Case {
    const char* file;
    int rate;
  } cases[] = {
      {"PAMGuard__Humpback_whale.wav", 4000},
      {"PAMGuard__right_whale_example.wav", 8000},
      {"PAMGuard__southern_right_whale_clip1.wav", 8000},
      {"PAMGuard__dolphin_whistle.wav", 48000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string path = realDataPath(std::string("wav/") + c.file);
    std::ifstream in(path, std::ios::binary);
    ASSERT_TRUE(in.good()) << path;
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The prefix is the path less "01.wav": link the file into place.
    std::remove("r01.wav");
    ASSERT_EQ(symlink(path.c_str(), "r01.wav"), 0);
    auto s = openWav("r");
    ASSERT_EQ(s->fileCount, 1) << log;
    EXPECT_EQ(rate, c.rate);
    EXPECT_EQ(chans, 1);
    EXPECT_EQ(s->headerBytes[0], 44);
    // The header is not sound: the length is the data over the byte rate.
    EXPECT_FLOAT_EQ(static_cast<float>(s->fileEnd[0]), static_cast<float>(bytes.size() - 44) / (2.0f * c.rate));

    goTo(*s, 0.5f);
    getBuffer(*s);
    const long long pos = (44 + c.rate) / 4 * 4 + 2;  // 44 + rate * 0.5 s * 2 bytes
    const size_t dataEnd = bytes.size();
    size_t n = 0;
    for (size_t b = static_cast<size_t>(pos); b + 1 < dataEnd && n < static_cast<size_t>(s->bufferSize); b += 2, ++n) {
      const int16_t v = static_cast<int16_t>(static_cast<uint8_t>(bytes[b]) | (static_cast<uint8_t>(bytes[b + 1]) << 8));
      ASSERT_EQ(s->sampleBuffer[n], v) << n;
    }
    EXPECT_GT(n, 1000u);
    for (size_t i = n; i < static_cast<size_t>(s->bufferSize); ++i) ASSERT_EQ(s->sampleBuffer[i], 0);
  }

  const std::string blue = realDataPath("wav/PAMGuard__Blue_whale.wav");
  std::remove("r01.wav");
  ASSERT_EQ(symlink(blue.c_str(), "r01.wav"), 0);
  auto s = openWav("r");
  EXPECT_EQ(s->fileCount, 0);
  EXPECT_EQ(rate, 0);
  EXPECT_TRUE(has("Unsupported sound file r01.wav: format 3 with 32 bits per sample; only 16-bit PCM sound is read\n"))
      << log;
  EXPECT_TRUE(has("NO SOUND FILES"));
}

}  // namespace

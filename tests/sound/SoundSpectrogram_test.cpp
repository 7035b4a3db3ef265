// Sound view analysis: window and column sizes per sample rate, column levels
// of a known tone against the FFT's log-power scaling, the time window of a
// refresh and of the band energies, the playback copy and the stop/start order
// of a refresh, volume steps, the colour table and a sequence without files.
#include "SessionSettings.h"
#include "ReadSound.h"
#include "RequestOps.h"
#include "SoundSpectrogram.h"
#include "SoundWriter.h"
#include "TempDirTest.h"
#include "Track.h"
#include "Fourier.h"
#include "acouSpeed.h"
#include "Session.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kRate = 8000;           // Hz: windowSize 256, bins 31.25 Hz apart
constexpr double kToneHz = 312.5;     // bin 10; the 128-frame hop is 5 whole periods
constexpr double kAmplitude = 10000;  // 16-bit units
constexpr int kToneBin = 10;

// Log power (FFT_LOG_POWER) of a sine of peak a centred on a bin of an n-point
// Hamming-windowed transform: |X| = a / 2 * sum(window), power / 100000.
double toneLevel(double a, int n) {
  const double windowSum = 0.53836 * n - 0.46164;  // sum of 0.53836 - 0.46164 cos(2 pi i / (n - 1))
  const double mag = a / 2.0 * windowSum;
  return 0.1 * std::log10(mag * mag / 100000.0);
}

// Stand-in audio output that records the calls and what the playback buffer
// held when playback was stopped.
struct PlayerLog {
  std::vector<std::string> calls;
  float* startedBuffer = nullptr;
  int startedLength = -1;
  std::vector<float> atStop;  // first values of the Spectrogram's playBuffer at stop time
  float* watched = nullptr;
  bool sounding = false;  // what the player answers when asked whether it plays
};
PlayerLog* gLog = nullptr;
playSound* fakePlayer() {
  return reinterpret_cast<playSound*>(gLog);
}

class SpectrogramTest : public TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    gLog = &log_;
    audioOutputOps.open = [](int rate) {
      gLog->calls.push_back("open " + std::to_string(rate));
      return fakePlayer();
    };
    audioOutputOps.stop = [](playSound*) {
      gLog->calls.push_back("stop");
      if (gLog->watched != nullptr) gLog->atStop.assign(gLog->watched, gLog->watched + 8);
    };
    audioOutputOps.start = [](playSound*, float* buffer, int length) {
      gLog->calls.push_back("start");
      gLog->startedBuffer = buffer;
      gLog->startedLength = length;
    };
    audioOutputOps.playing = [](playSound*) { return gLog->sounding; };
  }
  void TearDown() override {
    audioOutputOps = AudioOutputOps();
    gLog = nullptr;
    TempDirTest::TearDown();
  }

  // A one-file WAV sequence "snd01.wav" of the tone, seconds long, at rate.
  void writeToneWav(int rate = kRate, double seconds = 30.0) {
    SoundWriter w;
    w.rate = rate;
    w.signal = SoundWriter::kTone;
    w.toneHz = kToneHz;
    w.amplitude = kAmplitude;
    ASSERT_TRUE(w.writeWavSequence("snd", {w.wavFramesFor(seconds)}));
  }
  // A one-file WAV sequence "snd01.wav" of noise, 30 s at kRate.
  void writeNoiseWav() {
    SoundWriter w;
    w.rate = kRate;
    w.signal = SoundWriter::kNoise;
    w.amplitude = 3000;
    ASSERT_TRUE(w.writeWavSequence("snd", {w.wavFramesFor(30.0)}));
  }
  std::unique_ptr<Spectrogram> make(const char* prefix = "snd", int firstNumber = 0) {
    StreamCapture cap(2);
    std::unique_ptr<Spectrogram> s(new Spectrogram(prefix, 24.0f, 40, &gui.sound, &gui.record, firstNumber));
    text = cap.finish();
    return s;
  }
  void refresh(Spectrogram& s, float t) {
    StreamCapture cap(2);
    s.updateAll(t);
    text = cap.finish();
  }
  void energy(Spectrogram& s, float t, float* e) {
    StreamCapture cap(2);
    s.getEnergy(t, e);
    text = cap.finish();
  }
  bool has(const std::string& what) const { return text.find(what) != std::string::npos; }

  SessionSettings gui;
  PlayerLog log_;
  std::string text;
};

TEST_F(SpectrogramTest, WindowAndColumnSizesFollowTheSampleRate) {
  struct Case {
    int rate;
    float window;
    float timeStep;  // s
    int columns;
    const char* stepText;  // timeStep as the start-up report writes it
  };
  const Case cases[] = {
      {96000, 4096, 0.21333f, 1125, "0.213333"}, {48000, 2048, 0.21333f, 1125, "0.213333"},
      {44100, 2048, 0.23220f, 1033, "0.2322"},   {32000, 1024, 0.16f, 1500, "0.16"},
      {8000, 256, 0.16f, 1500, "0.16"},          {1000, 32, 0.16f, 1500, "0.16"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rate);
    SessionSettings fresh;
    gui = fresh;
    writeToneWav(c.rate, 0.2);
    auto s = make();
    EXPECT_EQ(s->soundRate, c.rate);
    EXPECT_EQ(s->windowSize, c.window);
    EXPECT_NEAR(s->timeStep, c.timeStep, 1e-4);
    EXPECT_EQ(s->columnCount, c.columns);
    EXPECT_EQ(s->rowCount, 1800);
    EXPECT_FLOAT_EQ(s->gain, 1.0f);
    EXPECT_TRUE(gui.sound.hasSound);
    EXPECT_TRUE(has("SOUND FILE snd\n"));
    EXPECT_TRUE(has("ACOUSTIC SAMPLE RATE  " + std::to_string(c.rate) + "\n"));
    const std::string report = "Fourier window " + std::to_string(static_cast<int>(c.window)) +
                               "\nSample rate    " + std::to_string(c.rate) + "\nTime Step      " +
                               c.stepText + "\nnColumns       " + std::to_string(c.columns) + "\n";
    EXPECT_TRUE(has(report)) << text;
    // The player is opened at the sound's rate, or at a whole multiple of a
    // rate below 8000 Hz (each value then played that many times).
    ASSERT_FALSE(log_.calls.empty());
    EXPECT_EQ(log_.calls.back(), "open " + std::to_string(c.rate < 8000 ? 8000 : c.rate));
    EXPECT_EQ(s->playRepeat, c.rate < 8000 ? 8000 / c.rate : 1);
    // A speed value per 10 columns fits the band-energy table.
    EXPECT_LE(s->columnCount / 10, kSpectBandGroups);
  }
}

TEST_F(SpectrogramTest, MissingSoundFilesLeaveAnEmptyView) {
  auto s = make("nothing_here");
  EXPECT_TRUE(has("NO SOUND FILES:- check drive and config file\n"));
  EXPECT_TRUE(has("ACOUSTIC SAMPLE RATE  0\n"));
  EXPECT_FALSE(gui.sound.hasSound);
  EXPECT_EQ(s->soundRate, 0);
  EXPECT_EQ(s->columnCount, 0);
  EXPECT_EQ(s->windowSize, 32.0f);
  EXPECT_EQ(s->timeStep, 0.0f);
  // Every operation still runs and changes nothing it has not got.
  refresh(*s, 5.0f);
  float e[4] = {9, 9, 9, 9};
  energy(*s, 5.0f, e);
  for (float v : e) EXPECT_EQ(v, 0.0f);
  acouSpeed speeds;
  speeds.speed[0] = 7.0f;
  s->calcSpeed(&speeds);
  EXPECT_EQ(speeds.speed[0], 7.0f);
  s->updateOneSlice();
  EXPECT_EQ(s->ringCursor, 0);
}

TEST_F(SpectrogramTest, ColourTableAndIndex) {
  writeToneWav(kRate, 0.2);
  auto s = make();
  struct Entry {
    int i, r, g, b;
  };
  const Entry entries[] = {{0, 0, 0, 0},      {99, 0, 0, 84},       {100, 0, 0, 85},
                           {150, 0, 64, 43},  {199, 0, 126, 1},     {250, 127, 64, 0},
                           {350, 255, 127, 0}, {450, 255, 255, 127}, {599, 255, 255, 255}};
  for (const Entry& e : entries) {
    SCOPED_TRACE(e.i);
    EXPECT_EQ(s->clut[e.i][0], e.r);
    EXPECT_EQ(s->clut[e.i][1], e.g);
    EXPECT_EQ(s->clut[e.i][2], e.b);
  }
  struct Index {
    float value, brightness;
    int index;
  };
  const Index idx[] = {{0.3f, 1.0f, 120}, {0.3f, 0.5f, 60},  {-0.2f, 1.0f, 0},
                       {1.5f, 1.0f, 599}, {1.4f, 1.0f, 560}, {-INFINITY, 1.0f, 0},
                       {NAN, 1.0f, 0},    {5.0f, 1.0f, 599}};
  for (const Index& c : idx) EXPECT_EQ(Spectrogram::colourIndex(c.value, c.brightness), c.index) << c.value;
  EXPECT_STREQ(s->labels[0], "10 s");
  EXPECT_STREQ(s->labels[4], "20 KHz");
}

// A tone centred on bin 10 shows in every column at the level the FFT's
// scaling gives for its amplitude times the gain: 1 for WAV, 20 for .MT in a
// refresh, 1 in the band-energy pass whatever the sound.
TEST_F(SpectrogramTest, ToneLandsInItsBinAtItsLevel) {
  struct Case {
    const char* name;
    bool acousonde;
    float refreshGain;
  };
  const Case cases[] = {{"wav", false, 1.0f}, {"mt", true, 20.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SessionSettings fresh;
    gui = fresh;
    SoundWriter w;
    w.rate = kRate;
    w.signal = SoundWriter::kTone;
    w.toneHz = kToneHz;
    w.amplitude = kAmplitude;
    std::unique_ptr<Spectrogram> s;
    if (c.acousonde) {
      const double tagOn = 10 * 3600.0;  // s of the day
      ASSERT_TRUE(w.writeMTSequence("mt", 7, tagOn, {30L * kRate}));
      gui.record.tagType = TAG_ACOUSONDE;
      gui.record.tagOnSec = static_cast<float>(tagOn);
      s = make("mt", 7);
    } else {
      ASSERT_TRUE(w.writeWavSequence("wav", {w.wavFramesFor(30.0)}));
      s = make("wav");
    }
    ASSERT_EQ(s->soundRate, kRate);
    EXPECT_FLOAT_EQ(s->gain, c.refreshGain);
    const int n = static_cast<int>(s->windowSize);
    ASSERT_EQ(n, 256);

    refresh(*s, 2.0f);
    const double level = toneLevel(kAmplitude * c.refreshGain, n);
    for (int col : {0, 1, 500, 1000, 1499}) {
      SCOPED_TRACE(col);
      const float* v = s->columns[col];
      EXPECT_NEAR(v[kToneBin], level, 2e-3);
      // The tone's bin is the highest of the transform; far bins lie > 35 dB lower.
      for (int k = 0; k < n / 2; ++k) {
        if (k != kToneBin) {
          EXPECT_LT(v[k], v[kToneBin]) << k;
        }
      }
      EXPECT_LT(v[60], level - 0.35);
      // Rows a 256-point transform cannot give stay 0.
      EXPECT_EQ(v[256], 0.0f);
      EXPECT_EQ(v[1800], 0.0f);
    }
    float e[4];
    energy(*s, 2.3f, e);
    EXPECT_NEAR(s->columns[3][kToneBin], toneLevel(kAmplitude, n), 2e-3);
  }
}

// The frequency zoom limits the rows a refresh rewrites; rows above keep what
// they held.
TEST_F(SpectrogramTest, FrequencyZoomLimitsTheRowsOfARefresh) {
  SoundWriter w;
  w.rate = 96000;
  w.signal = SoundWriter::kNoise;
  w.amplitude = 8000;
  ASSERT_TRUE(w.writeWavSequence("snd", {w.wavFramesFor(1.0)}));
  auto s = make();
  ASSERT_EQ(s->windowSize, 4096.0f);
  struct Case {
    float zoom;
    int lastRow;
  };
  for (const Case& c : {Case{0.25f, 450}, Case{0.5f, 900}, Case{1.0f, 1800}}) {
    SCOPED_TRACE(c.zoom);
    for (int k = 0; k <= 1800; ++k) s->columns[0][k] = 42.0f;
    gui.sound.spectFreqZoom = c.zoom;
    refresh(*s, 0.0f);
    EXPECT_NE(s->columns[0][c.lastRow], 42.0f);
    if (c.lastRow < 1800) {
      EXPECT_EQ(s->columns[0][c.lastRow + 1], 42.0f);
    }
  }
}

// Rows above bin N / 2 (half the sample rate) mirror those below it: no
// refresh or energy sum writes them, and the panel shows rows 0 ... N / 2
// only, labelled up to half the rate. The 4 kHz humpback recording shows the
// fault: its rows 65 ... 127 were copies of rows 63 ... 1.
TEST_F(SpectrogramTest, RowsStopAtHalfTheSampleRate) {
  struct Case {
    const char* what;
    int rate;
    const char* realFile;  // under the real-data folder, or null: a noise file
  } cases[] = {
      {"4 kHz noise", 4000, nullptr},
      {"8 kHz noise", 8000, nullptr},
      {"48 kHz noise", 48000, nullptr},
      {"humpback, 4 kHz", 4000, "wav/PAMGuard__Humpback_whale.wav"},
      {"right whale, 8 kHz", 8000, "wav/PAMGuard__right_whale_example.wav"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::remove("snd01.wav");
    if (c.realFile != nullptr) {
      if (!realDataPresent()) continue;  // the synthetic cases show the same
      ASSERT_EQ(symlink(realDataPath(c.realFile).c_str(), "snd01.wav"), 0);
    } else {
      SoundWriter w;
      w.rate = c.rate;
      w.signal = SoundWriter::kNoise;
      w.amplitude = 3000;
      ASSERT_TRUE(w.writeWavSequence("snd", {w.wavFramesFor(2.0)}));
    }
    auto s = make();
    ASSERT_EQ(s->soundRate, c.rate);
    const int half = static_cast<int>(s->windowSize) / 2;  // the row at half the rate
    EXPECT_EQ(s->usefulRows(), std::min(half + 1, 1800));
    gui.sound.spectFreqZoom = 0.5f;  // 900 rows asked for
    EXPECT_EQ(s->panelRows(0.5f), std::min(half + 1, 900));
    EXPECT_FLOAT_EQ(s->panelTopHz(0.5f), std::min(c.rate / 2.0f, 900.0f * c.rate / s->windowSize));
    for (int pass = 0; pass < 2; ++pass) {
      for (int c2 = 0; c2 < s->columnCount; ++c2)
        for (int k = 0; k < kSpectColumnFloats; ++k) s->columns[c2][k] = 42.0f;
      float e[4];
      if (pass == 0) refresh(*s, 0.0f); else energy(*s, 0.5f, e);
      const int asked = pass == 0 ? 900 : 1800;
      for (int k = 0; k <= std::min(half, asked); ++k) ASSERT_NE(s->columns[1][k], 42.0f) << k;
      for (int k = half + 1; k < kSpectColumnFloats; ++k) ASSERT_EQ(s->columns[1][k], 42.0f) << k;
    }
  }
}

// The two kHz labels: the largest 1, 2 or 5 x a power of ten at or below
// the top of the panel, and half of it.
TEST(SpectrogramLabels, FrequencyLabelsFollowTheTopOfThePanel) {
  struct Case {
    float topHz;
    float low, high;  // kHz
  } cases[] = {
      {2000.0f, 1.0f, 2.0f},       // 4 kHz file
      {4000.0f, 1.0f, 2.0f},       // 8 kHz file
      {10546.875f, 5.0f, 10.0f},   // 96 kHz at zoom 0.25: "5 KHz", "10 KHz"
      {21093.75f, 10.0f, 20.0f},   // 96 kHz at zoom 0.5: "10 KHz", "20 KHz"
      {42187.5f, 10.0f, 20.0f},    // 96 kHz, every row
      {500.0f, 0.25f, 0.5f},       // 1 kHz file
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.topHz);
    float kHz[2] = {-1.0f, -1.0f};
    ASSERT_TRUE(Spectrogram::frequencyLabels(c.topHz, kHz));
    EXPECT_FLOAT_EQ(kHz[0], c.low);
    EXPECT_FLOAT_EQ(kHz[1], c.high);
  }
  float kHz[2];
  EXPECT_FALSE(Spectrogram::frequencyLabels(0.0f, kHz));
  EXPECT_FALSE(Spectrogram::frequencyLabels(NAN, kHz));
}

// Sound below 8000 Hz is played on a stream of a whole multiple of its rate
// with each value repeated: at its own speed, under either "Sound" choice.
TEST_F(SpectrogramTest, LowRateSoundIsPlayedAtItsOwnSpeed) {
  writeToneWav(4000, 30.0);
  auto s = make();
  ASSERT_EQ(log_.calls, (std::vector<std::string>{"open 8000"}));
  ASSERT_EQ(s->playRepeat, 2);
  for (int ratio : {1, 2}) {
    SCOPED_TRACE(ratio);
    gui.sound.soundRatio = ratio;
    refresh(*s, 2.0f);
    EXPECT_EQ(log_.startedLength, 2 * s->sound->halfSize);
    for (int k = 0; k < 400; ++k) {
      const float v = s->sound->sampleBuffer[ratio * k] * 8.0f / 32768.0f;
      ASSERT_FLOAT_EQ(s->playBuffer[2 * k], v) << k;
      ASSERT_FLOAT_EQ(s->playBuffer[2 * k + 1], v) << k;
    }
  }
  EXPECT_EQ(Spectrogram::playbackRepeat(96000), 1);
  EXPECT_EQ(Spectrogram::playbackRepeat(8000), 1);
  EXPECT_EQ(Spectrogram::playbackRepeat(5000), 2);  // a stream of 10000 Hz
  EXPECT_EQ(Spectrogram::playbackRepeat(3000), 3);
  EXPECT_EQ(Spectrogram::playbackRepeat(0), 1);
}

// A refresh covers the sound from its time on; getEnergy from 0.3 s before.
// The file ends at 30 s, after which the reader gives silence (-inf rows).
TEST_F(SpectrogramTest, ColumnsCoverTheTimeWindow) {
  writeToneWav();
  auto s = make();
  const int n = static_cast<int>(s->windowSize);
  const double level = toneLevel(kAmplitude, n);
  struct Case {
    bool energyPass;
    float t;          // s after tag-on
    int firstSilent;  // first column past the file end: (30 s - start) * 8000 / 128
  };
  const Case cases[] = {{false, 20.0f, 625}, {false, 10.0f, 1250}, {true, 20.3f, 625}, {true, 10.3f, 1250}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.t);
    if (c.energyPass) {
      float e[4];
      energy(*s, c.t, e);
    } else {
      refresh(*s, c.t);
    }
    EXPECT_NEAR(s->columns[c.firstSilent - 3][kToneBin], level, 2e-3);
    EXPECT_TRUE(std::isinf(s->columns[c.firstSilent][kToneBin]));
    EXPECT_TRUE(std::isinf(s->columns[s->columnCount - 1][kToneBin]));
  }
}

// Band energies: getEnergy sums 0.1 x bins 8 ... 15 and 5 ... 9 of the first
// 16 columns; calcSpeed sums bins 8 ... 15 per 10 columns. The reference
// columns are transforms of the reader's own samples, window by window.
TEST_F(SpectrogramTest, BandEnergiesOfTheFirstColumns) {
  writeNoiseWav();
  auto s = make();
  const int n = static_cast<int>(s->windowSize);
  float e[4] = {9, 9, 9, 9};
  energy(*s, 4.0f, e);

  CFourier fft(n);
  std::vector<float> in(n), out(n);
  auto reference = [&](int c) {
    for (int i = 0; i < n; ++i) in[i] = s->sound->sampleBuffer[c * n / 2 + i];
    fft.ComplexFFT(in.data(), n, n - 1, out.data(), FFT_LOG_POWER);
    return out;
  };
  double e0 = 0, e1 = 0;
  std::vector<double> groups(3, 0.0);
  for (int c = 0; c < 30; ++c) {
    const std::vector<float> col = reference(c);
    for (int k = 8; k <= 15; ++k) {
      if (c < 16) e0 += 0.1 * col[k];
      groups[c / 10] += 0.1 * col[k];
    }
    if (c < 16) {
      for (int k = 5; k <= 9; ++k) e1 += 0.1 * col[k];
    }
  }
  EXPECT_NEAR(e[0], e0, 1e-3 * std::fabs(e0));
  EXPECT_NEAR(e[1], e1, 1e-3 * std::fabs(e1));
  EXPECT_FLOAT_EQ(e[2], e[0] + e[1]);
  EXPECT_EQ(e[3], 0.0f);
  char line[80];
  std::snprintf(line, sizeof line, "SOUND ENER  %g %g\n", e[0], e[1]);
  EXPECT_TRUE(has(line)) << text;

  acouSpeed speeds;
  s->calcSpeed(&speeds);
  for (int g = 0; g < 3; ++g) EXPECT_NEAR(s->bandEnergy[g], groups[g], 1e-3 * std::fabs(groups[g])) << g;
  // 1500 columns: 150 groups, the rest of the table 0.
  EXPECT_NE(s->bandEnergy[149], 0.0f);
  EXPECT_EQ(s->bandEnergy[150], 0.0f);
}

// Past the end of the sound (a 30-s file) the windows are silent: no energy
// and no speed value leaves the view as -inf. A group of ten columns that
// reaches the silence has no speed value; getEnergy over silence says so.
TEST_F(SpectrogramTest, SilenceGivesNoValueInsteadOfMinusInfinity) {
  writeNoiseWav();
  auto s = make();
  ASSERT_EQ(s->columnCount, 1500);
  struct Case {
    float t;         // s after tag-on of the refresh
    int firstSilent; // first group of ten columns that reaches past 30 s
  };
  for (const Case& c : {Case{20.0f, 62}, Case{0.0f, 150}, Case{45.0f, 0}}) {
    SCOPED_TRACE(c.t);
    refresh(*s, c.t);
    acouSpeed speeds;
    speeds.coefB = 1.0f;
    StreamCapture cap(2);
    s->calcSpeed(&speeds);
    const std::string text = cap.finish();
    for (int g = 0; g < 150; ++g) {
      ASSERT_TRUE(std::isfinite(s->bandEnergy[g])) << g;
      ASSERT_TRUE(std::isfinite(speeds.speed[g])) << g;
      ASSERT_EQ(speeds.hasValue(g), g < c.firstSilent) << g;
      if (g >= c.firstSilent) {
        ASSERT_EQ(speeds.speed[g], kNoSoundSpeed) << g;
        ASSERT_EQ(s->bandEnergy[g], 0.0f) << g;
      }
    }
    EXPECT_EQ(text.find("inf"), std::string::npos) << text;
    if (c.firstSilent < 150) {
      EXPECT_NE(text.find("CcalcSpeed " + std::to_string((c.firstSilent + 2) / 3 * 3) + " no sound\n"),
                std::string::npos);
    }
  }

  // Band energies: sound at 10 s, silence from 30 s on (the first 16 columns
  // from 29.8 s reach past the end).
  struct EnergyCase {
    float t;
    bool sound;
  };
  for (const EnergyCase& c : {EnergyCase{10.0f, true}, EnergyCase{30.1f, false}, EnergyCase{60.0f, false}}) {
    SCOPED_TRACE(c.t);
    float e[4] = {9, 9, 9, 9};
    StreamCapture cap(2);
    EXPECT_EQ(s->getEnergy(c.t, e), c.sound);
    const std::string text = cap.finish();
    for (float v : e) EXPECT_TRUE(std::isfinite(v));
    if (!c.sound) {
      for (float v : e) EXPECT_EQ(v, 0.0f);
      EXPECT_NE(text.find("SOUND ENER  no sound at "), std::string::npos) << text;
    }
    EXPECT_EQ(text.find("inf"), std::string::npos) << text;
  }
}

// A refresh stops playback before it rewrites the playback copy, then starts
// it again on the copy: halfSize values, every soundRatio-th sample, scaled by
// gain x 8 / 32768. Volume steps change the gain from the next refresh on.
TEST_F(SpectrogramTest, RefreshRestartsPlaybackOfTheScaledCopy) {
  writeToneWav();
  auto s = make();
  log_.watched = s->playBuffer;
  refresh(*s, 2.0f);
  ASSERT_EQ(log_.calls, (std::vector<std::string>{"open 8000", "stop", "start"}));
  EXPECT_EQ(log_.startedBuffer, s->playBuffer);
  EXPECT_EQ(log_.startedLength, s->sound->halfSize);
  EXPECT_EQ(s->sound->halfSize, kRate * 25 * 2);  // 50 s of playback at the sound's rate
  const std::vector<float> first(s->playBuffer, s->playBuffer + 8);
  for (int k = 0; k < 200; ++k)
    ASSERT_FLOAT_EQ(s->playBuffer[k], s->sound->sampleBuffer[k] * 8.0f / 32768.0f) << k;

  // Second refresh, half speed copy, louder: at stop the copy is still the
  // first one.
  gui.sound.soundRatio = 2;
  {
    StreamCapture cap(2);
    s->changeVolume(1.0f);
    text = cap.finish();
  }
  EXPECT_EQ(text, "VOLUME 2\n");
  refresh(*s, 7.3f);
  EXPECT_EQ(log_.atStop, first);
  for (int k = 0; k < 200; ++k)
    ASSERT_FLOAT_EQ(s->playBuffer[k], s->sound->sampleBuffer[2 * k] * 2.0f * 8.0f / 32768.0f) << k;
  // Twice the amplitude: four times the power, +0.1 log10(4) in every column.
  EXPECT_NEAR(s->columns[10][kToneBin], toneLevel(2 * kAmplitude, 256), 2e-3);
  EXPECT_EQ(s->ringCursor, 0);
}

TEST_F(SpectrogramTest, VolumeSteps) {
  writeToneWav(kRate, 0.2);
  auto s = make();
  struct Step {
    float v, gainAfter;
  };
  const Step steps[] = {{1, 2}, {1, 4}, {-1, 2}, {0, 2}, {-3, 0.5f}, {3, 2}};
  for (const Step& st : steps) {
    StreamCapture cap(2);
    s->changeVolume(st.v);
    cap.finish();
    EXPECT_FLOAT_EQ(s->gain, st.gainAfter) << st.v;
  }
}

// A long run of one volume key stops at 1024 or 1/1024, from which the other
// key brings the sound back (never an infinite or zero gain).
TEST_F(SpectrogramTest, VolumeStaysWithinReach) {
  writeToneWav(kRate, 0.2);
  auto s = make();
  StreamCapture cap(2);
  for (int i = 0; i < 300; ++i) s->changeVolume(1.0f);
  EXPECT_FLOAT_EQ(s->gain, 1024.0f);
  s->changeVolume(-1.0f);
  EXPECT_FLOAT_EQ(s->gain, 512.0f);
  for (int i = 0; i < 300; ++i) s->changeVolume(-1.0f);
  EXPECT_FLOAT_EQ(s->gain, 1.0f / 1024.0f);
  s->changeVolume(1.0f);
  EXPECT_FLOAT_EQ(s->gain, 2.0f / 1024.0f);
  cap.finish();
}

// The cursor operations reach the sound view through the request table: the
// volume keys and a refresh with its speed values.
TEST_F(SpectrogramTest, RequestsReachTheSoundView) {
  writeToneWav();
  Session wp(&gui);
  // Without a sound view the requests do nothing.
  requestOps.spectrogramUpdateAll(wp, 2.0f);
  requestOps.spectrogramCalcSpeed(wp);
  requestOps.changeVolume(wp, 1.0f);
  EXPECT_FALSE(wp.soundPlaying());

  wp.sound.setSpectrogram(make().release());
  // Whether sound plays is the player's answer (the frame loop asks it).
  log_.sounding = true;
  EXPECT_TRUE(wp.soundPlaying());
  log_.sounding = false;
  EXPECT_FALSE(wp.soundPlaying());
  StreamCapture cap(2);
  wp.volume(1.0f);
  text = cap.finish();
  EXPECT_EQ(text, "VOLUME 2\nCHNG 1\n");
  requestOps.spectrogramUpdateAll(wp, 2.0f);
  EXPECT_EQ(log_.calls.back(), "start");
  EXPECT_NEAR(wp.sound.spectrogram()->columns[0][kToneBin], toneLevel(2 * kAmplitude, 256), 2e-3);
  requestOps.spectrogramCalcSpeed(wp);  // no track: band energies only
  EXPECT_NE(wp.sound.spectrogram()->bandEnergy[0], 0.0f);
}

}  // namespace

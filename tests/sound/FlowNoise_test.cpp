// Flow-noise speed and the sound procedures: the speed law and the lunge
// filter of the speed record, the spectrogram's speed values, the speed
// calibration step, the lunge search step (with a loud-to-quiet sound
// sequence), the speed-from-sound pass and its file, and the refusals without
// sound or without a writable file.
#include "Fixes.h"
#include "SessionSettings.h"
#include "SoundSpectrogram.h"
#include "SoundWriter.h"
#include "TempDirTest.h"
#include "Track.h"
#include "TrackFiles.h"
#include "acouSpeed.h"
#include "Session.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int kRate = 8000;  // Hz: windowSize 256, 1500 columns per 24 s, timeStep 0.16 s

// Marks the values at `indices` as having no sound under them (their console
// lines are not wanted).
void markNoSound(acouSpeed& a, const std::vector<int>& indices) {
  StreamCapture quiet(2);
  for (int i : indices) a.setNoSound(i);
}

// The lunge step's console line "LUNGE <max> <time>" (not "LUNGE A"/"LUNGE B").
bool hasLungeEcho(const std::string& text) {
  for (size_t at = text.find("LUNGE "); at != std::string::npos; at = text.find("LUNGE ", at + 1)) {
    const char next = at + 6 < text.size() ? text[at + 6] : ' ';
    if (next != 'A' && next != 'B') return true;
  }
  return false;
}

// Indices first ... end - 1.
std::vector<int> indexRange(int first, int end) {
  std::vector<int> v;
  for (int i = first; i < end; ++i) v.push_back(i);
  return v;
}

acouSpeed defaultLaw() {
  acouSpeed a;
  a.coefA = -0.0394f;
  a.coefB = 0.9928f;
  a.coefC = -2.384f;
  return a;
}

// ---- the speed record ----

TEST(AcouSpeed, SpeedLawStoresAndEchoesEveryThirdValue) {
  acouSpeed a = defaultLaw();
  const struct {
    int i;
    float e, speed;
    bool echoed;
  } cases[] = {
      {0, 10.0f, 3.604f, true},    // -3.94 + 9.928 - 2.384
      {1, 0.0f, -2.384f, false},   // negative speeds are stored as computed
      {3, 5.0f, -0.985f + 4.964f - 2.384f, true},
      {1199, 10.0f, 3.604f, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.i);
    StreamCapture cap(2);
    a.calcSpeed(c.i, c.e);
    const std::string text = cap.finish();
    EXPECT_NEAR(a.speed[c.i], c.speed, 1e-4);
    char line[80];
    std::snprintf(line, sizeof line, "CcalcSpeed %d %g %g\n", c.i, c.e, a.speed[c.i]);
    EXPECT_EQ(text, c.echoed ? std::string(line) : std::string());
  }
  // Indices outside the record are not written.
  StreamCapture cap(2);
  a.calcSpeed(-1, 10.0f);
  a.calcSpeed(kAcouSpeedCount, 10.0f);
  cap.finish();
}

// A value with no sound under it (an energy of -inf from a silent window, or
// marked directly) has no speed: the no-value marker, never -inf or NaN.
TEST(AcouSpeed, ValuesWithoutSoundHaveNoSpeed) {
  acouSpeed a = defaultLaw();
  StreamCapture cap(2);
  a.calcSpeed(4, -INFINITY);
  a.calcSpeed(5, NAN);
  a.setNoSound(6);
  a.calcSpeed(7, 10.0f);
  const std::string text = cap.finish();
  for (int i : {4, 5, 6}) {
    SCOPED_TRACE(i);
    EXPECT_FALSE(a.hasValue(i));
    EXPECT_TRUE(a.noSound[i]);
    EXPECT_EQ(a.speed[i], kNoSoundSpeed);
  }
  EXPECT_EQ(text, "CcalcSpeed 6 no sound\n");
  EXPECT_TRUE(a.hasValue(7));
  // A value computed again from sound has a speed again.
  StreamCapture again(2);
  a.calcSpeed(4, 10.0f);
  again.finish();
  EXPECT_TRUE(a.hasValue(4));
  EXPECT_NEAR(a.speed[4], 3.604f, 1e-4);
  EXPECT_FALSE(a.hasValue(-1));
  EXPECT_FALSE(a.hasValue(kAcouSpeedCount));
}

TEST(AcouSpeed, LungeFilterFindsTheFirstStrongestDrop) {
  struct Case {
    const char* what;
    std::vector<std::pair<int, float>> values;  // position, m/s; the rest constant
    float base;
    float max;      // m/s
    int at;         // best position
    const char* tail;  // console text after "MAX  <max> "
    std::vector<int> silent = {};  // values without sound under them
  };
  const Case cases[] = {
      {"constant", {}, 1.5f, 0.0f, 0, ""},
      {"spike", {{10, 2.0f}}, 0.0f, 2.0f, 10, "LUNGE A\n"},
      {"weak spike", {{20, 1.0f}}, 0.0f, 1.0f, 20, "LUNGE B\n"},
      {"small spike", {{20, 0.7f}}, 0.0f, 0.7f, 20, ""},
      {"equal spikes: first wins", {{10, 2.0f}, {60, 2.0f}}, 0.0f, 2.0f, 10, "LUNGE A\n"},
      {"past the 120 values read", {{150, 9.0f}}, 0.0f, 0.0f, 0, ""},
      {"dip only", {{30, -2.0f}}, 0.0f, 2.0f / 36.0f, 0, ""},
      {"silent values pass over their windows",
       {{10, 2.0f}, {70, -INFINITY}, {119, -INFINITY}}, 0.0f, 2.0f, 10, "LUNGE A\n"},
      // Taken as values, the no-value markers (-0.1) after 40 would make a
      // drop of 1.1 there ("LUNGE B"); without sound every window over them
      // is passed over.
      {"values without sound are no values", {{40, 1.0f}}, 0.0f, 0.0f, 0, "", indexRange(41, 77)},
      {"no sound at all", {}, 1.0f, 0.0f, 0, "", indexRange(0, kAcouSpeedCount)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    acouSpeed a;
    a.timeStep = 0.21333f;
    for (float& v : a.speed) v = c.base;
    for (const auto& pv : c.values) a.speed[pv.first] = pv.second;
    markNoSound(a, c.silent);
    float tLunge = -1.0f;
    StreamCapture cap(2);
    const float max = a.filter(100.0f, tLunge);
    const std::string text = cap.finish();
    EXPECT_NEAR(max, c.max, 1e-5);
    EXPECT_FLOAT_EQ(tLunge, 100.0f + static_cast<float>(c.at) * 0.21333f);
    char expect[160];
    std::snprintf(expect, sizeof expect, "Filter Wid : Time Step37 0.21333\nFILTER TIME  %g: MAX  %g %s",
                  tLunge, max, c.tail);
    EXPECT_EQ(text, expect);
  }
}

TEST(AcouSpeed, LungeFilterWithoutAUsableTimeStepFindsNothing) {
  for (float step : {0.0f, -1.0f, 5.0f, 0.05f}) {  // widths 0, 0, 1 and 160 values
    SCOPED_TRACE(step);
    acouSpeed a;
    a.timeStep = step;
    a.speed[10] = 5.0f;
    float tLunge = -1.0f;
    StreamCapture cap(2);
    EXPECT_EQ(a.filter(7.0f, tLunge), 0.0f);
    cap.finish();
    EXPECT_EQ(tLunge, 7.0f);
  }
}

TEST_F(TempDirTest, LungeRecordSearchesMaximumThenMinimumAfterIt) {
  const struct {
    std::vector<std::pair<int, float>> values;
    int m;
    float max, min;
    std::vector<int> silent = {};  // values without sound under them
  } cases[] = {
      {{{5, 3.0f}, {12, 0.5f}, {25, -1.0f}}, 5, 3.0f, 0.5f},     // 25 is past m + 19
      {{{20, 3.0f}, {30, -1.0f}, {31, -5.0f}}, 20, 3.0f, -1.0f}, // stops after value 30
      {{{45, 3.0f}, {46, -4.0f}}, 45, 3.0f, 3.0f},               // only the value at m
      {{{1, 9.0f}, {60, 9.0f}, {7, 2.0f}}, 7, 2.0f, 1.0f},       // 1 and 60 are not searched
      // Values without sound are neither the maximum nor the minimum.
      {{{5, 3.0f}, {12, 0.5f}, {9, 8.0f}}, 5, 3.0f, 0.5f, {9, 10}},
      // No value with sound: the no-value marker at value 2.
      {{}, 2, kNoSoundSpeed, kNoSoundSpeed, indexRange(0, kAcouSpeedCount)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.m);
    acouSpeed a;
    for (float& v : a.speed) v = 1.0f;
    for (const auto& pv : c.values) a.speed[pv.first] = pv.second;
    markNoSound(a, c.silent);
    FILE* f = std::fopen("rec.txt", "w");
    ASSERT_NE(f, nullptr);
    StreamCapture cap(2);
    EXPECT_EQ(a.recordLunge(f, true), c.m);
    EXPECT_EQ(a.recordLunge(f, false), c.m);  // without log the stream gets nothing
    a.recordLunge(nullptr, true);
    const std::string text = cap.finish();
    std::fclose(f);
    char line[120];
    std::snprintf(line, sizeof line, "\t%3.2f \t%3.2f \t%3.2f", c.max, c.min, c.max - c.min);
    EXPECT_EQ(readFile("rec.txt"), line);
    std::snprintf(line, sizeof line, "REC LUNGE   %g %g %g\n", c.max, c.min, c.max - c.min);
    EXPECT_NE(text.find(line), std::string::npos) << text;
  }
}

// ---- procedures on a data set with sound ----

class FlowNoiseTest : public TempDirTest {
 public:
  void SetUp() override {
    TempDirTest::SetUp();
    gui_.record.secPerSample = 0.2f;  // 5 samples per s
    gui_.record.tagOnHours = 10.0f;
  }
  void TearDown() override {
    wp_.closeCalibFile();
    TempDirTest::TearDown();
  }

  // Noise sound files "snd01.wav" ... of the given seconds and amplitudes.
  void writeSound(const std::vector<std::pair<double, double>>& secondsAndAmplitude) {
    SoundWriter w;
    w.rate = kRate;
    w.signal = SoundWriter::kNoise;
    long long first = 0;
    int number = 1;
    for (const auto& sa : secondsAndAmplitude) {
      w.amplitude = sa.second;
      char name[32];
      std::snprintf(name, sizeof name, "snd%02d.wav", number++);
      const long frames = w.wavFramesFor(sa.first);
      ASSERT_TRUE(w.writeWav(name, first, frames));
      first += frames;
    }
  }
  // The data set: a track of n samples at depth `depth` m and, with sound, the
  // spectrogram of "snd"; it replaces an earlier one.
  void makeDataSet(int n, float depth, bool withSound) {
    StreamCapture cap(2);
    delete wp_.data.track;  // an earlier data set of the test
    wp_.data.track = nullptr;
    wp_.sound.setSpectrogram(nullptr);
    track_ = new Track(&gui_.record, &gui_.track, 0);  // the central object frees it, with the sound view
    track_->allocTrackMem(n);
    for (int i = 0; i < n; ++i) track_->z[i] = -depth;
    wp_.data.track = track_;
    wp_.data.nSamples = n;
    if (withSound) {
      spect_ = new Spectrogram("snd", 24.0f, 40, &gui_.sound, &gui_.record, 0);
      wp_.sound.setSpectrogram(spect_);
      track_->acou->timeStep = spect_->timeStep;
    }
    cap.finish();
  }
  void at(int sample) {
    wp_.playback.cursor = sample;
    wp_.playback.cursorTime = static_cast<float>(sample) * gui_.record.secPerSample;
  }

  SessionSettings gui_;
  Session wp_{&gui_};
  Track* track_ = nullptr;
  Spectrogram* spect_ = nullptr;
};

TEST_F(FlowNoiseTest, SpectrogramSpeedValuesFollowTheLaw) {
  writeSound({{40.0, 3000.0}});
  makeDataSet(200, 10.0f, true);
  acouSpeed& a = *track_->acou;
  a.speed[150] = 42.0f;  // past the 150 values of a refresh: kept
  StreamCapture cap(2);
  spect_->updateAll(4.0f);
  spect_->calcSpeed(&a);
  cap.finish();
  for (int i : {0, 1, 77, 149}) {
    SCOPED_TRACE(i);
    const double e = 1.6 * spect_->bandEnergy[i];
    EXPECT_NEAR(a.speed[i], a.coefA * e * e + a.coefB * e + a.coefC, 1e-4);
    EXPECT_TRUE(std::isfinite(a.speed[i]));
  }
  EXPECT_EQ(a.speed[150], 42.0f);
}

TEST_F(FlowNoiseTest, CalibrationLogsSteepSamplesPerSpeedBin) {
  writeSound({{60.0, 3000.0}});
  makeDataSet(300, 10.0f, true);
  wp_.openCalibFile("speedCal.txt");
  const struct {
    const char* what;
    float pitch, vertSpeed, z;
    int binFill;   // lines already in the bin
    int result;
    int bin;       // -1: no bin counted
  } cases[] = {
      {"steep descent", -60.0f, -1.5f, -10.0f, 0, 1, 7},        // 1.732 m/s
      {"pitch 45 exactly", 45.0f, -1.5f, -10.0f, 0, 0, -1},
      {"bin 1 (0.3 m/s)", 60.0f, 0.3f * 0.8660254f, -10.0f, 0, 0, -1},
      {"too shallow", -60.0f, -1.5f, -2.5f, 0, 0, -1},
      {"bin full", -60.0f, -1.5f, -10.0f, 30, 0, -1},
      {"bin 29 of 30", -60.0f, -1.5f, -10.0f, 29, 1, 7},
      {"faster than the bins", 80.0f, 6.0f, -10.0f, 0, 0, -1},
  };
  std::string expected;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    at(100);
    track_->pitch[100] = c.pitch;
    track_->vertSpeed[100] = c.vertSpeed;
    track_->z[100] = c.z;
    for (int& n : wp_.sound.calibBinCount) n = 0;
    wp_.sound.calibBinCount[7] = c.binFill;
    StreamCapture cap(2);
    EXPECT_EQ(wp_.calcSpeedSound(), c.result);
    const std::string text = cap.finish();
    for (int b = 0; b < kCalibBinCount; ++b) {
      const int was = b == 7 ? c.binFill : 0;
      EXPECT_EQ(wp_.sound.calibBinCount[b], was + (b == c.bin ? 1 : 0)) << b;
    }
    if (c.pitch == 45.0f) {
      EXPECT_EQ(text, "");
    }
    if (c.result == 1) {
      float e[4];
      StreamCapture quiet(2);
      spect_->getEnergy(wp_.playback.cursorTime, e);
      quiet.finish();
      char line[80];
      std::snprintf(line, sizeof line, "%3.3f\t%2.3f \t%2.3f \n", 1.5 / std::sin(60.0 * M_PI / 180.0),
                    e[0], e[1]);
      expected += line;
      EXPECT_NE(text.find("Y "), std::string::npos);
      EXPECT_NE(text.find("SPD 1.73205\n"), std::string::npos) << text;
    }
  }
  wp_.closeCalibFile();
  EXPECT_EQ(wp_.sound.procedureLog(), nullptr);
  EXPECT_EQ(readFile("speedCal.txt"), expected);
  EXPECT_EQ(expected.substr(0, 6), "1.732\t");
}

// A steep sample past the last sound file has nothing to calibrate against:
// nothing is logged or counted, and the search goes on.
TEST_F(FlowNoiseTest, CalibrationWithoutSoundUnderTheSampleLogsNothing) {
  writeSound({{60.0, 3000.0}});
  makeDataSet(600, 10.0f, true);
  wp_.openCalibFile("speedCal.txt");
  at(400);  // 80 s
  track_->pitch[400] = -60.0f;
  track_->vertSpeed[400] = -1.5f;
  StreamCapture cap(2);
  EXPECT_EQ(wp_.calcSpeedSound(), 0);
  const std::string text = cap.finish();
  wp_.closeCalibFile();
  EXPECT_EQ(wp_.sound.calibBinCount[7], 0);
  EXPECT_NE(text.find("NO SOUND at the cursor"), std::string::npos) << text;
  EXPECT_EQ(text.find("inf"), std::string::npos) << text;
  EXPECT_EQ(readFile("speedCal.txt"), "");
}

TEST_F(FlowNoiseTest, LungeSearchLogsTheDropFromLoudToQuietNoise) {
  // Loud flow noise for 60 s, then quiet, in one file: the speed values drop
  // at 60 s. (A read does not go on into the next file of a sequence.)
  writeSound({{120.0, 3000.0}});
  {
    SoundWriter quiet;
    quiet.rate = kRate;
    quiet.signal = SoundWriter::kNoise;
    quiet.amplitude = 300.0;
    const long frames = quiet.wavFramesFor(60.0);
    ASSERT_TRUE(quiet.writeWav("quiet.wav", 0, frames));
    std::ifstream in("quiet.wav", std::ios::binary);
    std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::fstream out("snd01.wav", std::ios::binary | std::ios::in | std::ios::out);
    out.seekp(44 + 2LL * 60 * kRate);
    out.write(data.data() + 44, static_cast<std::streamsize>(data.size() - 44));
    ASSERT_TRUE(out.good());
  }
  makeDataSet(300, 20.0f, true);  // 60 s of track at 20 m
  wp_.openCalibFile("Lunges.txt");
  at(250);  // 50 s; the lunge sample (about 60 s) lies past the track's end
  StreamCapture cap(2);
  EXPECT_EQ(wp_.getLunge(), 1);
  const std::string text = cap.finish();
  wp_.closeCalibFile();
  const std::string log = readFile("Lunges.txt");
  double hours = 0, tE = 0, v = 0, z = 0;
  ASSERT_EQ(std::sscanf(log.c_str(), "%lf \t%lf \t%lf \t%lf\n", &hours, &tE, &v, &z), 4) << log;
  EXPECT_NEAR(tE, 60.0, 0.5) << text;
  EXPECT_GT(v, 0.6);
  EXPECT_DOUBLE_EQ(z, -20.0);
  char line[120];
  std::snprintf(line, sizeof line, "%f \t%5.3f \t%2.3f \t%3.1f\n", 10.0f + static_cast<float>(tE) / 3600.0f,
                tE, v, z);
  EXPECT_EQ(log, line);
  EXPECT_NE(text.find("LUNGE A\n"), std::string::npos) << text;
  EXPECT_TRUE(hasLungeEcho(text)) << text;
}

TEST_F(FlowNoiseTest, LungeSearchDepthLimits) {
  writeSound({{60.0, 3000.0}});  // steady noise: no lunge
  makeDataSet(300, 5.0f, true);
  wp_.openCalibFile("Lunges.txt");
  const struct {
    float depth;     // m at the cursor
    float lungeDepth;  // m at the rest of the track
    int result;
    bool echo;
  } cases[] = {
      {5.0f, 20.0f, 0, false},
      {5.1f, 20.0f, 1, true},
      {5.1f, 2.0f, 1, false},  // the lunge sample lies above 3 m
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.depth);
    for (int i = 0; i < 300; ++i) track_->z[i] = -c.lungeDepth;
    track_->z[100] = -c.depth;
    at(100);
    wp_.sound.lastLungeValue = 3.0f;
    StreamCapture cap(2);
    EXPECT_EQ(wp_.getLunge(), c.result);
    const std::string text = cap.finish();
    EXPECT_EQ(hasLungeEcho(text), c.echo) << text;
    if (c.result == 1 && !c.echo) {
      EXPECT_EQ(wp_.sound.lastLungeValue, 0.0f);
    }
  }
  wp_.closeCalibFile();
  EXPECT_EQ(readFile("Lunges.txt"), "");  // steady noise: maxima below 0.6
}

TEST_F(FlowNoiseTest, SpeedFromSoundPassEndsBeforeTheTrackEnd) {
  makeDataSet(10000, 1.0f, false);  // shallow: no sound is needed
  const struct {
    int cursor;
    bool more;
  } cases[] = {{100, true}, {9500, true}, {9501, false}, {9990, false}};
  for (const auto& c : cases) {
    at(c.cursor);
    StreamCapture cap(2);
    EXPECT_EQ(wp_.updateTrackSpeed(), c.more) << c.cursor;
    EXPECT_EQ(cap.finish(), "");
  }
}

TEST_F(FlowNoiseTest, SpeedFromSoundIsStoredSavedAndReadBack) {
  writeSound({{120.0, 3000.0}});
  makeDataSet(600, 10.0f, true);
  for (int i = 0; i < 50; ++i) track_->z[i] = -1.0f;  // shallow start keeps its values
  track_->soundSpeed[10] = 0.5f;
  StreamCapture cap(2);
  at(10);
  EXPECT_TRUE(wp_.updateTrackSpeed());
  at(101);
  EXPECT_FALSE(wp_.updateTrackSpeed());  // 101 > 600 - 500
  wp_.saveSpdFromSound();
  cap.finish();
  EXPECT_EQ(track_->soundSpeed[10], 0.5f);
  for (int i = 101; i < 131; ++i) {
    EXPECT_NE(track_->soundSpeed[i], kNoSoundSpeed) << i;
    EXPECT_TRUE(std::isfinite(track_->soundSpeed[i])) << i;
  }
  EXPECT_EQ(track_->soundSpeed[131], kNoSoundSpeed);

  const std::string text = readFile("SpdFromSnd.txt");
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 600);
  std::vector<float> saved(track_->soundSpeed, track_->soundSpeed + 600);
  for (int i = 0; i < 600; ++i) track_->soundSpeed[i] = 99.0f;
  StreamCapture quiet(2);
  loadSoundSpeeds(*track_, "SpdFromSnd.txt");
  quiet.finish();
  for (int i = 0; i < 600; ++i) EXPECT_NEAR(track_->soundSpeed[i], saved[i], 6e-4) << i;
}

// A pass over a track that outlasts its sound (40 s of sound under 240 s of
// track): the samples past the last sound file get the no-value rows, the
// others speeds, and no row of the file is infinite or not a number.
TEST_F(FlowNoiseTest, SpeedFromSoundPastTheLastSoundFileHasNoValue) {
  writeSound({{40.0, 3000.0}});
  makeDataSet(1200, 10.0f, true);
  track_->sampleInterval = 0.2f;  // s
  StreamCapture cap(2);
  for (int c = 0;; c += 24) {  // the frame loop's pass
    at(c);
    if (!wp_.updateTrackSpeed()) break;
  }
  wp_.saveSpdFromSound();
  cap.finish();

  std::istringstream rows(readFile("SpdFromSnd.txt"));
  std::string row;
  int i = 0;
  // Each sample takes the speed of its own time: the step at cursor 192
  // (38.4 s) gives samples 192 ... 199 (up to 39.8 s) speeds and samples 200
  // ... 221 (40 s on) none; the steps from 216 (43.2 s) on find no sound.
  for (; std::getline(rows, row); ++i) {
    SCOPED_TRACE(i);
    ASSERT_EQ(row.find_first_not_of("-0123456789."), std::string::npos) << row;
    if (i < 200) {
      EXPECT_NE(row, "-0.100");
      EXPECT_TRUE(track_->soundSpeed[i] != kNoSoundSpeed);
    } else {
      EXPECT_EQ(row, "-0.100");
    }
  }
  EXPECT_EQ(i, 1200);
}

// Flow noise that grows tenfold 13 s after tag-on: a speed-from-sound step
// at the cursor 10 s after tag-on gives the speed step at sample 15 of the
// step (3 s later at 5 samples per s), within one sample.
TEST_F(FlowNoiseTest, SpeedStepsAtTheTimeTheFlowNoiseSteps) {
  SoundWriter w;
  w.rate = kRate;
  w.signal = SoundWriter::kNoise;
  w.amplitude = 3000.0;
  w.stepFrame = 13LL * kRate;
  w.stepAmplitude = 30000.0;
  ASSERT_TRUE(w.writeWavSequence("snd", {w.wavFramesFor(60.0)}));
  makeDataSet(600, 10.0f, true);
  track_->sampleInterval = 0.2f;  // s
  at(50);
  StreamCapture cap(2);
  wp_.updateTrackSpeed();
  cap.finish();

  const float* v = track_->soundSpeed + 50;  // the 30 samples of the step
  for (int i = 0; i < 30; ++i) ASSERT_TRUE(isStorableSoundSpeed(v[i])) << i;
  const float quiet = v[0];  // m/s
  const float loud = v[29];
  ASSERT_GT(loud - quiet, 0.5f);
  int first = -1;  // first sample past the middle of the step
  for (int i = 0; i < 30 && first < 0; ++i)
    if (v[i] > 0.5f * (quiet + loud)) first = i;
  EXPECT_NEAR(first, 15, 1);
  for (int i = 0; i < 14; ++i) EXPECT_LT(std::fabs(v[i] - quiet), 0.25f * (loud - quiet)) << i;
  for (int i = 17; i < 30; ++i) EXPECT_LT(std::fabs(v[i] - loud), 0.25f * (loud - quiet)) << i;
}

// A whole pass (the frame loop's: a step every 24 samples from sample 0) over
// 560 samples at 10 m under one sound file whose flow noise grows tenfold at
// a known time. At any track rate every sample of the pass with sound under
// it gets a value and the step lands at its own sample: samples that end
// before it keep the quiet speed, those that start after it the loud one,
// whichever refresh of the step analysed them; samples past the sound get no
// value. At 0.2 and 0.8 s per sample (one refresh covers a step) the file's
// bytes are those the program has always written.
TEST_F(FlowNoiseTest, SpeedFromSoundCoversEverySampleAtAnyTrackRate) {
  struct Case {
    float interval;     // s per track sample
    double loudFrom;    // s, the noise grows tenfold here
    double soundEnd;    // s of sound
    size_t bytes;       // pinned file, 0: not pinned
    uint64_t hash;
  } cases[] = {
      {0.2f, 13.0, 120.0, 3818, 0x995c135560b26500ull},
      {0.8f, 41.0, 120.0, 3818, 0xfda681a4b83a6bbcull},
      {2.0f, 131.0, 180.0, 0, 0},   // in the second refresh of the step at sample 48
      {5.0f, 181.0, 400.0, 0, 0},   // in the third refresh of the step at sample 24
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.interval);
    SoundWriter w;
    w.rate = kRate;
    w.signal = SoundWriter::kNoise;
    w.amplitude = 3000.0;
    w.stepFrame = static_cast<long long>(c.loudFrom * kRate);
    w.stepAmplitude = 30000.0;
    ASSERT_TRUE(w.writeWavSequence("snd", {w.wavFramesFor(c.soundEnd)}));
    gui_.record.secPerSample = c.interval;
    makeDataSet(560, 10.0f, true);
    track_->sampleInterval = c.interval;
    StreamCapture cap(2);
    int last = 0;  // last sample the pass reached
    for (int s = 0;; s += 24) {
      at(s);
      last = s + 29;
      if (!wp_.updateTrackSpeed()) break;
    }
    wp_.saveSpdFromSound();
    cap.finish();

    const std::string text = readFile("SpdFromSnd.txt");
    if (c.bytes != 0) {
      EXPECT_EQ(text.size(), c.bytes);
      EXPECT_EQ(fnv1a(text), c.hash) << std::hex << fnv1a(text);
    }
    // Samples wholly before the step and wholly after it (by 0.2 s).
    const float* v = track_->soundSpeed;
    std::vector<int> before, after;
    int heard = 0;  // samples with a speed
    for (int i = 0; i <= last; ++i) {
      SCOPED_TRACE(i);
      const double start = i * static_cast<double>(c.interval);  // s
      const double end = start + c.interval;
      if (end > c.soundEnd + 1e-6) {
        EXPECT_EQ(v[i], kNoSoundSpeed);
        continue;
      }
      ASSERT_TRUE(isStorableSoundSpeed(v[i]));
      ++heard;
      if (end <= c.loudFrom - 0.2) before.push_back(i);
      if (start >= c.loudFrom + 0.2) after.push_back(i);
    }
    auto mean = [&](const std::vector<int>& at) {
      double sum = 0.0;
      for (int i : at) sum += v[i];
      return sum / static_cast<double>(at.size());
    };
    ASSERT_FALSE(before.empty());
    ASSERT_FALSE(after.empty());
    const double mid = 0.5 * (mean(before) + mean(after));  // m/s
    ASSERT_GT(mean(after) - mean(before), 0.5);
    for (int i : before) EXPECT_LT(v[i], mid) << i;
    for (int i : after) EXPECT_GT(v[i], mid) << i;
    EXPECT_EQ(heard, std::min(last + 1, static_cast<int>(c.soundEnd / c.interval + 1e-6)));
    for (int i = last + 1; i < 560; ++i) ASSERT_EQ(v[i], kNoSoundSpeed) << i;
  }
}

// A step at a cursor within the last 30 samples covers the track's last 30
// samples, and its sound starts at the first of them: a step in the noise
// lands at its own sample and every sample with sound under it gets a value.
TEST_F(FlowNoiseTest, SpeedFromSoundNearTheEndStaysAligned) {
  SoundWriter w;
  w.rate = kRate;
  w.signal = SoundWriter::kNoise;
  w.amplitude = 3000.0;
  w.stepFrame = 116LL * kRate;  // sample 580 at 5 samples per s
  w.stepAmplitude = 30000.0;
  ASSERT_TRUE(w.writeWavSequence("snd", {w.wavFramesFor(120.0)}));  // sound to the track's end
  makeDataSet(600, 10.0f, true);
  track_->sampleInterval = 0.2f;  // s
  at(580);  // the last sample the cursor reaches is 580
  StreamCapture cap(2);
  EXPECT_FALSE(wp_.updateTrackSpeed());
  cap.finish();
  const float* v = track_->soundSpeed;
  EXPECT_EQ(v[569], kNoSoundSpeed);
  for (int i = 570; i < 600; ++i) ASSERT_TRUE(isStorableSoundSpeed(v[i])) << i;
  // Sample 580 straddles the step by a part of one flow-noise value.
  const float quiet = v[570];  // m/s
  const float loud = v[599];
  ASSERT_GT(loud - quiet, 0.5f);
  for (int i = 570; i < 580; ++i) EXPECT_LT(v[i], 0.5f * (quiet + loud)) << i;
  for (int i = 581; i < 600; ++i) EXPECT_GT(v[i], 0.5f * (quiet + loud)) << i;
}

// Every file the program writes and reads back: written, read back and
// written again from what was read, it gives the same values and the same
// bytes.
TEST_F(FlowNoiseTest, EveryFileTheProgramWritesReadsBack) {
  writeSound({{30.0, 3000.0}});
  makeDataSet(12, 10.0f, true);
  struct Case {
    const char* what;
    std::vector<std::string> files;  // the files one save writes
    // Writes the files, reads them back into a fresh data set and checks the
    // values; returns the call that writes them again from what was read.
    std::function<void()> (*roundTrip)(FlowNoiseTest& t, Session& back);
  } cases[] = {
      // Speeds from sound: what reads back as a speed is kept to three
      // decimals; a negative law value, 50 m/s or more and no number are
      // written as the no-value marker.
      {"speed from sound",
       {"SpdFromSnd.txt"},
       [](FlowNoiseTest& t, Session&) -> std::function<void()> {
         const std::vector<float> v = {1.234f, -0.04f, 0.0f, -0.0004f, 49.9994f, 49.9996f,
                                       60.0f,  -0.1f,  NAN,  INFINITY, 3.0005f,  0.0004f};
         std::copy(v.begin(), v.end(), t.track_->soundSpeed);
         t.wp_.saveSpdFromSound();
         for (size_t i = 0; i < v.size(); ++i) t.track_->soundSpeed[i] = 99.0f;
         StreamCapture err(2);
         loadSoundSpeeds(*t.track_, "SpdFromSnd.txt");
         const std::string text = err.finish();
         EXPECT_EQ(text.find("out of range"), std::string::npos) << text;
         for (size_t i = 0; i < v.size(); ++i) {
           SCOPED_TRACE(i);
           if (isStorableSoundSpeed(v[i])) {
             EXPECT_NEAR(t.track_->soundSpeed[i], v[i], 5.01e-4);
           } else {
             EXPECT_EQ(t.track_->soundSpeed[i], kNoSoundSpeed);
           }
         }
         EXPECT_EQ(t.track_->soundSpeed[1], kNoSoundSpeed);  // the law's -0.04 m/s
         return [&t] { t.wp_.saveSpdFromSound(); };
       }},
      // The saved track and its reload configuration, run as a user runs it.
      {"saved track",
       {"saved.vec", "wsaved.txt"},
       [](FlowNoiseTest& t, Session& back) -> std::function<void()> {
         const int n = 130;  // a data set needs 120 samples
         Session saver(&t.gui_);
         Track* tr = new Track(&t.gui_.record, &t.gui_.track, 0);  // the saver frees it
         tr->allocTrackMem(n);
         tr->sampleInterval = 0.25f;
         for (int i = 0; i < n; ++i) {
           tr->x[i] = 99999.999f - 500.5f * i;
           tr->y[i] = -0.0004f * i;
           tr->z[i] = -0.125f * i;
           const float a = 0.15f * i;  // rad: unit axes at every heading
           tr->axes.forward[i][0] = std::cos(a);
           tr->axes.forward[i][1] = std::sin(a);
           tr->axes.forward[i][2] = 0.0f;
           tr->axes.dorsal[i][0] = 0.0f;
           tr->axes.dorsal[i][1] = 0.0f;
           tr->axes.dorsal[i][2] = 1.0f;
           tr->dynAccel[i] = 0.05f * i - 1.0f;  // m/s^2
         }
         saver.data.track = tr;
         saver.data.nSamples = n;
         saver.data.tagOnH = 23;
         saver.data.tagOnM = 59;
         saver.data.tagOnS = 58;
         boundedCopy(t.gui_.requests.trackName, kTrackNameSize, "saved");
         t.gui_.contents.fixesLoaded = true;
         saver.georef.fixes()->originNorth = 5123456.5;
         saver.georef.fixes()->originEast = 456789.25;
         saver.georef.fixes()->originTime = 11.5;
         StreamCapture quiet(2);
         saver.writeFrameTrack();
         FILE* cfg = std::fopen("wsaved.txt", "r");
         if (cfg == nullptr) {
           ADD_FAILURE() << "no reload configuration";
           return [] {};
         }
         const ConfigResult config = back.readConfiguration(cfg, "wsaved.txt");
         std::fclose(cfg);
         const bool loaded = back.tryLoadDataSet(config);
         const std::string log = quiet.finish();
         if (!loaded || back.data.nSamples != n || back.data.track == nullptr) {
           ADD_FAILURE() << back.data.nSamples << " samples reloaded\n" << log;
           return [] {};
         }
         const Track& b = *back.data.track;
         EXPECT_FLOAT_EQ(b.sampleInterval, 0.25f);
         for (int i = 0; i < n; ++i) {
           SCOPED_TRACE(i);
           EXPECT_NEAR(b.x[i], tr->x[i], 1e-2);  // three decimals of a float near 1e5
           EXPECT_NEAR(b.y[i], tr->y[i], 5e-4);
           EXPECT_NEAR(b.z[i], tr->z[i], 5e-4);
           for (int k = 0; k < 3; ++k) {
             EXPECT_NEAR(b.axes.forward[i][k], tr->axes.forward[i][k], 5e-4);
             EXPECT_NEAR(b.axes.dorsal[i][k], tr->axes.dorsal[i][k], 5e-4);
           }
           EXPECT_NEAR(b.dynAccel[i], tr->dynAccel[i], 25 * 5e-4 + 1e-5);
         }
         EXPECT_FLOAT_EQ(back.settings->record.tagOnSec, 23 * 3600 + 59 * 60 + 58);
         EXPECT_STREQ(back.settings->requests.trackName, "saved");
         EXPECT_DOUBLE_EQ(back.georef.fixes()->originNorth, 5123456.5);
         EXPECT_DOUBLE_EQ(back.georef.fixes()->originEast, 456789.25);
         EXPECT_DOUBLE_EQ(back.georef.fixes()->originTime, 11.5);
         return [&back] { back.writeFrameTrack(); };
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SessionSettings gui2;
    Session back(&gui2);
    const std::function<void()> rewrite = c.roundTrip(*this, back);
    std::vector<std::string> first;
    for (const std::string& f : c.files) first.push_back(readFile(f.c_str()));
    for (const std::string& f : c.files) std::remove(f.c_str());
    StreamCapture quiet(2);
    rewrite();
    quiet.finish();
    for (size_t i = 0; i < c.files.size(); ++i) {
      EXPECT_FALSE(first[i].empty()) << c.files[i];
      EXPECT_EQ(readFile(c.files[i].c_str()), first[i]) << c.files[i];
    }
  }
}

TEST_F(FlowNoiseTest, SpeedFileOfATrackNeverComputed) {
  writeSound({{30.0, 3000.0}});
  makeDataSet(3, 10.0f, true);
  wp_.saveSpdFromSound();
  EXPECT_EQ(readFile("SpdFromSnd.txt"), "-0.100\n-0.100\n-0.100\n");
}

// Keys z, c and l without sound: one line each, no log left behind.
TEST_F(FlowNoiseTest, LogsAreNotCreatedWithoutSound) {
  makeDataSet(1000, 10.0f, false);
  {
    StreamCapture cap(2);
    EXPECT_FALSE(wp_.soundProceduresReady());
    EXPECT_EQ(cap.finish(), "NO SOUND : the flow-noise procedures need a spectrogram with sound\n");
  }
  for (const char* log : {"speedCal.txt", "Lunges.txt"}) {
    SCOPED_TRACE(log);
    StreamCapture cap(2);
    EXPECT_FALSE(wp_.openCalibFile(log));
    EXPECT_EQ(cap.finish(), "NO SOUND : the flow-noise procedures need a spectrogram with sound\n");
    EXPECT_EQ(wp_.sound.procedureLog(), nullptr);
    EXPECT_FALSE(fileExists(log));
  }
  // With sound the log is opened as before.
  writeSound({{30.0, 3000.0}});
  SessionSettings gui2;
  Session wp2(&gui2);
  StreamCapture quiet(2);
  Track* t2 = new Track(&gui2.record, &gui2.track, 0);  // wp2 frees it, with its sound view
  t2->allocTrackMem(10);
  wp2.data.track = t2;
  wp2.data.nSamples = 10;
  wp2.sound.setSpectrogram(new Spectrogram("snd", 24.0f, 40, &gui2.sound, &gui2.record, 0));
  t2->acou->timeStep = wp2.sound.spectrogram()->timeStep;
  EXPECT_TRUE(wp2.soundProceduresReady());
  EXPECT_TRUE(wp2.openCalibFile("Lunges.txt"));
  EXPECT_NE(wp2.sound.procedureLog(), nullptr);
  wp2.closeCalibFile();
  quiet.finish();
  EXPECT_TRUE(fileExists("Lunges.txt"));
}

TEST_F(FlowNoiseTest, StepsRefuseWithoutSound) {
  makeDataSet(1000, 10.0f, false);
  gui_.sound.showSpectrogram = true;
  track_->pitch[100] = -60.0f;
  track_->vertSpeed[100] = -1.5f;
  at(100);
  StreamCapture cap(2);
  EXPECT_EQ(wp_.calcSpeedSound(), 0);
  EXPECT_EQ(wp_.getLunge(), 0);
  EXPECT_FALSE(wp_.updateTrackSpeed());
  wp_.updateSpect();
  // The refused pass saves nothing: an earlier speed file stays as it was.
  writeFile("SpdFromSnd.txt", "1.500\n");
  wp_.saveSpdFromSound();
  const std::string text = cap.finish();
  EXPECT_EQ(wp_.sound.calibBinCount[7], 0);
  EXPECT_NE(text.find("NO SOUND"), std::string::npos);
  EXPECT_NE(text.find("NO SOUND : SpdFromSnd.txt not written\n"), std::string::npos);
  EXPECT_EQ(readFile("SpdFromSnd.txt"), "1.500\n");
  EXPECT_EQ(track_->soundSpeed[100], kNoSoundSpeed);
}

TEST_F(FlowNoiseTest, FilesThatCannotBeCreatedAreReported) {
  ASSERT_EQ(mkdir("speedCal.txt", 0755), 0);
  ASSERT_EQ(mkdir("SpdFromSnd.txt", 0755), 0);
  writeSound({{60.0, 3000.0}});
  makeDataSet(300, 10.0f, true);
  track_->pitch[100] = -60.0f;
  track_->vertSpeed[100] = -1.5f;
  at(100);
  wp_.openCalibFile("Lunges.txt");  // replaced by the next log, which fails
  ASSERT_NE(wp_.sound.procedureLog(), nullptr);
  StreamCapture cap(2);
  wp_.openCalibFile("speedCal.txt");
  EXPECT_EQ(wp_.sound.procedureLog(), nullptr);
  EXPECT_EQ(wp_.calcSpeedSound(), 1);  // counted, nothing written
  wp_.saveSpdFromSound();
  const std::string text = cap.finish();
  EXPECT_NE(text.find("FAILURE to write speedCal.txt : Is a directory\n"), std::string::npos);
  EXPECT_NE(text.find("FAILURE to write SpdFromSnd.txt : Is a directory\n"), std::string::npos);
  EXPECT_EQ(readFile("Lunges.txt"), "");
}

TEST_F(FlowNoiseTest, RefreshAtTheCursorRunsTheLungeFilterWhileShown) {
  writeSound({{60.0, 3000.0}});
  makeDataSet(300, 10.0f, true);
  at(50);
  for (bool shown : {false, true}) {
    gui_.sound.showSpectrogram = shown;
    StreamCapture cap(2);
    wp_.updateSpect();
    const std::string text = cap.finish();
    EXPECT_EQ(text.find("FILTER TIME  ") != std::string::npos, shown) << text;
    EXPECT_EQ(text.find("CcalcSpeed 0 ") != std::string::npos, shown);
  }
}

TEST_F(FlowNoiseTest, ApplyIntegratesTheSectionWithTheSoundSpeed) {
  makeDataSet(100, 10.0f, false);
  for (int i = 0; i < 100; ++i) {
    track_->axes.forward[i][0] = 1.0f;  // east
    track_->soundSpeed[i] = 2.0f;  // m/s
  }
  track_->sampleInterval = 0.2f;  // s
  wp_.section.setPoint = 10;
  at(20);
  StreamCapture cap(2);
  wp_.applySpeedFromSound();
  const std::string text = cap.finish();
  EXPECT_EQ(text.substr(0, 24), "Apply Speed from Sound \n");
  EXPECT_NEAR(track_->x[19] - track_->x[10], 9 * 2.0f * track_->sampleInterval, 1e-4);
}

}  // namespace

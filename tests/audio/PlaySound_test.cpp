// Playback through PortAudio's default device. Each test points ALSA at a
// device of its own that writes what is played to a file (raw float32, one
// channel), so the played values can be compared with the buffer.
#include "SessionSettings.h"
#include "ReadSound.h"
#include "SoundSpectrogram.h"
#include "SoundWriter.h"
#include "TempDirTest.h"
#include "playSound.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <dirent.h>
#include <unistd.h>

namespace {

class PlaySoundTest : public TempDirTest {
 protected:
  // ALSA's default device becomes a file writer into dir_/played.raw (or the
  // given device text), before PortAudio is initialised.
  void useDevice(const std::string& pcm = "") {
    capture_ = dir_ + "/played.raw";
    const std::string conf = pcm.empty()
        ? "pcm.!default { type file slave.pcm { type null } file \"" + capture_ +
              "\" format \"raw\" }\n"
        : pcm;
    writeFile("asound.conf", conf);
    setenv("ALSA_CONFIG_PATH", (dir_ + "/asound.conf").c_str(), 1);
  }
  std::vector<float> played() const {
    std::vector<float> v;
    std::ifstream in(capture_, std::ios::binary);
    float f;
    while (in.read(reinterpret_cast<char*>(&f), sizeof f)) v.push_back(f);
    return v;
  }
  // Waits until the device has played the first n values of want (from
  // value `from` of the capture on) and returns where they begin; -1 after 60
  // s, a bound that only ends a hung test. It watches the capture file, not
  // the player: the stream callback writes the player's position on its own
  // thread, and the program's hand-over lets the main thread look at it only
  // once the stream is stopped.
  long waitForPlayed(const float* want, int n, size_t from = 0) const {
    long at = -1;
    waitUntil([&] { return (at = find(played(), want, n, from)) >= 0; });
    return at;
  }
  // Waits until a completed stream has played its last buffer.
  static bool waitForEnd(const playSound& p) {
    return waitUntil([&] { return Pa_IsStreamActive(p.stream) != 1; });
  }
  template <class Done>
  static bool waitUntil(Done done) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!done()) {
      if (std::chrono::steady_clock::now() > until) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
  }
  // Index of the first value of capture (from `from` on) at which the first
  // n values of want follow; -1 when nowhere.
  static long find(const std::vector<float>& capture, const float* want, int n, size_t from = 0) {
    for (size_t p = from; p + n <= capture.size(); ++p) {
      if (std::memcmp(&capture[p], want, sizeof(float) * n) == 0) return static_cast<long>(p);
    }
    return -1;
  }
  // Writes 30 s of noise at `rate` Hz as the sound "snd" (w gives its values)
  // and sends the program's audio output through PortAudio.
  static void writeNoise(SoundWriter& w, int rate) {
    w.rate = rate;
    w.signal = SoundWriter::kNoise;
    w.amplitude = 3000;
    ASSERT_TRUE(w.writeWavSequence("snd", {w.wavFramesFor(30.0)}));
    installAudioOutput();
  }
  // Closes the sound view's player and puts the audio output back.
  static void closePlayer(Spectrogram& s) {
    delete s.player;
    s.player = nullptr;
    audioOutputOps = AudioOutputOps();
  }
  // Open descriptors of this process on the capture file.
  int captureOpenCount() const {
    char* want = realpath(capture_.c_str(), nullptr);
    if (want == nullptr) return 0;
    int count = 0;
    if (DIR* fds = opendir("/proc/self/fd")) {
      while (const dirent* e = readdir(fds)) {
        const std::string link = std::string("/proc/self/fd/") + e->d_name;
        char target[4096];
        const ssize_t n = readlink(link.c_str(), target, sizeof target - 1);
        if (n <= 0) continue;
        target[n] = '\0';
        if (std::strcmp(target, want) == 0) ++count;
      }
      closedir(fds);
    }
    std::free(want);
    return count;
  }
  std::string capture_;
};

// The stream callback hands out the buffer and then zeros, and completes once
// the position reaches the length: 10 values by 4 frames give 4, 4, 2 + 2 zeros.
TEST_F(PlaySoundTest, CallbackCopiesThenCompletes) {
  useDevice();
  StreamCapture quiet(2);
  playSound* p = new playSound(8000);
  quiet.finish();
  float values[10];
  for (int i = 0; i < 10; ++i) values[i] = static_cast<float>(i + 1);
  p->buffer = values;
  p->length = 10;
  p->position = 0;
  const int expected[3] = {paContinue, paContinue, paComplete};
  for (int call = 0; call < 3; ++call) {
    float out[4] = {-1, -1, -1, -1};
    EXPECT_EQ(playSound::audioCB(nullptr, out, 4, nullptr, 0, p), expected[call]) << call;
    for (int i = 0; i < 4; ++i) {
      const int k = call * 4 + i;
      EXPECT_EQ(out[i], k < 10 ? values[k] : 0.0f) << k;
    }
  }
  EXPECT_EQ(p->position, 12);
  delete p;
}

// A known tone plays value for value after a short run of zeros, then the
// stream completes and plays zeros. A start on the completed stream plays the
// next buffer from its first value. Sound below 8000 Hz is played on a stream
// of 8000 Hz.
TEST_F(PlaySoundTest, ToneIsPlayedAsGivenAndRestartsAfterCompletion) {
  useDevice();
  std::vector<float> tone(4000), second(2000);
  for (int i = 0; i < 4000; ++i)
    tone[i] = static_cast<float>(0.5 * std::sin(2.0 * 3.14159265358979 * 440.0 * i / 8000.0 + 0.3));
  for (int i = 0; i < 2000; ++i) second[i] = -tone[i];
  StreamCapture quiet(2);
  playSound* p = new playSound(4000);
  ASSERT_NE(p->stream, nullptr);
  const PaStreamInfo* info = Pa_GetStreamInfo(p->stream);
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->sampleRate, 8000.0);
  EXPECT_FALSE(p->playing()) << "before the first start";
  p->start(tone.data(), 4000);
  // The callback reports completion; the stream then plays out its buffers
  // and goes inactive, but stays started until it is stopped.
  ASSERT_GE(waitForPlayed(tone.data(), 4000), 0);
  ASSERT_TRUE(waitForEnd(*p));
  EXPECT_FALSE(p->playing()) << "played through";
  p->start(second.data(), 2000);
  ASSERT_GE(waitForPlayed(second.data(), 2000), 0);
  ASSERT_TRUE(waitForEnd(*p));
  p->stop();  // drains what is left into the file
  EXPECT_GE(p->position, 2000) << "read after the stop";
  delete p;   // Pa_Terminate closes the stream and the capture file
  quiet.finish();

  const std::vector<float> out = played();
  ASSERT_GE(out.size(), 6000u);
  const long at = find(out, tone.data(), 4000);
  ASSERT_GE(at, 0) << "tone not found in " << out.size() << " values";
  for (long i = 0; i < at; ++i) ASSERT_EQ(out[i], 0.0f) << i;
  EXPECT_LT(at, 8000);  // less than a second of silence before it
  const long next = find(out, second.data(), 2000, static_cast<size_t>(at + 4000));
  ASSERT_GE(next, 0) << "second buffer not played after the restart";
  for (long i = at + 4000; i < next; ++i) ASSERT_EQ(out[i], 0.0f) << i;
  for (size_t i = next + 2000; i < out.size(); ++i) ASSERT_EQ(out[i], 0.0f) << i;
}

// Each refresh of the sound view stops the stream, rewrites the playback copy
// and starts it again from the copy's first value.
TEST_F(PlaySoundTest, RefreshRestartsTheStreamOnTheNewSound) {
  useDevice();
  SoundWriter w;
  ASSERT_NO_FATAL_FAILURE(writeNoise(w, 8000));
  SessionSettings gui;
  StreamCapture quiet(2);
  Spectrogram s("snd", 24.0f, 40, &gui.sound, &gui.record, 0);
  ASSERT_NE(s.player, nullptr);
  ASSERT_NE(s.player->stream, nullptr);

  EXPECT_FALSE(s.playing());
  s.updateAll(2.0f);
  const std::vector<float> first(s.playBuffer, s.playBuffer + s.sound->halfSize);
  ASSERT_GE(waitForPlayed(first.data(), 2400), 0);
  s.updateAll(9.0f);
  EXPECT_EQ(s.player->buffer, s.playBuffer);
  EXPECT_EQ(s.player->length, s.sound->halfSize);
  const std::vector<float> second(s.playBuffer, s.playBuffer + 2400);
  ASSERT_GE(waitForPlayed(second.data(), 2400), 0);
  s.player->stop();
  EXPECT_FALSE(s.playing()) << "stopped";
  EXPECT_GE(s.player->position, 2400) << "read after the stop";
  closePlayer(s);
  quiet.finish();

  const std::vector<float> out = played();
  const long a = find(out, first.data(), 2400);
  ASSERT_GE(a, 0);
  for (long i = 0; i < a; ++i) ASSERT_EQ(out[i], 0.0f) << i;
  // The first copy plays on until the stop; then silence at most, and the
  // second copy from its first value.
  long k = a;
  while (k < static_cast<long>(out.size()) && k - a < static_cast<long>(first.size()) &&
         out[k] == first[k - a])
    ++k;
  const long b = find(out, second.data(), 2400, static_cast<size_t>(k));
  ASSERT_GE(b, k);
  for (long i = k; i < b; ++i) ASSERT_EQ(out[i], 0.0f) << "stray value at " << i;
}

// A 4 kHz recording plays at its true rate: the stream runs at 8000 Hz and
// the device gets every sample of the file twice, so a second of sound lasts a
// second and keeps its pitch.
TEST_F(PlaySoundTest, LowRateFilePlaysAtItsTrueRate) {
  useDevice();
  SoundWriter w;
  ASSERT_NO_FATAL_FAILURE(writeNoise(w, 4000));
  SessionSettings gui;
  StreamCapture quiet(2);
  Spectrogram s("snd", 24.0f, 40, &gui.sound, &gui.record, 0);
  ASSERT_NE(s.player, nullptr);
  ASSERT_NE(s.player->stream, nullptr);
  const PaStreamInfo* info = Pa_GetStreamInfo(s.player->stream);
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->sampleRate, 8000.0);

  s.updateAll(2.0f);  // from frame 8001 of the file (the read lands on odd values)
  std::vector<float> want(4000);
  for (int k = 0; k < 4000; ++k) want[k] = w.value(8001 + k / 2, 0) * 8.0f / 32768.0f;
  ASSERT_GE(waitForPlayed(want.data(), 4000), 0);
  s.player->stop();
  closePlayer(s);
  quiet.finish();
  const std::vector<float> out = played();
  const long at = find(out, want.data(), 4000);
  ASSERT_GE(at, 0);
  for (long i = 0; i < at; ++i) ASSERT_EQ(out[i], 0.0f) << i;
}

// A player deleted while it plays, with another player still open (PortAudio
// stays initialised), stops and closes its own stream: its device lets go of
// the capture file and no callback reaches the freed player.
TEST_F(PlaySoundTest, DeletedPlayerClosesItsStreamWhileAnotherLives) {
  useDevice();
  std::vector<float> values(4000000);  // long enough to be still playing at the delete
  for (size_t i = 0; i < values.size(); ++i) values[i] = static_cast<float>(i % 100) * 0.01f;
  StreamCapture quiet(2);
  playSound* other = new playSound(8000);
  const int before = captureOpenCount();
  playSound* p = new playSound(8000);
  ASSERT_NE(p->stream, nullptr);
  EXPECT_EQ(captureOpenCount(), before + 1);
  p->start(values.data(), static_cast<int>(values.size()));
  delete p;
  EXPECT_EQ(captureOpenCount(), before) << "the deleted player's stream is still open";
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  delete other;
  quiet.finish();
}

// Without a usable output device the player stays silent and the program goes
// on: no stream, starts and stops do nothing.
TEST_F(PlaySoundTest, NoDeviceLeavesPlaybackSilent) {
  useDevice("pcm.!default { type hw card 77 device 0 }\n");
  StreamCapture quiet(2);
  playSound* p = new playSound(4000);
  float values[4] = {1, 2, 3, 4};
  p->start(values, 4);
  p->stop();
  p->start(values, 4);
  quiet.finish();
  EXPECT_FALSE(p->playing());
  EXPECT_EQ(p->stream, nullptr);
  EXPECT_EQ(p->buffer, values);
  EXPECT_EQ(p->position, 0);
  delete p;
}

}  // namespace

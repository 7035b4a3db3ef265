// Streaming repair and decimation of raw channels: the sink and the loaders
// that read through it give, bit for bit, what holding the whole channel and
// decimating it at once gives (fillFromNeighbours, then TwMatrix::reduceVec).
#include "SessionSettings.h"
#include "Matrix.h"
#include "NumberText.h"
#include "RawChannelSink.h"
#include "RawReaders.h"
#include "RawRecord.h"
#include "TempDirTest.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace {

const float kNaN = std::numeric_limits<float>::quiet_NaN();

// The whole-channel path: the first n values repaired from their neighbours,
// then decimated by k. -1 when no value is usable (as RawChannelSink::finish).
int referenceDecimation(std::vector<float> v, long long n, int k, std::vector<float>& out) {
  out.clear();
  v.resize(static_cast<size_t>(n));
  if (n == 0 || !fillFromNeighbours(v.data(), static_cast<int>(n))) return -1;
  float* data = new float[n > 0 ? n : 1];
  std::memcpy(data, v.data(), static_cast<size_t>(n) * sizeof(float));
  const int m = TwMatrix::reduceVec(k, data, static_cast<int>(n));
  out.assign(data, data + m);
  delete[] data;
  return m;
}

// Bit-for-bit equality of two float series (NaN payloads included).
::testing::AssertionResult sameBits(const float* a, const std::vector<float>& b, int m) {
  if (m != static_cast<int>(b.size()))
    return ::testing::AssertionFailure() << "length " << m << " vs " << b.size();
  if (m > 0 && a == nullptr) return ::testing::AssertionFailure() << "no array";
  for (int i = 0; i < m; ++i) {
    uint32_t x, y;
    std::memcpy(&x, a + i, 4);
    std::memcpy(&y, &b[static_cast<size_t>(i)], 4);
    if (x != y)
      return ::testing::AssertionFailure() << "value " << i << ": " << a[i] << " vs " << b[i];
  }
  return ::testing::AssertionSuccess();
}

// A channel of `length` values: a slow wave with a little noise, so that every
// window differs, with NaN where `bad` says.
std::vector<float> channel(int length, const std::vector<std::pair<int, int>>& bad) {
  std::vector<float> v(static_cast<size_t>(length));
  uint32_t s = 12345u;
  for (int i = 0; i < length; ++i) {
    s = s * 1664525u + 1013904223u;
    v[static_cast<size_t>(i)] =
        static_cast<float>(std::sin(i * 0.0137) * 3.0 + (s >> 8) * (1.0 / 16777216.0) - 0.5);
  }
  for (const auto& run : bad)
    for (int i = run.first; i < run.second && i < length; ++i) v[static_cast<size_t>(i)] = kNaN;
  return v;
}

}  // namespace

// Lengths around the window, the block and the decimation factor, unusable
// values at the start, the end and in runs (also across block edges), values
// offered one by one or in blocks of several sizes, and channels ended before
// their last value: the decimated values are those of the whole-channel path.
TEST(RawChannelSink, DecimatesBitForBitAsTheWholeChannel) {
  const struct {
    int length, k;
    std::vector<std::pair<int, int>> bad;
  } cases[] = {
      {20, 10, {}},                          // the shortest that gives one value
      {19, 10, {}},                          // one short of a window: no values
      {21, 10, {{0, 5}}},                    // a leading run
      {1, 1, {}},
      {2, 1, {{1, 2}}},                      // k = 1: windows of two values
      {10007, 10, {{0, 3}, {9990, 10007}}},  // start and end
      {12289, 25, {{4090, 4110}, {8190, 8300}}},
      {50000, 7, {{0, 12000}}},              // a lead longer than the window buffer
      {100003, 40, {{1, 2}, {33333, 33334}, {99000, 100003}}},
      {30011, 5000, {{9000, 12000}}},        // a window longer than the block
      {8192, 512, {{0, 8191}}},              // one usable value, the last
      {5000, 10, {{0, 5000}}},               // nothing usable: refused
  };
  for (const auto& c : cases) {
    const std::vector<float> v = channel(c.length, c.bad);
    // Where the channel ends: at its last value, or earlier.
    for (long long n : {static_cast<long long>(c.length), c.length * 2LL / 3, 2LL * c.k, 1LL, 0LL}) {
      if (n > c.length) continue;
      std::vector<float> expected;
      const int want = referenceDecimation(v, n, c.k, expected);
      for (int block : {1, 3, 4096, 100000}) {
        RawChannelSink sink(c.k, block == 3 ? 0 : c.length);
        for (int i = 0; i < c.length; i += block)
          sink.push(v.data() + i, c.length - i < block ? c.length - i : block);
        ASSERT_EQ(sink.pushed(), c.length);
        float* out = nullptr;
        const int m = sink.finish(n, out);
        const std::string what = "length " + std::to_string(c.length) + " k " +
                                 std::to_string(c.k) + " n " + std::to_string(n) + " block " +
                                 std::to_string(block);
        EXPECT_EQ(m, want) << what;
        if (want > 0) {
          EXPECT_TRUE(sameBits(out, expected, m)) << what;
        } else {
          EXPECT_EQ(out, nullptr) << what;
        }
        delete[] out;
        EXPECT_EQ(sink.pushed(), 0) << what;
      }
    }
  }
}

// What the sink tells while values arrive, its reuse after finish, and the
// channel repaired over more values than it keeps.
TEST(RawChannelSink, CountsLeadingRunsAndRepairsFromBeyondTheEnd) {
  RawChannelSink sink(4);
  const float lead[3] = {kNaN, kNaN, kNaN};
  sink.push(lead, 3);
  EXPECT_EQ(sink.firstUsable(), -1);
  EXPECT_EQ(sink.decimated(), 0);
  for (int i = 0; i < 17; ++i) sink.push(static_cast<float>(i));
  EXPECT_EQ(sink.firstUsable(), 3);
  EXPECT_EQ(sink.decimated(), 20 / 4 - 1);
  float* out = nullptr;
  // The first usable value lies past the kept values: refused by finish ...
  EXPECT_EQ(sink.finish(3, out), -1);
  EXPECT_EQ(out, nullptr);

  // ... but taken by finishRepairedBeyond: the kept values are all that value.
  const std::vector<float> v = channel(40, {{0, 12}});
  sink.push(v.data(), 40);
  std::vector<float> full;
  referenceDecimation(v, 40, 4, full);
  const int m = sink.finishRepairedBeyond(10, out);
  ASSERT_EQ(m, 10 / 4 - 1);
  std::vector<float> repaired(10, v[12]);
  std::vector<float> expected;
  referenceDecimation(repaired, 10, 4, expected);
  EXPECT_TRUE(sameBits(out, expected, m));
  delete[] out;
}

// ---- the loaders ------------------------------------------------------------------

namespace {

class StreamedLoad : public TempDirTest {
 protected:
  SessionSettings gui;
};

void putLE16(std::string& s, int v) {
  const uint16_t u = static_cast<uint16_t>(static_cast<int16_t>(v));
  s.push_back(static_cast<char>(u & 0xff));
  s.push_back(static_cast<char>(u >> 8));
}

}  // namespace

// Binary DTAG records of several lengths (the shortest that loads, lengths
// that are multiples of neither the 8192-record block nor the factor), with
// readings out of range at the start, the end and in runs across block edges:
// every decimated channel equals the whole-record path bit for bit, and the
// tally names the count over all channels and the first case in channel order.
TEST_F(StreamedLoad, BinaryDtagDecimatesAsTheWholeRecord) {
  // Accelerometer and magnetometer words beyond +-8192
  // calibrate out of range; depth words below -1638 lie above -1000 m.
  writeFile("DTAG7.txt",
            "cal cal 4000000 0.25 4000000 -0.5 4000000 0 mag 212000000 1 212000000 0 "
            "212000000 -1 dep 0 20000 0.5\n");
  const int kBad[8] = {30000, -30000, 20000, 9000, -9000, 30000, -3000, 0};
  const struct {
    int records, k;
    // Records out of range in channel c: [from, to) for each run.
    std::vector<std::vector<std::pair<int, int>>> bad;
  } cases[] = {
      {20, 10, {{}, {}, {}, {}, {}, {}, {}}},
      {20, 10, {{{0, 19}}, {}, {}, {}, {}, {}, {{19, 20}}}},
      {8192, 7, {{}, {{8180, 8192}}, {}, {}, {}, {}, {}}},
      {20011, 10, {{}, {{5, 6}}, {{0, 40}}, {{8190, 8195}}, {}, {{16000, 20011}}, {{100, 101}}}},
      {40963, 13, {{{40000, 40963}}, {}, {{8191, 16385}}, {}, {{0, 1}}, {}, {}}},
  };
  for (const auto& c : cases) {
    // The words of every record, and the calibrated values the whole-record
    // path holds (NaN where out of range).
    std::vector<std::vector<float>> full(8, std::vector<float>(static_cast<size_t>(c.records)));
    std::string file = std::string("SIM,7") + '\0';
    int badCount = 0, firstBad = 0, firstChannel = -1;
    for (int r = 0; r < c.records; ++r) {
      int w[8];
      for (int ch = 0; ch < 8; ++ch) w[ch] = ((r * 131 + ch * 977) % 4000) - 2000 + ch * 100;
      w[6] = 1000 + (r * 37) % 5000;  // depth
      for (int ch = 0; ch < 7; ++ch)
        for (const auto& run : c.bad[static_cast<size_t>(ch)])
          if (r >= run.first && r < run.second) w[ch] = kBad[ch];
      for (int ch = 0; ch < 8; ++ch) putLE16(file, w[ch]);
      for (int i = 0; i < 4; ++i) putLE16(file, 0);
      const float gain[6] = {4000000.0f, 4000000.0f, 4000000.0f, 212000000.0f / 53.0f,
                             212000000.0f / 53.0f, 212000000.0f / 53.0f};
      const float off[6] = {0.25f, -0.5f, 0.0f, 1.0f / 53.0f, 0.0f, -1.0f / 53.0f};
      for (int ch = 0; ch < 6; ++ch)
        full[ch][r] = gain[ch] * static_cast<short>(w[ch]) / 32768.0f + off[ch];
      const double p = static_cast<short>(w[6]) / 32768.0;
      full[6][r] = static_cast<float>(0.0 * p * p + 20000.0 * p + 0.5);
      full[7][r] = static_cast<short>(w[7]) * 125.0f / 32768.0f + 75.0f;
    }
    for (int ch = 0; ch < 7; ++ch) {
      const double lim = ch == 6 ? 12000.0 : 1.0e6;
      const double low = ch == 6 ? -1000.0 : -1.0e6;
      for (int r = 0; r < c.records; ++r) {
        float& x = full[ch][r];
        if (!(x >= low && x <= lim)) {
          if (badCount++ == 0) {
            firstBad = r + 1;
            firstChannel = ch;
          }
          x = kNaN;
        }
      }
    }
    file += std::string(5, '\x01');  // a tail shorter than a record
    ASSERT_TRUE(writeFile("s.bin", file));

    gui.record.rawSmooth = c.k;
    StreamCapture cap(2);
    const RawRecord r = readBinaryDtag(rawReadRequest("s.bin", 0, gui.record));
    const int m = r.count;
    const std::string log = cap.finish();
    const std::string what = std::to_string(c.records) + " records, k " + std::to_string(c.k);
    float* const loaded[8] = {r.accX, r.accY, r.accZ, r.magX, r.magY, r.magZ, r.depth, r.temp};
    for (int ch = 0; ch < 8; ++ch) {
      std::vector<float> expected;
      const int want = referenceDecimation(full[ch], c.records, c.k, expected);
      ASSERT_EQ(m, want) << what << " channel " << ch;
      EXPECT_TRUE(sameBits(loaded[ch], expected, m)) << what << " channel " << ch;
    }
    if (badCount > 0) {
      char line[160];
      std::snprintf(line, sizeof line, "s.bin: %d bad value%s, first at record %d (", badCount,
                    badCount == 1 ? "" : "s", firstBad);
      EXPECT_NE(log.find(line), std::string::npos) << what << " channel " << firstChannel << "\n"
                                                   << log;
    } else {
      EXPECT_EQ(log.find("bad value"), std::string::npos) << what;
    }
  }
}

// A text record in blocks (AMD: all accelerometer rows, then magnetometer,
// then depth) of a length that is a multiple of neither the row block nor the
// factor, with bad tokens at the start, in a run and at the end: the same bits
// as the whole-record path.
TEST_F(StreamedLoad, TextBlocksDecimateAsTheWholeRecord) {
  const int n = 2 * 1024 + 333, k = 9;
  std::vector<std::vector<float>> full(7, std::vector<float>(static_cast<size_t>(n)));
  std::string text = std::to_string(n) + "\n";
  // AMD blocks: accelerometer x y z rows, magnetometer rows, depth rows.
  const int order[3][3] = {{0, 1, 2}, {3, 4, 5}, {6, -1, -1}};
  for (const auto& block : order) {
    for (int r = 0; r < n; ++r) {
      for (int ch : block) {
        if (ch < 0) continue;
        const float v = static_cast<float>(std::sin(r * 0.01 + ch) * (ch == 6 ? 40.0 : 1.0) +
                                           (ch == 6 ? 50.0 : 0.0));
        const bool bad = (ch == 0 && r < 3) || (ch == 4 && r >= 1020 && r < 1030) ||
                         (ch == 6 && r == n - 1);
        char token[32];
        std::snprintf(token, sizeof token, "%.9g", v);
        text += bad ? std::string("x") : std::string(token);
        text += ch == block[2] || ch == 6 ? "\n" : " ";
        float parsed = 0.0f;
        parseNumberText(token, parsed);
        full[static_cast<size_t>(ch)][static_cast<size_t>(r)] = bad ? kNaN : parsed;
      }
    }
  }
  ASSERT_TRUE(writeFile("s.amd", text));
  gui.record.rawSmooth = k;
  StreamCapture cap(2);
  const RawRecord r = readAsciiAmd(rawReadRequest("s.amd", 0, gui.record));
  const int m = r.count;
  const std::string log = cap.finish();
  EXPECT_NE(log.find("s.amd: 14 bad values, first at line 2 "), std::string::npos) << log;
  float* const loaded[7] = {r.accX, r.accY, r.accZ, r.magX, r.magY, r.magZ, r.depth};
  for (int ch = 0; ch < 7; ++ch) {
    std::vector<float> expected;
    ASSERT_EQ(m, referenceDecimation(full[static_cast<size_t>(ch)], n, k, expected)) << ch;
    EXPECT_TRUE(sameBits(loaded[ch], expected, m)) << "channel " << ch;
  }
}

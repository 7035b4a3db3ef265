// One raw sensor channel on its way from a record file to the decimated
// track. A reader offers the channel's values in time order, one at a time;
// a value that is not usable (not a number, out of its quantity's range, a
// gap in the file) is offered as NaN after the reader has noted it. When the
// channel ends, every unusable value is carried from its nearest usable
// neighbour (the earlier one, else the later one) and the channel is
// decimated by k: output j is the Hamming-windowed mean of inputs
// j*k ... j*k + 2k - 1 (TwMatrix::reduceVec, the same sums in the same order),
// count / k - 1 outputs, none when fewer than 2k values were used.
//
// Units and frames are the caller's: the sink neither converts nor checks.
#pragma once

#include <vector>

class RawChannelSink {
 public:
  // k: the decimation factor (raw samples per track sample); expected: how
  // many values will probably be offered (a hint, 0 when not known).
  explicit RawChannelSink(int k, int expected = 0);
  RawChannelSink(const RawChannelSink&) = delete;
  RawChannelSink& operator=(const RawChannelSink&) = delete;

  void push(float v);
  void push(const float* v, int n);
  // Values offered so far.
  long long pushed() const { return pushed_; }

  // Ends the channel after its first n values (n <= pushed(); later ones are
  // dropped). The decimated values go to `out` (a new[] array the caller
  // owns, nullptr when there are none) and their count is returned; -1 (and
  // out nullptr) when the first n values hold no usable one. The sink is
  // empty afterwards.
  int finish(long long n, float*& out);

 private:
  int k_;
  long long pushed_ = 0;
  std::vector<float> values_;
};

// One raw sensor channel on its way from a record file to the decimated
// track. A reader offers the channel's values in time order, one at a time or
// in blocks; a value that is not usable (not a number, out of its quantity's
// range, a gap in the file) is offered as NaN after the reader has noted it.
// When the channel ends, every unusable value is carried from its nearest
// usable neighbour (the earlier one, else the later one) and the channel is
// decimated by k: output j is the Hamming-windowed mean of inputs
// j*k ... j*k + 2k - 1 (TwMatrix::reduceVec, the same sums in the same order),
// count / k - 1 outputs, none when fewer than 2k values were used.
//
// The sink works as the values arrive and holds only what the next outputs
// still need: the current window (2k values and a block of the values after
// it) and the outputs made so far. A leading run of unusable values is only
// counted until the first usable value arrives; later unusable values take
// the last usable one at once.
//
// Units and frames are the caller's: the sink neither converts nor checks.
#pragma once

#include <cstddef>
#include <vector>

class RawChannelSink {
 public:
  // k: the decimation factor (raw samples per track sample); expected: how
  // many values will probably be offered (a hint, 0 when not known).
  explicit RawChannelSink(int k, int expected = 0);
  ~RawChannelSink();
  RawChannelSink(const RawChannelSink&) = delete;
  RawChannelSink& operator=(const RawChannelSink&) = delete;

  void push(float v);
  void push(const float* v, int n);
  // Values offered so far.
  long long pushed() const { return pushed_; }
  // Index of the first usable value offered; -1 while there is none.
  long long firstUsable() const { return firstUsable_; }
  // Decimated values whose windows have been offered whole so far (0 while
  // no usable value has arrived).
  int decimated() const;

  // Ends the channel after its first n values (n <= pushed(); later ones are
  // dropped). The decimated values go to `out` (a new[] array the caller
  // owns, nullptr when there are none) and their count is returned; -1 (and
  // out nullptr) when the first n values hold no usable one. The sink is
  // empty afterwards.
  int finish(long long n, float*& out);
  // As finish, for a channel repaired over more values than it keeps: when
  // the first n values hold no usable one but a later value offered is
  // usable, the n values all take that one (instead of a refusal).
  int finishRepairedBeyond(long long n, float*& out);

 private:
  // A repaired value enters the window.
  void take(float v) {
    if (fill_ == capacity_) makeRoom();
    window_[static_cast<std::size_t>(fill_++)] = v;
  }
  // Grows the window buffer up to its bound, else makes every output whose
  // window is whole and keeps only what the next outputs need.
  void makeRoom();
  void decimateWindow();
  void reserveOutputs(long long m);
  int finishAt(long long n, float*& out, bool refuseLate);
  void reset();

  int k_;
  long long pushed_ = 0;
  long long firstUsable_ = -1;
  float last_ = 0.0f;  // the last usable value (carried into later gaps)

  // Hamming coefficients (2k) and their sum.
  std::vector<float> w_;
  float wSum_ = 0.0f;
  // Values from the next output's window start on.
  std::vector<float> window_;
  int fill_ = 0;
  int capacity_ = 0;     // size of window_
  int maxCapacity_ = 0;  // 2k and a block of whole hops

  float* out_ = nullptr;  // new[] array of outCapacity_ floats
  long long outCount_ = 0;
  long long outCapacity_ = 0;
};

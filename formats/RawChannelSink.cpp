// The raw channel sink: repairs and decimates a channel as its values arrive.
#include "RawChannelSink.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

#include "Matrix.h"

namespace {

// Values decimated at a time beyond the 2k of one window (rounded to whole
// hops of k): small enough to stay in the cache, large enough that moving the
// window's tail to the front costs little.
constexpr int kBlockValues = 4096;
// The largest window buffer allocated up front; a longer one grows as the
// values arrive (a record shorter than one window never holds more).
constexpr int kFirstCapacity = 8192;

// Outputs of a decimation by k of count values: count / k - 1, 0 when not one
// window fits.
long long decimatedLength(long long count, int k) {
  if (k < 1 || count < 2LL * k) return 0;
  return count / k - 1;
}

}  // namespace

RawChannelSink::RawChannelSink(int k, int expected) : k_(k) {
  // A factor whose window buffer would not fit an int never finds a window in
  // a record of at most INT_MAX values worth holding (2k of them).
  if (k_ >= 1 && k_ <= (INT_MAX - kBlockValues) / 3) {
    const int hops = std::max(1, kBlockValues / k_);
    maxCapacity_ = 2 * k_ + hops * k_;
    w_.resize(static_cast<size_t>(2 * k_));
    wSum_ = TwMatrix::hammingWindow(k_, w_.data());
  } else {
    k_ = k_ >= 1 ? INT_MAX : 0;  // no window fits in any record this sink can take
  }
  if (expected > 0) reserveOutputs(decimatedLength(expected, k_));
}

RawChannelSink::~RawChannelSink() { delete[] out_; }

void RawChannelSink::reserveOutputs(long long m) {
  if (m <= outCapacity_) return;
  float* grown = new float[static_cast<size_t>(m)];
  if (outCount_ > 0) std::memcpy(grown, out_, static_cast<size_t>(outCount_) * sizeof(float));
  delete[] out_;
  out_ = grown;
  outCapacity_ = m;
}

void RawChannelSink::makeRoom() {
  if (maxCapacity_ == 0) {  // no decimation: the values are only counted
    fill_ = 0;
    if (capacity_ == 0) {
      window_.resize(1);
      capacity_ = 1;
    }
    return;
  }
  if (capacity_ < maxCapacity_) {
    const long long grown = capacity_ == 0 ? kFirstCapacity : 2LL * capacity_;
    capacity_ = static_cast<int>(std::min<long long>(maxCapacity_, grown));
    window_.resize(static_cast<size_t>(capacity_));
    return;
  }
  decimateWindow();
}

void RawChannelSink::decimateWindow() {
  if (maxCapacity_ == 0 || fill_ < 2 * k_) return;
  const int m = (fill_ - 2 * k_) / k_ + 1;
  if (outCount_ + m > outCapacity_) reserveOutputs(std::max(outCount_ + m, 2 * outCapacity_));
  TwMatrix::windowMeans(window_.data(), m, k_, w_.data(), wSum_, out_ + outCount_);
  outCount_ += m;
  const int used = m * k_;  // the next window starts here
  std::memmove(window_.data(), window_.data() + used,
               static_cast<size_t>(fill_ - used) * sizeof(float));
  fill_ -= used;
}

void RawChannelSink::push(float v) { push(&v, 1); }

void RawChannelSink::push(const float* v, int n) {
  int i = 0;
  if (firstUsable_ < 0) {
    // A leading run of unusable values is counted until the first usable one,
    // whose value they all take.
    while (i < n && std::isnan(v[i])) ++i;
    pushed_ += i;
    if (i == n) return;
    firstUsable_ = pushed_;
    last_ = v[i];
    const long long lead = std::min<long long>(pushed_, INT_MAX);
    for (long long r = 0; r < lead; ++r) take(last_);
  }
  // Values past the first INT_MAX are never used.
  if (pushed_ + (n - i) > INT_MAX) n = i + static_cast<int>(std::max<long long>(0, INT_MAX - pushed_));
  while (i < n) {
    if (fill_ == capacity_) makeRoom();
    // As many values as the window has room for: copied whole when none is
    // unusable, else each gap takes the last usable value.
    const int run = std::min(n - i, capacity_ - fill_);
    const float* in = v + i;
    float* to = window_.data() + fill_;
    bool gap = false;
    for (int r = 0; r < run; ++r) gap |= std::isnan(in[r]);
    if (!gap) {
      std::memcpy(to, in, static_cast<size_t>(run) * sizeof(float));
      last_ = in[run - 1];
    } else {
      for (int r = 0; r < run; ++r) {
        if (!std::isnan(in[r])) last_ = in[r];
        to[r] = last_;
      }
    }
    fill_ += run;
    pushed_ += run;
    i += run;
  }
}

int RawChannelSink::decimated() const {
  if (firstUsable_ < 0) return 0;
  return static_cast<int>(std::min<long long>(decimatedLength(pushed_, k_), INT_MAX));
}

int RawChannelSink::finish(long long n, float*& out) { return finishAt(n, out, true); }

int RawChannelSink::finishRepairedBeyond(long long n, float*& out) {
  return finishAt(n, out, false);
}

int RawChannelSink::finishAt(long long n, float*& out, bool refuseLate) {
  out = nullptr;
  if (n > pushed_) n = pushed_;
  if (n < 0) n = 0;
  if (n > INT_MAX) n = INT_MAX;
  int m = 0;
  if (n == 0 || firstUsable_ < 0 || (refuseLate && firstUsable_ >= n)) {
    m = -1;
  } else if (n >= 2LL * k_) {
    decimateWindow();
    m = static_cast<int>(decimatedLength(n, k_));  // never more than made: n <= pushed
    if (m == outCapacity_) {
      out = out_;
      out_ = nullptr;
    } else {
      out = new float[static_cast<size_t>(m)];
      std::memcpy(out, out_, static_cast<size_t>(m) * sizeof(float));
    }
  }
  reset();
  return m;
}

void RawChannelSink::reset() {
  delete[] out_;
  out_ = nullptr;
  outCount_ = outCapacity_ = 0;
  std::vector<float>().swap(window_);
  fill_ = capacity_ = 0;
  pushed_ = 0;
  firstUsable_ = -1;
  last_ = 0.0f;
}

// The raw channel sink: holds the channel's values until it ends, then
// repairs and decimates them with the shared helpers.
#include "RawChannelSink.h"

#include <climits>

#include "Matrix.h"
#include "NumberText.h"

RawChannelSink::RawChannelSink(int k, int expected) : k_(k) {
  if (expected > 0) values_.reserve(static_cast<size_t>(expected));
}

void RawChannelSink::push(float v) {
  values_.push_back(v);
  ++pushed_;
}

void RawChannelSink::push(const float* v, int n) {
  for (int i = 0; i < n; ++i) push(v[i]);
}

int RawChannelSink::finish(long long n, float*& out) {
  out = nullptr;
  // n is clipped to pushed() and to 0..INT_MAX, because the helpers take int counts.
  if (n > pushed_) n = pushed_;
  if (n < 0) n = 0;
  if (n > INT_MAX) n = INT_MAX;
  const int used = static_cast<int>(n);
  int m = 0;
  // Gives -1 when no value is usable. Fewer than 2k values, or k below 1, leave m at 0 and out
  // null.
  if (used == 0 || !fillFromNeighbours(values_.data(), used)) {
    m = -1;
  } else if (k_ >= 1 && used >= 2 * k_) {
    // reduceVec works on a plain array that the caller will own, so the repaired values are copied
    // out of the vector.
    float* data = new float[used];
    for (int i = 0; i < used; ++i) data[i] = values_[static_cast<size_t>(i)];
    m = TwMatrix::reduceVec(k_, data, used);
    out = data;
    if (m <= 0) {
      delete[] out;
      out = nullptr;
      m = 0;
    }
  }
  // Swapping with an empty vector releases the storage, which clear() would keep.
  std::vector<float>().swap(values_);
  pushed_ = 0;
  return m;
}

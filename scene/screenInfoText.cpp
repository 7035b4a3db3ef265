#include "screenInfoText.h"

#include <cmath>
#include <cstdio>

void formatClock(double tagOnHours, int sample, float sampleRate, char* out, int outSize) {
  // Tag-on is a whole second of the day; its hours come as a float, which
  // holds it only to a few milliseconds: round it back to its second, then
  // count whole seconds, so that a second is never lost to the fraction.
  const double tagOnSec = std::round(tagOnHours * 3600.0);
  const double after = static_cast<double>(sample) / static_cast<double>(sampleRate);
  // A sample on a whole second (within a microsecond) shows that second.
  const long long total = static_cast<long long>(std::floor(tagOnSec + after + 1e-6));
  const long long h = total / 3600;
  const long long m = (total / 60) % 60;
  const long long sec = total % 60;
  std::snprintf(out, static_cast<size_t>(outSize), "%lld: %lld: %lld", h, m, sec);
}

ScreenInfoTexts screenInfoTexts(float depthMetres, float cursorTimeSec, double tagOnHours,
                                int cursor, float sampleRate) {
  ScreenInfoTexts t{};
  char clock[40];  // "h: m: s": three ints of at most 11 characters, two ": " and the end
  formatClock(tagOnHours, cursor, sampleRate, clock, sizeof clock);
  std::snprintf(t.depth, sizeof t.depth, "Depth: %3.2f", depthMetres);
  std::snprintf(t.seconds, sizeof t.seconds, "Sec:  %3.2f", cursorTimeSec);
  std::snprintf(t.clock, sizeof t.clock, "Tm HMS: %s", clock);
  return t;
}

#include "screenInfoText.h"

#include <cmath>
#include <cstdio>

void formatClock(double tagOnHours, int sample, float sampleRate, char* out, int outSize) {
  const double hours =
      tagOnHours + static_cast<double>(sample) / (static_cast<double>(sampleRate) * 60.0 * 60.0);
  const double h = std::trunc(hours);
  const float minutes = static_cast<float>((hours - h) * 60.0);
  const float m = std::trunc(minutes);
  const float s = std::trunc((minutes - m) * 60.0f);
  std::snprintf(out, static_cast<size_t>(outSize), "%d: %d: %d", static_cast<int>(h),
                static_cast<int>(m), static_cast<int>(s));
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

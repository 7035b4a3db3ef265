#include "screenInfoText.h"

#include <gtest/gtest.h>

#include <string>

TEST(ScreenInfoText, ClockTimeOfASampleHasNoLeadingZerosAndPassesMidnight) {
  struct Case {
    double tagOnHours;
    int sample;
    float rate;  // Hz
    const char* want;
  };
  const Case cases[] = {
      {10.5, 1800, 2.0f, "10: 45: 0"},  // 900 s after 10:30:00
      {10.0, 30, 1.0f, "10: 0: 30"},
      {23.5, 7200, 2.0f, "24: 30: 0"},  // the hour is not reduced modulo 24
      {0.0, 0, 5.0f, "0: 0: 0"},
  };
  for (const auto& c : cases) {
    char out[kScreenInfoTextSize];
    formatClock(c.tagOnHours, c.sample, c.rate, out, sizeof out);
    EXPECT_STREQ(out, c.want) << c.tagOnHours << " h + sample " << c.sample;
  }
}

TEST(ScreenInfoText, BoxLinesCarryDepthSecondsAndClock) {
  const ScreenInfoTexts t = screenInfoTexts(35.256f, 450.0f, 10.5, 900, 2.0f);
  EXPECT_STREQ(t.depth, "Depth: 35.26");
  EXPECT_STREQ(t.seconds, "Sec:  450.00");
  EXPECT_STREQ(t.clock, "Tm HMS: 10: 37: 30");
}

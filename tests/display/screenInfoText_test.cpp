#include "screenInfoText.h"

#include <gtest/gtest.h>

#include <cstdio>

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

// Tag-on hours come from a float: every tag-on second of a day and samples
// at 5 Hz show the clock second the tables give, never one early.
TEST(ScreenInfoText, ClockTimeIsNotASecondEarly) {
  for (int tagOn = 0; tagOn < 86400; tagOn += 7) {
    const float hours = static_cast<float>(tagOn / 3600.0);
    for (int sample : {0, 3, 100, 101, 4321}) {
      const long long total = tagOn + sample / 5;  // whole seconds at 5 Hz
      char want[40], out[kScreenInfoTextSize];
      std::snprintf(want, sizeof want, "%lld: %lld: %lld", total / 3600, (total / 60) % 60, total % 60);
      formatClock(hours, sample, 5.0f, out, sizeof out);
      ASSERT_STREQ(out, want) << "tag-on " << tagOn << " s, sample " << sample;
    }
  }
}

TEST(ScreenInfoText, BoxLinesCarryDepthSecondsAndClock) {
  const ScreenInfoTexts t = screenInfoTexts(35.256f, 450.0f, 10.5, 900, 2.0f);
  EXPECT_STREQ(t.depth, "Depth: 35.26");
  EXPECT_STREQ(t.seconds, "Sec:  450.00");
  EXPECT_STREQ(t.clock, "Tm HMS: 10: 37: 30");
}

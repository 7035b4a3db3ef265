#include "SessionSettings.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

// What the header's defaults do not show: the two text fields read empty there
// but the constructor fills them, and the two sample-rate fields describe one
// rate, so a fresh record must agree with itself.
TEST(GUIstructTest, FreshRecordTextFieldsAndRateAgree) {
  SessionSettings g;
  EXPECT_STREQ(g.requests.outputName, "Sample");
  EXPECT_STREQ(g.requests.trackName, "_");
  EXPECT_FLOAT_EQ(g.record.secPerSample * g.record.sampleRate, 1.0f);
}

TEST(GUIstructTest, BoundedCopyKeepsTheTerminatorInsideEachTextField) {
  SessionSettings g;
  const std::string longWord(40, 'w');
  EXPECT_FALSE(boundedCopy(g.requests.outputName, kOutputNameSize, longWord.c_str()));
  EXPECT_FALSE(boundedCopy(g.requests.trackName, kTrackNameSize, longWord.c_str()));
  EXPECT_EQ(std::strlen(g.requests.outputName), 29u);
  EXPECT_EQ(std::strlen(g.requests.trackName), 19u);
  // The field after trackName is untouched.
  EXPECT_EQ(g.contents.categoryCount, 0);
  EXPECT_TRUE(boundedCopy(g.requests.trackName, kTrackNameSize, "dive7"));
  EXPECT_STREQ(g.requests.trackName, "dive7");
}

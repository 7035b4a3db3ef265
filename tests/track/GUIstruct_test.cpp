#include "GUIstruct.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

TEST(GUIstructTest, FreshRecordHoldsTheStartingValues) {
  GUIstruct g;
  struct IntCase { const char* name; int got; int want; };
  const IntCase ints[] = {
      {"interactionMode", g.interactionMode, MODE_KEY_POINTS},
      {"pendingAction", g.pendingAction, ACTION_SET_TIME},
      {"animal", g.animal, ANIMAL_HUMPBACK},
      {"tagType", g.tagType, TAG_DTAG},
      {"controlsMode", g.controlsMode, CONTROLS_SHOWN},
      {"trackLengthMode", g.trackLengthMode, TRACK_FULL},
      {"useDepth", g.useDepth, 1},
      {"rawSmooth", g.rawSmooth, 25},
      {"soundRatio", g.soundRatio, 1},
      {"lastControlId", g.lastControlId, 0},  // below the first category id
      {"examplePart", g.examplePart, EXAMPLE_DIVE},
      {"classCount", g.classCount, 0},
      {"updateRequested", g.updateRequested, 0},
      {"showAnimal", g.showAnimal, 0},
      {"showShadow", g.showShadow, 0},
      {"playing", g.playing, 0},
      {"hasFrameData", g.hasFrameData, 0},
  };
  for (const auto& c : ints) EXPECT_EQ(c.got, c.want) << c.name;

  struct FloatCase { const char* name; float got; float want; };
  const FloatCase floats[] = {
      {"rawSampleRate", g.rawSampleRate, 5.0f}, {"defaultSpeed", g.defaultSpeed, 0.5f},
      {"flukingGain", g.flukingGain, 1.0f},     {"spectBrightness", g.spectBrightness, 1.0f},
      {"spectFreqZoom", g.spectFreqZoom, 0.5f}, {"declination", g.declination, 0.0f},
      {"tagOnSec", g.tagOnSec, 0.0f},           {"tagOnHours", g.tagOnHours, 0.0f},
      {"speedParms[0]", g.speedParms[0], -0.0394f}, {"speedParms[1]", g.speedParms[1], 0.9928f},
      {"speedParms[2]", g.speedParms[2], -2.384f},
  };
  for (const auto& c : floats) EXPECT_FLOAT_EQ(c.got, c.want) << c.name;

  EXPECT_STREQ(g.outputName, "Sample");
  EXPECT_STREQ(g.trackName, "_");
}

TEST(GUIstructTest, BoundedCopyKeepsTheTerminatorInsideEachTextField) {
  GUIstruct g;
  const std::string longWord(40, 'w');
  EXPECT_FALSE(boundedCopy(g.outputName, kOutputNameSize, longWord.c_str()));
  EXPECT_FALSE(boundedCopy(g.trackName, kTrackNameSize, longWord.c_str()));
  EXPECT_EQ(std::strlen(g.outputName), 29u);
  EXPECT_EQ(std::strlen(g.trackName), 19u);
  // The field after trackName is untouched.
  EXPECT_EQ(g.categoryCount, 0);
  EXPECT_TRUE(boundedCopy(g.trackName, kTrackNameSize, "dive7"));
  EXPECT_STREQ(g.trackName, "dive7");
}

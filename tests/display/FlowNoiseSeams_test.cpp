// The frame loop's and the keys' calls into the sound procedures reach the
// central object: the logs are opened and closed, the speed-from-sound save is
// refused without sound and the steps answer for the cursor sample.
#include "GUIstruct.h"
#include "TempDirTest.h"
#include "Track.h"
#include "frameSeams.h"
#include "whalePath.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST_F(TempDirTest, SoundProcedureSeamsReachTheCentralObject) {
  GUIstruct gui;
  whalePath wp(&gui);
  Track* track = new Track(&gui, 0);  // the central object frees it
  track->allocTrackMem(3);
  track->soundSpeed[1] = 1.25f;  // m/s
  wp.track = track;
  wp.nSamples = 3;
  wp.cursor = 1;

  StreamCapture cap(2);
  // Without sound the log is refused and no file is created.
  EXPECT_FALSE(seamOpenCalibFile(&wp, "speedCal.txt"));
  EXPECT_EQ(spf, nullptr);
  EXPECT_EQ(seamCalcSpeedSound(&wp), 0);  // level sample: nothing to calibrate
  EXPECT_EQ(seamGetLunge(&wp), 0);        // at the surface
  EXPECT_FALSE(seamUpdateTrackSpeed(&wp));  // within the last 500 samples
  seamCloseCalibFile(&wp);
  EXPECT_EQ(spf, nullptr);
  seamSaveSpdFromSound(&wp);
  seamUpdateSpect(&wp);  // panel hidden: nothing
  seamApplySpeedFromSound(&wp);
  const std::string text = cap.finish();

  EXPECT_FALSE(fileExists("speedCal.txt"));
  EXPECT_NE(text.find("NO SOUND : SpdFromSnd.txt not written\n"), std::string::npos);
  EXPECT_FALSE(fileExists("SpdFromSnd.txt"));
  EXPECT_NE(text.find("Apply Speed from Sound \n"), std::string::npos);
}

}  // namespace

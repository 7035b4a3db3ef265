// The sound procedures that the frame loop's batch passes and the keys call on
// the central object: the logs are opened and closed, the speed-from-sound save
// is refused without sound and the steps answer for the cursor sample.
#include "SessionSettings.h"
#include "TempDirTest.h"
#include "Track.h"
#include "Session.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST_F(TempDirTest, SoundProceduresOnTheCentralObject) {
  SessionSettings gui;
  Session wp(&gui);
  Track* track = new Track(&gui.record, &gui.track, 0);  // the central object frees it
  track->allocTrackMem(3);
  track->soundSpeed[1] = 1.25f;  // m/s
  wp.data.track = track;
  wp.data.nSamples = 3;
  wp.playback.cursor = 1;

  StreamCapture cap(2);
  // Without sound the log is refused and no file is created.
  EXPECT_FALSE(wp.openCalibFile("speedCal.txt"));
  EXPECT_EQ(wp.sound.procedureLog(), nullptr);
  EXPECT_EQ(wp.calcSpeedSound(), 0);  // level sample: nothing to calibrate
  EXPECT_EQ(wp.getLunge(), 0);        // at the surface
  EXPECT_FALSE(wp.updateTrackSpeed());  // within the last 500 samples
  wp.closeCalibFile();
  EXPECT_EQ(wp.sound.procedureLog(), nullptr);
  wp.saveSpdFromSound();
  wp.updateSpect();  // panel hidden: nothing
  wp.applySpeedFromSound();
  const std::string text = cap.finish();

  EXPECT_FALSE(fileExists("speedCal.txt"));
  EXPECT_NE(text.find("NO SOUND : SpdFromSnd.txt not written\n"), std::string::npos);
  EXPECT_FALSE(fileExists("SpdFromSnd.txt"));
  EXPECT_NE(text.find("Apply Speed from Sound \n"), std::string::npos);
}

}  // namespace

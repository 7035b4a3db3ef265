// Decisions of the entry point and its callbacks that need no window.
#include "appRules.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "ConfigWords.h"
#include "SessionSettings.h"
#include "constants.h"
#include "overlayCodes.h"

namespace {

// A FILE* over a fixed text, for console input.
FILE* textStream(const std::string& text) {
  FILE* f = std::tmpfile();
  std::fputs(text.c_str(), f);
  std::rewind(f);
  return f;
}

std::string streamText(FILE* f) {
  std::rewind(f);
  std::string s;
  char buf[256];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) s.append(buf, n);
  return s;
}

}  // namespace

TEST(ConfigPromptTest, ReadsOneBoundedWordFixesItAndLeavesTheNextWordWhole) {
  struct Case {
    const char* input;
    const char* name;    // configName after the prompt
    const char* err;     // everything written to the error stream
    const char* restOf;  // next word still to be read from the input
  };
  const Case cases[] = {
      {"nofile\nq\n", "nofile.txt", "Enter File Name: \n", "q"},
      {"  x.bin  ", "x.bin", "Enter File Name: \n", ""},
      {"abcdefghijklmnopqrstuvwxyz0123456789\nq\n", "",
       "Enter File Name: \n"
       "NAME TOO LONG (at most 24 characters) abcdefghijklmnopqrstuvwxyz0123456789.txt\n",
       "q"},
      {"abcdefghijklmnopqrstu\nq\n", "",
       "Enter File Name: \nNAME TOO LONG (at most 24 characters) abcdefghijklmnopqrstu.txt\n", "q"},
      {"abcdefghijklmnopqrstu.bin\nq\n", "",
       "Enter File Name: \nNAME TOO LONG (at most 24 characters) abcdefghijklmnopqrstu.bin\n", "q"},
      // The longest reload configuration the program writes: "w", a track name
      // of 19 characters and ".txt".
      {"wabcdefghijklmnopqrs.txt\nq\n", "wabcdefghijklmnopqrs.txt", "Enter File Name: \n", "q"},
      {"wabcdefghijklmnopqrst.txt\nq\n", "",
       "Enter File Name: \nNAME TOO LONG (at most 24 characters) wabcdefghijklmnopqrst.txt\n", "q"},
      // A tag archive opened as named may be as long as its data key accepts
      // (39 characters), and is never given ".txt".
      {"abcdefghijklmnopqrstu.nc\nq\n", "abcdefghijklmnopqrstu.nc", "Enter File Name: \n", "q"},
      {"corky210816-97_10Hzprh.mat\nq\n", "corky210816-97_10Hzprh.mat", "Enter File Name: \n", "q"},
      {"abcdefghijklmnopqrstuvwxyz0123456789.nc\nq\n", "abcdefghijklmnopqrstuvwxyz0123456789.nc",
       "Enter File Name: \n", "q"},
      {"abcdefghijklmnopqrstuvwxyz012345678.mat\nq\n", "abcdefghijklmnopqrstuvwxyz012345678.mat",
       "Enter File Name: \n", "q"},
      {"abcdefghijklmnopqrstuvwxyz0123456789X.nc\nq\n", "",
       "Enter File Name: \n"
       "NAME TOO LONG (at most 39 characters) abcdefghijklmnopqrstuvwxyz0123456789X.nc\n",
       "q"},
      // Only the ending makes an archive: a long name with ".nc" inside is a
      // configuration's.
      {"abcdefghijklmnopqrstu.nc.txt\nq\n", "",
       "Enter File Name: \nNAME TOO LONG (at most 24 characters) abcdefghijklmnopqrstu.nc.txt\n", "q"},
      {"", "", "Enter File Name: \n", ""},  // end of input
  };
  for (const Case& c : cases) {
    FILE* in = textStream(c.input);
    FILE* err = std::tmpfile();
    char configName[kStartNameSize];
    std::memset(configName, 'X', sizeof configName);
    promptConfigName(in, err, configName);
    EXPECT_STREQ(configName, c.name) << c.input;
    EXPECT_EQ(streamText(err), c.err) << c.input;
    char next[64] = {};
    readConfigWord(in, next, sizeof next);
    EXPECT_STREQ(next, c.restOf) << c.input;
    std::fclose(in);
    std::fclose(err);
  }
}

TEST(ProjectionTest, FrustumFollowsTheWindowAspectAndZoom) {
  const ViewProjection p = frustumFor(480.0f / 720.0f, 1.2f);
  EXPECT_DOUBLE_EQ(p.left, -100.0);
  EXPECT_DOUBLE_EQ(p.right, 100.0);
  EXPECT_NEAR(p.bottom, -66.6667, 1e-3);
  EXPECT_NEAR(p.top, 66.6667, 1e-3);
  EXPECT_DOUBLE_EQ(p.nearPlane, 230.0);
  EXPECT_DOUBLE_EQ(p.farPlane, 5000.0);
  EXPECT_FLOAT_EQ(p.preScale, 1.5f);
  EXPECT_FLOAT_EQ(p.translateZ, -300.0f);
  EXPECT_FLOAT_EQ(p.zoom, 1.2f);

  // Before the window reports its size the frustum is +-75 high whatever the size.
  const ViewProjection s = startupProjection();
  EXPECT_DOUBLE_EQ(s.bottom, -75.0);
  EXPECT_DOUBLE_EQ(s.top, 75.0);
  EXPECT_DOUBLE_EQ(s.left, -100.0);
  EXPECT_FLOAT_EQ(s.zoom, 1.0f);
}

// The zoom stays within bounds that zoom in and out can always leave: hundreds
// of zoom-outs never reach a denormal that zoom-in cannot bring back.
TEST(ProjectionTest, ZoomIsHeldWithinItsBounds) {
  struct Case {
    float scale, factor, result;
  };
  const Case cases[] = {
      {1.0f, 1.2f, 1.2f},
      {1.0f, 0.83f, 0.83f},
      {1.1e-4f, 0.83f, kMinViewScale},
      {kMinViewScale, 0.94f, kMinViewScale},
      {kMinViewScale, 1.2f, 1.2f * kMinViewScale},
      {900.0f, 1.2f, kMaxViewScale},
      {2.0f, 0.0f, 2.0f},        // factors that are not positive numbers change nothing
      {2.0f, -1.0f, 2.0f},
      {2.0f, NAN, 2.0f},
      {2.0f, INFINITY, 2.0f},
      {NAN, 1.2f, kMinViewScale},  // a lost scale comes back into range
  };
  for (const Case& c : cases) {
    EXPECT_FLOAT_EQ(zoomedScale(c.scale, c.factor), c.result) << c.scale << " x " << c.factor;
  }
  float s = 1.0f;
  for (int i = 0; i < 1000; ++i) s = zoomedScale(s, 0.83f);  // key ','
  EXPECT_FLOAT_EQ(s, kMinViewScale);
  for (int i = 0; i < 51; ++i) s = zoomedScale(s, 1.2f);  // key '.'
  EXPECT_GT(s, 1.0f);
}

TEST(HeldDragTest, SpeedBarWhileStoppedCollectsStepsUntilAWholeSample) {
  struct Case {
    float dt;
    int framesWithoutCall;
    int steps;
  };
  // 0.3 per frame: the sum is 0.3, 0.6, 0.9, 1.2 after four frames; the fifth moves.
  const Case cases[] = {{0.3f, 4, 1}, {-0.3f, 4, -1}, {2.5f, 1, 2}, {-1.7f, 1, -1}};
  for (const Case& c : cases) {
    float sumDt = 0.0f;
    for (int frame = 1; frame <= c.framesWithoutCall; ++frame) {
      DragCall call = heldDragStep(OVERLAY_SPEED, true, false, c.dt, &sumDt, 0, 0);
      EXPECT_EQ(call.kind, DRAG_NONE) << "dt " << c.dt << " frame " << frame;
    }
    DragCall call = heldDragStep(OVERLAY_SPEED, true, false, c.dt, &sumDt, 0, 0);
    EXPECT_EQ(call.kind, DRAG_ADVANCE) << c.dt;
    EXPECT_EQ(call.steps, c.steps) << c.dt;
    EXPECT_EQ(sumDt, 0.0f) << c.dt;
  }
}

TEST(HeldDragTest, EachControlMakesItsCallOnlyWhileTheButtonIsHeld) {
  struct Case {
    int op;
    bool moving;
    bool playing;
    DragCallKind kind;
    float value;
  };
  const float dt = 40.0f, sc = 1.0f, rot = -1.5f;
  const Case cases[] = {
      {OVERLAY_ZOOM, true, false, DRAG_CHANGE_SCALE, 1.06f},
      {OVERLAY_SPEED, true, true, DRAG_PLAY_RATE, 1.1f},  // 40 / 400 + 1
      {OVERLAY_ROTATE, true, false, DRAG_ROTATE_TAG, -1.5f},
      {OVERLAY_TOGGLE, true, false, DRAG_NONE, 0.0f},
      {OVERLAY_ZOOM, false, false, DRAG_NONE, 0.0f},
      {OVERLAY_SPEED, false, true, DRAG_NONE, 0.0f},
      {OVERLAY_ROTATE, false, false, DRAG_NONE, 0.0f},
  };
  for (const Case& c : cases) {
    float sumDt = 0.5f;
    DragCall call = heldDragStep(c.op, c.moving, c.playing, dt, &sumDt, sc, rot);
    EXPECT_EQ(call.kind, c.kind) << c.op << " moving " << c.moving;
    EXPECT_FLOAT_EQ(call.value, c.value) << c.op << " moving " << c.moving;
    EXPECT_EQ(sumDt, 0.5f) << "only the stopped speed bar collects steps";
  }
  float sumDt = 0.0f;
  EXPECT_FLOAT_EQ(heldDragStep(OVERLAY_ZOOM, true, false, 0, &sumDt, -1.0f, 0).value, 0.94f);
}

namespace {

// A scripted track for the batch procedures: the cursor moves by k per
// advance and passes the end at `length`; steps report done from `doneAt` on.
struct FakeRun {
  int cursor = 100;
  int length = 1000;
  int calibDoneAt = -1;  // calibration step count at which done is reported
  int lungeDoneAt = -1;
  int speedSteps = 0;  // updateTrackSpeed returns true this many times
  int calibSteps = 0, lungeSteps = 0, speedCalls = 0;
  int draws = 0, closes = 0, saves = 0, advances = 0;
};

FakeRun* run(void* ctx) {
  return static_cast<FakeRun*>(ctx);
}

BatchOps fakeOps(FakeRun* r) {
  BatchOps ops;
  ops.ctx = r;
  ops.calcSpeedSound = [](void* c) {
    FakeRun* f = run(c);
    return ++f->calibSteps == f->calibDoneAt ? 1 : 0;
  };
  ops.advance = [](void* c, int k) {
    FakeRun* f = run(c);
    f->advances++;
    f->cursor += k;
    if (f->cursor >= f->length) {
      f->cursor = 20;
      return -1;
    }
    return f->cursor;
  };
  ops.drawFrame = [](void* c) { run(c)->draws++; };
  ops.closeCalibFile = [](void* c) { run(c)->closes++; };
  ops.updateTrackSpeed = [](void* c) {
    FakeRun* f = run(c);
    return f->speedCalls++ < f->speedSteps;
  };
  ops.saveSpdFromSound = [](void* c) { run(c)->saves++; };
  ops.getLunge = [](void* c) {
    FakeRun* f = run(c);
    return ++f->lungeSteps == f->lungeDoneAt ? 1 : 0;
  };
  return ops;
}

std::string runLoops(BatchState& flags, FakeRun& r) {
  FILE* err = std::tmpfile();
  runBatchLoops(flags, fakeOps(&r), err);
  std::string text = streamText(err);
  std::fclose(err);
  return text;
}

}  // namespace

TEST(BatchLoopTest, CalibrationThatNeverQualifiesStopsAtTheEndOfTheTrack) {
  BatchState flags;
  flags.calibSound = true;
  FakeRun r;  // cursor 100, end at 1000, step 5: the 180th advance passes the end
  EXPECT_EQ(runLoops(flags, r), "CAL 1\n");
  EXPECT_EQ(r.advances, 180);
  EXPECT_EQ(r.draws, 180);  // every step is drawn, the last one too
  EXPECT_EQ(r.closes, 1);
  EXPECT_FALSE(flags.calibSound);
  EXPECT_EQ(flags.lastAdvance, -1);
  EXPECT_EQ(flags.calibCount, 1);
}

TEST(BatchLoopTest, CalibrationPassEndsAtDoneAndSharesItWithTheLungeSearch) {
  BatchState flags;
  flags.calibSound = true;
  flags.findingLunges = true;
  FakeRun r;
  r.calibDoneAt = 3;
  EXPECT_EQ(runLoops(flags, r), "CAL 1\n\nCOUNT 1\n");
  EXPECT_EQ(r.calibSteps, 3);
  EXPECT_TRUE(flags.calibSound);  // runs again next frame
  EXPECT_EQ(r.closes, 0);
  // The lunge search did not step, yet its count advanced.
  EXPECT_EQ(r.lungeSteps, 0);
  EXPECT_EQ(flags.lungeSampleCount, 1);
  EXPECT_TRUE(flags.findingLunges);
}

TEST(BatchLoopTest, CalibrationStopsAfterAThousandPassesWithoutClosingTheLog) {
  BatchState flags;
  flags.calibSound = true;
  flags.calibCount = 1000;
  FakeRun r;
  r.calibDoneAt = 1;
  EXPECT_EQ(runLoops(flags, r), "CAL 1001\n");
  EXPECT_FALSE(flags.calibSound);
  EXPECT_EQ(r.closes, 0);
}

TEST(BatchLoopTest, SpeedFromSoundRunsOnceThenSaves) {
  BatchState flags;
  flags.speedFromSound = true;
  FakeRun r;
  r.speedSteps = 3;
  EXPECT_EQ(runLoops(flags, r), "Test Sound \n");
  EXPECT_EQ(r.advances, 3);
  EXPECT_EQ(r.cursor, 100 + 3 * 24);
  EXPECT_EQ(r.draws, 3);
  EXPECT_EQ(r.saves, 1);
  EXPECT_FALSE(flags.speedFromSound);
}

TEST(BatchLoopTest, LungeSearchDrawsNothingAndStopsAtTheEndOfTheTrack) {
  BatchState flags;
  flags.findingLunges = true;
  FakeRun r;  // never done: 75 advances of 12 pass the end
  EXPECT_EQ(runLoops(flags, r), "\nCOUNT 1\n");
  EXPECT_EQ(r.advances, 75);
  EXPECT_EQ(r.draws, 0);
  EXPECT_EQ(r.closes, 1);
  EXPECT_FALSE(flags.findingLunges);

  // A search that finds its step done keeps running at the next frame.
  BatchState again;
  again.findingLunges = true;
  FakeRun r2;
  r2.lungeDoneAt = 2;
  runLoops(again, r2);
  EXPECT_EQ(r2.lungeSteps, 2);
  EXPECT_TRUE(again.findingLunges);
  EXPECT_EQ(r2.closes, 0);
}

TEST(IdleTest, UpdateRunsOnceWhenRequested) {
  SessionSettings gui;
  int calls = 0;
  auto count = [](void* c) { ++*static_cast<int*>(c); };
  idleUpdate(&gui, count, &calls);
  EXPECT_EQ(calls, 0);
  gui.requests.updateRequested = true;
  idleUpdate(&gui, count, &calls);
  EXPECT_EQ(calls, 1);
}

TEST(RestTest, OnlyWhatChangesTheSceneWithoutInputKeepsTheLoopDrawing) {
  struct Case {
    const char* what;
    void (*set)(FrameLoopState& s);
    bool moves;
  };
  const Case cases[] = {
      {"nothing (the start: button flag set, no control)", [](FrameLoopState& s) { s.buttonHeld = true; }, false},
      {"playback", [](FrameLoopState& s) { s.playing = true; }, true},
      {"rotate held", [](FrameLoopState& s) { s.buttonHeld = true; s.overlayControl = OVERLAY_ROTATE; }, true},
      {"speed bar held", [](FrameLoopState& s) { s.buttonHeld = true; s.overlayControl = OVERLAY_SPEED; }, true},
      {"zoom held", [](FrameLoopState& s) { s.buttonHeld = true; s.overlayControl = OVERLAY_ZOOM; }, true},
      {"zoom released", [](FrameLoopState& s) { s.overlayControl = OVERLAY_ZOOM; }, false},
      {"view drag (no control)", [](FrameLoopState& s) { s.buttonHeld = true; s.overlayControl = OVERLAY_NONE; }, false},
      {"Set / Rec / Play held", [](FrameLoopState& s) { s.buttonHeld = true; s.overlayControl = OVERLAY_TOGGLE; }, false},
      {"SetAz held", [](FrameLoopState& s) { s.buttonHeld = true; s.overlayControl = OVERLAY_SET_AZIMUTH; }, false},
      {"refresh held", [](FrameLoopState& s) { s.buttonHeld = true; s.overlayControl = OVERLAY_REFRESH_SPECT; }, false},
      {"speed calibration", [](FrameLoopState& s) { s.calibSound = true; }, true},
      {"speed from sound", [](FrameLoopState& s) { s.speedFromSound = true; }, true},
      {"lunge search", [](FrameLoopState& s) { s.findingLunges = true; }, true},
      {"sound playing", [](FrameLoopState& s) { s.soundPlaying = true; }, true},
      {"movie recording", [](FrameLoopState& s) { s.recording = true; }, true},
      {"request waiting", [](FrameLoopState& s) { s.updateRequested = true; }, true},
  };
  for (const Case& c : cases) {
    FrameLoopState s;
    c.set(s);
    EXPECT_EQ(sceneMoves(s), c.moves) << c.what;
  }
}

TEST(RestTest, SettleFramesFollowTheLastMovingFrameThenTheLoopRests) {
  int left = 0;
  EXPECT_FALSE(drawAnotherFrame(false, &left)) << "nothing moves, nothing left";
  EXPECT_EQ(left, 0);

  // A moving frame restarts the count; exactly kSettleFrames follow it.
  EXPECT_TRUE(drawAnotherFrame(true, &left));
  for (int i = 0; i < kSettleFrames; ++i) EXPECT_TRUE(drawAnotherFrame(false, &left)) << i;
  EXPECT_FALSE(drawAnotherFrame(false, &left));

  // Motion in the middle of the tail starts it again in full.
  left = 3;
  EXPECT_TRUE(drawAnotherFrame(true, &left));
  EXPECT_EQ(left, kSettleFrames);
}

// The control panel asks for x 1000: on a 1280-pixel screen a 308-pixel
// panel moves left to end on the screen; on a wide screen it stays.
TEST(PanelPlace, ThePanelEndsOnTheScreen) {
  const struct {
    int wanted, width, screen, left;
  } cases[] = {
      {1000, 308, 1280, 972}, {1000, 308, 1920, 1000}, {1000, 308, 1308, 1000},
      {1000, 1500, 1280, 0},  {1000, 308, 0, 1000},
  };
  for (const auto& c : cases)
    EXPECT_EQ(leftOnScreen(c.wanted, c.width, c.screen), c.left)
        << c.wanted << " " << c.width << " " << c.screen;
}

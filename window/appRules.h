// The decisions of the entry point and its callbacks (appMain.cpp, where the
// display callback `redraw` is the frame loop), kept free of the window and of
// GL so that they can be checked on their own: the console name rule, the
// projection parameters, the effect of a held overlay control, the batch
// procedures that run inside the display callback, the idle request check and
// when the frame loop may rest.
#pragma once

#include <cstdio>

struct SessionSettings;

// ---- configuration file name typed at the console ----

// Writes "Enter File Name: " to err, reads one word from in, writes "\n" and
// makes the configuration file name in configName (kStartNameSize bytes): a
// word containing "bin" or "txt" or naming a tag archive (".nc", ".mat") is
// used as typed, any other gets ".txt" appended. A configuration's name may
// have kConfigNameSize - 1 characters, an archive's as many as its data key
// accepts. A name that would not fit is reported ("NAME TOO LONG ...") and,
// like the end of input, leaves configName empty: opening it fails and the
// configuration reader asks again.
void promptConfigName(FILE* in, FILE* err, char* configName);

// ---- projection ----

// Perspective projection of the 3-D view: the frustum, then a uniform scale by
// preScale, a move by translateZ along z and a uniform scale by zoom.
// Frustum extents are in eye units at the near plane.
struct ViewProjection {
  double left = 0.0, right = 0.0, bottom = 0.0, top = 0.0;
  double nearPlane = 0.0, farPlane = 0.0;
  float preScale = 1.0f;
  float translateZ = 0.0f;
  float zoom = 1.0f;
};

// The projection for a window of the given aspect (height / width) and zoom:
// frustum +-100 wide, +-100 * aspect high, near 230, far 5000; scale 1.5;
// move -300 along z; scale by zoom.
ViewProjection frustumFor(float aspect, float zoom);
// The projection set at start-up, before the window reports its size: the
// frustum is +-100 by +-75, with no zoom.
ViewProjection startupProjection();

// Bounds of the view zoom. At kMinViewScale the window is about 2600 km wide,
// at kMaxViewScale about 0.26 m: beyond any track or body model, and far from
// the smallest floats, so zooming back always works.
constexpr float kMinViewScale = 1.0e-4f;
constexpr float kMaxViewScale = 1.0e3f;
// The zoom scale multiplied by factor, held within kMinViewScale ...
// kMaxViewScale. A factor that is not a positive number leaves it unchanged.
float zoomedScale(float scale, float factor);

// ---- held overlay control ----

// What the frame loop does for a held overlay control in one frame.
enum DragCallKind {
  DRAG_NONE = 0,
  DRAG_ROTATE_TAG,   // Session::rotateTag(value)
  DRAG_PLAY_RATE,    // Session::changePlayRate(value)
  DRAG_ADVANCE,      // Session::advance(steps)
  DRAG_CHANGE_SCALE  // changeScale(value)
};
struct DragCall {
  DragCallKind kind = DRAG_NONE;
  float value = 0.0f;  // rotation step (deg), play-rate factor or zoom factor
  int steps = 0;       // cursor steps (samples) for DRAG_ADVANCE
};

// One frame of a held overlay control op (OVERLAY_* code), only while moving.
// Rotate passes rot on; speed changes the play rate by dt / 400 + 1 while
// playing, otherwise collects dt in *sumDt until it reaches 1 in size and then
// moves the cursor by its whole part (truncated toward zero), clearing it;
// zoom scales the view by sc * 0.06 + 1.
DragCall heldDragStep(int op, bool moving, bool playing, float dt, float* sumDt, float sc,
                      float rot);

// ---- batch procedures run inside the display callback ----

// The operations the batch procedures use; ctx is passed to each. A table, so
// that the passes' order of calls, their stops at the end of the track and
// their messages are checked with stand-ins, without a window or a data set
// (tests/display/appRules_test.cpp); the program's entries (redraw in
// appMain.cpp) call the central object and draw a frame.
struct BatchOps {
  void* ctx = nullptr;
  int (*calcSpeedSound)(void* ctx) = nullptr;  // one calibration step; 1 = done
  int (*advance)(void* ctx, int k) = nullptr;  // new cursor, or -1 past the end
  void (*drawFrame)(void* ctx) = nullptr;      // clear, draw one full view, swap
  void (*closeCalibFile)(void* ctx) = nullptr;
  bool (*updateTrackSpeed)(void* ctx) = nullptr;  // one step; false when finished
  void (*saveSpdFromSound)(void* ctx) = nullptr;
  int (*getLunge)(void* ctx) = nullptr;  // one lunge step; 1 = done
};

// The flags and counters of the batch procedures (the keys switch them on;
// the passes read and write them).
struct BatchState {
  bool calibSound = false;      // the speed calibration runs at every frame
  int calibCount = 0;           // speed-calibration passes completed
  bool speedFromSound = false;  // a speed-from-sound pass is requested
  bool findingLunges = false;   // the lunge search runs at every frame
  int lungeSampleCount = 0;     // lunge-search passes completed
  int lastAdvance = 0;          // result of the last advance (new cursor, or -1)
};

// Runs the speed calibration, speed-from-sound and lunge search passes of one
// frame, in that order, with one completion flag shared by the three. The
// calibration and lunge loops stop at the end of the track (advance -1), close
// the log and clear their flag; the calibration also stops for good after 1000
// passes. Progress goes to err ("CAL n", "Test Sound ", "COUNT n").
void runBatchLoops(BatchState& state, const BatchOps& ops, FILE* err);

// ---- idle ----

// Calls update(ctx) once when the shared record asks for an update.
void idleUpdate(const SessionSettings* gui, void (*update)(void* ctx), void* ctx);

// ---- the frame loop at rest ----

// What can change the picture from one frame to the next without any input.
struct FrameLoopState {
  bool playing = false;          // playback advances the cursor every frame
  bool buttonHeld = false;       // the left button is held (OverlayHold::buttonHeld)
  int overlayControl = 0;        // overlay control hit last (OVERLAY_* code)
  bool calibSound = false;       // batch procedures: speed calibration,
  bool speedFromSound = false;   //   speed from sound,
  bool findingLunges = false;    //   lunge search
  bool soundPlaying = false;     // the sound view's playback is sounding
  bool recording = false;        // every frame is written to the movie
  bool updateRequested = false;  // a request waits for Session::Update (a save,
                                 // a new sample file or a mode change comes with it)
};

// True when the next frame may differ from the last one although nothing is
// touched: playback, a held overlay control that acts at every frame (rotate,
// speed bar, zoom), a batch procedure, sound playing, movie recording or a
// request waiting. A plain view drag is not: it changes only with the
// pointer's motion, which is input.
bool sceneMoves(const FrameLoopState& s);

// Frames still drawn after the last input or the last moving frame, so that
// what it changed is shown and the control panel's widgets settle (hover,
// release, a rollout that opened takes its size).
constexpr int kSettleFrames = 8;

// The frame loop's decision at each idle pass: another frame is drawn while
// the scene moves (which also restarts the settle count at kSettleFrames) and
// while settle frames are left (one is used up); false when the loop may
// wait for input.
bool drawAnotherFrame(bool moves, int* settleLeft);

// Left edge (screen pixels) of a window `width` pixels wide that asks for
// `wanted`: moved left as far as needed to end on a screen `screenWidth`
// wide, never left of 0 (a screen size of 0 or less is unknown: wanted).
int leftOnScreen(int wanted, int width, int screenWidth);

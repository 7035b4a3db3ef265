/*
 * Keeps no state of its own: what must last between frames, such as the batch flags and counters,
 * the collected speed steps and the settle count, is passed in by pointer or reference and updated
 * here. The main window's callbacks gather their inputs from the shared window state and act on
 * the results. runBatchLoops reaches the session only through the BatchOps table.
 */
#include "appRules.h"

#include <cmath>
#include <cstring>

#include "ArchiveConfig.h"
#include "ConfigWords.h"
#include "SessionSettings.h"
#include "HeldWithin.h"
#include "NumberText.h"
#include "constants.h"
#include "overlayCodes.h"

// ---- configuration file name typed at the console ----

void promptConfigName(FILE* in, FILE* err, char* configName) {
  std::fprintf(err, "Enter File Name: ");
  std::fflush(err);
  char word[256] = {};  // the whole typed word is consumed, at most 255 kept
  bool cut = false;
  const bool got = readConfigWord(in, word, static_cast<int>(sizeof word), &cut);
  std::fprintf(err, "\n");
  configName[0] = '\0';
  if (!got) return;
  // A word cut at 255 bytes, or one fixConfigName cannot fit into kStartNameSize bytes, is
  // reported. The ".txt" hint is printed only for a word that would get that suffix.
  if (cut || !fixConfigName(word, true, configName, kStartNameSize)) {
    const bool keep = isArchiveName(word) || std::strstr(word, "txt") != nullptr ||
                      std::strstr(word, "bin") != nullptr;
    std::fprintf(err, "NAME TOO LONG (at most %d characters) %s%s\n", startNameLimit(word),
                 shownText(word).c_str(), keep ? "" : ".txt");
    // Cleared again, whatever fixConfigName may have written before failing.
    configName[0] = '\0';
  }
}

// ---- projection ----

namespace {
constexpr double kFrustumHalfWidth = 100.0;  // eye units at the near plane
constexpr double kStartupHalfHeight = 75.0;
constexpr double kNearPlane = 230.0;
constexpr double kFarPlane = 5000.0;
constexpr float kViewPreScale = 1.5f;
constexpr float kViewDistance = -300.0f;  // move of the scene along z
}  // namespace

ViewProjection frustumFor(float aspect, float zoom) {
  ViewProjection p;
  p.left = -kFrustumHalfWidth;
  p.right = kFrustumHalfWidth;
  // Height follows aspect = h / w. An 800 x 600 window gives 0.75, so ±75, the same as the
  // start-up frustum.
  p.bottom = -kFrustumHalfWidth * aspect;
  p.top = kFrustumHalfWidth * aspect;
  p.nearPlane = kNearPlane;
  p.farPlane = kFarPlane;
  p.preScale = kViewPreScale;
  p.translateZ = kViewDistance;
  p.zoom = zoom;
  return p;
}

ViewProjection startupProjection() {
  ViewProjection p = frustumFor(1.0f, 1.0f);
  p.bottom = -kStartupHalfHeight;
  p.top = kStartupHalfHeight;
  return p;
}

float zoomedScale(float scale, float factor) {
  // The negated comparisons also catch NaN. Zero, negative, NaN and +infinity all become 1, so the
  // scale is only clamped.
  if (!(factor > 0.0f) || !(factor < INFINITY)) factor = 1.0f;
  return heldWithin(scale * factor, kMinViewScale, kMaxViewScale);  // a NaN scale gives the least
}

// ---- held overlay control ----

DragCall heldDragStep(int op, bool moving, bool playing, float dt, float* sumDt, float sc,
                      float rot) {
  DragCall call;
  // With no button held, the call is DRAG_NONE whatever the control.
  if (!moving) return call;
  switch (op) {
    case OVERLAY_ROTATE:
      call.kind = DRAG_ROTATE_TAG;
      call.value = rot;
      break;
    case OVERLAY_SPEED:
      if (playing) {
        call.kind = DRAG_PLAY_RATE;
        // With dt 40, the factor is 1.1; a negative dt slows playback.
        call.value = dt / 400.0f + 1.0f;
      } else if (*sumDt < 1.0f && *sumDt > -1.0f) {
        *sumDt += dt;
      } else {
        // The frame that pushes the sum past ±1 does not move the cursor; the next frame does.
        // With 0.6 per frame, the sum goes 0.6, 1.2, then an advance of 1 that drops the 0.2.
        call.kind = DRAG_ADVANCE;
        call.steps = static_cast<int>(*sumDt);  // truncates toward zero
        *sumDt = 0.0f;
      }
      break;
    case OVERLAY_ZOOM:
      call.kind = DRAG_CHANGE_SCALE;
      // With sc 5, the factor is 1.3.
      call.value = sc * 0.06f + 1.0f;
      break;
    default:
      break;
  }
  return call;
}

// ---- batch procedures ----

void runBatchLoops(BatchState& s, const BatchOps& ops, FILE* err) {
  // A calibration that finishes with done set also skips the lunge search of the same frame.
  bool done = false;  // shared by the three loops

  if (s.calibSound) {
    do {
      done = ops.calcSpeedSound(ops.ctx) != 0;
      s.lastAdvance = ops.advance(ops.ctx, 5);
      ops.drawFrame(ops.ctx);
      if (s.lastAdvance == -1) {  // end of the track passed
        ops.closeCalibFile(ops.ctx);
        s.calibSound = false;
        break;
      }
    } while (!done);
    s.calibCount += 1;
    std::fprintf(err, "CAL %d\n", s.calibCount);
    // Stops for good after 1000 passes, even without reaching the end of the track.
    if (s.calibCount > 1000) s.calibSound = false;
  }

  if (s.speedFromSound) {
    std::fprintf(err, "Test Sound \n");
    // The whole speed-from-sound pass runs inside one frame, then its flag is cleared, so it is
    // one-shot.
    while (ops.updateTrackSpeed(ops.ctx)) {
      s.lastAdvance = ops.advance(ops.ctx, 24);
      ops.drawFrame(ops.ctx);
    }
    ops.saveSpdFromSound(ops.ctx);
    s.speedFromSound = false;
  }

  if (s.findingLunges) {
    // Nothing is drawn during the search. When the calibration above ended with
    // done set, the body does not run but the count still advances.
    while (!done) {
      done = ops.getLunge(ops.ctx) != 0;
      s.lastAdvance = ops.advance(ops.ctx, 12);
      if (s.lastAdvance == -1) {
        ops.closeCalibFile(ops.ctx);
        s.findingLunges = false;
        break;
      }
    }
    s.lungeSampleCount += 1;
    std::fprintf(err, "\nCOUNT %d\n", s.lungeSampleCount);
  }
}

// ---- idle ----

void idleUpdate(const SessionSettings* gui, void (*update)(void* ctx), void* ctx) {
  if (gui->requests.updateRequested) update(ctx);
}

// ---- the frame loop at rest ----

bool sceneMoves(const FrameLoopState& s) {
  const bool heldControl = s.buttonHeld && (s.overlayControl == OVERLAY_ROTATE ||
                                            s.overlayControl == OVERLAY_SPEED ||
                                            s.overlayControl == OVERLAY_ZOOM);
  return s.playing || heldControl || s.calibSound || s.speedFromSound || s.findingLunges ||
         s.soundPlaying || s.recording || s.updateRequested;
}

// A moving frame resets the count to 8. The next 8 still frames return true; the ninth returns
// false.
bool drawAnotherFrame(bool moves, int* settleLeft) {
  if (moves) {
    *settleLeft = kSettleFrames;
    return true;
  }
  if (*settleLeft > 0) {
    *settleLeft -= 1;
    return true;
  }
  return false;
}

int leftOnScreen(int wanted, int width, int screenWidth) {
  // With wanted 1800 and width 400 on a 1920-pixel screen, x is 1520. A window 2000 wide gives
  // -80, held at 0.
  if (screenWidth <= 0) return wanted;
  int x = wanted;
  if (x + width > screenWidth) x = screenWidth - width;
  return x < 0 ? 0 : x;
}

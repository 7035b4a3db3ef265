// Time-slider input of the scene: a drag moves the session's cursor.
#include "Scene.h"
#include "Session.h"
#include "Slider.h"

namespace {
// Overlay space, units across and up the window.
constexpr float kOverlayWidth = 160.0f;
constexpr float kOverlayHeight = 120.0f;
// Stepping and drawing never reach the last 20 samples.
constexpr int kCursorMargin = 20;
}  // namespace

void Scene::handleSlider(Session& s, float fx, float fy, int type) {
  if (timeSlider == nullptr) return;
  const float px = kOverlayWidth * fx;
  const float py = kOverlayHeight * fy;
  switch (type) {
    case 0:  // button pressed: grab the cursor box if it was hit
      timeSlider->update(px, py, SLIDER_PRESS);
      break;
    case 1:  // button released
      timeSlider->update(px, py, SLIDER_RELEASE);
      break;
    case 33: {  // moved with the button held
      int c = static_cast<int>(timeSlider->update(px, py, SLIDER_DRAG));
      // The slider's range was fixed at start-up; after clipEnd the track in
      // use is shorter, and the cursor must stay inside it.
      if (c > s.data.nSamples - kCursorMargin) c = s.data.nSamples - kCursorMargin;
      s.playback.cursor = c;
      break;
    }
    default:
      break;
  }
}

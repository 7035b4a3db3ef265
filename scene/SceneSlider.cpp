// Time-slider input of Session. It lives with the slider in the display
// library (the model library never makes a slider).
#include "Slider.h"
#include "Session.h"

namespace {
// Overlay space, units across and up the window.
constexpr float kOverlayWidth = 160.0f;
constexpr float kOverlayHeight = 120.0f;
// Stepping and drawing never reach the last 20 samples.
constexpr int kCursorMargin = 20;
}  // namespace

void Session::handleSlider(float fx, float fy, int type) {
  if (scene.timeSlider == nullptr) return;
  const float px = kOverlayWidth * fx;
  const float py = kOverlayHeight * fy;
  switch (type) {
    case 0:  // button pressed: grab the cursor box if it was hit
      scene.timeSlider->update(px, py, SLIDER_PRESS);
      break;
    case 1:  // button released
      scene.timeSlider->update(px, py, SLIDER_RELEASE);
      break;
    case 33: {  // moved with the button held
      int c = static_cast<int>(scene.timeSlider->update(px, py, SLIDER_DRAG));
      // The slider's range was fixed at start-up; after clipEnd the track in
      // use is shorter, and the cursor must stay inside it.
      if (c > data.nSamples - kCursorMargin) c = data.nSamples - kCursorMargin;
      playback.cursor = c;
      break;
    }
    default:
      break;
  }
}

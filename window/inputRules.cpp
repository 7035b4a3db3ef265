#include "inputRules.h"

#include "SessionSettings.h"

namespace {

struct KeyBinding {
  unsigned char key;
  KeyCommandKind kind;
  float value;
};

// The keyboard map of the main window, except key r (its command depends on
// the interaction mode). Keys not listed only echo.
constexpr KeyBinding kKeyTable[] = {
    {9, KEY_TABBING, 1.0f},      // Tab: next dive of the sorted list or next marker
    {'b', KEY_TABBING, -1.0f},   // previous one
    {'y', KEY_TABSET, 1.0f},     // mark the current dive selected, go to the next
    {'n', KEY_TABSET, 0.0f},     // mark it not selected, go to the next
    {'[', KEY_ADVANCE, -20.0f},  // samples
    {']', KEY_ADVANCE, 20.0f},
    {'{', KEY_ADVANCE, -1.0f},
    {'}', KEY_ADVANCE, 1.0f},
    {27, KEY_ADVANCE, -200.0f},  // Escape (also Ctrl+[)
    {29, KEY_ADVANCE, 200.0f},   // Ctrl+]
    {',', KEY_ZOOM, 0.83f},      // zoom out
    {'.', KEY_ZOOM, 1.2f},       // zoom in
    {'+', KEY_VOLUME, 1.0f},     // louder
    {'-', KEY_VOLUME, -1.0f},    // softer
    {'a', KEY_ADJUST_FORWARD, 0.0f},
    {'u', KEY_UNDO_ADJUSTMENT, 0.0f},
    {'f', KEY_FIT_TO_FIXES, 0.0f},
    {'o', KEY_GEOREF_POINT, 0.0f},
    {'p', KEY_GEOREF_POINTS, 0.0f},
    {'g', KEY_GEO_LAT_LON, 5.0f},  // one row every 5 samples
    {'e', KEY_CLIP_END, 0.0f},
    {'d', KEY_APPLY_SPEED_FROM_SOUND, 0.0f},
    {'z', KEY_SPEED_FROM_SOUND, 0.0f},
    {'c', KEY_SPEED_CALIBRATION, 0.0f},
    {'l', KEY_LUNGE_SEARCH, 0.0f},
    {'s', KEY_HIRES_STILL, 0.0f},
    {'v', KEY_RECORDING, 0.0f},
    {'k', KEY_WTK_SECTION, 10.0f},
    {'m', KEY_WTK_SECTION, 0.0f},
    {'t', KEY_ANGLE_STRIPS, 0.0f},
    {'j', KEY_NEXT_SUGGESTION, 0.0f},
    {'i', KEY_CALIBRATE_SUGGESTED, 0.0f},
};

}  // namespace

KeyCommand keyCommand(unsigned char key, int interactionMode) {
  KeyCommand c;
  if (key == 'r') {
    if (interactionMode == MODE_TRACK_SECTION) c.kind = KEY_SAVE_SECTION;
    if (interactionMode == MODE_KEY_POINTS) c.kind = KEY_SAVE_KEY_POINT;
    return c;
  }
  for (const KeyBinding& b : kKeyTable) {
    if (b.key == key) {
      c.kind = b.kind;
      c.value = b.value;
      break;
    }
  }
  return c;
}

PointerFraction normalisePointer(int x, int y, int w, int h) {
  PointerFraction p;
  p.fx = static_cast<float>(x) / static_cast<float>(w);
  p.fy = static_cast<float>(h - y) / static_cast<float>(h);
  return p;
}

PressTarget routePress(float fy) {
  return fy >= 0.9f ? PRESS_SLIDER : PRESS_SCENE;
}

ViewAngles applyViewDrag(float startAzim, float startElev, int startX, int startY, int x, int y) {
  ViewAngles v;
  v.azim = startAzim + static_cast<float>(x - startX);
  v.elev = startElev + static_cast<float>(y - startY);
  if (v.elev < -90.0f) v.elev = -90.0f;
  if (v.elev > 0.0f) v.elev = 0.0f;
  return v;
}

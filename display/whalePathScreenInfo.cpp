// The information part of the overlay, drawn every frame in the 160 x 120
// overlay space (x from the left edge, y from the bottom edge): the box with
// depth, seconds since tag-on and clock time at the cursor, and the time
// slider. The spectra, strip charts, spectrogram and descent scatter of the
// plot choices join here with the overlay charts; until then those choices
// draw nothing.
#include <GL/freeglut.h>

#include "GUIstruct.h"
#include "Slider.h"
#include "Track.h"
#include "screenInfoText.h"
#include "whalePath.h"

namespace {
void strokeText(float x, float y, const char* text) {
  glPushMatrix();
  glTranslatef(x, y, 0.0f);
  glScalef(0.015f, 0.015f, 1.0f);  // stroke font units to overlay units
  for (const char* c = text; *c != '\0'; ++c) glutStrokeCharacter(GLUT_STROKE_ROMAN, *c);
  glPopMatrix();
}
}  // namespace

void whalePath::drawScreenInfo() {
  if (gui->sampleRate > 0.0f) cursorTime = static_cast<float>(cursor) / gui->sampleRate;

  // Depth (m, positive down) at the cursor, read inside the track.
  float depth = 0.0f;
  if (track != nullptr && track->z != nullptr && track->sampleCount > 0) {
    int c = cursor < 0 ? 0 : cursor;
    if (c >= track->sampleCount) c = track->sampleCount - 1;
    depth = -track->z[c];
  }
  const ScreenInfoTexts texts =
      screenInfoTexts(depth, cursorTime, gui->tagOnHours, cursor, gui->sampleRate);

  glDisable(GL_DEPTH_TEST);

  glLineWidth(3.0f);
  glBegin(GL_LINE_STRIP);
  glVertex2f(134.0f, 10.0f);
  glVertex2f(134.0f, 19.0f);
  glVertex2f(156.0f, 19.0f);
  glVertex2f(156.0f, 10.0f);
  glVertex2f(134.0f, 10.0f);
  glEnd();
  glColor4f(0.95f, 0.95f, 0.95f, 0.4f);
  glRectf(134.0f, 10.0f, 156.0f, 19.0f);

  glLineWidth(1.5f);
  glColor3f(0.0f, 0.2f, 0.2f);
  strokeText(135.0f, 16.5f, texts.depth);
  strokeText(135.0f, 14.0f, texts.seconds);
  strokeText(135.0f, 11.5f, texts.clock);

  if (gui->controlsMode == CONTROLS_SHOWN && timeSlider != nullptr && track != nullptr &&
      track->z != nullptr) {
    int n = nSamples < track->sampleCount ? nSamples : track->sampleCount;
    timeSlider->draw(track->z, gui->bottomZ, n);
  }

  glEnable(GL_DEPTH_TEST);
}

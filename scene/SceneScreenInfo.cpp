// The information part of the overlay, drawn every frame in the 160 x 120
// overlay space (x from the left edge, y from the bottom edge): the box with
// depth, seconds since tag-on and clock time at the cursor; the charts that
// the control panel's plot choices ask for (spectrum bars, ascent-rate and
// acceleration strip charts, the sound view, the flow-noise speed chart, the
// scatter of fast depth changes); and the time slider.
#include <GL/freeglut.h>

#include <cstdio>

#include "Scene.h"
#include "Session.h"
#include "SessionSettings.h"
#include "Slider.h"
#include "SoundSpectrogram.h"
#include "SoundSpectrogramDraw.h"
#include "Track.h"
#include "ViewSettings.h"
#include "acouSpeed.h"
#include "sceneRules.h"
#include "screenInfoText.h"
#include "simplePlot.h"

namespace {
// Stroke-font text at (x, y) in overlay units, at most maxChars characters.
void strokeText(float x, float y, const char* text, float scale = 0.015f, int maxChars = 1 << 20) {
  glPushMatrix();
  glTranslatef(x, y, 0.0f);
  glScalef(scale, scale, 1.0f);  // stroke font units to overlay units
  for (const char* c = text; *c != '\0' && maxChars > 0; ++c, --maxChars)
    glutStrokeCharacter(GLUT_STROKE_ROMAN, *c);
  glPopMatrix();
}

constexpr int kAheadSamples = 300;  // samples of the fast-depth-change scatter
// Overlay height of the vertical-speed chart's coordinates: its frame starts
// above the scatter's cross.
constexpr float kVertSpeedChartY = 35.0f;
}  // namespace

void Scene::drawScreenInfo(Session& s, const ViewSettings& view) {
  const SessionSettings* gui = s.settings;
  if (gui->record.sampleRate > 0.0f)
    s.playback.cursorTime = static_cast<float>(s.playback.cursor) / gui->record.sampleRate;

  const Session& wp = s;  // the rest only reads the session
  const Track* track = wp.data.track;
  const int cursor = wp.playback.cursor;
  // Depth (m, positive down) at the cursor, read inside the track.
  float depth = 0.0f;
  if (track != nullptr && track->z != nullptr && track->sampleCount > 0) {
    int c = cursor < 0 ? 0 : cursor;
    if (c >= track->sampleCount) c = track->sampleCount - 1;
    depth = -track->z[c];
  }
  const ScreenInfoTexts texts = screenInfoTexts(
      depth, wp.playback.cursorTime, gui->record.tagOnHours, cursor, gui->record.sampleRate);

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

  // Samples the track's series hold; the cursor's charts read only these.
  const bool haveTrack = track != nullptr && track->sampleCount > 0;
  const int nSamples = wp.data.nSamples;
  const int n = haveTrack ? (nSamples < track->sampleCount ? nSamples : track->sampleCount) : 0;

  if (view.plotFreqPitch || view.plotLatFreq || view.plotFreqAccel) plotFFT(wp);

  if (view.plotVertVel && stripPlot != nullptr && haveTrack) {
    // Above the cross of the fast-depth-change scatter (x 10 ... 30, y 10 ...
    // 30): the frame spans y 32.3 ... 54.8 and its texts rise to about 57.
    glPushMatrix();
    glTranslatef(0.0f, kVertSpeedChartY, 0.0f);  // y' = kVertSpeedChartY + 0.9 y
    glScalef(1.0f, 0.9f, 1.0f);
    stripPlot->plotRate(track->z, cursor, kVertSpeedTitle, n, kMinVertSpeedRange);
    glPopMatrix();
  }
  if (view.plotVAccel && stripPlot != nullptr && haveTrack)
    stripPlot->plotValue(track->dynAccel, 0.1f, cursor, "Accel 0.25 m/s2", n);

  const Spectrogram* spectrogram = wp.sound.spectrogram();
  if (gui->sound.showSpectrogram && spectrogram != nullptr)
    drawSpectrogram(*spectrogram, view.spectBrightness);

  if (view.plotSpeed && soundStripPlot != nullptr && track != nullptr && track->acou != nullptr) {
    glPushMatrix();
    glScalef(1.0f, 1.5f, 1.0f);  // y' = 1.5 (y - 3)
    glTranslatef(0.0f, -3.0f, 0.0f);
    // Values without sound under them have no point.
    soundStripPlot->plotValue(track->acou->speed, 1.0f, 0, "Speed m/s", kAcouSpeedCount,
                              track->acou->noSound);
    glPopMatrix();
  }

  if (gui->track.dataState != DATA_TRACK && haveTrack) {
    simplePlot::Plot2DdescAscent(track->axes.lateral, track->z, cursor, cursor + kAheadSamples, n);
    // What the marks are: depth changes of more than 0.4 m from one sample
    // to the next over the next kAheadSamples samples, rises up.
    glColor3f(0.2f, 0.2f, 0.0f);
    strokeText(10.0f, 30.8f, "Depth steps > 0.4 m (+ up)", 0.012f);
  }

  if (view.showAngleStrips) drawAngleStrips(s, view);

  if (view.controlsMode == CONTROLS_SHOWN && timeSlider != nullptr && track != nullptr &&
      track->z != nullptr) {
    timeSlider->draw(track->z, gui->track.bottomZ, n);
  }

  glEnable(GL_DEPTH_TEST);
}

void plotFFT(const Session& s) {
  const SessionSettings* gui = s.settings;
  const float r = gui->record.sampleRate;  // samples per s of the transformed series
  // Bar heights, overlay units: 30 per unit of power; bins 2 ... 31 are shown.
  constexpr int kFirstBin = 2, kLastBin = 31;
  float v[kLastBin + 1] = {};
  for (int i = kFirstBin; i <= kLastBin; ++i) v[i] = 30.0f * s.sound.spectrum[i];

  glColor4f(0.0f, 0.0f, 0.4f, 0.1f);
  glRectf(4.0f, 2.0f, 74.0f, 16.0f);

  glColor4f(0.2f, 0.2f, 0.4f, 0.4f);
  float weighted = 0.0f, total = 0.0f;
  for (int i = kFirstBin; i <= kLastBin; ++i) {
    const float x = 2.0f * static_cast<float>(i) + 5.0f;
    glRectf(x, 4.0f, x + 2.0f, 4.0f + v[i] * gui->track.flukingGain);
    weighted += (static_cast<float>(i) - 0.5f) * v[i];
    total += v[i];
  }
  // Weighted mean bin, half a bin low, in Hz (bin i lies at i r / 64 Hz); a
  // spectrum without power shows 0.
  const float freq = total != 0.0f ? r * weighted / (64.0f * total) : 0.0f;

  if (r > 0.0f) {
    // Period ticks, 2 ... 10 s: the centre of the bar of the bin at 1 / p Hz.
    glColor4f(1.0f, 1.0f, 1.0f, 0.6f);
    glBegin(GL_LINES);
    for (int p = 2; p <= 10; ++p) {
      const float x = 128.0f / (static_cast<float>(p) * r) + 6.0f;
      glVertex2f(x, 4.0f);
      glVertex2f(x, 16.0f);
    }
    glEnd();
    glColor4f(0.0f, 0.0f, 0.0f, 0.6f);
    for (int p = 2; p <= 10; p += 2) {
      char label[4];
      std::snprintf(label, sizeof label, "%d", p);
      const float x = 128.0f / (static_cast<float>(p) * r) + 5.6f - (p == 10 ? 1.2f : 0.0f);
      strokeText(x, 16.0f, label);
    }
  }

  char text[64];  // holds any formatted value; 11 characters are drawn
  std::snprintf(text, sizeof text, "Freq: %1.3f", static_cast<double>(freq));
  glColor4f(0.0f, 0.0f, 0.0f, 0.8f);
  strokeText(4.0f, 19.0f, text, 0.018f, 11);
}

// Rules of the scene and the track drawing that need no OpenGL (see sceneRules.h).
#include "sceneRules.h"

#include <cmath>
#include <cstdio>

#include "Fourier.h"
#include "Session.h"
#include "SessionSettings.h"
#include "Track.h"
#include "ViewSettings.h"

namespace {

int imin(int a, int b) { return a < b ? a : b; }
int imax(int a, int b) { return a > b ? a : b; }

// The series whose spectrum the overlay shows, in the order they are tried.
float* spectrumSeries(const Track* t, int k) {
  switch (k) {
    case 0: return t->flukeSignal;
    case 1: return t->vertSpeed;
    case 2: return t->dynAccel;
    default: return t->yawRate;
  }
}

}  // namespace

int usableSamples(int n, int sampleCount) {
  if (n > sampleCount) n = sampleCount;
  return n < 0 ? 0 : n;
}

RibbonRanges ribbonRanges(int n, int c, int rangeMode, int lengthMode) {
  RibbonRanges r;
  const int last = n - 20;  // end of every range: the strips read sample i + 1
  r.top.first = 1;
  r.top.end = last;
  if (rangeMode == CONTROLS_SHOWN) {
    // Sides and bottom only within an hour of samples either side of the
    // cursor; this range starts at sample 0, the full one at 1.
    r.side.first = imax(0, c - 3600);
    r.side.end = imin(last, c + 3600);
  } else {
    r.side.first = 1;
    r.side.end = last;
  }
  if (lengthMode == TRACK_SHORT) {
    r.top.first = imax(1, c - 160);
    r.top.end = imin(last, c + 160);
    r.side = r.top;
  }
  return r;
}

PlaybackStep playbackStep(int cursor, float fraction, float rate, int n, int sampleCount) {
  PlaybackStep s;
  const int lastSample = sampleCount - 1;
  s.partner = clampSample(cursor + 1, sampleCount);
  s.weight = fraction;
  s.cursor = cursor;
  s.fraction = fraction + rate;
  if (s.fraction > 1.0f) {
    const int k = static_cast<int>(s.fraction);
    s.fraction -= static_cast<float>(k);
    s.cursor += k;
    s.moved = true;
    if (s.cursor > n - 1000) s.cursor = imin(200, lastSample);
    if (s.cursor < 100) s.cursor = n - 1000;
  }
  s.cursor = clampSample(s.cursor, sampleCount);
  return s;
}

int spectrumStart(int cursor, int n, int sampleCount) {
  const int m = usableSamples(n, sampleCount);
  if (m < 64) return -1;
  int s = cursor - 32;
  if (s < 50) s = 50;
  if (s > n - 100) s = n - 100;
  if (s > m - 64) s = m - 64;
  if (s < 0) s = 0;
  return s;
}

int fillSceneSpectrum(Session* wp, const ViewSettings& view) {
  if (wp == nullptr || wp->settings == nullptr || wp->data.track == nullptr || wp->sound.fourier() == nullptr)
    return 0;
  const bool wanted[4] = {view.plotFreqPitch, view.plotFreqVertSpeed, view.plotFreqAccel,
                          view.plotLatFreq};
  const int s = spectrumStart(wp->playback.cursor, wp->data.nSamples, wp->data.track->sampleCount);
  if (s < 0) return 0;
  int made = 0;
  for (int k = 0; k < 4; ++k) {
    const float* series = spectrumSeries(wp->data.track, k);
    if (!wanted[k] || series == nullptr) continue;
    // Power spectrum, bins 0 ... 32 of the 64-point transform.
    wp->sound.fourier()->ComplexFFT(series + s, 32, 32, wp->sound.spectrum, FFT_POWER);
    ++made;
  }
  return made;
}

RibbonVariant ribbonVariant(int dataState, float viewScale, bool narrowTrack) {
  if (dataState == DATA_RAW) return RIBBON_RAW_LINE;
  if (dataState != DATA_TRACK && dataState != DATA_CALIBRATED) return RIBBON_NONE;
  if (viewScale < 0.1f) return RIBBON_FAR_LINE;
  return narrowTrack ? RIBBON_NARROW : RIBBON_BOX;
}

BodyPose bodyTransform(int animal, float viewScale) {
  BodyPose p;
  const bool farOut = viewScale < 0.1f;
  auto add = [&p](BodyStep::Kind kind, float a, float b, float c, float d) {
    BodyStep& s = p.steps[p.stepCount++];
    s.kind = kind;
    s.v[0] = a;
    s.v[1] = b;
    s.v[2] = c;
    s.v[3] = d;
  };
  auto colour = [&p](float r, float g, float b) {
    p.colour[0] = r;
    p.colour[1] = g;
    p.colour[2] = b;
  };
  switch (animal) {
    case ANIMAL_HUMPBACK:
    case ANIMAL_BLUE:
    case ANIMAL_PILOT:
      p.drawn = true;
      p.secondTag = true;
      colour(0.3f, 0.3f, 0.4f);
      if (farOut) add(BodyStep::SCALE, 20.0f, 20.0f, 20.0f, 0.0f);
      // The models' origins lie behind the tag position by these offsets, m.
      if (animal == ANIMAL_BLUE) add(BodyStep::TRANSLATE, 0.0f, 2.5f, 0.0f, 0.0f);
      if (animal == ANIMAL_PILOT) add(BodyStep::TRANSLATE, 0.0f, 1.5f, 0.0f, 0.0f);
      break;
    case ANIMAL_DOLPHIN:
      p.drawn = true;
      colour(0.3f, 0.3f, 0.3f);
      if (farOut) add(BodyStep::SCALE, 20.0f, 20.0f, 20.0f, 0.0f);
      add(BodyStep::SCALE, 2.5f, 2.5f, 2.5f, 0.0f);
      break;
    case ANIMAL_MANATEE:
      p.drawn = true;
      colour(0.85f, 0.85f, 0.85f);
      // The manatee drawing is modelled lying along another axis.
      add(BodyStep::ROTATE, 180.0f, 0.0f, 0.0f, 1.0f);
      add(BodyStep::ROTATE, 90.0f, 1.0f, 0.0f, 0.0f);
      add(BodyStep::SCALE, 2.5f, 2.5f, 2.5f, 0.0f);
      break;
    case ANIMAL_BEAKED:
      p.drawn = true;
      colour(0.85f, 0.85f, 0.85f);
      add(BodyStep::SCALE, 2.5f, 2.5f, 2.5f, 0.0f);
      break;
    default:
      break;
  }
  return p;
}

DepthScaleTicks depthScaleTicks(float z) {
  DepthScaleTicks t;
  float d = -z;  // depth of the animal, m
  if (!(d > 0.0f)) return t;
  if (d > kMaxScaleDepth) d = kMaxScaleDepth;
  t.majorCount = static_cast<int>(d / 10.0f) + 1;
  t.minorCount = static_cast<int>(d);
  return t;
}

IndexPair highlightRange(int cursor, float sampleRate, int sampleCount) {
  IndexPair r;
  r.first = clampSample(cursor, sampleCount);
  // The end is computed in floating point and truncated, as the time base is.
  const float end = static_cast<float>(cursor) + sampleRate * 30.0f;
  r.last = clampSample(static_cast<int>(end), sampleCount);
  return r;
}

int clampSample(int i, int count) {
  if (i > count - 1) i = count - 1;
  return i < 0 ? 0 : i;
}

int markerColourRow(int code, int rows) { return (code >= 0 && code < rows) ? code : 0; }

bool sectionMarksShown(int interactionMode) {
  return interactionMode == MODE_KEY_POINTS || interactionMode == MODE_TRACK_SECTION ||
         interactionMode == MODE_SECTION_HISTOGRAMS;
}

float chartHalfRange(float largest, float minimum) {
  if (!(minimum > 0.0f)) minimum = kMinVertSpeedRange;
  float want = largest > minimum ? largest : minimum;  // NaN fails the test: the minimum
  if (!std::isfinite(want)) want = minimum;
  // The steps of one decade; the last one is the first of the next decade.
  constexpr float kSteps[] = {1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f, 8.0f, 10.0f};
  float decade = std::pow(10.0f, std::floor(std::log10(want)));
  for (float s : kSteps) {
    // A value a rounding error above a step (the difference of two depths
    // in float) still takes that step.
    if (s * decade >= want * (1.0f - 1e-4f)) return s * decade;
  }
  return 10.0f * decade;
}

ChartScaleLabels chartScaleLabels(float halfRange) {
  ChartScaleLabels l;
  std::snprintf(l.top, sizeof l.top, "+%g", static_cast<double>(halfRange));
  std::snprintf(l.bottom, sizeof l.bottom, "-%g", static_cast<double>(halfRange));
  return l;
}

float pixelsPerMetre(const float m[16], float viewportWidth, const float p[3]) {
  const float w = m[3] * p[0] + m[7] * p[1] + m[11] * p[2] + m[15];
  if (!(w > 0.0f)) return 0.0f;
  const float row = std::sqrt(m[0] * m[0] + m[4] * m[4] + m[8] * m[8]);
  return 0.5f * viewportWidth * row / w;
}

float ribbonCoreWidth(float acrossMetres, float pixelsPerMetre) {
  if (!(acrossMetres * pixelsPerMetre >= kRibbonCoreBelow)) return kMinTrackPixels;
  return 0.0f;
}

int stripSampleAt(const StripArea& area, float x, float y, int n) {
  if (n <= 0 || !(x >= area.left && x <= area.right && y >= area.bottom && y <= area.top))
    return -1;
  const double f = (static_cast<double>(x) - area.left) / (area.right - area.left);
  const int i = static_cast<int>(f * n);
  return i < 0 ? 0 : (i >= n ? n - 1 : i);
}

float stripX(const StripArea& area, int i, int n) {
  if (n <= 0) return area.left;
  return area.left + (area.right - area.left) * static_cast<float>(static_cast<double>(i) / n);
}

void stripRow(const StripArea& area, int k, int count, float* bottom, float* top) {
  const float h = count > 0 ? (area.top - area.bottom) / static_cast<float>(count) : 0.0f;
  *top = area.top - h * static_cast<float>(k);
  *bottom = *top - h;
}

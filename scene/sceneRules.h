// The decisions of the three-dimensional scene and of the track drawing that
// do not need OpenGL: which samples a ribbon covers, how playback moves the
// cursor, where the overlay spectrum starts, which ribbon form is drawn, how
// the body model is posed and scaled, the depth-scale ticks and the highlight
// ranges. The drawing code (TrackDraw.cpp, SceneDraw.cpp) follows these
// results; this file includes no OpenGL header, so its rules are tested
// without a display.
//
// Sample indices index one track; a "count" n is the caller's usable sample
// count and sampleCount the samples the track's arrays hold.
#pragma once

#include "QuantityRanges.h"

class Track;
class Session;
struct ViewSettings;

// Half-open run of samples [first, end); empty when end <= first.
struct SampleRange {
  int first = 0;
  int end = 0;
  bool empty() const { return end <= first; }
};

// Samples of the box ribbon: the top strip and the sides and bottom.
struct RibbonRanges {
  SampleRange top;
  SampleRange side;
};

// Box-ribbon ranges for n usable samples, the cursor c, rangeMode
// (CONTROLS_SHOWN / CONTROLS_HIDDEN) and lengthMode (TRACK_SHORT / TRACK_FULL).
// The last 20 samples never belong to the ribbon (the strips join sample i to
// the centre of sample i + 1).
RibbonRanges ribbonRanges(int n, int c, int rangeMode, int lengthMode);

// The usable count of a track: n held within 0 ... sampleCount, so a caller's
// count can never read past the arrays.
int usableSamples(int n, int sampleCount);

// Playback by one drawn frame.
struct PlaybackStep {
  int cursor = 0;        // new cursor, sample index
  float fraction = 0.0f; // new fractional position, 0 ... 1
  bool moved = false;    // the cursor moved this frame
  int partner = 0;       // sample the centre is interpolated toward (cursor + 1, held in the track)
  float weight = 0.0f;   // interpolation weight of the partner (the fraction before the step)
};
// One playback frame from (cursor, fraction) at rate samples per frame on a
// track of n usable samples whose arrays hold sampleCount samples. When the
// fraction passes 1 the cursor moves by its whole part; past n - 1000 it
// continues at sample 200 (the last stored sample on tracks of 201 samples or
// fewer), and a cursor then below 100 jumps to n - 1000. The result always
// indexes a stored sample.
PlaybackStep playbackStep(int cursor, float fraction, float rate, int n, int sampleCount);

// First sample of the 64-sample window of the overlay spectrum around the
// cursor: cursor - 32 held within [50, n - 100], then within [0, m - 64] with
// m = min(n, sampleCount). -1 when the track has fewer than 64 samples (no
// spectrum is computed then).
int spectrumStart(int cursor, int n, int sampleCount);

// Fills wp's spectrum from the 64 samples at spectrumStart for each spectrum
// flag of the view that is set, in the order fluking signal, vertical speed,
// dynamic acceleration, lateral rate: the last one set stays. Returns the
// number of transforms made.
int fillSceneSpectrum(Session* wp, const ViewSettings& view);

// The drawn form of track 1.
enum RibbonVariant {
  RIBBON_NONE = 0,        // unknown data state: no track
  RIBBON_RAW_LINE = 1,    // raw data: black line
  RIBBON_FAR_LINE = 2,    // zoomed far out: light-green line, width 4.5
  RIBBON_NARROW = 3,      // narrow ribbon
  RIBBON_BOX = 4          // box ribbon (and tag 2's box when there are two tags)
};
RibbonVariant ribbonVariant(int dataState, float viewScale, bool narrowTrack);

// One further transform of the body model, applied after heading, pitch and roll.
struct BodyStep {
  enum Kind { SCALE = 0, TRANSLATE = 1, ROTATE = 2 } kind = SCALE;
  float v[4] = {};  // SCALE: sx, sy, sz; TRANSLATE: x, y, z m; ROTATE: degrees, axis x, y, z
};
// Colour and further transforms of the body model for an animal code.
struct BodyPose {
  bool drawn = false;      // a model is drawn for this animal
  bool secondTag = false;  // the second tag's model may be drawn as well
  float colour[3] = {};    // RGB
  int stepCount = 0;
  BodyStep steps[3];       // in the order they are multiplied onto the matrix
};
BodyPose bodyTransform(int animal, float viewScale);

// Ticks of the depth scale of an animal at height z (m, negative below the
// surface): crosses of half-length 3 at the surface and every 10 m down to the
// animal (majorCount of them, the i-th at height d - 10 i above the animal,
// d = -z) and crosses of half-length 1 every metre from the surface down to the
// last whole metre above the animal (minorCount, the i-th at height d - i).
// None at or above the surface (nor for a depth that is not a number). The
// ticks stop at kMaxScaleDepth below the surface: a depth beyond any ocean
// (a bad sample) never makes a frame draw more than that many metres of scale.
constexpr float kMaxScaleDepth = 11000.0f;  // m, deeper than the deepest ocean
// The depths read from files may go down to kMaxDepthMetres, which leaves a
// margin over the deepest ocean (about 10 935 m) for sensor offsets; the scale
// needs no more than the ocean itself, so it stops above that bound.
static_assert(kMaxScaleDepth <= kMaxDepthMetres,
              "the depth scale stops within the depths a file may hold");
struct DepthScaleTicks {
  int majorCount = 0;
  int minorCount = 0;
};
DepthScaleTicks depthScaleTicks(float z);

// The 30-s highlight ahead of the cursor: first = cursor, last =
// cursor + trunc(sampleRate * 30), held within the track's stored samples.
struct IndexPair {
  int first = 0;
  int last = 0;
};
IndexPair highlightRange(int cursor, float sampleRate, int sampleCount);

// An index held within [0, count - 1] (0 when count < 1).
int clampSample(int i, int count);
// True when i indexes one of count stored samples.
inline bool insideTrack(int i, int count) { return i >= 0 && i < count; }

// Row of the marker colour table for a colour code: codes outside the
// table's rows use row 0 (black).
int markerColourRow(int code, int rows);

// The section marks (set-point line, set-point and deepest cubes) belong to
// this interaction mode.
bool sectionMarksShown(int interactionMode);

// ---- the vertical-speed strip chart of the overlay ----

// What the chart shows and its unit: the change of height per second, m/s,
// positive while the animal rises.
constexpr const char* kVertSpeedTitle = "Vertical speed m/s (+ up)";
// Half the height of the chart never shows less than this, m/s: a resting
// animal's small changes do not fill the chart.
constexpr float kMinVertSpeedRange = 0.5f;
// The speed at the chart's top and (negated) at its bottom grid line for the
// largest absolute value shown (m/s): the next of 1, 2, 3, 4, 5, 6, 8, 10
// times a power of ten at or above it, never below minimum (a minimum that is
// not positive counts as kMinVertSpeedRange). A largest value that is not a
// number gives the minimum.
float chartHalfRange(float largest, float minimum);
// The scale label of a half range (m/s): "+3" for the top and "-3" for the
// bottom grid line (at most 6 significant digits, no trailing zeros: "+0.5").
struct ChartScaleLabels {
  char top[16] = {};
  char bottom[16] = {};
};
ChartScaleLabels chartScaleLabels(float halfRange);

// ---- the track at a distance ----

// Pixels across the window per metre at world point p (in the frame of the
// model-view in use): the projection-times-model-view matrix m (column-major,
// as OpenGL keeps it) scales a metre along the window's x by the length of its
// first row's x, y, z entries, divided by the point's clip w; a viewport
// viewportWidth pixels wide spans 2 clip units. 0 for a point at or behind
// the eye.
float pixelsPerMetre(const float m[16], float viewportWidth, const float p[3]);
// The drawn track is never thinner than this on the window (px): a box
// ribbon whose width across (m) shows narrower than kRibbonCoreBelow pixels
// at the animal gets a line of kMinTrackPixels along its middle axis (with a
// margin for the parts of the track farther from the eye than the animal,
// and for the box seen from the side, where its 1-m height is all it shows).
// A flat band (the narrow ribbon, passed as 0 m) always has it: seen edge-on
// it has no width at any zoom.
constexpr float kMinTrackPixels = 2.0f;
constexpr float kRibbonCoreBelow = 8.0f;
// The width (px) of that line, 0 for none.
float ribbonCoreWidth(float acrossMetres, float pixelsPerMetre);

// ---- the angle strips ----

// The overlay's extent in its own units.
constexpr float kOverlayUnitsAcross = 160.0f;
constexpr float kOverlayUnitsUp = 120.0f;

// Where the angle strips lie in the overlay (x 0 ... 160 from the left edge,
// y 0 ... 120 from the bottom edge): below the time slider (the top tenth)
// and above the vertical-speed chart and the overlay controls, with room on
// the left for the labels (x 1 ... left). The strips share the height, the
// first at the top.
struct StripArea {
  float left = 24.0f;
  float right = 156.0f;
  float bottom = 60.0f;
  float top = 106.0f;
};
constexpr float kStripLabelLeft = 1.0f;  // overlay units, x where the labels start

// The track sample under overlay point (x, y) when the strips show n
// samples across the area (sample i at the columns of [i, i + 1) of n), or
// -1 outside the area (its edges belong to it) or with no samples.
int stripSampleAt(const StripArea& area, float x, float y, int n);
// Overlay x of the left edge of sample i's span.
float stripX(const StripArea& area, int i, int n);
// Bottom and top (overlay y) of strip k of count, the first at the top.
void stripRow(const StripArea& area, int k, int count, float* bottom, float* top);

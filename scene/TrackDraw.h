// Drawing of one track's arrays into the current OpenGL frame (the scene's,
// translated by minus the animal's position). The painters read the track and
// keep no state of it. World coordinates: x east, y north, z up (= -depth),
// metres.
#pragma once

class TagCalibration;
class Track;
struct SensorRecord;

// Box ribbon; n = usable samples, c = cursor, rangeMode = controlsMode,
// lengthMode = trackLengthMode; showFluking draws the fluking fin. A ribbon
// narrower than kRibbonCoreBelow pixels across at the animal also gets a grey
// line kMinTrackPixels wide along its middle axis (sceneRules.h).
void drawTrackBox(const Track& t, int n, int c, int rangeMode, int lengthMode, bool showFluking);
// A band 1 m wide across the lateral axis over samples 0 ... n - 21, with a
// grey line kMinTrackPixels wide along its middle (the flat band has no width
// edge-on or far off).
void drawNarrowTrack(const Track& t, int n);
// The centre line over samples 0 ... n - 21, width 4.5, in the caller's colour.
void drawTrackLine(const Track& t, int n);
// Highlights samples first ... last (both included), 1 m above the track.
void showRange(const Track& t, int first, int last);
// Flattened shadow of the ribbon, offset by (dx, dy, dz) m.
void drawShadow(const Track& t, float dx, float dy, float dz, int n);
// Two translucent curtains under the path (0 ... 8 m and 16 ... 24 m deep).
void drawDepthBands(const Track& t);
// The tag's box with the frame rows of the calibration and the record's
// reference vectors at sample i (of sampleCount), turned from the tag's frame
// into the world frame. Nothing without the four reference series or outside
// the samples.
void drawTransformedTag(const SensorRecord& sensors, const TagCalibration& calibration,
                        int sampleCount, int i);
// The same in the tag's own frame (the reference vectors only inside the
// samples and with the four series).
void drawTagAxes(const SensorRecord& sensors, const TagCalibration& calibration, int sampleCount,
                 int i);
// A vector v (3 floats) drawn from the origin with the given length.
void drawVec(const float* v, float length);

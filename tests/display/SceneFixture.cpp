// Synthetic straight track (see SceneFixture.h).
#include "SceneFixture.h"

#include "Track.h"

namespace {
// Writes three consecutive floats at v, so v must point to at least three.
void set3(float* v, float a, float b, float c) {
  v[0] = a;
  v[1] = b;
  v[2] = c;
}
}  // namespace

void makeStraightTrack(Track& trk, int n, float spacing, float z0) {
  // The memory must be allocated before the loop, since every array below is indexed 0 ... n-1.
  trk.allocTrackMem(n);
  for (int i = 0; i < n; ++i) {
    // Sample i lies i * spacing north of the origin: with spacing 1, sample 3 is at y = 3.
    const float y = static_cast<float>(i) * spacing;
    trk.x[i] = 0.0f;
    trk.y[i] = y;
    trk.z[i] = z0;
    trk.heading[i] = 0.0f;
    trk.pitch[i] = 0.0f;
    trk.roll[i] = 0.0f;
    set3(trk.axes.forward[i], 0.0f, 1.0f, 0.0f);
    set3(trk.axes.dorsal[i], 0.0f, 0.0f, 1.0f);
    set3(trk.axes.ventral[i], 0.0f, 0.0f, -1.0f);
    set3(trk.axes.lateral[i], 1.0f, 0.0f, 0.0f);
    set3(trk.ribbon.ribbonTop1[i], kFixtureHalfWidth, y, z0);
    set3(trk.ribbon.ribbonTop2[i], -kFixtureHalfWidth, y, z0);
    // With the default z0 of -10, the bottom edges lie at z = -10.25.
    set3(trk.ribbon.ribbonBottom1[i], kFixtureHalfWidth, y, z0 - kFixtureBoxDepth);
    set3(trk.ribbon.ribbonBottom2[i], -kFixtureHalfWidth, y, z0 - kFixtureBoxDepth);
    set3(trk.ribbon.sampleColour[i], kFixtureColour[0], kFixtureColour[1], kFixtureColour[2]);
    // With the default z0 of -10, the fluking point lies at z = -8.
    set3(trk.ribbon.flukePoint[i], 0.0f, y, z0 + kFixtureFinHeight);
    set3(trk.ribbon.flukeColour[i], 1.0f, 0.5f, 0.0f);
  }
}

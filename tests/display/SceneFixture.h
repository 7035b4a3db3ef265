// Synthetic tracks for the drawing tests: a straight swim north at a constant
// depth with analytic ribbon arrays, so every drawn vertex has a known place.
#pragma once

class Track;

// Ribbon sizes of the straight track, m.
constexpr float kFixtureHalfWidth = 0.5f;   // ribbon edges at x = +-0.5
constexpr float kFixtureBoxDepth = 0.25f;   // bottom edges this far below the top
constexpr float kFixtureFinHeight = 2.0f;   // fluking point above the centre line
// Colour of odd samples of the ribbon top (RGB).
constexpr float kFixtureColour[3] = {0.1f, 0.3f, 1.0f};

// Fills trk with n samples: sample i at (0, i * spacing, z0) (x east, y north,
// z up, m), heading north, level; dorsal up, lateral east; ribbon edges at
// x = +-kFixtureHalfWidth; fluking points kFixtureFinHeight above the centre.
void makeStraightTrack(Track& trk, int n, float spacing = 1.0f, float z0 = -10.0f);

// Drawing of the sound view's panel (class Spectrogram) in the overlay, and
// where its frequency labels go.
#pragma once

class Spectrogram;

// A point of the panel, in its own units (x 0 ... 300, y 0 ... about 135).
struct PanelSpot {
  float x = 0.0f;
  float y = 0.0f;
};

// Start of the baseline of the frequency label of the kHz tick at height
// tickY on a panel whose rows reach `top` (panel units): at x 12, a little
// below its tick (0.95 x tickY), held down so that its text ends 2 units
// below the top edge (clear of the time ticks there), and right of the
// overlay's brightness and frequency-zoom glyphs when its text would lie
// beside them. No OpenGL.
PanelSpot frequencyLabelSpot(float tickY, float top);

// The panel of s at the current OpenGL matrix: 90 x 40.5 units of the
// caller, brightness scaling the colour index.
void drawSpectrogram(const Spectrogram& s, float brightness);

// The overlay widgets that the start-up makes for the scene. They live in the
// display library, so the model library (and its tests) never create them.
#include "GUIstruct.h"
#include "Grid.h"
#include "Map.h"
#include "ShipTrack.h"
#include "Slider.h"
#include "SoundSpectrogram.h"
#include "simplePlot.h"
#include "whalePath.h"

void whalePath::makeDisplayObjects() {
  // The program makes them once; widgets of an earlier call are replaced.
  renewDisplayObjects(releaseOverlayWidgets);
  // 30-s strip chart; one value per track sample.
  stripPlot = new simplePlot(30.0f, gui->record.secPerSample, 12.0f, 5.0f, 60.0f, "30.0");
  // 25-s strip chart of the sound view, one value per flow-noise speed value.
  if (gui->sound.hasSound && spectrogram != nullptr)
    soundStripPlot = new simplePlot(25.0f, spectrogram->timeStep, 12.0f, 0.0f, 89.0f, " ");
  // Time slider: x, y, width in overlay units; value 0.01; range 2 ... samples - 100.
  int sampleCount = track != nullptr ? track->sampleCount : nSamples;
  timeSlider = new Slider(1.0f, 115.0f, 158.0f, 0.01f, 2.0f, static_cast<float>(sampleCount - 100));
  // The vessel track of the key ship_track (its file reader touches no OpenGL state).
  if (hasShipTrack && shipTrack == nullptr) shipTrack = new ShipTrack();
}

void whalePath::releaseOverlayWidgets(whalePath& wp) {
  delete wp.stripPlot;
  delete wp.soundStripPlot;
  delete wp.timeSlider;
  wp.stripPlot = wp.soundStripPlot = nullptr;
  wp.timeSlider = nullptr;
}

void whalePath::releaseBackdrops(whalePath& wp) {
  delete wp.grid;
  delete wp.chartMap;
  wp.grid = nullptr;
  wp.chartMap = nullptr;
}

void whalePath::deleteDisplayObjects(whalePath& wp) {
  releaseOverlayWidgets(wp);
  delete wp.shipTrack;
  wp.shipTrack = nullptr;
  releaseBackdrops(wp);
}

void whalePath::renewDisplayObjects(void (*release)(whalePath& wp)) {
  release(*this);
  releaseDisplayObjects = deleteDisplayObjects;
}

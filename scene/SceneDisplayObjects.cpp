// The overlay widgets that the start-up makes for the scene. They live in the
// display library, so the model library (and its tests) never create them.
#include "SessionSettings.h"
#include "Grid.h"
#include "Map.h"
#include "ShipTrack.h"
#include "Slider.h"
#include "SoundSpectrogram.h"
#include "simplePlot.h"
#include "Session.h"

void Session::makeDisplayObjects() {
  // The program makes them once; widgets of an earlier call are replaced.
  renewDisplayObjects(releaseOverlayWidgets);
  // 30-s strip chart; one value per track sample.
  scene.stripPlot = new simplePlot(30.0f, gui->record.secPerSample, 12.0f, 5.0f, 60.0f, "30.0");
  // 25-s strip chart of the sound view, one value per flow-noise speed value.
  if (gui->sound.hasSound && sound.spectrogram() != nullptr)
    scene.soundStripPlot = new simplePlot(25.0f, sound.spectrogram()->timeStep, 12.0f, 0.0f, 89.0f, " ");
  // Time slider: x, y, width in overlay units; value 0.01; range 2 ... samples - 100.
  int sampleCount = data.track != nullptr ? data.track->sampleCount : data.nSamples;
  scene.timeSlider = new Slider(1.0f, 115.0f, 158.0f, 0.01f, 2.0f, static_cast<float>(sampleCount - 100));
  // The vessel track of the key ship_track (its file reader touches no OpenGL state).
  if (scene.hasShipTrack && scene.shipTrack == nullptr) scene.shipTrack = new ShipTrack();
}

void Session::releaseOverlayWidgets(Session& wp) {
  delete wp.scene.stripPlot;
  delete wp.scene.soundStripPlot;
  delete wp.scene.timeSlider;
  wp.scene.stripPlot = wp.scene.soundStripPlot = nullptr;
  wp.scene.timeSlider = nullptr;
}

void Session::releaseBackdrops(Session& wp) {
  delete wp.scene.grid;
  delete wp.scene.chartMap;
  wp.scene.grid = nullptr;
  wp.scene.chartMap = nullptr;
}

void Session::deleteDisplayObjects(Session& wp) {
  releaseOverlayWidgets(wp);
  delete wp.scene.shipTrack;
  wp.scene.shipTrack = nullptr;
  releaseBackdrops(wp);
}

void Session::renewDisplayObjects(void (*release)(Session& wp)) {
  release(*this);
  scene.releaseDisplayObjects = deleteDisplayObjects;
}

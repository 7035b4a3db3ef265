// The display objects that the scene makes for a session. They live in the
// display library, so the model library (and its tests) never create them.
#include "Grid.h"
#include "Map.h"
#include "Scene.h"
#include "Session.h"
#include "SessionSettings.h"
#include "ShipTrack.h"
#include "Slider.h"
#include "SoundSpectrogram.h"
#include "simplePlot.h"

Scene::~Scene() {
  releaseOverlayWidgets();
  delete shipTrack;
  shipTrack = nullptr;
  releaseBackdrops();
}

void Scene::makeDisplayObjects(const Session& s) {
  // The program makes them once; widgets of an earlier call are replaced.
  releaseOverlayWidgets();
  const SessionSettings* gui = s.settings;
  // 30-s strip chart; one value per track sample.
  stripPlot = new simplePlot(30.0f, gui->record.secPerSample, 12.0f, 5.0f, 60.0f, "30.0");
  // 25-s strip chart of the sound view, one value per flow-noise speed value.
  if (gui->sound.hasSound && s.sound.spectrogram() != nullptr)
    soundStripPlot = new simplePlot(25.0f, s.sound.spectrogram()->timeStep, 12.0f, 0.0f, 89.0f, " ");
  // Time slider: x, y, width in overlay units; value 0.01; range 2 ... samples - 100;
  // the depth strip kTimeSliderHeight high.
  int sampleCount = s.data.track != nullptr ? s.data.track->sampleCount : s.data.nSamples;
  timeSlider = new Slider(1.0f, kTimeSliderY, 158.0f, 0.01f, 2.0f,
                          static_cast<float>(sampleCount - 100), kTimeSliderHeight);
  // The vessel track of the key ship_track (its file reader touches no OpenGL state).
  if (s.scene.hasShipTrack && shipTrack == nullptr) shipTrack = new ShipTrack();
}

void Scene::releaseOverlayWidgets() {
  delete stripPlot;
  delete soundStripPlot;
  delete timeSlider;
  stripPlot = soundStripPlot = nullptr;
  timeSlider = nullptr;
}

void Scene::releaseBackdrops() {
  delete grid;
  delete chartMap;
  grid = nullptr;
  chartMap = nullptr;
}

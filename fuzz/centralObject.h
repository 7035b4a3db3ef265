// One central object for a whole fuzz run. For the annotation readers: each
// reader replaces (and frees) what the previous input left, so one object
// serves every input without growing. For the configuration and start-up
// targets: freshCentralObject puts back everything the configuration reader
// and the loaders set, so that each input starts from the start values.
#pragma once

#include "Fixes.h"
#include "SessionSettings.h"
#include "SoundSpectrogram.h"
#include "combineSamples.h"
#include "trackFuzzSupport.h"
#include "Session.h"

inline Session& centralObject() {
  static SessionSettings gui;
  static Session* wp = new Session(&gui);
  return *wp;
}

// The object of the configuration and start-up targets with its start values
// (making a new one per input would zero a fresh 4 MB wtk time buffer each
// time, which dominates the run time). gui (the record the object was made on,
// the same at every call) is reset to a fresh record; what
// the previous input made (sound view, intervals, tracks, undo buffers) is
// freed, although the program itself never frees it.
inline Session* freshCentralObject(SessionSettings* gui) {
  static Session* wp = nullptr;
  *gui = SessionSettings();
  if (wp == nullptr) {
    wp = new Session(gui);
    return wp;
  }
  wp->setStartValues();
  wp->sound.setSpectrogram(nullptr);
  wp->tables.setAverager(nullptr);
  delete wp->replaced;  // sound views and averagers that later keys replaced
  wp->replaced = nullptr;
  delete wp->data.track;
  delete wp->data.track2;
  wp->data.track = wp->data.track2 = nullptr;
  wp->allocTrackMem(0);
  wp->data.nSamples2 = 0;
  wp->data.tagOnH = wp->data.tagOnM = wp->data.tagOnS = 0;
  wp->data.tag2Offset = 0;
  wp->data.vecFileCount = 0;
  wp->data.dataFileName[0] = wp->data.dataFileName2[0] = '\0';
  wp->scene.hasShipTrack = false;
  wp->data.smoothFactor = 1;
  wp->annotations.setCategoriesLoaded(false);
  wp->georef.fixes()->originNorth = wp->georef.fixes()->originEast = wp->georef.fixes()->originTime = 0.0;
  return wp;
}

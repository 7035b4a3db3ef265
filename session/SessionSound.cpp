// The sound procedures of track 1 as the keys and the frame loop's batch
// loops ask for them: the steps of the session's SoundView at the cursor.

#include <cstdio>

#include "Session.h"
#include "SessionSettings.h"
#include "SoundView.h"
#include "Track.h"

namespace {

// Track 1 and the cursor, where the steps work.
SoundStepAt atCursor(const Session& wp) {
  SoundStepAt at;
  at.track = wp.data.track;
  at.nSamples = wp.data.nSamples;
  at.cursor = wp.playback.cursor;
  at.cursorTime = wp.playback.cursorTime;
  at.hasSound = wp.settings->sound.hasSound;
  return at;
}

}  // namespace

bool Session::openCalibFile(const char* name) {
  return sound.openProcedureLog(name, data.track, settings->sound.hasSound);
}

void Session::closeCalibFile() {
  sound.closeProcedureLog();
}

int Session::calcSpeedSound() {
  return sound.calibrationStep(atCursor(*this));
}

int Session::getLunge() {
  return sound.lungeStep(atCursor(*this), settings->record.secPerSample, settings->record.tagOnHours);
}

bool Session::soundProceduresReady() {
  return sound.ready(data.track, settings->sound.hasSound);
}

bool Session::updateTrackSpeed() {
  return sound.trackSpeedStep(atCursor(*this));
}

void Session::saveSpdFromSound() {
  sound.saveSpeedFromSound(data.track, data.nSamples, settings->sound.hasSound);
}

void Session::applySpeedFromSound() {
  std::fputs("Apply Speed from Sound \n", stderr);
  journal.noteUnrepeatable("the speed from sound applied with key d");
  if (data.track != nullptr) data.track->setAccoSpeed(section.setPoint, playback.cursor);
}

bool Session::soundPlaying() const {
  return sound.playing();
}

void Session::updateSpect() {
  if (!settings->sound.showSpectrogram) return;
  sound.refreshAt(atCursor(*this));
}

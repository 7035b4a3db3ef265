// The analysis operations of Session on track 1: the dive statistics table,
// the per-dive statistics, turning and side-roll statistics, the track
// tables and the feature lines of the numbered sample file. Each strings the
// session's state (set-point, cursor, time base, dive list, markers, sample
// file) into the processing of analysis/ (DiveTables.h, TurnStats.h,
// TrackTables.h, FeatureLines.h).
#include <cstdio>
#include <iostream>

#include "FeatureLines.h"
#include "Fixes.h"
#include "Session.h"
#include "SessionSettings.h"
#include "Track.h"
#include "TrackTables.h"
#include "TurnStats.h"
#include "diveClasses.h"

static_assert(kSpectrumSize == kFlukeWindowSamples,
              "the feature line measures the fluking spectrum with the overlay's transform");

void Session::printAllDives(const char* fileName) {
  tables.writeDiveTable(fileName, data.track, sampleClock());
}

void Session::printDivePhases(const char* fileName) {
  tables.writePhaseTable(fileName, sampleClock());
}

void Session::findDives() {
  Track& t = *data.track;
  tables.setDives(new diveClasses(&settings->selection, &settings->record, data.nSamples, t.heading,
                                  t.pitch, t.roll, t.z, t.headingRate, DiveRule(settings->dives)));
}

void Session::writeDiveList() {
  tables.dives()->saveDives("allDives.txt");
  printAllDives("AllDivesStats.csv");
  printDivePhases("DivePhases.csv");
}

// The tag-on clock time is echoed in decimal hours before and after.
void Session::startDiveStats() {
  const float hours =
      data.tagOnH + data.tagOnM / 60.0f + data.tagOnS / 3600.0f;  // tag-on clock time, h
  std::cerr << "START STATS " << hours << "\n";
  if (data.track != nullptr)
    tables.startDiveStats(data.track->heading, data.track->pitch, data.track->roll,
                          data.smoothFactor);
  std::cerr << "After NEW STATS " << hours << "\n";
}

void Session::doDiveStats(const char* /*unused*/) {
  std::cerr << "DO DIVE STATS\n";
  if (tables.diveStats() != nullptr)
    tables.diveStats()->angleRateStats(section.setPoint, playback.cursor);
}

void Session::doTurnStats() {
  reportBottomTurns(series(), section.setPoint, playback.cursor, data.smoothFactor);
}

void Session::saveSideRollStats() {
  if (!section.sideRollPending) {
    std::fputc(7, stderr);  // bell: this section was already saved
    return;
  }
  section.sideRollCount =
      writeSideRollEpisodes(outputs.stream(), series(), settings->record.sampleRate, section.setPoint,
                            playback.cursor, section.sideRollCount);
  section.sideRollPending = false;
}

void Session::doAllTurnStats() {
  writeTurnHistogram(series(), settings->record.secPerSample, data.smoothFactor);
}

void Session::allSideRollStats() {
  float(*colour)[3] = data.track != nullptr ? data.track->ribbon.sampleColour : nullptr;
  writeSideRollTables(series(), colour, settings->record.secPerSample, settings->record.tagOnHours);
}

void Session::headingBins() {
  writeHeadingBins(series());
}

void Session::spatialStats() {
  writeSpatialStats(series(), settings->record.secPerSample, annotations.markers(1));
}

void Session::saveNorthAccel() {
  writeNorthAccel(outputs.stream(), series(), playback.cursor);
}

void Session::saveFeature() {
  FeatureSources src;
  src.dives = tables.dives();
  src.categoriesLoaded = annotations.categoriesLoaded();
  src.acou = data.track != nullptr ? data.track->acou : nullptr;
  src.fourier = sound.fourier();
  src.spectrum = sound.spectrum;
  src.category = selectedCategory();
  writeFeatureLine(outputs.stream(), series(), sampleClock(), playback.cursor, src);
}

void Session::printGeoPRH(float step) {
  const double east = georef.fixes() != nullptr ? georef.fixes()->originEast : 0.0;
  const double north = georef.fixes() != nullptr ? georef.fixes()->originNorth : 0.0;
  writeGeoAttitude(series(), data.nSamples, east, north, sampleClock(), step);
}

void Session::make2Dhist() {
  writeDepthRuns(series(), section.setPoint, playback.cursor);
}

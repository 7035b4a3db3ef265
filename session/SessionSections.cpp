// The numbered sample file and the end-of-section operations of Session:
// they string the session's state (the output prefix and mode, the set-point
// and cursor, the dive list, the categories) into the writers of
// analysis/SampleFiles.h and analysis/SectionTables.h.
#include <cstdio>
#include <cstring>
#include <string>

#include "SectionTables.h"
#include "Session.h"
#include "SessionSettings.h"
#include "diveClasses.h"
#include "timeConvert.h"

SampleClock Session::sampleClock() const {
  SampleClock clock;
  clock.secPerSample = settings->record.secPerSample;
  clock.sampleRate = settings->record.sampleRate;
  clock.tagOnHours = settings->record.tagOnHours;
  clock.tagOnSecond = timeConvert::secondsOf(data.tagOnH, data.tagOnM, data.tagOnS);
  return clock;
}

TrackSeries Session::series() const {
  return trackSeries(data.track, data.nSamples);
}

std::string Session::selectedCategory() const {
  // selectedClass is the last category button pressed, but the dive list
  // also moves it: a position past the category table names no category.
  const int k = settings->selection.selectedClass;
  if (k < 0 || k >= kMaxCategories) return std::string();
  const char* name = settings->contents.categoryNames[k];
  return std::string(name, strnlen(name, kCategoryNameSize - 1));
}

void Session::openSampleFile(bool restart) {
  // The prefix is read at most up to its buffer's end.
  const std::string prefix(settings->requests.outputName,
                           strnlen(settings->requests.outputName, kOutputNameSize - 1));
  if (!outputs.open(prefix, restart)) return;
  // Only the key-point mode has a header of its own at opening; the other
  // writers put their headers with their tables.
  if (settings->requests.interactionMode == MODE_KEY_POINTS)
    writeKeyPointHeader(outputs.stream(), annotations.categoriesLoaded());
}

void Session::closeSampleFile() {
  outputs.end();
}

void Session::printTime(FILE* file, int seconds, bool write) {
  if (write) sampleClock().writeCell(file, seconds);
}

void Session::setMaxDepth() {
  section.deepestIndex =
      deepestSample(series(), section.setPoint, playback.cursor, section.deepestIndex);
}

bool Session::saveKeyPoints() {
  const std::string category = selectedCategory();
  return writeKeyPoint(outputs.stream(), tables.dives(), series(), sampleClock(), playback.cursor,
                       playback.cursorTime,
                       annotations.categoriesLoaded() ? category.c_str() : nullptr);
}

void Session::saveTrackSection() {
  writeSectionTable(outputs.stream(), series(), sampleClock(), section.setPoint, playback.cursor);
  section.sectionShown = false;
}

void Session::saveDiveClasses() {
  // The flagged dives into this file, which then ends; the next number opens.
  if (outputs.stream() == nullptr) {
    std::fprintf(stderr, "NO SAMPLE FILE OPEN: dive classes not written\n");
  } else if (tables.dives() != nullptr) {
    tables.dives()->saveStats(outputs.stream());
  }
  closeSampleFile();
  openSampleFile(false);
}

void Session::makeSectionHist() {
  std::fprintf(stderr, "Making Histo\n%d %d\n", section.setPoint, playback.cursor);
  if (tables.depthHisto() == nullptr || data.track == nullptr) {
    std::fprintf(stderr, "NO HISTOGRAM WRITER: section histograms not written\n");
    return;
  }
  const std::string prefix(settings->requests.outputName,
                           strnlen(settings->requests.outputName, kOutputNameSize - 1));
  writeSectionHistograms(*tables.depthHisto(), series(), settings->selection, prefix, section.setPoint,
                         playback.cursor);
}

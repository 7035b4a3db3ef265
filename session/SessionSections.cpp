// The end-of-section writers of Session: the deepest point of a section, the
// key-point line, the section table and the dive-class table (all into the
// numbered sample file), and the per-section histogram files.
//
// A section covers the track-1 samples setPoint (included) to cursor
// (excluded). Times are seconds since tag-on (sample number * secPerSample),
// angles degrees, rates deg/s, z metres (negative down).
#include <cmath>
#include <cstdio>

#include "SessionSettings.h"
#include "Histo.h"
#include "SafeFile.h"
#include "diveClasses.h"
#include "Session.h"

namespace {

// Room for the longest histogram name: a 29-character prefix and
// "_depth_hist.txt".
constexpr int kHistoFileNameSize = 64;

// Samples of track 1 that the section writers may index.
int trackSamples(const Session& wp) {
  if (wp.data.track == nullptr) return 0;
  return wp.data.nSamples < wp.data.track->sampleCount ? wp.data.nSamples : wp.data.track->sampleCount;
}

// The section setPoint ... cursor - 1, kept inside the track; empty (first >=
// end) when the cursor is at or before the set point.
void sectionRange(const Session& wp, int& first, int& end) {
  const int n = trackSamples(wp);
  first = wp.section.setPoint < 0 ? 0 : wp.section.setPoint;
  end = wp.playback.cursor > n ? n : wp.playback.cursor;
}

// Heading brought down into (0, 360] when it is above 360 degrees, as if 360
// were subtracted while it is above 360 (exact for every heading a track
// holds; also ends for a value too large to change by subtracting 360).
float foldHeading(float heading) {
  if (heading > 360.0f) {
    heading = std::fmod(heading, 360.0f);
    if (heading == 0.0f) heading = 360.0f;
  }
  return heading;
}

}  // namespace

void Session::setMaxDepth() {
  int first = 0, end = 0;
  sectionRange(*this, first, end);
  float lowest = 100.0f;  // m, above any sample
  for (int i = first; i < end; ++i) {
    if (data.track->z[i] < lowest) {
      lowest = data.track->z[i];
      section.deepestIndex = i;
    }
  }
}

bool Session::saveKeyPoints() {
  // The dive that holds the cursor: -1, -1, -1, -1.0 when it is in no dive.
  int start = -1, end = -1;
  float depth = -1.0f;
  const int d = tables.dives != nullptr ? tables.dives->inDive(playback.cursor, start, end, depth) : -1;
  std::fprintf(stderr, "SAVE POINTS DIVE %d\n", d);
  if (outputs.sampleFile == nullptr) {
    std::fprintf(stderr, "NO SAMPLE FILE OPEN: key point not written\n");
    return false;
  }
  if (playback.cursor < 0 || playback.cursor >= trackSamples(*this)) {
    std::fprintf(stderr, "CURSOR OUTSIDE TRACK %d\n", playback.cursor);
    return false;
  }
  const float dt = gui->record.secPerSample;
  std::fprintf(outputs.sampleFile, "%d ", d + 1);
  printTime(outputs.sampleFile, static_cast<int>(static_cast<float>(start) * dt), true);
  std::fprintf(outputs.sampleFile, "\t%f \t%f ", static_cast<double>(static_cast<float>(end - start) * dt),
               static_cast<double>(depth));
  printTime(outputs.sampleFile, static_cast<int>(playback.cursorTime), true);
  std::fprintf(outputs.sampleFile, "\t%5.3f ", static_cast<double>(static_cast<float>(playback.cursor) * dt));
  std::fprintf(outputs.sampleFile, "\t%3.2f \t%3.2f \t%3.2f \t%3.2f", static_cast<double>(data.track->z[playback.cursor]),
               static_cast<double>(data.track->roll[playback.cursor]), static_cast<double>(data.track->pitch[playback.cursor]),
               static_cast<double>(data.track->heading[playback.cursor]));
  if (annotations.categoriesLoaded) {
    // selectedClass is the last category button pressed, but the dive list
    // also moves it: a position past the category table names no category.
    const int k = gui->selection.selectedClass;
    const bool named = k >= 0 && k < kMaxCategories;
    std::fprintf(outputs.sampleFile, "\t%.*s \n", kCategoryNameSize - 1, named ? gui->contents.categoryNames[k] : "");
  }
  std::fprintf(outputs.sampleFile, "\n");
  // On the disk now, so a killed program keeps it; a failure is named here.
  return endRecord(outputs.sampleFile);
}

void Session::saveTrackSection() {
  std::fprintf(stderr, "Saving Section\n%d %d\n", section.setPoint, playback.cursor);
  if (outputs.sampleFile == nullptr) {
    std::fprintf(stderr, "NO SAMPLE FILE OPEN: section not written\n");
    section.sectionShown = false;
    return;
  }
  std::fprintf(outputs.sampleFile,
               "DecHrs \tHMS \ttSec \tazim \tpitch \troll \tdepth \tdAzim \tdPitch \tdRoll\n");
  int first = 0, end = 0;
  sectionRange(*this, first, end);
  const float dt = gui->record.secPerSample;
  float rollSum = 0.0f;  // degrees
  for (int i = first; i < end; ++i) {
    // Decimal clock hours of the sample.
    const float hours = gui->record.tagOnHours + static_cast<float>(i) / (gui->record.sampleRate * 60.0f * 60.0f);
    std::fprintf(outputs.sampleFile, "%4.5f ", static_cast<double>(hours));
    printTime(outputs.sampleFile, static_cast<int>(static_cast<float>(i) * dt), true);
    // Roll rate from the previous sample (deg/s); sample 0 has none before it.
    const float rollStep = i > 0 ? data.track->roll[i] - data.track->roll[i - 1] : 0.0f;
    std::fprintf(outputs.sampleFile, " \t%4.2f \t%4.2f \t%4.2f \t%4.2f \t%4.2f \t%4.2f \t%4.2f \t%4.2f \n",
                 static_cast<double>(static_cast<float>(i - section.setPoint) * dt),
                 static_cast<double>(foldHeading(data.track->heading[i])),
                 static_cast<double>(data.track->pitch[i]), static_cast<double>(data.track->roll[i]),
                 static_cast<double>(data.track->z[i]),
                 static_cast<double>(std::fabs(data.track->headingRate[i])),
                 static_cast<double>(std::fabs(data.track->pitchRate[i])),
                 static_cast<double>(std::fabs(rollStep) / dt));
    rollSum += data.track->roll[i];
  }
  endRecord(outputs.sampleFile);  // the whole table on the disk, or its failure named now
  section.sectionShown = false;
  if (end > first) {
    std::fprintf(stderr, "Average Roll %g\n",
                 static_cast<double>(rollSum / static_cast<float>(end - first)));
  } else {
    std::fprintf(stderr, "EMPTY SECTION: no average roll\n");
  }
}

void Session::saveDiveClasses() {
  // The flagged dives into this file, which then ends; the next number opens.
  if (outputs.sampleFile == nullptr) {
    std::fprintf(stderr, "NO SAMPLE FILE OPEN: dive classes not written\n");
  } else if (tables.dives != nullptr) {
    tables.dives->saveStats(outputs.sampleFile);
  }
  closeSampleFile();
  openSampleFile(false);
}

void Session::makeSectionHist() {
  std::fprintf(stderr, "Making Histo\n%d %d\n", section.setPoint, playback.cursor);
  if (tables.depthHisto == nullptr || data.track == nullptr) {
    std::fprintf(stderr, "NO HISTOGRAM WRITER: section histograms not written\n");
    return;
  }
  int first = 0, end = 0;
  sectionRange(*this, first, end);
  if (end < first) end = first;

  struct Choice {
    bool on;
    const char* suffix;
    float* values;
    int type;
  };
  const Choice choices[] = {
      {gui->selection.usePitch, "pitch_hist.txt", data.track->pitch, HISTO_PITCH},
      {gui->selection.useRoll, "_roll_hist.txt", data.track->roll, HISTO_ROLL},
      {gui->selection.useDepth, "_depth_hist.txt", data.track->z, HISTO_DEPTH},
      {gui->selection.useDAzim, "_dazim_hist.txt", data.track->headingRate, HISTO_DAZIM},
  };
  for (const Choice& c : choices) {
    if (!c.on) continue;
    char name[kHistoFileNameSize];
    const int length = std::snprintf(name, sizeof name, "%.*s%s", kOutputNameSize - 1,
                                     gui->requests.outputName, c.suffix);
    if (length < 0 || length >= static_cast<int>(sizeof name)) continue;
    tables.depthHisto->makeHisto(c.values, first, end, c.type, name);
  }
}

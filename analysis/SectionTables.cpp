#include "SectionTables.h"

#include <cmath>

#include "DiveSelection.h"
#include "Histo.h"
#include "SafeFile.h"
#include "diveClasses.h"

namespace {

// Room for the longest histogram name: a 29-character prefix and
// "_depth_hist.txt".
constexpr int kHistoFileNameSize = 64;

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

SectionRange sectionRange(int setPoint, int cursor, int count) {
  SectionRange r;
  r.first = setPoint < 0 ? 0 : setPoint;
  r.end = cursor > count ? count : cursor;
  return r;
}

int deepestSample(const TrackSeries& s, int setPoint, int cursor, int previous) {
  const SectionRange r = sectionRange(setPoint, cursor, s.count);
  int deepest = previous;
  float lowest = 100.0f;  // m, above any sample
  for (int i = r.first; i < r.end; ++i) {
    if (s.z[i] < lowest) {
      lowest = s.z[i];
      deepest = i;
    }
  }
  return deepest;
}

void writeKeyPointHeader(FILE* file, bool classify) {
  std::fprintf(stderr, classify ? "KEY POINTS CLASSIFY\n" : "KEY POINTS \n");
  std::fprintf(file,
               "dive  \tdvStart  \tdvLen \tdeepest \tpHMS \tpTagOnSc \tDep \tRoll \tPitch \tHead ");
  if (classify) std::fprintf(file, "\tclass");
  std::fprintf(file, "\n");
  endRecord(file);
}

bool writeKeyPoint(FILE* file, diveClasses* dives, const TrackSeries& s, const SampleClock& clock,
                   int cursor, float cursorTime, const char* category) {
  // The dive that holds the cursor: -1, -1, -1, -1.0 when it is in no dive.
  int start = -1, end = -1;
  float depth = -1.0f;
  const int d = dives != nullptr ? dives->inDive(cursor, start, end, depth) : -1;
  std::fprintf(stderr, "SAVE POINTS DIVE %d\n", d);
  if (file == nullptr) {
    std::fprintf(stderr, "NO SAMPLE FILE OPEN: key point not written\n");
    return false;
  }
  if (cursor < 0 || cursor >= s.count) {
    std::fprintf(stderr, "CURSOR OUTSIDE TRACK %d\n", cursor);
    return false;
  }
  const float dt = clock.secPerSample;
  std::fprintf(file, "%d ", d + 1);
  clock.writeCell(file, static_cast<int>(static_cast<float>(start) * dt));
  std::fprintf(file, "\t%f \t%f ", static_cast<double>(static_cast<float>(end - start) * dt),
               static_cast<double>(depth));
  clock.writeCell(file, static_cast<int>(cursorTime));
  std::fprintf(file, "\t%5.3f ", static_cast<double>(static_cast<float>(cursor) * dt));
  std::fprintf(file, "\t%3.2f \t%3.2f \t%3.2f \t%3.2f", static_cast<double>(s.z[cursor]),
               static_cast<double>(s.roll[cursor]), static_cast<double>(s.pitch[cursor]),
               static_cast<double>(s.heading[cursor]));
  if (category != nullptr) std::fprintf(file, "\t%s \n", category);
  std::fprintf(file, "\n");
  // On the disk now, so a killed program keeps it; a failure is named here.
  return endRecord(file);
}

void writeSectionTable(FILE* file, const TrackSeries& s, const SampleClock& clock, int setPoint,
                       int cursor) {
  std::fprintf(stderr, "Saving Section\n%d %d\n", setPoint, cursor);
  if (file == nullptr) {
    std::fprintf(stderr, "NO SAMPLE FILE OPEN: section not written\n");
    return;
  }
  std::fprintf(file,
               "DecHrs \tHMS \ttSec \tazim \tpitch \troll \tdepth \tdAzim \tdPitch \tdRoll\n");
  const SectionRange r = sectionRange(setPoint, cursor, s.count);
  const float dt = clock.secPerSample;
  float rollSum = 0.0f;  // degrees
  for (int i = r.first; i < r.end; ++i) {
    // Decimal clock hours of the sample.
    const float hours =
        clock.tagOnHours + static_cast<float>(i) / (clock.sampleRate * 60.0f * 60.0f);
    std::fprintf(file, "%4.5f ", static_cast<double>(hours));
    clock.writeCell(file, static_cast<int>(static_cast<float>(i) * dt));
    // Roll rate from the previous sample (deg/s); sample 0 has none before it.
    const float rollStep = i > 0 ? s.roll[i] - s.roll[i - 1] : 0.0f;
    std::fprintf(file, " \t%4.2f \t%4.2f \t%4.2f \t%4.2f \t%4.2f \t%4.2f \t%4.2f \t%4.2f \n",
                 static_cast<double>(static_cast<float>(i - setPoint) * dt),
                 static_cast<double>(foldHeading(s.heading[i])), static_cast<double>(s.pitch[i]),
                 static_cast<double>(s.roll[i]), static_cast<double>(s.z[i]),
                 static_cast<double>(std::fabs(s.headingRate[i])),
                 static_cast<double>(std::fabs(s.pitchRate[i])),
                 static_cast<double>(std::fabs(rollStep) / dt));
    rollSum += s.roll[i];
  }
  endRecord(file);  // the whole table on the disk, or its failure named now
  if (r.end > r.first) {
    std::fprintf(stderr, "Average Roll %g\n",
                 static_cast<double>(rollSum / static_cast<float>(r.end - r.first)));
  } else {
    std::fprintf(stderr, "EMPTY SECTION: no average roll\n");
  }
}

void writeSectionHistograms(Histo& histo, const TrackSeries& s, const DiveSelection& selection,
                            const std::string& prefix, int setPoint, int cursor) {
  SectionRange r = sectionRange(setPoint, cursor, s.count);
  if (r.end < r.first) r.end = r.first;

  struct Choice {
    bool on;
    const char* suffix;
    const float* values;
    int type;
  };
  const Choice choices[] = {
      {selection.usePitch, "pitch_hist.txt", s.pitch, HISTO_PITCH},
      {selection.useRoll, "_roll_hist.txt", s.roll, HISTO_ROLL},
      {selection.useDepth, "_depth_hist.txt", s.z, HISTO_DEPTH},
      {selection.useDAzim, "_dazim_hist.txt", s.headingRate, HISTO_DAZIM},
  };
  for (const Choice& c : choices) {
    if (!c.on) continue;
    char name[kHistoFileNameSize];
    const int length = std::snprintf(name, sizeof name, "%s%s", prefix.c_str(), c.suffix);
    if (length < 0 || length >= static_cast<int>(sizeof name)) continue;
    histo.makeHisto(c.values, r.first, r.end, c.type, name);
  }
}

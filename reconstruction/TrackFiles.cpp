#include "TrackFiles.h"

#include <algorithm>
#include <cstdio>

#include "Fixes.h"
#include "GisTable.h"
#include "Matrix.h"
#include "RecordSettings.h"
#include "SoundSpeedFile.h"
#include "Track.h"
#include "VecFile.h"

int loadFrameTrack(Track& t, const char* fileName) {
  bool accepted = false;
  const FrameTrackFile file = readFrameTrackFile(fileName, [&](const FrameTrackFile& header) {
    accepted = true;
    t.sampleInterval = header.interval;
    t.allocTrackMem(header.declared);
  });
  if (file.count <= 0) {
    if (accepted) t.sampleCount = 0;
    return 0;
  }
  // Every entry the file filled, also those of a row it cut.
  const int n = file.count;
  std::copy(file.x.begin(), file.x.end(), t.x);
  std::copy(file.y.begin(), file.y.end(), t.y);
  std::copy(file.z.begin(), file.z.end(), t.z);
  std::copy(file.forward.begin(), file.forward.end(), &t.axes.forward[0][0]);
  std::copy(file.dorsal.begin(), file.dorsal.end(), &t.axes.dorsal[0][0]);
  std::copy(file.dynAccel.begin(), file.dynAccel.end(), t.dynAccel);
  std::copy(file.northAccel.begin(), file.northAccel.end(), t.northAccel);
  t.sampleCount = n;
  t.record->sampleRate = 1.0f / t.sampleInterval;
  t.record->secPerSample = t.sampleInterval;

  // Lateral = unit(dorsal x forward) (port), ventral = -dorsal.
  for (int i = 0; i < n; ++i) {
    float cross[3];
    TwMatrix::crossProd(t.axes.forward[i], t.axes.dorsal[i], cross);
    for (int k = 0; k < 3; ++k) {
      t.axes.lateral[i][k] = -cross[k];
      t.axes.ventral[i][k] = -t.axes.dorsal[i][k];
    }
  }
  std::fprintf(stderr, "Frame Data Loaded %d\n", n);
  t.setMaxDepth(n);
  std::fprintf(stderr, "LOAD TRACK \n");
  return n;
}

bool saveFrameTrack(const Track& t, int count, const char* fileName) {
  FrameTrackRows rows;
  // Never more rows than the track holds.
  rows.count = std::max(0, std::min(count, t.sampleCount));
  // Line 1 holds this track's own sample interval, so a reloaded track keeps
  // its time base when it is saved again; the raw decimation interval only
  // for a track that has none.
  rows.interval = t.sampleInterval > 0.0f
                      ? static_cast<double>(t.sampleInterval)
                      : static_cast<double>(t.record->rawSmooth / t.record->rawSampleRate);
  rows.x = t.x;
  rows.y = t.y;
  rows.z = t.z;
  rows.forward = t.axes.forward;
  rows.dorsal = t.axes.dorsal;
  rows.dynAccel = t.dynAccel;
  return writeFrameTrackFile(fileName, rows);
}

void loadSoundSpeeds(Track& t, const char* fileName) {
  const std::vector<float> speeds = readSoundSpeedFile(fileName, t.sampleCount, kNoSoundSpeed);
  std::copy(speeds.begin(), speeds.end(), t.soundSpeed);
}

void printGis(const Track& t, const Fixes* fixes, int n) {
  GisRows rows;
  rows.count = n > t.sampleCount ? t.sampleCount : n;
  rows.x = t.x;
  rows.y = t.y;
  rows.z = t.z;
  rows.originEast = fixes != nullptr ? fixes->originEast : 0.0;
  rows.originNorth = fixes != nullptr ? fixes->originNorth : 0.0;
  rows.secPerSample = t.record->secPerSample;
  rows.tagOnHours = t.record->tagOnHours;
  writeGisTable(rows);
}

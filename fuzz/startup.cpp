// Fuzzes the start-up: any bytes as a configuration file, read against a small
// fixed data set of every layout (binary DTAG with its calibration, Acousonde
// .MT channels, the three text layouts, a frame track, a wtk scene and fixes,
// made by the simulator and kept in fuzz/data/startup, apart from the seeds),
// then the start-up loaders on what the configuration names. Whatever the
// configuration says, a loaded track holds only finite values.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "SessionSettings.h"
#include "TrackFiles.h"
#include "centralObject.h"
#include "trackFuzzSupport.h"
#include "Session.h"

namespace {

// Copies the fixed data set into the scratch folder (the working folder). A
// folder's files are copied only with `recursive` (or no option at all).
void copyDataSet() {
  std::error_code error;
  std::filesystem::copy(
      TAVRIX_FUZZ_DATA, ".",
      std::filesystem::copy_options::overwrite_existing | std::filesystem::copy_options::recursive,
      error);
  if (error || std::filesystem::is_empty(".", error)) std::abort();
}

bool finite3(const float (*v)[3], int n) {
  for (int i = 0; i < n; ++i)
    for (int c = 0; c < 3; ++c)
      if (!std::isfinite(v[i][c])) return false;
  return true;
}

bool finite(const float* v, int n) {
  for (int i = 0; i < n; ++i)
    if (!std::isfinite(v[i])) return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static SessionSettings gui;
  FuzzScratchDir scratch("startup-");
  static const bool copied = (copyDataSet(), true);
  (void)copied;
  writeFuzzFile("cfg.txt", data, size);
  FILE* cfg = std::fopen("cfg.txt", "r");
  if (cfg == nullptr) std::abort();

  Session* wp = freshCentralObject(&gui);
  const ConfigResult config = wp->readConfiguration(cfg, "cfg.txt", stderr);
  std::fclose(cfg);
  if (!wp->tryLoadDataSet(config)) return 0;
  if (gui.track.speedFromSoundFile) loadSoundSpeeds(*wp->data.track, config.spdFileName);

  // No value the files gave that is no number reaches a track.
  const Track* tracks[2] = {wp->data.track, wp->data.track2};
  const int counts[2] = {wp->data.nSamples, wp->data.track2 != nullptr ? wp->data.nSamples2 : 0};
  for (int k = 0; k < 2; ++k) {
    const Track* t = tracks[k];
    const int n = counts[k];
    if (t == nullptr || n <= 0) continue;
    if (n > t->sampleCount) std::abort();
    if (!finite(t->x, n) || !finite(t->y, n) || !finite(t->z, n) || !finite(t->dynAccel, n) ||
        !finite(t->heading, n) || !finite(t->pitch, n) || !finite(t->roll, n))
      std::abort();
    const SensorRecord& sensors = wp->data.sensors;
    if (k == 0 && sensors.accelUnit != nullptr &&
        (!finite3(sensors.accelUnit, n) || !finite3(sensors.eastRef, n)))
      std::abort();
    if (t->axes.forward != nullptr && (!finite3(t->axes.forward, n) || !finite3(t->axes.dorsal, n)))
      std::abort();
    for (int i = 0; i < n; ++i)
      if (t->soundSpeed != nullptr && !(t->soundSpeed[i] == kNoSoundSpeed ||
                                        (t->soundSpeed[i] >= 0.0f && t->soundSpeed[i] < 50.0f)))
        std::abort();
  }
  return 0;
}

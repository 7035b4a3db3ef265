// Fuzzes the configuration reader: any bytes as a configuration file, read up
// to `end` or the end of the input. The start-up steps after the reader (which
// may end the process) are not part of this target.
#include <cmath>
#include <cstdint>
#include <cstdio>

#include "SessionSettings.h"
#include "centralObject.h"
#include "trackFuzzSupport.h"
#include "Session.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static SessionSettings gui;
  // Keys may name files that their readers open: work in a private folder.
  FuzzScratchDir scratch("config-");
  FILE* cfg = std::tmpfile();
  FILE* err = std::fopen("/dev/null", "w");
  if (cfg == nullptr || err == nullptr) std::abort();
  if (size > 0) std::fwrite(data, 1, size, cfg);
  std::rewind(cfg);

  Session* wp = freshCentralObject(&gui);
  wp->readConfiguration(cfg, "fuzz_config.txt", err);

  // What the reader fills must stay within its fields.
  if (wp->data.smoothFactor <= 0 || gui.record.rawSmooth <= 0 || !(gui.record.rawSampleRate > 0.0f)) std::abort();
  // Every numeric value taken lies in its quantity's range.
  if (wp->data.smoothFactor > 10000 || gui.record.rawSmooth > 10000 || !(gui.record.rawSampleRate <= 1.0e6f) ||
      !(gui.track.defaultSpeed >= 0.0f && gui.track.defaultSpeed < 50.0f) ||
      !(std::fabs(gui.record.declination) <= 180.0f) || !std::isfinite(gui.track.flukingGain) ||
      wp->data.tagOnH < 0 || wp->data.tagOnH > 23 || wp->data.tagOnM < 0 || wp->data.tagOnM > 59 || wp->data.tagOnS < 0 ||
      wp->data.tagOnS > 59 || !std::isfinite(wp->georef.fixes()->originNorth) ||
      !std::isfinite(wp->georef.fixes()->originEast) || !std::isfinite(wp->georef.fixes()->originTime))
    std::abort();
  for (float p : gui.track.speedParms)
    if (!std::isfinite(p)) std::abort();
  if (gui.requests.trackName[kTrackNameSize - 1] != '\0' || gui.requests.outputName[kOutputNameSize - 1] != '\0' ||
      wp->data.dataFileName[kDataFileNameSize - 1] != '\0' ||
      wp->data.dataFileName2[kDataFileNameSize - 1] != '\0')
    std::abort();

  std::fclose(err);
  std::fclose(cfg);
  return 0;
}

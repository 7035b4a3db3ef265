// Fuzzes the configuration reader: any bytes as a configuration file, read up
// to `end` or the end of the input. The start-up steps after the reader (which
// may end the process) are not part of this target.
#include <cstdint>
#include <cstdio>

#include "Fixes.h"
#include "Fourier.h"
#include "GUIstruct.h"
#include "SoundSpectrogram.h"
#include "combineSamples.h"
#include "trackFuzzSupport.h"
#include "whalePath.h"

namespace {

// One central object for the whole run: making a new one per input would
// zero a fresh 4 MB wtk time buffer each time, which dominates the run time.
// Everything the reader writes is put back to its start value per input.
whalePath* freshObject(GUIstruct* gui) {
  static whalePath* wp = nullptr;
  *gui = GUIstruct();
  if (wp == nullptr) {
    wp = new whalePath(gui);
    return wp;
  }
  gui->sampleRate = 2.0f;  // the start values the constructor gives the record
  gui->narrowTrack = false;
  gui->georefShiftPending = true;
  // What the keys made: the sound view, the averager and the ones that later
  // keys replaced (a run keeps those alive; one input is one run).
  delete wp->spectrogram;
  delete wp->averager;
  delete wp->replaced;
  wp->spectrogram = nullptr;
  wp->averager = nullptr;
  wp->replaced = nullptr;
  wp->tagOnH = wp->tagOnM = wp->tagOnS = 0;
  wp->tag2Offset = 0;
  wp->vecFileCount = 0;
  wp->dataFileName[0] = wp->dataFileName2[0] = '\0';
  wp->hasShipTrack = false;
  wp->smoothFactor = 1;
  wp->categoriesLoaded = false;
  wp->fixes->originNorth = wp->fixes->originEast = wp->fixes->originTime = 0.0;
  return wp;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static GUIstruct gui;
  // Keys may name files that their readers open: work in a private folder.
  FuzzScratchDir scratch("config-");
  FILE* cfg = std::tmpfile();
  FILE* err = std::fopen("/dev/null", "w");
  if (cfg == nullptr || err == nullptr) std::abort();
  if (size > 0) std::fwrite(data, 1, size, cfg);
  std::rewind(cfg);

  whalePath* wp = freshObject(&gui);
  wp->readConfiguration(cfg, "fuzz_config.txt", err);

  // What the reader fills must stay within its fields.
  if (wp->smoothFactor <= 0 || gui.rawSmooth <= 0 || !(gui.rawSampleRate > 0.0f)) std::abort();
  if (gui.trackName[kTrackNameSize - 1] != '\0' || gui.outputName[kOutputNameSize - 1] != '\0' ||
      wp->dataFileName[kDataFileNameSize - 1] != '\0' ||
      wp->dataFileName2[kDataFileNameSize - 1] != '\0')
    std::abort();

  std::fclose(err);
  std::fclose(cfg);
  return 0;
}

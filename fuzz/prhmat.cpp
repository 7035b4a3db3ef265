// Fuzz target: the prh MATLAB file reader on MATLAB 5 files (matio opens
// files by name, so the input is written to a scratch file), then every block
// of every sensor it accepted, in blocks that do not divide the record.
// Inputs whose header claims a MATLAB 7.3 file are skipped: past the header
// check those are read by the HDF5 library, which keeps memory and may fail
// on damaged files by itself; this target checks this program's reader and
// matio's MATLAB 5 reading.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "PrhMatArchive.h"
#include "trackFuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size >= 128 && ((data[124] == 0x00 && data[125] == 0x02) || (data[124] == 0x02 && data[125] == 0x00)))
    return 0;
  const char* name = writeFuzzInput("prhmat", data, size);
  ArchiveRecord rec;
  std::unique_ptr<ArchiveReader> reader = openPrhMatArchive(name, rec);
  if (reader == nullptr) return 0;
  // The record's samples are the accelerometer's, or the depth's in a file
  // without one.
  const ArchiveSensorInfo& base =
      rec.sensor[rec.sensor[kArchiveAcc].present ? kArchiveAcc : kArchiveDepth];
  if (!base.present || rec.firstSample < 0 || rec.endSample > base.samples ||
      rec.firstSample >= rec.endSample)
    __builtin_trap();
  constexpr int kBlock = 97;
  std::vector<float> block(kBlock * 3);
  std::string error;
  volatile float sink = 0.0f;
  for (int s = 0; s < kArchiveSensorCount; ++s) {
    const ArchiveSensorInfo& info = rec.sensor[s];
    for (long long i = 0; i < info.samples; i += kBlock) {
      const int n = static_cast<int>(info.samples - i < kBlock ? info.samples - i : kBlock);
      if (!reader->read(s, i, n, block.data(), error)) break;
      sink = sink + block[0] + block[static_cast<size_t>(n) * info.components - 1];
    }
  }
  (void)sink;
  return 0;
}

// Fuzzes the netCDF tag-archive reader and the archive loader.
// Input: byte 0 picks the decimation factor (rawfuzz::decimationFactor); the
// rest is the file. The file is read once from memory (every sensor's blocks
// read through the reader) and once from disk through the whole raw load.
// Inputs that carry the HDF5 signature where the netCDF library looks for it
// (byte 0, 512, 1024, 2048, ...) are skipped: those are netCDF-4 files,
// parsed by the HDF5 library, which keeps memory of damaged files it fails
// to open and cannot be checked by this program before it reads them; this
// target checks this program's reader and the classic formats' reading.
#include <cstring>
#include <vector>

#include "NetcdfArchive.h"
#include "RawFuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzScratchDir scratch("");
  if (size < 1) return 0;
  static const unsigned char kHdf5[8] = {0x89, 'H', 'D', 'F', '\r', '\n', 0x1a, '\n'};
  for (size_t at = 0; at + 8 <= size - 1; at = at == 0 ? 512 : 2 * at)
    if (std::memcmp(data + 1 + at, kHdf5, 8) == 0) return 0;
  {
    // The library may keep a pointer to the bytes while the file is open.
    std::vector<uint8_t> bytes(data + 1, data + size);
    ArchiveRecord rec;
    std::unique_ptr<ArchiveReader> reader =
        openNetcdfArchiveMemory("mem.nc", bytes.data(), bytes.size(), rec);
    if (reader) {
      std::vector<float> block(64 * 3);
      std::string error;
      for (int s = 0; s < kArchiveSensorCount; ++s) {
        if (!rec.sensor[s].present) continue;
        const long long n = rec.sensor[s].samples;
        const int count = n < 64 ? static_cast<int>(n) : 64;
        reader->read(s, 0, count, block.data(), error);
        if (n > count) reader->read(s, n - count, count, block.data(), error);
      }
    }
  }
  writeFuzzFile("f.nc", data + 1, size - 1);
  rawfuzz::loadLayout("f.nc", 0, RAW_NETCDF, rawfuzz::decimationFactor(data[0]));
  return 0;
}

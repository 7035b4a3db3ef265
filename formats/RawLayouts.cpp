#include "RawLayouts.h"

#include <cstring>

#include "RecordSettings.h"

const RawLayout kRawLayouts[kRawLayoutCount] = {
    {RAW_ASCII_AMD, "ascii_amd", "amd", "ASCII AMD", ".amd", false, 0, false, false},
    {RAW_ASCII_DMA, "ascii_dma", "dma", "ASCII DMA", ".dma", false, 0, true, false},
    {RAW_BINARY_DTAG, "bin_file", "bin", "binary DTAG", ".bin", false, 0, false, false},
    {RAW_ACOUSONDE, "acou_raw", "mt", "Acousonde", "", true, TAG_ACOUSONDE, true, false},
    {RAW_ASCII_3FILES, "ascii_3files", "3f", "ASCII three files", "", false, TAG_DTAG, true, false},
    {RAW_NETCDF, "nc_file", "nc", "netCDF archive", ".nc", false, 0, false, true},
    {RAW_PRH_MAT, "mat_file", "mat", "prh MATLAB file", ".mat", false, 0, false, true},
};

namespace {

template <typename Match>
const RawLayout* findLayout(Match match) {
  for (const RawLayout& layout : kRawLayouts)
    if (match(layout)) return &layout;
  return nullptr;
}

}  // namespace

const RawLayout* rawLayoutOfCode(int code) {
  return findLayout([code](const RawLayout& l) { return l.code == code; });
}

const RawLayout* rawLayoutOfKey(const char* key) {
  return findLayout([key](const RawLayout& l) { return std::strcmp(l.configKey, key) == 0; });
}

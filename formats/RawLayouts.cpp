/*
 * Holds the constant table of raw layouts and answers lookups on it by code, by configuration key
 * or by archive file ending. Each lookup scans the rows in order and returns the first match, or
 * null. readRawRecord finds the row of a code and runs its reader at one of three points among the
 * progress lines, chosen by the row's stage. An archive row goes through loadArchive with its
 * opener, and any other row through its plain reader. A code without a row still prints all three
 * lines and returns an empty record.
 */
#include "RawLayouts.h"

#include <cstdio>
#include <cstring>

#include "ArchiveLoader.h"
#include "NetcdfArchive.h"
#include "PrhMatArchive.h"
#include "RawReaders.h"
#include "RawRecord.h"
#include "RecordSettings.h"

namespace {

using Stage = RawReadStage;

// Rows in code order, 2 through 8; lookups return the first match, so a duplicated code or key
// would hide the later row.
constexpr RawLayout kRows[] = {
    {RAW_ASCII_AMD, "ascii_amd", "amd", "ASCII AMD", ".amd", readAsciiAmd, nullptr,
     Stage::BeforeLayoutLine, false, 0, false},
    {RAW_ASCII_DMA, "ascii_dma", "dma", "ASCII DMA", ".dma", readAsciiDma, nullptr,
     Stage::AfterAcousondeLine, false, 0, true},
    {RAW_BINARY_DTAG, "bin_file", "bin", "binary DTAG", ".bin", readBinaryDtag, nullptr,
     Stage::BeforeLayoutLine, false, 0, false},
    {RAW_ACOUSONDE, "acou_raw", "mt", "Acousonde", "", readAcousonde, nullptr,
     Stage::AfterLayoutLine, true, TAG_ACOUSONDE, true},
    {RAW_ASCII_3FILES, "ascii_3files", "3f", "ASCII three files", "", readAscii3Files, nullptr,
     Stage::BeforeLayoutLine, false, TAG_DTAG, true},
    {RAW_NETCDF, "nc_file", "nc", "netCDF archive", ".nc", nullptr, openNetcdfArchive,
     Stage::BeforeLayoutLine, false, 0, false},
    {RAW_PRH_MAT, "mat_file", "mat", "prh MATLAB file", ".mat", nullptr, openPrhMatArchive,
     Stage::BeforeLayoutLine, false, 0, false},
};

template <typename Match>
const RawLayout* findLayout(Match match) {
  for (const RawLayout& layout : rawLayouts())
    if (match(layout)) return &layout;
  return nullptr;
}

bool endsWith(const char* name, const char* ending) {
  const size_t n = std::strlen(name), e = std::strlen(ending);
  // For "a.nc" against ".nc", n = 4 and e = 3, which matches; ".nc" alone fails because n == e; an
  // empty ending never matches anything.
  return e > 0 && n > e && std::strcmp(name + n - e, ending) == 0;
}

// The record of one layout through its row's reader.
RawRecord readWith(const RawLayout& layout, const RawReadRequest& request) {
  if (layout.isArchive()) return loadArchive(request, layout.openArchive);
  return layout.read(request);
}

}  // namespace

RawLayoutTable rawLayouts() {
  // The count comes from the array's size, so adding a row needs no change here.
  return {kRows, static_cast<int>(sizeof kRows / sizeof kRows[0])};
}

const RawLayout* rawLayoutOfCode(int code) {
  return findLayout([code](const RawLayout& l) { return l.code == code; });
}

const RawLayout* rawLayoutOfKey(const char* key) {
  return findLayout([key](const RawLayout& l) { return std::strcmp(l.configKey, key) == 0; });
}

const RawLayout* archiveLayoutOfName(const char* name) {
  return findLayout(
      [name](const RawLayout& l) { return l.isArchive() && endsWith(name, l.fileEnding); });
}

RawRecord readRawRecord(const RawReadRequest& request, int layout) {
  const RawLayout* row = rawLayoutOfCode(layout);
  RawRecord rec;
  // Each stage is tried once, but only the row's own stage reads, so the reader runs at most once.
  const auto readAt = [&](RawReadStage stage) {
    if (row != nullptr && row->stage == stage) rec = readWith(*row, request);
  };
  readAt(RawReadStage::BeforeLayoutLine);
  std::fprintf(stderr, "Load Tp %d\n", layout);
  readAt(RawReadStage::AfterLayoutLine);
  std::fprintf(stderr, "DONE with ACOU  len %d\n", rec.count);
  readAt(RawReadStage::AfterAcousondeLine);
  std::fprintf(stderr, "Load DTAG 2\n");
  // A record too short for one decimated sample holds no samples.
  if (rec.count < 0) rec.count = 0;
  return rec;
}

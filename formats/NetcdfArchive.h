// Reader of the netCDF tag archive (classic and netCDF-4 files): one
// variable per sensor with its rate, unit, frame and axes as attributes, the
// deployment in global attributes.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "ArchiveRecord.h"

// Opens fileName and fills rec from its variables and attributes. Gives the
// block reader, or nullptr when the file is refused (every refusal is named
// on standard error with the file, the variable and the reason).
std::unique_ptr<ArchiveReader> openNetcdfArchive(const char* fileName, ArchiveRecord& rec);

// The same for a file held in memory (data must stay alive while the reader
// is used); name is the name messages give it.
std::unique_ptr<ArchiveReader> openNetcdfArchiveMemory(const char* name, const void* data,
                                                       size_t size, ArchiveRecord& rec);

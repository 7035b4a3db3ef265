// Reader of the prh MATLAB file of CATS tags (MATLAB 5 and 7.3 files):
// whale-frame sensor matrices, the rate, a clock time per sample, the span
// on the animal and the calibration's magnetic field.
#pragma once

#include <memory>
#include <string>

#include "ArchiveRecord.h"

// Opens fileName and fills rec from its variables. Gives the block reader,
// or nullptr when the file is refused (every refusal is named on standard
// error with the file, the variable and the reason).
std::unique_ptr<ArchiveReader> openPrhMatArchive(const char* fileName, ArchiveRecord& rec);

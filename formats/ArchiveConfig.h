// A configuration made from a tag archive's own metadata, for an archive
// named at the start prompt instead of a configuration file.
#pragma once

#include <string>

// The layout (RAW_NETCDF, RAW_PRH_MAT) of a name ending in ".nc" or ".mat";
// 0 for any other name.
int archiveLayoutOfName(const char* name);

// The text of a configuration that loads the archive fileName (layout
// RAW_NETCDF or RAW_PRH_MAT): the animal its species names, the file's rate
// as raw_sample with raw_smooth for a track of about 5 Hz or less, the
// tag-on and declination it states, a name from the file name, and the data
// key. The program's defaults stand for the rest. A file the reader refuses
// (named on standard error) gives the data key alone, so that the load
// names the refusal again and stops.
std::string archiveConfiguration(const char* fileName, int layout);

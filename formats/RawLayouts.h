// The raw tag-data layouts, one row each with every name the layout goes by:
// its code (the `layout` of Track::loadRawTagData), the configuration key that
// names its data, the format word of the tag simulator (tagsim --format) and
// the name shown to people. The configuration reader, the simulator and the
// tests take them from here, so a layout is added in one row (and its reader).
#pragma once

// Layout codes of raw tag data sets.
enum {
  RAW_ASCII_AMD = 2,    // one text file: count, accelerometer, magnetometer, depth blocks
  RAW_ASCII_DMA = 3,    // one text file: header, rows of depth, magnetometer, accelerometer
  RAW_BINARY_DTAG = 4,  // binary DTAG record file with its "DTAG%d.txt" calibration
  RAW_ACOUSONDE = 5,    // seven Acousonde .MT channel files of one file number
  RAW_ASCII_3FILES = 6, // "_acc.txt", "_mag.txt", "_pres.txt" after a base name
  RAW_NETCDF = 7,       // netCDF tag archive (one variable per sensor, metadata in attributes)
  RAW_PRH_MAT = 8       // prh MATLAB file of CATS tags
};

struct RawLayout {
  int code;                 // RAW_*
  const char* configKey;    // configuration key naming the data
  const char* simWord;      // format word of the tag simulator
  const char* displayName;  // name in messages and test traces
  // Usual ending of the one data file the key names (".bin"); empty when the
  // key names the base of several files.
  const char* fileEnding;
  // What the configuration key does besides naming the data and the layout:
  bool readsFileNumber;  // a file number follows the name (Acousonde)
  int setsTagType;       // tag kind it sets (TAG_DTAG, TAG_ACOUSONDE); 0 leaves it
  bool echoesName;       // writes "NAME <name>"
  // The file is an archive that states its own rate, axes, units and clock
  // (read by the archive loader, TrackArchiveLoad.cpp).
  bool archive;
};

// Every layout, in the order of the codes.
constexpr int kRawLayoutCount = 7;
extern const RawLayout kRawLayouts[kRawLayoutCount];

// The row of a layout code or of a configuration key; null when no layout
// has it.
const RawLayout* rawLayoutOfCode(int code);
const RawLayout* rawLayoutOfKey(const char* key);

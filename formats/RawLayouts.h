// The raw tag-data layouts, one row each with everything about the layout:
// its code, the configuration key that names its data, the format word of
// the tag simulator (tagsim --format), the name shown to people, the ending
// of its data file, its reader, and what its key sets. Every dispatch reads
// the row: the raw load (readRawRecord), the archive loader's choice of
// reader, the configuration made from an archive and the start prompt's
// archive names, the configuration reader and the simulator. A new layout is
// one row and its reader (an archive format: its ArchiveRecord opener).
#pragma once

#include <memory>

class ArchiveReader;
struct ArchiveRecord;
struct RawReadRequest;
struct RawRecord;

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

// The reader of a plain layout: the record the request names, decimated.
using RawReader = RawRecord (*)(const RawReadRequest& request);
// The reader of an archive format: opens fileName and fills rec with what
// the file states (ArchiveRecord.h); the block reader, or nullptr (after a
// line naming the refusal) when the file is refused. The archive loader
// (ArchiveLoader.h) does the rest, the same for every archive format.
using ArchiveOpener = std::unique_ptr<ArchiveReader> (*)(const char* fileName, ArchiveRecord& rec);

// Where a layout's reader runs among the raw load's progress lines "Load Tp
// <code>", "DONE with ACOU  len <count>" and "Load DTAG 2", which the console
// has always shown in this order around each layout's reader.
enum class RawReadStage { BeforeLayoutLine, AfterLayoutLine, AfterAcousondeLine };

struct RawLayout {
  int code;                 // RAW_*
  const char* configKey;    // configuration key naming the data
  const char* simWord;      // format word of the tag simulator
  const char* displayName;  // name in messages and test traces
  // Usual ending of the one data file the key names (".bin"); empty when the
  // key names the base of several files. An archive's ending also makes a
  // name typed at the start prompt an archive's (archiveLayoutOfName).
  const char* fileEnding;
  // Exactly one of the two readers: a plain layout's, or an archive format's
  // opener (the file states its own rate, axes, units and clock).
  RawReader read;
  ArchiveOpener openArchive;
  RawReadStage stage;
  // What the configuration key does besides naming the data and the layout:
  bool readsFileNumber;  // a file number follows the name (Acousonde)
  int setsTagType;       // tag kind it sets (TAG_DTAG, TAG_ACOUSONDE); 0 leaves it
  bool echoesName;       // writes "NAME <name>"

  bool isArchive() const { return openArchive != nullptr; }
};

// The rows of the table, in the order of the codes.
struct RawLayoutTable {
  const RawLayout* first;
  int count;
  const RawLayout* begin() const { return first; }
  const RawLayout* end() const { return first + count; }
};
RawLayoutTable rawLayouts();

// The row of a layout code or of a configuration key; null when no layout
// has it.
const RawLayout* rawLayoutOfCode(int code);
const RawLayout* rawLayoutOfKey(const char* key);
// The archive layout whose file ending `name` ends in (after at least one
// character of its own); null for any other name.
const RawLayout* archiveLayoutOfName(const char* name);

// Reads the raw record of the given layout (RAW_*) with the layout's reader,
// between the progress lines above; a layout without a row reads nothing
// (count 0). The count is never negative.
RawRecord readRawRecord(const RawReadRequest& request, int layout);

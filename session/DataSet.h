// The loaded data set of a session.
#pragma once

#include "SensorRecord.h"
#include "Track.h"

// Buffer size of data file names (characters plus the terminator).
constexpr int kDataFileNameSize = 40;      // dataFileName, dataFileName2, 39 characters
constexpr int kWtkMaxRecords = 500000;     // records a wtk scene file may hold

// The loaded data set: the tracks of tag 1 and tag 2, the references of a
// raw record of tag 1, how many samples are in use, the data files and the
// tag-on clock time. Set by the configuration reader and the loaders; it owns
// the tracks and the wtk record times and frees them.
struct DataSet {
  DataSet() = default;
  ~DataSet();
  DataSet(const DataSet&) = delete;
  DataSet& operator=(const DataSet&) = delete;

  Track* track = nullptr;    // track of tag 1
  Track* track2 = nullptr;   // track of tag 2 (second vec_file only)
  SensorRecord sensors;      // the raw record's references of track 1 (none for a frame track)
  int nSamples = 0;          // samples of track 1 in use (setStartValues; a loader sets it;
                             // clipEnd shortens it)
  int nSamples2 = 0;         // samples of track 2
  int vecFileCount = 0;      // vec_file keys read; 2 or more means two tags
  int tag2Offset = 0;        // s, clock offset of tag 2 against tag 1
  char dataFileName[kDataFileNameSize] = {};   // data file or base name of the last data key
  char dataFileName2[kDataFileNameSize] = {};  // second frame-track file name
  int smoothFactor = 1;      // the configuration's smooth factor k
  int tagOnH = 0;            // tag-on clock time: hour
  int tagOnM = 0;            //   minute
  int tagOnS = 0;            //   second
  double* wtkTimes = nullptr;  // kWtkMaxRecords record times of the wtk reader, s since 1970
  int wtkRecordCount = 0;      // records read from a wtk file
};

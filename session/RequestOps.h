// The operations of the sample-file writers, the dive list, the sound view,
// the track files and the tag calibration that the cursor operations and the
// request dispatcher whalePath::Update call.
//
// They are reached through one table of plain functions, `requestOps`, so that
// the order of the dispatcher's calls can be checked with recording stand-ins.
// The program never changes the table: its entries (defaultRequestOps) call
// the real operations.
#pragma once

class whalePath;

struct RequestOps {
  // ---- numbered sample file, key points and sections ----
  bool (*saveKeyPoints)(whalePath& wp) = nullptr;      // one key-point line; true when written
  void (*closeSampleFile)(whalePath& wp) = nullptr;    // "END" and close
  void (*openSampleFile)(whalePath& wp, bool restart) = nullptr;  // the next numbered file
  void (*saveTrackSection)(whalePath& wp) = nullptr;   // section table setPoint ... cursor
  void (*makeSectionHist)(whalePath& wp) = nullptr;    // histograms of the section
  void (*setMaxDepth)(whalePath& wp) = nullptr;        // deepestIndex of the section
  void (*saveDiveClasses)(whalePath& wp) = nullptr;    // dive-class statistics

  // ---- track files and tag frame ----
  void (*writeFrameTrack)(whalePath& wp) = nullptr;    // "<name>.vec" and "w<name>.txt"
  void (*setTagGrav)(whalePath& wp) = nullptr;         // calibrate on setPoint ... cursor

  // ---- dive list ----
  // Marks sample as the example dive (part EXAMPLE_DIVE), its start
  // (EXAMPLE_START) or its end (EXAMPLE_END).
  void (*setDiveExample)(whalePath& wp, int part, int sample) = nullptr;
  // Start sample of the next (k = +1) or previous (k = -1) dive of the sorted
  // list.
  int (*nextSortedDive)(whalePath& wp, int k) = nullptr;

  // ---- sound view ----
  // Shows the sound from t s after tag-on and plays it.
  void (*spectrogramUpdateAll)(whalePath& wp, float t) = nullptr;
  // Flow-noise speed of the shown sound into track 1's acouSpeed record.
  void (*spectrogramCalcSpeed)(whalePath& wp) = nullptr;
  // Volume step of the player.
  void (*changeVolume)(whalePath& wp, float step) = nullptr;
};

// The table of the real operations.
RequestOps defaultRequestOps();

// The table in use; starts as defaultRequestOps().
extern RequestOps requestOps;

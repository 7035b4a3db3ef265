// The operations of the sample-file writers, the dive list, the sound view,
// the track files and the tag calibration that the cursor operations and the
// request dispatcher Session::Update call.
//
// They are reached through one table of plain functions, `requestOps`, so that
// the order of the dispatcher's calls can be checked with recording stand-ins.
// The program never changes the table: its entries (defaultRequestOps) call
// the real operations.
#pragma once

class Session;

struct RequestOps {
  // ---- numbered sample file, key points and sections ----
  bool (*saveKeyPoints)(Session& wp) = nullptr;      // one key-point line; true when written
  void (*closeSampleFile)(Session& wp) = nullptr;    // "END" and close
  void (*openSampleFile)(Session& wp, bool restart) = nullptr;  // the next numbered file
  void (*saveTrackSection)(Session& wp) = nullptr;   // section table setPoint ... cursor
  void (*makeSectionHist)(Session& wp) = nullptr;    // histograms of the section
  void (*setMaxDepth)(Session& wp) = nullptr;        // deepestIndex of the section
  void (*saveDiveClasses)(Session& wp) = nullptr;    // dive-class statistics

  // ---- track files and tag frame ----
  void (*writeFrameTrack)(Session& wp) = nullptr;    // "<name>.vec" and "w<name>.txt"
  void (*setTagGrav)(Session& wp) = nullptr;         // calibrate on setPoint ... cursor

  // ---- dive list ----
  // Marks sample as the example dive (part EXAMPLE_DIVE), its start
  // (EXAMPLE_START) or its end (EXAMPLE_END).
  void (*setDiveExample)(Session& wp, int part, int sample) = nullptr;
  // Start sample of the next (k = +1) or previous (k = -1) dive of the sorted
  // list.
  int (*nextSortedDive)(Session& wp, int k) = nullptr;

  // ---- sound view ----
  // Shows the sound from t s after tag-on and plays it.
  void (*spectrogramUpdateAll)(Session& wp, float t) = nullptr;
  // Flow-noise speed of the shown sound into track 1's acouSpeed record.
  void (*spectrogramCalcSpeed)(Session& wp) = nullptr;
  // Volume step of the player.
  void (*changeVolume)(Session& wp, float step) = nullptr;
};

// The table of the real operations.
RequestOps defaultRequestOps();

// The table in use; starts as defaultRequestOps().
extern RequestOps requestOps;

// Markers, bubble ranges and categories of a track.
#pragma once

// Marker colour codes read from a marker file: rows of Annotations::colourTable.
// Row 4 is never produced; 0 (black) is the code of a first marker whose
// colour word names no colour.
enum {
  MARKER_NONE = 0,
  MARKER_RED = 1,
  MARKER_GREEN = 2,
  MARKER_BLUE = 3,
  MARKER_CYAN = 5,
  MARKER_MAGENTA = 6,
  MARKER_YELLOW = 7
};

constexpr int kMarkerColourCount = 9;      // rows of the marker colour table

// Markers, bubble ranges and categories read from the annotation files.
struct Annotations {
  int* markerIndex = nullptr;    // sample of each tag-1 marker
  int* markerIndex2 = nullptr;   // sample of each tag-2 marker
  int markerCount = 0;           // tag-1 markers
  int markerCount2 = 0;          // tag-2 markers
  int* markerColour = nullptr;   // colour code of each tag-1 marker (row of colourTable)
  int* markerColour2 = nullptr;  // the same for tag 2
  float colourTable[kMarkerColourCount][3] = {  // marker colours, RGB, by colour code
      {0.0f, 0.0f, 0.0f}, {1.0f, 0.3f, 0.3f}, {0.3f, 1.0f, 0.3f},
      {0.3f, 0.3f, 1.0f}, {1.0f, 1.0f, 0.0f}, {0.0f, 1.0f, 1.0f},
      {1.0f, 0.0f, 1.0f}, {1.0f, 1.0f, 0.0f}, {1.0f, 0.3f, 0.3f}};
  int bubbleCount = 0;           // bubble ranges
  int* bubbleStart = nullptr;    // first sample of each range
  int* bubbleEnd = nullptr;      // end sample of each range
  bool hasBubbles = false;       // bubble ranges were read
  bool categoriesLoaded = false; // a category file was read
};

// Markers, bubble ranges and categories of a track: what the annotation files
// gave (their readers are in formats/AnnotationInput.h), held by the one
// owner that replaces and frees them.
#pragma once

#include <utility>

#include "AnnotationInput.h"

constexpr int kMarkerColourCount = 9;      // rows of the marker colour table

// The markers of tags 1 and 2, the bubble ranges and whether a category file
// was read. A reader's result replaces the table it fills; a file that gave
// nothing leaves the table as it was.
class Annotations {
 public:
  // The markers of tag 2 for tag 2, else those of tag 1 (none until a marker
  // file is read).
  const MarkerList& markers(int tag) const { return markers_[tag == 2 ? 1 : 0]; }
  void setMarkers(int tag, MarkerList list) { markers_[tag == 2 ? 1 : 0] = std::move(list); }

  // The bubble ranges, track samples; hasBubbles tells whether a bubble file
  // was taken (its ranges may be none).
  const SampleRanges& bubbleRanges() const { return bubbles_; }
  bool hasBubbles() const { return hasBubbles_; }
  void setBubbleRanges(SampleRanges ranges) {
    bubbles_ = std::move(ranges);
    hasBubbles_ = true;
  }
  // Back to no bubble file read.
  void clearBubbleRanges() {
    bubbles_ = SampleRanges();
    hasBubbles_ = false;
  }

  // A category file was named in the configuration (the names themselves
  // live in the shared record's table).
  bool categoriesLoaded() const { return categoriesLoaded_; }
  void setCategoriesLoaded(bool loaded) { categoriesLoaded_ = loaded; }

  // Colour of a marker colour row (0 ... kMarkerColourCount - 1), RGB 0 ... 1.
  static const float* colourOfRow(int row);

 private:
  MarkerList markers_[2];
  SampleRanges bubbles_;
  bool hasBubbles_ = false;
  bool categoriesLoaded_ = false;
};

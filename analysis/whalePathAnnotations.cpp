// Annotation inputs named in the configuration: markers, bubble ranges and
// category names.
//
// This first version reads nothing: the marker, bubble and category tables
// stay empty until the annotation readers exist.
#include "whalePath.h"

// Will read a marker file into the marker arrays of tag 1 (type 1) or tag 2
// (type 2), with currentMarker 0.
void whalePath::getMarkers(const char* /*fileName*/, int /*type*/) {}

// Will read the bubble ranges (sample ranges) and set hasBubbles.
void whalePath::loadBubbleRanges(const char* /*fileName*/) {}

// Will read the category names into the shared record.
void whalePath::loadCategories(const char* /*fileName*/) {}

// Annotation inputs named in the configuration: markers, bubble ranges and
// category names. The files are read by formats/AnnotationInput.h; what
// they give replaces the session's tables (a file that gives nothing leaves
// them as they were).
#include <cstring>
#include <string>
#include <utility>

#include "AnnotationInput.h"
#include "BoundedCopy.h"
#include "Session.h"
#include "SessionSettings.h"

void Session::getMarkers(const char* fileName, int type) {
  playback.currentMarker = 0;
  std::optional<MarkerList> list = readMarkerFile(fileName);
  if (list) annotations.setMarkers(type, std::move(*list));
}

int Session::loadBubbleRanges(const char* fileName) {
  std::optional<SampleRanges> ranges = readBubbleFile(fileName, data.smoothFactor);
  if (!ranges) return 0;
  const int count = ranges->count();
  annotations.setBubbleRanges(std::move(*ranges));
  return count;
}

void Session::loadCategories(const char* fileName) {
  const std::optional<std::vector<std::string>> names =
      readCategoryFile(fileName, kMaxCategories, kCategoryNameSize);
  if (!names) return;
  // The names live in the settings' fixed table of kMaxCategories rows.
  std::memset(settings->contents.categoryNames, 0, sizeof settings->contents.categoryNames);
  int count = 0;
  for (const std::string& name : *names)
    boundedCopy(settings->contents.categoryNames[count++], kCategoryNameSize, name.c_str());
  settings->contents.categoryCount = count;
}

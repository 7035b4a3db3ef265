// Fuzz target: the category-file reader.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "SessionSettings.h"
#include "centralObject.h"
#include "trackFuzzSupport.h"
#include "Session.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Session& wp = centralObject();
  const char* name = writeFuzzInput("categories", data, size);
  wp.loadCategories(name);
  // The count names rows of the table, and every name ends inside its row.
  const SessionSettings& g = *wp.settings;
  if (g.contents.categoryCount < 0 || g.contents.categoryCount > kMaxCategories) __builtin_trap();
  for (int i = 0; i < g.contents.categoryCount; ++i) {
    if (memchr(g.contents.categoryNames[i], '\0', kCategoryNameSize) == nullptr) __builtin_trap();
  }
  return 0;
}

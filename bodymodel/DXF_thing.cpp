/*
 * Holds the common naming data: name and layer are heap copies owned by the object and replaced at
 * each code-2 or code-8 pair, and the handle is parsed from hexadecimal text.
 */
#include "DXF_thing.h"

#include <cstdlib>
#include <cstring>

namespace {

char* copyText(const char* s) {
  const size_t n = std::strlen(s);
  char* c = new char[n + 1];
  std::memcpy(c, s, n + 1);
  return c;
}

}  // namespace

// The name starts as a copy of "null", so getName returns a string even before any code-2 pair.
DXF_thing::DXF_thing() : name(copyText("null")) {}

DXF_thing::~DXF_thing() {
  delete[] name;
  delete[] layer;
}

void DXF_thing::setHandle(const char* text) {
  // Handles are hexadecimal; only the low 32 bits are kept.
  handle = static_cast<int>(static_cast<unsigned>(std::strtoul(text, nullptr, 16)));
}

int DXF_thing::processEntry(DXF_reader& in) {
  switch (in.groupCode()) {
    case 5:
      setHandle(in.valueString());
      return 1;
    case 8:
      // The old copy is freed before it is replaced, so repeated code-8 pairs keep only the last
      // one.
      delete[] layer;
      layer = copyText(in.valueString());
      return 1;
    case 2:
      delete[] name;
      name = copyText(in.valueString());
      return 1;
    default:
      return 0;
  }
}

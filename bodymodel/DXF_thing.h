// Base of every DXF object that has a name: a layer, a block or an entity.
#pragma once

#include "DXF_reader.h"

class DXF_thing {
 public:
  DXF_thing();
  DXF_thing(const DXF_thing&) = delete;
  DXF_thing& operator=(const DXF_thing&) = delete;
  // Releases the name and layer strings.
  virtual ~DXF_thing();
  // Takes the current pair of in when it is a handle (5), layer (8) or name
  // (2); 1 if taken, else 0.
  virtual int processEntry(DXF_reader& in);

  void setHandle(const char* text);  // text read as hexadecimal
  void setHandle(int h) { handle = h; }
  char* getName() { return name; }
  char* getLayer() { return layer; }  // null when no layer was read

  int handle = 0;         // code 5; nothing reads it
  char* layer = nullptr;  // copy of the code-8 value
  char* name = nullptr;   // copy of the code-2 value, "null" until read
};

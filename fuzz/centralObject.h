// One central object for a whole fuzz run, for the annotation readers: each
// reader replaces (and frees) what the previous input left, so one object
// serves every input without growing.
#pragma once

#include "GUIstruct.h"
#include "whalePath.h"

inline whalePath& centralObject() {
  static GUIstruct gui;
  static whalePath* wp = new whalePath(&gui);
  return *wp;
}

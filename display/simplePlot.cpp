/*
 * Keeps a strip chart's settings; the units label is copied bounded, null giving empty.
 */
#include "simplePlot.h"

#include "GUIstruct.h"

simplePlot::simplePlot(float d, float dt, float base, float l, float w, const char* units)
    : duration(d), sampleTime(dt), baseline(base), left(l), width(w) {
  boundedCopy(unitsLabel, static_cast<int>(sizeof unitsLabel), units ? units : "");
}

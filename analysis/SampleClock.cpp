/*
 * Writes the tab-led h:m:s cell for tag-on time plus a number of seconds.
 */
#include "SampleClock.h"

#include "timeConvert.h"

void SampleClock::writeCell(FILE* file, int seconds) const {
  int h = 0, m = 0, s = 0;
  timeConvert::clockParts(tagOnSecond + seconds, h, m, s);
  if (file != nullptr) std::fprintf(file, "\t%d:%d:%d", h, m, s);
}

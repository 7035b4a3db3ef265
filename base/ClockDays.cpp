/*
 * Places each clock time, read in file order, on its day by adding 24 h for every midnight
 * crossing that take detects; report then says what was moved. take keeps the last time on its day
 * and its text, so that the first crossing and a first time before tag-on can be named.
 */
#include "ClockDays.h"

#include <cstdio>

#include "NumberText.h"
#include "timeConvert.h"

double ClockDays::take(double hours, const std::string& text) {
  if (!started_) {
    started_ = true;
    firstText_ = text;
    // With tag-on at 20 h and a first time of 7 h: 7 < 8, so that time becomes 31 h.
    if (tagOnHours_ >= 0.0 && hours < tagOnHours_ - kCrossingHours) {
      firstNextDay_ = true;
      days_ = kDayHours;
    }
  } else {
    // A time of the file is at most ten days from the one before (the
    // readers' range): the loop adds at most ten days.
    while (hours + days_ < previous_ - kCrossingHours) {
      // Only the first crossing keeps its texts; later ones are only counted.
      if (crossings_++ == 0) {
        crossText_ = text;
        crossBefore_ = previousText_;
      }
      days_ += kDayHours;
    }
  }
  previous_ = hours + days_;
  previousText_ = text;
  return previous_;
}

void ClockDays::report(FILE* err, const char* fileName, const char* what) const {
  const std::string name = shownText(fileName);
  if (firstNextDay_) {
    int h = 0, m = 0, s = 0;
    // Adding 0.5 s rounds the tag-on time to the nearest second.
    timeConvert::clockParts(tagOnHours_ * 3600.0 + 0.5, h, m, s);
    std::fprintf(err,
                 "%s: the first %s time %s is more than 12 h before tag-on %02d:%02d:%02d; it and "
                 "the times after it are taken on the next day\n",
                 name.c_str(), what, shownText(firstText_.c_str()).c_str(), h, m, s);
  }
  if (crossings_ > 0) {
    std::fprintf(err,
                 "%s: %d midnight crossing%s in the %s times, the first at %s (%s after %s); "
                 "each time after a crossing is taken on the next day\n",
                 name.c_str(), crossings_, crossings_ == 1 ? "" : "s", what, crossWhere_.c_str(),
                 shownText(crossText_.c_str()).c_str(), shownText(crossBefore_.c_str()).c_str());
  }
}

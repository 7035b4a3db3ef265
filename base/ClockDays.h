// Clock times read from a file in time order across midnight.
//
// A file of clock times of day (fix times, sound-file starts) written by a
// logger that ran past midnight starts again at 0 h. Such a time is taken on
// the next day: a time more than 12 hours earlier than the one before it in
// the file has crossed midnight (a day is added to it and to every later
// time), and so has a first time more than 12 hours before tag-on. A time
// written past 24 h (24:01:30) is already on its day and needs nothing. A
// time less than 12 hours earlier than the one before it is simply out of
// order and is left as it is, for the reader to sort or refuse.
#pragma once

#include <cstdio>
#include <string>

class ClockDays {
 public:
  static constexpr double kDayHours = 24.0;
  // A step back of more than this many hours is a midnight crossing.
  static constexpr double kCrossingHours = 12.0;

  // tagOnHours: the tag-on clock time (h), or a negative value when the
  // first time is not to be compared with it.
  explicit ClockDays(double tagOnHours = -1.0) : tagOnHours_(tagOnHours) {}

  // The clock time `hours` (h of the day, as read) taken on its day: hours +
  // 24 h for every crossing so far. `text` is the time as written and
  // `where` names where it was read ("line 12"); both are kept for the
  // report of the first crossing. `where` is asked for only then.
  template <typename Where>
  double onItsDay(double hours, const std::string& text, Where where) {
    if (crosses(hours) && crossings_ == 0) crossWhere_ = where();
    return take(hours, text);
  }

  // Hours added to the last time taken (a whole number of days).
  double addedHours() const { return days_; }
  // Days crossed so far, and whether the first time was put on the day
  // after tag-on.
  int crossings() const { return crossings_; }
  bool firstAfterTagOnDay() const { return firstNextDay_; }

  // One line naming what was taken on a later day, when anything was:
  //   "<file>: the first <what> time <time> is more than 12 h before
  //    tag-on <hh:mm:ss>; it and the times after it are taken on the next day"
  //   "<file>: <n> midnight crossing(s) in the <what> times, the first at
  //    <where> (<time> after <time>); each time after a crossing is taken
  //    on the next day"
  // `fileName` is shown through shownText.
  void report(FILE* err, const char* fileName, const char* what) const;

 private:
  // True when hours, read now, lies on a later day than the time before it.
  bool crosses(double hours) const {
    return started_ && hours + days_ < previous_ - kCrossingHours;
  }
  double take(double hours, const std::string& text);

  double tagOnHours_;
  bool started_ = false;
  double previous_ = 0.0;  // h, the last time taken on its day
  double days_ = 0.0;      // h added to the times read now
  int crossings_ = 0;      // crossings between times of the file
  bool firstNextDay_ = false;
  std::string firstText_;     // the first time of the file, as written
  std::string crossWhere_;    // where the first crossing was read
  std::string crossText_;     // its time as written
  std::string crossBefore_;   // the time before it, as written
  std::string previousText_;  // the last time, as written
};

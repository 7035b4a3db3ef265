// Local clock time of Unix times (seconds since 1970-01-01 00:00 UTC), in the
// platform's local time zone.
#include "timeConvert.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>

void timeConvert::convert(double seconds, int& h, int& m, int& s, char* text) {
  h = m = s = 0;
  std::snprintf(text, kClockTextSize, "00:00:00");
  // Whole seconds, truncated toward zero. Values no calendar can hold (or not
  // numbers at all) give midnight rather than an undefined conversion.
  if (!(std::fabs(seconds) < 1.0e15)) return;
  const std::time_t whole = static_cast<std::time_t>(seconds);
  std::tm local{};
  if (localtime_r(&whole, &local) == nullptr) return;
  char clock[kClockTextSize] = {};
  if (std::strftime(clock, sizeof clock, "%H:%M:%S", &local) != 8) return;
  std::memcpy(text, clock, sizeof clock);
  h = local.tm_hour;
  m = local.tm_min;
  s = local.tm_sec;
}

void timeConvert::convertToUnix() {
  // The time value of a fixed local date, computed and discarded.
  std::tm date{};
  date.tm_year = 2000 - 1900;
  date.tm_mon = 0;
  date.tm_mday = 1;
  date.tm_isdst = -1;
  (void)std::mktime(&date);
}

void timeConvert::clockParts(double seconds, int& h, int& m, int& s) {
  constexpr double kLimit = 2147483647.0;  // s, the int range
  double t = std::trunc(seconds);
  if (!(t > -kLimit)) t = -kLimit;  // also NaN
  if (t > kLimit) t = kLimit;
  const long long whole = static_cast<long long>(t);
  h = static_cast<int>(whole / 3600);
  m = static_cast<int>(whole / 60 - 60LL * h);
  s = static_cast<int>(whole - 3600LL * h - 60LL * m);
}

// Local clock time of a time value in seconds since 1970-01-01 00:00 UTC,
// taken in the platform's local time zone.
#pragma once

// Size of the clock text "hh:mm:ss" and its terminator.
constexpr int kClockTextSize = 9;

class timeConvert {
 public:
  // h, m, s := local hour, minute and second of seconds; text (at least
  // kClockTextSize characters) := "hh:mm:ss".
  static void convert(double seconds, int& h, int& m, int& s, char* text);
  // Has no effect (kept for the wtk reader, which calls it once).
  static void convertToUnix();
};

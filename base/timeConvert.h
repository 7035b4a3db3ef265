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
  // Whole hours, minutes and seconds of a clock time given in seconds
  // (truncated toward zero; hours go on past 24). Times beyond about 68 years
  // either way, and times that are not numbers, are held at those ends.
  static void clockParts(double seconds, int& h, int& m, int& s);
  // Seconds of the day of the clock time h:m:s, in double (no overflow).
  static double secondsOf(int h, int m, int s) { return 3600.0 * h + 60.0 * m + s; }
};

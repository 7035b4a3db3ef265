/*
 * Turns the sample places written in session steps into track samples, and lists the step keys.
 * parseSamplePlace accepts either plain digits (a sample number) or an h:m:s clock time, and keeps
 * the original text. sampleOfPlace later maps a clock time to a sample, using the tag-on time and
 * the track's rate.
 */
#include "SessionSteps.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "NumberText.h"

namespace {

constexpr double kSecondsPerDay = 86400.0;
constexpr int kMaxClockHour = 47;  // a record may run into the next day

// Digits only, at least one.
bool allDigits(const char* text) {
  // An empty string counts as not all digits, so it is rejected as a sample number and as a clock
  // field.
  if (*text == '\0') return false;
  for (const char* p = text; *p != '\0'; ++p)
    if (*p < '0' || *p > '9') return false;
  return true;
}

}  // namespace

bool parseSamplePlace(const char* text, SamplePlace& out) {
  if (text == nullptr) return false;
  out = SamplePlace{};
  out.text = text;
  if (allDigits(text)) {
    int n = 0;
    if (parseNumberText(text, n) != NumberCheck::Good || n < 0) return false;
    out.sample = n;
    return true;
  }
  // h:m:s with whole hours and minutes and seconds that may have a fraction.
  const char* c1 = std::strchr(text, ':');
  if (c1 == nullptr) return false;
  const char* c2 = std::strchr(c1 + 1, ':');
  // Exactly two colons are required; a third one rejects the text.
  if (c2 == nullptr || std::strchr(c2 + 1, ':') != nullptr) return false;
  const std::string hText(text, c1), mText(c1 + 1, c2), sText(c2 + 1);
  if (!allDigits(hText.c_str()) || !allDigits(mText.c_str()) || hText.size() > 2 ||
      mText.size() > 2)
    return false;
  double s = 0.0;
  // The seconds field must start with a digit, which rules out a sign or a leading point.
  if (sText.empty() || sText[0] < '0' || sText[0] > '9') return false;
  if (parseNumberText(sText.c_str(), s) != NumberCheck::Good) return false;
  const int h = std::atoi(hText.c_str()), m = std::atoi(mText.c_str());
  // For example, "25:10:30.5" passes and gives 90000 + 600 + 30.5 = 90630.5 s.
  if (h > kMaxClockHour || m > 59 || s < 0.0 || s >= 60.0) return false;
  out.isClock = true;
  out.clockSec = h * 3600.0 + m * 60.0 + s;
  return true;
}

int sampleOfPlace(const SamplePlace& place, double tagOnSec, double secPerSample, int samples) {
  long long sample = place.sample;
  if (place.isClock) {
    if (!(secPerSample > 0.0)) return -1;
    double after = place.clockSec - tagOnSec;
    // With tag-on at 23:00:00 (82800 s) and the place at 00:30:00 (1800 s), after = -81000 + 86400
    // = 5400 s. At 0.5 s per sample that is sample 10800.
    if (after < 0.0) after += kSecondsPerDay;  // past midnight
    sample = std::llround(after / secPerSample);
  }
  if (sample < 0 || sample >= samples) return -1;
  return static_cast<int>(sample);
}

const std::vector<std::string>& stepKeys() {
  static const std::vector<std::string> keys = {
      "calibrate",   "tag_azimuth", "rotate_tag_to", "setaz",        "track_set",
      "cursor",      "clip_end",    "georef_toggle", "georef_step",  "georef_undo",
      "georef_fit",  "georef_drift", "speed_fit",   "speed_model"};
  return keys;
}

// The texts of the overlay's information box, without any drawing, so their
// arithmetic tests without a display.
#pragma once

constexpr int kScreenInfoTextSize = 64;

// Clock time of a track sample: tag-on time (decimal hours) plus sample /
// rate (Hz) seconds, as "h: m: s" without leading zeros (h may pass 23).
// Minutes are held in single precision, as the box always showed them.
void formatClock(double tagOnHours, int sample, float sampleRate, char* out, int outSize);

// The three lines of the box: depth (m, positive down) at the cursor, seconds
// since tag-on of the cursor, and its clock time.
struct ScreenInfoTexts {
  char depth[kScreenInfoTextSize];
  char seconds[kScreenInfoTextSize];
  char clock[kScreenInfoTextSize];
};
ScreenInfoTexts screenInfoTexts(float depthMetres, float cursorTimeSec, double tagOnHours,
                                int cursor, float sampleRate);

// The cursor and the playback of a session.
#pragma once

// The cursor and the playback over track 1.
struct Playback {
  int cursor = 100;           // current sample index
  float cursorTime = 0.0f;    // s since tag-on, time of the cursor
  float playFraction = 0.0f;  // fractional sample position during playback
  float playRate = 0.5f;      // samples per drawn frame, 0.1 ... 10
  int currentMarker = 0;      // marker reached by tabbing
};

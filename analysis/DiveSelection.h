// The dive likeness: which series it uses, and the dives the user selected.
#pragma once

constexpr int kMaxDives = 1200;            // capacity of the dive list

// Which series the dive likeness uses, and the dives the user selected.
struct DiveSelection {
  bool useDepth = true;
  bool usePitch = false;
  bool useRoll = false;
  bool useDAzim = false;
  bool classSelected[kMaxDives] = {};
  float classDistance[kMaxDives] = {};
  int selectedClass = 0;
  int classCount = 0;
};

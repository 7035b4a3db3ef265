// Settings of the sound view.
#pragma once

// The sound view: whether the record has sound, whether it is shown, and its
// frequency zoom and time ratio.
struct SoundSettings {
  bool hasSound = false;
  bool showSpectrogram = false;
  float spectFreqZoom = 0.5f;
  int soundRatio = 1;
};

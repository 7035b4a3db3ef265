// Class Spectrogram (the file name says what it is a spectrogram of).
// The sound view of a data set: the numbered sound files of the tag, 24 s of
// sound at the cursor as a spectrogram panel, its playback and the flow-noise
// band energies that become swimming speed.
//
// Made by the configuration reader at the key `spectrogram`, with the settings
// read so far. This first version only holds what the start-up reads back from
// it; opening the sound files, the panel, playback and the band energies come
// with the sound view itself.
#pragma once

struct GUIstruct;

class Spectrogram {
 public:
  float timeStep = 0.0f;     // s per flow-noise speed value (0 until the sound files are read)
  GUIstruct* gui = nullptr;  // the shared record, not owned

  // prefix: name prefix of the numbered sound files; span: s of sound shown
  // (24.0); divisor: time columns per sound window (40); firstNumber: the
  // first file number of an Acousonde sound sequence.
  Spectrogram(const char* prefix, float span, int divisor, GUIstruct* gui, int firstNumber);
  Spectrogram(const Spectrogram&) = delete;
  Spectrogram& operator=(const Spectrogram&) = delete;
};

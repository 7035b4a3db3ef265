#include "SoundSpectrogram.h"

// Opens no sound yet: the file sequence, the panel and the player come with the
// sound view. Until then a configuration with `spectrogram` has no sound
// (the shared record's hasSound stays 0) and timeStep stays 0.
Spectrogram::Spectrogram(const char* /*prefix*/, float /*span*/, int /*divisor*/, GUIstruct* g,
                         int /*firstNumber*/)
    : gui(g) {}

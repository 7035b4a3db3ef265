/*
 * Gives the panel's name buffers their starting text, each copy bounded by its buffer size.
 */
#include "SessionSettings.h"

Requests::Requests() {
  // The numbered sample files are then named Sample1.txt, Sample2.txt and on.
  boundedCopy(outputName, kOutputNameSize, "Sample");
  boundedCopy(trackName, kTrackNameSize, "_");
}

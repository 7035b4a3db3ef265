// What the configuration says about a tag record and its time base, shared
// by the readers that load the record and the processing that follows.
#pragma once

// animal kinds (no kind has 105).
enum {
  ANIMAL_MANATEE = 100,
  ANIMAL_HUMPBACK = 101,
  ANIMAL_BEAKED = 102,
  ANIMAL_DOLPHIN = 103,
  ANIMAL_BLUE = 104,
  ANIMAL_PILOT = 106
};

// tag kinds.
enum { TAG_DTAG = 1, TAG_ACOUSONDE = 2 };

// What the configuration says about the record: its animal and tag, the raw
// sensor rate and decimation, the track's time base and the tag-on clock.
// Set by the configuration and by the loaders; read by readers and processing.
struct RecordSettings {
  int animal = ANIMAL_HUMPBACK;
  int tagType = TAG_DTAG;
  float secPerSample = 0.5f;      // s per track sample (1 / sampleRate once a loader ran)
  float declination = 0.0f;       // degrees, east positive
  bool fixesLatLon = false;       // fix files hold latitude and longitude (else metres)
  int rawSmooth = 25;             // decimation factor of raw sensor records
  float rawSampleRate = 5.0f;     // Hz, raw sensor records
  float sampleRate = 2.0f;        // Hz, track samples per second
  float tagOnSec = 0.0f;          // s of the day, tag-on clock time
  float tagOnHours = 0.0f;        // h, tag-on clock time in decimal hours
  // Which of these the configuration itself set (an archive record's own
  // tag-on, rate and declination give way to them, or not: ArchiveLoader.h).
  bool tagOnGiven = false;        // tagon_hms
  bool rawSampleGiven = false;    // raw_sample
  bool declinationGiven = false;  // declination
};

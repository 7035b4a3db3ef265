// Class Spectrogram (the file name says what it is a spectrogram of).
// The sound view of a data set: the numbered sound files of the tag, 24 s of
// sound from a given time as columns of log power for the overlay panel, its
// playback through the audio output and the flow-noise band energies that
// become swimming speed.
//
// Made by the configuration reader at the key `spectrogram`. Each refresh
// (updateAll) reads span seconds of sound from a time after tag-on, restarts
// playback of it and rewrites the columns; getEnergy rewrites the columns from
// 0.3 s before a time and sums two low-frequency bands; calcSpeed turns the
// band energy of every ten columns into flow-noise speed values.
//
// Column c covers windowSize sample frames starting c * windowSize / 2 frames
// after the refresh time; its row k is the log power of FFT bin k (at
// k * soundRate / windowSize Hz), as CFourier's FFT_LOG_POWER writes it:
// 0.1 * log10(power / 100000), power of the Hamming-windowed samples (16-bit
// values times the window gain). A silent window gives -inf in the columns
// (drawn black); no -inf leaves as an energy or a speed: a band over a silent
// window has no value.
//
// The analysis lives in the model library; the player (class playSound) links
// the audio library and is reached through audioOutputOps, which the program
// fills before the configuration is read. The panel is drawn by the display
// library (drawSpectrogram, scene/SoundSpectrogramDraw.h). The audio callback
// thread touches only the player's buffer, which a refresh rewrites only with
// the stream stopped.
#pragma once

class CFourier;
class ReadSound;
class acouSpeed;
class playSound;
struct RecordSettings;
struct SoundSettings;

// Rows (frequency bins) of a column that a refresh or getEnergy may ask for.
constexpr int kSpectRows = 1800;
// Floats held per column: a transform asked for rows 0 ... 1800 writes 1801.
constexpr int kSpectColumnFloats = kSpectRows + 1;
constexpr int kSpectBandGroups = 250;  // groups of 10 columns of bandEnergy
constexpr int kClutSize = 600;         // colour table entries
// Smallest frequency zoom (SessionSettings::spectFreqZoom): the panel keeps 4 of the
// 1800 rows, one band of cells, and zooming out always brings the rows back.
constexpr float kMinFreqZoom = 0.0025f;
// Lowest rate (Hz) the audio output is opened at. Sound of a lower rate is
// played with each value repeated playRepeat times on a stream of
// playRepeat x its rate, so that it keeps its speed and pitch.
constexpr int kMinPlaybackRate = 8000;

// How a Spectrogram opens, stops and restarts its audio output. The model
// library has no audio: all four are null there and a Spectrogram then has no
// player (refreshes play nothing). installAudioOutput() (playSound.h) sets them
// to the PortAudio player; tests may set stand-ins.
struct AudioOutputOps {
  playSound* (*open)(int rate) = nullptr;                        // a player at rate Hz
  void (*stop)(playSound* player) = nullptr;                     // playback stopped
  void (*start)(playSound* player, float* buffer, int length) = nullptr;  // from value 0
  void (*close)(playSound* player) = nullptr;                    // stopped and freed
  bool (*playing)(playSound* player) = nullptr;  // still sounding (safe while it plays)
};
extern AudioOutputOps audioOutputOps;

class Spectrogram {
 public:
  float timeStep = 0.0f;          // s per flow-noise speed value: 5 * windowSize / soundRate
                                  // (0 when no sound files opened)
  ReadSound* sound = nullptr;     // the sound file sequence
  float* fftInput = nullptr;      // one analysis window (windowSize values, 16-bit units x gain)
  SoundSettings* settings = nullptr;      // the sound view's settings, not owned
  const RecordSettings* record = nullptr; // the record's tag kind and clock, not owned
  float* playBuffer = nullptr;    // scaled playback copy (playLength values)
  int playRepeat = 1;             // times each copied value is played (rates below 8000 Hz)
  int playLength = 0;             // values played per refresh: halfSize x playRepeat
  CFourier* fourier = nullptr;    // FFT of windowSize points
  playSound* player = nullptr;    // audio output (null without an audio library)
  float bandEnergy[kSpectBandGroups] = {};  // flow-noise energy per 10 columns (log-power units)
  float gain = 1.0f;              // window and playback gain: 1 DTAG, 20 Acousonde at start
  float span = 0.0f;              // s of sound per refresh (24)
  unsigned char clut[kClutSize][3] = {};  // colour table, red green blue
  int divisor = 0;                // 40: windowSize is at least soundRate / divisor
  int columnCount = 0;            // 2 * span * soundRate / windowSize, truncated
  int channels = 0;               // channels of the sound files
  int rowCount = kSpectRows;      // rows (frequency bins) of a column
  int soundRate = 0;              // Hz; 0 when no sound file opened
  float windowSize = 32.0f;       // FFT size N (power of two, at least 32), held as float
  float plotWidth = 300.0f;       // panel width before its 0.3 scale
  int ringCursor = 0;             // column drawn first; 0 after every refresh
  char labels[5][9] = {};         // "10 s", "20 s", "5 KHz", "10 KHz", "20 KHz" (the
                                  // kHz labels drawn follow the rate and the zoom)
  float** columns = nullptr;      // columnCount columns of kSpectColumnFloats log-power values

  // prefix: name prefix of the numbered sound files; span: s of sound per
  // refresh (24.0); divisor: 40; firstNumber: first file number of an
  // Acousonde (.MT) sequence (record->tagType TAG_ACOUSONDE), unused for WAV.
  Spectrogram(const char* prefix, float span, int divisor, SoundSettings* settings,
              const RecordSettings* record, int firstNumber);
  // Closes the player (audioOutputOps.close; a player without it is only
  // stopped) and frees the sound, the transform and the buffers. The program
  // never destroys its sound view; tests and fuzz targets do.
  ~Spectrogram();
  Spectrogram(const Spectrogram&) = delete;
  Spectrogram& operator=(const Spectrogram&) = delete;

  // Fills clut: black, dark blue, green, red, yellow, white over 600 entries.
  void makeClut();
  // Refresh from t s after tag-on: reads the sound, restarts playback of its
  // scaled copy (each value playRepeat times) and rewrites the rows shown at
  // spectFreqZoom (at most bin N / 2) of every column.
  void updateAll(float t);
  // Whether the playback of the last refresh is still sounding (false without
  // a player or an audio library).
  bool playing() const;
  // Rewrites every column (all rows, window gain 1) from t - 0.3 s and sums the
  // first 16 columns: energy[0] bins 8 ... 15, energy[1] bins 5 ... 9,
  // energy[2] their sum, energy[3] 0 (each 0.1 x the log power values).
  // Returns false, with all four 0, when a summed window had no sound.
  bool getEnergy(float t, float* energy);
  // bandEnergy of every 10 columns; each complete group i of ten gives speed
  // value i of the record from the energy 1.6 x bandEnergy[i], or no value
  // (acouSpeed::setNoSound) when a column of the group had no sound.
  void calcSpeed(acouSpeed* speeds);
  // Volume step v: gain x (v + 1) for v > 0, else gain / (1 - v), held within
  // 1/1024 ... 1024; used from the next refresh on.
  void changeVolume(float v);
  // Adds a test tone of f Hz (400 x (1 + sin)) to the analysis window.
  void insertFreq(float f);
  // One column from the next window into columns[ringCursor]; the ring moves
  // on by one column.
  void updateOneSlice();

  // Colour-table index of a column value at brightness b: value x b x 400,
  // truncated, within 0 ... 599 (a silent -inf row gives 0).
  static int colourIndex(float value, float brightness);
  // Rows shown (and rewritten by a refresh) at frequency zoom z: (int)(1800 x
  // z), held within 4 ... 1800; a zoom that is not a number shows all rows.
  static int shownRows(float zoom);
  // Rows of this sound's columns that hold information: bins 0 ... N / 2 (the
  // bins above half the sample rate mirror those below it), at most 1800.
  int usefulRows() const;
  // Rows the panel shows at zoom z: shownRows(z), at most usefulRows().
  int panelRows(float zoom) const;
  // The kHz of the two frequency labels of a panel whose rows reach topHz
  // (Hz): out[1] the largest of 1, 2 or 5 x a power of ten kHz not above it,
  // out[0] half of that. False, and no labels, when topHz is not positive.
  static bool frequencyLabels(float topHz, float out[2]);
  // Top of the panel in Hz at zoom z: the rows shown, at most half the rate.
  float panelTopHz(float zoom) const;
  // Times each value is repeated so that rate x repeat reaches the lowest
  // playback rate (1 from 8000 Hz on; 0 or a negative rate gives 1).
  static int playbackRepeat(int rate);

 private:
  // Column c from the next window of the sound buffer: rows 0 ... nOut.
  void computeColumn(int c, float windowGain, int nOut);
  // Highest row a transform may write for the asked row count.
  int rowsFor(int asked) const;
};

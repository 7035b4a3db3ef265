// Class ReadSound: one numbered sequence of tag sound files, opened once at
// start-up, serving a buffer of 16-bit samples from a given time after tag-on.
//
// Two kinds of sequence:
// - DTAG sound: WAV files "<prefix>01.wav", "<prefix>02.wav", ... ("<prefix>10.wav"
//   from ten on), times counted from the start of the first file (tag-on);
// - Acousonde sound: one-channel .MT files from a first number
//   ("<prefix>00007.MT", "<prefix>00010.MT", "<prefix>00100.MT"), each starting
//   at the time of day in its 512-byte text header (MTHeader).
// Both hold signed 16-bit little-endian samples, channels interleaved, after a
// header of headerBytes bytes; only 16-bit PCM WAV files are read (other
// encodings are refused when the file is opened, which ends the sequence).
// A WAV file's sound is its data chunk, at most what the file holds; its
// length is that many bytes over the byte rate. Every file of a sequence has
// the first file's rate and channel count (a file that differs is refused and
// ends the sequence).
//
// Use: a constructor once; then, for each refresh, goTo, getBuffer and a run of
// getNext calls over the buffer from its start. Values that no file supplies
// (past the end of a file or of the sequence, or after a failed seek) are 0.
// The streams stay open for the life of the object; every diagnostic goes to
// standard error except "Fseek failed" (standard output).
#pragma once

#include <cstdio>

constexpr int MAX_SOUND_FILES = 400;  // files of one sequence at most

class ReadSound {
 public:
  int halfSize = 0;                        // values of a playback copy: bufferSize / 2
  int bufferSize = 0;                      // values (16-bit) of sampleBuffer, fixed by the first file
  FILE* files[MAX_SOUND_FILES] = {};       // read stream of each opened file, in sequence order
  int channels = 0;                        // channels of the first file
  int currentFile = 0;                     // file chosen by the last goTo
  int soundRate = 0;                       // Hz, sample rate of the files (all the same)
  int bufferCursor = 0;                    // value index of the next getNext window in sampleBuffer
  short* sampleBuffer = nullptr;           // samples of the last getBuffer (bufferSize values)
  double fileStart[MAX_SOUND_FILES];       // s, start of each file (1e8 where no file)
  double fileEnd[MAX_SOUND_FILES];         // s, fileStart + file length (console only)
  int headerBytes[MAX_SOUND_FILES] = {};   // byte offset of the first sample of each file
  long long dataEnd[MAX_SOUND_FILES] = {}; // byte offset just past the last sample of each file
  int fileCount = 0;                       // files opened (0 ... MAX_SOUND_FILES)

  // WAV sequence "<prefix>01.wav", ... span: s of sound a refresh covers (24).
  // rate := sample rate of the sequence's files, 0 when none opened; chans :=
  // channel count of the first file (untouched when none opened).
  ReadSound(const char* prefix, float span, int& rate, int& chans);
  // .MT sequence from file number firstNumber; chans := 1 when a file opened.
  ReadSound(const char* prefix, float span, int& rate, int& chans, int firstNumber);
  // Closes the streams and frees the buffer.
  ~ReadSound();
  ReadSound(const ReadSound&) = delete;
  ReadSound& operator=(const ReadSound&) = delete;

  // Opens one WAV file into files[currentFile] and reads its header; false when
  // the file does not open or is not 16-bit PCM. length in s.
  bool openSizeWavRaw(const char* name, int& rate, float& length, int& chans);
  // Opens one .MT file into files[currentFile] and reads its header; false when
  // the file does not open or its header is unusable. length in s, start in s
  // of the day.
  bool openAcousondeFile(const char* name, int& rate, float& length, int& chans, double& start);

  // Chooses the file holding time t (s after tag-on; tagOnSec in s of the day
  // turns it into a time of day for Acousonde sound, tagType TAG_ACOUSONDE) and
  // places its stream at the corresponding sample.
  void goTo(float t, float tagOnSec, int tagType);
  // Reads bufferSize values from the chosen file into sampleBuffer and, when
  // copy is given, writes halfSize scaled values into it: value step * k *
  // channels times gain * 8 / 32768 (a full-scale sample becomes +-8 gain).
  // The third argument is accepted and ignored.
  void getBuffer(float* copy, int step, int ignored, float gain);
  // Writes n values of one channel from bufferCursor on, times gain, then moves
  // bufferCursor on by half a window (n / 2 frames).
  void getNext(float* window, int n, float gain);

  // Name of file n of a sequence (the reader's naming; the simulator uses it too).
  static void wavFileName(char* out, int outSize, const char* prefix, long long n);
  static void mtFileName(char* out, int outSize, const char* prefix, long long n);

 private:
  void openSequence(const char* prefix, float span, int& rate, int& chans, bool acousonde,
                    long long firstNumber);
  void closeCurrent();
  // Stream of files[currentFile] placed by the last goTo (false after a failed seek).
  bool positioned_ = false;
  long long readPos_ = 0;  // byte offset the stream of files[currentFile] was placed at
};

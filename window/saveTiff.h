// Picture writer: TIFF movie frames and stills of the main window.
//
// Every file is an uncompressed RGB image with four 8-bit samples per pixel
// (red, green, blue, alpha; no ExtraSamples tag), written one scanline at a
// time, top scanline first. Pixel buffers are RGBA bytes with rows from the
// bottom of the window upward (the layout glReadPixels gives), so the writer
// flips them and the file stands upright as on screen.
//
// The operations that read the back buffer (saveFrame) need the main window's
// GL context current; everything else only touches files and memory.
#pragma once

// Size of a picture file name (49 characters and the terminator): an output
// name of at most 29 characters, "_s_", a time of at most 11 characters and
// ".tiff" fit.
constexpr int kPictureNameSize = 50;

// Folder of the movie frames, in the working directory.
constexpr const char* kMovieFolder = "Frames";

class saveTiff {
 public:
  // width, height: pixels of the pictures this writer reads back.
  saveTiff(int width, int height);

  int width = 0;        // pixels
  int height = 0;       // pixels
  int imagesSaved = 0;  // pictures written by saveImage

  // Writes one TIFF named name from rgba (w x h pixels, bottom-up rows).
  // Returns false, after a message on the error stream, when the file cannot
  // be created or written (the picture is then skipped). flushToDisk false
  // leaves the flush to the disk to the system (movie frames).
  bool saveImage(const char* name, const unsigned char* rgba, int w, int h,
                 bool flushToDisk = true);

  // Before a recording starts: makes the folder Frames when it is missing
  // ("FOLDER Frames MADE for the movie frames"). False, after the line
  // "CANNOT RECORD : folder Frames : <reason>", when it cannot be made or is
  // no folder the program may write in; the recording must not start.
  // Otherwise the temporaries a killed recording left in Frames are removed
  // (with the empty frame each had claimed), and *nextFrame (the number of
  // the next frame) is raised past the highest frame an earlier recording
  // left in Frames, so that no earlier frame is replaced; the line
  // "RECORDING FROM Frames/SlideNNNNN.tiff (Frames holds earlier frames)"
  // says so when it was.
  static bool prepareMovieFolder(int* nextFrame);
  // The highest n of a "SlideN.tiff" in folder (N: 1 to 9 decimal digits,
  // leading zeros allowed, as movieFrameName writes them); 0 when there is
  // none or the folder cannot be read.
  static int highestMovieFrame(const char* folder);

  // Movie frame n: reads the back buffer (width x height) and writes
  // "Frames/SlideNNNNN.tiff". Returns the number the frame got (see
  // writeMovieFrame); the next frame is that plus one.
  int saveFrame(int n);
  // Still: reads the back buffer and writes "<name>_<t>.tiff" at full size and
  // "<name>_s_<t>.tiff" at a quarter of the width and height (t in seconds).
  void saveFrame(int n, const char* name, int t);

  // The file side of the two saveFrame operations, given the read-back
  // (width x height, bottom-up rows).
  // A movie frame claims its name as a sample file does: the frame file is
  // created exclusively, and a number whose file exists (another program
  // recording in the same folder took it) is passed over for the next free
  // one, so that no frame is ever replaced. The picture then goes to a
  // temporary and is renamed over the claimed (empty) file when complete; a
  // frame that cannot be written frees its number again. Returns the number
  // the frame got.
  int writeMovieFrame(int n, const unsigned char* rgba);
  void writeStill(int n, const char* name, int t, const unsigned char* rgba);

  // 2 x 2 reduction of source (w x h pixels) into target ((w / 2) x (h / 2)):
  // red, green and blue are the truncated mean of the four source pixels,
  // alpha is 255; an odd last column or row of the source is dropped.
  static void antiAlias2(int w, int h, const unsigned char* source, unsigned char* target);

  // File names: "Frames/Slide" and n by "%s%05i.tiff"; "%s_%d.tiff" and
  // "%s_s_%d.tiff" with the output name and the time. out holds
  // kPictureNameSize bytes; the name is cut there if it would not fit.
  static void movieFrameName(char* out, int n);
  static void stillName(char* out, const char* name, int t);
  static void quarterStillName(char* out, const char* name, int t);
};

// Writes a simulated tag record in the raw layouts the program reads, with a
// configuration file that loads it, the truth series and a fix file.
//
// What each layout holds (so that the loaders end with the left-handed triad
// the reconstruction needs, see TagSimulator):
// - binary DTAG, ASCII AMD, ASCII DMA: the left-handed triad (y negated);
// - Acousonde .MT: the right-handed triad (the loader negates J and Y);
// - ASCII three files: (-x, y, -z) of the left-handed triad (the loader maps
//   (x, y, z) to (-x, y, -z)).
// Accelerometer in g, magnetometer in field units, depth in m.
//
// With `axes` set to one of the named conventions the files instead hold the
// readings as a tag with those axes exports them, the same in every layout and
// not yet fitted to any loader: what a researcher starts from before the
// conversion the guide describes.
#pragma once

#include <cstdint>

#include "NetcdfWriter.h"
#include "PrhMatWriter.h"

class TagSimulator;

class TagWriter {
 public:
  // Axes of the triples in the files. kLoaderReady: what each loader needs (see
  // above). The others name the tag's x, y and z axes: forward-right-up (a
  // left-handed triad), forward-right-down and forward-left-up (right-handed).
  // The accelerometer reads the specific force in every convention (+1 g along
  // the upward axis at rest, -1 g along a downward one).
  enum Axes { kLoaderReady, kForwardRightUp, kForwardRightDown, kForwardLeftUp };

  // One .MT channel file's header fields.
  struct MTChannel {
    const char* abbreviation = "ACC";  // channel abbreviation (offset 11)
    int month = 1, day = 1, year = 2020;
    int hour = 0, minute = 0, second = 0, millisecond = 0;
    double period = 0.02;   // s per sample
    int bits = 16;
    bool isSigned = true;
    double calMin = -1.0;   // value of the lowest code
    double calMax = 1.0;    // value of the highest code
    const char* text = "simulated";  // record text (offset 222)
  };

  explicit TagWriter(const TagSimulator& sim) : sim_(sim) {}

  Axes axes = kLoaderReady;
  int tagNumber = 7;             // DTAG header tag number -> "DTAG<n>.txt"
  int acouFileNumber = 1;        // Acousonde file number of the channel files
  double acouAccRange = 4.0;     // g, Acousonde accelerometer codes span +-range
  double acouMagRange = 1.0;     // field units, Acousonde magnetometer span +-range
  double acouDepthMax = 2000.0;  // m, Acousonde pressure codes span 0 ... max
  NetcdfRecordOptions netcdf;    // how the netCDF archive is written (NetcdfWriter.h)
  PrhMatOptions prhMat;          // how the prh MATLAB file is written (PrhMatWriter.h)

  // Whether writeRecord writes the layout (a RAW_* code) in this build.
  static bool writes(int layout);

  // Binary DTAG record: header text, NUL, then 24-byte records. An empty
  // header gives "DTAG,<tagNumber>,sim".
  bool writeBinaryDtag(const char* fileName, const char* header = nullptr) const;
  // Calibration "DTAG<tagNumber>.txt" matching writeBinaryDtag's encoding.
  bool writeDtagCalibration(const char* fileName) const;
  // Seven files "<base><L>0000<acouFileNumber>.MT", L in I J K X Y Z P.
  bool writeAcousonde(const char* base) const;
  bool writeAsciiAmd(const char* fileName) const;
  bool writeAsciiDma(const char* fileName) const;
  // "<base>_acc.txt", "<base>_mag.txt", "<base>_pres.txt".
  bool writeAscii3Files(const char* base) const;

  // The record in a raw layout (a RAW_* code, RawLayouts.h) under dataName, a
  // file or base name as the layout's configuration key takes it; a binary
  // DTAG record also gets its calibration file "DTAG<tagNumber>.txt".
  bool writeRecord(int layout, const char* dataName) const;

  // A configuration that loads `dataName` (a file or base name) in the
  // layout (a RAW_* code); fixFile and trackName may be null. For an archive
  // layout, which states its own tag-on and rate, without tagon_hms and
  // raw_sample.
  bool writeConfig(const char* fileName, int layout, const char* dataName, int rawSmooth,
                   double speed, const char* fixFile, const char* trackName) const;
  // A DTAG header text that is itself a configuration ending in "tag_id".
  void tagIdHeader(char* out, int outSize, int rawSmooth, double speed, const char* trackName) const;

  // Truth at the centres of the decimated samples for factor k: one row per
  // track sample "j t x y z heading pitch roll speed".
  bool writeTruth(const char* fileName, int rawSmooth) const;
  // Metric fix file with clock times (HMS) every `interval` s at which the
  // animal is no deeper than maxDepth; returns the number of fixes written
  // (-1 when the file cannot be made). Origin offsets add realistic
  // northing/easting values.
  int writeFixes(const char* fileName, double interval, double maxDepth,
                 double originNorthing = 4700000.0, double originEasting = 350000.0) const;

  // One .MT file: the 512-byte header and the 16-bit little-endian samples.
  static bool writeMTFile(const char* fileName, const MTChannel& channel, const int16_t* samples,
                          long count);
  // The code of value v in an MT channel of 16 signed bits spanning [min, max].
  static int16_t mtCode(double v, double min, double max);

 private:
  const TagSimulator& sim_;
};

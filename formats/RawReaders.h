// Readers of the plain raw layouts (RawLayouts.h): the binary DTAG record
// file with its calibration file, Acousonde .MT channel files and the text
// layouts, and the readers no configuration key selects.
//
// Every reader returns the record it read (RawRecord.h): the channels in tag
// coordinates, decimated by the request's rawSmooth, and their count. Counts
// and sizes read from files are bounded before use: a count is refused when
// not positive and cut to what the file can hold.
//
// Values: a token that is not wholly a finite number, or a reading outside
// its quantity's range, is never stored. Each such sample is carried from its
// nearest neighbour with a value (the earlier one, else the later one), and
// the file, the line or record of the first case and the count are reported;
// a channel without any usable value refuses the record. A text file that
// ends before its count loads the samples it holds, with both counts named.
#pragma once

#include <vector>

#include "RawRecord.h"

// Binary DTAG record file "<name>" with its calibration "DTAG<tag number>.txt".
RawRecord readBinaryDtag(const RawReadRequest& request);
// Reads a DTAG calibration file into cal; false (after "Failed to open
// <name>", or the line naming what is wrong) when it cannot be used, cal
// then unchanged.
bool readDtagCalibration(const char* fileName, DtagCalibration& cal);
// The seven Acousonde channel files "<name>I0000<fileNumber>.MT" ... "P"; each
// channel decimated with its own length, the record as long as the shortest.
RawRecord readAcousonde(const RawReadRequest& request);
// One .MT channel file, every sample converted (its header shown); empty
// when the file, its header or its conversion is refused.
std::vector<float> readMTFile(const char* fileName);
// Text layouts: one file of count and blocks (AMD), of a header and rows
// (DMA), or three files after a base name ("_acc.txt", "_mag.txt",
// "_pres.txt").
RawRecord readAsciiAmd(const RawReadRequest& request);
RawRecord readAsciiDma(const RawReadRequest& request);
RawRecord readAscii3Files(const RawReadRequest& request);

// Readers that no configuration key selects.
RawRecord readDailyDiary(const RawReadRequest& request);
RawRecord readCritterCam(const RawReadRequest& request);
RawRecord readBinaryPrh(const RawReadRequest& request);

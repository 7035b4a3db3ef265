// The group-code pair reader of one DXF file.
//
// A DXF file is a sequence of pairs of lines: a group-code line and a value
// line. A reader holds the current pair of its open file, the line count and
// the values refused while reading; the model's read makes one per file and
// hands it to each section, table, block and entity reader, which read
// through it and never through a stream of their own.
#pragma once

#include <cstdio>

#include "NumberText.h"

class DXF_entity;

class DXF_reader {
 public:
  // Value buffer size: a line of at most 259 characters, line end included.
  static constexpr int kLineSize = 260;

  // Reads from file, which stays open and owned by the caller (null: every
  // read fails at once).
  explicit DXF_reader(FILE* file) : file_(file) {}
  DXF_reader(const DXF_reader&) = delete;
  DXF_reader& operator=(const DXF_reader&) = delete;

  // Reads one pair; 0 on success, 1 (and atEnd set) when no complete pair
  // could be read. Longer lines are cut: the rest of the line is skipped, so
  // code and value lines stay paired.
  int readNext();
  // Group code of the current pair.
  int groupCode() const { return groupCode_; }
  // First word of the current pair's value line (blank, tab, carriage return
  // and line end end a word); kept when the value line holds no word.
  const char* valueString() const { return valueString_; }
  // True once no further complete pair can be read; every reading loop stops.
  bool atEnd() const { return atEnd_; }
  // True when the current pair is (code, value).
  bool isPair(int code, const char* value) const;
  // The current value as an int clamped to the int range (0 when the value
  // does not start with a number).
  int intValue() const;
  // The current value, when it is wholly a finite number, into value (true);
  // any other value is noted in badValues and leaves value as it was.
  bool floatValue(float& value);
  bool doubleValue(double& value);
  // When the current code is firstCode, firstCode + 10 or firstCode + 20
  // (x, y, z of a point), stores the value in p[0], p[1] or p[2] (as
  // floatValue does) and returns true; else false.
  bool takeCoordinate(int firstCode, float p[3]);
  // Colour number n (1 ... 256) as r, g, b fractions; false, and nothing
  // written, for any other number.
  static bool lookUpColour(int n, float& r, float& g, float& b);

  // Keeps the file offset and line count, and goes back to them.
  void savePosition();
  void restorePosition();

  // Entity factory, called with an entity's (0, type) pair current: makes and
  // reads a LINE, ARC, POLYLINE, 3DFACE, INSERT or LWPOLYLINE and returns it
  // with the next code-0 pair current; passes over any other type up to its
  // next code-0 pair and returns null. An entity holding a value that is not
  // a finite number (a vertex of a POLYLINE included) is dropped (counted in
  // droppedEntities) and null returned.
  DXF_entity* processEntity();
  // Passes over pairs up to the next code-0 pair (or the end of the file).
  void skipToNextEntity();

  // Values read so far that are not wholly a finite number; such a value is
  // never stored, and an entity holding one is dropped.
  const BadValueTally& badValues() const { return badValues_; }
  // Entities dropped so far for such a value.
  int droppedEntities() const { return droppedEntities_; }

 private:
  // Reads one line into buf (size kLineSize), counting it.
  bool readLine(char* buf);
  template <typename T>
  bool finiteValue(T& value);

  FILE* file_;
  int groupCode_ = 0;
  char valueString_[kLineSize] = {};
  bool atEnd_ = false;
  long lineNumber_ = 0;  // lines read so far: the line (from 1) of the current value line
  BadValueTally badValues_;
  int droppedEntities_ = 0;
  long savedPosition_ = 0;  // file offset kept by savePosition, bytes
  long savedLine_ = 0;      // lineNumber_ at that offset
};

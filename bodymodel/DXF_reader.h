// The group-code pair reader that every DXF class reads through.
//
// A DXF file is a sequence of pairs of lines: a group-code line and a value
// line. One file is read at a time: the current pair, the open file, two header
// variables and the colour table are shared by the whole program (static), and
// every DXF class reads through this state, never through a stream of its own.
#pragma once

#include <cstdio>

#include "NumberText.h"

class DXF_entity;

class DXF_reader {
 public:
  // Value buffer size: a line of at most 259 characters, line end included.
  static constexpr int kLineSize = 260;

  // Group code of the current pair.
  static int groupCode;
  // First word of the current pair's value line (blank, tab, carriage return
  // and line end end a word); kept when the value line holds no word.
  static char valueString[kLineSize];
  // The file being read (opened "rb" by DXF::readFrom).
  static FILE* dxf;
  // Set once no further complete pair can be read; every reading loop stops.
  static int atEnd;
  // Lines read so far: the line (from 1) of the current pair's value line.
  static long lineNumber;
  // Values of the file being read that are not wholly a finite number; such a
  // value is never stored, and an entity holding one is dropped.
  static BadValueTally badValues;
  // Entities of the file being read dropped for such a value.
  static int droppedEntities;
  // Header variables $ANGBASE (degrees) and $ANGDIR (1 clockwise); stored only.
  static float angbase;
  static int clockwise;
  // Colour table, fractions 0 ... 1: entry n - 1 holds DXF colour number n,
  // n = 1 ... 256.
  static float red[256], green[256], blue[256];

  // Reads one pair; 0 on success, 1 (and atEnd set) when no complete pair
  // could be read. Longer lines are cut: the rest of the line is skipped, so
  // code and value lines stay paired.
  static int readNext();
  // True when the current pair is (code, value).
  static bool isPair(int code, const char* value);
  // The current value as an int clamped to the int range (0 when the value
  // does not start with a number).
  static int intValue();
  // The current value, when it is wholly a finite number, into value (true);
  // any other value is noted in badValues and leaves value as it was.
  static bool floatValue(float& value);
  static bool doubleValue(double& value);
  // When the current code is firstCode, firstCode + 10 or firstCode + 20
  // (x, y, z of a point), stores the value in p[0], p[1] or p[2] (as
  // floatValue does) and returns true; else false.
  static bool takeCoordinate(int firstCode, float p[3]);
  // Colour number n (1 ... 256) as r, g, b fractions; false, and nothing
  // written, for any other number.
  static bool lookUpColour(int n, float& r, float& g, float& b);

  void savePosition();
  void restorePosition();

  // Entity factory, called with an entity's (0, type) pair current: makes and
  // reads a LINE, ARC, POLYLINE, 3DFACE, INSERT or LWPOLYLINE and returns it
  // with the next code-0 pair current; passes over any other type up to its
  // next code-0 pair and returns null. An entity holding a value that is not
  // a finite number (a vertex of a POLYLINE included) is dropped (counted in
  // droppedEntities) and null returned.
  DXF_entity* processEntity();

  long savedPosition = 0;  // file offset kept by savePosition, bytes
  long savedLine = 0;      // lineNumber at that offset
};

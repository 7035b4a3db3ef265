#include "DXF_reader.h"

#include <climits>
#include <cstdlib>
#include <cstring>

#include "DXF_3DFACE.h"
#include "DXF_ARC.h"
#include "DXF_INSERT.h"
#include "DXF_LINE.h"
#include "DXF_LWPOLYLINE.h"
#include "DXF_POLYLINE.h"
#include "NumberText.h"

int DXF_reader::groupCode = 0;
char DXF_reader::valueString[DXF_reader::kLineSize] = {};
FILE* DXF_reader::dxf = nullptr;
int DXF_reader::atEnd = 0;
long DXF_reader::lineNumber = 0;
BadValueTally DXF_reader::badValues;
int DXF_reader::droppedEntities = 0;
float DXF_reader::angbase = 0.0f;
int DXF_reader::clockwise = 0;
float DXF_reader::red[256];
float DXF_reader::green[256];
float DXF_reader::blue[256];

namespace {

// HSV (hue degrees, saturation and value 0 ... 1) to RGB fractions.
void hsvToRgb(float h, float s, float v, float& r, float& g, float& b) {
  const float sector = h / 60.0f;
  const int i = static_cast<int>(sector) % 6;
  const float f = sector - static_cast<float>(static_cast<int>(sector));
  const float p = v * (1.0f - s);
  const float q = v * (1.0f - s * f);
  const float t = v * (1.0f - s * (1.0f - f));
  switch (i) {
    case 0:
      r = v;
      g = t;
      b = p;
      break;
    case 1:
      r = q;
      g = v;
      b = p;
      break;
    case 2:
      r = p;
      g = v;
      b = t;
      break;
    case 3:
      r = p;
      g = q;
      b = v;
      break;
    case 4:
      r = t;
      g = p;
      b = v;
      break;
    default:
      r = v;
      g = p;
      b = q;
      break;
  }
}

// The DXF colour numbers: 1 ... 9 named colours, 10 ... 249 a hue wheel in
// 15-degree steps with two saturations and five values, 250 ... 255 greys,
// 256 black.
struct ColourTable {
  ColourTable() {
    const float named[9][3] = {{1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 1, 1}, {0, 0, 1},
                               {1, 0, 1}, {1, 1, 1}, {1, 1, 1}, {1, 1, 1}};
    for (int n = 1; n <= 9; ++n) {
      DXF_reader::red[n - 1] = named[n - 1][0];
      DXF_reader::green[n - 1] = named[n - 1][1];
      DXF_reader::blue[n - 1] = named[n - 1][2];
    }
    const float valueByDigit[10] = {1.0f, 1.0f, 0.65f, 0.65f, 0.5f, 0.5f, 0.3f, 0.3f, 0.15f, 0.15f};
    for (int n = 10; n <= 249; ++n) {
      const float hue = static_cast<float>((n / 10 - 1) * 15);  // degrees
      const float sat = (n % 2 == 0) ? 1.0f : 0.5f;
      hsvToRgb(hue, sat, valueByDigit[n % 10], DXF_reader::red[n - 1], DXF_reader::green[n - 1],
               DXF_reader::blue[n - 1]);
    }
    for (int n = 250; n <= 255; ++n) {
      const float grey = 0.33f + 0.134f * static_cast<float>(n - 250);
      DXF_reader::red[n - 1] = DXF_reader::green[n - 1] = DXF_reader::blue[n - 1] = grey;
    }
    DXF_reader::red[255] = DXF_reader::green[255] = DXF_reader::blue[255] = 0.0f;
  }
};
const ColourTable colourTable;

// Reads one line into buf (size kLineSize). A line longer than the buffer is
// cut and the rest of it, up to and including its line end, is passed over.
bool readLine(FILE* f, char* buf) {
  if (f == nullptr || std::fgets(buf, DXF_reader::kLineSize, f) == nullptr) return false;
  ++DXF_reader::lineNumber;
  if (std::strchr(buf, '\n') == nullptr) {
    int c;
    while ((c = std::fgetc(f)) != EOF && c != '\n') {
    }
  }
  return true;
}

}  // namespace

int DXF_reader::readNext() {
  char line[kLineSize];
  if (atEnd || !readLine(dxf, line)) {
    atEnd = 1;
    return 1;
  }
  // Leading integer of the code line (right-justified codes read correctly).
  const long code = std::strtol(line, nullptr, 10);
  groupCode = code > INT_MAX ? INT_MAX : (code < INT_MIN ? INT_MIN : static_cast<int>(code));
  if (!readLine(dxf, line)) {
    atEnd = 1;
    return 1;
  }
  // First word of the value line; a line without a word keeps the old value.
  const char* p = line;
  while (*p != '\0' && isBlankChar(*p)) ++p;
  if (*p != '\0') {
    int n = 0;
    while (p[n] != '\0' && !isBlankChar(p[n]) && n < kLineSize - 1) ++n;
    std::memcpy(valueString, p, static_cast<size_t>(n));
    valueString[n] = '\0';
  }
  return 0;
}

bool DXF_reader::isPair(int code, const char* value) {
  return groupCode == code && std::strcmp(valueString, value) == 0;
}

int DXF_reader::intValue() {
  const long v = std::strtol(valueString, nullptr, 10);
  if (v > INT_MAX) return INT_MAX;
  if (v < INT_MIN) return INT_MIN;
  return static_cast<int>(v);
}

namespace {

template <typename T>
bool finiteValue(const char* text, T& value) {
  T v = 0;
  const NumberCheck check = parseNumberText(text, v);
  if (check != NumberCheck::Good) {
    DXF_reader::badValues.note(DXF_reader::lineNumber, text, check);
    return false;
  }
  value = v;
  return true;
}

}  // namespace

bool DXF_reader::floatValue(float& value) {
  return finiteValue(valueString, value);
}

bool DXF_reader::doubleValue(double& value) {
  return finiteValue(valueString, value);
}

bool DXF_reader::takeCoordinate(int firstCode, float p[3]) {
  if (groupCode < firstCode || groupCode > firstCode + 20 || (groupCode - firstCode) % 10 != 0)
    return false;
  floatValue(p[(groupCode - firstCode) / 10]);
  return true;
}

bool DXF_reader::lookUpColour(int n, float& r, float& g, float& b) {
  if (n < 1 || n > 256) return false;
  r = red[n - 1];
  g = green[n - 1];
  b = blue[n - 1];
  return true;
}

void DXF_reader::savePosition() {
  savedPosition = dxf != nullptr ? std::ftell(dxf) : 0;
  savedLine = lineNumber;
}

void DXF_reader::restorePosition() {
  if (dxf == nullptr || savedPosition < 0) return;
  std::clearerr(dxf);
  if (std::fseek(dxf, savedPosition, SEEK_SET) == 0) {
    atEnd = 0;
    lineNumber = savedLine;
  }
}

DXF_entity* DXF_reader::processEntity() {
  DXF_entity* e = nullptr;
  if (std::strcmp(valueString, "LINE") == 0)
    e = new DXF_LINE();
  else if (std::strcmp(valueString, "ARC") == 0)
    e = new DXF_ARC();
  else if (std::strcmp(valueString, "POLYLINE") == 0)
    e = new DXF_POLYLINE();
  else if (std::strcmp(valueString, "3DFACE") == 0)
    e = new DXF_3DFACE();
  else if (std::strcmp(valueString, "INSERT") == 0)
    e = new DXF_INSERT();
  else if (std::strcmp(valueString, "LWPOLYLINE") == 0)
    e = new DXF_LWPOLYLINE();
  if (e != nullptr) {
    const int refusedBefore = badValues.count();
    e->readFrom(nullptr);
    if (badValues.count() == refusedBefore) return e;
    // A value that is not a finite number would be drawn as one: the entity goes.
    delete e;
    ++droppedEntities;
    return nullptr;
  }
  // Any other entity type: pass over its pairs.
  do {
    if (readNext() != 0) break;
  } while (groupCode != 0);
  return nullptr;
}

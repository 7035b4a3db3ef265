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

// The DXF colour numbers as fractions, entry n - 1 for number n: 1 ... 9
// named colours, 10 ... 249 a hue wheel in 15-degree steps with two
// saturations and five values, 250 ... 255 greys, 256 black.
struct ColourTable {
  float red[256], green[256], blue[256];

  ColourTable() {
    const float named[9][3] = {{1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 1, 1}, {0, 0, 1},
                               {1, 0, 1}, {1, 1, 1}, {1, 1, 1}, {1, 1, 1}};
    for (int n = 1; n <= 9; ++n) {
      red[n - 1] = named[n - 1][0];
      green[n - 1] = named[n - 1][1];
      blue[n - 1] = named[n - 1][2];
    }
    const float valueByDigit[10] = {1.0f, 1.0f, 0.65f, 0.65f, 0.5f, 0.5f, 0.3f, 0.3f, 0.15f, 0.15f};
    for (int n = 10; n <= 249; ++n) {
      const float hue = static_cast<float>((n / 10 - 1) * 15);  // degrees
      const float sat = (n % 2 == 0) ? 1.0f : 0.5f;
      hsvToRgb(hue, sat, valueByDigit[n % 10], red[n - 1], green[n - 1], blue[n - 1]);
    }
    for (int n = 250; n <= 255; ++n) {
      const float grey = 0.33f + 0.134f * static_cast<float>(n - 250);
      red[n - 1] = green[n - 1] = blue[n - 1] = grey;
    }
    red[255] = green[255] = blue[255] = 0.0f;
  }
};
const ColourTable colourTable;

}  // namespace

// A line longer than the buffer is cut and the rest of it, up to and
// including its line end, is passed over.
bool DXF_reader::readLine(char* buf) {
  if (file_ == nullptr || std::fgets(buf, kLineSize, file_) == nullptr) return false;
  ++lineNumber_;
  if (std::strchr(buf, '\n') == nullptr) {
    int c;
    while ((c = std::fgetc(file_)) != EOF && c != '\n') {
    }
  }
  return true;
}

int DXF_reader::readNext() {
  char line[kLineSize];
  if (atEnd_ || !readLine(line)) {
    atEnd_ = true;
    return 1;
  }
  // Leading integer of the code line (right-justified codes read correctly).
  const long code = std::strtol(line, nullptr, 10);
  groupCode_ = code > INT_MAX ? INT_MAX : (code < INT_MIN ? INT_MIN : static_cast<int>(code));
  if (!readLine(line)) {
    atEnd_ = true;
    return 1;
  }
  // First word of the value line; a line without a word keeps the old value.
  const char* p = line;
  while (*p != '\0' && isBlankChar(*p)) ++p;
  if (*p != '\0') {
    int n = 0;
    while (p[n] != '\0' && !isBlankChar(p[n]) && n < kLineSize - 1) ++n;
    std::memcpy(valueString_, p, static_cast<size_t>(n));
    valueString_[n] = '\0';
  }
  return 0;
}

bool DXF_reader::isPair(int code, const char* value) const {
  return groupCode_ == code && std::strcmp(valueString_, value) == 0;
}

int DXF_reader::intValue() const {
  const long v = std::strtol(valueString_, nullptr, 10);
  if (v > INT_MAX) return INT_MAX;
  if (v < INT_MIN) return INT_MIN;
  return static_cast<int>(v);
}

template <typename T>
bool DXF_reader::finiteValue(T& value) {
  T v = 0;
  const NumberCheck check = parseNumberText(valueString_, v);
  if (check != NumberCheck::Good) {
    badValues_.note(lineNumber_, valueString_, check);
    return false;
  }
  value = v;
  return true;
}

bool DXF_reader::floatValue(float& value) {
  return finiteValue(value);
}

bool DXF_reader::doubleValue(double& value) {
  return finiteValue(value);
}

bool DXF_reader::takeCoordinate(int firstCode, float p[3]) {
  if (groupCode_ < firstCode || groupCode_ > firstCode + 20 || (groupCode_ - firstCode) % 10 != 0)
    return false;
  floatValue(p[(groupCode_ - firstCode) / 10]);
  return true;
}

bool DXF_reader::lookUpColour(int n, float& r, float& g, float& b) {
  if (n < 1 || n > 256) return false;
  r = colourTable.red[n - 1];
  g = colourTable.green[n - 1];
  b = colourTable.blue[n - 1];
  return true;
}

void DXF_reader::savePosition() {
  savedPosition_ = file_ != nullptr ? std::ftell(file_) : 0;
  savedLine_ = lineNumber_;
}

void DXF_reader::restorePosition() {
  if (file_ == nullptr || savedPosition_ < 0) return;
  std::clearerr(file_);
  if (std::fseek(file_, savedPosition_, SEEK_SET) == 0) {
    atEnd_ = false;
    lineNumber_ = savedLine_;
  }
}

void DXF_reader::skipToNextEntity() {
  do {
    if (readNext() != 0) break;
  } while (groupCode_ != 0);
}

DXF_entity* DXF_reader::processEntity() {
  DXF_entity* e = nullptr;
  if (std::strcmp(valueString_, "LINE") == 0)
    e = new DXF_LINE();
  else if (std::strcmp(valueString_, "ARC") == 0)
    e = new DXF_ARC();
  else if (std::strcmp(valueString_, "POLYLINE") == 0)
    e = new DXF_POLYLINE();
  else if (std::strcmp(valueString_, "3DFACE") == 0)
    e = new DXF_3DFACE();
  else if (std::strcmp(valueString_, "INSERT") == 0)
    e = new DXF_INSERT();
  else if (std::strcmp(valueString_, "LWPOLYLINE") == 0)
    e = new DXF_LWPOLYLINE();
  if (e != nullptr) {
    const int refusedBefore = badValues_.count();
    e->readFrom(*this);
    if (badValues_.count() == refusedBefore) return e;
    // A value that is not a finite number would be drawn as one: the entity goes.
    delete e;
    ++droppedEntities_;
    return nullptr;
  }
  // Any other entity type: pass over its pairs.
  skipToNextEntity();
  return nullptr;
}

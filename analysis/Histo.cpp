#include "Histo.h"

#include <cmath>
#include <cstdio>
#include <cstdint>
#include <vector>

#include "SafeFile.h"

namespace {

// Bin of a value on a table of `count` bins: trunc(scaled), where a bin at
// or beyond the count goes to the last bin and a negative bin (or a value
// that is not a number) to bin 0. The truncation is done in float so a value
// far outside the int range never reaches the int conversion.
int clampedBin(float scaled, int count) {
  const float bin = std::trunc(scaled);
  if (bin >= static_cast<float>(count)) return count - 1;
  if (bin >= 0.0f) return static_cast<int>(bin);
  return 0;
}

// Cells of a 2-D table at most (40 MB of counts).
constexpr double kMaxCells = 1.0e7;

void setLayout(float* layout, float width, float minimum, float maximum) {
  layout[0] = width;
  layout[1] = minimum;
  layout[2] = maximum;
}

}  // namespace

Histo::Histo(int start, int end) : rangeStart(start), rangeEnd(end) {
  setLayout(depthSpec, -5.0f, 0.0f, -200.0f);     // z, m: 5 m bins downward from the surface
  setLayout(headingSpec, 10.0f, 0.0f, 360.0f);    // degrees
  setLayout(pitchSpec, 10.0f, -95.0f, 95.0f);     // degrees
  setLayout(rollSpec, 10.0f, -185.0f, 185.0f);    // degrees
  setLayout(dazimSpec, 1.0f, -10.5f, 10.5f);      // deg/s
}

Histo::Histo(float x0, float x1, float dx, float y0, float y1, float dy)
    : stepX(dx), stepY(dy), originX(x0), originY(y0) {
  // Bin counts in double: a zero or tiny step must not reach an int
  // conversion or an allocation.
  const double rows = std::trunc((static_cast<double>(x1) - x0) / dx);
  const double columns = std::trunc((static_cast<double>(y1) - y0) / dy);
  const char* refused = nullptr;
  if (!std::isfinite(dx) || !std::isfinite(dy) || dx == 0.0f || dy == 0.0f) {
    refused = "a step is zero or not a number";
  } else if (!std::isfinite(x0) || !std::isfinite(x1) || !std::isfinite(y0) || !std::isfinite(y1)) {
    refused = "a bound is not a number";
  } else if (rows > kMaxCells || columns > kMaxCells ||
             (rows > 0.0 && columns > 0.0 && rows * columns > kMaxCells)) {
    refused = "too many bins";
  }
  if (refused != nullptr) {
    std::fprintf(stderr, "2-D histogram refused (%g ... %g by %g, %g ... %g by %g): %s\n", x0, x1,
                 dx, y0, y1, dy, refused);
  } else {
    // A reversed or empty range gives an empty table.
    binsX = rows > 0.0 ? static_cast<int>(rows) : 0;
    binsY = columns > 0.0 ? static_cast<int>(columns) : 0;
  }
  grid = new int*[binsX];
  for (int i = 0; i < binsX; i++) grid[i] = new int[binsY]();
}

Histo::~Histo() {
  if (grid == nullptr) return;
  for (int i = 0; i < binsX; i++) delete[] grid[i];
  delete[] grid;
}

void Histo::add(float a, float b) {
  if (grid == nullptr) return;
  const float row = std::trunc((a - originX) / stepX);
  const float column = std::trunc((b - originY) / stepY);
  // Pairs outside the table are not counted (nor values that are not numbers).
  if (!(row >= 0.0f && row < static_cast<float>(binsX))) return;
  if (!(column >= 0.0f && column < static_cast<float>(binsY))) return;
  grid[static_cast<int>(row)][static_cast<int>(column)]++;
}

void Histo::print() {
  SafeFile out("bin2D.txt");
  FILE* file = out.stream();
  char label[64];
  // Column heads: upper edge of each column of the second variable.
  std::fprintf(file, "\t");
  for (int j = 0; j < binsY; j++) {
    std::snprintf(label, sizeof label, "<%5.2f", originY + (j + 1) * stepY);
    std::fprintf(file, "%s\t", label);
  }
  std::fprintf(file, "\n");
  // One row per bin of the first variable, headed by its upper edge.
  for (int i = 0; i < binsX; i++) {
    std::snprintf(label, sizeof label, "<%5.2f ", originX + (i + 1) * stepX);
    std::fprintf(file, "%s ", label);
    for (int j = 0; j < binsY; j++) std::fprintf(file, "\t %d", grid[i][j]);
    std::fprintf(file, "\n ");
  }
  out.commit();
}

void Histo::depthHisto(const float* z, int start, int end, float width, float maxDepth,
                       FILE* file) {
  if (file == nullptr) return;
  if (!(width > 0.0f) || !(maxDepth >= 0.0f)) {
    std::fprintf(stderr, "Depth histogram needs a positive bin width\n");
    return;
  }
  // Bins 0 ... nb of `width` m each; bin nb also holds everything deeper.
  const float lastBin = std::trunc(maxDepth / width);
  const int nb = lastBin < 1.0e6f ? static_cast<int>(lastBin) : 1000000;
  constexpr int kMinLines = 50;  // the table lists at least bins 0 ... 49
  // Room for the listed lines even when nb < 49: the bins past nb stay 0.
  std::vector<int> count(static_cast<size_t>(nb + 1 > kMinLines ? nb + 1 : kMinLines), 0);
  for (int j = start; j < end; j++) count[clampedBin(-z[j] / width, nb + 1)]++;

  int top = -1;  // deepest bin with a count
  for (int j = 0; j <= nb; j++)
    if (count[j] > 0) top = j;
  const int last = top < kMinLines ? kMinLines - 1 : top;

  // Percentages of the samples in the range; an empty range lists zeros.
  const int total = end - start;
  std::fprintf(file, "bin, percent \n");
  for (int j = 0; j <= last; j++) {
    const float percent = total > 0 ? static_cast<float>(count[j]) * 100.0f / total : 0.0f;
    std::fprintf(file, "_%d, %3.2f\n", static_cast<int>((j + 1) * width), percent);
  }
  std::fprintf(file, "bin, cumulative \n");
  int64_t sum = 0;
  for (int j = 0; j <= last; j++) {
    sum += count[j];
    const float percent = total > 0 ? static_cast<float>(sum) * 100.0f / total : 0.0f;
    std::fprintf(file, "_%d, %4.1f\n", static_cast<int>((j + 1) * width), percent);
  }
}

void Histo::makeHisto(const float* values, int start, int end, int type, const char* fileName) {
  const float* layout = nullptr;
  switch (type) {
    case HISTO_PITCH: layout = pitchSpec; break;
    case HISTO_HEADING: layout = headingSpec; break;
    case HISTO_ROLL: layout = rollSpec; break;
    case HISTO_DEPTH: layout = depthSpec; break;
    case HISTO_DAZIM: layout = dazimSpec; break;
    default:
      std::fprintf(stderr, "No histogram of type %d\n", type);
      return;
  }
  SafeFile out(fileName);
  FILE* file = out.stream();
  const float width = layout[0];
  const float minimum = layout[1];
  const int bins = static_cast<int>((layout[2] - minimum) / width + 1.0f);

  std::vector<int> count(static_cast<size_t>(bins), 0);
  int n = 0;  // samples counted
  for (int j = start; j < end; j++) {
    count[clampedBin((values[j] - minimum) / width, bins)]++;
    n++;
  }

  std::fprintf(file, "bin \tpercent \n");
  for (int j = 0; j < bins; j++) {
    // Whole percent, as integer division; an empty section reads 0 in every bin.
    const int64_t percent = n > 0 ? static_cast<int64_t>(count[j]) * 100 / n : 0;
    std::fprintf(file, "_%d \t%3.2f\n", static_cast<int>(minimum + width * (j + 1)),
                 static_cast<float>(percent));
  }
  out.commit();
}

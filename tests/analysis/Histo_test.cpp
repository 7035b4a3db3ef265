// Histogram tables: the five section-histogram bin layouts, the start-up
// depth histogram and the two-dimensional count table.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "Histo.h"
#include "TempDirTest.h"

namespace {

struct Row {
  std::string label;  // first cell, without the leading '_'
  std::string value;  // second cell as written
};

// The data lines of a section histogram file ("_label \tvalue").
std::vector<Row> sectionRows(const std::string& text) {
  std::vector<Row> rows;
  std::istringstream in(text);
  std::string line;
  std::getline(in, line);  // header
  while (std::getline(in, line)) {
    const size_t tab = line.find(" \t");
    if (line.empty() || line[0] != '_' || tab == std::string::npos) {
      ADD_FAILURE() << "bad line: " << line;
      continue;
    }
    rows.push_back({line.substr(1, tab - 1), line.substr(tab + 2)});
  }
  return rows;
}

// The two blocks of a depth histogram file: percent and cumulative lines.
struct DepthTable {
  std::vector<Row> percent;
  std::vector<Row> cumulative;
};

DepthTable depthRows(const std::string& text) {
  DepthTable t;
  std::istringstream in(text);
  std::string line;
  std::vector<Row>* block = nullptr;
  while (std::getline(in, line)) {
    if (line == "bin, percent ") {
      block = &t.percent;
    } else if (line == "bin, cumulative ") {
      block = &t.cumulative;
    } else {
      const size_t comma = line.find(", ");
      if (block == nullptr || line.empty() || line[0] != '_' || comma == std::string::npos) {
        ADD_FAILURE() << "bad line: " << line;
        continue;
      }
      block->push_back({line.substr(1, comma - 1), line.substr(comma + 2)});
    }
  }
  return t;
}

const float kNaN = std::numeric_limits<float>::quiet_NaN();

}  // namespace

class HistoTest : public TempDirTest {
 protected:
  Histo histo{10, 90};

  std::vector<Row> section(std::vector<float> values, int type) {
    histo.makeHisto(values.data(), 0, static_cast<int>(values.size()), type, "h.txt");
    return sectionRows(readFile("h.txt"));
  }
  std::string depthText(std::vector<float> z, float width = 5.0f, float maxDepth = 500.0f) {
    FILE* f = std::fopen("d.csv", "w");
    EXPECT_NE(f, nullptr);
    histo.depthHisto(z.data(), 0, static_cast<int>(z.size()), width, maxDepth, f);
    std::fclose(f);
    return readFile("d.csv");
  }
};

TEST_F(HistoTest, ConstructorsStoreRangeAndBinLayouts) {
  EXPECT_EQ(histo.rangeStart, 10);
  EXPECT_EQ(histo.rangeEnd, 90);
  const struct {
    const float* layout;
    float width, minimum, maximum;
  } cases[] = {{histo.pitchSpec, 10, -95, 95},    {histo.headingSpec, 10, 0, 360},
               {histo.rollSpec, 10, -185, 185},   {histo.depthSpec, -5, 0, -200},
               {histo.dazimSpec, 1, -10.5f, 10.5f}};
  for (const auto& c : cases) {
    EXPECT_EQ(c.layout[0], c.width);
    EXPECT_EQ(c.layout[1], c.minimum);
    EXPECT_EQ(c.layout[2], c.maximum);
  }
  EXPECT_EQ(histo.grid, nullptr);

  // make2Dhist's table: run lengths 5 ... 100 by 5, depth levels 0 ... 30 by 1.
  Histo table(5, 100, 5, 0, 30, 1);
  EXPECT_EQ(table.binsX, 19);
  EXPECT_EQ(table.binsY, 30);
  EXPECT_EQ(table.originX, 5.0f);
  EXPECT_EQ(table.stepY, 1.0f);
  for (int i = 0; i < table.binsX; ++i)
    for (int j = 0; j < table.binsY; ++j) ASSERT_EQ(table.grid[i][j], 0);
}

// The label column of each bin layout: upper edges, truncated.
TEST_F(HistoTest, BinLabelsOfTheFiveLayouts) {
  auto run = [](int first, int step, int count) {
    std::vector<std::string> labels;
    for (int j = 0; j < count; ++j) labels.push_back(std::to_string(first + step * j));
    return labels;
  };
  const struct {
    int type;
    std::vector<std::string> labels;
  } cases[] = {
      {HISTO_PITCH, run(-85, 10, 20)},
      {HISTO_HEADING, run(10, 10, 37)},
      {HISTO_ROLL, run(-175, 10, 38)},
      {HISTO_DEPTH, run(-5, -5, 41)},
      // Both -0.5 and 0.5 truncate to 0: the label 0 stands twice.
      {HISTO_DAZIM, {"-9", "-8", "-7", "-6", "-5", "-4", "-3", "-2", "-1", "0", "0",
                     "1",  "2",  "3",  "4",  "5",  "6",  "7",  "8",  "9",  "10", "11"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    std::vector<Row> rows = section({0.0f}, c.type);
    ASSERT_EQ(rows.size(), c.labels.size());
    for (size_t j = 0; j < rows.size(); ++j) EXPECT_EQ(rows[j].label, c.labels[j]) << j;
  }
  EXPECT_EQ(readFile("h.txt").substr(0, 14), "bin \tpercent \n");
}

// Where single values land, edges and values far outside the range included.
TEST_F(HistoTest, SectionHistogramBinsAndClamps) {
  const struct {
    int type;
    float value;
    int bin;
  } cases[] = {
      {HISTO_PITCH, -95.0f, 0},   {HISTO_PITCH, 200.0f, 19},   {HISTO_PITCH, -300.0f, 0},
      {HISTO_PITCH, 1e30f, 19},   {HISTO_PITCH, -1e30f, 0},    {HISTO_PITCH, kNaN, 0},
      {HISTO_PITCH, 94.9f, 18},   {HISTO_HEADING, 359.0f, 35}, {HISTO_HEADING, 360.0f, 36},
      {HISTO_ROLL, 180.0f, 36},   {HISTO_ROLL, -180.0f, 0},    {HISTO_DEPTH, -7.0f, 1},
      {HISTO_DEPTH, 4.0f, 0},     {HISTO_DEPTH, -400.0f, 40},  {HISTO_DEPTH, -199.0f, 39},
      {HISTO_DAZIM, -1.0f, 9},    {HISTO_DAZIM, 0.0f, 10},     {HISTO_DAZIM, -0.5f, 10},
      {HISTO_DAZIM, 30.0f, 21},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.type) + " " + std::to_string(c.value));
    std::vector<Row> rows = section({c.value}, c.type);
    ASSERT_GT(rows.size(), static_cast<size_t>(c.bin));
    for (size_t j = 0; j < rows.size(); ++j)
      EXPECT_EQ(rows[j].value, static_cast<int>(j) == c.bin ? "100.00" : "0.00") << j;
  }
}

// Whole-percent shares: one sample of three reads 33.00, never 33.33.
TEST_F(HistoTest, SectionPercentagesAreWholeNumbers) {
  std::vector<Row> rows = section({-95.0f, 200.0f, 0.0f}, HISTO_PITCH);
  ASSERT_EQ(rows.size(), 20u);
  EXPECT_EQ(rows[0].value, "33.00");
  EXPECT_EQ(rows[9].value, "33.00");  // 0 degrees: bin 9, label 5
  EXPECT_EQ(rows[9].label, "5");
  EXPECT_EQ(rows[19].value, "33.00");

  rows = section({1, 2, 3, 11, 12, 21, 31}, HISTO_HEADING);
  EXPECT_EQ(rows[0].value, "42.00");  // 3 of 7 = 42.86
  EXPECT_EQ(rows[1].value, "28.00");
  EXPECT_EQ(rows[2].value, "14.00");
  for (const Row& r : rows) EXPECT_EQ(r.value.substr(r.value.size() - 3), ".00");

  // Only the samples start ... end - 1 count.
  std::vector<float> v = {90.0f, 0.0f, 0.0f, 90.0f};
  histo.makeHisto(v.data(), 1, 3, HISTO_PITCH, "h.txt");
  rows = sectionRows(readFile("h.txt"));
  EXPECT_EQ(rows[9].value, "100.00");
  EXPECT_EQ(rows[18].value, "0.00");
}

// An empty section, an unknown type and a file that cannot be created.
TEST_F(HistoTest, SectionHistogramFailures) {
  std::vector<float> v = {1.0f, 2.0f};
  for (int end : {0, -5}) {
    histo.makeHisto(v.data(), 0, end, HISTO_ROLL, "empty.txt");
    std::vector<Row> rows = sectionRows(readFile("empty.txt"));
    ASSERT_EQ(rows.size(), 38u);
    for (const Row& r : rows) EXPECT_EQ(r.value, "0.00");
  }

  for (int type : {0, 6, -1}) {
    StreamCapture cap(2);
    histo.makeHisto(v.data(), 0, 2, type, "bad.txt");
    EXPECT_EQ(cap.finish(), "No histogram of type " + std::to_string(type) + "\n");
    EXPECT_FALSE(fileExists("bad.txt"));
  }

  StreamCapture cap(2);
  histo.makeHisto(v.data(), 0, 2, HISTO_PITCH, "no/such/dir/h.txt");
  EXPECT_EQ(cap.finish(), "FAILURE to write no/such/dir/h.txt : No such file or directory\n");
}

// A record between the surface and 5 m: 50 lines, all in the first bin.
TEST_F(HistoTest, DepthHistogramShallowRecordListsFiftyBins) {
  std::vector<float> z;
  for (int i = 0; i < 40; ++i) z.push_back(-0.1f * i);  // 0 ... -3.9 m
  z.push_back(2.0f);                                   // above the surface: first bin
  DepthTable t = depthRows(depthText(z));
  ASSERT_EQ(t.percent.size(), 50u);
  ASSERT_EQ(t.cumulative.size(), 50u);
  for (int j = 0; j < 50; ++j) {
    EXPECT_EQ(t.percent[j].label, std::to_string(5 * (j + 1)));
    EXPECT_EQ(t.cumulative[j].label, std::to_string(5 * (j + 1)));
    EXPECT_EQ(t.percent[j].value, j == 0 ? "100.00" : "0.00");
    EXPECT_EQ(t.cumulative[j].value, "100.0");
  }
  const std::string text = depthText(z);
  EXPECT_EQ(text.substr(0, 30), "bin, percent \n_5, 100.00\n_10, ");
  EXPECT_NE(text.find("_250, 0.00\nbin, cumulative \n_5, 100.0\n_10, 100.0\n"),
            std::string::npos);
}

// Deepest samples at 300 m: 61 lines, the last _305; shares of end - start.
TEST_F(HistoTest, DepthHistogramPercentagesAndCumulative) {
  std::vector<float> z = {-1.0f, -12.0f, -14.9f, -300.0f};
  DepthTable t = depthRows(depthText(z));
  ASSERT_EQ(t.percent.size(), 61u);
  EXPECT_EQ(t.percent.back().label, "305");
  EXPECT_EQ(t.percent[0].value, "25.00");
  EXPECT_EQ(t.percent[2].value, "50.00");  // 10 ... 15 m
  EXPECT_EQ(t.percent[60].value, "25.00");
  EXPECT_EQ(t.cumulative[0].value, "25.0");
  EXPECT_EQ(t.cumulative[1].value, "25.0");
  EXPECT_EQ(t.cumulative[2].value, "75.0");
  EXPECT_EQ(t.cumulative[59].value, "75.0");
  EXPECT_EQ(t.cumulative.back().value, "100.0");

  // Three samples: shares with two decimals, the percent a float quotient.
  t = depthRows(depthText({-1.0f, -2.0f, -6.0f}));
  EXPECT_EQ(t.percent[0].value, "66.67");
  EXPECT_EQ(t.percent[1].value, "33.33");
  EXPECT_EQ(t.cumulative[0].value, "66.7");
  EXPECT_EQ(t.cumulative[1].value, "100.0");

  // Samples outside start ... end - 1 are not counted.
  std::vector<float> series = {-400.0f, -1.0f, -1.0f, -400.0f};
  FILE* f = std::fopen("r.csv", "w");
  histo.depthHisto(series.data(), 1, 3, 5.0f, 500.0f, f);
  std::fclose(f);
  t = depthRows(readFile("r.csv"));
  EXPECT_EQ(t.percent.size(), 50u);
  EXPECT_EQ(t.percent[0].value, "100.00");
}

// Everything at or past maxDepth (or not a number) stays inside the table.
TEST_F(HistoTest, DepthHistogramClampsDeepAndInvalidSamples) {
  DepthTable t = depthRows(depthText({-500.0f, -800.0f, -1e30f, -3.0f}));
  ASSERT_EQ(t.percent.size(), 101u);
  EXPECT_EQ(t.percent.back().label, "505");
  EXPECT_EQ(t.percent.back().value, "75.00");
  EXPECT_EQ(t.percent[99].value, "0.00");  // 495 ... 500 m
  EXPECT_EQ(t.cumulative.back().value, "100.0");

  t = depthRows(depthText({kNaN, 1e30f}));
  EXPECT_EQ(t.percent[0].value, "100.00");

  // A small maximum depth: the deepest bin collects, the table keeps 50 lines.
  t = depthRows(depthText({-1.0f, -60.0f}, 5.0f, 20.0f));
  ASSERT_EQ(t.percent.size(), 50u);
  EXPECT_EQ(t.percent[4].label, "25");
  EXPECT_EQ(t.percent[4].value, "50.00");
  EXPECT_EQ(t.percent[5].value, "0.00");
  EXPECT_EQ(t.cumulative[49].value, "100.0");
}

// An empty range has no counts: 50 lines of zeros, no division by zero.
TEST_F(HistoTest, DepthHistogramEmptyRange) {
  float z[1] = {-10.0f};
  FILE* f = std::fopen("e.csv", "w");
  histo.depthHisto(z, 0, 0, 5.0f, 500.0f, f);
  std::fclose(f);
  DepthTable t = depthRows(readFile("e.csv"));
  ASSERT_EQ(t.percent.size(), 50u);
  for (int j = 0; j < 50; ++j) {
    EXPECT_EQ(t.percent[j].value, "0.00");
    EXPECT_EQ(t.cumulative[j].value, " 0.0");
  }
}

// The exact layout of "bin2D.txt".
TEST_F(HistoTest, TwoDimensionalTableLayout) {
  Histo table(0, 2, 1, 0, 3, 1);
  ASSERT_EQ(table.binsX, 2);
  ASSERT_EQ(table.binsY, 3);
  table.add(0.5f, 2.5f);
  table.add(1.2f, 0.1f);
  table.add(1.9f, 0.9f);
  table.print();
  EXPECT_EQ(readFile("bin2D.txt"),
            "\t< 1.00\t< 2.00\t< 3.00\t\n"
            "< 1.00  \t 0\t 0\t 1\n "
            "< 2.00  \t 2\t 0\t 0\n ");
}

// Run-length table of the depth-run histogram: cells by truncation, pairs
// outside the table are left out and never written past the arrays.
TEST_F(HistoTest, TwoDimensionalBinningAndOutsidePairs) {
  Histo table(5, 100, 5, 0, 30, 1);
  table.add(5.0f, 0.99f);     // [0][0]
  table.add(9.9f, 0.0f);      // [0][0]
  table.add(10.0f, 3.5f);     // [1][3]
  table.add(99.9f, 29.99f);   // [18][29]
  const float outside[][2] = {{100.0f, 5.0f}, {500.0f, 5.0f}, {-10.0f, 5.0f},
                              {50.0f, 30.0f}, {50.0f, -1.5f}, {kNaN, 5.0f},
                              {50.0f, kNaN},  {1e30f, -1e30f}};
  for (const auto& p : outside) table.add(p[0], p[1]);
  EXPECT_EQ(table.grid[0][0], 2);
  EXPECT_EQ(table.grid[1][3], 1);
  EXPECT_EQ(table.grid[18][29], 1);
  int total = 0;
  for (int i = 0; i < table.binsX; ++i)
    for (int j = 0; j < table.binsY; ++j) total += table.grid[i][j];
  EXPECT_EQ(total, 4);

  table.print();
  std::istringstream in(readFile("bin2D.txt"));
  std::string line;
  std::vector<std::string> lines;
  while (std::getline(in, line)) lines.push_back(line);
  ASSERT_EQ(lines.size(), 21u);  // header, 19 rows, the trailing blank
  EXPECT_EQ(lines[0].substr(0, 15), "\t< 1.00\t< 2.00\t");
  EXPECT_EQ(lines[0].substr(lines[0].size() - 7), "<30.00\t");
  std::string firstRow = "<10.00  \t 2";
  for (int j = 1; j < 30; ++j) firstRow += "\t 0";
  EXPECT_EQ(lines[1], firstRow);
  EXPECT_EQ(lines[19].substr(0, 10), " <100.00  ");
  EXPECT_EQ(lines[19].substr(lines[19].size() - 3), "\t 1");
  EXPECT_EQ(lines[20], " ");
}

// A table that cannot be written is reported; reversed ranges give no table.
TEST_F(HistoTest, TwoDimensionalFailures) {
  ASSERT_EQ(mkdir("bin2D.txt", 0755), 0);  // a folder in the file's place
  Histo table(0, 2, 1, 0, 3, 1);
  StreamCapture cap(2);
  table.print();
  EXPECT_EQ(cap.finish(), "FAILURE to write bin2D.txt : Is a directory\n");

  Histo reversed(10, 0, 1, 0, 3, 1);
  EXPECT_EQ(reversed.binsX, 0);
  reversed.add(5.0f, 1.0f);  // nothing to count into
}

// Steps that give no usable table are refused with a message naming the
// reason: an empty table that counts nothing and prints only its header.
TEST_F(HistoTest, TwoDimensionalRefusesUnusableSteps) {
  const float inf = std::numeric_limits<float>::infinity();
  const struct {
    float x0, x1, dx, y0, y1, dy;
    const char* reason;
  } cases[] = {
      {5, 100, 0, 0, 30, 1, "a step is zero or not a number"},
      {5, 100, 5, 0, 30, 0, "a step is zero or not a number"},
      {5, 100, kNaN, 0, 30, 1, "a step is zero or not a number"},
      {5, 100, 5, 0, 30, inf, "a step is zero or not a number"},
      {5, inf, 5, 0, 30, 1, "a bound is not a number"},
      {kNaN, 100, 5, 0, 30, 1, "a bound is not a number"},
      {0, 1, 1e-9f, 0, 30, 1, "too many bins"},
      {0, 1e6f, 1, 0, 1e6f, 1, "too many bins"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reason);
    StreamCapture cap(2);
    Histo table(c.x0, c.x1, c.dx, c.y0, c.y1, c.dy);
    const std::string text = cap.finish();
    EXPECT_NE(text.find("2-D histogram refused"), std::string::npos) << text;
    EXPECT_NE(text.find(c.reason), std::string::npos) << text;
    EXPECT_EQ(table.binsX, 0);
    EXPECT_EQ(table.binsY, 0);
    table.add(10.0f, 5.0f);
    table.print();
    EXPECT_EQ(readFile("bin2D.txt"), "\t\n");
  }
}

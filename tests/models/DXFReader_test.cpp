// The DXF pair reader, the section readers, layers, blocks and the colour
// table, on small hand-made files.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "DXF.h"
#include "DXF_BLOCK.h"
#include "DXF_INSERT.h"
#include "DXF_LINE.h"
#include "DXF_layer.h"
#include "DxfText.h"
#include "TempDirTest.h"

namespace {

class DXFReaderTest : public TempDirTest {
 protected:
  // Writes text to "m.dxf" and reads it into model; returns readFrom's result.
  int read(DXF& model, const std::string& text) {
    writeFile("m.dxf", text);
    return model.readFrom("m.dxf");
  }
  std::string line(const char* layer, const char* x) {
    std::string s = dxfPairs({{0, "LINE"}});
    if (layer != nullptr) s += dxfPairs({{8, layer}});
    return s + dxfPairs({{10, x}, {20, "0"}, {30, "0"}, {11, "1"}, {21, "1"}, {31, "1"}});
  }
};

TEST(DXFColourTable, NumbersAndOutOfRange) {
  struct Case {
    int n;
    float r, g, b;
  } cases[] = {{1, 1, 0, 0},          {2, 1, 1, 0},        {3, 0, 1, 0},
               {5, 0, 0, 1},          {7, 1, 1, 1},        {9, 1, 1, 1},
               {10, 1, 0, 0},         {11, 1, 0.5f, 0.5f}, {20, 1, 0.25f, 0},
               {21, 1, 0.625f, 0.5f}, {92, 0, 0.65f, 0},   {250, 0.33f, 0.33f, 0.33f},
               {255, 1, 1, 1},        {256, 0, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.n);
    float r = -1, g = -1, b = -1;
    ASSERT_TRUE(DXF_reader::lookUpColour(c.n, r, g, b));
    EXPECT_NEAR(r, c.r, 1e-5);
    EXPECT_NEAR(g, c.g, 1e-5);
    EXPECT_NEAR(b, c.b, 1e-5);
  }
  for (int n : {0, -1, 257, 1000000}) {
    float r = -1, g = -1, b = -1;
    EXPECT_FALSE(DXF_reader::lookUpColour(n, r, g, b)) << n;
    EXPECT_EQ(r, -1);
  }
}

// Right-justified codes, carriage returns, long lines, empty values and a
// pair cut by the end of the file.
TEST_F(DXFReaderTest, PairReader) {
  const std::string longValue(400, 'A');
  writeFile("p.dxf", "  10\r\n1.5 rest\r\n" + std::string(300, ' ') + "20\n" + longValue +
                         "\n  30\n\t\n999\nword\n40\n");
  FILE* f = std::fopen("p.dxf", "rb");
  ASSERT_NE(f, nullptr);
  DXF_reader in(f);
  ASSERT_EQ(in.readNext(), 0);
  EXPECT_EQ(in.groupCode(), 10);
  EXPECT_STREQ(in.valueString(), "1.5");
  // A code line longer than the buffer is cut (its code lost), the value line
  // after it still pairs with it.
  ASSERT_EQ(in.readNext(), 0);
  EXPECT_EQ(std::string(in.valueString()), std::string(259, 'A'));
  ASSERT_EQ(in.readNext(), 0);
  EXPECT_EQ(in.groupCode(), 30);
  EXPECT_EQ(std::string(in.valueString()), std::string(259, 'A'));  // no word: kept
  ASSERT_EQ(in.readNext(), 0);
  EXPECT_EQ(in.groupCode(), 999);
  EXPECT_STREQ(in.valueString(), "word");
  EXPECT_EQ(in.readNext(), 1);  // "40" without a value line
  EXPECT_EQ(in.groupCode(), 40);
  EXPECT_STREQ(in.valueString(), "word");
  EXPECT_EQ(in.readNext(), 1);
  std::fclose(f);
}

TEST_F(DXFReaderTest, MissingAndBinaryFilesAreNotRead) {
  DXF missing;
  EXPECT_EQ(missing.readFrom("no-such.dxf"), 1);
  EXPECT_EQ(layerCount(missing), 1);
  EXPECT_EQ(missing.defaultLayer->head, nullptr);

  DXF binary;
  writeFile("b.dxf",
            std::string("AutoCAD Binary DXF\r\n\x1a", 21) + std::string(1, '\0') + "\0SECTION\0");
  StreamCapture err(2);
  EXPECT_EQ(binary.readFrom("b.dxf"), 1);
  EXPECT_EQ(err.finish(), "Binary DXF not supported: b.dxf\n");
  EXPECT_EQ(layerCount(binary), 1);
}

// HEADER directly followed by TABLES; entities without a layer, on listed
// layers and on an unlisted one; an off layer; names cut at a blank.
TEST_F(DXFReaderTest, SectionsLayersAndPlacement) {
  for (bool crlf : {false, true}) {
    SCOPED_TRACE(crlf);
    std::string text =
        dxfSection("HEADER", dxfPairs({{9, "$ACADVER"},
                                       {1, "AC1009"},
                                       {9, "$ANGBASE"},
                                       {50, "90"},
                                       {9, "$ANGDIR"},
                                       {70, "1"},
                                       {9, "$EXTMIN"},
                                       {10, "-1"},
                                       {20, "-2"},
                                       {30, "-3"},
                                       {9, "$EXTMAX"},
                                       {10, "4"},
                                       {20, "5"},
                                       {30, "6"}})) +
        dxfSection("TABLES", dxfLayerTable({{"Body Fins", 1}, {"Body Eyes", 3}, {"OFF", -7}})) +
        dxfSection("ENTITIES", line("Body", "1") + line(nullptr, "2") + line("Missing", "3") +
                                   line("OFF", "4") + line("Body", "5")) +
        dxfPairs({{0, "EOF"}});
    if (crlf) {
      std::string t;
      for (char c : text) t += c == '\n' ? std::string("\r\n") : std::string(1, c);
      text = t;
    }
    DXF m;
    ASSERT_EQ(read(m, text), 0);
    EXPECT_FLOAT_EQ(m.angbase, 90.0f);
    EXPECT_EQ(m.clockwise, 1);
    EXPECT_DOUBLE_EQ(m.extMinY, -2.0);
    EXPECT_DOUBLE_EQ(m.extMaxZ, 6.0);
    EXPECT_FLOAT_EQ(m.getMaxExtent(), 6.0f);

    // Default layer, then the table's layers in order; both "Body ..." read as "Body".
    ASSERT_EQ(layerCount(m), 4);
    DXF::LayerNode* n = m.layerList;
    EXPECT_EQ(n->layer, m.defaultLayer);
    EXPECT_STREQ(n->next->layer->getName(), "Body");
    EXPECT_STREQ(n->next->next->layer->getName(), "Body");
    DXF_layer* body = n->next->layer;
    EXPECT_FLOAT_EQ(body->g, 0.0f);  // colour 1 stored, red
    ASSERT_EQ(body->EntityCount(), 2);
    EXPECT_FLOAT_EQ(static_cast<DXF_LINE*>(entityAt(body, 0))->start[0], 1.0f);
    EXPECT_FLOAT_EQ(static_cast<DXF_LINE*>(entityAt(body, 1))->start[0], 5.0f);
    EXPECT_EQ(n->next->next->layer->EntityCount(), 0);
    ASSERT_EQ(m.defaultLayer->EntityCount(), 1);
    EXPECT_FLOAT_EQ(static_cast<DXF_LINE*>(entityAt(m.defaultLayer, 0))->start[0], 2.0f);
    DXF_layer* off = findLayer(m, "OFF");
    ASSERT_NE(off, nullptr);
    EXPECT_EQ(off->visible, 0);
    EXPECT_EQ(off->EntityCount(), 1);
    EXPECT_EQ(countKind(m, "DXF_LINE"), 4);  // the "Missing" one is discarded
  }
}

// CLASSES and OBJECTS sections; a header that ends with $EXTMAX; a layer
// colour outside the table.
TEST_F(DXFReaderTest, OtherSectionsArePassedOver) {
  const std::string text =
      dxfSection("HEADER", dxfPairs({{9, "$EXTMAX"}, {10, "4"}, {20, "5"}})) +
      dxfSection("CLASSES", dxfPairs({{0, "CLASS"}, {1, "ENTITIES"}, {2, "LAYER"}})) +
      dxfSection("TABLES", dxfLayerTable({{"A", 0}, {"B", 300}})) + dxfSection("BLOCKS", "") +
      dxfSection("ENTITIES", line("A", "1") + line("B", "2")) +
      dxfSection("OBJECTS", dxfPairs({{0, "DICTIONARY"}, {8, "A"}, {0, "LINE"}, {8, "A"}})) +
      dxfPairs({{0, "EOF"}});
  DXF m;
  ASSERT_EQ(read(m, text), 0);
  EXPECT_DOUBLE_EQ(m.extMaxX, 4.0);
  EXPECT_DOUBLE_EQ(m.extMaxY, 5.0);
  DXF_layer* a = findLayer(m, "A");
  DXF_layer* b = findLayer(m, "B");
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(a->EntityCount(), 1);
  EXPECT_EQ(b->EntityCount(), 1);
  EXPECT_EQ(b->visible, 1);
  EXPECT_FLOAT_EQ(b->r, 1.0f);  // no table entry: colour unchanged

  // The pair after an unknown section's name is passed over unseen, so a
  // SECTION pair standing right there does not start a section.
  const std::string entities = dxfSection("ENTITIES", line(nullptr, "1")) + dxfPairs({{0, "EOF"}});
  const struct {
    std::string before;
    int lines;
  } cases[] = {{dxfSection("THUMBNAILIMAGE", dxfPairs({{90, "4"}})), 1},
               {dxfPairs({{0, "SECTION"}, {2, "OBJECTS"}}), 0}};
  for (const auto& c : cases) {
    DXF after;
    ASSERT_EQ(read(after, c.before + entities), 0);
    EXPECT_EQ(after.defaultLayer->EntityCount(), c.lines);
  }
}

// Block records, definitions and insertions: duplicates, absent blocks, a
// nested insertion of a block defined later, and a definition without a record.
TEST_F(DXFReaderTest, BlocksAndInsertions) {
  auto record = [](const char* name) {
    return dxfPairs({{0, "BLOCK_RECORD"}, {5, "1F"}, {2, name}});
  };
  auto block = [](const char* name, const std::string& body) {
    return dxfPairs({{0, "BLOCK"},
                     {8, "0"},
                     {2, name},
                     {70, "0"},
                     {10, "7"},
                     {20, "8"},
                     {30, "9"},
                     {3, name}}) +
           body + dxfPairs({{0, "ENDBLK"}, {5, "20"}, {8, "0"}});
  };
  auto insert = [](const char* layer, const char* name) {
    return dxfPairs({{0, "INSERT"},
                     {8, layer},
                     {2, name},
                     {10, "1"},
                     {20, "2"},
                     {30, "3"},
                     {41, "5"},
                     {50, "45"}});
  };
  const std::string text =
      dxfSection("TABLES", dxfLayerTable({{"L", 7}}) +
                               dxfPairs({{0, "TABLE"}, {2, "BLOCK_RECORD"}, {5, "A1"}}) +
                               record("Outer") + record("Inner") + record("Inner") +
                               dxfPairs({{0, "ENDTAB"}})) +
      dxfSection("BLOCKS", block("Outer", insert("X", "Inner") + line("X", "1")) +
                               block("Inner", line("Y", "2")) + block("NoRecord", line("Z", "3"))) +
      dxfSection("ENTITIES",
                 insert("L", "Outer") + insert("L", "Absent") + insert("L", "NoRecord")) +
      dxfPairs({{0, "EOF"}});
  DXF m;
  ASSERT_EQ(read(m, text), 0);
  // The table's header makes a block named "null" with the table's handle.
  ASSERT_NE(m.getBlock("null"), nullptr);
  EXPECT_EQ(m.getBlock("null")->handle, 0xA1);
  EXPECT_EQ(blockCount(m), 5);  // null, Outer, Inner x 2, NoRecord

  // Of two records named "Inner" the one read last is found, and gets the definition.
  DXF_BLOCK* inner = m.getBlock("Inner");
  ASSERT_NE(inner, nullptr);
  EXPECT_EQ(inner, m.blockList->next->block);  // NoRecord first, then the last Inner
  EXPECT_EQ(inner->EntityCount(), 1);
  EXPECT_FLOAT_EQ(inner->basePoint[1], 8.0f);
  EXPECT_EQ(inner->owner, &m);

  DXF_BLOCK* outer = m.getBlock("Outer");
  ASSERT_NE(outer, nullptr);
  ASSERT_EQ(outer->EntityCount(), 2);
  auto* nested = static_cast<DXF_INSERT*>(entityAt(outer, 0));
  EXPECT_STREQ(nested->getType(), "DXF_INSERT");
  EXPECT_EQ(nested->block, inner);  // defined after Outer, known from its record

  DXF_layer* l = findLayer(m, "L");
  ASSERT_EQ(l->EntityCount(), 3);
  auto* top = static_cast<DXF_INSERT*>(entityAt(l, 0));
  EXPECT_EQ(top->block, outer);
  EXPECT_FLOAT_EQ(top->point[2], 3.0f);
  EXPECT_FLOAT_EQ(top->scaleFactors[0], 1.0f);  // the file's scale is not read
  EXPECT_EQ(static_cast<DXF_INSERT*>(entityAt(l, 1))->block, nullptr);
  DXF_BLOCK* own = static_cast<DXF_INSERT*>(entityAt(l, 2))->block;
  ASSERT_NE(own, nullptr);
  EXPECT_EQ(own->EntityCount(), 1);
}

// A coordinate or other value that is not wholly a finite number drops the
// entity holding it (a vertex drops its POLYLINE, an entity of a block
// definition leaves the block), named once with the first value's line and
// the count; the entities around it are kept. Header values are only left
// unstored.
TEST_F(DXFReaderTest, ValuesThatAreNotFiniteNumbersDropTheirEntity) {
  const auto lineOf = [](const std::string& text, const std::string& token) {
    const size_t at = text.find("\n" + token + "\n");
    return 2 + static_cast<long>(std::count(text.begin(), text.begin() + at, '\n'));
  };
  struct Case {
    const char* what;
    std::string bad;    // an entity or section text holding the bad value
    const char* token;  // the first bad value, as written
    const char* report;  // the rest of the line after the token
  };
  const std::string vertex = dxfPairs({{0, "VERTEX"}, {10, "0"}, {20, "0"}, {30, "0"}});
  const Case cases[] = {
      {"a line's end", dxfPairs({{0, "LINE"}, {10, "0"}, {11, "nan"}, {21, "1"}}), "nan",
       "not finite); 1 entity dropped\n"},
      {"an arc's radius", dxfPairs({{0, "ARC"}, {10, "0"}, {40, "inf"}, {50, "0"}}), "inf",
       "not finite); 1 entity dropped\n"},
      {"a face corner", dxfPairs({{0, "3DFACE"}, {10, "0"}, {12, "1,5"}}), "1,5",
       "not a number); 1 entity dropped\n"},
      {"a light-weight polyline point",
       dxfPairs({{0, "LWPOLYLINE"}, {90, "2"}, {10, "0"}, {20, "0"}, {10, "2.5abc"}, {20, "1"}}),
       "2.5abc", "not a number); 1 entity dropped\n"},
      {"a polyline vertex",
       dxfPairs({{0, "POLYLINE"}, {66, "1"}}) + vertex +
           dxfPairs({{0, "VERTEX"}, {10, "1"}, {20, "1"}, {30, "1e999"}}) + vertex +
           dxfPairs({{0, "SEQEND"}}),
       "1e999", "out of range); 1 entity dropped\n"},
      {"an extrusion", dxfPairs({{0, "ARC"}, {40, "1"}, {230, "-nan"}}), "-nan",
       "not finite); 1 entity dropped\n"},
      {"an insertion point", dxfPairs({{0, "INSERT"}, {2, "B"}, {10, "NaN"}}), "NaN",
       "not finite); 1 entity dropped\n"},
      {"two entities, three values",
       dxfPairs({{0, "LINE"}, {10, "nan"}, {20, "inf"}, {0, "ARC"}, {40, "x"}}), "nan",
       "not finite); 2 entities dropped\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string text =
        dxfSection("ENTITIES", line(nullptr, "1") + c.bad + line(nullptr, "2")) +
        dxfPairs({{0, "EOF"}});
    DXF m;
    StreamCapture err(2);
    ASSERT_EQ(read(m, text), 0);
    const std::string values = std::string(c.what).find("three") != std::string::npos
                                   ? "3 bad values"
                                   : "1 bad value";
    EXPECT_EQ(err.finish(), "m.dxf: " + values + ", first at line " +
                                std::to_string(lineOf(text, c.token)) + " (\"" + c.token +
                                "\" " + c.report);
    // The good lines on either side, and nothing else.
    ASSERT_EQ(m.defaultLayer->EntityCount(), 2);
    for (int i = 0; i < 2; ++i) {
      auto* l = static_cast<DXF_LINE*>(entityAt(m.defaultLayer, i));
      ASSERT_STREQ(l->getType(), "DXF_LINE");
      EXPECT_FLOAT_EQ(l->start[0], static_cast<float>(i + 1));
    }
  }

  // In a block definition; and a header extent, which is only left unstored.
  const std::string text =
      dxfSection("HEADER", dxfPairs({{9, "$EXTMIN"}, {10, "-1"}, {20, "inf"}})) +
      dxfSection("BLOCKS", dxfPairs({{0, "BLOCK"}, {2, "B"}, {10, "0"}}) + line(nullptr, "3") +
                               dxfPairs({{0, "LINE"}, {10, "nan"}}) +
                               dxfPairs({{0, "ENDBLK"}})) +
      dxfPairs({{0, "EOF"}});
  DXF m;
  StreamCapture err(2);
  ASSERT_EQ(read(m, text), 0);
  EXPECT_EQ(err.finish(), "m.dxf: 2 bad values, first at line " +
                              std::to_string(lineOf(text, "inf")) +
                              " (\"inf\" not finite); 1 entity dropped\n");
  EXPECT_DOUBLE_EQ(m.extMinX, -1.0);
  EXPECT_DOUBLE_EQ(m.extMinY, 0.0);
  ASSERT_NE(m.getBlock("B"), nullptr);
  EXPECT_EQ(m.getBlock("B")->EntityCount(), 1);

  // Header values alone drop nothing; the variable keeps what it held.
  DXF h;
  h.angbase = 12.0f;
  StreamCapture err2(2);
  ASSERT_EQ(read(h, dxfSection("HEADER", dxfPairs({{9, "$ANGBASE"}, {50, "nan"}})) +
                        dxfPairs({{0, "EOF"}})),
            0);
  EXPECT_EQ(err2.finish(), "m.dxf: 1 bad value, first at line 8 (\"nan\" not finite); none is "
                           "stored\n");
  EXPECT_FLOAT_EQ(h.angbase, 12.0f);
}

// A file cut inside ENTITIES (no ENDSEC, no EOF, half a pair at the end).
TEST_F(DXFReaderTest, TruncatedFileKeepsWhatWasRead) {
  const std::string full = dxfPairs({{0, "SECTION"}, {2, "ENTITIES"}}) + line(nullptr, "1") +
                           line(nullptr, "2") + dxfPairs({{0, "LINE"}, {10, "3"}}) + "20\n";
  for (size_t cut : {full.size(), full.size() - 3}) {
    DXF m;
    EXPECT_EQ(read(m, full.substr(0, cut)), 0);
    EXPECT_EQ(m.defaultLayer->EntityCount(), 3);
    EXPECT_FLOAT_EQ(static_cast<DXF_LINE*>(entityAt(m.defaultLayer, 2))->start[0], 3.0f);
  }
}

// Unsupported entity kinds are passed over without disturbing the next.
TEST_F(DXFReaderTest, OtherEntityKindsArePassedOver) {
  const std::string text =
      dxfSection("ENTITIES",
                 dxfPairs({{0, "CIRCLE"}, {10, "1"}, {40, "2"}, {0, "TEXT"}, {1, "LINE"}}) +
                     line(nullptr, "4") + dxfPairs({{0, "SPLINE"}})) +
      dxfPairs({{0, "EOF"}});
  DXF m;
  ASSERT_EQ(read(m, text), 0);
  ASSERT_EQ(m.defaultLayer->EntityCount(), 1);
  EXPECT_FLOAT_EQ(static_cast<DXF_LINE*>(entityAt(m.defaultLayer, 0))->start[0], 4.0f);
}

}  // namespace

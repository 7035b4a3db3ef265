// Real DXF drawings written by other tools load what the reader supports and
// never crash; the binary one is refused with a message. Also the simulator's
// whale model, read back.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "DXF.h"
#include "DXF_INSERT.h"
#include "DXF_LWPOLYLINE.h"
#include "DXF_POLYLINE.h"
#include "DxfModelWriter.h"
#include "DxfText.h"
#include "TempDirTest.h"

namespace {

class DXFRealFilesTest : public TempDirTest {};

TEST_F(DXFRealFilesTest, LoadsSupportedEntities) {
  SKIP_WITHOUT_REALDATA();
  // Entities kept on the layers (those on layers that the LAYER table does
  // not list are dropped: the polylines file has no TABLES section at all).
  struct Case {
    const char* file;
    int lines, arcs, faces, polylines, lwpolylines, inserts;
  } cases[] = {
      {"mozman__examples_dxf_Minimal_DXF_AC1009.dxf", 0, 0, 0, 0, 0, 0},
      {"mozman__examples_dxf_Minimal_DXF_AC1006.dxf", 1, 0, 2, 0, 0, 0},
      {"mozman__integration_tests_data_AC1003_LINE_Example.dxf", 13, 9, 0, 0, 0, 0},
      {"mozman__integration_tests_data_POLI-ALL210_12.DXF", 0, 0, 1, 30, 0, 0},
      {"gdsestimating__test_data_polylines.dxf", 0, 0, 0, 0, 0, 0},
      {"mozman__examples_dxf_3dface.dxf", 0, 0, 44, 0, 5, 0},
      {"mozman__integration_tests_data_ASCII_R12.dxf", 2, 0, 0, 0, 0, 1},
      {"mozman__integration_tests_data_R12_with_trash_beyond_EOF.dxf", 0, 0, 0, 0, 0, 0},
      {"mozman__integration_tests_data_r12_blocks_with_no_names.dxf", 0, 0, 0, 0, 0, 0},
      {"mozman__integration_tests_data_small_r14.dxf", 0, 0, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string path = realDataPath(std::string("dxf/") + c.file);
    ASSERT_TRUE(fileExists(path));
    DXF m;
    StreamCapture err(2);
    EXPECT_EQ(m.readFrom(path.c_str()), 0);
    EXPECT_EQ(err.finish(), "");
    const struct {
      const char* type;
      int expected;
    } kinds[] = {{"DXF_LINE", c.lines},
                 {"DXF_ARC", c.arcs},
                 {"DXF_3DFACE", c.faces},
                 {"DXF_POLYLINE", c.polylines},
                 {"DXF_LWPOLYLINE", c.lwpolylines},
                 {"DXF_INSERT", c.inserts}};
    for (const auto& k : kinds) EXPECT_EQ(countKind(m, k.type), k.expected) << k.type;
  }
}

// Block definitions of a newer file, and the vertex records of R12 polylines.
TEST_F(DXFRealFilesTest, BlocksAndPolylineVertices) {
  SKIP_WITHOUT_REALDATA();
  DXF faces;
  std::string path = realDataPath("dxf/mozman__examples_dxf_3dface.dxf");
  ASSERT_EQ(faces.readFrom(path.c_str()), 0);
  EXPECT_EQ(countKind(faces, "DXF_3DFACE", true), 46);
  EXPECT_EQ(countKind(faces, "DXF_LWPOLYLINE", true), 6);

  DXF m;
  path = realDataPath("dxf/mozman__integration_tests_data_POLI-ALL210_12.DXF");
  ASSERT_EQ(m.readFrom(path.c_str()), 0);
  int vertices = 0, closed = 0;
  for (DXF::LayerNode* n = m.layerList; n != nullptr; n = n->next)
    for (auto* e = n->layer->head; e != nullptr; e = e->next) {
      if (std::strcmp(e->entity->getType(), "DXF_POLYLINE") != 0) continue;
      auto* p = static_cast<DXF_POLYLINE*>(e->entity);
      vertices += p->getVertexCount();
      if (p->flags == 1) ++closed;
    }
  EXPECT_EQ(vertices, 101);
  EXPECT_EQ(closed, 14);
}

TEST_F(DXFRealFilesTest, BinaryFileIsRefused) {
  SKIP_WITHOUT_REALDATA();
  const std::string path = realDataPath("dxf/mozman__integration_tests_data_bin_dxf_r12.dxf");
  DXF m;
  StreamCapture err(2);
  EXPECT_EQ(m.readFrom(path.c_str()), 1);
  EXPECT_EQ(err.finish(), "Binary DXF not supported: " + path + "\n");
  EXPECT_EQ(layerCount(m), 1);
  EXPECT_EQ(m.defaultLayer->head, nullptr);
}

// The simulator's model holds every kind the reader draws, on its layers,
// whatever the line ends.
TEST_F(DXFRealFilesTest, SimulatedWhaleModel) {
  for (bool crlf : {false, true}) {
    SCOPED_TRACE(crlf);
    DxfModelWriter w;
    w.crlf = crlf;
    ASSERT_TRUE(w.write("whale.dxf"));
    DXF m;
    ASSERT_EQ(m.readFrom("whale.dxf"), 0);
    EXPECT_EQ(m.defaultLayer->head, nullptr);
    DXF_layer* body = findLayer(m, "BODY");
    DXF_layer* fins = findLayer(m, "FINS");
    DXF_layer* detail = findLayer(m, "DETAIL");
    ASSERT_TRUE(body && fins && detail);

    ASSERT_EQ(body->EntityCount(), 1);
    auto* mesh = static_cast<DXF_POLYLINE*>(entityAt(body, 0));
    EXPECT_EQ(mesh->flags, 48);
    EXPECT_EQ(mesh->meshM, w.rings);
    EXPECT_EQ(mesh->meshN, w.sides);
    EXPECT_TRUE(mesh->meshComplete());
    const float* n = mesh->meshNormals();
    ASSERT_NE(n, nullptr);
    // Mid-body, top of the back: the normal points up (+z), whatever the order.
    const int mid = (w.rings / 2) * w.sides;
    EXPECT_GT(std::fabs(n[3 * mid + 2]), 0.9f);

    ASSERT_EQ(fins->EntityCount(), 4);  // 3 fins and the flukes
    auto* flukes = static_cast<DXF_POLYLINE*>(entityAt(fins, 3));
    EXPECT_EQ(flukes->getFirstFace(), 5);
    ASSERT_EQ(flukes->faceCount(), 2);
    EXPECT_TRUE(flukes->faceUsable(0));
    EXPECT_TRUE(flukes->faceUsable(1));

    EXPECT_EQ(countKind(m, "DXF_LINE"), 1);
    EXPECT_EQ(countKind(m, "DXF_ARC"), 1);
    EXPECT_EQ(countKind(m, "DXF_LWPOLYLINE"), 1);
    EXPECT_EQ(countKind(m, "DXF_INSERT"), 2);
    for (int i = 0; i < detail->EntityCount(); ++i) {
      DXF_entity* e = entityAt(detail, i);
      if (std::strcmp(e->getType(), "DXF_INSERT") == 0) {
        EXPECT_EQ(static_cast<DXF_INSERT*>(e)->block, m.getBlock("EYE"));
      } else if (std::strcmp(e->getType(), "DXF_LWPOLYLINE") == 0) {
        EXPECT_EQ(static_cast<DXF_LWPOLYLINE*>(e)->pointsRead, 3);
      }
    }
    ASSERT_NE(m.getBlock("EYE"), nullptr);
    EXPECT_EQ(m.getBlock("EYE")->EntityCount(), 1);
  }
}

}  // namespace

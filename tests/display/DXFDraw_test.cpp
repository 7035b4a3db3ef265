// What the body model's drawing sends to OpenGL (feedback mode on the test
// window): arcs, light-weight polylines and their colour, faces, meshes,
// insertions, layers, and the matrix stack and lighting left behind.
#include "DXFDraw.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "ConfigRun.h"
#include "DXF.h"
#include "DXF_ARC.h"
#include "DXF_layer.h"
#include "DxfModelWriter.h"
#include "GlFeedback.h"
#include "GlTestEnv.h"
#include "Scene.h"
#include "Session.h"
#include "SessionSettings.h"
#include "TempDirTest.h"
#include "ViewSettings.h"
#include "constants.h"
#include "sceneRules.h"

namespace {

std::string pairs(std::initializer_list<std::pair<int, std::string>> ps) {
  std::string s;
  for (const auto& p : ps) s += std::to_string(p.first) + "\n" + p.second + "\n";
  return s;
}

std::string entitiesFile(const std::string& entities, const std::string& tables = "",
                         const std::string& blocks = "") {
  return pairs({{0, "SECTION"}, {2, "TABLES"}}) + tables + pairs({{0, "ENDSEC"}}) +
         pairs({{0, "SECTION"}, {2, "BLOCKS"}}) + blocks + pairs({{0, "ENDSEC"}}) +
         pairs({{0, "SECTION"}, {2, "ENTITIES"}}) + entities + pairs({{0, "ENDSEC"}, {0, "EOF"}});
}

std::string arc(float r, float a0, float a1, const char* extrusionZ = "1") {
  return pairs({{0, "ARC"},
                {10, "0"},
                {20, "0"},
                {30, "0"},
                {40, std::to_string(r)},
                {50, std::to_string(a0)},
                {51, std::to_string(a1)},
                {230, extrusionZ}});
}

std::string line(float x0, float x1) {
  return pairs({{0, "LINE"},
                {10, std::to_string(x0)},
                {20, "0"},
                {30, "0"},
                {11, std::to_string(x1)},
                {21, "1"},
                {31, "0"}});
}

double polygonArea(const FbPrim& p) {
  double area = 0;
  for (size_t k = 1; k + 1 < p.v.size(); ++k) {
    const double a[3] = {p.v[k].x - p.v[0].x, p.v[k].y - p.v[0].y, p.v[k].z - p.v[0].z};
    const double b[3] = {p.v[k + 1].x - p.v[0].x, p.v[k + 1].y - p.v[0].y, p.v[k + 1].z - p.v[0].z};
    const double c[3] = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2],
                         a[0] * b[1] - a[1] * b[0]};
    area += 0.5 * std::sqrt(c[0] * c[0] + c[1] * c[1] + c[2] * c[2]);
  }
  return area;
}

class DXFDrawTest : public TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    if (!glTestWindow()) GTEST_SKIP() << "no display";
    glTestResetState();
    box.x0 = box.y0 = box.z0 = -20.0;
    box.x1 = box.y1 = box.z1 = 20.0;
  }
  // A model read from text; the fixture keeps it until the test ends.
  DXF* load(const std::string& text) {
    writeFile("m.dxf", text);
    models_.push_back(std::make_unique<DXF>());
    DXF* m = models_.back().get();
    EXPECT_EQ(m->readFrom("m.dxf"), 0);
    return m;
  }
  // Draws the model once in feedback mode, in the colour (0.3, 0.3, 0.4).
  std::vector<FbPrim> draw(DXF* m) {
    GlFeedback fb(box);
    glColor3f(0.3f, 0.3f, 0.4f);
    drawDxfModel(*m);
    EXPECT_TRUE(fb.finish());
    return fb.prims;
  }
  // The vertices of the line segments as one strip (segment starts, then the
  // last end).
  static std::vector<FbVertex> strip(const std::vector<FbPrim>& prims) {
    std::vector<FbVertex> v;
    for (const FbPrim& p : prims)
      if (p.kind == FbPrim::LINE) v.push_back(p.v[0]);
    for (auto it = prims.rbegin(); it != prims.rend(); ++it)
      if (it->kind == FbPrim::LINE) {
        v.push_back(it->v[1]);
        break;
      }
    return v;
  }
  WorldBox box;
  std::vector<std::unique_ptr<DXF>> models_;
};

void expectAt(const FbVertex& v, double x, double y, double z, double tol = 0.05) {
  EXPECT_NEAR(v.x, x, tol);
  EXPECT_NEAR(v.y, y, tol);
  EXPECT_NEAR(v.z, z, tol);
}

double deg(double a) {
  return a * 3.141592653589793 / 180.0;
}

TEST_F(DXFDrawTest, Arcs) {
  // 350 to 10 degrees: end 370, vertices 350, 351 ... 369 and 370.
  DXF* m = load(entitiesFile(arc(10, 350, 10)));
  std::vector<FbVertex> v = strip(draw(m));
  ASSERT_EQ(v.size(), 21u);
  expectAt(v[0], 10 * std::cos(deg(350)), 10 * std::sin(deg(350)), 0);
  expectAt(v[19], 10 * std::cos(deg(369)), 10 * std::sin(deg(369)), 0);
  expectAt(v[20], 10 * std::cos(deg(10)), 10 * std::sin(deg(10)), 0);
  auto* a = static_cast<DXF_ARC*>(m->defaultLayer->head->entity);
  EXPECT_FLOAT_EQ(a->endAngle, 370.0f);
  EXPECT_EQ(strip(draw(m)).size(), 21u);  // the second frame is the same arc

  // 0 to 90 ends exactly at 90; extrusion (0, 0, -1) mirrors it in x.
  for (const char* z : {"1", "-1"}) {
    SCOPED_TRACE(z);
    const double sx = z[0] == '-' ? -1.0 : 1.0;
    v = strip(draw(load(entitiesFile(arc(10, 0, 90, z)))));
    ASSERT_EQ(v.size(), 91u);
    expectAt(v[0], sx * 10, 0, 0);
    expectAt(v[45], sx * 10 * std::cos(deg(45)), 10 * std::sin(deg(45)), 0);
    expectAt(v[90], 0, 10, 0);
  }

  // Radius 0, and arcs too long or with angles too large to step, stay bounded.
  EXPECT_TRUE(draw(load(entitiesFile(arc(0, 0, 90)))).empty());
  for (const std::string& text : {arc(5, 0, 1e6), arc(5, 1e20f, 2e20f), arc(5, 0, 720)}) {
    const size_t n = strip(draw(load(entitiesFile(text)))).size();
    EXPECT_GE(n, 2u);
    EXPECT_LE(n, 362u);
  }
}

// A light-weight polyline's colour applies to it and to what follows in the
// frame; the table's first, seventh and last entries; closed is a loop.
TEST_F(DXFDrawTest, LightWeightPolylineColourAndShape) {
  struct Case {
    const char* colour;
    float r, g, b;
  } cases[] = {{"1", 1, 0, 0}, {"7", 1, 1, 1}, {"256", 0, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.colour);
    const std::string lw = pairs({{0, "LWPOLYLINE"},
                                  {62, c.colour},
                                  {90, "3"},
                                  {70, "1"},
                                  {38, "2"},
                                  {10, "0"},
                                  {20, "0"},
                                  {10, "4"},
                                  {20, "0"},
                                  {10, "4"},
                                  {20, "3"}});
    const std::vector<FbPrim> prims = draw(load(entitiesFile(line(-5, -6) + lw + line(5, 6))));
    ASSERT_EQ(prims.size(), 5u);  // a line, 3 loop segments, a line
    for (int i = 0; i < 5; ++i) {
      const float* rgba = prims[i].v[0].rgba;
      const bool own = i > 0;  // the first line keeps the caller's colour
      EXPECT_NEAR(rgba[0], own ? c.r : 0.3f, 1e-3) << i;
      EXPECT_NEAR(rgba[1], own ? c.g : 0.3f, 1e-3) << i;
      EXPECT_NEAR(rgba[2], own ? c.b : 0.4f, 1e-3) << i;
    }
    expectAt(prims[1].v[0], 0, 0, 2);
    expectAt(prims[3].v[1], 0, 0, 2);  // the loop closes at its first point
  }
  // Announced points that the file does not give are not drawn.
  const std::string shortLw =
      pairs({{0, "LWPOLYLINE"}, {90, "50"}, {10, "1"}, {20, "1"}, {10, "2"}, {20, "1"}});
  const std::vector<FbPrim> prims = draw(load(entitiesFile(shortLw)));
  ASSERT_EQ(prims.size(), 1u);
  expectAt(prims[0].v[1], 2, 1, 0);
}

TEST_F(DXFDrawTest, FacesAndMeshes) {
  const std::string face = pairs({{0, "3DFACE"},
                                  {10, "0"},
                                  {20, "0"},
                                  {30, "0"},
                                  {11, "2"},
                                  {21, "0"},
                                  {31, "0"},
                                  {12, "2"},
                                  {22, "2"},
                                  {32, "0"},
                                  {13, "2"},
                                  {23, "2"},
                                  {33, "0"}});  // a triangle
  std::string mesh = pairs({{0, "POLYLINE"}, {70, "16"}, {71, "2"}, {72, "2"}});
  for (const char* p : {"0 0", "3 0", "0 3", "3 3"})
    mesh += pairs({{0, "VERTEX"}, {10, std::string(p, 1)}, {20, std::string(p + 2, 1)}, {30, "1"}});
  mesh += pairs({{0, "SEQEND"}});
  std::string polyface = pairs({{0, "POLYLINE"}, {70, "64"}, {71, "4"}, {72, "2"}});
  for (const char* p : {"0 0", "1 0", "1 1", "0 1"})
    polyface += pairs({{0, "VERTEX"},
                       {10, std::string(p, 1)},
                       {20, std::string(p + 2, 1)},
                       {30, "5"},
                       {70, "192"}});
  polyface += pairs({{0, "VERTEX"}, {70, "128"}, {71, "1"}, {72, "2"}, {73, "3"}});
  polyface += pairs({{0, "VERTEX"}, {70, "128"}, {71, "1"}, {72, "-2"}, {73, "3"}, {74, "4"}});
  polyface += pairs({{0, "VERTEX"}, {70, "128"}, {71, "1"}, {72, "0"}, {73, "3"}});
  polyface += pairs({{0, "SEQEND"}});

  const std::vector<FbPrim> prims = draw(load(entitiesFile(face + mesh + polyface)));
  double atZ0 = 0, atZ1 = 0, atZ5 = 0;
  for (const FbPrim& p : prims) {
    ASSERT_EQ(p.kind, FbPrim::POLYGON);
    const double z = p.v[0].z;
    const double a = polygonArea(p);
    if (std::fabs(z) < 0.05)
      atZ0 += a;
    else if (std::fabs(z - 1) < 0.05)
      atZ1 += a;
    else if (std::fabs(z - 5) < 0.05)
      atZ5 += a;
    else
      ADD_FAILURE() << "polygon at z " << z;
  }
  EXPECT_NEAR(atZ0, 2.0, 0.02);        // the triangle face: half of 2 x 2
  EXPECT_NEAR(atZ1, 9.0, 0.05);        // the 2 x 2 mesh: one strip over 3 x 3
  EXPECT_NEAR(atZ5, 0.5 + 1.0, 0.02);  // a triangle, a quad; the face with a 0 index is left out
  GLint twoSide = -1;
  glGetIntegerv(GL_LIGHT_MODEL_TWO_SIDE, &twoSide);
  EXPECT_EQ(twoSide, 0);
}

TEST_F(DXFDrawTest, UnsupportedPolylineIsReportedOnce) {
  std::string text = pairs({{0, "POLYLINE"}, {70, "8"}});
  for (const char* x : {"0", "1", "2"}) text += pairs({{0, "VERTEX"}, {10, x}});
  text += pairs({{0, "SEQEND"}});
  DXF* m = load(entitiesFile(text));
  StreamCapture err(2);
  for (int frame = 0; frame < 3; ++frame) EXPECT_TRUE(draw(m).empty());
  EXPECT_EQ(err.finish(), "Polyline with flag 8 not supported\n");
}

// Layers: the default layer first, an off layer not at all, no layer colour.
TEST_F(DXFDrawTest, LayersAndInsertions) {
  std::string tables = pairs({{0, "TABLE"},
                              {2, "LAYER"},
                              {0, "LAYER"},
                              {2, "RED"},
                              {62, "1"},
                              {0, "LAYER"},
                              {2, "OFF"},
                              {62, "-3"},
                              {0, "ENDTAB"}});
  tables += pairs({{0, "TABLE"},
                   {2, "BLOCK_RECORD"},
                   {0, "BLOCK_RECORD"},
                   {2, "B"},
                   {0, "BLOCK_RECORD"},
                   {2, "SELF"},
                   {0, "ENDTAB"}});
  const std::string blocks =
      pairs({{0, "BLOCK"}, {2, "B"}, {10, "0"}}) + line(1, 2) + pairs({{0, "ENDBLK"}}) +
      pairs({{0, "BLOCK"}, {2, "SELF"}}) + line(3, 4) +
      pairs({{0, "INSERT"}, {2, "SELF"}, {10, "0"}, {20, "1"}}) + pairs({{0, "ENDBLK"}});
  const std::string entities =
      pairs({{0, "LINE"}, {8, "RED"}, {10, "7"}, {11, "8"}}) +
      pairs({{0, "LINE"}, {8, "OFF"}, {10, "9"}, {11, "10"}}) + line(-1, -2) +
      pairs({{0, "INSERT"}, {8, "RED"}, {2, "B"}, {10, "0"}, {20, "0"}, {30, "3"}}) +
      pairs({{0, "INSERT"}, {8, "RED"}, {2, "NONE"}}) +
      pairs({{0, "INSERT"}, {8, "RED"}, {2, "SELF"}});
  DXF* m = load(entitiesFile(entities, tables, blocks));
  GLint depthBefore = 0, depthAfter = 0;
  glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depthBefore);
  const std::vector<FbPrim> prims = draw(m);
  glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depthAfter);
  EXPECT_EQ(depthAfter, depthBefore);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  ASSERT_EQ(prims.size(), 4u);
  expectAt(prims[0].v[0], -1, 0, 0);  // default layer first
  expectAt(prims[1].v[0], 7, 0, 0);
  expectAt(prims[2].v[0], 1, 0, 3);  // block B at the insertion point
  expectAt(prims[3].v[0], 3, 0, 0);  // SELF once: its insertion of itself is cut
  for (const FbPrim& p : prims) EXPECT_NEAR(p.v[0].rgba[0], 0.3f, 1e-3);  // no layer colour
  EXPECT_TRUE(glIsEnabled(GL_LIGHTING));  // lines switch lighting on after them
}

// A chain of blocks nested deeper than the model-view stack: no stack error,
// the caller's matrix survives.
TEST_F(DXFDrawTest, DeepBlockNestingKeepsTheMatrixStack) {
  std::string tables = pairs({{0, "TABLE"}, {2, "BLOCK_RECORD"}});
  std::string blocks;
  const int depth = 40;
  for (int i = 0; i < depth; ++i) {
    const std::string name = "B" + std::to_string(i);
    tables += pairs({{0, "BLOCK_RECORD"}, {2, name}});
    blocks += pairs({{0, "BLOCK"}, {2, name}}) + line(0, 1);
    if (i + 1 < depth)
      blocks += pairs({{0, "INSERT"}, {2, "B" + std::to_string(i + 1)}, {10, "0.1"}});
    blocks += pairs({{0, "ENDBLK"}});
  }
  tables += pairs({{0, "ENDTAB"}});
  DXF* m = load(entitiesFile(pairs({{0, "INSERT"}, {2, "B0"}}), tables, blocks));
  glGetError();
  const std::vector<FbPrim> prims = draw(m);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  EXPECT_GE(prims.size(), 5u);
  EXPECT_LT(prims.size(), static_cast<size_t>(depth));
  GLint stackDepth = 0;
  glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &stackDepth);
  EXPECT_EQ(stackDepth, 1);
}

// A real drawing: the R12 polylines are reported once each and not drawn.
TEST_F(DXFDrawTest, RealDrawing) {
  SKIP_WITHOUT_REALDATA();
  DXF real;
  const std::string path = realDataPath("dxf/mozman__integration_tests_data_POLI-ALL210_12.DXF");
  ASSERT_EQ(real.readFrom(path.c_str()), 0);
  box.x0 = box.y0 = box.z0 = -1e4;
  box.x1 = box.y1 = box.z1 = 1e4;
  StreamCapture err(2);
  const std::vector<FbPrim> first = draw(&real);
  draw(&real);
  const std::string out = err.finish();
  size_t flag0 = 0, flag1 = 0;
  for (size_t p = 0; (p = out.find("Polyline with flag ", p)) != std::string::npos; ++p) {
    if (out.compare(p, 31, "Polyline with flag 0 not suppor") == 0) ++flag0;
    if (out.compare(p, 31, "Polyline with flag 1 not suppor") == 0) ++flag1;
  }
  EXPECT_EQ(flag0, 16u);
  EXPECT_EQ(flag1, 14u);
  ASSERT_FALSE(first.empty());  // the one 3DFACE
  for (const FbPrim& p : first) EXPECT_EQ(p.kind, FbPrim::POLYGON);
}

// The simulator's whale model draws its body, fins and details.
TEST_F(DXFDrawTest, SimulatedWhaleModel) {
  DxfModelWriter w;
  ASSERT_TRUE(w.write("whale.dxf"));
  DXF whale;
  ASSERT_EQ(whale.readFrom("whale.dxf"), 0);
  box.x0 = box.y0 = box.z0 = -10;
  box.x1 = box.y1 = box.z1 = 10;
  StreamCapture quiet(2);
  const std::vector<FbPrim> prims = draw(&whale);
  EXPECT_EQ(quiet.finish(), "");
  int polygons = 0, lines = 0;
  double maxY = -1e9, minY = 1e9;
  for (const FbPrim& p : prims) {
    if (p.kind == FbPrim::POLYGON) ++polygons;
    if (p.kind == FbPrim::LINE) ++lines;
    for (const FbVertex& v : p.v) {
      maxY = std::max(maxY, v.y);
      minY = std::min(minY, v.y);
    }
  }
  EXPECT_GE(polygons, 2 * (w.rings - 1) * w.sides);
  EXPECT_GE(lines, 360 + 2);     // two eye circles, the blowhole, the mouth
  EXPECT_NEAR(maxY, 6.0, 0.05);  // rostrum at +length / 2
  EXPECT_LT(minY, -6.0);         // flukes behind the tail stock
}

// The models the build makes for each kind, turned and scaled as the scene
// poses that kind, lie along the animal: rostrum forward at half the drawn
// length, body and flippers wider than tall (the manatee's drawing comes in
// axes of its own).
TEST_F(DXFDrawTest, ShippedModelsLieAlongTheAnimal) {
  const struct {
    int animal;
    const char* file;
    double length;  // m
  } kinds[] = {
      {ANIMAL_HUMPBACK, "Humpback-whale.dxf", 13.0}, {ANIMAL_BLUE, "blue_whale.dxf", 24.0},
      {ANIMAL_PILOT, "pilot_whale.dxf", 5.5},        {ANIMAL_BEAKED, "BeakedWhale.dxf", 6.0},
      {ANIMAL_DOLPHIN, "Dolphin.dxf", 2.5},          {ANIMAL_MANATEE, "Manatee.dxf", 3.0},
  };
  box.x0 = box.y0 = box.z0 = -40;
  box.x1 = box.y1 = box.z1 = 40;
  for (const auto& k : kinds) {
    SCOPED_TRACE(k.file);
    DXF model;
    ASSERT_EQ(model.readFrom((std::string(TAVRIX_BINARY_DIR) + "/share/tavrix3d/models/" + k.file)
                                 .c_str()),
              0);
    const BodyPose pose = bodyTransform(k.animal, 1.0f);
    double scale = 1.0, shift = 0.0;
    glTestResetState();
    GlFeedback fb(box);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    for (int i = 0; i < pose.stepCount; ++i) {
      const BodyStep& s = pose.steps[i];
      if (s.kind == BodyStep::SCALE) {
        glScalef(s.v[0], s.v[1], s.v[2]);
        scale *= s.v[1];
      } else if (s.kind == BodyStep::TRANSLATE) {
        glTranslatef(s.v[0], s.v[1], s.v[2]);
        shift += s.v[1];
      } else {
        glRotatef(s.v[0], s.v[1], s.v[2], s.v[3]);
      }
    }
    drawDxfModel(model);
    glPopMatrix();
    ASSERT_TRUE(fb.finish());
    double lo[3] = {1e9, 1e9, 1e9}, hi[3] = {-1e9, -1e9, -1e9};
    for (const FbPrim& p : fb.prims)
      for (const FbVertex& v : p.v) {
        const double c[3] = {v.x, v.y, v.z};
        for (int a = 0; a < 3; ++a) {
          lo[a] = std::min(lo[a], c[a]);
          hi[a] = std::max(hi[a], c[a]);
        }
      }
    EXPECT_NEAR(hi[1], shift + scale * k.length / 2, 0.01 * scale * k.length);  // rostrum
    EXPECT_LT(lo[1], shift - scale * k.length / 2);                             // flukes behind
    EXPECT_GT(hi[0] - lo[0], hi[2] - lo[2]);
    EXPECT_LT(hi[0] - lo[0], hi[1] - lo[1]);
    EXPECT_NEAR(hi[0] + lo[0], 0.0, 0.01 * scale * k.length);  // starboard and port alike
  }
}

// The program's own path: the start-up reads the humpback's model file and
// the scene of a frame draws it at the animal with its own painter.
TEST_F(DXFDrawTest, ProgramFrameDrawsTheBodyModel) {
  std::string vec = "Vers2 0.5\nNRecords 150\nX \tY \tZ \tFx \tFy \tFz \tDx \tDy \tDz \tDacc \tNacc\n";
  for (int i = 0; i < 150; ++i)
    vec += "0 \t" + std::to_string(0.5 * i) + " \t-10 \t0 \t1 \t0 \t0 \t0 \t1 \t0.01 \t0\n";
  writeFile("t.vec", vec + "End\n");
  DxfModelWriter w;
  ASSERT_TRUE(w.write("Humpback-whale.dxf"));
  SessionSettings gui;
  ViewSettings view;
  Scene scene;
  StreamCapture startErr(2);
  Session* wp = startWithConfig(&gui, "vec_file t.vec\nend\n");
  startErr.finish();
  ASSERT_NE(wp->animalModel, nullptr);

  struct Counts {
    int polygons = 0, lines = 0;
  };
  auto frame = [&](bool showAnimal) {
    view.showAnimal = showAnimal;
    view.viewScale = 1.0f;
    glTestResetState();
    GlFeedback fb(box, 1 << 24);
    scene.draw(*wp, view);
    EXPECT_TRUE(fb.finish());
    Counts c;
    c.polygons = fb.count(FbPrim::POLYGON);
    c.lines = fb.count(FbPrim::LINE);
    return c;
  };
  const Counts without = frame(false);
  const Counts with = frame(true);
  EXPECT_GE(with.polygons - without.polygons, 2 * (w.rings - 1) * w.sides);  // body mesh, fins
  EXPECT_GE(with.lines - without.lines, 360 + 2);  // eyes, blowhole, mouth, lips
}

}  // namespace

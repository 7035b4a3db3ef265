// What the fixes' drawing sends to OpenGL (feedback mode on the test window):
// a green cube per fix, a magenta one inside the current fix, the joining line
// at the surface, and lighting left off.
#include "FixesDraw.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>

#include "Fixes.h"
#include "GlFeedback.h"
#include "GlTestEnv.h"
#include "SessionSettings.h"

namespace {

class FixesDrawTest : public testing::Test {
 protected:
  void SetUp() override {
    if (!glTestWindow()) GTEST_SKIP() << "no display";
    glTestResetState();
    fixes.fixCount = 3;
    fixes.fixEast = new double[4]{0.0, 20.0, 40.0, 0.0};   // m
    fixes.fixNorth = new double[4]{0.0, 10.0, -5.0, 0.0};  // m
    fixes.fixSample = new int[4]{0, 10, 20, 0};
  }
  bool isColour(const FbVertex& v, float r, float g, float b) const {
    return std::fabs(v.rgba[0] - r) < 1e-3 && std::fabs(v.rgba[1] - g) < 1e-3 &&
           std::fabs(v.rgba[2] - b) < 1e-3;
  }
  SessionSettings gui;
  Fixes fixes{&gui.record};
};

TEST_F(FixesDrawTest, CubesLineAndTheCurrentFix) {
  WorldBox box;
  box.x0 = box.y0 = box.z0 = -100.0;
  box.x1 = box.y1 = box.z1 = 100.0;
  for (int current : {1, -1}) {
    SCOPED_TRACE(current);
    glTestResetState();
    GlFeedback fb(box);
    drawFixes(fixes, current);
    ASSERT_TRUE(fb.finish());

    // Surface areas (m^2) by colour, whatever the faces are split into.
    double green = 0, magenta = 0;
    for (const FbPrim& p : fb.prims) {
      if (p.kind != FbPrim::POLYGON || p.v.size() < 3) continue;
      double area = 0;
      for (std::size_t k = 1; k + 1 < p.v.size(); ++k) {
        const double a[3] = {p.v[k].x - p.v[0].x, p.v[k].y - p.v[0].y, p.v[k].z - p.v[0].z};
        const double b[3] = {p.v[k + 1].x - p.v[0].x, p.v[k + 1].y - p.v[0].y,
                             p.v[k + 1].z - p.v[0].z};
        const double c[3] = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2],
                             a[0] * b[1] - a[1] * b[0]};
        area += 0.5 * std::sqrt(c[0] * c[0] + c[1] * c[1] + c[2] * c[2]);
      }
      for (const FbVertex& v : p.v) {
        if (isColour(v, 1, 0, 1)) {
          // Around fix 1 at (20, 10, 6), within the 4 m cube.
          EXPECT_LE(std::fabs(v.x - 20.0), 2.0 + 1e-3);
          EXPECT_LE(std::fabs(v.y - 10.0), 2.0 + 1e-3);
          EXPECT_LE(std::fabs(v.z - 6.0), 2.0 + 1e-3);
        } else {
          EXPECT_LE(std::fabs(v.z - 6.0), 4.25 + 1e-3);  // 8.5 m cubes at z 6
        }
      }
      if (isColour(p.v[0], 0, 1, 0)) green += area;
      if (isColour(p.v[0], 1, 0, 1)) magenta += area;
    }
    EXPECT_NEAR(green, 3 * 6 * 8.5 * 8.5, 1e-2);
    EXPECT_NEAR(magenta, current == 1 ? 6 * 4.0 * 4.0 : 0.0, 1e-2);

    // The line through the fixes at the surface, in fix order.
    std::vector<FbVertex> line = fb.vertices(FbPrim::LINE);
    ASSERT_EQ(line.size(), 4u);  // two segments
    EXPECT_TRUE(isColour(line[0], 1.0f, 0.5f, 0.5f));
    EXPECT_NEAR(line[0].x, 0.0, 1e-3);
    EXPECT_NEAR(line[1].x, 20.0, 1e-3);
    EXPECT_NEAR(line[1].y, 10.0, 1e-3);
    EXPECT_NEAR(line[3].x, 40.0, 1e-3);
    EXPECT_NEAR(line[3].y, -5.0, 1e-3);
    for (const FbVertex& v : line) EXPECT_NEAR(v.z, 0.0, 1e-3);
  }
}

TEST_F(FixesDrawTest, LeavesLightingOff) {
  glEnable(GL_LIGHTING);
  drawFixes(fixes, 0);
  EXPECT_FALSE(glIsEnabled(GL_LIGHTING));
  fixes.fixCount = 0;  // no fixes: nothing drawn, lighting still off
  glEnable(GL_LIGHTING);
  drawFixes(fixes, -1);
  EXPECT_FALSE(glIsEnabled(GL_LIGHTING));
}

}  // namespace

// The scene's backdrops on the test window: the grid texture and where its
// lines fall, the chart image laid north up on its edges, the vessel track
// and the vessel, a missing chart ending the process, and the scene drawing
// all three at their levels.
#include <GL/gl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "ChartWriter.h"
#include "Fixes.h"
#include "GlFeedback.h"
#include "GlTestEnv.h"
#include "Grid.h"
#include "Map.h"
#include "Scene.h"
#include "SceneFixture.h"
#include "Session.h"
#include "SessionSettings.h"
#include "ShipTrack.h"
#include "TempDirTest.h"
#include "Track.h"
#include "ViewSettings.h"

namespace {

constexpr int kW = 720;  // test window, pixels
constexpr int kH = 480;

class BackdropsTest : public TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    if (!glTestWindow(kW, kH)) GTEST_SKIP() << "no display";
    glTestResetState();
  }
  // Clears the back buffer and sets an orthographic view of x0 ... x1,
  // y0 ... y1 (m) over the whole window, identity model-view.
  void orthoView(double x0, double x1, double y0, double y1) {
    box_[0] = x0;
    box_[1] = x1;
    box_[2] = y0;
    box_[3] = y1;
    glViewport(0, 0, kW, kH);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(x0, x1, y0, y1, -1000.0, 1000.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
  }
  // Reads the drawn picture back (call after drawing).
  void readBack() {
    glFinish();
    rgb_.assign(kW * kH * 3, 0);
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, kW, kH, GL_RGB, GL_UNSIGNED_BYTE, rgb_.data());
  }
  // The picture's colour at the point (x, y) of the orthographic view.
  const unsigned char* pixelAt(double x, double y) const {
    const int px = static_cast<int>((x - box_[0]) / (box_[1] - box_[0]) * kW);
    const int py = static_cast<int>((y - box_[2]) / (box_[3] - box_[2]) * kH);
    EXPECT_TRUE(px >= 0 && px < kW && py >= 0 && py < kH) << x << " " << y;
    return &rgb_[((py < 0 ? 0 : py >= kH ? kH - 1 : py) * kW + (px < 0 ? 0 : px >= kW ? kW - 1 : px)) * 3];
  }
  static bool near(const unsigned char* p, int r, int g, int b, int tol = 6) {
    return std::abs(p[0] - r) <= tol && std::abs(p[1] - g) <= tol && std::abs(p[2] - b) <= tol;
  }
  // Loads the vessel file of n rows: row j at 0.5 + j * 0.0001 days, all at
  // latitude lat and longitude lon (degrees).
  void writeVessel(int n, double lat, double lon) {
    std::string s = std::to_string(n) + "\nTIME LAT LON\n";
    char row[96];
    for (int j = 0; j < n; ++j) {
      std::snprintf(row, sizeof row, "%.5f %.6f %.6f\n", 0.5 + j * 0.0001, lat, lon);
      s += row;
    }
    writeFile("Vessel_244c.txt", s);
  }

  double box_[4] = {0, 1, 0, 1};
  std::vector<unsigned char> rgb_;
};

bool isColour(const FbVertex& v, float r, float g, float b) {
  return std::fabs(v.rgba[0] - r) < 2e-3 && std::fabs(v.rgba[1] - g) < 2e-3 &&
         std::fabs(v.rgba[2] - b) < 2e-3;
}

}  // namespace

TEST_F(BackdropsTest, GridTextureAndShift) {
  unsigned char image[Grid::kTexels * Grid::kTexels * 3];
  Grid::fillImage(image);
  struct Texel {
    int row, col, r, g, b;
  };
  const Texel texels[] = {{0, 0, 220, 220, 220},   {50, 2, 220, 220, 220}, {2, 50, 220, 220, 220},
                          {127, 4, 220, 220, 220}, {32, 50, 100, 255, 255}, {50, 64, 100, 255, 255},
                          {96, 96, 100, 255, 255}, {32, 3, 220, 220, 220},  {50, 50, 255, 255, 255},
                          {127, 127, 255, 255, 255}, {5, 5, 255, 255, 255}, {31, 33, 255, 255, 255}};
  for (const Texel& t : texels) {
    const unsigned char* p = image + (t.row * Grid::kTexels + t.col) * 3;
    EXPECT_TRUE(p[0] == t.r && p[1] == t.g && p[2] == t.b)
        << t.row << "," << t.col << ": " << +p[0] << " " << +p[1] << " " << +p[2];
  }

  // The plane moves back by the animal's position modulo 100.04 m.
  const float shifts[][2] = {{250.0f, 49.92f}, {-250.0f, -49.92f}, {0.0f, 0.0f},
                             {99.0f, 99.0f},   {100.05f, 0.01f},   {1.0e6f, 0.16f}};
  for (const auto& s : shifts) EXPECT_NEAR(Grid::shift(s[0]), s[1], 2e-3) << s[0];

  // The uploaded texture is that image, mipmapped and repeating, magnified
  // nearest, and the unit left modulating (the environment belongs to the
  // texture unit, not to the texture: set it otherwise first).
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
  Grid grid;
  GLint env = 0;
  glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &env);
  EXPECT_EQ(env, GL_MODULATE);
  EXPECT_NE(grid.textures[0], grid.textures[1]);
  glBindTexture(GL_TEXTURE_2D, grid.textures[0]);
  std::vector<unsigned char> got(sizeof image);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glGetTexImage(GL_TEXTURE_2D, 0, GL_RGB, GL_UNSIGNED_BYTE, got.data());
  EXPECT_EQ(std::vector<unsigned char>(image, image + sizeof image), got);
  GLint width1 = 0, minFilter = 0, magFilter = 0, wrapS = 0, wrapT = 0;
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 1, GL_TEXTURE_WIDTH, &width1);
  glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &minFilter);
  glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &magFilter);
  glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &wrapS);
  glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, &wrapT);
  EXPECT_EQ(width1, 64);
  EXPECT_EQ(minFilter, GL_LINEAR_MIPMAP_LINEAR);
  EXPECT_EQ(magFilter, GL_NEAREST);
  EXPECT_EQ(wrapS, GL_REPEAT);
  EXPECT_EQ(wrapT, GL_REPEAT);
  glBindTexture(GL_TEXTURE_2D, 0);
  EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
}

// The grid's picture seen from above: yellow, its lines where the texture
// puts them, shifted with the animal.
TEST_F(BackdropsTest, GridLinesInThePicture) {
  Grid grid;
  // Texture column k covers x in [start + k w, start + (k + 1) w] with the
  // repeat L = 10000 / 100.04 m, w = L / 128 and the repeat nearest the
  // animal starting at start = -5000 + 50 L (m, before the shift).
  const double L = 10000.0 / 100.04, w = L / 128.0, start = -5000.0 + 50.0 * L;
  auto texelCentre = [&](int k) { return start + (k + 0.5) * w; };
  struct Case {
    float x, y;  // the animal, world m
  };
  for (const Case& c : {Case{0.0f, 0.0f}, Case{250.0f, -250.0f}}) {
    SCOPED_TRACE(c.x);
    glTestResetState();
    const double dx = Grid::shift(c.x), dy = Grid::shift(c.y);
    // The view moves with the plane: the repeat nearest the animal in sight.
    orthoView(-dx - 60.0, -dx + 60.0, -dy - 40.0, -dy + 40.0);
    grid.draw(c.x, c.y, -30.0f);
    EXPECT_FALSE(glIsEnabled(GL_LIGHTING));
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    readBack();
    auto at = [&](int kx, int ky) { return pixelAt(texelCentre(kx) - dx, texelCentre(ky) - dy); };
    // Texel colours tinted by the yellow (1, 1, 0): white -> (255, 255, 0).
    EXPECT_TRUE(near(at(16, 16), 255, 255, 0));
    EXPECT_TRUE(near(at(32, 16), 100, 255, 0));  // line along column 32
    EXPECT_TRUE(near(at(16, 32), 100, 255, 0));  // line along row 32
    EXPECT_TRUE(near(at(2, 16), 220, 220, 0));   // grey border
    EXPECT_TRUE(near(at(16, 2), 220, 220, 0));
    EXPECT_TRUE(near(at(31, 16), 255, 255, 0));
  }
}

// A full chart with the fix origin at its north-west corner spans x 0 ...
// 102400 and y -51200 ... 0, first file row along the northern edge.
TEST_F(BackdropsTest, ChartLiesNorthUpOnItsEdges) {
  ChartWriter writer;
  ASSERT_TRUE(writer.write("chart_utm2048x1024.raw"));
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
  StreamCapture err(2);
  Map map(2847960.31, 453466.63);
  const std::string text = err.finish();
  EXPECT_NE(text.find("\n Done loading Map\n\n\nMAP L R B T 0 102400 -51200 0\n"),
            std::string::npos)
      << text;
  EXPECT_FLOAT_EQ(map.left, 0.0f);
  EXPECT_FLOAT_EQ(map.right, 102400.0f);
  EXPECT_FLOAT_EQ(map.bottom, -51200.0f);
  EXPECT_FLOAT_EQ(map.top, 0.0f);

  // One 2048 x 1024 level holding the file's bytes unchanged: repeating,
  // nearest when magnified, linear without mipmaps when minified; the unit
  // left replacing (the chart's own colours).
  GLint env = 0;
  glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &env);
  EXPECT_EQ(env, GL_REPLACE);
  EXPECT_NE(map.textures[0], map.textures[1]);
  glBindTexture(GL_TEXTURE_2D, map.textures[0]);
  GLint width = 0, height = 0, width1 = 0, minFilter = 0, magFilter = 0, wrapS = 0, wrapT = 0;
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 1, GL_TEXTURE_WIDTH, &width1);
  glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &minFilter);
  glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &magFilter);
  glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &wrapS);
  glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, &wrapT);
  EXPECT_EQ(width, 2048);
  EXPECT_EQ(height, 1024);
  EXPECT_EQ(width1, 0);
  EXPECT_EQ(minFilter, GL_LINEAR);
  EXPECT_EQ(magFilter, GL_NEAREST);
  EXPECT_EQ(wrapS, GL_REPEAT);
  EXPECT_EQ(wrapT, GL_REPEAT);
  std::vector<unsigned char> texels(3L * 2048 * 1024);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glGetTexImage(GL_TEXTURE_2D, 0, GL_RGB, GL_UNSIGNED_BYTE, texels.data());
  const std::string file = readFile("chart_utm2048x1024.raw");
  EXPECT_TRUE(texels == std::vector<unsigned char>(file.begin(), file.end()));
  glBindTexture(GL_TEXTURE_2D, 0);

  // Seen from above, a little beyond every edge: each quadrant's colour where
  // it must be, nothing outside.
  orthoView(-6400.0, 108800.0, -54400.0, 3200.0);
  glEnable(GL_LIGHTING);  // the chart is drawn unlit whatever the caller had
  glColor3f(0.0f, 0.0f, 1.0f);
  map.Draw();
  EXPECT_FALSE(glIsEnabled(GL_LIGHTING));
  EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
  readBack();
  struct Probe {
    double x, y;  // m
    int row, col; // chart pixel there
  };
  const Probe probes[] = {{25600, -12800, 256, 512},  {76800, -12800, 256, 1536},
                          {25600, -38400, 768, 512},  {76800, -38400, 768, 1536},
                          {1000, -1000, 20, 20},      {101400, -50200, 1004, 2028}};
  for (const Probe& p : probes) {
    unsigned char want[3];
    ChartWriter::pixel(p.row, p.col, want);
    const unsigned char* got = pixelAt(p.x, p.y);
    EXPECT_TRUE(near(got, want[0], want[1], want[2], 8))
        << p.x << " " << p.y << ": " << +got[0] << " " << +got[1] << " " << +got[2];
  }
  for (const auto& out : {std::pair<double, double>{-3000, -20000}, {105000, -20000},
                          {50000, 1600}, {50000, -53000}})
    EXPECT_TRUE(near(pixelAt(out.first, out.second), 0, 0, 0, 0)) << out.first << " " << out.second;
}

// A missing chart ends the process with status 1 before any OpenGL call, so
// this needs no window. The child runs the test program anew (threadsafe
// style) rather than forking a process that may hold an X connection and
// the GL driver's threads. The child makes its own fresh folder and ends
// without its TearDown: it removes that (empty) folder itself first, which
// also leaves no chart file to find.
using ChartDeathTest = TempDirTest;

TEST_F(ChartDeathTest, MissingChartEndsTheProcessWithStatusOne) {
  const std::string style = GTEST_FLAG_GET(death_test_style);
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        if (rmdir(dir_.c_str()) != 0) std::perror(dir_.c_str());
        Map map(0.0, 0.0);
      },
      testing::ExitedWithCode(1), "chart_utm2048x1024\\.raw not open\n");
  GTEST_FLAG_SET(death_test_style, style);
}

// The vessel track: a line through every tenth kept row at the surface, and
// the vessel as a lit sphere of 100 m at its row for the clock time.
TEST_F(BackdropsTest, VesselTrackAndVessel) {
  // 300 rows, 30 kept at 0.5 + k * 0.001 days; row j at 0.01 + j * 0.0001
  // degrees north and 0.002 east, the animal at (0, 0).
  std::string s = "300\nTIME LAT LON\n";
  char row[96];
  for (int j = 0; j < 300; ++j) {
    std::snprintf(row, sizeof row, "%.5f %.6f %.6f\n", 0.5 + j * 0.0001, 0.01 + j * 0.0001, 0.002);
    s += row;
  }
  writeFile("Vessel_244c.txt", s);
  StreamCapture err(2);
  ShipTrack ship;
  const std::string text = err.finish();
  EXPECT_NE(text.find("Ship Track Loaded 0.001\n"), std::string::npos) << text;
  ASSERT_EQ(ship.keptRows, 30);

  WorldBox box;
  box.x0 = box.y0 = -5000.0;
  box.x1 = box.y1 = 5000.0;
  box.z0 = -200.0;
  box.z1 = 200.0;
  const double m = 111111.11;  // m per degree
  struct Case {
    double hours;
    int row;  // kept row of the vessel, -1: none
  };
  // 12.5 h = 0.52083 days: kept row 20; 12.0 h: kept row 0 (none).
  for (const Case& c : {Case{12.5, 20}, Case{12.0, -1}, Case{24.0 * 0.5295, -1}}) {
    SCOPED_TRACE(c.hours);
    glTestResetState();
    GlFeedback fb(box);
    float sx = -1.0f, sy = -1.0f;
    const bool shown = ship.draw(0.0, 0.0, c.hours, sx, sy);
    ASSERT_TRUE(fb.finish());
    EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
    // The line: kept rows 0, 10, 20 (file rows 0, 100, 200).
    std::vector<FbVertex> line = fb.vertices(FbPrim::LINE);
    ASSERT_EQ(fb.count(FbPrim::LINE), 2);
    for (int s2 = 0; s2 < 2; ++s2) {
      for (int e = 0; e < 2; ++e) {
        const FbVertex& v = line[2 * s2 + e];
        EXPECT_NEAR(v.x, 0.002 * m, 0.05);
        EXPECT_NEAR(v.y, (0.01 + (s2 + e) * 100 * 0.0001) * m, 0.05);
        EXPECT_NEAR(v.z, 0.0, 1e-3);
        EXPECT_TRUE(isColour(v, 0.2f, 0.0f, 0.5f));
      }
    }
    EXPECT_EQ(shown, c.row >= 0);
    if (c.row < 0) {
      EXPECT_EQ(fb.count(FbPrim::POLYGON), 0);
      EXPECT_EQ(sx, -1.0f);
      EXPECT_EQ(sy, -1.0f);
      continue;
    }
    const double ex = 0.002 * m, ey = (0.01 + c.row * 10 * 0.0001) * m;
    EXPECT_NEAR(sx, ex, 0.05);
    EXPECT_NEAR(sy, ey, 0.05);
    ASSERT_GT(fb.count(FbPrim::POLYGON), 100);
    for (const FbVertex& v : fb.vertices(FbPrim::POLYGON)) {
      const double r = std::sqrt((v.x - ex) * (v.x - ex) + (v.y - ey) * (v.y - ey) + v.z * v.z);
      EXPECT_NEAR(r, 100.0, 0.5);
    }
  }
}

TEST_F(BackdropsTest, MissingVesselFileDrawsNothing) {
  StreamCapture err(2);
  ShipTrack ship;
  EXPECT_EQ(err.finish(),
            "FAILURE to open Vessel_244c.txt\nVessel_244c.txt: No such file or directory\n");
  WorldBox box;
  box.x0 = box.y0 = box.z0 = -1e5;
  box.x1 = box.y1 = box.z1 = 1e5;
  GlFeedback fb(box);
  float sx = 7.0f, sy = 8.0f;
  EXPECT_FALSE(ship.draw(27.0, -82.0, 12.0, sx, sy));
  ASSERT_TRUE(fb.finish());
  EXPECT_TRUE(glIsEnabled(GL_LIGHTING));  // switched on even with no rows
  EXPECT_TRUE(fb.prims.empty());
  EXPECT_EQ(sx, 7.0f);
  EXPECT_EQ(sy, 8.0f);
}

// The whole scene with all three backdrops: the grid at the deepest level
// and the chart 1 m below it, both placed by the animal's position; the
// vessel at the surface above the animal.
TEST_F(BackdropsTest, SceneDrawsTheBackdropsAtTheirLevels) {
  ChartWriter writer;
  ASSERT_TRUE(writer.write("chart_utm2048x1024.raw"));
  // Vessel rows at 0.5 + j * 0.0001 days, 0.0055 degrees north, 0.002 east.
  writeVessel(100, 0.0055, 0.002);

  SessionSettings gui;
  ViewSettings view;
  auto wp = std::make_unique<Session>(&gui);
  Scene scene;
  wp->data.track = new Track(&gui.record, &gui.track, 0);
  const int n = 1000;
  makeStraightTrack(*wp->data.track, n, 1.0f, -10.0f);  // sample i at (0, i, -10)
  wp->data.nSamples = n;
  wp->playback.cursor = 500;                  // the animal at (0, 500, -10)
  gui.track.dataState = DATA_TRACK;
  gui.record.sampleRate = 2.0f;
  gui.record.secPerSample = 0.5f;
  gui.record.tagOnHours = 12.0f;            // clock 12.0694 h = 0.50289 days: kept row 2
  gui.track.bottomZ = -50.0f;              // the grid 40 m below the animal
  view.showGrid = true;
  gui.contents.hasMap = true;
  wp->scene.hasShipTrack = true;

  struct Case {
    const char* what;
    double originN, originE;  // fix origin
  };
  // Metric origin at the chart's corner: the chart from x = 0 east and y = 0
  // south, less the animal's position. Origin (0, 0): the vessel 0.001
  // degrees north of the animal (which is at 500 m / 111111.11 m north).
  for (const Case& c : {Case{"metric origin", 2847960.31, 453466.63}, Case{"origin 0 0", 0.0, 0.0}}) {
    SCOPED_TRACE(c.what);
    wp->georef.fixes()->originNorth = c.originN;
    wp->georef.fixes()->originEast = c.originE;
    delete scene.shipTrack;
    scene.shipTrack = nullptr;
    scene.makeDisplayObjects(*wp);
    ASSERT_NE(scene.shipTrack, nullptr);
    glTestResetState();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    StreamCapture err(2);
    scene.setLighting(*wp);
    err.finish();
    ASSERT_NE(scene.grid, nullptr);
    ASSERT_NE(scene.chartMap, nullptr);

    WorldBox box;
    box.x0 = box.y0 = -200000.0;
    box.x1 = box.y1 = 200000.0;
    box.z0 = -300.0;
    box.z1 = 300.0;
    GlFeedback fb(box);
    scene.draw(*wp, view);
    ASSERT_TRUE(fb.finish());

    double gridMin[2] = {1e9, 1e9}, gridMax[2] = {-1e9, -1e9};
    double chartMin[2] = {1e9, 1e9}, chartMax[2] = {-1e9, -1e9};
    int gridVertices = 0, chartVertices = 0, shipVertices = 0;
    double shipX = 0, shipY = 0, shipZ = 0;
    for (const FbVertex& v : fb.vertices(FbPrim::POLYGON)) {
      double* lo = nullptr;
      double* hi = nullptr;
      if (std::fabs(v.z + 40.0) < 0.05 && isColour(v, 1, 1, 0)) {
        lo = gridMin, hi = gridMax, ++gridVertices;
      } else if (std::fabs(v.z + 41.0) < 0.05 && isColour(v, 1, 1, 1)) {
        lo = chartMin, hi = chartMax, ++chartVertices;
      } else if (v.x > 100.0) {
        // East of the track ribbon and the animal's marks: the vessel.
        shipX += v.x, shipY += v.y, shipZ += v.z, ++shipVertices;
      }
      if (lo == nullptr) continue;
      lo[0] = std::min(lo[0], v.x), lo[1] = std::min(lo[1], v.y);
      hi[0] = std::max(hi[0], v.x), hi[1] = std::max(hi[1], v.y);
    }
    // The animal at y = 500: the plane moves back by 500 - 4 * 100.04 m.
    ASSERT_GT(gridVertices, 0);
    const double gdy = 500.0 - 4 * 100.04;
    EXPECT_NEAR(gridMin[0], -5000.0, 0.1);
    EXPECT_NEAR(gridMax[0], 5000.0, 0.1);
    EXPECT_NEAR(gridMin[1], -5000.0 - gdy, 0.1);
    EXPECT_NEAR(gridMax[1], 5000.0 - gdy, 0.1);
    if (c.originN != 0.0) {
      // The chart, less the animal's position.
      ASSERT_GT(chartVertices, 0);
      EXPECT_NEAR(chartMin[0], 0.0, 0.5);
      EXPECT_NEAR(chartMax[0], 102400.0, 0.5);
      EXPECT_NEAR(chartMin[1], -51200.0 - 500.0, 0.5);
      EXPECT_NEAR(chartMax[1], 0.0 - 500.0, 0.5);
      // The vessel's latitude read against a metric origin: far off the view.
      EXPECT_EQ(shipVertices, 0);
    } else {
      // A geographic origin puts the chart 453 km east: out of the view.
      EXPECT_EQ(chartVertices, 0);
      // Sphere centre: 0.002 degrees east and (0.0055 - 500 / 111111.11)
      // degrees north of the animal, at the surface 10 m above it.
      ASSERT_GT(shipVertices, 100);
      EXPECT_NEAR(shipX / shipVertices, 0.002 * 111111.11, 2.0);
      EXPECT_NEAR(shipY / shipVertices, 0.0055 * 111111.11 - 500.0, 2.0);
      EXPECT_NEAR(shipZ / shipVertices, 10.0, 2.0);
    }
  }
}

// The main window under a real X server (Xvfb): creation, the projection
// before and after the first reshape, the zoom, the idle callback and the
// window wrappers. The event loop is pumped by hand instead of entered.
#include <GL/freeglut.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstring>

#include "AppState.h"
#include "GLUTWindow.h"
#include "GlTestEnv.h"
#include "MainWindowEnv.h"
#include "Session.h"
#include "SessionSettings.h"
#include "appMain.h"
#include "appRules.h"
#include "overlayCodes.h"

namespace {

// 4x4 matrices in rows, for building the expected projection by hand.
struct Mat4 {
  double m[4][4] = {};
};

Mat4 identity() {
  Mat4 r;
  for (int i = 0; i < 4; ++i) r.m[i][i] = 1.0;
  return r;
}

Mat4 operator*(const Mat4& a, const Mat4& b) {
  Mat4 r;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j)
      for (int k = 0; k < 4; ++k) r.m[i][j] += a.m[i][k] * b.m[k][j];
  return r;
}

Mat4 frustum(double l, double r, double b, double t, double n, double f) {
  Mat4 p;
  p.m[0][0] = 2 * n / (r - l);
  p.m[0][2] = (r + l) / (r - l);
  p.m[1][1] = 2 * n / (t - b);
  p.m[1][2] = (t + b) / (t - b);
  p.m[2][2] = -(f + n) / (f - n);
  p.m[2][3] = -2 * f * n / (f - n);
  p.m[3][2] = -1;
  return p;
}

Mat4 uniformScale(double s) {
  Mat4 r = identity();
  for (int i = 0; i < 3; ++i) r.m[i][i] = s;
  return r;
}

Mat4 translateZ(double z) {
  Mat4 r = identity();
  r.m[2][3] = z;
  return r;
}

// The view projection: frustum +-100 by +-halfHeight, near 230, far 5000, then
// scale 1.5, move -300 along z, scale by zoom.
Mat4 expectedProjection(double halfHeight, double zoom) {
  return frustum(-100, 100, -halfHeight, halfHeight, 230, 5000) * uniformScale(1.5) *
         translateZ(-300) * uniformScale(zoom);
}

void expectProjection(const Mat4& want) {
  GLfloat got[16];
  glGetFloatv(GL_PROJECTION_MATRIX, got);
  for (int row = 0; row < 4; ++row)
    for (int col = 0; col < 4; ++col) {
      const double w = want.m[row][col];
      EXPECT_NEAR(got[col * 4 + row], w, 1e-5 * (1 + std::fabs(w))) << row << "," << col;
    }
}

class MainWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The one initialisation of the windowing library of the test program
    // (same display mode as the program's).
    ASSERT_TRUE(glTestWindow()) << "no display: run under Xvfb";
    openDefaultMainWindow();
    countReshapes();
  }

  void TearDown() override { releaseAppState(); }

  // Pumps until the window has reported its size, for at most about 2 s.
  void waitForFirstReshape() {
    for (int i = 0; i < 1000 && reshapeCount == 0; ++i) pump(1);
    ASSERT_GT(reshapeCount, 0) << "no reshape arrived";
    pump(5);
  }
};

}  // namespace

TEST_F(MainWindowTest, OpensAt720By480WithTitleAndWhiteBackground) {
  waitForFirstReshape();
  EXPECT_STREQ(app.mainWindow->title, "Tavrix3D Ardan Velkor");
  EXPECT_STREQ(app.mainWindow->title2, "Tavrix3D Ardan Velkor");
  EXPECT_NE(app.mainWindow->title, app.mainWindow->title2);
  glutSetWindow(app.mainWindow->windowId);
  EXPECT_EQ(glutGet(GLUT_WINDOW_WIDTH), 720);
  EXPECT_EQ(glutGet(GLUT_WINDOW_HEIGHT), 480);
  EXPECT_EQ(app.window.width, 720);
  EXPECT_EQ(app.window.height, 480);

  // One drawn view: the scene is empty, so the back buffer holds the clear colour.
  draw(DRAW_FULL);
  GLubyte px[4] = {};
  glReadBuffer(GL_BACK);
  glReadPixels(360, 240, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, px);
  EXPECT_EQ(px[0], 255);
  EXPECT_EQ(px[1], 255);
  EXPECT_EQ(px[2], 255);
}

// The window takes what it shows of the data set when it opens: the markers
// of a data set that has them are shown from the first frame.
TEST_F(MainWindowTest, OpeningShowsTheMarkersOfADataSetThatHasThem) {
  EXPECT_FALSE(app.view.showMarkers) << "the default session has no markers";
  releaseAppState();
  resetAppState();
  app.settings->contents.hasMarkers = true;
  app.session = new Session(app.settings);
  openMainWindow();
  EXPECT_TRUE(app.view.showMarkers);
}

TEST_F(MainWindowTest, FirstReshapeReplacesTheStartupProjection) {
  glutSetWindow(app.mainWindow->windowId);
  expectProjection(expectedProjection(75.0, 1.0));  // before the window is shown
  waitForFirstReshape();
  glutSetWindow(app.mainWindow->windowId);
  expectProjection(expectedProjection(100.0 * 480.0 / 720.0, 1.0));  // +-66.67
}

TEST_F(MainWindowTest, ChangeScaleMultipliesTheZoomAndRebuildsTheProjection) {
  waitForFirstReshape();
  glutSetWindow(app.mainWindow->windowId);
  changeScale(1.2f);
  EXPECT_FLOAT_EQ(app.view.viewScale, 1.2f);  // the zoom the scene draws with
  expectProjection(expectedProjection(100.0 * 480.0 / 720.0, 1.2));

  // A reshape keeps the zoom and follows the new aspect.
  aspect(800, 400);
  EXPECT_FLOAT_EQ(app.window.aspect, 0.5f);
  expectProjection(expectedProjection(50.0, 1.2));
}

// Zooming far out stops at the smallest zoom, from which zooming in returns.
TEST_F(MainWindowTest, ZoomOutStopsWhereZoomInCanReturn) {
  waitForFirstReshape();
  glutSetWindow(app.mainWindow->windowId);
  for (int i = 0; i < 600; ++i) changeScale(0.83f);
  EXPECT_FLOAT_EQ(app.view.viewScale, kMinViewScale);
  expectProjection(expectedProjection(100.0 * 480.0 / 720.0, kMinViewScale));
  for (int i = 0; i < 51; ++i) changeScale(1.2f);
  EXPECT_GT(app.view.viewScale, 1.0f);
}

TEST_F(MainWindowTest, HeldZoomControlScalesTheViewEveryFrameUntilReleased) {
  waitForFirstReshape();
  glutSetWindow(app.mainWindow->windowId);
  app.hold.control = OVERLAY_ZOOM;
  app.hold.zoom = 1.0f;
  app.hold.buttonHeld = true;
  redraw();
  redraw();
  EXPECT_NEAR(app.view.viewScale, 1.06f * 1.06f, 1e-5);
  app.hold.buttonHeld = false;  // button released
  redraw();
  EXPECT_NEAR(app.view.viewScale, 1.06f * 1.06f, 1e-5);
  app.hold.control = OVERLAY_NONE;
}

TEST_F(MainWindowTest, IdleMakesTheMainWindowCurrent) {
  waitForFirstReshape();
  const int other = glutCreateWindow("other");
  ASSERT_EQ(glutGetWindow(), other);
  myGlutIdle();
  EXPECT_EQ(glutGetWindow(), app.mainWindow->windowId);
  glutDestroyWindow(other);
}

TEST_F(MainWindowTest, WrapperCallsRestoreTheCurrentWindow) {
  const int other = glutCreateWindow("other");
  ASSERT_EQ(glutGetWindow(), other);
  app.mainWindow->glutPositionWindow(30, 40);
  app.mainWindow->glutReshapeWindow(640, 400);
  app.mainWindow->glutDisplayFunc(redraw);
  EXPECT_EQ(glutGetWindow(), other);
  EXPECT_EQ(app.mainWindow->x, 30);
  EXPECT_EQ(app.mainWindow->w, 640);
  EXPECT_EQ(app.mainWindow->h, 400);
  glutDestroyWindow(other);
  for (int i = 0; i < 1000 && app.window.width != 640; ++i) pump(1);
  EXPECT_EQ(app.window.width, 640);
  EXPECT_EQ(app.window.height, 400);
}

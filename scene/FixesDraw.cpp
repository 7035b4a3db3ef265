// Drawing of the position fixes in the three-dimensional scene.
//
// Called with the model-view matrix already in the world frame of the track
// (x east, y north, z up, metres).
#include "FixesDraw.h"

#include <GL/freeglut.h>
#include <GL/gl.h>

#include "Fixes.h"

namespace {
constexpr float kFixCubeHeight = 6.0f;   // m above the surface where the cubes sit
constexpr float kFixCubeEdge = 8.5f;     // m, edge of every fix cube
constexpr float kCurrentCubeEdge = 4.0f; // m, edge of the cube marking the current fix
}  // namespace

void drawFixes(const Fixes& fixes, int current) {
  const int fixCount = fixes.fixCount;
  const double* fixEast = fixes.fixEast;
  const double* fixNorth = fixes.fixNorth;
  for (int i = 0; i < fixCount; ++i) {
    glColor3f(0.0f, 1.0f, 0.0f);
    glPushMatrix();
    glTranslatef(static_cast<float>(fixEast[i]), static_cast<float>(fixNorth[i]),
                 kFixCubeHeight);
    glutSolidCube(kFixCubeEdge);
    if (i == current) {
      glColor3f(1.0f, 0.0f, 1.0f);
      glutSolidCube(kCurrentCubeEdge);
    }
    glPopMatrix();
  }

  // The line joining the fixes at the surface; lighting stays off afterwards.
  glDisable(GL_LIGHTING);
  glColor3f(1.0f, 0.5f, 0.5f);
  glBegin(GL_LINE_STRIP);
  for (int i = 0; i < fixCount; ++i) {
    glVertex3f(static_cast<float>(fixEast[i]), static_cast<float>(fixNorth[i]), 0.0f);
  }
  glEnd();
}

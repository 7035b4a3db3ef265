#include "ShipTrack.h"

#include <GL/glut.h>

#include <cstdio>

ShipTrack::ShipTrack() { load("Vessel_244c.txt", stderr); }

bool ShipTrack::draw(double lat0, double lon0, double hours, float& sx, float& sy) {
  const float a = lonScale(lat0);  // longitude scale at the animal's own latitude

  // The track through every tenth kept row (every hundredth row of the file).
  glColor3f(0.2f, 0.0f, 0.5f);
  glBegin(GL_LINE_STRIP);
  for (int i = 0; i < keptRows; i += kKeepEvery) {
    float east = 0.0f, north = 0.0f;  // m from the animal
    offsetOf(i, lat0, lon0, a, east, north);
    glVertex3f(east, north, 0.0f);
  }
  glEnd();

  glEnable(GL_LIGHTING);
  const int i = rowAt(hours);
  if (i < 0) return false;
  offsetOf(i, lat0, lon0, a, sx, sy);
  // The vessel, lit, in the track's colour.
  glPushMatrix();
  glTranslatef(sx, sy, 0.0f);
  glutSolidSphere(100.0, 12, 12);
  glPopMatrix();
  return true;
}

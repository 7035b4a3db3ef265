// The three-dimensional scene of one frame: whalePath::draw, the depth scale
// and the start-up lighting.
//
// The scene is centred on the animal: every world point P is drawn at P - c,
// with c the animal's position in this frame (interpolated between samples
// during playback), so the animal stays at the origin of the caller's view.
// World coordinates: x east, y north, z up (= -depth), metres; angles degrees.
#include <GL/glut.h>

#include <cmath>

#include "DXF.h"
#include "Fixes.h"
#include "GUIstruct.h"
#include "Grid.h"
#include "Map.h"
#include "ShipTrack.h"
#include "Slider.h"
#include "Track.h"
#include "constants.h"
#include "sceneRules.h"
#include "whalePath.h"

namespace {

// Position of sample i of track t, world m.
struct Vec3 {
  float x = 0.0f, y = 0.0f, z = 0.0f;
};
Vec3 samplePos(const Track* t, int i) {
  Vec3 p;
  p.x = t->x[i];
  p.y = t->y[i];
  p.z = t->z[i];
  return p;
}

// Heading, pitch and roll of sample i: the model's +y becomes the animal's
// forward axis and +z its dorsal axis.
void rotateToPose(const Track* t, int i) {
  glRotatef(-t->heading[i], 0.0f, 0.0f, 1.0f);
  glRotatef(-t->pitch[i], 1.0f, 0.0f, 0.0f);
  glRotatef(t->roll[i], 0.0f, 1.0f, 0.0f);
}

void drawBodyModel(DXF* model) {
  if (model != nullptr) model->Draw();
}

}  // namespace

// Samples by which tag 2's record is ahead of tag 1's (the integer offset in
// seconds over the float seconds per sample, truncated).
static int tag2SampleOffset(const whalePath* wp) {
  const float sps = wp->gui->secPerSample;
  if (!(sps > 0.0f)) return 0;
  return static_cast<int>(static_cast<float>(wp->tag2Offset) / sps);
}

void whalePath::draw() {
  if (gui == nullptr || track == nullptr || track->x == nullptr || track->sampleCount < 1)
    return;
  GUIstruct* g = gui;
  Track* t = track;
  const int stored = t->sampleCount;

  // 1-2. Slider value and the animal's position at the cursor.
  if (timeSlider != nullptr) timeSlider->setValue(static_cast<float>(cursor));
  Vec3 c = samplePos(t, clampSample(cursor, stored));

  // 3. Spectra of the overlay.
  fillSceneSpectrum(this);

  // 4-6. Grid, shadow and chart, at the position before the playback step.
  const float planeZ = g->bottomZ - c.z;  // grid level relative to the animal, m
  if (g->showGrid && grid != nullptr) grid->draw(c.x, c.y, planeZ);
  if (g->showShadow) t->drawShadow(-c.x, -c.y, planeZ, nSamples);
  if (g->hasMap && chartMap != nullptr) {
    glPushMatrix();
    glTranslatef(-c.x, -c.y, planeZ - 1.0f);  // the chart lies 1 m below the grid
    chartMap->Draw();
    glPopMatrix();
  }

  // 7. Depth test.
  glEnable(GL_DEPTH_TEST);

  // 8. Playback: the centre glides between samples, the cursor moves by the
  // whole part of the accumulated rate.
  if (g->playing) {
    const PlaybackStep step = playbackStep(cursor, playFraction, playRate, nSamples, stored);
    const Vec3 a = samplePos(t, clampSample(cursor, stored));
    const Vec3 b = samplePos(t, step.partner);
    const float f = step.weight;
    c.x = (1.0f - f) * a.x + f * b.x;
    c.y = (1.0f - f) * a.y + f * b.y;
    c.z = (1.0f - f) * a.z + f * b.z;
    playFraction = step.fraction;
    cursor = step.cursor;
    if (g->sampleRate > 0.0f) cursorTime = static_cast<float>(cursor) / g->sampleRate;
  }
  const int ci = clampSample(cursor, stored);  // the cursor as a stored sample
  const Vec3 pc = samplePos(t, ci);

  // 9. Geographic values for the vessel track.
  const double originN = fixes != nullptr ? fixes->originNorth : 0.0;
  const double originE = fixes != nullptr ? fixes->originEast : 0.0;
  const double lonScale = std::cos(originN * kPi / 180.0);  // m per degree of longitude / per degree of latitude
  const double hours = g->tagOnHours + static_cast<double>(cursor) / (g->sampleRate * 60.0 * 60.0);

  // 10. Depth scale at the animal.
  drawDepthScale(c.z);

  // 11. Surface marker straight above the animal, and the vessel.
  glEnable(GL_LIGHTING);
  glPushMatrix();
  glTranslatef(0.0f, 0.0f, -c.z);
  glutSolidCube(1.5);
  if (hasShipTrack && shipTrack != nullptr) {
    const double lon = t->x[ci] / (lonScale * kMetresPerDegreeLat) + originE;
    const double lat = t->y[ci] / kMetresPerDegreeLat + originN;
    glDisable(GL_LIGHTING);
    float sx = 0.0f, sy = 0.0f;  // vessel offset from the animal, m east and north
    if (shipTrack->draw(lat, lon, hours, sx, sy)) {
      glDisable(GL_LIGHTING);
      glColor3f(0.8f, 0.7f, 1.0f);
      glBegin(GL_LINES);
      glVertex3f(0.0f, 0.0f, c.z);
      glVertex3f(sx, sy, 0.0f);
      glEnd();
    }
  }
  glPopMatrix();

  // 12. North arrow, the same length on screen at any zoom.
  glPushMatrix();
  glScalef(1.0f / g->viewScale, 1.0f / g->viewScale, 1.0f);
  glColor3f(0.0f, 0.0f, 0.0f);
  glBegin(GL_LINES);
  glVertex3f(0.0f, 0.0f, 0.0f);
  glVertex3f(0.0f, 20.0f, 0.0f);
  glEnd();
  glEnable(GL_LIGHTING);
  glEnable(GL_NORMALIZE);
  glPushMatrix();
  glTranslatef(0.0f, 20.0f, 0.0f);
  glColor3f(1.0f, 0.0f, 0.0f);
  glScalef(1.0f, 1.0f, 0.3f);
  glRotatef(-90.0f, 1.0f, 0.0f, 0.0f);
  glutSolidCone(1.5, 5.0, 4, 3);
  glPopMatrix();
  glDisable(GL_NORMALIZE);
  glPopMatrix();

  // 13. No emission on the body model.
  const GLfloat noEmission[4] = {0.0f, 0.0f, 0.0f, 0.0f};
  glMaterialfv(GL_FRONT, GL_EMISSION, noEmission);

  const int t2 = tag2SampleOffset(this);
  const bool twoTags = vecFileCount > 1 && track2 != nullptr && track2->x != nullptr;

  // 14. Body model at the animal.
  if (g->showAnimal) {
    const BodyPose pose = bodyTransform(g->animal, g->viewScale);
    if (pose.drawn) {
      glColor3fv(pose.colour);
      glPushMatrix();
      rotateToPose(t, ci);
      for (int k = 0; k < pose.stepCount; ++k) {
        const BodyStep& s = pose.steps[k];
        if (s.kind == BodyStep::SCALE) glScalef(s.v[0], s.v[1], s.v[2]);
        else if (s.kind == BodyStep::TRANSLATE) glTranslatef(s.v[0], s.v[1], s.v[2]);
        else glRotatef(s.v[0], s.v[1], s.v[2], s.v[3]);
      }
      drawBodyModel(animalModel);
      glPopMatrix();

      // Second tag, only while its sample lies in its track.
      const int j = cursor + t2;
      if (pose.secondTag && twoTags &&
          insideTrack(j, usableSamples(nSamples2, track2->sampleCount))) {
        glPushMatrix();
        if (g->fixesLoaded) glTranslatef(-originE, -originN, 0.0f);
        const Vec3 q = samplePos(track2, j);
        glTranslatef(q.x - pc.x, q.y - pc.y, q.z - pc.z);
        rotateToPose(track2, j);
        drawBodyModel(animalModel);
        glPopMatrix();
      }
    }
  }

  // 15. Markers: a cube and a point at each marked sample.
  if (g->showMarkers) {
    glPointSize(7.0f);
    const double cubeEdge = g->viewScale < 0.1f ? 40.0 : 5.0;  // m
    struct MarkerSet {
      const Track* trk;
      int count;
      const int* index;
      const int* colour;
      bool shifted;  // tag 2, in the fix origin's frame
    };
    const MarkerSet sets[2] = {
        {t, markerCount, markerIndex, markerColour, false},
        {twoTags ? track2 : nullptr, markerCount2, markerIndex2, markerColour2, true}};
    for (const MarkerSet& m : sets) {
      if (m.trk == nullptr || m.index == nullptr || m.colour == nullptr) continue;
      for (int i = 0; i < m.count; ++i) {
        const int s = m.index[i];
        if (!insideTrack(s, m.trk->sampleCount)) continue;  // a marker outside the track
        glColor3fv(colourTable[markerColourRow(m.colour[i], kMarkerColourCount)]);
        glPushMatrix();
        glTranslatef(-c.x, -c.y, -c.z);
        if (m.shifted && g->fixesLoaded) glTranslatef(-originE, -originN, 0.0f);
        const Vec3 p = samplePos(m.trk, s);
        glTranslatef(p.x, p.y, p.z);
        glutSolidCube(cubeEdge);
        glBegin(GL_POINTS);
        glVertex3f(0.0f, 0.0f, 0.0f);
        glEnd();
        glPopMatrix();
      }
    }
    glPointSize(1.0f);
  }

  // 16. Fixes: an orange sphere at the track's position at each fix time, the
  // current one ringed in red, and a green line up to the fix at the surface.
  if (showFixes && fixes != nullptr) {
    glColor3f(1.0f, 0.6f, 0.0f);
    for (int i = 0; i < fixes->fixCount && fixes->fixSample != nullptr; ++i) {
      const int s = fixes->fixSample[i];
      if (!insideTrack(s, stored)) continue;  // a fix outside the track
      glPushMatrix();
      glTranslatef(-c.x, -c.y, -c.z);
      const Vec3 p = samplePos(t, s);
      glTranslatef(p.x, p.y, p.z);
      glutSolidSphere(6.0, 6, 6);
      if (i == currentFix) {
        glColor3f(1.0f, 0.0f, 0.0f);
        glutWireSphere(12.0, 12, 6);
        glColor3f(1.0f, 0.6f, 0.0f);
      }
      glPopMatrix();
    }
    glPushMatrix();
    glTranslatef(-c.x, -c.y, -c.z);
    if (g->fixesLoaded) fixes->drawFixes(currentFix);
    glPopMatrix();
    glColor3f(0.0f, 0.95f, 0.0f);
    if (fixes->fixSample != nullptr && fixes->fixEast != nullptr && fixes->fixNorth != nullptr) {
      glBegin(GL_LINES);
      for (int i = 0; i < fixes->fixCount; ++i) {
        const int s = fixes->fixSample[i];
        if (!insideTrack(s, stored)) continue;
        glVertex3f(static_cast<float>(fixes->fixEast[i] - c.x),
                   static_cast<float>(fixes->fixNorth[i] - c.y), -c.z);
        glVertex3f(t->x[s] - c.x, t->y[s] - c.y, t->z[s] - c.z);
      }
      glEnd();
    }
  }

  // 17. Tag axes at the animal for raw and calibrated data.
  if (g->dataState == DATA_RAW || g->dataState == DATA_CALIBRATED) t->DrawTransformedTag(cursor);

  // 18. Track, section and highlights, in the world frame moved by -c.
  glPushMatrix();
  glTranslatef(-c.x, -c.y, -c.z);
  switch (ribbonVariant(g->dataState, g->viewScale, g->narrowTrack)) {
    case RIBBON_FAR_LINE:
      glDisable(GL_LIGHTING);
      glColor3f(0.6f, 1.0f, 0.3f);
      t->drawTrackLine(nSamples);
      glEnable(GL_LIGHTING);
      break;
    case RIBBON_NARROW:
      t->drawNarrowTrack(nSamples);
      break;
    case RIBBON_BOX:
      glShadeModel(GL_FLAT);
      t->drawTrackBox(nSamples, cursor, g->controlsMode, g->trackLengthMode);
      glPushMatrix();
      if (g->fixesLoaded) glTranslatef(-originE, -originN, 0.0f);
      if (twoTags) track2->drawTrackBox(nSamples2, cursor + t2, g->controlsMode, g->trackLengthMode);
      glPopMatrix();
      break;
    case RIBBON_RAW_LINE:
      glColor3f(0.0f, 0.0f, 0.0f);
      t->drawTrackLine(nSamples);
      break;
    case RIBBON_NONE:
      break;
  }

  if (sectionMarksShown(g->interactionMode)) {
    if (sectionShown) {
      glColor3f(0.8f, 0.8f, 0.8f);
      t->showRange(setPoint, cursor);
    }
    const int cubes[2] = {clampSample(setPoint, stored), clampSample(deepestIndex, stored)};
    const float cubeColours[2][3] = {{1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.3f}};
    for (int k = 0; k < 2; ++k) {
      glColor3fv(cubeColours[k]);
      glPushMatrix();
      const Vec3 p = samplePos(t, cubes[k]);
      glTranslatef(p.x, p.y, p.z);
      glutSolidCube(1.5);
      glPopMatrix();
    }
  }

  // The next 30 s of track in green while a 30-s strip chart is shown.
  glColor3f(0.0f, 1.0f, 0.0f);
  if (g->plotVertVel || g->plotVAccel || g->plotNAccel || g->plotSpeed) {
    const IndexPair h = highlightRange(cursor, g->sampleRate, stored);
    t->showRange(cursor, h.last);
  }

  glShadeModel(GL_FLAT);
  if (showDepthBands) t->drawDepthBands();

  // Bubble ranges: a dashed stroke and a translucent red curtain, 1.5 m tall,
  // standing on the track over each range.
  if (hasBubbles && bubbleStart != nullptr && bubbleEnd != nullptr) {
    glDisable(GL_LIGHTING);
    glEnable(GL_LINE_STIPPLE);
    glPushAttrib(GL_LINE_BIT);
    glLineStipple(2, 0xFDFD);
    glLineWidth(3.0f);
    glColor4f(0.6f, 0.1f, 0.2f, 0.4f);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    for (int pass = 0; pass < 2; ++pass) {
      if (pass == 1) glColor4f(1.0f, 0.2f, 0.3f, 0.8f);
      for (int b = 0; b < bubbleCount; ++b) {
        // Only the stored samples of a range are drawn.
        const int first = bubbleStart[b] < 0 ? 0 : bubbleStart[b];
        const int end = bubbleEnd[b] > stored ? stored : bubbleEnd[b];
        if (pass == 1) glBegin(GL_QUAD_STRIP);
        else glBegin(GL_LINES);
        for (int s = first; s < end; ++s) {
          glVertex3f(t->x[s], t->y[s], t->z[s] + 1.5f);
          glVertex3f(t->x[s], t->y[s], t->z[s]);
        }
        glEnd();
      }
    }
    glPopAttrib();
  }
  glLineWidth(1.0f);
  glPopMatrix();

  // 19. The overlay and the next frame start unlit.
  glDisable(GL_LIGHTING);
}

void whalePath::drawDepthScale(float z) {
  const float d = -z;  // depth of the animal, m
  // A 200-m line straight up from the animal.
  glColor3f(0.0f, 1.0f, 0.0f);
  glBegin(GL_LINES);
  glVertex3f(0.0f, 0.0f, 0.0f);
  glVertex3f(0.0f, 0.0f, 200.0f);
  glEnd();

  // Crosses at the surface and every 10 m (half-length 3 m) and every metre
  // (half-length 1 m), at their heights above the animal.
  const DepthScaleTicks ticks = depthScaleTicks(z);
  glColor3f(0.0f, 0.5f, 0.0f);
  glBegin(GL_LINES);
  for (int i = 0; i < ticks.majorCount; ++i) {
    const float h = d - 10.0f * static_cast<float>(i);
    glVertex3f(-3.0f, 0.0f, h);
    glVertex3f(3.0f, 0.0f, h);
    glVertex3f(0.0f, -3.0f, h);
    glVertex3f(0.0f, 3.0f, h);
  }
  for (int i = 0; i < ticks.minorCount; ++i) {
    const float h = d - static_cast<float>(i);
    glVertex3f(-1.0f, 0.0f, h);
    glVertex3f(1.0f, 0.0f, h);
    glVertex3f(0.0f, -1.0f, h);
    glVertex3f(0.0f, 1.0f, h);
  }
  glEnd();
}

void whalePath::setLighting() {
  glShadeModel(GL_FLAT);
  const GLfloat specular[4] = {0.2f, 0.2f, 0.2f, 1.0f};
  const GLfloat diffuse[4] = {0.5f, 0.5f, 0.5f, 1.0f};
  glMaterialfv(GL_FRONT, GL_SPECULAR, specular);
  glMaterialfv(GL_FRONT, GL_DIFFUSE, diffuse);
  glMaterialf(GL_FRONT, GL_SHININESS, 128.0f);

  // A directional light given under the caller's identity model-view, so it
  // stays fixed relative to the viewer.
  const GLfloat position[4] = {-1.0f, 3.0f, 2.0f, 0.0f};
  const GLfloat ambient[4] = {0.15f, 0.15f, 0.15f, 1.0f};
  const GLfloat light[4] = {0.65f, 0.65f, 0.65f, 0.0f};
  glLightfv(GL_LIGHT0, GL_POSITION, position);
  glLightfv(GL_LIGHT0, GL_AMBIENT, ambient);
  glLightfv(GL_LIGHT0, GL_DIFFUSE, light);
  glLightfv(GL_LIGHT0, GL_SPECULAR, light);

  glEnable(GL_LIGHTING);
  glEnable(GL_LIGHT0);
  glEnable(GL_COLOR_MATERIAL);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glEnable(GL_LINE_SMOOTH);
  glHint(GL_LINE_SMOOTH_HINT, GL_NICEST);

  // The program sets the lights once; the grid and chart of an earlier call
  // are replaced.
  renewDisplayObjects(releaseBackdrops);
  grid = new Grid();
  if (gui != nullptr && gui->hasMap && fixes != nullptr)
    chartMap = new Map(fixes->originNorth, fixes->originEast);
}

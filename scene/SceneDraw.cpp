// The three-dimensional scene of one frame (Scene::draw), the depth scale
// and the start-up lighting.
//
// The scene is centred on the animal: every world point P is drawn at P - c,
// with c the animal's position in this frame (interpolated between samples
// during playback), so the animal stays at the origin of the caller's view.
// World coordinates: x east, y north, z up (= -depth), metres; angles degrees.
#include <GL/glut.h>

#include <cmath>

#include "DXF.h"
#include "DXFDraw.h"
#include "Fixes.h"
#include "FixesDraw.h"
#include "Grid.h"
#include "Map.h"
#include "Scene.h"
#include "Session.h"
#include "SessionSettings.h"
#include "ShipTrack.h"
#include "Slider.h"
#include "Track.h"
#include "TrackDraw.h"
#include "ViewSettings.h"
#include "constants.h"
#include "sceneRules.h"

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
  if (model != nullptr) drawDxfModel(*model);
}

// Samples by which tag 2's record is ahead of tag 1's (the integer offset in
// seconds over the float seconds per sample, truncated).
int tag2SampleOffset(const Session& wp) {
  const float sps = wp.settings->record.secPerSample;
  if (!(sps > 0.0f)) return 0;
  return static_cast<int>(static_cast<float>(wp.data.tag2Offset) / sps);
}

// What the blocks of one frame share, set by Scene::draw. The blocks read the
// session; only the playback step changes it.
struct SceneFrame {
  const Session* wp = nullptr;
  const SessionSettings* g = nullptr;
  const ViewSettings* view = nullptr;
  const Scene* scene = nullptr;
  const Track* t = nullptr;  // track 1
  int stored = 0;         // samples stored in track 1
  Vec3 c;                 // the scene centre: the animal's position in this frame, m
  int ci = 0;             // the cursor as a stored sample (after the playback step)
  Vec3 pc;                // position of sample ci, m
  double originN = 0.0;   // degrees, latitude of the fix origin (0 without fixes)
  double originE = 0.0;   // degrees, longitude of the fix origin
  int t2 = 0;             // samples by which tag 2 is ahead of tag 1
  bool twoTags = false;   // track 2 is loaded and drawn
};

// Grid, shadow and chart, at the position before the playback step.
void drawBackdrops(const SceneFrame& f) {
  const Session& wp = *f.wp;
  const Scene& scene = *f.scene;
  const float planeZ = f.g->track.bottomZ - f.c.z;  // grid level relative to the animal, m
  if (f.view->showGrid && scene.grid != nullptr) scene.grid->draw(f.c.x, f.c.y, planeZ);
  if (f.view->showShadow) drawShadow(*f.t, -f.c.x, -f.c.y, planeZ, wp.data.nSamples);
  if (f.g->contents.hasMap && scene.chartMap != nullptr) {
    glPushMatrix();
    glTranslatef(-f.c.x, -f.c.y, planeZ - 1.0f);  // the chart lies 1 m below the grid
    scene.chartMap->Draw();
    glPopMatrix();
  }
}

// Playback: the centre glides between samples, the cursor moves by the whole
// part of the accumulated rate. Moves the session's cursor; returns the
// centre of this frame.
Vec3 playbackCentre(Session& wp, const SceneFrame& f) {
  const PlaybackStep step =
      playbackStep(wp.playback.cursor, wp.playback.playFraction, wp.playback.playRate, wp.data.nSamples, f.stored);
  const Vec3 a = samplePos(f.t, clampSample(wp.playback.cursor, f.stored));
  const Vec3 b = samplePos(f.t, step.partner);
  const float w = step.weight;
  Vec3 c;
  c.x = (1.0f - w) * a.x + w * b.x;
  c.y = (1.0f - w) * a.y + w * b.y;
  c.z = (1.0f - w) * a.z + w * b.z;
  wp.playback.playFraction = step.fraction;
  wp.playback.cursor = step.cursor;
  if (f.g->record.sampleRate > 0.0f) wp.playback.cursorTime = static_cast<float>(wp.playback.cursor) / f.g->record.sampleRate;
  return c;
}

// Surface marker straight above the animal, and the vessel with a line from
// the animal to it.
void drawSurfaceMarkAndVessel(const SceneFrame& f) {
  const Session& wp = *f.wp;
  ShipTrack* shipTrack = f.scene->shipTrack;
  const SessionSettings* g = f.g;
  const double lonScale = std::cos(f.originN * kPi / 180.0);  // m per degree of longitude / per degree of latitude
  const double hours = g->record.tagOnHours + static_cast<double>(wp.playback.cursor) / (g->record.sampleRate * 60.0 * 60.0);
  glEnable(GL_LIGHTING);
  glPushMatrix();
  glTranslatef(0.0f, 0.0f, -f.c.z);
  glutSolidCube(1.5);
  if (wp.scene.hasShipTrack && shipTrack != nullptr) {
    const double lon = f.t->x[f.ci] / (lonScale * kMetresPerDegreeLat) + f.originE;
    const double lat = f.t->y[f.ci] / kMetresPerDegreeLat + f.originN;
    glDisable(GL_LIGHTING);
    float sx = 0.0f, sy = 0.0f;  // vessel offset from the animal, m east and north
    if (shipTrack->draw(lat, lon, hours, sx, sy)) {
      glDisable(GL_LIGHTING);
      glColor3f(0.8f, 0.7f, 1.0f);
      glBegin(GL_LINES);
      glVertex3f(0.0f, 0.0f, f.c.z);
      glVertex3f(sx, sy, 0.0f);
      glEnd();
    }
  }
  glPopMatrix();
}

// North arrow, the same length on screen at any zoom.
void drawNorthArrow(float viewScale) {
  glPushMatrix();
  glScalef(1.0f / viewScale, 1.0f / viewScale, 1.0f);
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
}

// Body model at the animal, and at tag 2's animal while its sample lies in
// its track.
void drawBodyModels(const SceneFrame& f) {
  const Session& wp = *f.wp;
  const SessionSettings* g = f.g;
  const BodyPose pose = bodyTransform(g->record.animal, f.view->viewScale);
  if (!pose.drawn) return;
  glColor3fv(pose.colour);
  glPushMatrix();
  rotateToPose(f.t, f.ci);
  for (int k = 0; k < pose.stepCount; ++k) {
    const BodyStep& s = pose.steps[k];
    if (s.kind == BodyStep::SCALE) glScalef(s.v[0], s.v[1], s.v[2]);
    else if (s.kind == BodyStep::TRANSLATE) glTranslatef(s.v[0], s.v[1], s.v[2]);
    else glRotatef(s.v[0], s.v[1], s.v[2], s.v[3]);
  }
  drawBodyModel(wp.animalModel);
  glPopMatrix();

  // Second tag, only while its sample lies in its track.
  const int j = wp.playback.cursor + f.t2;
  if (pose.secondTag && f.twoTags &&
      insideTrack(j, usableSamples(wp.data.nSamples2, wp.data.track2->sampleCount))) {
    glPushMatrix();
    if (g->contents.fixesLoaded) glTranslatef(-f.originE, -f.originN, 0.0f);
    const Vec3 q = samplePos(wp.data.track2, j);
    glTranslatef(q.x - f.pc.x, q.y - f.pc.y, q.z - f.pc.z);
    rotateToPose(wp.data.track2, j);
    drawBodyModel(wp.animalModel);
    glPopMatrix();
  }
}

// Markers: a cube and a point at each marked sample of either tag.
void drawMarkers(const SceneFrame& f) {
  const Session& wp = *f.wp;
  const SessionSettings* g = f.g;
  const Vec3& c = f.c;
  glPointSize(7.0f);
  const double cubeEdge = f.view->viewScale < 0.1f ? 40.0 : 5.0;  // m
  struct MarkerSet {
    const Track* trk;
    int count;
    const int* index;
    const int* colour;
    bool shifted;  // tag 2, in the fix origin's frame
  };
  const MarkerSet sets[2] = {
      {f.t, wp.annotations.markers(1).count(), wp.annotations.markers(1).sample.data(),
       wp.annotations.markers(1).colour.data(), false},
      {f.twoTags ? wp.data.track2 : nullptr, wp.annotations.markers(2).count(),
       wp.annotations.markers(2).sample.data(), wp.annotations.markers(2).colour.data(), true}};
  for (const MarkerSet& m : sets) {
    if (m.trk == nullptr || m.index == nullptr || m.colour == nullptr) continue;
    for (int i = 0; i < m.count; ++i) {
      const int s = m.index[i];
      if (!insideTrack(s, m.trk->sampleCount)) continue;  // a marker outside the track
      glColor3fv(Annotations::colourOfRow(markerColourRow(m.colour[i], kMarkerColourCount)));
      glPushMatrix();
      glTranslatef(-c.x, -c.y, -c.z);
      if (m.shifted && g->contents.fixesLoaded) glTranslatef(-f.originE, -f.originN, 0.0f);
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

// Fixes: an orange sphere at the track's position at each fix time, the
// current one ringed in red, and a green line up to the fix at the surface.
void drawFixMarks(const SceneFrame& f) {
  const Session& wp = *f.wp;
  const Fixes* fixes = wp.georef.fixes();
  const Track* t = f.t;
  const Vec3& c = f.c;
  glColor3f(1.0f, 0.6f, 0.0f);
  for (int i = 0; i < fixes->fixCount && fixes->fixSample != nullptr; ++i) {
    const int s = fixes->fixSample[i];
    if (!insideTrack(s, f.stored)) continue;  // a fix outside the track
    glPushMatrix();
    glTranslatef(-c.x, -c.y, -c.z);
    const Vec3 p = samplePos(t, s);
    glTranslatef(p.x, p.y, p.z);
    glutSolidSphere(6.0, 6, 6);
    if (i == wp.georef.currentFix()) {
      glColor3f(1.0f, 0.0f, 0.0f);
      glutWireSphere(12.0, 12, 6);
      glColor3f(1.0f, 0.6f, 0.0f);
    }
    glPopMatrix();
  }
  glPushMatrix();
  glTranslatef(-c.x, -c.y, -c.z);
  if (f.g->contents.fixesLoaded) drawFixes(*wp.georef.fixes(), wp.georef.currentFix());
  glPopMatrix();
  glColor3f(0.0f, 0.95f, 0.0f);
  if (fixes->fixSample != nullptr && fixes->fixEast != nullptr && fixes->fixNorth != nullptr) {
    glBegin(GL_LINES);
    for (int i = 0; i < fixes->fixCount; ++i) {
      const int s = fixes->fixSample[i];
      if (!insideTrack(s, f.stored)) continue;
      glVertex3f(static_cast<float>(fixes->fixEast[i] - c.x),
                 static_cast<float>(fixes->fixNorth[i] - c.y), -c.z);
      glVertex3f(t->x[s] - c.x, t->y[s] - c.y, t->z[s] - c.z);
    }
    glEnd();
  }
}

// The track in the form that the data state and the zoom call for (and tag
// 2's ribbon beside tag 1's); in the world frame moved by -c.
void drawTrackRibbon(const SceneFrame& f) {
  const Session& wp = *f.wp;
  const SessionSettings* g = f.g;
  const ViewSettings& v = *f.view;
  const Track& t = *f.t;
  switch (ribbonVariant(g->track.dataState, v.viewScale, v.narrowTrack)) {
    case RIBBON_FAR_LINE:
      glDisable(GL_LIGHTING);
      glColor3f(0.6f, 1.0f, 0.3f);
      drawTrackLine(t, wp.data.nSamples);
      glEnable(GL_LIGHTING);
      break;
    case RIBBON_NARROW:
      drawNarrowTrack(t, wp.data.nSamples);
      break;
    case RIBBON_BOX:
      glShadeModel(GL_FLAT);
      drawTrackBox(t, wp.data.nSamples, wp.playback.cursor, v.controlsMode, v.trackLengthMode,
                   v.showFluking);
      glPushMatrix();
      if (g->contents.fixesLoaded) glTranslatef(-f.originE, -f.originN, 0.0f);
      if (f.twoTags)
        drawTrackBox(*wp.data.track2, wp.data.nSamples2, wp.playback.cursor + f.t2, v.controlsMode,
                     v.trackLengthMode, v.showFluking);
      glPopMatrix();
      break;
    case RIBBON_RAW_LINE:
      glColor3f(0.0f, 0.0f, 0.0f);
      drawTrackLine(t, wp.data.nSamples);
      break;
    case RIBBON_NONE:
      break;
  }
}

// The section from the set-point to the cursor (when shown) and cubes at the
// set-point (red) and the section's deepest sample (dark blue).
void drawSectionMarks(const SceneFrame& f) {
  const Session& wp = *f.wp;
  if (wp.section.sectionShown) {
    glColor3f(0.8f, 0.8f, 0.8f);
    showRange(*f.t, wp.section.setPoint, wp.playback.cursor);
  }
  const int cubes[2] = {clampSample(wp.section.setPoint, f.stored), clampSample(wp.section.deepestIndex, f.stored)};
  const float cubeColours[2][3] = {{1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.3f}};
  for (int k = 0; k < 2; ++k) {
    glColor3fv(cubeColours[k]);
    glPushMatrix();
    const Vec3 p = samplePos(f.t, cubes[k]);
    glTranslatef(p.x, p.y, p.z);
    glutSolidCube(1.5);
    glPopMatrix();
  }
}

// Bubble ranges: a dashed stroke and a translucent red curtain, 1.5 m tall,
// standing on the track over each range.
void drawBubbleRanges(const SceneFrame& f) {
  const Session& wp = *f.wp;
  const Track* t = f.t;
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
    const SampleRanges& bubbles = wp.annotations.bubbleRanges();
    for (int b = 0; b < bubbles.count(); ++b) {
      // Only the stored samples of a range are drawn.
      const int first = bubbles.start[b] < 0 ? 0 : bubbles.start[b];
      const int end = bubbles.end[b] > f.stored ? f.stored : bubbles.end[b];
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

}  // namespace

void Scene::draw(Session& s, const ViewSettings& view) {
  if (s.settings == nullptr || s.data.track == nullptr || s.data.track->x == nullptr ||
      s.data.track->sampleCount < 1)
    return;
  const Session& wp = s;  // what the frame reads
  const SessionSettings* gui = wp.settings;
  const Track& track = *wp.data.track;
  SceneFrame f;
  f.wp = &wp;
  f.g = gui;
  f.view = &view;
  f.scene = this;
  f.t = &track;
  f.stored = track.sampleCount;

  // 1-2. Slider value and the animal's position at the cursor.
  if (timeSlider != nullptr) timeSlider->setValue(static_cast<float>(wp.playback.cursor));
  f.c = samplePos(&track, clampSample(wp.playback.cursor, f.stored));

  // 3. Spectra of the overlay.
  fillSceneSpectrum(&s, view);

  // 4-6. Grid, shadow and chart, at the position before the playback step.
  drawBackdrops(f);

  // 7. Depth test.
  glEnable(GL_DEPTH_TEST);

  // 8. Playback step.
  if (view.playing) f.c = playbackCentre(s, f);
  f.ci = clampSample(wp.playback.cursor, f.stored);
  f.pc = samplePos(&track, f.ci);

  // 9. The fix origin, for the vessel track and the tag-2 frame.
  const Fixes* fixes = wp.georef.fixes();
  f.originN = fixes != nullptr ? fixes->originNorth : 0.0;
  f.originE = fixes != nullptr ? fixes->originEast : 0.0;

  // 10. Depth scale at the animal.
  drawDepthScale(f.c.z);

  // 11-12. Surface marker, vessel and north arrow.
  drawSurfaceMarkAndVessel(f);
  drawNorthArrow(view.viewScale);

  // 13. No emission on the body model.
  const GLfloat noEmission[4] = {0.0f, 0.0f, 0.0f, 0.0f};
  glMaterialfv(GL_FRONT, GL_EMISSION, noEmission);

  f.t2 = tag2SampleOffset(wp);
  f.twoTags = wp.data.vecFileCount > 1 && wp.data.track2 != nullptr && wp.data.track2->x != nullptr;

  // 14-16. Body models, markers and fixes.
  if (view.showAnimal) drawBodyModels(f);
  if (view.showMarkers) drawMarkers(f);
  if (wp.georef.showFixes() && fixes != nullptr) drawFixMarks(f);

  // 17. Tag axes at the animal for raw and calibrated data.
  if (gui->track.dataState == DATA_RAW || gui->track.dataState == DATA_CALIBRATED)
    drawTransformedTag(wp.data.sensors, wp.calibration, track.sampleCount, wp.playback.cursor);

  // 18. Track, section and highlights, in the world frame moved by -c.
  glPushMatrix();
  glTranslatef(-f.c.x, -f.c.y, -f.c.z);
  drawTrackRibbon(f);
  if (sectionMarksShown(gui->requests.interactionMode)) drawSectionMarks(f);

  // The next 30 s of track in green while a 30-s strip chart is shown.
  glColor3f(0.0f, 1.0f, 0.0f);
  if (view.plotVertVel || view.plotVAccel || view.plotNAccel || view.plotSpeed) {
    const IndexPair h = highlightRange(wp.playback.cursor, gui->record.sampleRate, f.stored);
    showRange(track, wp.playback.cursor, h.last);
  }

  glShadeModel(GL_FLAT);
  if (showDepthBands) drawDepthBands(track);
  if (wp.annotations.hasBubbles()) drawBubbleRanges(f);
  glLineWidth(1.0f);
  glPopMatrix();

  // 19. The overlay and the next frame start unlit.
  glDisable(GL_LIGHTING);
}

void drawDepthScale(float z) {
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

void Scene::setLighting(const Session& s) {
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
  releaseBackdrops();
  grid = new Grid();
  const Fixes* fixes = s.georef.fixes();
  if (s.settings != nullptr && s.settings->contents.hasMap && fixes != nullptr)
    chartMap = new Map(fixes->originNorth, fixes->originEast);
}

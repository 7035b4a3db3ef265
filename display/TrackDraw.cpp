// Drawing operations of Track: the box ribbon, the narrow ribbon, the track
// line, a highlighted range, the shadow, the depth bands and the tag axes.
//
// Every operation draws one track's arrays into the current OpenGL frame (the
// scene's, translated by minus the animal's position) and keeps no state.
// World coordinates: x east, y north, z up (= -depth), metres. A count n passed
// in is the caller's usable sample count; it is held within the samples the
// arrays store, so a caller's larger count never reads past them.
#include <GL/glut.h>

#include "GUIstruct.h"
#include "Matrix.h"
#include "Track.h"
#include "sceneRules.h"

namespace {

const GLfloat kRibbonGrey[3] = {0.7f, 0.7f, 0.7f};   // even samples of every strip
const GLfloat kSideGrey[3] = {0.8f, 0.8f, 0.8f};     // odd samples of bottom and sides

// Vertex buffer of the long strips, rebuilt from the arrays at every call
// (nothing is kept between frames): per vertex colour RGB, normal, position.
struct StripVertex {
  GLfloat colour[3];
  GLfloat normal[3];
  GLfloat pos[3];
};

StripVertex* stripBuffer = nullptr;
int stripCapacity = 0;  // vertices stripBuffer holds

StripVertex* stripVertices(int count) {
  if (count > stripCapacity) {
    delete[] stripBuffer;
    stripCapacity = count + count / 4;
    stripBuffer = new StripVertex[stripCapacity]();
  }
  return stripBuffer;
}

inline void copy3(GLfloat* dst, const float* src) {
  dst[0] = src[0];
  dst[1] = src[1];
  dst[2] = src[2];
}

// Sends count vertices of buf as one primitive, with colours and normals, the
// same picture as the vertices sent one by one.
void drawStrip(GLenum mode, const StripVertex* buf, int count) {
  if (count <= 0) return;
  glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
  glEnableClientState(GL_VERTEX_ARRAY);
  glEnableClientState(GL_COLOR_ARRAY);
  glEnableClientState(GL_NORMAL_ARRAY);
  glColorPointer(3, GL_FLOAT, sizeof(StripVertex), buf->colour);
  glNormalPointer(GL_FLOAT, sizeof(StripVertex), buf->normal);
  glVertexPointer(3, GL_FLOAT, sizeof(StripVertex), buf->pos);
  glDrawArrays(mode, 0, count);
  glPopClientAttrib();
  // The colour array leaves the current colour undefined: keep the last one
  // current, as a strip sent vertex by vertex does.
  glColor3fv(buf[count - 1].colour);
  glNormal3fv(buf[count - 1].normal);
}

}  // namespace

void Track::drawTrackBox(int n, int c, int rangeMode, int lengthMode) {
  n = usableSamples(n, sampleCount);
  if (ribbonTop1 == nullptr || ribbonTop2 == nullptr || ribbonBottom1 == nullptr ||
      ribbonBottom2 == nullptr || sampleColour == nullptr || dorsal == nullptr ||
      ventral == nullptr || lateral == nullptr || x == nullptr)
    return;
  const RibbonRanges r = ribbonRanges(n, c, rangeMode, lengthMode);

  // Top: two halves, each sample's edge point joined to the centre point of
  // the next sample; even samples grey, odd ones the sample colour.
  if (!r.top.empty()) {
    const int count = 2 * (r.top.end - r.top.first);
    StripVertex* v = stripVertices(count);
    for (int half = 0; half < 2; ++half) {
      float(*edge)[3] = half == 0 ? ribbonTop1 : ribbonTop2;
      StripVertex* out = v;
      for (int i = r.top.first; i < r.top.end; ++i) {
        const float* col = (i & 1) ? sampleColour[i] : kRibbonGrey;
        StripVertex& a = out[0];
        StripVertex& b = out[1];
        copy3(a.colour, col);
        copy3(b.colour, col);
        copy3(a.normal, dorsal[i]);
        copy3(b.normal, dorsal[i]);
        StripVertex& e = half == 0 ? a : b;   // edge first on the first half
        StripVertex& m = half == 0 ? b : a;   // centre first on the second
        copy3(e.pos, edge[i]);
        m.pos[0] = x[i + 1];
        m.pos[1] = y[i + 1];
        m.pos[2] = z[i + 1];
        out += 2;
      }
      drawStrip(GL_QUAD_STRIP, v, count);
    }
  }

  // Bottom and the two sides over the side range; both sides take the
  // lateral axis as their normal.
  if (!r.side.empty()) {
    struct Face {
      float (*a)[3];
      float (*b)[3];
      float (*normal)[3];
    };
    const Face faces[3] = {{ribbonBottom1, ribbonBottom2, ventral},
                           {ribbonTop1, ribbonBottom1, lateral},
                           {ribbonTop2, ribbonBottom2, lateral}};
    for (const Face& f : faces) {
      glBegin(GL_QUAD_STRIP);
      for (int i = r.side.first; i < r.side.end; ++i) {
        glColor3fv((i & 1) ? kSideGrey : kRibbonGrey);
        glNormal3fv(f.normal[i]);
        glVertex3fv(f.a[i]);
        glVertex3fv(f.b[i]);
      }
      glEnd();
    }
  }

  // Fluking fin: from the centre line to the fluking point, shaded from dark
  // grey to the fluking colour. Leaves lighting off and smooth shading.
  if (gui != nullptr && gui->showFluking && flukePoint != nullptr && flukeColour != nullptr) {
    glDisable(GL_LIGHTING);
    glShadeModel(GL_SMOOTH);
    glBegin(GL_QUAD_STRIP);
    for (int i = r.top.first; i < r.top.end; ++i) {
      glColor3f(0.2f, 0.2f, 0.2f);
      glNormal3fv(lateral[i]);
      glVertex3f(x[i], y[i], z[i]);
      glColor3fv(flukeColour[i]);
      glVertex3fv(flukePoint[i]);
    }
    glEnd();
  }
}

void Track::drawNarrowTrack(int n) {
  n = usableSamples(n, sampleCount);
  if (dorsal == nullptr || lateral == nullptr || x == nullptr) return;
  const int end = n - 20;  // samples 0 ... n - 21
  if (end <= 0) return;
  StripVertex* v = stripVertices(2 * end);
  for (int i = 0; i < end; ++i) {
    const float* col = (i & 1) ? kSideGrey : kRibbonGrey;
    const float p[3] = {x[i], y[i], z[i]};
    StripVertex& a = v[2 * i];
    StripVertex& b = v[2 * i + 1];
    copy3(a.colour, col);
    copy3(b.colour, col);
    copy3(a.normal, dorsal[i]);
    copy3(b.normal, dorsal[i]);
    for (int k = 0; k < 3; ++k) {  // a band 1 m wide across the lateral axis
      a.pos[k] = p[k] + 0.5f * lateral[i][k];
      b.pos[k] = p[k] - 0.5f * lateral[i][k];
    }
  }
  drawStrip(GL_QUAD_STRIP, v, 2 * end);
}

void Track::drawTrackLine(int n) {
  n = usableSamples(n, sampleCount);
  glLineWidth(4.5f);
  const int end = n - 20;  // samples 0 ... n - 21
  if (x != nullptr && end > 0) {
    // The colour is the caller's: only positions are sent.
    glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
    StripVertex* v = stripVertices(end);
    for (int i = 0; i < end; ++i) {
      v[i].pos[0] = x[i];
      v[i].pos[1] = y[i];
      v[i].pos[2] = z[i];
    }
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(3, GL_FLOAT, sizeof(StripVertex), v->pos);
    glDrawArrays(GL_LINE_STRIP, 0, end);
    glPopClientAttrib();
  }
  glLineWidth(1.5f);
}

void Track::showRange(int first, int last) {
  glLineWidth(3.0f);
  if (x == nullptr || dorsal == nullptr) return;
  // Callers pass ranges that may reach past the track (the 30-s highlight at
  // the end of a record): only stored samples are drawn.
  if (first < 0) first = 0;
  if (last > sampleCount - 1) last = sampleCount - 1;
  if (first > last) return;
  glBegin(GL_LINE_STRIP);
  for (int i = first; i <= last; ++i)  // raised 1 m along the dorsal axis
    glVertex3f(x[i] + dorsal[i][0], y[i] + dorsal[i][1], z[i] + dorsal[i][2]);
  glEnd();
}

void Track::drawShadow(float dx, float dy, float dz, int n) {
  n = usableSamples(n, sampleCount);
  if (ribbonTop1 == nullptr || ribbonTop2 == nullptr) return;
  glPushMatrix();
  glTranslatef(dx, dy, dz + 0.1f);
  glDisable(GL_LIGHTING);
  glEnable(GL_BLEND);
  glColor4f(0.4f, 0.4f, 0.4f, 0.1f);
  // Flattened onto the plane: 0.001 m higher per metre of depth.
  glScalef(1.0f, 1.0f, -0.001f);
  glBegin(GL_QUAD_STRIP);
  for (int s = 0; s < n - 20; s += 3) {
    glVertex3fv(ribbonTop1[s]);
    glVertex3fv(ribbonTop2[s]);
  }
  glEnd();
  glDisable(GL_BLEND);
  glPopMatrix();
}

void Track::drawDepthBands() {
  if (x == nullptr) return;
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glLineWidth(1.0f);
  // Two translucent curtains under the path: 0 ... 8 m and 16 ... 24 m deep.
  const float bands[2][2] = {{0.0f, -8.0f}, {-16.0f, -24.0f}};
  const float colours[2][4] = {{1.0f, 0.5f, 0.0f, 0.2f}, {0.0f, 1.0f, 1.0f, 0.3f}};
  for (int b = 0; b < 2; ++b) {
    glColor4fv(colours[b]);
    glBegin(GL_QUAD_STRIP);
    for (int i = 0; i < sampleCount; i += 5) {
      glVertex3f(x[i], y[i], bands[b][0]);
      glVertex3f(x[i], y[i], bands[b][1]);
    }
    glEnd();
  }
  glLineWidth(1.0f);
}

void Track::DrawTransformedTag(int i) {
  if (eastRef == nullptr || northRef == nullptr || accelUnit == nullptr || magUnit == nullptr)
    return;
  if (!insideTrack(i, sampleCount)) return;
  // Rows: east, north and gravity references in tag coordinates, so the
  // matrix turns the tag's frame into the world frame.
  TwMatrix turn;
  turn.Load3(eastRef[i], northRef[i], accelUnit[i]);
  glPushMatrix();
  turn.MultMatGL();
  drawAxes(i);
  glPopMatrix();
}

void Track::drawAxes(int i) {
  // The tag: a yellow 4 x 2 x 1 m box.
  glColor3f(1.0f, 1.0f, 0.0f);
  glEnable(GL_LIGHTING);
  glPushMatrix();
  glScalef(1.0f, 0.5f, 0.25f);
  glutSolidCube(4.0);
  glPopMatrix();

  // The animal's forward, lateral and up axes in tag coordinates.
  const float lengths[3] = {15.0f, 7.0f, 7.0f};  // m
  const float colours[3][3] = {{0.5f, 0.5f, 1.0f}, {0.0f, 1.0f, 0.0f}, {0.2f, 0.2f, 0.2f}};
  for (int r = 0; r < 3; ++r) {
    const float l = lengths[r];
    glPushMatrix();
    glColor3fv(colours[r]);
    glTranslatef(l * tagToAnimal[r][0], l * tagToAnimal[r][1], l * tagToAnimal[r][2]);
    glutSolidSphere(1.0, 6, 6);
    glPopMatrix();
    drawVec(tagToAnimal[r], l);
  }

  // Reference vectors of the sample, 20 m long.
  glDisable(GL_LIGHTING);
  glLineWidth(4.0f);
  if (insideTrack(i, sampleCount) && eastRef != nullptr && northRef != nullptr &&
      accelUnit != nullptr && magUnit != nullptr) {
    glColor3f(0.7f, 0.7f, 0.9f);
    drawVec(eastRef[i], 20.0f);
    glColor3f(0.0f, 1.0f, 0.0f);
    drawVec(northRef[i], 20.0f);
    glColor3f(0.0f, 0.0f, 0.0f);
    drawVec(accelUnit[i], 20.0f);
    glColor3f(1.0f, 0.0f, 0.0f);
    drawVec(magUnit[i], 20.0f);
  }
  glLineWidth(2.0f);
  glEnable(GL_LIGHTING);
}

void Track::drawVec(float* v, float length) {
  glBegin(GL_LINES);
  glVertex3f(0.0f, 0.0f, 0.0f);
  glVertex3f(length * v[0], length * v[1], length * v[2]);
  glEnd();
}

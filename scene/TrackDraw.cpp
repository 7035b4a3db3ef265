// Drawing of a track: the box ribbon, the narrow ribbon, the track line, a
// highlighted range, the shadow, the depth bands and the tag axes.
//
// A count n passed in is the caller's usable sample count; it is held within
// the samples the arrays store, so a caller's larger count never reads past
// them.
#include "TrackDraw.h"

#include <GL/glut.h>

#include <cmath>

#include "Matrix.h"
#include "MatrixGL.h"
#include "SensorRecord.h"
#include "TagCalibration.h"
#include "Track.h"
#include "sceneRules.h"

namespace {

const GLfloat kRibbonGrey[3] = {0.7f, 0.7f, 0.7f};   // even samples of every strip
const GLfloat kSideGrey[3] = {0.8f, 0.8f, 0.8f};     // odd samples of bottom and sides

// Vertex buffer of the long strips, filled from the arrays at every call
// (nothing is kept between frames): per vertex colour RGB, normal, position.
struct StripVertex {
  GLfloat colour[3];
  GLfloat normal[3];
  GLfloat pos[3];
};

// Scratch storage that only grows: the strip vertices and three per-sample
// outcode series.
StripVertex* stripBuffer = nullptr;
int stripCapacity = 0;  // vertices
unsigned char* codeBuffer[3] = {nullptr, nullptr, nullptr};
int codeCapacity = 0;   // samples per code series

StripVertex* stripVertices(int count) {
  if (count > stripCapacity) {
    delete[] stripBuffer;
    stripCapacity = count + count / 4;
    stripBuffer = new StripVertex[stripCapacity]();
  }
  return stripBuffer;
}

unsigned char* codeSeries(int which, int count) {
  if (count > codeCapacity) {
    codeCapacity = count + count / 4;
    for (unsigned char*& b : codeBuffer) {
      delete[] b;
      b = new unsigned char[codeCapacity]();
    }
  }
  return codeBuffer[which];
}

inline void copy3(GLfloat* dst, const float* src) {
  dst[0] = src[0];
  dst[1] = src[1];
  dst[2] = src[2];
}

// Projection times model-view, column-major as OpenGL keeps it.
void clipTransform(GLfloat m[16]) {
  GLfloat p[16], v[16];
  glGetFloatv(GL_PROJECTION_MATRIX, p);
  glGetFloatv(GL_MODELVIEW_MATRIX, v);
  for (int c = 0; c < 4; ++c)
    for (int r = 0; r < 4; ++r) {
      float sum = 0.0f;
      for (int k = 0; k < 4; ++k) sum += p[k * 4 + r] * v[c * 4 + k];
      m[c * 4 + r] = sum;
    }
}

// Bits of the clip-volume half-spaces that the point lies outside of. The
// half-spaces are widened (x and y by 5 % of w, z by 0.1 %) so that a wide or
// smoothed line running just outside the window still counts as inside; they
// still contain the whole view volume.
inline unsigned outcode(const GLfloat m[16], const GLfloat* p) {
  const float cx = m[0] * p[0] + m[4] * p[1] + m[8] * p[2] + m[12];
  const float cy = m[1] * p[0] + m[5] * p[1] + m[9] * p[2] + m[13];
  const float cz = m[2] * p[0] + m[6] * p[1] + m[10] * p[2] + m[14];
  const float cw = m[3] * p[0] + m[7] * p[1] + m[11] * p[2] + m[15];
  const float wxy = 1.05f * cw;
  const float wz = 1.001f * cw;
  return (cx + wxy < 0.0f ? 1u : 0u) | (wxy - cx < 0.0f ? 2u : 0u) |
         (cy + wxy < 0.0f ? 4u : 0u) | (wxy - cy < 0.0f ? 8u : 0u) |
         (cz + wz < 0.0f ? 16u : 0u) | (wz - cz < 0.0f ? 32u : 0u);
}

// Outcodes of the points pos(i) for samples first ... end - 1 into out[i - first].
// A block of samples whose bounding box lies wholly outside one face shares
// that face's bit (each of its points lies outside that face too).
template <class Pos>
void pointCodes(const GLfloat m[16], int first, int end, const Pos& pos, unsigned char* out) {
  constexpr int kBlock = 64;  // samples
  for (int b0 = first; b0 < end; b0 += kBlock) {
    const int b1 = b0 + kBlock < end ? b0 + kBlock : end;
    GLfloat lo[3], hi[3];
    pos(b0, lo);
    copy3(hi, lo);
    for (int i = b0 + 1; i < b1; ++i) {
      GLfloat p[3];
      pos(i, p);
      for (int k = 0; k < 3; ++k) {
        lo[k] = p[k] < lo[k] ? p[k] : lo[k];
        hi[k] = p[k] > hi[k] ? p[k] : hi[k];
      }
    }
    unsigned boxCode = 0x3f;
    for (int corner = 0; corner < 8 && boxCode != 0; ++corner) {
      const GLfloat c[3] = {(corner & 1) ? hi[0] : lo[0], (corner & 2) ? hi[1] : lo[1],
                            (corner & 4) ? hi[2] : lo[2]};
      boxCode &= outcode(m, c);
    }
    for (int i = b0; i < b1; ++i) {
      unsigned code = boxCode;
      if (code == 0) {
        GLfloat p[3];
        pos(i, p);
        code = outcode(m, p);
      }
      out[i - first] = static_cast<unsigned char>(code);
    }
  }
}

// Draws a strip over samples first ... end - 1 (at least two), sample i giving
// `unit` vertices (2 for a quad strip, 1 for a line strip) through
// fill(i, out). unitCode(i) is the outcode common to sample i's vertices.
// withAttribs: per-vertex colours and normals, else positions only in the
// current colour.
//
// The picture is that of the whole strip sent vertex by vertex: a quad or
// segment whose vertices all lie outside one face of the view volume gives no
// pixel, so it is left out, and the rest goes in pieces, each piece repeating
// the sample it shares with the next. Afterwards the last sample's colour and
// normal are current, as after the vertex-by-vertex strip.
template <class UnitCode, class Fill>
void drawStrip(GLenum mode, int unit, int first, int end, bool withAttribs,
               const UnitCode& unitCode, const Fill& fill) {
  if (end - first < 2) return;
  // Long runs go in chunks that share their end sample, so the vertex buffer
  // stays small.
  constexpr int kChunk = 16384;  // samples
  StripVertex* buf = stripVertices(kChunk * unit);
  glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
  glEnableClientState(GL_VERTEX_ARRAY);
  glVertexPointer(3, GL_FLOAT, sizeof(StripVertex), buf->pos);
  if (withAttribs) {
    glEnableClientState(GL_COLOR_ARRAY);
    glEnableClientState(GL_NORMAL_ARRAY);
    glColorPointer(3, GL_FLOAT, sizeof(StripVertex), buf->colour);
    glNormalPointer(GL_FLOAT, sizeof(StripVertex), buf->normal);
  }
  auto sendRun = [&](int s0, int s1) {  // samples s0 ... s1 inclusive
    for (int a = s0; a < s1; a += kChunk - 1) {
      const int b = a + kChunk - 1 < s1 ? a + kChunk - 1 : s1;
      StripVertex* out = buf;
      for (int i = a; i <= b; ++i, out += unit) fill(i, out);
      glDrawArrays(mode, 0, (b - a + 1) * unit);
    }
  };
  // Primitive k joins samples k and k + 1.
  int runStart = -1;
  unsigned prev = unitCode(first);
  for (int k = first; k + 1 < end; ++k) {
    const unsigned next = unitCode(k + 1);
    const bool visible = (prev & next) == 0;
    prev = next;
    if (visible && runStart < 0) runStart = k;
    if (!visible && runStart >= 0) {
      sendRun(runStart, k);
      runStart = -1;
    }
  }
  if (runStart >= 0) sendRun(runStart, end - 1);
  glPopClientAttrib();
  if (withAttribs) {
    // A colour array leaves the current colour undefined.
    fill(end - 1, buf);
    glColor3fv(buf[unit - 1].colour);
    glNormal3fv(buf[unit - 1].normal);
  }
}

// A grey line of widthPx pixels through core(i) for samples first ... end - 1
// (drawn unlit and unsmoothed; the caller's colour, normal, lighting, line
// smoothing and line width are kept). depthShift moves it a hair in depth:
// +1 nearer than the surface it lies on (the narrow band's middle, which the
// band must never hide), -1 farther (the box's middle axis, which any of the
// box's own faces drawn at a pixel hides), 0 not at all.
template <class Core>
void drawRibbonCore(const GLfloat m[16], int first, int end, float widthPx, int depthShift,
                    const Core& core) {
  if (end - first < 2 || !(widthPx > 0.0f)) return;
  glPushAttrib(GL_ENABLE_BIT | GL_LINE_BIT | GL_CURRENT_BIT | GL_VIEWPORT_BIT);
  glDisable(GL_LIGHTING);
  // Unsmoothed: a smoothed line of segments shorter than a pixel covers each
  // pixel only in part and comes out faint.
  glDisable(GL_LINE_SMOOTH);
  glLineWidth(widthPx);
  glColor3f(0.45f, 0.45f, 0.45f);
  if (depthShift > 0) glDepthRange(0.0, 0.9995);
  if (depthShift < 0) glDepthRange(0.0005, 1.0);
  unsigned char* code = codeSeries(2, end - first);
  pointCodes(m, first, end, core, code);
  auto unitCode = [code, first](int i) { return static_cast<unsigned>(code[i - first]); };
  auto fill = [&core](int i, StripVertex* out) { core(i, out->pos); };
  drawStrip(GL_LINE_STRIP, 1, first, end, false, unitCode, fill);
  glPopAttrib();
}

float distance3(const float* a, const float* b) {
  const float dx = a[0] - b[0], dy = a[1] - b[1], dz = a[2] - b[2];
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}

float viewportWidth() {
  GLint vp[4];
  glGetIntegerv(GL_VIEWPORT, vp);
  return static_cast<float>(vp[2]);
}

}  // namespace

void drawTrackBox(const Track& t, int n, int c, int rangeMode, int lengthMode, bool showFluking) {
  n = usableSamples(n, t.sampleCount);
  if (t.ribbon.ribbonTop1 == nullptr || t.ribbon.ribbonTop2 == nullptr ||
      t.ribbon.ribbonBottom1 == nullptr || t.ribbon.ribbonBottom2 == nullptr ||
      t.ribbon.sampleColour == nullptr || t.axes.dorsal == nullptr || t.axes.ventral == nullptr ||
      t.axes.lateral == nullptr || t.x == nullptr)
    return;
  const RibbonRanges r = ribbonRanges(n, c, rangeMode, lengthMode);
  GLfloat m[16];
  clipTransform(m);
  const int t0 = r.top.first;
  const int t1 = r.top.end;
  auto centre = [&t](int i, GLfloat* p) {
    p[0] = t.x[i];
    p[1] = t.y[i];
    p[2] = t.z[i];
  };

  // Top: two halves, each sample's edge point joined to the centre point of
  // the next sample; even samples grey, odd ones the sample colour.
  if (!r.top.empty()) {
    const int count = t1 - t0;
    unsigned char* codeE1 = codeSeries(0, count);
    unsigned char* codeE2 = codeSeries(1, count);
    unsigned char* codeC = codeSeries(2, count);  // centre of the next sample
    pointCodes(
        m, t0, t1, [&t](int i, GLfloat* p) { copy3(p, t.ribbon.ribbonTop1[i]); }, codeE1);
    pointCodes(
        m, t0, t1, [&t](int i, GLfloat* p) { copy3(p, t.ribbon.ribbonTop2[i]); }, codeE2);
    pointCodes(m, t0, t1, [&centre](int i, GLfloat* p) { centre(i + 1, p); }, codeC);
    for (int half = 0; half < 2; ++half) {
      float(*edge)[3] = half == 0 ? t.ribbon.ribbonTop1 : t.ribbon.ribbonTop2;
      const unsigned char* codeE = half == 0 ? codeE1 : codeE2;
      auto unitCode = [&](int i) { return static_cast<unsigned>(codeE[i - t0] & codeC[i - t0]); };
      auto fill = [&](int i, StripVertex* out) {
        const float* col = (i & 1) ? t.ribbon.sampleColour[i] : kRibbonGrey;
        for (int k = 0; k < 2; ++k) {
          copy3(out[k].colour, col);
          copy3(out[k].normal, t.axes.dorsal[i]);
        }
        StripVertex& e = out[half == 0 ? 0 : 1];  // edge first on the first half
        StripVertex& mid = out[half == 0 ? 1 : 0];  // centre first on the second
        copy3(e.pos, edge[i]);
        centre(i + 1, mid.pos);
      };
      drawStrip(GL_QUAD_STRIP, 2, t0, t1, true, unitCode, fill);
    }
  }

  // Bottom and the two sides over the side range (at most 7200 samples with
  // the controls shown); both sides take the lateral axis as their normal.
  if (!r.side.empty()) {
    struct Face {
      float (*a)[3];
      float (*b)[3];
      float (*normal)[3];
    };
    const Face faces[3] = {{t.ribbon.ribbonBottom1, t.ribbon.ribbonBottom2, t.axes.ventral},
                           {t.ribbon.ribbonTop1, t.ribbon.ribbonBottom1, t.axes.lateral},
                           {t.ribbon.ribbonTop2, t.ribbon.ribbonBottom2, t.axes.lateral}};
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

  // Far off, the ribbon is thinner than a pixel and would break into dots: a
  // line along its middle axis (inside the box, drawn a hair farther) keeps
  // the track whole. Its width across decides, at the animal.
  if (!r.top.empty()) {
    const int a = clampSample(c, t.sampleCount);
    const float across = distance3(t.ribbon.ribbonTop1[a], t.ribbon.ribbonTop2[a]);
    const GLfloat animal[3] = {t.x[a], t.y[a], t.z[a]};
    const float width = ribbonCoreWidth(across, pixelsPerMetre(m, viewportWidth(), animal));
    drawRibbonCore(m, t0, t1, width, -1, [&t](int i, GLfloat* p) {
      for (int k = 0; k < 3; ++k)
        p[k] = 0.25f * (t.ribbon.ribbonTop1[i][k] + t.ribbon.ribbonTop2[i][k] +
                        t.ribbon.ribbonBottom1[i][k] + t.ribbon.ribbonBottom2[i][k]);
    });
  }

  // Fluking fin: from the centre line to the fluking point, shaded from dark
  // grey to the fluking colour. Leaves lighting off and smooth shading.
  if (showFluking && t.ribbon.flukePoint != nullptr && t.ribbon.flukeColour != nullptr) {
    glDisable(GL_LIGHTING);
    glShadeModel(GL_SMOOTH);
    if (!r.top.empty()) {
      const int count = t1 - t0;
      unsigned char* codeC = codeSeries(0, count);
      unsigned char* codeF = codeSeries(1, count);
      pointCodes(m, t0, t1, centre, codeC);
      pointCodes(
          m, t0, t1, [&t](int i, GLfloat* p) { copy3(p, t.ribbon.flukePoint[i]); }, codeF);
      const GLfloat dark[3] = {0.2f, 0.2f, 0.2f};
      auto unitCode = [&](int i) { return static_cast<unsigned>(codeC[i - t0] & codeF[i - t0]); };
      auto fill = [&](int i, StripVertex* out) {
        copy3(out[0].colour, dark);
        copy3(out[0].normal, t.axes.lateral[i]);
        centre(i, out[0].pos);
        copy3(out[1].colour, t.ribbon.flukeColour[i]);
        copy3(out[1].normal, t.axes.lateral[i]);
        copy3(out[1].pos, t.ribbon.flukePoint[i]);
      };
      drawStrip(GL_QUAD_STRIP, 2, t0, t1, true, unitCode, fill);
    }
  }
}

void drawNarrowTrack(const Track& t, int n) {
  n = usableSamples(n, t.sampleCount);
  if (t.axes.dorsal == nullptr || t.axes.lateral == nullptr || t.x == nullptr) return;
  const int end = n - 20;  // samples 0 ... n - 21
  if (end <= 0) return;
  GLfloat m[16];
  clipTransform(m);
  // A band 1 m wide across the lateral axis.
  auto side = [&t](int i, float s, GLfloat* p) {
    p[0] = t.x[i] + s * t.axes.lateral[i][0];
    p[1] = t.y[i] + s * t.axes.lateral[i][1];
    p[2] = t.z[i] + s * t.axes.lateral[i][2];
  };
  unsigned char* codeA = codeSeries(0, end);
  unsigned char* codeB = codeSeries(1, end);
  pointCodes(m, 0, end, [&side](int i, GLfloat* p) { side(i, 0.5f, p); }, codeA);
  pointCodes(m, 0, end, [&side](int i, GLfloat* p) { side(i, -0.5f, p); }, codeB);
  auto unitCode = [&](int i) { return static_cast<unsigned>(codeA[i] & codeB[i]); };
  auto fill = [&](int i, StripVertex* out) {
    const float* col = (i & 1) ? kSideGrey : kRibbonGrey;
    for (int k = 0; k < 2; ++k) {
      copy3(out[k].colour, col);
      copy3(out[k].normal, t.axes.dorsal[i]);
    }
    side(i, 0.5f, out[0].pos);
    side(i, -0.5f, out[1].pos);
  };
  drawStrip(GL_QUAD_STRIP, 2, 0, end, true, unitCode, fill);
  // The band is flat: edge-on, or far off, it has no width on the window. A
  // line along its middle keeps the track whole.
  drawRibbonCore(m, 0, end, ribbonCoreWidth(0.0f, 0.0f), 1, [&side](int i, GLfloat* p) {
    side(i, 0.0f, p);
  });
}

void drawTrackLine(const Track& t, int n) {
  n = usableSamples(n, t.sampleCount);
  glLineWidth(4.5f);
  const int end = n - 20;  // samples 0 ... n - 21
  if (t.x != nullptr && end > 1) {
    GLfloat m[16];
    clipTransform(m);
    auto centre = [&t](int i, GLfloat* p) {
      p[0] = t.x[i];
      p[1] = t.y[i];
      p[2] = t.z[i];
    };
    unsigned char* code = codeSeries(0, end);
    pointCodes(m, 0, end, centre, code);
    auto unitCode = [code](int i) { return static_cast<unsigned>(code[i]); };
    auto fill = [&centre](int i, StripVertex* out) { centre(i, out->pos); };
    drawStrip(GL_LINE_STRIP, 1, 0, end, false, unitCode, fill);  // in the caller's colour
  }
  glLineWidth(1.5f);
}

void showRange(const Track& t, int first, int last) {
  glLineWidth(3.0f);
  if (t.x == nullptr || t.axes.dorsal == nullptr) return;
  // Callers pass ranges that may reach past the track (the 30-s highlight at
  // the end of a record): only stored samples are drawn.
  if (first < 0) first = 0;
  if (last > t.sampleCount - 1) last = t.sampleCount - 1;
  if (first > last) return;
  glBegin(GL_LINE_STRIP);
  for (int i = first; i <= last; ++i)  // raised 1 m along the dorsal axis
    glVertex3f(t.x[i] + t.axes.dorsal[i][0], t.y[i] + t.axes.dorsal[i][1],
               t.z[i] + t.axes.dorsal[i][2]);
  glEnd();
}

void drawShadow(const Track& t, float dx, float dy, float dz, int n) {
  n = usableSamples(n, t.sampleCount);
  if (t.ribbon.ribbonTop1 == nullptr || t.ribbon.ribbonTop2 == nullptr) return;
  glPushMatrix();
  glTranslatef(dx, dy, dz + 0.1f);
  glDisable(GL_LIGHTING);
  glEnable(GL_BLEND);
  glColor4f(0.4f, 0.4f, 0.4f, 0.1f);
  // Flattened onto the plane: 0.001 m higher per metre of depth.
  glScalef(1.0f, 1.0f, -0.001f);
  glBegin(GL_QUAD_STRIP);
  for (int s = 0; s < n - 20; s += 3) {
    glVertex3fv(t.ribbon.ribbonTop1[s]);
    glVertex3fv(t.ribbon.ribbonTop2[s]);
  }
  glEnd();
  glDisable(GL_BLEND);
  glPopMatrix();
}

void drawDepthBands(const Track& t) {
  if (t.x == nullptr) return;
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glLineWidth(1.0f);
  // Two translucent curtains under the path: 0 ... 8 m and 16 ... 24 m deep.
  const float bands[2][2] = {{0.0f, -8.0f}, {-16.0f, -24.0f}};
  const float colours[2][4] = {{1.0f, 0.5f, 0.0f, 0.2f}, {0.0f, 1.0f, 1.0f, 0.3f}};
  for (int b = 0; b < 2; ++b) {
    glColor4fv(colours[b]);
    glBegin(GL_QUAD_STRIP);
    for (int i = 0; i < t.sampleCount; i += 5) {
      glVertex3f(t.x[i], t.y[i], bands[b][0]);
      glVertex3f(t.x[i], t.y[i], bands[b][1]);
    }
    glEnd();
  }
  glLineWidth(1.0f);
}

void drawTransformedTag(const SensorRecord& sensors, const TagCalibration& calibration,
                        int sampleCount, int i) {
  if (!sensors.hasAllSeries()) return;
  if (!insideTrack(i, sampleCount)) return;
  // Rows: east, north and gravity references in tag coordinates, so the
  // matrix turns the tag's frame into the world frame.
  TwMatrix turn;
  turn.Load3(sensors.eastRef[i], sensors.northRef[i], sensors.accelUnit[i]);
  glPushMatrix();
  multMatrixGL(turn);
  drawTagAxes(sensors, calibration, sampleCount, i);
  glPopMatrix();
}

void drawTagAxes(const SensorRecord& sensors, const TagCalibration& calibration, int sampleCount,
                 int i) {
  // The tag: a yellow 4 x 2 x 1 m box.
  glColor3f(1.0f, 1.0f, 0.0f);
  glEnable(GL_LIGHTING);
  glPushMatrix();
  glScalef(1.0f, 0.5f, 0.25f);
  glutSolidCube(4.0);
  glPopMatrix();

  // The animal's forward, lateral and up axes in tag coordinates.
  const TagCalibration::Matrix3& rows = calibration.tagToAnimal();
  const float lengths[3] = {15.0f, 7.0f, 7.0f};  // m
  const float colours[3][3] = {{0.5f, 0.5f, 1.0f}, {0.0f, 1.0f, 0.0f}, {0.2f, 0.2f, 0.2f}};
  for (int r = 0; r < 3; ++r) {
    const float l = lengths[r];
    glPushMatrix();
    glColor3fv(colours[r]);
    glTranslatef(l * rows[r][0], l * rows[r][1], l * rows[r][2]);
    glutSolidSphere(1.0, 6, 6);
    glPopMatrix();
    drawVec(rows[r], l);
  }

  // Reference vectors of the sample, 20 m long.
  glDisable(GL_LIGHTING);
  glLineWidth(4.0f);
  if (insideTrack(i, sampleCount) && sensors.hasAllSeries()) {
    glColor3f(0.7f, 0.7f, 0.9f);
    drawVec(sensors.eastRef[i], 20.0f);
    glColor3f(0.0f, 1.0f, 0.0f);
    drawVec(sensors.northRef[i], 20.0f);
    glColor3f(0.0f, 0.0f, 0.0f);
    drawVec(sensors.accelUnit[i], 20.0f);
    glColor3f(1.0f, 0.0f, 0.0f);
    drawVec(sensors.magUnit[i], 20.0f);
  }
  glLineWidth(2.0f);
  glEnable(GL_LIGHTING);
}

void drawVec(const float* v, float length) {
  glBegin(GL_LINES);
  glVertex3f(0.0f, 0.0f, 0.0f);
  glVertex3f(length * v[0], length * v[1], length * v[2]);
  glEnd();
}

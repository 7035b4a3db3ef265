// Drawing of the animal's body model (OpenGL immediate mode): the walk over
// layers, blocks and entities, and the painter that draws each entity kind in
// the current model-view frame with the coordinates of the file.
//
// Only the model-view matrix is saved around a layer, an entity and a block
// insertion; a colour that a light-weight polyline sets stays current for what
// is drawn after it in the same frame. Lighting is switched off for lines and
// on again after them; faces and meshes are lit from both sides.
#include "DXFDraw.h"

#include <GL/gl.h>

#include <cmath>
#include <cstdio>

#include "DXF.h"
#include "DXF_3DFACE.h"
#include "DXF_ARC.h"
#include "DXF_BLOCK.h"
#include "DXF_INSERT.h"
#include "DXF_LINE.h"
#include "DXF_LWPOLYLINE.h"
#include "DXF_POLYLINE.h"
#include "DXF_VERTEX.h"
#include "DXF_layer.h"
#include "DXF_painter.h"
#include "constants.h"

namespace {

// Multiplies the current model-view matrix by the entity's object coordinate
// system (nothing when its coordinates are world ones).
void gotoOCS(DXF_entity& e) {
  if (const float* m = e.makeOcsMatrix()) glMultMatrixf(m);
}

class GlPainter : public DXF_painter {
 public:
  void drawLine(DXF_LINE& e) override {
    glDisable(GL_LIGHTING);
    glBegin(GL_LINES);
    glVertex3fv(e.start);
    glVertex3fv(e.end);
    glEnd();
    glEnable(GL_LIGHTING);
  }

  void drawArc(DXF_ARC& e) override {
    if (e.startAngle > e.endAngle) e.endAngle += 360.0f;  // kept: the next frames see it
    if (!(e.radius > 0.0f)) return;
    glPushMatrix();
    gotoOCS(e);
    glTranslatef(e.centre[0], e.centre[1], e.centre[2]);
    glDisable(GL_LIGHTING);
    glBegin(GL_LINE_STRIP);
    // One vertex per degree from the start angle, then the end angle. At most
    // one turn of steps: an arc of several turns, or of angles too large for
    // a step of one degree to change them, stays bounded.
    float a = e.startAngle;  // degrees, counter-clockwise from the OCS x axis
    for (int steps = 0; a < e.endAngle && steps < 360; ++steps, a += 1.0f) arcVertex(e.radius, a);
    arcVertex(e.radius, e.endAngle);
    glEnd();
    glEnable(GL_LIGHTING);
    glPopMatrix();
  }

  void drawFace(DXF_3DFACE& e) override {
    glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, 1);
    glBegin(GL_QUADS);
    glNormal3fv(e.normal);
    glVertex3fv(e.corner1);
    glVertex3fv(e.corner2);
    glVertex3fv(e.corner3);
    glVertex3fv(e.corner4);
    glEnd();
    glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, 0);
  }

  void drawInsert(DXF_INSERT& e) override {
    DXF_BLOCK* block = e.block;
    if (block == nullptr) return;
    // A block that inserts itself, directly or through other blocks, is cut
    // where it comes round again; nesting stops where the model-view stack
    // has no room for the insertion's and its entities' matrices.
    for (int i = 0; i < activeCount_; ++i)
      if (active_[i] == block) return;
    if (activeCount_ == kMaxNesting) return;
    GLint depth = 0, maxDepth = 0;
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depth);
    glGetIntegerv(GL_MAX_MODELVIEW_STACK_DEPTH, &maxDepth);
    if (depth + 2 > maxDepth) return;

    active_[activeCount_++] = block;
    glPushMatrix();
    gotoOCS(e);
    glTranslatef(e.point[0], e.point[1], e.point[2]);
    glScalef(e.scaleFactors[0], e.scaleFactors[1], e.scaleFactors[2]);
    drawEntities(*block, *this);
    glPopMatrix();
    --activeCount_;
  }

  void drawLwPolyline(DXF_LWPOLYLINE& e) override {
    if (e.hasColor) glColor3f(e.r, e.g, e.b);
    glPushMatrix();
    gotoOCS(e);
    glDisable(GL_LIGHTING);
    glBegin((e.flags & 1) ? GL_LINE_LOOP : GL_LINE_STRIP);
    // The points that the file completed (x and y pairs), at the elevation.
    for (int i = 0; i < e.pointsRead; ++i)
      glVertex3f(e.points[3 * i], e.points[3 * i + 1], e.elevation);
    glEnd();
    glEnable(GL_LIGHTING);
    glPopMatrix();
  }

  void drawPolyline(DXF_POLYLINE& e) override {
    if (e.flags & DXF_POLYLINE::kPolygonMesh)
      drawMesh(e);
    else if (e.flags & DXF_POLYLINE::kPolyfaceMesh)
      drawPolyface(e);
    else if (!e.warned) {
      std::fprintf(stderr, "Polyline with flag %d not supported\n", e.flags);
      e.warned = 1;
    }
  }

 private:
  static constexpr int kMaxNesting = 64;

  static void arcVertex(float radius, float angle) {
    const double rad = angle * kPi / 180.0;
    glVertex3f(static_cast<float>(radius * std::cos(rad)),
               static_cast<float>(radius * std::sin(rad)), 0.0f);
  }

  // Polygon mesh: one triangle strip per pair of rows, lit from both sides.
  static void drawMesh(DXF_POLYLINE& e) {
    const float* normals = e.meshNormals();
    if (normals == nullptr) return;  // not a whole mesh of at least 2 x 2
    const int m = e.meshM, n = e.meshN;
    auto put = [&](int j, int k) {
      glNormal3fv(normals + 3 * (static_cast<long>(j) * n + k));
      glVertex3fv(e.meshPoint(j, k));
    };
    glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, 1);
    for (int i = 0; i + 1 < m; ++i) {
      glBegin(GL_TRIANGLE_STRIP);
      for (int k = 0; k < n; ++k) {
        put(i, k);
        put(i + 1, k);
      }
      if (e.flags & DXF_POLYLINE::kClosedN) {
        put(i, 0);
        put(i + 1, 0);
      }
      glEnd();
    }
    if (e.flags & DXF_POLYLINE::kClosed) {
      // Last row joined to the first (not closed in N).
      glBegin(GL_TRIANGLE_STRIP);
      for (int k = 0; k < n; ++k) {
        put(m - 1, k);
        put(0, k);
      }
      glEnd();
    }
    glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, 0);
  }

  // Polyface mesh: one polygon per usable face record.
  static void drawPolyface(DXF_POLYLINE& e) {
    const float* normals = e.faceNormals();
    if (normals == nullptr) return;  // no face records
    glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, 1);
    const int faces = e.faceCount();
    for (int f = 0; f < faces; ++f) {
      if (!e.faceUsable(f)) continue;
      const DXF_VERTEX* face = e.getVertex(e.getFirstFace() + f);
      glBegin(GL_POLYGON);
      glNormal3fv(normals + 3 * static_cast<long>(f));
      for (int k = 0; k < 4; ++k)
        if (face->getIndex(k) > 0) glVertex3fv(e.facePoint(f, k));
      glEnd();
    }
    glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, 0);
  }

  DXF_BLOCK* active_[kMaxNesting] = {};  // blocks being drawn, outermost first
  int activeCount_ = 0;
};

}  // namespace

void drawEntities(DXF_entity_Collection& entities, DXF_painter& painter) {
  for (DXF_entity_Collection::EntityNode* n = entities.head; n != nullptr; n = n->next) {
    glPushMatrix();
    n->entity->paint(painter);
    glPopMatrix();
  }
}

void drawDxfModel(DXF& model) {
  GlPainter painter;
  for (DXF::LayerNode* n = model.layerList; n != nullptr; n = n->next) {
    glPushMatrix();
    DXF_layer& layer = *n->layer;
    if (layer.visible) {
      drawEntities(layer, painter);
      glPointSize(1.0f);
    }
    glPopMatrix();
  }
}

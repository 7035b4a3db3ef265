// Feedback-mode capture for geometry tests.
#include "GlFeedback.h"

#include <GL/gl.h>

namespace {
constexpr int kWindowW = 720;  // the test window's viewport, pixels
constexpr int kWindowH = 480;
}  // namespace

GlFeedback::GlFeedback(const WorldBox& box, int capacity) : box_(box), buffer_(capacity) {
  glViewport(0, 0, kWindowW, kWindowH);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  // The eye looks down -z: the visible slab z0 ... z1 is near -z1, far -z0.
  glOrtho(box.x0, box.x1, box.y0, box.y1, -box.z1, -box.z0);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glFeedbackBuffer(capacity, GL_3D_COLOR, buffer_.data());
  glRenderMode(GL_FEEDBACK);
}

GlFeedback::GlFeedback(int capacity) : windowCoords_(true), buffer_(capacity) {
  glFeedbackBuffer(capacity, GL_3D_COLOR, buffer_.data());
  glRenderMode(GL_FEEDBACK);
}

FbVertex GlFeedback::toWorld(const float* f) const {
  FbVertex v;
  if (windowCoords_) {
    v.x = f[0];
    v.y = f[1];
    v.z = f[2];
    for (int k = 0; k < 4; ++k) v.rgba[k] = f[3 + k];
    return v;
  }
  v.x = box_.x0 + f[0] / kWindowW * (box_.x1 - box_.x0);
  v.y = box_.y0 + f[1] / kWindowH * (box_.y1 - box_.y0);
  // Window depth 0 is the near plane (z = z1) and 1 the far plane (z = z0).
  v.z = box_.z1 - f[2] * (box_.z1 - box_.z0);
  for (int k = 0; k < 4; ++k) v.rgba[k] = f[3 + k];
  return v;
}

bool GlFeedback::finish() {
  const int used = glRenderMode(GL_RENDER);
  if (used < 0) return false;
  constexpr int kVertexFloats = 7;  // x, y, z, r, g, b, a
  int i = 0;
  while (i < used) {
    const int token = static_cast<int>(buffer_[i++]);
    FbPrim p;
    int vertexCount = 0;
    switch (token) {
      case GL_POINT_TOKEN:
        p.kind = FbPrim::POINT;
        vertexCount = 1;
        break;
      case GL_LINE_TOKEN:
      case GL_LINE_RESET_TOKEN:
        p.kind = FbPrim::LINE;
        vertexCount = 2;
        break;
      case GL_POLYGON_TOKEN:
        p.kind = FbPrim::POLYGON;
        vertexCount = static_cast<int>(buffer_[i++]);
        break;
      case GL_BITMAP_TOKEN:
      case GL_DRAW_PIXEL_TOKEN:
      case GL_COPY_PIXEL_TOKEN:
        vertexCount = 1;
        break;
      case GL_PASS_THROUGH_TOKEN:
        ++i;
        continue;
      default:
        return false;  // not a feedback stream we understand
    }
    for (int k = 0; k < vertexCount && i + kVertexFloats <= used; ++k) {
      p.v.push_back(toWorld(&buffer_[i]));
      i += kVertexFloats;
    }
    prims.push_back(p);
  }
  return true;
}

int GlFeedback::count(FbPrim::Kind kind) const {
  int n = 0;
  for (const FbPrim& p : prims) n += p.kind == kind ? 1 : 0;
  return n;
}

std::vector<FbVertex> GlFeedback::vertices(FbPrim::Kind kind) const {
  std::vector<FbVertex> out;
  for (const FbPrim& p : prims)
    if (p.kind == kind) out.insert(out.end(), p.v.begin(), p.v.end());
  return out;
}

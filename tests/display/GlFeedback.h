// Captures what drawing code sends to OpenGL, by feedback mode: the points,
// line segments and polygons after transformation and clipping, with their
// vertex colours, mapped back to world coordinates.
#pragma once

#include <vector>

// World box that the capture's orthographic view covers exactly; anything
// outside it is clipped away.
struct WorldBox {
  double x0 = -1.0, x1 = 1.0;  // m
  double y0 = -1.0, y1 = 1.0;
  double z0 = -1.0, z1 = 1.0;
};

struct FbVertex {
  double x = 0, y = 0, z = 0;   // world, m (identity model-view at start)
  float rgba[4] = {};           // colour after lighting
};

struct FbPrim {
  enum Kind { POINT, LINE, POLYGON, OTHER } kind = OTHER;
  std::vector<FbVertex> v;
};

class GlFeedback {
 public:
  // Sets an orthographic view of box on the test window and enters feedback
  // mode (GL_3D_COLOR) with room for capacity floats; the model-view matrix is
  // the identity when this returns.
  explicit GlFeedback(const WorldBox& box, int capacity = 1 << 22);
  // Keeps the caller's matrices and viewport; vertices stay in window
  // coordinates (x, y pixels, z depth 0 ... 1).
  explicit GlFeedback(int capacity);
  // Leaves feedback mode and parses the buffer. Returns false on overflow.
  bool finish();

  int count(FbPrim::Kind kind) const;
  // All vertices of primitives of one kind.
  std::vector<FbVertex> vertices(FbPrim::Kind kind) const;

  std::vector<FbPrim> prims;

 private:
  FbVertex toWorld(const float* f) const;
  WorldBox box_;
  bool windowCoords_ = false;
  std::vector<float> buffer_;
};

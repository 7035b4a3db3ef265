// What draws the entities of a DXF model, one operation per entity kind. The
// model library makes no OpenGL call: the display library implements a
// painter and hands it to each entity's paint, which calls the operation of
// its kind.
#pragma once

class DXF_LINE;
class DXF_ARC;
class DXF_3DFACE;
class DXF_INSERT;
class DXF_LWPOLYLINE;
class DXF_POLYLINE;

class DXF_painter {
 public:
  virtual ~DXF_painter() = default;
  virtual void drawLine(DXF_LINE& e) = 0;
  virtual void drawArc(DXF_ARC& e) = 0;
  virtual void drawFace(DXF_3DFACE& e) = 0;
  virtual void drawInsert(DXF_INSERT& e) = 0;
  virtual void drawLwPolyline(DXF_LWPOLYLINE& e) = 0;
  virtual void drawPolyline(DXF_POLYLINE& e) = 0;
};

// Drawing of the animal's body model (class DXF) in the current OpenGL
// model-view frame, with the coordinates of the file.
#pragma once

class DXF;
class DXF_entity_Collection;
class DXF_painter;

// Every visible layer of the model, each between a push and a pop of the
// model-view matrix.
void drawDxfModel(DXF& model);
// Every entity of a layer or block in list order, each between a push and a
// pop of the model-view matrix, handed to painter.
void drawEntities(DXF_entity_Collection& entities, DXF_painter& painter);

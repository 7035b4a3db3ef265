// An ordered list of entities: the contents of a layer or a block.
#pragma once

class DXF_entity;

class DXF_entity_Collection {
 public:
  struct EntityNode {
    DXF_entity* entity = nullptr;
    EntityNode* next = nullptr;
  };

  DXF_entity_Collection() = default;
  // Releases the list and the entities in it.
  ~DXF_entity_Collection();
  DXF_entity_Collection(const DXF_entity_Collection&) = delete;
  DXF_entity_Collection& operator=(const DXF_entity_Collection&) = delete;

  // Appends at the end, so entities are drawn in reading order.
  DXF_entity* addEntity(DXF_entity* e);
  int EntityCount() const;

  EntityNode* head = nullptr;
  EntityNode* tail = nullptr;  // last node, for appending
};

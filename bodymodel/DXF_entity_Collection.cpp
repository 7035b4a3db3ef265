/*
 * Keeps a singly linked list that owns its entities. Appending at the tail keeps head-to-tail
 * order equal to insertion order, and the destructor frees both the nodes and the entities.
 */
#include "DXF_entity_Collection.h"

#include "DXF_entity.h"

DXF_entity_Collection::~DXF_entity_Collection() {
  while (head != nullptr) {
    // next is saved before the node is deleted.
    EntityNode* next = head->next;
    delete head->entity;
    delete head;
    head = next;
  }
}

DXF_entity* DXF_entity_Collection::addEntity(DXF_entity* e) {
  EntityNode* node = new EntityNode;
  node->entity = e;
  if (tail == nullptr)
    head = node;
  else
    tail->next = node;
  tail = node;
  return e;
}

int DXF_entity_Collection::EntityCount() const {
  int n = 0;
  // The count is found by walking the list, so it costs time in proportion to its length.
  for (const EntityNode* p = head; p != nullptr; p = p->next) ++n;
  return n;
}

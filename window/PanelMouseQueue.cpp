#include "PanelMouseQueue.h"

#include <imgui.h>

void PanelMouseQueue::button(int b, bool down, float x, float y) {
  if (b < 0 || b >= kButtons) return;
  Event e;
  e.button = b;
  e.down = down;
  e.x = x;
  e.y = y;
  push(e);
}

void PanelMouseQueue::move(float x, float y) {
  Event e;
  e.x = x;
  e.y = y;
  push(e);
}

void PanelMouseQueue::push(const Event& e) {
  if (count_ == kCapacity) {
    // Full (far more input than one frame ever gets): a move is dropped, a
    // later one follows; a button change pushes out the oldest event.
    if (e.button < 0) return;
    first_ = (first_ + 1) % kCapacity;
    --count_;
  }
  events_[(first_ + count_) % kCapacity] = e;
  ++count_;
}

void PanelMouseQueue::apply(ImGuiIO& io) {
  bool changed[kButtons] = {};
  while (count_ > 0) {
    const Event& e = events_[first_];
    if (e.button >= 0) {
      if (changed[e.button] && io.MouseDown[e.button] != e.down) break;  // next frame
      io.MouseDown[e.button] = e.down;
      changed[e.button] = true;
    }
    io.MousePos = ImVec2(e.x, e.y);
    first_ = (first_ + 1) % kCapacity;
    --count_;
  }
}

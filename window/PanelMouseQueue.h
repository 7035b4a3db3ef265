// Mouse input of a control-panel window, queued between frames.
//
// The panel samples the button state once per frame. A quick click whose
// press and release both arrive before the next frame would never be seen
// pressed, so button changes are handed to the frame one change per button per
// frame: a release that follows a press in the same frame waits for the next.
#pragma once

struct ImGuiIO;

class PanelMouseQueue {
 public:
  static constexpr int kCapacity = 64;
  static constexpr int kButtons = 3;  // 0 left, 1 right, 2 middle

  // A button (0 left, 1 right, 2 middle) went down or up at pixel (x, y).
  void button(int b, bool down, float x, float y);
  // The pointer moved to pixel (x, y).
  void move(float x, float y);
  // Applies the queued input to io for the next frame, stopping before a
  // second change of a button that already changed in this frame.
  void apply(ImGuiIO& io);
  int pending() const { return count_; }

 private:
  struct Event {
    int button = -1;  // -1: a move
    bool down = false;
    float x = 0.0f, y = 0.0f;  // pixels
  };
  void push(const Event& e);
  Event events_[kCapacity];
  int first_ = 0;
  int count_ = 0;
};

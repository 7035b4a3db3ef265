// A group of three one-label overlay buttons of which exactly one is lit
// ("Grnd", "Mid", "Upper"). Nothing in the program makes one.
#pragma once

class Toggle;

class radioButtons {
 public:
  Toggle* buttons[3] = {};  // owned
  int selected = 0;         // index of the lit button

  radioButtons();
  ~radioButtons();
  radioButtons(const radioButtons&) = delete;
  radioButtons& operator=(const radioButtons&) = delete;

  void Draw();
  // (px, py) in overlay units. A press on a button other than the lit one
  // lights it instead; returns the new selection, or -1 when nothing changed.
  int mouseAction(float px, float py);
};

// A labelled on/off button of the overlay: a box in the 160 x 120 overlay
// space, drawn lit or unlit with its label in the Roman stroke font, and a
// point-in-box test for the mouse.
//
// Buttons are made once and live until the process ends; the label copies
// they own are never freed while the program runs (the destructor, which
// frees them, serves tests).
#pragma once

class Toggle {
 public:
  bool state = false;       // lit (true) or not
  float x = 0.0f;           // overlay units, lower-left corner
  float y = 0.0f;
  float boxLeft = 0.0f;     // overlay units: x, x + width, y, y + height
  float boxRight = 0.0f;
  float boxBottom = 0.0f;
  float boxTop = 0.0f;
  float width = 0.0f;       // overlay units
  float height = 0.0f;
  float onColour[3] = {};   // RGB of the lit box
  char* onLabel = nullptr;  // label while lit (owned copy)
  char* offLabel = nullptr; // label while unlit (owned copy)

  // colourType picks the lit colour: 1 red, 2 green, 3 yellow, 4 blue, any
  // other grey (0.2 components where the one-label form uses 0.4; the
  // one-label form has no case 6, which falls to grey as well).
  Toggle(float x, float y, float w, float h, int colourType, const char* onLabel,
         const char* offLabel);
  // One label for both states.
  Toggle(float x, float y, float w, float h, int colourType, const char* label);
  ~Toggle();
  Toggle(const Toggle&) = delete;
  Toggle& operator=(const Toggle&) = delete;

  // Box, outline and label, in overlay units; leaves the line width at 2.
  void Draw();
  // True when (px, py), overlay units, lies in the box, edges included.
  bool pick2D(float px, float py);
  // Flips the state and returns the new one.
  bool ChangeState();
  void setState(bool s);
  void setColor(float r, float g, float b);
};

/*
 * Three overlay toggles are built with the first one lit, and a press on an unlit one moves the
 * lit state to it, so selected names the lit button.
 */
#include "radioButtons.h"

#include "ToggleButton.h"

radioButtons::radioButtons() {
  // Overlay units; colour types 1 red, 3 yellow, 4 blue.
  buttons[0] = new Toggle(20.0f, 10.0f, 25.0f, 15.0f, 1, "Grnd");
  buttons[1] = new Toggle(50.0f, 10.0f, 25.0f, 15.0f, 3, "Mid");
  buttons[2] = new Toggle(80.0f, 10.0f, 25.0f, 15.0f, 4, "Upper");
  selected = 0;
  buttons[0]->setState(true);
}

radioButtons::~radioButtons() {
  for (Toggle* b : buttons) delete b;
}

void radioButtons::Draw() {
  for (Toggle* b : buttons) b->Draw();
}

int radioButtons::mouseAction(float px, float py) {
  bool changed = false;
  for (int i = 0; i < 3; ++i) {
    if (buttons[i]->pick2D(px, py) && i != selected) {
      // The old button goes dark before the new one lights; a press on the lit button or on no
      // button leaves changed false, so -1 is returned.
      buttons[selected]->setState(false);
      buttons[i]->setState(true);
      selected = i;
      changed = true;
    }
  }
  return changed ? selected : -1;
}

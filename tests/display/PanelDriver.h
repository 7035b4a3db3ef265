// Synthetic input for a control-panel window driven without a display: the
// pointer and keys go straight into the window's own ImGui context, one frame
// at a time.
#pragma once

#include <string>

#include "PanelWindow.h"

// Frames with the pointer away from every control, so that the layout (and
// the recorded rectangles) settle.
void settle(PanelWindow& win, int frames = 3);
// Pointer to (x, y), button down for a frame, then up: a click that ImGui sees
// pressed and released on separate frames.
void clickAt(PanelWindow& win, float x, float y);
// Clicks the middle of a control as laid out in the last frame; false when
// the control was not shown.
bool clickControl(PanelWindow& win, int index);
// Types text into the active field, one frame per character.
void typeText(PanelWindow& win, const std::string& text);
// Presses and releases Enter.
void pressEnter(PanelWindow& win);

// A real X click (press and release back to back, as a user's quick click)
// at pixel (x, y) of the GLUT window glutWindowId: both events go through the
// X server to that window. Returns false when they could not be sent.
bool xClick(int glutWindowId, int x, int y);
// Runs n passes of the event loop as the program does: the panel's idle
// callback, then one pass of freeglut's event handling.
void pumpPanelLoop(int n);

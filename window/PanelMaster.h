// Puts a control-panel window on the screen as a GLUT window of its own and
// drives it from the event loop.
//
// The window gets its own GL context and ImGui's GLUT and OpenGL 2 back ends;
// its display callback lays out and draws the controls, swaps, and only then
// runs the callbacks of the controls that changed, each with the main
// graphics window current, and posts a redisplay of that window. The idle
// callback given to setIdleFunc runs on every pass of the event loop and the
// panel is redrawn after it. One panel window at a time.
//
// With a test of motion (setIdleFunc's second argument) the loop rests when
// nothing moves: once the test fails and the settle frames after the last
// input are drawn (drawAnotherFrame, appRules.h), the idle callback is taken
// off and the event loop sleeps until an event comes. Input to the panel
// wakes it by itself; the main window's callbacks call wake().
#pragma once

#include "PanelWindow.h"

class PanelMaster {
 public:
  // Makes the panel window titled title at screen position (x, y), pixels;
  // the current GLUT window is kept current afterwards. Returns null (after a
  // message) when a panel window already exists.
  static PanelWindow* createWindow(const char* title, int x, int y);
  // Removes the panel window (its GLUT window and ImGui back ends).
  static void closeWindow();
  // syncLive of every panel window.
  static void syncLiveAll();
  // Registers fn as the event loop's idle callback; every pass also posts a
  // redisplay of the panel window. With moving, the loop rests whenever
  // moving() is false and no panel input waits (see above); without it, it
  // never rests. A null fn takes the idle callback off.
  static void setIdleFunc(void (*fn)(), bool (*moving)() = nullptr);
  // Input or a change of state: the idle callback runs again (at once, if
  // the loop was resting) and the settle frames start anew.
  static void wake();
  // Whether the idle callback is registered (false while the loop rests).
  static bool idleRunning();
  // The panel window, or null.
  static PanelWindow* window();
  // One idle pass as the event loop runs it: the registered idle function,
  // then a redisplay of the panel is posted, then the test of motion may put
  // the loop to rest. (glutMainLoopEvent does not call the idle callback: a
  // loop pumped by hand calls this while idleRunning().)
  static void idle();
  // One panel frame with the panel window current, as its display callback
  // runs it.
  static void display();
  // Mouse input of the panel window (GLUT button codes and states, pixels).
  static void mouse(int glutButton, int state, int x, int y);
  static void motion(int x, int y);
  // Keys and the wheel of the panel window: ImGui's GLUT back end, after a
  // wake().
  static void keyboard(unsigned char c, int x, int y);
  static void keyboardUp(unsigned char c, int x, int y);
  static void special(int key, int x, int y);
  static void specialUp(int key, int x, int y);
  static void wheel(int button, int dir, int x, int y);
};

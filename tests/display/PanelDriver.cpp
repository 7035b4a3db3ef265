#include "PanelDriver.h"

#include <GL/freeglut.h>
#include <GL/glx.h>
#include <imgui.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "PanelMaster.h"

namespace {

constexpr int kEnterKey = 13;  // index of Enter in io.KeysDown for these tests

PanelInputState away() {
  PanelInputState in;
  in.mouseX = 1.0f;  // the window's top-left padding: no control there
  in.mouseY = 1.0f;
  return in;
}

}  // namespace

void settle(PanelWindow& win, int frames) {
  for (int i = 0; i < frames; ++i) win.frame(away());
}

void clickAt(PanelWindow& win, float x, float y) {
  PanelInputState in;
  in.mouseX = x;
  in.mouseY = y;
  win.frame(in);  // hover
  in.leftDown = true;
  win.frame(in);
  in.leftDown = false;
  win.frame(in);
}

bool clickControl(PanelWindow& win, int index) {
  const PanelRect r = win.controlRect(index);
  if (!r.valid) return false;
  // A checkbox or radio button reacts on its box and label; the left part
  // of the rectangle is the box itself.
  clickAt(win, r.x0 + 0.25f * (r.x1 - r.x0), 0.5f * (r.y0 + r.y1));
  return true;
}

void typeText(PanelWindow& win, const std::string& text) {
  for (char c : text) {
    ImGuiContext* previous = ImGui::GetCurrentContext();
    ImGui::SetCurrentContext(win.context);
    ImGui::GetIO().AddInputCharacter(static_cast<unsigned char>(c));
    ImGui::SetCurrentContext(previous);
    win.frame(PanelInputState());
  }
}

void pressEnter(PanelWindow& win) {
  ImGuiContext* previous = ImGui::GetCurrentContext();
  ImGui::SetCurrentContext(win.context);
  ImGuiIO& io = ImGui::GetIO();
  io.KeyMap[ImGuiKey_Enter] = kEnterKey;
  io.KeysDown[kEnterKey] = true;
  ImGui::SetCurrentContext(previous);
  win.frame(PanelInputState());
  ImGui::SetCurrentContext(win.context);
  ImGui::GetIO().KeysDown[kEnterKey] = false;
  ImGui::SetCurrentContext(previous);
  win.frame(PanelInputState());
}

bool xClick(int glutWindowId, int x, int y) {
  const int previous = glutGetWindow();
  glutSetWindow(glutWindowId);
  // The X window of an on-screen GLUT window is its GLX drawable.
  const unsigned long xid = static_cast<unsigned long>(glXGetCurrentDrawable());
  if (previous != 0) glutSetWindow(previous);
  char cmd[200];
  snprintf(cmd, sizeof cmd, "timeout 10 xdotool mousemove --window %lu %d %d click --window %lu 1", xid, x, y, xid);
  return std::system(cmd) == 0;
}

void pumpPanelLoop(int n) {
  for (int i = 0; i < n; ++i) {
    PanelMaster::idle();
    glutMainLoopEvent();
    usleep(2000);
  }
}

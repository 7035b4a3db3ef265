#include "PanelDriver.h"

#include <GL/freeglut.h>
#include <GL/glx.h>
#include <X11/Xlib.h>
#include <dlfcn.h>
#include <imgui.h>
#include <unistd.h>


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
  // libX11 is loaded with freeglut; its two calls are looked up at run time.
  using SendEventFn = Status (*)(Display*, Window, Bool, long, XEvent*);
  using FlushFn = int (*)(Display*);
  void* x11 = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
  if (x11 == nullptr) return false;
  auto sendEvent = reinterpret_cast<SendEventFn>(dlsym(x11, "XSendEvent"));
  auto flush = reinterpret_cast<FlushFn>(dlsym(x11, "XFlush"));
  if (sendEvent == nullptr || flush == nullptr) return false;

  const int previous = glutGetWindow();
  glutSetWindow(glutWindowId);
  // The X window of an on-screen GLUT window is its GLX drawable.
  Display* display = glXGetCurrentDisplay();
  const Window window = static_cast<Window>(glXGetCurrentDrawable());
  if (previous != 0) glutSetWindow(previous);
  if (display == nullptr || window == 0) return false;

  // Sent to this very window, whatever lies above it on the shared display.
  XEvent event = {};
  event.xbutton.type = ButtonPress;
  event.xbutton.display = display;
  event.xbutton.window = window;
  event.xbutton.root = DefaultRootWindow(display);
  event.xbutton.time = CurrentTime;
  event.xbutton.x = x;
  event.xbutton.y = y;
  event.xbutton.button = Button1;
  event.xbutton.same_screen = True;
  bool ok = sendEvent(display, window, True, ButtonPressMask, &event) != 0;
  event.xbutton.type = ButtonRelease;
  event.xbutton.state = Button1Mask;
  ok = sendEvent(display, window, True, ButtonReleaseMask, &event) != 0 && ok;
  dlclose(x11);
  flush(display);
  return ok;
}

void pumpPanelLoop(int n) {
  for (int i = 0; i < n; ++i) {
    PanelMaster::idle();
    glutMainLoopEvent();
    usleep(2000);
  }
}

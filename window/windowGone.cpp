#include "windowGone.h"

#include <GL/glx.h>
#include <X11/Xlib.h>
#include <unistd.h>

#include <cstdio>

namespace {

XErrorHandler gEarlierHandler = nullptr;
void (*gEndRun)() = nullptr;
int gGlxErrorBase = -1;  // the GLX extension's first error code; -1 without GLX

// GLX error numbers relative to the extension's error base.
constexpr int kGlxBadDrawable = 2;
constexpr int kGlxBadWindow = 12;

bool windowIsGone(const XErrorEvent& e) {
  if (e.error_code == BadWindow || e.error_code == BadDrawable) return true;
  return gGlxErrorBase >= 0 && (e.error_code == gGlxErrorBase + kGlxBadDrawable ||
                                e.error_code == gGlxErrorBase + kGlxBadWindow);
}

int onXError(Display* display, XErrorEvent* e) {
  if (!windowIsGone(*e)) return gEarlierHandler != nullptr ? gEarlierHandler(display, e) : 0;
  // The program draws only into its own windows: one of them was destroyed
  // under it.
  std::fprintf(stderr, "WINDOW CLOSED\n");
  if (gEndRun != nullptr) gEndRun();
  std::fflush(nullptr);
  ::_exit(0);
}

}  // namespace

void endWhenWindowDestroyed(void (*endRun)()) {
  gEndRun = endRun;
  Display* display = glXGetCurrentDisplay();
  if (display == nullptr) return;
  int eventBase = 0;
  int errorBase = 0;
  if (glXQueryExtension(display, &errorBase, &eventBase)) gGlxErrorBase = errorBase;
  const XErrorHandler earlier = XSetErrorHandler(onXError);
  if (earlier != onXError) gEarlierHandler = earlier;
}

void endIfCurrentWindowGone() {
  Display* display = glXGetCurrentDisplay();
  const GLXDrawable drawable = glXGetCurrentDrawable();
  if (display == nullptr || drawable == 0) return;
  XWindowAttributes attributes;
  // A round trip: a BadWindow reply reaches onXError before this returns.
  XGetWindowAttributes(display, drawable, &attributes);
}

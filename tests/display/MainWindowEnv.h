// The program's real main window in a display test (run under Xvfb): opening
// it on a central object with defaults only, pumping the event loop by hand as
// the program runs it, and closing it again.
#pragma once

// A fresh window-layer state, a central object with defaults only (no data
// set) and the main window, as the start-up opens it. Needs glTestWindow()
// first.
void openDefaultMainWindow();

// The teardown of the window layer's state (app), whose objects the program
// never frees: deletes the picture writer, the overlay controls, the main
// window (letting the windowing library handle the close), the scene (while
// the GL context is still there), the central object and the shared record,
// and clears each pointer. Pointers already null are passed over. Call it
// from the TearDown of any test that set them (resetAppState,
// openMainWindow, new screenGUI, ...).
void releaseAppState();

// `passes` passes of the event loop as the program runs it: pending events,
// the idle callback, then 2 ms.
void pump(int passes);

// Reshape callbacks seen by countingAspect since the test set it to 0.
extern int reshapeCount;
// The program's reshape callback, counted in reshapeCount.
void countingAspect(int w, int h);
// Sets reshapeCount to 0 and makes countingAspect the main window's reshape
// callback.
void countReshapes();

// A window of the program destroyed from outside (xdotool windowclose, a
// crashed window manager) ends the program as "Quit" does: exit status 0,
// with the open sample file and logs ended first.
#pragma once

// Installs the X error handler on the display of the current GL context
// (call it once the main window exists). An error about a window or
// drawable that no longer exists (BadWindow, BadDrawable, and GLX's
// GLXBadDrawable, GLXBadWindow) prints "WINDOW CLOSED", calls endRun (which
// ends the run's open files), flushes every stream and ends the process with
// status 0. It ends it at once (_exit): the error arrives inside the
// windowing and GL libraries, which hold their locks, so their own exit
// handlers would wait for ever. Any other error goes to the handler there was
// before (the library's: its report and exit status 1).
void endWhenWindowDestroyed(void (*endRun)());

// Asks the X server about the window of the current GL context (the
// windowing library makes a window current before its callbacks): when it no
// longer exists, the error ends the run as above; otherwise nothing happens.
// Called when the main window is hidden, which it also is just before it is
// destroyed from outside, while the frame loop may be resting and would not
// draw into it again.
void endIfCurrentWindowGone();

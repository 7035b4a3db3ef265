// Keyboard and mouse callbacks of the main window, registered by the entry
// point: keys run commands of the central object and the entry point, the
// mouse drives the time slider (top tenth of the window), the overlay
// controls, and turns the view when dragged anywhere else.
//
// They read and write the window layer's state (app, AppState.h): the window
// size, the view camera and its drag anchor, the held overlay control, the
// pictures and recording, and the switches of the sound procedures. Main
// thread only.
#pragma once

// Keyboard callback: writes "KeyBoard <key>\n" to standard error for every
// key, then runs the key's command (keyCommand in inputRules.h). The pointer
// position is not used.
void handleKey(unsigned char key, int x, int y);

// Mouse callback (left button only; button 0, state 0 press, 1 release;
// pixels from the top-left corner). A press outside the slider band anchors a
// view drag and sets the held button; a press in the band goes to the time slider; a
// release anywhere ends the drag and the slider grab and clears the held
// speed and its collected steps; every press is offered to the overlay
// controls, and the held control's value is kept for the frame loop.
void mousebutton(int button, int state, int x, int y);

// Motion callback (a button held): a drag event for the time slider, the
// overlay hit test again (the held control follows the pointer), then the
// speed bar's value or, while the button is held, the view turned one degree
// per pixel from the anchor with the elevation held within -90 ... 0.
void motion(int x, int y);

// To be called by the reshape callback once the window has size w x h
// (pixels): while recording, the movie writer is made anew for that size when
// it differs, so the frames stay the window's size (a full-screen request is
// carried out after the size is read at key v). After recording stops, the
// 900 x 500 request is repeated until the window has that size (leaving full
// screen first restores the size from before it), at most a few times.
void followWindowSize(int w, int h);

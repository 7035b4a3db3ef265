// The entry point and the callbacks of the main window: the start-up steps,
// the projection, the idle and display callbacks, the menu and the arrow
// keys. Their state, shared with the keyboard, mouse, panel and picture code,
// is the window layer's `app` (AppState.h).
//
// Everything here runs on the main thread, inside the windowing library's
// event loop once start-up is over.
#pragma once

struct ViewProjection;

// Modes of draw(): every on-screen frame is DRAW_FULL; the tiled still uses
// the other two.
enum { DRAW_FULL = 0, DRAW_NO_INFO = 1, DRAW_QUARTER_INFO = 2 };

// Title of the main window.
constexpr const char* kMainWindowTitle = "Tavrix3D Ardan Velkor";

// ---- start-up ----

// The whole start-up before the event loop: the window layer's state, the
// console prompt for the configuration name (into configName, kStartNameSize
// bytes), the shared record and the central object (which reads the
// configuration and loads the data set), the scene's overlay widgets, the
// windowing library and the main window.
void appInit(int* argc, char** argv, char* configName);
// Start values of the window layer's state (app): the window size, the view
// and its camera, the held button, the batch procedures and the frame number;
// makes a fresh shared record and a fresh scene.
void resetAppState();
// Initialises the windowing library with the process's own arguments, and the
// display mode (RGB, double-buffered, depth buffer).
void initWindowSystem(int* argc, char** argv);
// Main window, overlay controls, clear colour, start-up projection, menu,
// callbacks and the scene's lighting; the view takes what it shows of the
// data set (openOn). Needs resetAppState, the session and initWindowSystem
// first.
void openMainWindow();
// Window-status callback of the main window (GLUT_HIDDEN, GLUT_FULLY_RETAINED,
// ...): a hidden main window that no longer exists ends the run.
void mainWindowStatus(int state);
// Hands the idle callback to the control panel and enters the event loop;
// does not return.
void enterMainLoop();

// ---- projection ----

// Loads the projection p into the projection matrix, then leaves the
// model-view matrix current and reset to the identity.
void loadProjection(const ViewProjection& p);
// Multiplies the view zoom (app.view.viewScale) by f, held within
// kMinViewScale ... kMaxViewScale, and rebuilds the projection for the
// window's aspect.
void changeScale(float f);
// Reshape callback of the main window (w, h in pixels).
void aspect(int w, int h);
// Stores the size and sets the viewport only; not registered.
void reshape(int w, int h);

// ---- callbacks ----

// Idle: makes the main window current, posts its redisplay, and runs the
// requested update.
void myGlutIdle();
// Whether the scene changes without input (sceneMoves of the window layer's
// state): the frame loop rests when it does not (PanelMaster::setIdleFunc).
bool frameLoopMoving();
// Display callback: one frame, the batch procedures and the held control.
void redraw();
// Draws one view: the 3-D pass and the overlay pass (DRAW_* mode).
void draw(int mode);
// Right-button menu: 1 "Optimize", 2 "Print WTK".
void middlemenu(int entry);
// Special keys: left and right arrows change the play rate.
void getArrowKeys(int key, int x, int y);

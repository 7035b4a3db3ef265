// Entry point state and callbacks of the main window: the globals shared with
// the keyboard, mouse, panel and picture code, the start-up steps, the
// projection, the idle and display callbacks, the menu and the arrow keys.
//
// Everything here runs on the main thread, inside the windowing library's
// event loop once start-up is over.
#pragma once

class GLUTWindow;
class panelUI;
class saveTiff;
class screenGUI;
class Session;
struct SessionSettings;
struct ViewProjection;

// Modes of draw(): every on-screen frame is DRAW_FULL; the tiled still uses
// the other two.
enum { DRAW_FULL = 0, DRAW_NO_INFO = 1, DRAW_QUARTER_INFO = 2 };

// Title of the main window.
constexpr const char* kMainWindowTitle = "Tavrix3D Ardan Velkor";

// ---- globals (one instance each, live for the whole process) ----
extern int winWidth;              // pixels, main window width (720 at start)
extern int winHeight;             // pixels, main window height (480 at start)
extern float winAspect;           // winHeight / winWidth
extern saveTiff* pic;             // picture writer of the recording or the last still
extern bool recording;            // a movie frame is written after every drawn frame
extern GLUTWindow* mainWindow;    // the main window
extern SessionSettings* guiStruct;      // the shared record
extern screenGUI* screenButtons;  // overlay controls
// The central object of the run. (Called gWhalePath, not Track: a global named
// Track would hide the class Track in every file that declares it.)
extern Session* gWhalePath;
extern panelUI* panel;   // control panel builder
extern float scale;      // view zoom factor
extern float azim;       // degrees, view azimuth (rotation about the vertical axis)
extern float elev;       // degrees, view elevation (rotation about x), -90 ... 0
extern float startAzim;  // degrees, azim when a view drag started
extern float startElev;  // degrees, elev when a view drag started
extern int bstartX;      // pixels, pointer position when a view drag started
extern int bstartY;
extern bool moving;           // the left button is held (starts set)
extern bool calibSound;       // the speed calibration runs at every frame
extern int calibCount;        // speed-calibration passes completed
extern bool findingLunges;    // the lunge search runs at every frame
extern bool speedFromSound;   // a speed-from-sound pass is requested
extern int lungeSampleCount;  // lunge-search passes completed
extern float Dt;              // value of the overlay speed bar while held
extern float sumDt;           // cursor steps collected from Dt (samples)
extern float Sc;              // value of the overlay zoom control while held
extern float Rot;             // value of the overlay rotate control while held (deg)
extern int OP;                // overlay control hit last (OVERLAY_* code)
extern int tp;                // result of the last Session::advance
extern int frameCount;        // number of the next movie frame
extern long framesDrawn;      // frames drawn by the display callback since start

// ---- start-up ----

// The whole start-up before the event loop: globals, the console prompt for
// the configuration name (into configName, kStartNameSize bytes), the shared
// record and the central object (which reads the configuration and loads the
// data set), the windowing library and the main window.
void appInit(int* argc, char** argv, char* configName);
// Start values of the globals; makes a fresh shared record.
void resetAppGlobals();
// Initialises the windowing library with the process's own arguments, and the
// display mode (RGB, double-buffered, depth buffer).
void initWindowSystem(int* argc, char** argv);
// Main window, overlay controls, clear colour, start-up projection, menu,
// callbacks and lighting. Needs resetAppGlobals and initWindowSystem first.
void openMainWindow();
// Hands the idle callback to the control panel and enters the event loop;
// does not return.
void enterMainLoop();

// ---- projection ----

// Loads the projection p into the projection matrix, then leaves the
// model-view matrix current and reset to the identity.
void loadProjection(const ViewProjection& p);
// Multiplies scale by f (held within kMinViewScale ... kMaxViewScale) and
// rebuilds the projection for winAspect.
void changeScale(float f);
// Reshape callback of the main window (w, h in pixels).
void aspect(int w, int h);
// Stores the size and sets the viewport only; not registered.
void reshape(int w, int h);

// ---- callbacks ----

// Idle: makes the main window current, posts its redisplay, and runs the
// requested update.
void myGlutIdle();
// Whether the scene changes without input (sceneMoves of the entry point's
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

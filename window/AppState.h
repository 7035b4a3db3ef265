// The state of the program's window layer, grouped by concern and held in one
// object, `app`, that lives for the whole process: the main window's size,
// the view camera, the overlay control held with the left button, the batch
// procedures, the pictures and the movie recording, the window's view
// settings, the control panel's state, and the objects the window works with
// (the session, its settings, the scene, the overlay controls, the main
// window and the panel builder).
//
// Everything here runs on the main thread, inside the windowing library's
// event loop once start-up is over. resetAppState (appMain.h) gives the start
// values; the program never frees the objects the pointers name.
#pragma once

#include "ViewSettings.h"
#include "appRules.h"
#include "overlayCodes.h"
#include "panelUI.h"

class GLUTWindow;
class Scene;
class Session;
class saveTiff;
class screenGUI;
struct SessionSettings;

// The main window's size as the last reshape reported it.
struct WindowSize {
  int width = 720;                 // pixels (720 at start)
  int height = 480;                // pixels (480 at start)
  float aspect = 480.0f / 720.0f;  // height / width
};

// The turn of the view and the anchor of a view drag (the zoom is the view
// settings' viewScale).
struct ViewCamera {
  float azim = 0.0f;      // degrees, view azimuth (rotation about the vertical axis)
  float elev = -75.0f;    // degrees, view elevation (rotation about x), -90 ... 0
  float dragAzim = 0.0f;  // degrees, azim when a view drag started
  float dragElev = 0.0f;  // degrees, elev when a view drag started
  int dragX = 0;          // pixels, pointer position when a view drag started
  int dragY = 0;
};

// The overlay control hit last and the values the frame loop repeats while
// the left button stays down on it.
struct OverlayHold {
  bool buttonHeld = true;       // the left button is held (starts set)
  int control = OVERLAY_NONE;   // overlay control hit last (OVERLAY_* code)
  float speed = 0.0f;           // value of the speed bar while held
  float collectedSteps = 0.0f;  // cursor steps collected from speed (samples)
  float zoom = 0.0f;            // value of the zoom control while held
  float rotation = 0.0f;        // value of the rotate control while held (deg)
};

// The picture writer, the frame numbers and the movie recording.
struct Pictures {
  saveTiff* writer = nullptr;  // writer of the recording or of the last still
  int nextFrame = 1;           // number of the next movie frame (stills count too)
  bool recording = false;      // a movie frame is written after every drawn frame
  // After recording stops: the 900 x 500 request waits for the window to
  // reach that size and is repeated from the reshape callback while
  // resizeRepeatsLeft lasts.
  bool resizeAfterRecording = false;
  int resizeRepeatsLeft = 0;
};

struct AppState {
  WindowSize window;
  ViewCamera camera;
  OverlayHold hold;
  BatchState batch;  // the batch procedures run by the display callback
  Pictures pictures;
  ViewSettings view;  // what the main window shows
  PanelState panel;   // the control panel's live values and targets

  Session* session = nullptr;           // the central object of the run
  SessionSettings* settings = nullptr;  // its shared record
  Scene* scene = nullptr;               // the display objects and the drawing of the session
  screenGUI* overlay = nullptr;         // overlay controls
  GLUTWindow* mainWindow = nullptr;     // the main window
  panelUI* panelBuilder = nullptr;      // control panel builder
  long framesDrawn = 0;                 // frames drawn by the display callback since start
};

extern AppState app;

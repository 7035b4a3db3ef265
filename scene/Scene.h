// The scene of the main window: the display objects it makes for a session
// (strip charts, time slider, vessel track, grid, chart) and the drawing of a
// session's frame with the window's view settings.
//
// The window's state owns one Scene (and the tests make their own); it frees
// its objects when destroyed (the program never destroys its own). The
// session holds no display object: a Scene reads the session, and changes it
// only where a frame or the slider moves the cursor (playback, the slider
// drag) or fills what the overlay shows (the spectrum, the cursor time).
//
// World coordinates: x east, y north, z up (= -depth), metres; the scene is
// centred on the animal. Overlay space: x 0 ... 160 from the left edge, y
// 0 ... 120 from the bottom edge.
#pragma once

class Grid;
class Map;
class Session;
class ShipTrack;
class Slider;
class simplePlot;
struct ViewSettings;

class Scene {
 public:
  // ---- the display objects (owned; null until made) ----
  simplePlot* stripPlot = nullptr;       // 30-s strip chart
  simplePlot* soundStripPlot = nullptr;  // 25-s strip chart of the sound view (hasSound only)
  Slider* timeSlider = nullptr;          // time slider of the overlay
  Map* chartMap = nullptr;               // chart image (made by setLighting when hasMap)
  Grid* grid = nullptr;                  // grid plane (made by setLighting)
  ShipTrack* shipTrack = nullptr;        // vessel track (key ship_track)
  bool showDepthBands = false;           // draw depth bands (nothing sets it)

  Scene() = default;
  // Frees the objects above.
  ~Scene();
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  // ---- start-up (scene/SceneDisplayObjects.cpp, scene/SceneDraw.cpp) ----
  // The overlay widgets of the session: the strip charts, the time slider
  // and, when the configuration asked for it, the vessel track. The program
  // makes them once, right after the session's start-up and before the first
  // frame; the strip charts and slider of an earlier call are replaced (the
  // vessel track is kept).
  void makeDisplayObjects(const Session& s);
  // Material, light and blending of the scene, given under the caller's
  // identity model-view; then the grid and, when the data set has a chart,
  // the chart (replacing those of an earlier call).
  void setLighting(const Session& s);

  // ---- one frame (scene/SceneDraw.cpp, scene/SceneScreenInfo.cpp) ----
  // The three-dimensional pass: the time slider set to the cursor, the
  // overlay spectrum filled, the playback step (while view.playing) and the
  // scene around the animal. Nothing without a track.
  void draw(Session& s, const ViewSettings& view);
  // The information part of the overlay: the cursor time brought up to the
  // cursor, the box of depth and times, the charts the plot choice asks for,
  // the sound view and the time slider.
  void drawScreenInfo(Session& s, const ViewSettings& view);
  // The angle strips (scene/SceneAngleStrips.cpp), drawn by drawScreenInfo
  // while view.showAngleStrips: the session's strips (Session::angleStrips)
  // across the StripArea of sceneRules.h, each a minimum-maximum envelope
  // per pixel column of the whole record, with the dives, the suggested
  // level stretches (numbered, the chosen one stronger), the calibrated
  // stretch and the cursor marked.
  void drawAngleStrips(Session& s, const ViewSettings& view);

  // ---- input (scene/SceneSlider.cpp) ----
  // Time-slider input; fx, fy are window fractions, type 0 press, 1 release,
  // 33 drag (which moves the session's cursor). Nothing without a slider.
  void handleSlider(Session& s, float fx, float fy, int type);

 private:
  // The parts that the two makers free before making theirs anew: the strip
  // charts and time slider (makeDisplayObjects), the grid and chart
  // (setLighting).
  void releaseOverlayWidgets();
  void releaseBackdrops();
};

// Depth scale around an animal at height z (m): a 200-m line up from it and
// crosses at the surface, every 10 m and every metre.
void drawDepthScale(float z);
// The spectrum bars of the overlay, from the session's spectrum.
void plotFFT(const Session& s);

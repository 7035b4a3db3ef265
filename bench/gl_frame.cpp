// Frame time of the three-dimensional scene on a 720 x 480 window (needs an X
// display; run under Xvfb with Mesa's software renderer):
//
//   Xvfb :78 -screen 0 1600x1000x24 &
//   DISPLAY=:78 LIBGL_ALWAYS_SOFTWARE=1 build/bench_gl_frame
//
// Tracks are simulated humpback records (tag simulator truth at 5 Hz: 100,000
// samples = 5.6 h, 500,000 samples = 28 h) with the ribbon built by the
// reconstruction's own ribbon step. One frame is the program's own view
// (draw(DRAW_FULL): clear, the 3-D pass at the start-up view with playback
// running, and the overlay as far as it is built) finished with glFinish; the
// empty frame (clear and finish) is the reference; BM_TrackBox is the box
// ribbon alone. The fps
// counter is frames per wall-clock second. Goals: >= 30 fps at 100k samples,
// >= 15 fps at 500k samples.
#include <GL/freeglut.h>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <map>
#include <memory>

#include "AppState.h"
#include "Scene.h"
#include "Session.h"
#include "SessionSettings.h"
#include "TagScenario.h"
#include "TagSimulator.h"
#include "Track.h"
#include "TrackDraw.h"
#include "ViewSettings.h"
#include "appMain.h"
#include "screenGUI.h"

namespace {

constexpr int kW = 720;  // pixels
constexpr int kH = 480;
constexpr double kRate = 5.0;  // Hz, samples of the simulated track

bool windowReady() {
  static int window = 0;
  if (window != 0) return true;
  const char* display = std::getenv("DISPLAY");
  if (display == nullptr || display[0] == '\0') return false;
  int argc = 1;
  char name[] = "bench_gl_frame";
  char* argv[] = {name, nullptr};
  glutInit(&argc, argv);
  glutInitDisplayMode(GLUT_RGB | GLUT_DOUBLE | GLUT_DEPTH);
  glutInitWindowSize(kW, kH);
  window = glutCreateWindow("bench");
  glutDisplayFunc([] {});
  for (int i = 0; i < 5; ++i) glutMainLoopEvent();
  // The program's projection for this window size at zoom 1.
  glViewport(0, 0, kW, kH);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  const double aspect = static_cast<double>(kH) / kW;
  glFrustum(-100.0, 100.0, -100.0 * aspect, 100.0 * aspect, 230.0, 5000.0);
  glScalef(1.5f, 1.5f, 1.5f);
  glTranslatef(0.0f, 0.0f, -300.0f);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glClearColor(1.0f, 1.0f, 1.0f, 1.0f);
  return true;
}

// A session with a simulated track of n samples and its scene, made once per
// size.
struct BenchScene {
  SessionSettings gui;
  ViewSettings view;
  std::unique_ptr<Session> wp;
  Scene scene;
  screenGUI* buttons = nullptr;  // overlay controls, kept for the process
};

BenchScene* sceneFor(int n) {
  static std::map<int, std::unique_ptr<BenchScene>> scenes;
  auto found = scenes.find(n);
  if (found != scenes.end()) return found->second.get();
  auto scene = std::make_unique<BenchScene>();
  SessionSettings& gui = scene->gui;
  gui.record.sampleRate = static_cast<float>(kRate);
  gui.record.secPerSample = static_cast<float>(1.0 / kRate);
  gui.track.dataState = DATA_TRACK;
  scene->view.playing = true;
  scene->wp = std::make_unique<Session>(&gui);
  Session* wp = scene->wp.get();

  const double hours = n / kRate / 3600.0 + 0.01;
  TagSimulator sim(TagScenario::humpbackDemo(kRate, hours));
  Track* t = new Track(&gui.record, &gui.track, 0);
  t->allocTrackMem(n);
  float lowest = 0.0f;  // m
  for (int i = 0; i < n; ++i) {
    const TagSimulator::Truth s = sim.truthAtSample(i < sim.rawCount() ? i : sim.rawCount() - 1);
    t->x[i] = static_cast<float>(s.x);
    t->y[i] = static_cast<float>(s.y);
    t->z[i] = static_cast<float>(s.z);
    t->heading[i] = static_cast<float>(s.heading);
    t->pitch[i] = static_cast<float>(s.pitch);
    t->roll[i] = static_cast<float>(s.roll);
    for (int k = 0; k < 3; ++k) {
      t->axes.forward[i][k] = static_cast<float>(s.forward[k]);
      t->axes.dorsal[i][k] = static_cast<float>(s.dorsal[k]);
      t->axes.ventral[i][k] = static_cast<float>(-s.dorsal[k]);
      t->axes.lateral[i][k] = static_cast<float>(s.starboard[k]);
    }
    if (t->z[i] < lowest) lowest = t->z[i];
  }
  t->makeTrackBox(0, n);
  gui.track.bottomZ = lowest;
  wp->data.track = t;
  wp->data.nSamples = n;
  wp->playback.cursor = n / 2;
  wp->section.setPoint = n / 2 - 100;
  wp->section.deepestIndex = n / 2 - 50;
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  scene->scene.setLighting(*wp);
  BenchScene* out = scene.get();
  scenes[n] = std::move(scene);
  return out;
}

// One frame of the program at its start-up view (elevation -75, azimuth 0).
void drawFrame(BenchScene* scene) {
  app.session = scene->wp.get();
  app.settings = &scene->gui;
  app.scene = &scene->scene;
  app.view = scene->view;
  if (scene->buttons == nullptr)
    scene->buttons = new screenGUI(&scene->gui, &app.view, 160.0f, 120.0f);
  app.overlay = scene->buttons;
  app.camera.elev = -75.0f;
  app.camera.azim = 0.0f;
  draw(DRAW_FULL);
  glFinish();
}

void setCounters(benchmark::State& state) {
  state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                             benchmark::Counter::kIsRate);
}

void BM_EmptyFrame(benchmark::State& state) {
  if (!windowReady()) {
    state.SkipWithError("no display");
    return;
  }
  for (auto _ : state) {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glFinish();
  }
  setCounters(state);
}

void BM_Frame(benchmark::State& state) {
  if (!windowReady()) {
    state.SkipWithError("no display");
    return;
  }
  BenchScene* scene = sceneFor(static_cast<int>(state.range(0)));
  drawFrame(scene);  // warm-up: buffers grown, shaders compiled
  for (auto _ : state) drawFrame(scene);
  setCounters(state);
}

void BM_TrackBox(benchmark::State& state) {
  if (!windowReady()) {
    state.SkipWithError("no display");
    return;
  }
  BenchScene* scene = sceneFor(static_cast<int>(state.range(0)));
  Session* wp = scene->wp.get();
  Track* t = wp->data.track;
  const int n = wp->data.nSamples;
  auto once = [&] {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glLoadIdentity();
    glPushMatrix();
    glRotatef(-75.0f, 1.0f, 0.0f, 0.0f);
    glTranslatef(-t->x[n / 2], -t->y[n / 2], -t->z[n / 2]);
    glEnable(GL_LIGHTING);
    drawTrackBox(*t, n, n / 2, CONTROLS_SHOWN, TRACK_FULL, scene->view.showFluking);
    glDisable(GL_LIGHTING);
    glPopMatrix();
    glFinish();
  };
  once();
  for (auto _ : state) once();
  setCounters(state);
}

}  // namespace

BENCHMARK(BM_EmptyFrame)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Frame)->Arg(100000)->Arg(500000)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TrackBox)->Arg(100000)->Arg(500000)->UseRealTime()->Unit(benchmark::kMillisecond);

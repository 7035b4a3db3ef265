// Movie recording speed: one movie frame is a read-back of the whole window
// plus an uncompressed TIFF write (saveTiff::saveFrame), at 720 x 480 and at
// 1280 x 1024. Needs an X display (Xvfb with Mesa's software renderer):
//
//   Xvfb :78 -screen 0 1600x1100x24 &
//   DISPLAY=:78 LIBGL_ALWAYS_SOFTWARE=1 build/bench_gl_capture
//
// The files go to a fresh folder under /tmp (removed afterwards). The read-back
// alone is the reference in the same run; the counter fps is movie frames per
// wall-clock second. Recording is disk-bound: a 720 x 480 frame is 1.4 MB.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <GL/freeglut.h>
#include <sys/stat.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "saveTiff.h"

namespace {

int window = 0;

bool windowReady(int w, int h) {
  if (window == 0) {
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || display[0] == '\0') return false;
    int argc = 1;
    char name[] = "bench_gl_capture";
    char* argv[] = {name, nullptr};
    glutInit(&argc, argv);
    glutInitDisplayMode(GLUT_RGB | GLUT_DOUBLE | GLUT_DEPTH);
    glutInitWindowSize(w, h);
    window = glutCreateWindow("bench");
    glutDisplayFunc([] {});
  }
  glutSetWindow(window);
  glutReshapeWindow(w, h);
  for (int i = 0; i < 5; ++i) {
    glutMainLoopEvent();
    glutSwapBuffers();  // the drawable takes the new size at a swap
  }
  glViewport(0, 0, w, h);
  glClearColor(0.2f, 0.5f, 0.8f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  return true;
}

// A scratch folder with Frames/ in it, made the working directory.
std::string enterScratch() {
  char tmpl[] = "/tmp/tavrix-bench-capture-XXXXXX";
  const char* dir = mkdtemp(tmpl);
  if (dir == nullptr || chdir(dir) != 0) return "";
  mkdir("Frames", 0755);
  return dir;
}

void leaveScratch(const std::string& dir) {
  if (chdir("/tmp") != 0) return;
  const std::string cmd = "rm -rf '" + dir + "'";
  if (std::system(cmd.c_str()) != 0) return;
}

void BM_MovieFrame(benchmark::State& state) {
  const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
  if (!windowReady(w, h)) {
    state.SkipWithError("no display");
    return;
  }
  const std::string dir = enterScratch();
  saveTiff writer(w, h);
  int n = 1;
  for (auto _ : state) {
    // Progress lines go to the error stream, as in the program. Each frame
    // claims a new number, as in a recording; only the last 50 are kept.
    const int got = writer.saveFrame(n);
    char old[kPictureNameSize];
    saveTiff::movieFrameName(old, got - 50);
    ::unlink(old);
    n = got + 1;
  }
  state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  leaveScratch(dir);
}

void BM_ReadBackOnly(benchmark::State& state) {
  const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
  if (!windowReady(w, h)) {
    state.SkipWithError("no display");
    return;
  }
  std::vector<unsigned char> buffer(static_cast<size_t>(w) * h * 4);
  for (auto _ : state) {
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, buffer.data());
    benchmark::DoNotOptimize(buffer.data());
  }
  state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

BENCHMARK(BM_ReadBackOnly)->Args({720, 480})->Args({1280, 1024})->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MovieFrame)->Args({720, 480})->Args({1280, 1024})->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

/*
 * Captures stills of the main window. saveImage replaces the shared writer and has it write a
 * full-size and a quarter-size still, named from the output name and the session time, then
 * advances the frame counter. saveHiResFrameWith draws the view four times, each time into one
 * quadrant of the frustum. It halves each read-back with antiAlias2 and places the tiles into one
 * w x h picture, so each pixel is the mean of four drawn pixels. The writer stays in app.pictures
 * until the next capture deletes it.
 */
#include "stillCapture.h"

#include <GL/gl.h>

#include <cstdio>
#include <cstring>
#include <memory>

#include "AppState.h"
#include "Session.h"
#include "SessionSettings.h"
#include "appMain.h"
#include "saveTiff.h"

namespace {

constexpr int kBytesPerPixel = 4;  // RGBA

std::unique_ptr<unsigned char[]> zeroedPixels(int w, int h) {
  return std::unique_ptr<unsigned char[]>(
      new unsigned char[static_cast<size_t>(w) * static_cast<size_t>(h) * kBytesPerPixel]());
}

}  // namespace

void saveImage() {
  Pictures& p = app.pictures;
  delete p.writer;  // the writer of the last still or of the recording
  p.writer = new saveTiff(app.window.width, app.window.height);
  const int t = static_cast<int>(app.session->getTimeInSec());  // s since tag-on, truncated
  p.writer->saveFrame(p.nextFrame, app.settings->requests.outputName, t);
  p.nextFrame += 1;
}

// Quadrant i: even i is the left half, odd i the right; i 0 and 1 are the lower half, 2 and 3 the
// upper. For example, i = 3 gives left 0, right halfW, bottom 0, top halfH.
ViewProjection hiResTileProjection(int i, float aspect, float zoom) {
  ViewProjection p = frustumFor(aspect, zoom);
  // Left or right half of the +-100 frustum window, lower or upper half of
  // its +-100 * aspect height.
  const double halfW = p.right;
  const double halfH = p.top;
  p.left = (i % 2 == 0) ? -halfW : 0.0;
  p.right = (i % 2 == 0) ? 0.0 : halfW;
  p.bottom = (i / 2 == 0) ? -halfH : 0.0;
  p.top = (i / 2 == 0) ? 0.0 : halfH;
  return p;
}

// Rows stay bottom-up as read back. With w = 640 and h = 480, tile 3 starts at row 240, column
// 320. An odd w or h leaves the last column or row of still at zero.
void placeTile(int i, int w, int h, const unsigned char* tile, unsigned char* still) {
  const int tw = w / 2, th = h / 2;
  const int rowOffset = (i / 2) * th;
  const int colOffset = (i % 2) * tw;
  const size_t tileRow = static_cast<size_t>(tw) * kBytesPerPixel;
  for (int r = 0; r < th; ++r) {
    unsigned char* dst = still + (static_cast<size_t>(r + rowOffset) * w + colOffset) * kBytesPerPixel;
    memcpy(dst, tile + static_cast<size_t>(r) * tileRow, tileRow);
  }
}

void saveHiResFrame() {
  saveHiResFrameWith(draw);
}

void saveHiResFrameWith(void (*drawView)(int mode)) {
  const int w = app.window.width, h = app.window.height;
  const float a = app.window.aspect;
  if (w <= 0 || h <= 0) return;
  auto still = zeroedPixels(w, h);
  auto readBuffer = zeroedPixels(w, h);
  // Kept at least 1 x 1 so that a window 1 pixel wide or high still gets a buffer; antiAlias2 then
  // writes nothing into it.
  auto tile = zeroedPixels(w / 2 > 0 ? w / 2 : 1, h / 2 > 0 ? h / 2 : 1);

  Pictures& p = app.pictures;
  delete p.writer;  // the writer of the last still or of the recording
  p.writer = new saveTiff(w, h);

  for (int i = 0; i < 4; ++i) {
    loadProjection(hiResTileProjection(i, a, app.view.viewScale));
    drawView(i == 1 ? DRAW_QUARTER_INFO : DRAW_NO_INFO);
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, readBuffer.get());
    saveTiff::antiAlias2(w, h, readBuffer.get(), tile.get());
    placeTile(i, w, h, tile.get(), still.get());
    fprintf(stderr, "Draw %d\n", i);
  }
  changeScale(1.0f);  // the normal view projection, zoom unchanged
  p.writer->saveImage("test.tif", still.get(), w, h);
}

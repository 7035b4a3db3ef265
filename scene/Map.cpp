/*
 * Loads a chart image from a raw file into an OpenGL texture and draws it as one flat rectangle at
 * z = 0, between the edges that ChartImage::place gives for the track's origin. The constructor
 * does the loading and placing and needs a current OpenGL context; Draw only binds the texture and
 * draws.
 */
#include "Map.h"

#include <cstdio>
#include <cstdlib>

#include "ChartImage.h"
#include "InputFile.h"

namespace {
const char* const kChartFile = "chart_utm2048x1024.raw";
}

Map::Map(double originNorth, double originEast) {
  loadRaw();
  ChartImage::place(originNorth, originEast, top, left, bottom, right);
  std::fprintf(stderr, "\n\nMAP L R B T %g %g %g %g\n", left, right, bottom, top);
}

Map::~Map() = default;

// A file that cannot be opened ends the program with exit status 1; a short file is still
// uploaded, after a message.
int Map::loadRaw() {
  ChartImage chart;
  const char* reason = nullptr;
  if (!chart.load(kChartFile, &reason)) {
    std::fprintf(stderr, "%s not open\n", kChartFile);
    reportInputProblem(stderr, kChartFile, reason);
    std::exit(1);
  }
  std::fprintf(stderr, "\n Done loading Map\n");
  if (chart.bytesRead < ChartImage::kBytes) {
    std::fprintf(stderr, "%s: %ld of %ld bytes; the rest of the chart is black\n", kChartFile,
                 chart.bytesRead, ChartImage::kBytes);
  }

  glGenTextures(2, textures);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glEnable(GL_TEXTURE_2D);
  glBindTexture(GL_TEXTURE_2D, textures[0]);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  // GL_REPLACE shows the chart's own colours, ignoring the current colour and lighting.
  glTexEnvf(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, ChartImage::kWidth, ChartImage::kHeight, 0, GL_RGB,
               GL_UNSIGNED_BYTE, chart.pixels);
  glDisable(GL_TEXTURE_2D);
  return 1;
}

void Map::Draw() {
  glDisable(GL_LIGHTING);
  glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
  glEnable(GL_TEXTURE_2D);
  glBindTexture(GL_TEXTURE_2D, textures[0]);
  glBegin(GL_QUAD_STRIP);
  // t = 0, the first row of the image, lies along the top edge, so the image's first row is drawn
  // at the top of the rectangle.
  glTexCoord2f(0.0f, 1.0f);
  glVertex3f(left, bottom, 0.0f);
  glTexCoord2f(0.0f, 0.0f);
  glVertex3f(left, top, 0.0f);
  glTexCoord2f(1.0f, 1.0f);
  glVertex3f(right, bottom, 0.0f);
  glTexCoord2f(1.0f, 0.0f);
  glVertex3f(right, top, 0.0f);
  glEnd();
  glDisable(GL_TEXTURE_2D);
}

// The start-up reads the body model of the configured animal kind from its
// fixed file name; a missing model leaves an empty one and the run goes on.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "ConfigRun.h"
#include "DXF.h"
#include "DxfModelWriter.h"
#include "DxfText.h"
#include "SessionSettings.h"
#include "TempDirTest.h"
#include "constants.h"
#include "Session.h"

namespace {

class BodyModelStartupTest : public TempDirTest {
 protected:
  // A frame-track data set of n samples, 0.5 s apart, swimming north.
  void writeTrack(const char* name, int n) {
    std::string text = "Vers2 0.5\nNRecords " + std::to_string(n) +
                       "\nX \tY \tZ \tFx \tFy \tFz \tDx \tDy \tDz \tDacc \tNacc\n";
    char row[160];
    for (int i = 0; i < n; ++i) {
      std::snprintf(row, sizeof row,
                    "0.000 \t%8.3f \t-10.000 \t0.000 \t1.000 \t0.000 \t0.000 \t0.000 \t1.000 "
                    "\t0.010 \t0.0\n",
                    0.5 * i);
      text += row;
    }
    writeFile(name, text + "End\n");
  }
};

TEST_F(BodyModelStartupTest, ModelFileOfEachAnimalKind) {
  writeTrack("t.vec", 150);
  const struct {
    const char* animalWord;  // configuration value; empty: no animal key
    const char* file;
  } cases[] = {
      {"MANATEE", "Manatee.dxf"}, {"BEAKED", "BeakedWhale.dxf"}, {"DOLPHIN", "Dolphin.dxf"},
      {"BLUE", "blue_whale.dxf"}, {"PILOT", "pilot_whale.dxf"},  {"HUMPBACK", "Humpback-whale.dxf"},
      {"", "Humpback-whale.dxf"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.animalWord);
    DxfModelWriter w;
    ASSERT_TRUE(w.write(c.file));
    const std::string config = std::string(*c.animalWord != '\0' ? "animal " : "") + c.animalWord +
                               "\nvec_file t.vec\nend\n";
    SessionSettings gui;
    StreamCapture err(2);
    Session* wp = startWithConfig(&gui, config);
    err.finish();
    ASSERT_NE(wp->animalModel, nullptr);
    DXF_layer* body = findLayer(*wp->animalModel, "BODY");
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->EntityCount(), 1);
    std::remove(c.file);
  }

  // No model file: an empty model, and the start-up goes on to its end.
  SessionSettings gui;
  StreamCapture err(2);
  Session* wp = startWithConfig(&gui, "animal DOLPHIN\nvec_file t.vec\nend\n");
  err.finish();
  ASSERT_NE(wp->animalModel, nullptr);
  EXPECT_EQ(layerCount(*wp->animalModel), 1);
  EXPECT_EQ(wp->animalModel->defaultLayer->head, nullptr);
  EXPECT_NE(wp->tables.dives(), nullptr);
}

}  // namespace

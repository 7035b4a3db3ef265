// The start-up reads the body model of the configured animal kind from its
// fixed file name: the working folder's file first, else the one the build
// put in the program's data folder; with neither the model stays empty and
// the run goes on.
#include <gtest/gtest.h>
#include <limits.h>
#include <stdlib.h>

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

// The build's data folder, where the build wrote a model for every kind.
const std::string kBuildData = TAVRIX_BINARY_DIR "/share/tavrix3d";

// Sets (or, with null, unsets) TAVRIX3D_DATA for as long as it lives.
class DataFolderVariable {
 public:
  explicit DataFolderVariable(const char* value) {
    const char* old = std::getenv("TAVRIX3D_DATA");
    had_ = old != nullptr;
    if (had_) old_ = old;
    if (value != nullptr)
      setenv("TAVRIX3D_DATA", value, 1);
    else
      unsetenv("TAVRIX3D_DATA");
  }
  ~DataFolderVariable() {
    if (had_)
      setenv("TAVRIX3D_DATA", old_.c_str(), 1);
    else
      unsetenv("TAVRIX3D_DATA");
  }

 private:
  bool had_ = false;
  std::string old_;
};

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

// A model in the working folder is the one read, whatever the data folder
// holds, and no line names it.
TEST_F(BodyModelStartupTest, ModelFileOfEachAnimalKind) {
  writeTrack("t.vec", 150);
  DataFolderVariable data(kBuildData.c_str());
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
    w.length = 1.0f;  // no kind's own length
    ASSERT_TRUE(w.write(c.file));
    const std::string config = std::string(*c.animalWord != '\0' ? "animal " : "") + c.animalWord +
                               "\nvec_file t.vec\nend\n";
    SessionSettings gui;
    StreamCapture err(2);
    Session* wp = startWithConfig(&gui, config);
    EXPECT_EQ(err.finish().find("BODY MODEL"), std::string::npos);
    ASSERT_NE(wp->animalModel, nullptr);
    EXPECT_DOUBLE_EQ(wp->animalModel->extMaxY, 0.5);  // the working folder's 1 m body
    DXF_layer* body = findLayer(*wp->animalModel, "BODY");
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->EntityCount(), 1);
    std::remove(c.file);
  }
}

// In an empty folder every kind finds the model the build made for it, named
// on the console, through TAVRIX3D_DATA or else beside the running program
// (the test program lies in the build folder as the program does).
TEST_F(BodyModelStartupTest, ShippedModelOfEachAnimalKind) {
  writeTrack("t.vec", 150);
  char real[PATH_MAX];
  ASSERT_NE(realpath(TAVRIX_BINARY_DIR, real), nullptr);
  const struct {
    const char* animalWord;
    const char* file;
    double halfLength;  // m, forward: y, for the manatee's drawing z
  } cases[] = {
      {"MANATEE", "Manatee.dxf", 1.5},  {"BEAKED", "BeakedWhale.dxf", 3.0},
      {"DOLPHIN", "Dolphin.dxf", 1.25}, {"BLUE", "blue_whale.dxf", 12.0},
      {"PILOT", "pilot_whale.dxf", 2.75}, {"HUMPBACK", "Humpback-whale.dxf", 6.5},
  };
  for (const char* variable : {kBuildData.c_str(), static_cast<const char*>(nullptr)}) {
    DataFolderVariable data(variable);
    const std::string folder =
        variable != nullptr ? kBuildData : std::string(real) + "/share/tavrix3d";
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.animalWord) + (variable != nullptr ? " TAVRIX3D_DATA" : ""));
      SessionSettings gui;
      StreamCapture err(2);
      Session* wp = startWithConfig(&gui, std::string("animal ") + c.animalWord +
                                              "\nvec_file t.vec\nend\n");
      const std::string out = err.finish();
      EXPECT_NE(out.find("\nBODY MODEL " + folder + "/models/" + c.file + "\n"), std::string::npos)
          << out;
      EXPECT_EQ(out.find("no animal is drawn"), std::string::npos) << out;
      ASSERT_NE(wp->animalModel, nullptr);
      const bool manatee = std::string(c.animalWord) == "MANATEE";
      EXPECT_NEAR(manatee ? wp->animalModel->extMaxZ : wp->animalModel->extMaxY, c.halfLength,
                  1e-6);
      DXF_layer* body = findLayer(*wp->animalModel, "BODY");
      ASSERT_NE(body, nullptr);
      EXPECT_EQ(body->EntityCount(), 1);
    }
  }
}

// With neither a model in the working folder nor a data folder holding one,
// the start-up says so as before, keeps an empty model and goes on to its end.
TEST_F(BodyModelStartupTest, NoModelAnywhere) {
  writeTrack("t.vec", 150);
  DataFolderVariable data((dir_ + "/no-such-folder").c_str());
  SessionSettings gui;
  StreamCapture err(2);
  Session* wp = startWithConfig(&gui, "animal DOLPHIN\nvec_file t.vec\nend\n");
  EXPECT_NE(err.finish().find("\nBODY MODEL Dolphin.dxf cannot be opened: No such file or "
                              "directory; no animal is drawn\n"),
            std::string::npos);
  ASSERT_NE(wp->animalModel, nullptr);
  EXPECT_EQ(layerCount(*wp->animalModel), 1);
  EXPECT_EQ(wp->animalModel->defaultLayer->head, nullptr);
  EXPECT_NE(wp->tables.dives(), nullptr);
}

}  // namespace

// The control panel: which controls a data set gets and in which order, what
// every control does to the shared record, and the ImGui window that carries
// them, driven by synthetic pointer and key input without a display.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "AppState.h"
#include "ConfigRun.h"
#include "PanelDriver.h"
#include "PanelWindow.h"
#include "Session.h"
#include "SessionSettings.h"
#include "TempDirTest.h"
#include "ViewSettings.h"
#include "panelEvents.h"
#include "panelUI.h"

namespace {

// ---- the controls of a data set ----

struct Entry {
  // The control's PANEL_* kind, copied as is so the expected list can name it.
  int kind;
  std::string label;
  // The event id, forced to -1 for boxes, rollouts and separators, so the comparison never depends
  // on what id such a control happens to hold.
  int id;
  std::string parent;  // label of the container, "" for the window
};

// Flattens the window's controls in index order, which is their creation order, into entries that
// can be compared with a literal list. Each parent index becomes that parent's label, so the
// expected list names containers instead of positions.
std::vector<Entry> controlsOf(const PanelWindow& win) {
  std::vector<Entry> out;
  for (int i = 0; i < win.count(); ++i) {
    const PanelControl& c = win.control(i);
    // A parent is either kPanelTopLevel for the window itself, mapped to "", or the index of
    // another control, whose label stands in for it.
    const std::string parent = c.parent == kPanelTopLevel ? "" : win.control(c.parent).label;
    // Containers and separators have their id masked to -1; every other kind keeps the id it
    // reports to the callback.
    out.push_back({c.kind, c.label, c.kind == PANEL_BOX || c.kind == PANEL_ROLLOUT || c.kind == PANEL_SEPARATOR ? -1 : c.id, parent});
  }
  return out;
}

// Collects, in creation order, the labels of the radio buttons whose parent is the control at
// index group. Other kinds under that group are ignored, so the result is exactly the group's
// visible choices.
std::vector<std::string> labelsIn(const PanelWindow& win, int group) {
  std::vector<std::string> out;
  for (int i = 0; i < win.count(); ++i)
    if (win.control(i).parent == group && win.control(i).kind == PANEL_RADIO_BUTTON) out.push_back(win.control(i).label);
  return out;
}

// What the panel acts on: the shared record and the main window's view.
struct PanelTarget : SessionSettings {
  // Lets one object serve as both the settings record and the view, which addControls and
  // applyPanelEvent take as two separate pointers.
  ViewSettings view;
};

// A record that turns on every optional part the layout tests look at: frame data, sound, markers,
// two named categories and a raw data state. The cases below show that a raw state is what adds
// the new-track, tag-azimuth and speed-model sections.
PanelTarget everythingGui() {
  PanelTarget gui;
  gui.contents.hasFrameData = 1;
  gui.sound.hasSound = true;
  gui.contents.hasMarkers = true;
  gui.contents.hasCategories = true;
  gui.contents.categoryCount = 2;
  // These two names become the Pattern Recorder buttons (ids 80 and 81) and the two CAT NAME lines
  // expected below.
  boundedCopy(gui.contents.categoryNames[0], kCategoryNameSize, "Lunge");
  boundedCopy(gui.contents.categoryNames[1], kCategoryNameSize, "Roll");
  gui.track.dataState = DATA_RAW;
  return gui;
}

// Pins the full layout of the everything record: each control's kind, label, id and container, in
// build order.
TEST(PanelLayout, EveryControlOfAFullDataSetInBuildOrder) {
  PanelTarget gui = everythingGui();
  PanelWindow win("Control Panel", 1000, 0);
  // Collects what the build writes to standard error (descriptor 2), so the echoed category names
  // can be checked.
  StreamCapture err(2);
  panelUI().addControls(&win, &gui, &gui.view);
  const std::string messages = err.finish();
  // Each category is echoed once, in order, as its button is made.
  EXPECT_EQ(messages, "CAT NAME Lunge\nCAT NAME Roll\n");

  // Labels must match exactly, trailing spaces included ("Save Points "). The separator after
  // "Create New Track" sits at the top level while the buttons after it belong to the rollout.
  // Radio buttons list "" as parent because their parent is not compared.
  const std::vector<Entry> want = {
      {PANEL_BOX, "Viewing Options", -1, ""},
      {PANEL_CHECKBOX, "Show Animal", 0, "Viewing Options"},
      {PANEL_CHECKBOX, "Show Fluking", 1, "Viewing Options"},
      {PANEL_CHECKBOX, "Narrow Track", 2, "Viewing Options"},
      {PANEL_CHECKBOX, "Show Grid", 4, "Viewing Options"},
      {PANEL_CHECKBOX, "Hide Controls", 10, "Viewing Options"},
      {PANEL_CHECKBOX, "Short Track", 14, "Viewing Options"},
      {PANEL_CHECKBOX, "Show Markers", 5, "Viewing Options"},
      {PANEL_CHECKBOX, "Angle Strips", 16, "Viewing Options"},
      {PANEL_CHECKBOX, "|A| |M| Strips", 17, "Viewing Options"},
      {PANEL_SEPARATOR, "", -1, ""},
      {PANEL_EDIT_TEXT, "Output File:", 12, ""},
      {PANEL_BUTTON, "Save Image", 13, ""},
      {PANEL_BUTTON, "Save File", 11, ""},
      {PANEL_SEPARATOR, "", -1, ""},
      {PANEL_ROLLOUT, "Statistics", -1, ""},
      {PANEL_BOX, "Data", -1, "Statistics"},
      {PANEL_RADIO_GROUP, "", 40, "Data"},
      {PANEL_RADIO_BUTTON, "Save Points ", 40, ""},
      {PANEL_RADIO_BUTTON, "Save Sections", 40, ""},
      {PANEL_RADIO_BUTTON, "Section Histos", 40, ""},
      {PANEL_BOX, "Plot Options", -1, ""},
      {PANEL_RADIO_GROUP, "", 50, "Plot Options"},
      {PANEL_RADIO_BUTTON, "None", 50, ""},
      {PANEL_RADIO_BUTTON, "Plot Vert Vel", 50, ""},
      {PANEL_RADIO_BUTTON, "Plot Frq Ptch", 50, ""},
      {PANEL_RADIO_BUTTON, "Plot Lat Freq", 50, ""},
      {PANEL_RADIO_BUTTON, "Plot Frq Accel", 50, ""},
      {PANEL_RADIO_BUTTON, "Plot V Accel", 50, ""},
      {PANEL_RADIO_BUTTON, "Sound Spectrogram", 50, ""},
      {PANEL_RADIO_BUTTON, "Spect + Speed", 50, ""},
      {PANEL_ROLLOUT, "Sound", -1, ""},
      {PANEL_RADIO_GROUP, "", 70, "Sound"},
      {PANEL_RADIO_BUTTON, "1:1", 70, ""},
      {PANEL_RADIO_BUTTON, "1:2", 70, ""},
      {PANEL_ROLLOUT, "Pattern Recorder", -1, ""},
      {PANEL_BUTTON, "Lunge", 80, "Pattern Recorder"},
      {PANEL_BUTTON, "Roll", 81, "Pattern Recorder"},
      {PANEL_ROLLOUT, "Create New Track", -1, ""},
      {PANEL_SEPARATOR, "", -1, ""},
      {PANEL_BUTTON, "Toggle Georef", 27, "Create New Track"},
      {PANEL_BUTTON, "Fit Fixes", 30, "Create New Track"},
      {PANEL_BUTTON, "Drift to Fixes", 31, "Create New Track"},
      {PANEL_CHECKBOX, "Track Set", 8, "Create New Track"},
      {PANEL_CHECKBOX, "Save Track", 9, "Create New Track"},
      {PANEL_BUTTON, "Next Suggested", 18, "Create New Track"},
      {PANEL_BUTTON, "Calibrate on Suggested", 19, "Create New Track"},
      {PANEL_BOX, "Tag Azimuth", -1, ""},
      {PANEL_READOUT, "Now:", -1, "Tag Azimuth"},
      {PANEL_EDIT_TEXT, "Set (deg):", 32, "Tag Azimuth"},
      {PANEL_BUTTON, "Fit Azimuth", 36, "Tag Azimuth"},
      {PANEL_BUTTON, "Azimuth from Dives", 37, "Tag Azimuth"},
      {PANEL_BOX, "Speed Model", -1, ""},
      {PANEL_RADIO_GROUP, "", 71, "Speed Model"},
      {PANEL_RADIO_BUTTON, "Animal Model", 71, ""},
      {PANEL_RADIO_BUTTON, "Depth Rate", 71, ""},
      {PANEL_SEPARATOR, "", -1, ""},
      {PANEL_BUTTON, "Quit", 99, ""},
  };
  // The built layout in the same shape as want.
  const std::vector<Entry> got = controlsOf(win);
  // Checked first so that the loop below never indexes got past its end.
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    // Every failure in this iteration names the control's index and expected label.
    SCOPED_TRACE("control " + std::to_string(i) + " " + want[i].label);
    EXPECT_EQ(got[i].kind, want[i].kind);
    EXPECT_EQ(got[i].label, want[i].label);
    EXPECT_EQ(got[i].id, want[i].id);
    // Only controls other than radio buttons have their container compared.
    if (want[i].kind != PANEL_RADIO_BUTTON) {
      EXPECT_EQ(got[i].parent, want[i].parent);
    }
  }
  // Every checkbox and group shares the panel's live value but the "Sound"
  // and "Speed Model" groups, which have their own; the text field lives in
  // the panel's outputFile.
  for (int i = 0; i < win.count(); ++i) {
    // Checkboxes and radio groups carry a pointer to the value they write before their callback
    // runs; it is compared by address.
    const PanelControl& c = win.control(i);
    if (c.kind == PANEL_CHECKBOX || c.kind == PANEL_RADIO_GROUP) {
      // The sound-ratio and speed-model groups are bound to their own variables; every other
      // checkbox and group to the shared live value.
      EXPECT_EQ(c.live, c.id == ID_SOUND_RATIO   ? &app.panel.soundChoice
                        : c.id == ID_SPEED_MODEL ? &app.panel.speedModelChoice
                                                 : &app.panel.liveValue)
          << c.label;
    }
    // Text fields are checked for the buffer they commit into and for their width.
    if (c.kind == PANEL_EDIT_TEXT) {
      // The tag-azimuth field is bound to its own text buffer; any other field to the output file
      // name.
      EXPECT_EQ(c.liveText,
                c.id == ID_TAG_AZIMUTH ? app.panel.tagAzimuthText : app.panel.outputFile);
      // Widths set at build: 80 for the azimuth field, 200 for the output file.
      EXPECT_EQ(c.width, c.id == ID_TAG_AZIMUTH ? 80 : 200);
    }
  }
}

// Each case starts from a default record, changes only what its setup sets, and lists labels that
// must and must not appear.
TEST(PanelLayout, OptionalSectionsFollowTheDataSet) {
  // name labels the trace; present and absent are labels looked up among all controls of any kind.
  struct Case {
    const char* name;
    std::function<void(PanelTarget&)> setup;
    std::vector<std::string> present, absent;
  };
  // The first case shows that a complete track drops every optional section, markers and sound
  // included.
  const std::vector<Case> cases = {
      {"complete track, nothing optional",
       [](PanelTarget& g) { g.track.dataState = DATA_TRACK; },
       {"Viewing Options", "Output File:", "Statistics", "Plot Options", "Quit"},
       {"Show Markers", "Sound", "1:1", "Pattern Recorder", "Create New Track", "Toggle Georef",
        "Save Track", "Tag Azimuth", "Set (deg):", "Fit Azimuth", "Azimuth from Dives",
        "Speed Model", "Depth Rate"}},
      {"calibrated raw data has no new-track section",
       [](PanelTarget& g) {
         // Calibrated data with markers keeps "Show Markers" but gets no new-track section.
         g.track.dataState = DATA_CALIBRATED;
         g.contents.hasMarkers = true;
       },
       {"Show Markers"},
       {"Create New Track", "Track Set"}},
      {"sound only",
       [](PanelTarget& g) {
         // Sound alone adds the "Sound" rollout and both ratios without the Pattern Recorder,
         // which needs categories.
         g.track.dataState = DATA_TRACK;
         g.sound.hasSound = true;
       },
       {"Sound", "1:1", "1:2"},
       {"Pattern Recorder"}},
  };
  // A fresh record and window for every case, so no case sees controls from the one before.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PanelTarget gui;
    c.setup(gui);
    PanelWindow win("Control Panel", 1000, 0);
    // The window's title, position and size are irrelevant here; only the controls added are
    // inspected.
    panelUI().addControls(&win, &gui, &gui.view);
    // True when any control, of any kind, has exactly this label.
    auto has = [&](const std::string& label) {
      for (int i = 0; i < win.count(); ++i)
        if (label == win.control(i).label) return true;
      return false;
    };
    // Streaming the label into each expectation names the control that broke.
    for (const std::string& p : c.present) EXPECT_TRUE(has(p)) << p;
    for (const std::string& a : c.absent) EXPECT_FALSE(has(a)) << a;
  }
}

// The Plot Options group gets optional entries depending on frame data and sound, and the build
// records each entry's position in app.panel.plots so that event values can be mapped back to
// plots.
TEST(PanelLayout, PlotOptionsPositionsFollowFrameDataAndSound) {
  // entries is the group's expected labels; the five ints are the positions recorded for the
  // optional plots, or kPlotAbsent when the entry is not built.
  struct Case {
    int frameData;
    bool sound;
    std::vector<std::string> entries;
    int freqLat, frqAccel, vAccel, spect, spectSpd;
  };
  // Positions 0 to 2 are always present, so optional entries start at 3.
  const std::vector<std::string> base = {"None", "Plot Vert Vel", "Plot Frq Ptch"};
  // The base entries followed by the given optional ones, in that order.
  auto with = [&](std::vector<std::string> more) {
    std::vector<std::string> all = base;
    all.insert(all.end(), more.begin(), more.end());
    return all;
  };
  // Short name for an entry that is not in the group.
  const int A = kPlotAbsent;
  // Worked example: with sound but no frame data, only "Sound Spectrogram" is added, so it takes
  // position 3 and the other four positions are absent.
  const std::vector<Case> cases = {
      {1, true, with({"Plot Lat Freq", "Plot Frq Accel", "Plot V Accel", "Sound Spectrogram", "Spect + Speed"}), 3, 4, 5, 6, 7},
      {0, true, with({"Sound Spectrogram"}), A, A, A, 3, A},
      {1, false, with({"Plot Lat Freq", "Plot Frq Accel", "Plot V Accel"}), 3, 4, 5, A, A},
      {0, false, base, A, A, A, A, A},
  };
  for (const Case& c : cases) {
    // Labels the trace with both inputs of the case.
    SCOPED_TRACE("frame data " + std::to_string(c.frameData) + " sound " + std::to_string(c.sound));
    PanelTarget gui;
    gui.contents.hasFrameData = c.frameData;
    gui.sound.hasSound = c.sound;
    PanelWindow win("Control Panel", 1000, 0);
    // Positions left from an earlier build must not survive.
    app.panel.plots.spect = app.panel.plots.spectSpd = app.panel.plots.freqLat = 42;
    // The build must overwrite all five positions, including the 42s planted just above.
    panelUI().addControls(&win, &gui, &gui.view);
    // findId(ID_PLOT_OPTIONS) yields the group's index, whose radio buttons are listed in order.
    EXPECT_EQ(labelsIn(win, win.findId(ID_PLOT_OPTIONS)), c.entries);
    EXPECT_EQ(app.panel.plots.freqLat, c.freqLat);
    EXPECT_EQ(app.panel.plots.frqAccel, c.frqAccel);
    EXPECT_EQ(app.panel.plots.vAccel, c.vAccel);
    EXPECT_EQ(app.panel.plots.spect, c.spect);
    EXPECT_EQ(app.panel.plots.spectSpd, c.spectSpd);
  }
}

// With the maximum number of categories, the button that would take Quit's id must be left out,
// and odd names must still produce usable buttons.
TEST(PanelLayout, CategoryButtonsNeverTakeTheIdOfQuit) {
  PanelTarget gui;
  gui.track.dataState = DATA_TRACK;
  gui.contents.hasCategories = true;
  gui.contents.categoryCount = kMaxCategories;  // 20: the last one would get 99
  // Names cat0 to cat19; the first two are replaced just below.
  for (int i = 0; i < kMaxCategories; ++i) snprintf(gui.contents.categoryNames[i], kCategoryNameSize, "cat%d", i);
  // A full-length name without a terminator, and one ImGui would cut at "##".
  memset(gui.contents.categoryNames[0], 'x', kCategoryNameSize);
  // A name holding ImGui's "##" label separator.
  boundedCopy(gui.contents.categoryNames[1], kCategoryNameSize, "pod##2");
  PanelWindow win("Control Panel", 1000, 0);
  StreamCapture err(2);
  // The build's messages are collected to check which categories were echoed.
  panelUI().addControls(&win, &gui, &gui.view);
  const std::string messages = err.finish();

  // Counts buttons by id among all controls.
  int quitCount = 0, categoryButtons = 0;
  for (int i = 0; i < win.count(); ++i) {
    const PanelControl& c = win.control(i);
    if (c.kind != PANEL_BUTTON) continue;
    // Quit must appear exactly once despite the category ids reaching 99.
    if (c.id == ID_QUIT) ++quitCount;
    // The range is half open, so Quit itself is never counted as a category.
    if (c.id >= ID_CATEGORY_BASE && c.id < ID_QUIT) ++categoryButtons;
  }
  EXPECT_EQ(quitCount, 1);
  // Worked number: ids run from 80, so categories 0 to 18 get 80 to 98 and category 19 would get
  // 80 + 19 = 99, which is Quit; only 19 buttons are expected.
  EXPECT_EQ(categoryButtons, 19);
  // cat18 is the last category echoed as a built button.
  EXPECT_NE(messages.find("CAT NAME cat18\n"), std::string::npos);
  // cat19 has no CAT NAME line.
  EXPECT_EQ(messages.find("CAT NAME cat19"), std::string::npos);
  // Yet its name still shows up in the messages in some other line.
  EXPECT_NE(messages.find("cat19"), std::string::npos) << "the category without a button is reported";

  const int first = win.findId(ID_CATEGORY_BASE);
  // The label keeps every byte of the unterminated name and nothing beyond it.
  EXPECT_EQ(std::string(win.control(first).label), std::string(kCategoryNameSize, 'x'));
  const int pod = win.findId(ID_CATEGORY_BASE + 1);
  // The stored label keeps "##"; only the displayed text below is altered.
  EXPECT_STREQ(win.control(pod).label, "pod##2");
  // The shown text drops "##", so ImGui would not treat the rest of the name as a hidden id.
  EXPECT_EQ(std::string(win.control(pod).shown).find("##"), std::string::npos) << "ImGui would hide the rest";
  // Whatever followed the "##" stays visible.
  EXPECT_NE(std::string(win.control(pod).shown).find("2"), std::string::npos);
}

// ---- what each event does ----

struct EventCase {
  // Labels the trace of the case.
  const char* name;
  // The control id passed to applyPanelEvent.
  int id;
  // The value passed with it, as the control would have written it.
  int v;
  // Prepares the record before the event, for instance to show that a flag is cleared.
  std::function<void(PanelTarget&)> setup;
  // The exact text the event must write to the error stream, trailing newlines (or their absence)
  // included.
  std::string messages;
  // Checks the fields the event must change.
  std::function<void(const PanelTarget&)> check;
  // The action the event must hand back; most events return PANEL_NONE.
  PanelAction action = PANEL_NONE;
};

// Plot positions as built with both frame data and sound, matching the first layout case: optional
// plots at 3 to 7.
PlotPositions fullPositions() {
  PlotPositions p;
  p.freqLat = 3;
  p.frqAccel = 4;
  p.vAccel = 5;
  p.spect = 6;
  p.spectSpd = 7;
  return p;
}

// Sets every one of the nine flags that plotFlagCount sums, so a plot choice must be seen to clear
// the others.
void setAllPlotFlags(PanelTarget& g) {
  g.view.plotFreqPitch = g.view.plotFreqVertSpeed = g.view.plotFreqAccel = g.view.plotLatFreq = g.view.plotVertVel = true;
  g.view.plotSpeed = g.view.plotVAccel = g.view.plotNAccel = g.sound.showSpectrogram = true;
}

// Number of plot flags that are on, from 0 to 9.
int plotFlagCount(const PanelTarget& g) {
  return g.view.plotFreqPitch + g.view.plotFreqVertSpeed + g.view.plotFreqAccel + g.view.plotLatFreq + g.view.plotVertVel + g.view.plotSpeed +
         g.view.plotVAccel + g.view.plotNAccel + g.sound.showSpectrogram;
}

// Runs every control id through applyPanelEvent and checks the message text, the action, the
// recorded id and the fields changed.
TEST(PanelEvents, EveryControlWritesItsFieldsAndMessages) {
  // Setup for cases that start from the default record.
  auto nothing = [](PanelTarget&) {};
  // Among the cases, Quit only returns PANEL_QUIT here, with "Table Index 19" (99 - 80), and sound
  // value 0 gives ratio 2 while value 1 gives ratio 1.
  const std::vector<EventCase> cases = {
      {"Show Animal on", 0, 1, nothing, "GUI ID OPT 0 1\n",
       [](const PanelTarget& g) { EXPECT_TRUE(g.view.showAnimal); }},
      {"Show Fluking off", 1, 0, [](PanelTarget& g) { g.view.showFluking = true; },
       "GUI ID OPT 1 0\n", [](const PanelTarget& g) { EXPECT_FALSE(g.view.showFluking); }},
      {"Narrow Track", 2, 1, nothing, "GUI ID OPT 2 1\n",
       [](const PanelTarget& g) { EXPECT_TRUE(g.view.narrowTrack); }},
      {"Show Grid", 4, 1, nothing, "GUI ID OPT 4 1\n",
       [](const PanelTarget& g) { EXPECT_TRUE(g.view.showGrid); }},
      {"Show Markers", 5, 1, nothing, "GUI ID OPT 5 1\n",
       [](const PanelTarget& g) { EXPECT_TRUE(g.view.showMarkers); }},
      {"Hide Controls on", 10, 1, nothing, "GUI ID OPT 10 1\nPIC MODE 2\n",
       [](const PanelTarget& g) { EXPECT_EQ(g.view.controlsMode, CONTROLS_HIDDEN); }},
      {"Hide Controls off", 10, 0, [](PanelTarget& g) { g.view.controlsMode = CONTROLS_HIDDEN; },
       "GUI ID OPT 10 0\nPIC MODE 1\n",
       [](const PanelTarget& g) { EXPECT_EQ(g.view.controlsMode, CONTROLS_SHOWN); }},
      {"Short Track on", 14, 1, nothing, "GUI ID OPT 14 1\n",
       [](const PanelTarget& g) { EXPECT_EQ(g.view.trackLengthMode, TRACK_SHORT); }},
      {"Short Track off", 14, 0, nothing, "GUI ID OPT 14 0\n",
       [](const PanelTarget& g) { EXPECT_EQ(g.view.trackLengthMode, TRACK_FULL); }},
      {"Angle Strips on", 16, 1, nothing, "GUI ID OPT 16 1\n",
       [](const PanelTarget& g) { EXPECT_TRUE(g.view.showAngleStrips); }},
      {"Angle Strips off", 16, 0, [](PanelTarget& g) { g.view.showAngleStrips = true; },
       "GUI ID OPT 16 0\n", [](const PanelTarget& g) { EXPECT_FALSE(g.view.showAngleStrips); }},
      {"|A| |M| Strips on shows the strips", 17, 1, nothing, "GUI ID OPT 17 1\n",
       [](const PanelTarget& g) {
         // Ticking the magnitude strips also turns the angle strips on.
         EXPECT_TRUE(g.view.showMagnitudeStrips);
         EXPECT_TRUE(g.view.showAngleStrips);
       }},
      {"|A| |M| Strips off keeps the strips", 17, 0,
       [](PanelTarget& g) { g.view.showAngleStrips = g.view.showMagnitudeStrips = true; },
       "GUI ID OPT 17 0\n",
       [](const PanelTarget& g) {
         // Clearing it turns off only the magnitude strips.
         EXPECT_FALSE(g.view.showMagnitudeStrips);
         EXPECT_TRUE(g.view.showAngleStrips);
       }},
      {"Next Suggested", 18, 0, nothing, "GUI ID OPT 18 0\n", [](const PanelTarget&) {},
       PANEL_NEXT_SUGGESTED},
      {"Calibrate on Suggested", 19, 0, nothing, "GUI ID OPT 19 0\n", [](const PanelTarget&) {},
       PANEL_CALIBRATE_SUGGESTED},
      {"Track Set cleared still sets the azimuth source", 8, 0, nothing,
       "GUI ID OPT 8 0\nFirst Azim Set \n",
       [](const PanelTarget& g) { EXPECT_TRUE(g.track.azimuthFromCursor); }},
      {"Save Track ticked", 9, 1, nothing, "GUI ID OPT 9 1\nSave Track \n",
       [](const PanelTarget& g) {
         // Ticking Save Track switches to the save-track mode, marks the data as a track and asks
         // for an update.
         EXPECT_EQ(g.requests.interactionMode, MODE_SAVE_TRACK);
         EXPECT_EQ(g.track.dataState, DATA_TRACK);
         EXPECT_TRUE(g.requests.updateRequested);
       }},
      {"Save Track cleared does nothing", 9, 0,
       [](PanelTarget& g) { g.track.dataState = DATA_CALIBRATED; }, "GUI ID OPT 9 0\n",
       [](const PanelTarget& g) {
         // Cleared, nothing changes: the mode stays at the default key-points mode and the data
         // stays calibrated.
         EXPECT_EQ(g.requests.interactionMode, MODE_KEY_POINTS);
         EXPECT_EQ(g.track.dataState, DATA_CALIBRATED);
         EXPECT_FALSE(g.requests.updateRequested);
       }},
      {"Save File", 11, 3, nothing, "GUI ID OPT 11 3\nGUI save track\n",
       [](const PanelTarget& g) {
         EXPECT_TRUE(g.requests.saveFileRequest);
         EXPECT_TRUE(g.requests.updateRequested);
       }},
      {"Save Image", 13, 0, nothing, "GUI ID OPT 13 0\ntake picture \n", [](const PanelTarget&) {},
       PANEL_SAVE_IMAGE},
      {"Toggle Georef", 27, 0, nothing, "GUI ID OPT 27 0\ntoggle geo \n", [](const PanelTarget&) {},
       PANEL_TOGGLE_GEOREF},
      {"Fit Fixes", 30, 0, nothing, "GUI ID OPT 30 0\nfit to fixes \n", [](const PanelTarget&) {},
       PANEL_OPTIMIZE},
      {"Drift to Fixes", 31, 0, nothing, "GUI ID OPT 31 0\ndrift to fixes \n",
       [](const PanelTarget&) {}, PANEL_DRIFT},
      {"Statistics: points", 40, 0,
       [](PanelTarget& g) { g.requests.interactionMode = MODE_SAVE_TRACK; },
       "GUI ID OPT 40 0\nSave group 0\nSave Points \n",
       [](const PanelTarget& g) {
         // Value 0 returns the mode to key points even from save-track, and asks for the
         // statistics mode.
         EXPECT_EQ(g.requests.interactionMode, MODE_KEY_POINTS);
         EXPECT_TRUE(g.requests.statsModeRequest);
         EXPECT_TRUE(g.requests.updateRequested);
       }},
      {"Statistics: sections", 40, 1, nothing, "GUI ID OPT 40 1\nSave group 1\nSave Sections \n",
       [](const PanelTarget& g) { EXPECT_EQ(g.requests.interactionMode, MODE_TRACK_SECTION); }},
      {"Statistics: histograms", 40, 2, nothing, "GUI ID OPT 40 2\nSave group 2\nMake Histo \n",
       [](const PanelTarget& g) {
         EXPECT_EQ(g.requests.interactionMode, MODE_SECTION_HISTOGRAMS);
       }},
      {"Statistics: dive classes", 40, 3, nothing, "GUI ID OPT 40 3\nSave group 3\nMatch Dive \n",
       [](const PanelTarget& g) { EXPECT_EQ(g.requests.interactionMode, MODE_DIVE_CLASSES); }},
      {"Statistics: no such entry", 40, 4, nothing, "GUI ID OPT 40 4\nSave group 4\n",
       [](const PanelTarget& g) {
         // A value past the four entries only prints its "Save group" line: the mode is untouched
         // and no statistics mode is asked for, but an update still is.
         EXPECT_EQ(g.requests.interactionMode, MODE_KEY_POINTS);
         EXPECT_FALSE(g.requests.statsModeRequest);
         EXPECT_TRUE(g.requests.updateRequested);
       }},
      {"Plot: None clears every flag", 50, 0, setAllPlotFlags,
       "GUI ID OPT 50 0\nPlot Group None \n",
       [](const PanelTarget& g) {
         // None clears all nine flags set by the setup.
         EXPECT_EQ(plotFlagCount(g), 0);
         // None still asks for an update.
         EXPECT_TRUE(g.requests.updateRequested);
       }},
      {"Plot: vertical speed", 50, 1, setAllPlotFlags, "GUI ID OPT 50 1\nPlot Group Vspeed \n",
       [](const PanelTarget& g) {
         // Choosing one plot leaves only its flag on, even after every flag was set.
         EXPECT_TRUE(g.view.plotVertVel);
         EXPECT_EQ(plotFlagCount(g), 1);
       }},
      {"Plot: frequency of pitch", 50, 2, nothing, "GUI ID OPT 50 2\nPlot Group Freq Pitch \n",
       [](const PanelTarget& g) {
         // Starting from no flags, exactly the chosen one ends up on.
         EXPECT_TRUE(g.view.plotFreqPitch);
         EXPECT_EQ(plotFlagCount(g), 1);
       }},
      {"Plot: lateral frequency leaves the line open", 50, 3, nothing,
       "GUI ID OPT 50 3\nPlot Group ",
       [](const PanelTarget& g) {
         // Lateral frequency writes "Plot Group " with no name and no newline, yet sets its flag
         // alone.
         EXPECT_TRUE(g.view.plotLatFreq);
         EXPECT_EQ(plotFlagCount(g), 1);
       }},
      {"Plot: frequency of acceleration", 50, 4, nothing, "GUI ID OPT 50 4\nPlot Group ",
       [](const PanelTarget& g) {
         // Position 4 in the full layout maps to the acceleration frequency plot.
         EXPECT_TRUE(g.view.plotFreqAccel);
         EXPECT_EQ(plotFlagCount(g), 1);
       }},
      {"Plot: vertical acceleration", 50, 5, nothing, "GUI ID OPT 50 5\nPlot Group ",
       [](const PanelTarget& g) {
         // Position 5 maps to the vertical acceleration plot.
         EXPECT_TRUE(g.view.plotVAccel);
         EXPECT_EQ(plotFlagCount(g), 1);
       }},
      {"Plot: spectrogram", 50, 6, [](PanelTarget& g) { g.sound.hasSound = true; },
       "GUI ID OPT 50 6\nPlot Group Spectrogram \n",
       [](const PanelTarget& g) {
         // The spectrogram is a sound flag, turned on only when the record has sound.
         EXPECT_TRUE(g.sound.showSpectrogram);
         EXPECT_EQ(plotFlagCount(g), 1);
       }},
      {"Plot: spectrogram and speed", 50, 7, [](PanelTarget& g) { g.sound.hasSound = true; },
       "GUI ID OPT 50 7\nPlot Group Spectrogram Speed\n",
       [](const PanelTarget& g) {
         // Spectrogram with speed is the one choice that turns on two flags.
         EXPECT_TRUE(g.view.plotSpeed);
         EXPECT_TRUE(g.sound.showSpectrogram);
         EXPECT_EQ(plotFlagCount(g), 2);
       }},
      {"Plot: spectrogram entries need sound", 50, 7, nothing, "GUI ID OPT 50 7\nPlot Group ",
       [](const PanelTarget& g) { EXPECT_EQ(plotFlagCount(g), 0); }},
      {"Pattern part: start", 60, 1, nothing, "GUI ID OPT 60 1\nPattern \nStart \n",
       [](const PanelTarget& g) {
         // Value 1 marks the start of the example and asks for an update; value 2 marks its end.
         EXPECT_EQ(g.requests.examplePart, EXAMPLE_START);
         EXPECT_TRUE(g.requests.updateRequested);
       }},
      {"Pattern part: end", 60, 2, nothing, "GUI ID OPT 60 2\nPattern \nEnd \n",
       [](const PanelTarget& g) { EXPECT_EQ(g.requests.examplePart, EXAMPLE_END); }},
      {"Use depth off", 61, 0, nothing, "GUI ID OPT 61 0\n",
       [](const PanelTarget& g) { EXPECT_FALSE(g.selection.useDepth); }},
      {"Use pitch", 62, 1, nothing, "GUI ID OPT 62 1\n",
       [](const PanelTarget& g) { EXPECT_TRUE(g.selection.usePitch); }},
      {"Use roll", 63, 1, nothing, "GUI ID OPT 63 1\n",
       [](const PanelTarget& g) { EXPECT_TRUE(g.selection.useRoll); }},
      {"Use heading change", 64, 1, nothing, "GUI ID OPT 64 1\n",
       [](const PanelTarget& g) { EXPECT_TRUE(g.selection.useDAzim); }},
      {"Sound 1:1", 70, 0, nothing, "GUI ID OPT 70 0\nSound 0\n",
       [](const PanelTarget& g) { EXPECT_EQ(g.sound.soundRatio, 2); }},
      {"Sound 1:2", 70, 1, [](PanelTarget& g) { g.sound.soundRatio = 2; },
       "GUI ID OPT 70 1\nSound 1\n",
       [](const PanelTarget& g) { EXPECT_EQ(g.sound.soundRatio, 1); }},
      {"Third category", 82, 1, nothing, "GUI ID OPT 82 1\nGROUP 82 \nTable Index 2\n",
       [](const PanelTarget& g) {
         // Worked number: id 82 is 82 - 80 = 2, the third category, which becomes the selected
         // class.
         EXPECT_EQ(g.selection.selectedClass, 2);
         EXPECT_EQ(g.requests.lastControlId, 82);
         EXPECT_TRUE(g.requests.updateRequested);
       }},
      {"Quit", 99, 0, nothing, "GUI ID OPT 99 0\nGROUP 99 \nTable Index 19\n",
       [](const PanelTarget&) {}, PANEL_QUIT},
      {"Unknown id", 33, 1, nothing, "GUI ID OPT 33 1\n",
       [](const PanelTarget& g) {
         // An unknown id is still recorded as the last control but asks for no update.
         EXPECT_EQ(g.requests.lastControlId, 33);
         EXPECT_FALSE(g.requests.updateRequested);
       }},
  };
  // Each case gets a fresh record and an error stream in a temporary file; every event sees the
  // full plot positions and an empty text.
  for (const EventCase& c : cases) {
    SCOPED_TRACE(c.name);
    PanelTarget gui;
    c.setup(gui);
    FILE* err = tmpfile();
    ASSERT_NE(err, nullptr);
    // The text argument matters only to the output-file event, so "" is passed here.
    const PanelAction action =
        applyPanelEvent(&gui, &gui.view, fullPositions(), c.id, c.v, "", err);
    // The whole text written by the event, compared exactly.
    EXPECT_EQ(streamText(err), c.messages);
    fclose(err);
    EXPECT_EQ(action, c.action);
    // Every id, known or not, is recorded as the last control.
    EXPECT_EQ(gui.requests.lastControlId, c.id);
    c.check(gui);
  }
}

// With sound and no frame data only "Sound Spectrogram" (position 3) is
// optional; the entries that are not in the group match no value at all.
TEST(PanelEvents, PlotChoiceWithSoundOnlyUsesOnlyThePresentEntries) {
  // Only the spectrogram is placed, at 3; the other positions keep their PlotPositions defaults.
  PlotPositions soundOnly;
  soundOnly.spect = 3;
  struct Case {
    int v;
    std::string messages;
    bool spectrogram;
  };
  // Value 4 is the acceleration frequency plot in the full layout but matches nothing here, and
  // kPlotAbsent itself matches no entry, so an absent entry is never picked.
  const std::vector<Case> cases = {
      {0, "GUI ID OPT 50 0\nPlot Group None \n", false},
      {3, "GUI ID OPT 50 3\nPlot Group Spectrogram \n", true},
      {4, "GUI ID OPT 50 4\nPlot Group ", false},
      {kPlotAbsent, "GUI ID OPT 50 -1\nPlot Group ", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.v);
    PanelTarget gui;
    gui.sound.hasSound = true;
    // All flags start on, so each case shows that the choice clears every flag but its own.
    setAllPlotFlags(gui);
    FILE* err = tmpfile();
    ASSERT_NE(err, nullptr);
    applyPanelEvent(&gui, &gui.view, soundOnly, ID_PLOT_OPTIONS, c.v, "", err);
    EXPECT_EQ(streamText(err), c.messages);
    fclose(err);
    EXPECT_EQ(gui.sound.showSpectrogram, c.spectrogram);
    // Only the spectrogram may be on after choosing position 3; none after the others.
    EXPECT_EQ(plotFlagCount(gui), c.spectrogram ? 1 : 0);
  }
}

// The typed output name is echoed whole, copied into a buffer that keeps at most 29 characters,
// with a CUT notice when it was cut; every edit asks for a new file.
TEST(PanelEvents, OutputFileIsCopiedBoundedAndAsksForANewFile) {
  struct Case {
    std::string text;
    std::string name;
    bool notice;
  };
  // 29 characters fit exactly without a notice; 40 and 199 are both cut to 29 and noticed.
  const std::vector<Case> cases = {
      {"Humpback7", "Humpback7", false},
      {std::string(29, 'a'), std::string(29, 'a'), false},
      {std::string(40, 'b'), std::string(29, 'b'), true},
      {std::string(199, 'c'), std::string(29, 'c'), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.size());
    PanelTarget gui;
    // A guard right after the record's buffer would show an overrun.
    FILE* err = tmpfile();
    // The typed text is the event's string argument; the value is not used.
    applyPanelEvent(&gui, &gui.view, PlotPositions(), ID_OUTPUT_FILE, 0, c.text.c_str(), err);
    const std::string messages = streamText(err);
    fclose(err);
    // rfind at position 0 checks that the messages start with the whole typed text, before any
    // cut.
    EXPECT_EQ(messages.rfind("GUI ID OPT 12 0\nFILE " + c.text + "\n", 0), 0u) << "the whole text, before the copy";
    // The name kept in the record, cut to at most 29 characters.
    EXPECT_EQ(std::string(gui.requests.outputName), c.name);
    // CUT appears exactly when the text was longer than the buffer.
    EXPECT_EQ(messages.find("CUT") != std::string::npos, c.notice);
    EXPECT_TRUE(gui.requests.newFileRequest);
    EXPECT_TRUE(gui.requests.updateRequested);
  }
}

// handleGLUIEvent takes only the id and acts on the record and view in app.panel, so both are set
// before Quit is sent.
TEST(PanelEventsDeathTest, QuitEndsTheProcessWithStatusZero) {
  PanelTarget gui;
  app.panel.settings = &gui;
  app.panel.view = &gui.view;
  // EXPECT_EXIT runs the call in a child process, so the process ending with status 0 does not end
  // the test run.
  EXPECT_EXIT(handleGLUIEvent(ID_QUIT), ::testing::ExitedWithCode(0), "");
  app.panel.settings = nullptr;
  app.panel.view = nullptr;
}

// The callback reports the shared live value as the event's value, so a button reports whatever
// was last written there.
TEST(PanelEvents, TheCallbackEchoesTheSharedLiveValue) {
  PanelTarget gui;
  app.panel.settings = &gui;
  app.panel.view = &gui.view;
  app.panel.liveValue = 2;
  StreamCapture err(2);
  // Worked case: the live value is 2, so Save File is echoed as "GUI ID OPT 11 2".
  handleGLUIEvent(ID_SAVE_FILE);  // a button: the live value still holds the last value
  EXPECT_EQ(err.finish(), "GUI ID OPT 11 2\nGUI save track\n");
  app.panel.settings = nullptr;
  app.panel.view = nullptr;
  // Reset so that later tests start from a live value of 0.
  app.panel.liveValue = 0;
}

// ---- the window, driven headless ----

struct Fired {
  // The id the callback received.
  int id;
  int live;  // the live value as the callback saw it
};
// Callbacks take only an id, so they record into this global.
std::vector<Fired> fired;
// The value every control in these tests writes before its callback runs.
int sharedLive = 0;
// Records the id together with the live value at the moment of the call, which shows whether the
// control wrote first.
void record(int id) {
  fired.push_back({id, sharedLive});
}

class PanelWindowTest : public ::testing::Test {
 protected:
  // Clears the records and the live value before each test.
  void SetUp() override {
    fired.clear();
    sharedLive = 0;
  }
};

// Two checkboxes share id 7 and the live value; a radio group and a button share that value too.
TEST_F(PanelWindowTest, ControlsReportTheirIdWithTheirOwnValueWrittenFirst) {
  PanelWindow win("test", 0, 0);
  const int box = win.addPanel(kPanelTopLevel, "Box", true);
  const int a = win.addCheckbox(box, "A", &sharedLive, 7, record);
  // B keeps its own checked state even though it writes the same value as A.
  const int b = win.addCheckbox(box, "B", &sharedLive, 7, record);  // same id as A
  // The group writes the index of the chosen button, 0 to 2.
  const int group = win.addRadioGroup(kPanelTopLevel, &sharedLive, 50, record);
  win.addRadioButton(group, "zero");
  win.addRadioButton(group, "one");
  const int two = win.addRadioButton(group, "two");
  const int button = win.addButton(kPanelTopLevel, "Go", 7, record);
  // Copies the live value (0) into every control before the first frame.
  win.syncLive();
  // Runs frames so each control's rectangle is recorded before it is clicked.
  settle(win);

  ASSERT_TRUE(clickControl(win, a));
  ASSERT_TRUE(clickControl(win, b));  // shows its own state: clear, so it ticks
  ASSERT_TRUE(clickControl(win, a));  // A was ticked: now cleared
  ASSERT_TRUE(clickControl(win, two));
  ASSERT_TRUE(clickControl(win, button));
  ASSERT_TRUE(clickControl(win, win.findLabel(PANEL_RADIO_BUTTON, "zero")));

  // Traced: A ticks (7,1); B, shown clear, ticks (7,1); A clears (7,0); "two" writes 2 (50,2); the
  // button writes nothing, so it sees 2 (7,2); "zero" writes 0 (50,0).
  const std::vector<std::pair<int, int>> want = {{7, 1}, {7, 1}, {7, 0}, {50, 2}, {7, 2}, {50, 0}};
  ASSERT_EQ(fired.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(fired[i].id, want[i].first) << i;
    EXPECT_EQ(fired[i].live, want[i].second) << i;
  }
  // After the clicks A is clear, B is ticked and the group is back at "zero".
  EXPECT_EQ(win.control(a).checked, 0);
  EXPECT_EQ(win.control(b).checked, 1);
  EXPECT_EQ(win.control(group).selected, 0);
}

// syncLive copies the live values into the controls when called and at no other time; the controls
// never write them back by themselves.
TEST_F(PanelWindowTest, SyncLiveShowsTheLiveValuesOnceAndNeverWritesBack) {
  PanelWindow win("test", 0, 0);
  const int a = win.addCheckbox(kPanelTopLevel, "A", &sharedLive, 1, record);
  const int group = win.addRadioGroup(kPanelTopLevel, &sharedLive, 2, record);
  win.addRadioButton(group, "zero");
  win.addRadioButton(group, "one");
  // A 20-byte buffer holding "start".
  char text[20] = "start";
  const int field = win.addEditText(kPanelTopLevel, "Name:", text, sizeof text, 3, record);

  sharedLive = 1;
  win.syncLive();
  // With the live value 1, the checkbox shows ticked and the group selects its second button.
  EXPECT_EQ(win.control(a).checked, 1);
  EXPECT_EQ(win.control(group).selected, 1);
  // The field shows the buffer's text after the sync.
  EXPECT_STREQ(win.control(field).text, "start");

  sharedLive = 0;
  win.syncLive();  // the program's start: live value 0, empty text
  EXPECT_EQ(win.control(a).checked, 0);
  EXPECT_EQ(win.control(group).selected, 0);

  sharedLive = 1;  // the program changes the value later: the panel keeps its state
  // Frames with the pointer away change no control, although the live value now differs from what
  // is shown.
  settle(win);
  EXPECT_EQ(win.control(a).checked, 0);
  EXPECT_EQ(win.control(group).selected, 0);
  // Neither the syncs nor the frames fired a callback.
  EXPECT_TRUE(fired.empty());
}

// Press and release queued on the window's mouse before any frame must still make a click that
// ImGui sees.
TEST_F(PanelWindowTest, AQuickClickWithinOneFrameStillCounts) {
  PanelWindow win("test", 0, 0);
  const int box = win.addCheckbox(kPanelTopLevel, "Tick", &sharedLive, 4, record);
  const int button = win.addButton(kPanelTopLevel, "Press", 5, record);
  settle(win);
  for (int index : {box, button}) {
    const PanelRect r = win.controlRect(index);
    ASSERT_TRUE(r.valid);
    // Five pixels in from the left edge lands on a checkbox's box as well as on a button.
    const float x = r.x0 + 5.0f, y = 0.5f * (r.y0 + r.y1);
    // Press and release both arrive before the next frame.
    win.mouse.move(x, y);
    // Both button events are queued without a frame in between.
    win.mouse.button(0, true, x, y);
    win.mouse.button(0, false, x, y);
    // Three frames drain the queue; the test expects exactly one event per control after them.
    for (int i = 0; i < 3; ++i) win.frame(PanelInputState());
  }
  ASSERT_EQ(fired.size(), 2u);
  EXPECT_EQ(fired[0].id, 4);
  // The checkbox wrote 1 before its callback ran.
  EXPECT_EQ(fired[0].live, 1);
  EXPECT_EQ(fired[1].id, 5);
  // No queued mouse event is left over.
  EXPECT_EQ(win.mouse.pending(), 0);
}

// A rollout created closed hides its controls until its header is clicked, and the controls after
// it move down as it opens.
TEST_F(PanelWindowTest, RolloutsStartClosedAndShowTheirControlsWhenOpened) {
  PanelWindow win("test", 0, 0);
  // false makes the rollout start closed.
  const int rollout = win.addRollout(kPanelTopLevel, "More", false);
  const int inner = win.addButton(rollout, "Inner", 9, record);
  const int below = win.addButton(kPanelTopLevel, "Below", 10, record);
  settle(win);
  // A control in a closed rollout is not laid out, so its rectangle is invalid.
  EXPECT_FALSE(win.controlRect(inner).valid);
  // Kept to compare with the layout after opening.
  const float closedBelow = win.controlRect(below).y0;
  const float closedHeight = win.contentH;

  // Clicking the header opens the rollout; the following settle lets the new layout be recorded.
  ASSERT_TRUE(clickControl(win, rollout));
  settle(win);
  // The inner button is now clickable and fires its own id.
  ASSERT_TRUE(clickControl(win, inner));
  ASSERT_EQ(fired.size(), 1u);
  EXPECT_EQ(fired[0].id, 9);
  // Opening pushes the later top-level control down.
  EXPECT_GT(win.controlRect(below).y0, closedBelow) << "controls keep creation order";
  // The content height grows with the open rollout.
  EXPECT_GT(win.contentH, closedHeight) << "the window grows with the open rollout";
}

// A text field commits its text into the live buffer, cut to the buffer's size, once on Enter and
// once on leaving after an edit.
TEST_F(PanelWindowTest, TextFieldCommitsItsBoundedTextOncePerCommit) {
  PanelWindow win("test", 0, 0);
  char live[10] = {};  // 9 characters
  const int field = win.addEditText(kPanelTopLevel, "Output File:", live, sizeof live, 12, record);
  // The field's width is set to 200 pixels; the check below allows one pixel either way.
  win.setWidth(field, 200);
  const int other = win.addButton(kPanelTopLevel, "Elsewhere", 1, record);
  win.syncLive();
  settle(win);
  EXPECT_NEAR(win.controlRect(field).x1 - win.controlRect(field).x0, 200.0f, 1.0f);

  // Type more than the buffer holds, then Enter.
  ASSERT_TRUE(clickControl(win, field));
  // 16 letters into a field that holds 9, before any commit.
  typeText(win, "ABCDEFGHIJKLMNOP");
  // Typing alone fires nothing.
  EXPECT_TRUE(fired.empty()) << "nothing before the commit";
  // Enter is the commit.
  pressEnter(win);
  settle(win);
  ASSERT_EQ(fired.size(), 1u);
  EXPECT_EQ(fired[0].id, 12);
  // Only the first 9 letters reach the 10-byte buffer, with its terminator.
  EXPECT_STREQ(live, "ABCDEFGHI");

  // Edit again and leave the field by clicking elsewhere: one more commit
  // (then the button's own event).
  ASSERT_TRUE(clickControl(win, field));
  // An empty string sends no character and runs no frame.
  typeText(win, "");
  settle(win);
  // Activating and leaving the field without an edit fires nothing.
  EXPECT_EQ(fired.size(), 1u) << "entering and leaving without an edit commits nothing";
  ASSERT_TRUE(clickControl(win, field));
  typeText(win, "Z");
  // The edit lives only in the field until it is committed.
  EXPECT_STREQ(live, "ABCDEFGHI") << "the live buffer changes only on a commit";
  // Clicking another control leaves the field, committing its edit before the button's event.
  ASSERT_TRUE(clickControl(win, other));
  settle(win);
  // One commit from Enter, one from leaving the field, one from the button.
  ASSERT_EQ(fired.size(), 3u);
  EXPECT_EQ(fired[1].id, 12);
  EXPECT_EQ(fired[2].id, 1);
}

// Fixture from TempDirTest; the files checked below are looked up by relative name.
class PanelFilesTest : public TempDirTest {};

TEST_F(PanelFilesTest, NoSettingsFileIsWrittenIntoTheWorkingDirectory) {
  {
    // The window is scoped so that it is destroyed before the checks, and anything written at
    // destruction would be seen too.
    PanelWindow win("Control Panel", 1000, 0);
    win.addCheckbox(kPanelTopLevel, "A", &sharedLive, 1, record);
    for (int i = 0; i < 400; ++i) win.frame(PanelInputState());  // past ImGui's save interval
  }
  // imgui.ini and imgui_log.txt are ImGui's default names for its settings and log files.
  EXPECT_FALSE(fileExists("imgui.ini"));
  EXPECT_FALSE(fileExists("imgui_log.txt"));
}

// ---- the real panel on a bare ImGui context ----

class RealPanelTest : public ::testing::Test {
 protected:
  // Builds the real panel from the everything record with the shared live value and output buffer
  // cleared, syncs it and lays it out once.
  void SetUp() override {
    gui = everythingGui();
    gui.contents.hasCategories = true;
    app.panel.liveValue = 0;
    app.panel.outputFile[0] = '\0';
    // Made on the heap so that TearDown can destroy it before the panel's pointers are cleared.
    win = new PanelWindow("Control Panel", 1000, 0);
    panelUI().addControls(win, &gui, &gui.view);
    win->syncLive();
    settle(*win);
  }
  // Clears the panel's pointers into this fixture's record so no later test reaches a destroyed
  // record.
  void TearDown() override {
    delete win;
    app.panel.settings = nullptr;
    app.panel.view = nullptr;
  }
  // Clicks the control with this label, opening its rollout first if needed.
  void click(int kind, const char* label) {
    // Finds the control by kind and label; a label that is not found fails the test here.
    const int index = win->findLabel(kind, label);
    ASSERT_GE(index, 0) << label;
    // Walks up the parents, past boxes, to the nearest enclosing rollout or the top level.
    int container = win->control(index).parent;
    while (container != kPanelTopLevel && win->control(container).kind != PANEL_ROLLOUT)
      container = win->control(container).parent;
    // An invalid rectangle means the control was not drawn in the last frame, so its rollout is
    // opened first and laid out again.
    if (container != kPanelTopLevel && !win->controlRect(index).valid) {
      ASSERT_TRUE(clickControl(*win, container));
      settle(*win);
    }
    // Fails with the label when the control still was not drawn.
    ASSERT_TRUE(clickControl(*win, index)) << label;
    // Frames after each click let the callback's effects and the layout settle.
    settle(*win);
  }
  PanelTarget gui;
  PanelWindow* win = nullptr;
};

// The "Sound" group shows the playback the program is in from the first
// frame ("1:2", every value, at the start), follows its own clicks and is left
// alone by the other controls' values.
TEST_F(RealPanelTest, SoundGroupShowsThePlaybackInUse) {
  // The group's index in the built panel.
  const int group = win->findId(ID_SOUND_RATIO);
  ASSERT_GE(group, 0);
  // Ratio 1 is shown as "1:2", the group's second button.
  EXPECT_EQ(gui.sound.soundRatio, 1);
  EXPECT_EQ(win->control(group).selected, 1);
  StreamCapture err(2);
  // "1:1" writes 0 into the group's own value and sets the ratio to 2.
  click(PANEL_RADIO_BUTTON, "1:1");
  EXPECT_EQ(gui.sound.soundRatio, 2);
  EXPECT_EQ(win->control(group).selected, 0);
  // Show Grid writes 1 into the shared live value, which this group is not bound to.
  click(PANEL_CHECKBOX, "Show Grid");  // the live value becomes 1
  EXPECT_EQ(win->control(group).selected, 0);
  click(PANEL_RADIO_BUTTON, "1:2");
  EXPECT_EQ(gui.sound.soundRatio, 1);
  // The shared value's 1 shows only in the Show Grid line; the group reports its own 0 and 1.
  EXPECT_EQ(err.finish(), "GUI ID OPT 70 0\nSound 0\nGUI ID OPT 4 1\nGUI ID OPT 70 1\nSound 1\n");

  // A record that starts at "1:1" shows it.
  PanelTarget other = everythingGui();
  // Ratio 2 is shown as "1:1", the first button.
  other.sound.soundRatio = 2;
  PanelWindow second("Control Panel", 1000, 0);
  panelUI().addControls(&second, &other, &other.view);
  second.syncLive();
  EXPECT_EQ(second.control(second.findId(ID_SOUND_RATIO)).selected, 0);
}

// The "Speed Model" group shows the model the configuration chose ("Animal
// Model" unless speed_model said otherwise), follows its own clicks, is left
// alone by the other controls' values, and goes back to the model in force
// when the session refuses the choice (a data set that is no raw record).
TEST_F(RealPanelTest, SpeedModelGroupShowsTheModelChosen) {
  // The session pointer is kept here and restored before the end of the test.
  Session* const before = app.panel.session;
  app.panel.session = nullptr;  // the clicks reach no session
  const int group = win->findId(ID_SPEED_MODEL);
  ASSERT_GE(group, 0);
  // The first button, "Animal Model", is shown at the start.
  EXPECT_EQ(win->control(group).selected, 0);
  StreamCapture err(2);
  click(PANEL_RADIO_BUTTON, "Depth Rate");
  EXPECT_EQ(win->control(group).selected, 1);
  // The group writes the index of "Depth Rate" into its own value.
  EXPECT_EQ(app.panel.speedModelChoice, 1);
  click(PANEL_CHECKBOX, "Show Grid");  // the live value becomes 1, then 0
  click(PANEL_CHECKBOX, "Show Grid");
  // Show Grid's value going to 1 and back to 0 does not move this group.
  EXPECT_EQ(win->control(group).selected, 1);
  click(PANEL_RADIO_BUTTON, "Animal Model");
  // Back to "Animal Model".
  EXPECT_EQ(app.panel.speedModelChoice, 0);

  // A session without a raw record refuses: the group shows the animal's
  // model again.
  SessionSettings noRecordGui;
  // A session over a record with no raw data, which refuses a speed-model change.
  Session noRecord(&noRecordGui);
  app.panel.session = &noRecord;
  click(PANEL_RADIO_BUTTON, "Depth Rate");
  // The refusal puts the group's value back to the animal model.
  EXPECT_EQ(app.panel.speedModelChoice, 0);
  // The refused record keeps the animal model.
  EXPECT_EQ(noRecordGui.track.speedModel, SPEED_MODEL_ANIMAL);
  app.panel.session = before;
  // The last click is echoed with its value 1, then refused with a message.
  EXPECT_EQ(err.finish(),
            "GUI ID OPT 71 1\nGUI ID OPT 4 1\nGUI ID OPT 4 0\nGUI ID OPT 71 0\nGUI ID OPT 71 1\n"
            "SPEED MODEL REFUSED : the data set is not a raw record (a saved track keeps its speeds)\n");

  PanelTarget other = everythingGui();
  // A record set to the depth-rate model shows "Depth Rate", the second button.
  other.track.speedModel = SPEED_MODEL_DEPTH_RATE;
  PanelWindow second("Control Panel", 1000, 0);
  panelUI().addControls(&second, &other, &other.view);
  second.syncLive();
  EXPECT_EQ(second.control(second.findId(ID_SPEED_MODEL)).selected, 1);
}

// Real clicks through the built panel reach the event handler, which reports the shared live value
// as it stands when each control fires.
TEST_F(RealPanelTest, ClicksReachTheCallbackWithTheValueOfTheControlThatFired) {
  StreamCapture err(2);
  click(PANEL_CHECKBOX, "Show Grid");
  click(PANEL_BUTTON, "Save File");
  // Position 7 in the full layout, the spectrogram with speed.
  click(PANEL_RADIO_BUTTON, "Spect + Speed");
  // Roll is the second category, id 81.
  click(PANEL_BUTTON, "Roll");
  click(PANEL_CHECKBOX, "Save Track");
  const std::string messages = err.finish();

  EXPECT_TRUE(gui.view.showGrid);
  EXPECT_TRUE(gui.requests.saveFileRequest);
  EXPECT_TRUE(gui.view.plotSpeed);
  EXPECT_TRUE(gui.sound.showSpectrogram);
  // Roll selects class 1 (81 - 80).
  EXPECT_EQ(gui.selection.selectedClass, 1);
  EXPECT_EQ(gui.requests.interactionMode, MODE_SAVE_TRACK);
  EXPECT_EQ(gui.track.dataState, DATA_TRACK);
  // Save Track was the last control to write the shared value.
  EXPECT_EQ(app.panel.liveValue, 1);
  // Buttons write nothing: Save File reports Show Grid's 1 and Roll reports the plot group's 7.
  const std::string want =
      "GUI ID OPT 4 1\n"
      "GUI ID OPT 11 1\nGUI save track\n"
      "GUI ID OPT 50 7\nPlot Group Spectrogram Speed\n"
      "GUI ID OPT 81 7\nGROUP 81 \nTable Index 1\n"
      "GUI ID OPT 9 1\nSave Track \n";
  EXPECT_EQ(messages, want);
}

// Typing a name and pressing Enter commits it into the panel's buffer, then the event copies it
// into the record and asks for a new file.
TEST_F(RealPanelTest, OutputFileFieldSetsTheOutputName) {
  const int field = win->findId(ID_OUTPUT_FILE);
  // Clicking the field activates it for typing.
  ASSERT_TRUE(clickControl(*win, field));
  StreamCapture err(2);
  typeText(*win, "Whale2023");
  pressEnter(*win);
  settle(*win);
  const std::string messages = err.finish();
  // The field's buffer holds the committed text.
  EXPECT_STREQ(app.panel.outputFile, "Whale2023");
  // The record's name, copied from the committed text.
  EXPECT_STREQ(gui.requests.outputName, "Whale2023");
  EXPECT_TRUE(gui.requests.newFileRequest);
  // A single commit gives a single echo of the event.
  EXPECT_EQ(messages, "GUI ID OPT 12 0\nFILE Whale2023\n");
}

// The tag azimuth of a raw record: the readout shows it from the first frame
// after the calibration, and a value typed into the field (Enter) turns the
// track at once; a value that is not a number is refused and the readout
// keeps the azimuth.
class TagAzimuthPanelTest : public TempDirTest {
 protected:
  // Clears the panel's pointers before the temporary directory is torn down.
  void TearDown() override {
    app.panel.session = nullptr;
    app.panel.settings = nullptr;
    app.panel.view = nullptr;
    TempDirTest::TearDown();
  }
};

TEST_F(TagAzimuthPanelTest, ReadoutShowsTheAzimuthAndATypedValueTurnsTheTrack) {
  // Writes the data file sim.bin in the test's directory; a non-zero status fails here.
  ASSERT_EQ(runTool("tagsim", "--preset short --format bin --name sim --no-truth"), 0);
  PanelTarget gui;
  StreamCapture startup(2);
  // Starts a session from the configuration text reading sim.bin; its start-up output is collected
  // and dropped.
  Session* wp = startWithConfig(&gui, "raw_sample 50 raw_smooth 10 bin_file sim.bin end");
  startup.finish();
  // The session must have loaded a raw record, so the tag-azimuth section is built.
  ASSERT_EQ(gui.track.dataState, DATA_RAW);
  app.panel.liveValue = 0;
  app.panel.tagAzimuthText[0] = '\0';
  PanelWindow win("Control Panel", 1000, 0);
  panelUI().addControls(&win, &gui, &gui.view);
  // The session is set after the build, before the first frame.
  app.panel.session = wp;
  win.syncLive();
  settle(win);
  const int readout = win.findLabel(PANEL_READOUT, "Now:");
  const int field = win.findId(ID_TAG_AZIMUTH);
  ASSERT_GE(readout, 0);
  ASSERT_GE(field, 0);
  // Before the calibration the readout shows "not calibrated".
  EXPECT_STREQ(win.control(readout).text, "not calibrated");
  EXPECT_TRUE(win.controlRect(readout).valid) << "shown without opening a rollout";

  // State that setTagGrav reads for the calibration.
  wp->section.setPoint = 10;
  wp->playback.cursor = 150;
  StreamCapture calibration(2);
  wp->setTagGrav();
  calibration.finish();
  // One frame refreshes the readout from the new calibration.
  win.frame(PanelInputState());
  EXPECT_STREQ(win.control(readout).text, "0.0 deg");

  // A track point kept to see whether the track turns.
  const float x100 = wp->data.track->x[100];
  ASSERT_TRUE(clickControl(win, field));
  StreamCapture typed(2);
  // Worked number: -200 is wrapped into a full turn, -200 + 360 = 160 degrees.
  typeText(win, "-200");
  pressEnter(win);
  settle(win);
  EXPECT_EQ(typed.finish(), "GUI ID OPT 32 0\nTAG AZIMUTH 160.0 deg (typed)\n");
  EXPECT_EQ(wp->calibration.tagAzimuth(), 160.0f);
  // The track point moved without any further step.
  EXPECT_NE(wp->data.track->x[100], x100) << "the track turned at once";
  EXPECT_STREQ(win.control(readout).text, "160.0 deg");

  ASSERT_TRUE(clickControl(win, field));
  StreamCapture refused(2);
  // Text that is not a number is refused on Enter and leaves the azimuth at 160 degrees.
  typeText(win, "x");
  pressEnter(win);
  settle(win);
  EXPECT_NE(refused.finish().find("is not a number; the azimuth stays 160.0 deg\n"), std::string::npos);
  EXPECT_EQ(wp->calibration.tagAzimuth(), 160.0f);
  EXPECT_STREQ(win.control(readout).text, "160.0 deg");
}

}  // namespace

// Cursor stepping, playback rate, marker and dive tabbing, and the order of
// the request dispatcher Session::Update. The operations Update calls in
// other parts of the program are replaced by stand-ins that record each call
// in order (the requestOps table).
#include <gtest/gtest.h>

#include <string>

#include "SessionSettings.h"
#include "RequestOps.h"
#include "SoundSpectrogram.h"
#include "TempDirTest.h"
#include "Track.h"
#include "Session.h"

namespace {

// Calls of the stand-ins, space-separated, in order.
std::string calls;

// Separates entries with one space and adds none before the first, so a whole run of calls
// compares as one string such as "setMaxDepth saveKeyPoints".
void note(const std::string& s) {
  if (!calls.empty()) calls += ' ';
  calls += s;
}

RequestOps recordingOps() {
  RequestOps ops;
  ops.saveKeyPoints = [](Session&) {
    note("saveKeyPoints");
    return true;
  };
  ops.closeSampleFile = [](Session&) { note("closeSampleFile"); };
  ops.openSampleFile = [](Session&, bool restart) {
    note(std::string("openSampleFile(") + (restart ? "1" : "0") + ")");
  };
  ops.saveTrackSection = [](Session&) { note("saveTrackSection"); };
  ops.makeSectionHist = [](Session&) { note("makeSectionHist"); };
  ops.setMaxDepth = [](Session&) { note("setMaxDepth"); };
  ops.saveDiveClasses = [](Session&) { note("saveDiveClasses"); };
  ops.writeFrameTrack = [](Session&) { note("writeFrameTrack"); };
  ops.setTagGrav = [](Session& wp) {
    // Records setPoint and cursor as they are at the moment of the call. In the dispatcher table
    // this reads (100,345), so the calibration sees the section from the set point to the cursor.
    note("setTagGrav(" + std::to_string(wp.section.setPoint) + "," + std::to_string(wp.playback.cursor) + ")");
  };
  ops.setDiveExample = [](Session&, int part, int sample) {
    note("setDiveExample(" + std::to_string(part) + "," + std::to_string(sample) + ")");
  };
  ops.nextSortedDive = [](Session&, int k) {
    note("nextSortedDive(" + std::to_string(k) + ")");
    return 700 + k;
  };
  ops.spectrogramUpdateAll = [](Session&, float t) {
    char text[64];
    // %g drops trailing zeros, so 243.5f is written as "updateAll(243.5)" and -0.25f as
    // "changeVolume(-0.25)", which are the strings the tests compare.
    std::snprintf(text, sizeof text, "updateAll(%g)", static_cast<double>(t));
    note(text);
  };
  ops.spectrogramCalcSpeed = [](Session&) { note("calcSpeed"); };
  ops.changeVolume = [](Session&, float step) {
    char text[64];
    std::snprintf(text, sizeof text, "changeVolume(%g)", static_cast<double>(step));
    note(text);
  };
  return ops;
}

class CursorTest : public ::testing::Test {
 protected:
  // The operations table is global. It is saved here and restored in TearDown, so later tests,
  // including SaveTrackUpdateTest, run with the program's own operations.
  void SetUp() override {
    saved_ = requestOps;
    requestOps = recordingOps();
    // `calls` lives at namespace scope and outlives each test, so it must start empty.
    calls.clear();
    // With 1000 samples, 980 (n - 20) is the last sample stepping can reach and 20 is the first.
    wp_.data.nSamples = 1000;
  }
  void TearDown() override { requestOps = saved_; }

  // A track of n samples at x = i, y = 2i (m).
  Track* makeTrack(int n) {
    Track* t = new Track(&gui_.record, &gui_.track, 0);  // the central object it is given to frees it
    t->allocTrackMem(n);
    for (int i = 0; i < n; ++i) {
      t->x[i] = static_cast<float>(i);
      t->y[i] = static_cast<float>(2 * i);
    }
    return t;
  }

  RequestOps saved_;
  SessionSettings gui_;
  Session wp_{&gui_};
};

// ---- stepping ----

TEST_F(CursorTest, AdvanceWrapsAtTheEndClampsAtTheStartAndKeepsTheTime) {
  const struct {
    int cursor, k;
    int result, cursorAfter;
    float timeAfter;  // s; the time before is 123 s
  } cases[] = {
      {975, 10, -1, 20, 123.0f},   // past n - 20: wraps, time unchanged
      {971, 10, -1, 20, 123.0f},   // 981 is one past the last reachable sample
      {970, 10, 980, 980, 490.0f}, // n - 20 itself is reachable
      {40, -50, 20, 20, 10.0f},    // before the start: held at 20
      {100, 5, 105, 105, 52.5f},
  };
  // At 2 samples per second the expected time is cursor / 2: 980 gives 490, 20 gives 10 and 105
  // gives 52.5. The wrap cases keep the 123 s set before the call.
  gui_.record.sampleRate = 2.0f;
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.cursor) + " + " + std::to_string(c.k));
    wp_.playback.cursor = c.cursor;
    wp_.playback.cursorTime = 123.0f;
    // advance returns the new cursor, or -1 when the step passes n - 20. On -1 the cursor is put
    // back to 20.
    EXPECT_EQ(wp_.advance(c.k), c.result);
    EXPECT_EQ(wp_.playback.cursor, c.cursorAfter);
    EXPECT_FLOAT_EQ(wp_.playback.cursorTime, c.timeAfter);
  }
}

// advance writes "Track Center" with the cursor from before the step. Then it writes an "X Y" line
// for each track that holds the new cursor. With x = i and y = 2i, 105 prints as "105 210". The
// second track is printed only when vecFileCount is exactly 2 and the cursor lies within its 500
// samples.
TEST_F(CursorTest, AdvancePrintsThePositionOfEachTrackThatHoldsTheCursor) {
  wp_.data.track = makeTrack(1000);
  wp_.data.track2 = makeTrack(500);
  const struct {
    int vecFileCount, cursor, k;
    const char* text;
  } cases[] = {
      {1, 100, 5, "Track Center 100\nX Y 105 210\n"},
      {2, 100, 5, "Track Center 100\nX Y 105 210\nX Y 105 210\n"},
      {2, 595, 5, "Track Center 595\nX Y 600 1200\n"},  // outside track 2
      {3, 100, 5, "Track Center 100\nX Y 105 210\n"},   // only exactly two tags
      {1, 975, 10, "Track Center 975\n"},               // the wrap writes nothing more
  };
  for (const auto& c : cases) {
    wp_.data.vecFileCount = c.vecFileCount;
    wp_.playback.cursor = c.cursor;
    // Captures standard error from here to finish(). A fresh capture per case keeps each case's
    // text apart.
    StreamCapture cap(2);
    wp_.advance(c.k);
    EXPECT_EQ(cap.finish(), c.text);
  }
}

// With no track only the center line appears, and the step still moves the cursor from 300 to 307.
TEST_F(CursorTest, AdvanceWithoutATrackOnlyMovesTheCursor) {
  wp_.playback.cursor = 300;
  StreamCapture cap(2);
  EXPECT_EQ(wp_.advance(7), 307);
  EXPECT_EQ(cap.finish(), "Track Center 300\n");
}

// clipEnd makes the cursor the new sample count and puts the cursor 100 samples back: 5000 gives
// nSamples 5000 and cursor 4900.
TEST_F(CursorTest, ClipEndShortensTheTrackAndRefusesTooEarlyACursor) {
  wp_.data.nSamples = 10000;
  wp_.playback.cursor = 5000;
  wp_.clipEnd();
  EXPECT_EQ(wp_.data.nSamples, 5000);
  EXPECT_EQ(wp_.playback.cursor, 4900);

  // The cursor would land before sample 20: nothing changes.
  wp_.playback.cursor = 119;
  StreamCapture cap(2);
  // 119 - 100 = 19 would fall below the first reachable sample 20, so the call is refused and both
  // values stay.
  wp_.clipEnd();
  EXPECT_NE(cap.finish().find("CLIP END REFUSED AT 119"), std::string::npos);
  EXPECT_EQ(wp_.data.nSamples, 5000);
  EXPECT_EQ(wp_.playback.cursor, 119);

  wp_.playback.cursor = 120;
  // 120 is the smallest cursor accepted: nSamples becomes 120 and the cursor becomes 20.
  wp_.clipEnd();
  EXPECT_EQ(wp_.data.nSamples, 120);
  EXPECT_EQ(wp_.playback.cursor, 20);
  // Stepping now ends at the former cursor: 100 = 120 - 20 is the last sample.
  wp_.playback.cursor = 95;
  EXPECT_EQ(wp_.advance(5), 100);
  EXPECT_EQ(wp_.advance(1), -1);
}

// changePlayRate multiplies the rate by the factor and clamps it to [0.1, 10]. 0.5 × 1.21 = 0.605.
// Nineteen more steps of 1.21 pass 10 and stop there. 0.11 × 0.88 = 0.0968 is raised to 0.1.
TEST_F(CursorTest, PlayRateStaysBetweenATenthAndTen) {
  wp_.playback.playRate = 0.5f;
  wp_.changePlayRate(1.21f);
  EXPECT_FLOAT_EQ(wp_.playback.playRate, 0.605f);
  for (int i = 1; i < 20; ++i) wp_.changePlayRate(1.21f);
  EXPECT_FLOAT_EQ(wp_.playback.playRate, 10.0f);
  wp_.playback.playRate = 0.11f;
  wp_.changePlayRate(0.88f);
  EXPECT_FLOAT_EQ(wp_.playback.playRate, 0.1f);
}

// ---- the request dispatcher ----

struct UpdateCase {
  const char* name;
  int mode;
  // In the cases below, 80, 81, 85 and 90 act as category buttons and 79 and 3 do not.
  int lastControlId;
  bool saveFile, newFile, statsMode;
  // ACTION_SET_TIME is the "Set" request and ACTION_END_SECTION the "Rec" request, as the case
  // names use them.
  int pending;
  const char* calls;     // stand-in calls in order
  const char* messages;  // standard error
  int pendingAfter;
  bool setPointMoved;    // setPoint became the cursor (345)
  bool sectionShown;     // after the Update (starts set)
  bool newFileAfter, statsAfter;
};

TEST_F(CursorTest, UpdatePerformsTheRequestsInItsOrder) {
  // What Set writes to standard error when the cursor is 345.
  const char* kSet = "setPoint \nTrack Location 345\n";
  const UpdateCase cases[] = {
      {"first Update sets the set-point", MODE_KEY_POINTS, 0, false, false, false,
       ACTION_SET_TIME, "", kSet, ACTION_NONE, true, true, false, false},
      {"Set after a category button: key point and set-point", MODE_KEY_POINTS, 80, false,
       false, false, ACTION_SET_TIME, "saveKeyPoints", kSet, ACTION_NONE, true, true, false,
       false},
      {"control 79 is no category button", MODE_KEY_POINTS, 79, false, false, false,
       ACTION_SET_TIME, "", kSet, ACTION_NONE, true, true, false, false},
      {"category buttons add key points only in the key-point mode", MODE_TRACK_SECTION, 85,
       false, false, false, ACTION_NONE, "", "", ACTION_NONE, false, true, false, false},
      {"nothing pending", MODE_KEY_POINTS, 0, false, false, false, ACTION_NONE, "", "",
       ACTION_NONE, false, true, false, false},
      {"Save File with a pending Rec: the file only", MODE_KEY_POINTS, 0, true, false, false,
       ACTION_END_SECTION, "closeSampleFile openSampleFile(0)", "saveFile close only\n",
       ACTION_END_SECTION, false, true, false, false},
      {"Save File is handled before New File and the mode change", MODE_KEY_POINTS, 0, true, true,
       true, ACTION_SET_TIME, "closeSampleFile openSampleFile(0)", "saveFile close only\n",
       ACTION_SET_TIME, false, true, true, true},
      {"New File restarts the numbering and returns", MODE_KEY_POINTS, 0, false, true, true,
       ACTION_SET_TIME, "closeSampleFile openSampleFile(1)", "OPEN main gui new file\n",
       ACTION_SET_TIME, false, true, false, true},
      {"mode change, then Set", MODE_TRACK_SECTION, 0, false, false, true, ACTION_SET_TIME,
       "closeSampleFile openSampleFile(0)", "OPEN main chang stats mode\nsetPoint \nTrack Location 345\n",
       ACTION_NONE, true, true, false, false},
      {"mode change, then Rec", MODE_KEY_POINTS, 0, false, false, true, ACTION_END_SECTION,
       "closeSampleFile openSampleFile(0) setMaxDepth saveKeyPoints",
       "OPEN main chang stats mode\nEND SECTION debug\n\nsaving points << \n", ACTION_NONE, false,
       true, false, false},
      {"Save Track writes the track and drops Save File", MODE_SAVE_TRACK, 0, true, false, false,
       ACTION_SET_TIME, "writeFrameTrack", kSet, ACTION_NONE, true, true, false, false},
      {"Rec while saving the track does nothing more", MODE_SAVE_TRACK, 0, false, false, false,
       ACTION_END_SECTION, "writeFrameTrack", "END SECTION debug\n\n", ACTION_NONE, false, true,
       false, false},
      {"Rec: section table", MODE_TRACK_SECTION, 0, false, false, false, ACTION_END_SECTION,
       "saveTrackSection", "END SECTION debug\n\n", ACTION_NONE, false, true, false, false},
      {"Rec: section histograms end the highlight", MODE_SECTION_HISTOGRAMS, 0, false, false,
       false, ACTION_END_SECTION, "makeSectionHist", "END SECTION debug\n\nMAKE HISTOGRAM \n",
       ACTION_NONE, false, false, false, false},
      {"Rec: key point with the section's deepest sample", MODE_KEY_POINTS, 0, false, false,
       false, ACTION_END_SECTION, "setMaxDepth saveKeyPoints",
       "END SECTION debug\n\nsaving points << \n", ACTION_NONE, false, true, false, false},
      {"Rec after a category button: two key points", MODE_KEY_POINTS, 90, false, false, false,
       ACTION_END_SECTION, "saveKeyPoints setMaxDepth saveKeyPoints",
       "END SECTION debug\n\nsaving points << \n", ACTION_NONE, false, true, false, false},
      {"Rec: dive classes", MODE_DIVE_CLASSES, 0, false, false, false, ACTION_END_SECTION,
       "saveDiveClasses", "END SECTION debug\n\n", ACTION_NONE, false, true, false, false},
      {"Rec: tag calibration on set-point ... cursor", MODE_TAG_GRAVITY, 0, false, false, false,
       ACTION_END_SECTION, "setTagGrav(100,345)", "END SECTION debug\n\n", ACTION_NONE, false,
       true, false, false},
      {"Set in the dive-class mode marks the example's end", MODE_DIVE_CLASSES, 0, false, false,
       false, ACTION_SET_TIME, "setDiveExample(2,345)",
       "setPoint \nSet Dive Example \nTrack Location 345\n", ACTION_NONE, true, true, false,
       false},
  };
  // Every case starts from the same state: cursor 345, set point 100, section shown, no side-roll
  // pending. A moved set point therefore reads 345.
  for (const UpdateCase& c : cases) {
    SCOPED_TRACE(c.name);
    calls.clear();
    wp_.playback.cursor = 345;
    wp_.section.setPoint = 100;
    wp_.section.sectionShown = true;
    wp_.section.sideRollPending = false;
    gui_.requests.interactionMode = c.mode;
    gui_.requests.lastControlId = c.lastControlId;
    gui_.requests.saveFileRequest = c.saveFile;
    gui_.requests.newFileRequest = c.newFile;
    gui_.requests.statsModeRequest = c.statsMode;
    gui_.requests.pendingAction = c.pending;
    // The dive-class Set case expects setDiveExample to receive this part as 2 and the cursor as
    // the sample.
    gui_.requests.examplePart = EXAMPLE_END;
    gui_.requests.updateRequested = true;

    StreamCapture cap(2);
    wp_.Update();
    EXPECT_EQ(cap.finish(), c.messages);
    EXPECT_EQ(calls, c.calls);
    // Save File and New File leave the pending action for a later Update. A completed Set or Rec
    // clears it to ACTION_NONE.
    EXPECT_EQ(gui_.requests.pendingAction, c.pendingAfter);
    EXPECT_EQ(wp_.section.setPoint, c.setPointMoved ? 345 : 100);
    // sideRollPending is raised exactly when Set moves the set point to the cursor.
    EXPECT_EQ(wp_.section.sideRollPending, c.setPointMoved);
    EXPECT_EQ(wp_.section.sectionShown, c.sectionShown);
    // Whatever else happens, Update always clears Save File and the update flag and never moves
    // the cursor. New File and the mode-change flag survive only when an earlier request returned
    // first.
    EXPECT_FALSE(gui_.requests.saveFileRequest);
    EXPECT_EQ(gui_.requests.newFileRequest, c.newFileAfter);
    EXPECT_EQ(gui_.requests.statsModeRequest, c.statsAfter);
    EXPECT_FALSE(gui_.requests.updateRequested);
    EXPECT_EQ(wp_.playback.cursor, 345);
  }
}

// setTime marks the section as shown in every mode except the key-point mode.
TEST_F(CursorTest, SetOutsideTheKeyPointModeHighlightsTheSection) {
  const struct {
    int mode;
    bool shown;
  } cases[] = {{MODE_KEY_POINTS, false},       {MODE_TRACK_SECTION, true},
               {MODE_DIVE_CLASSES, true},      {MODE_TAG_GRAVITY, true},
               {MODE_SECTION_HISTOGRAMS, true}};
  for (const auto& c : cases) {
    gui_.requests.interactionMode = c.mode;
    wp_.section.sectionShown = false;
    wp_.setTime();
    EXPECT_EQ(wp_.section.sectionShown, c.shown) << c.mode;
  }
}

// The first Update handles only the file and keeps Rec pending. The second Update then runs Rec as
// the key-point mode does and clears it.
TEST_F(CursorTest, RequestsWaitingBehindSaveFileRunAtTheNextUpdate) {
  // "Save File" together with "Rec".
  gui_.requests.pendingAction = ACTION_END_SECTION;
  gui_.requests.saveFileRequest = true;
  wp_.Update();
  EXPECT_EQ(calls, "closeSampleFile openSampleFile(0)");
  calls.clear();
  wp_.Update();
  EXPECT_EQ(calls, "setMaxDepth saveKeyPoints");
  EXPECT_EQ(gui_.requests.pendingAction, ACTION_NONE);
}

// Nothing resets lastControlId, so a category button left as the last control adds one key point
// at every Update, even with no request pending.
TEST_F(CursorTest, StickyModesRepeatAtEveryUpdate) {
  // The last control event stays a category button: a key point per Update.
  gui_.requests.pendingAction = ACTION_NONE;
  gui_.requests.lastControlId = 81;
  for (int i = 0; i < 3; ++i) wp_.Update();
  EXPECT_EQ(calls, "saveKeyPoints saveKeyPoints saveKeyPoints");

  // "Save Track" stays on: the files are written at each Update, Set included.
  calls.clear();
  // Control 3 is no category button, so the only calls come from the Save Track mode. That mode
  // writes the track files whether or not Set is pending.
  gui_.requests.lastControlId = 3;
  gui_.requests.interactionMode = MODE_SAVE_TRACK;
  wp_.Update();
  gui_.requests.pendingAction = ACTION_SET_TIME;
  wp_.Update();
  EXPECT_EQ(calls, "writeFrameTrack writeFrameTrack");
}

class SaveTrackUpdateTest : public TempDirTest {};

// The track name "saved" yields the files saved.vec and wsaved.txt. Both are removed before each
// Update, so finding them again proves that each Update rewrote them.
TEST_F(SaveTrackUpdateTest, EveryUpdateRewritesBothTrackFiles) {
  // The real operations: requestOps is the program's table here.
  SessionSettings gui;
  Session wp(&gui);
  Track* t = new Track(&gui.record, &gui.track, 0);
  t->allocTrackMem(300);
  t->sampleInterval = 0.5f;
  wp.data.track = t;
  wp.data.nSamples = 300;
  boundedCopy(gui.requests.trackName, kTrackNameSize, "saved");
  gui.requests.interactionMode = MODE_SAVE_TRACK;
  gui.requests.pendingAction = ACTION_NONE;
  for (int i = 0; i < 2; ++i) {
    std::remove("saved.vec");
    std::remove("wsaved.txt");
    wp.Update();
    EXPECT_TRUE(fileExists("saved.vec")) << i;
    EXPECT_TRUE(fileExists("wsaved.txt")) << i;
  }
  // The text file names the vec file it goes with.
  EXPECT_NE(readFile("wsaved.txt").find("vec_file saved.vec"), std::string::npos);
}

// ---- markers and dives ----

TEST_F(CursorTest, TabbingStepsThroughTheMarkersWithinTheTrack) {
  // Only the first list gives marker positions here. Tabbing clamps a marker to [20, n - 20],
  // stops at the first marker when stepping back, and wraps to the first marker after the last.
  wp_.annotations.setMarkers(1, MarkerList{{50, 500, 990, 5}, {0, 0, 0, 0}});
  wp_.playback.currentMarker = 0;
  gui_.contents.hasMarkers = true;
  const struct {
    int k, marker, cursor;
  } steps[] = {
      {-1, 0, 50},   // backwards from the first marker stays on it
      {1, 1, 500},
      {1, 2, 980},   // 990 is held at n - 20
      {1, 3, 20},    // 5 is held at 20
      {1, 0, 50},    // forwards from the last marker returns to the first
  };
  for (int i = 0; i < 5; ++i) {
    wp_.tabbing(steps[i].k);
    EXPECT_EQ(wp_.playback.currentMarker, steps[i].marker) << i;
    EXPECT_EQ(wp_.playback.cursor, steps[i].cursor) << i;
  }
  // From marker 2, back one.
  wp_.playback.currentMarker = 2;
  wp_.tabbing(-1);
  EXPECT_EQ(wp_.playback.currentMarker, 1);
  EXPECT_EQ(wp_.playback.cursor, 500);
  // With the spectrogram off, tabbing calls no sound-view operation.
  EXPECT_EQ(calls, "");
}

TEST_F(CursorTest, TabbingWithTheSpectrogramStartsTheSoundViewBeforeTheMarker) {
  // tabbing(1) from the starting marker lands on the marker at 500.
  wp_.annotations.setMarkers(1, MarkerList{{600, 500}, {0, 0}});
  gui_.contents.hasMarkers = true;
  gui_.sound.showSpectrogram = true;
  gui_.record.secPerSample = 0.5f;
  wp_.tabbing(1);
  // The cursor lands 13 samples before the marker, at 487. Its time is 487 × 0.5 s = 243.5 s,
  // which is passed to updateAll before calcSpeed.
  EXPECT_EQ(wp_.playback.cursor, 487);
  EXPECT_FLOAT_EQ(wp_.playback.cursorTime, 243.5f);
  EXPECT_EQ(calls, "updateAll(243.5) calcSpeed");
}

TEST_F(CursorTest, TabbingThroughDivesUnlessMarkersTakeOver) {
  gui_.requests.interactionMode = MODE_DIVE_CLASSES;
  // In the dive-class mode the cursor takes the value nextSortedDive returns: 700 + (-1) = 699.
  wp_.tabbing(-1);
  EXPECT_EQ(wp_.playback.cursor, 699);
  EXPECT_EQ(calls, "nextSortedDive(-1)");

  // Markers win; a marker flag without markers leaves the dive jump.
  calls.clear();
  gui_.contents.hasMarkers = true;
  // The marker flag with an empty list still falls back to the dive jump (701). Once one marker
  // exists, the jump goes to it (333) instead.
  wp_.annotations.setMarkers(1, MarkerList());
  wp_.tabbing(1);
  EXPECT_EQ(wp_.playback.cursor, 701);
  wp_.annotations.setMarkers(1, MarkerList{{333}, {0}});
  wp_.tabbing(1);
  EXPECT_EQ(wp_.playback.cursor, 333);

  // Markers only: the cursor stays when the list is empty.
  gui_.requests.interactionMode = MODE_KEY_POINTS;
  // Outside the dive-class mode there is no dive fallback, so an empty list leaves the cursor at
  // 444.
  wp_.annotations.setMarkers(1, MarkerList());
  wp_.playback.cursor = 444;
  wp_.tabbing(1);
  EXPECT_EQ(wp_.playback.cursor, 444);
}

TEST_F(CursorTest, TabsetFlagsTheSelectedDiveAndJumpsToTheNext) {
  gui_.selection.selectedClass = 7;
  // tabset stores its flag for the selected class, then jumps to nextSortedDive(1) (701).
  wp_.tabset(true);
  EXPECT_TRUE(gui_.selection.classSelected[7]);
  EXPECT_EQ(wp_.playback.cursor, 701);
  wp_.tabset(false);
  EXPECT_FALSE(gui_.selection.classSelected[7]);

  // A selection outside the dive list flags nothing but still jumps.
  for (int s : {-1, kMaxDives}) {
    gui_.selection.selectedClass = s;
    wp_.playback.cursor = 0;
    wp_.tabset(true);
    EXPECT_EQ(wp_.playback.cursor, 701);
  }
  EXPECT_EQ(calls, "nextSortedDive(1) nextSortedDive(1) nextSortedDive(1) nextSortedDive(1)");
}

TEST_F(CursorTest, VolumeReachesThePlayerOnlyWhenThereIsOne) {
  // Until setSpectrogram is called, volume only writes its "CHNG" line. After the call it also
  // passes the step to changeVolume, which is why a single changeVolume call is recorded.
  Spectrogram* player = new Spectrogram("nosound", 24.0f, 40, &gui_.sound, &gui_.record, 0);
  StreamCapture cap(2);
  wp_.volume(0.5f);
  EXPECT_EQ(calls, "");
  wp_.sound.setSpectrogram(player);
  wp_.volume(-0.25f);
  EXPECT_EQ(cap.finish(), "CHNG 0.5\nCHNG -0.25\n");
  EXPECT_EQ(calls, "changeVolume(-0.25)");
}

}  // namespace

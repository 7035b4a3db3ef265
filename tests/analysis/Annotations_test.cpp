// Annotation inputs: marker, bubble-range, category and averaging-interval
// files, as read directly and through the configuration keys, files that
// cannot be opened, files that end early or hold garbage, counts larger than
// the file, and the interval average written to "spirals.txt".
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "AnnotationInput.h"
#include "ConfigRun.h"
#include "Session.h"
#include "SessionSettings.h"
#include "TempDirTest.h"
#include "combineSamples.h"
#include "scene/ViewSettings.h"

namespace {

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) out.push_back(line);
  return out;
}

}  // namespace

class AnnotationsTest : public TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    StreamCapture cap(2);
    wp = std::make_unique<Session>(&gui);
    cap.finish();
  }

  // Runs f with standard error captured; returns what it wrote.
  static std::string errOf(const std::function<void()>& f) {
    StreamCapture cap(2);
    f();
    return cap.finish();
  }

  SessionSettings gui;
  std::unique_ptr<Session> wp;
};

// ---- markers ----

TEST_F(AnnotationsTest, MarkersLandOnTheNearestMultipleOfEightTenthsWithTheirColourCodes) {
  writeFile("marks.txt",
            "7\n"
            "10.3 Red\n"       // 12.875 -> 13
            "11.0 Yellow\n"    // 13.75 -> 14
            "12.0 red\n"       // lower case: repeats Yellow
            "13.6 Blueishgreenish\n"  // a long word leaves the time alone: 17
            "20.0 Cyan 24.0 Magenta\n"
            "0.3 Green\n");
  const std::string err = errOf([&] { wp->getMarkers("marks.txt", 1); });
  EXPECT_EQ(err.rfind("SUCCESS \n\n", 0), 0u) << err;
  ASSERT_EQ(wp->annotations.markers(1).count(), 7);
  EXPECT_EQ(wp->annotations.markers(1).sample, (std::vector<int>{13, 14, 15, 17, 25, 30, 0}));
  EXPECT_EQ(wp->annotations.markers(1).colour,
            (std::vector<int>{MARKER_RED, MARKER_YELLOW, MARKER_YELLOW, MARKER_BLUE, MARKER_CYAN,
                              MARKER_MAGENTA, MARKER_GREEN}));
  EXPECT_EQ(wp->annotations.markers(2).count(), 0);
  EXPECT_EQ(err.find(" entries read"), std::string::npos) << err;
}

TEST_F(AnnotationsTest, TagTwoMarkersFillTheirOwnTableAndReadingResetsTheMarkerReached) {
  writeFile("a.txt", "1 8.0 G\n");
  writeFile("b.txt", "2\n1.6 B 2.4 x\n");
  errOf([&] { wp->getMarkers("a.txt", 1); });
  wp->playback.currentMarker = 3;
  errOf([&] { wp->getMarkers("b.txt", 2); });
  EXPECT_EQ(wp->playback.currentMarker, 0);
  EXPECT_EQ(wp->annotations.markers(1).sample, (std::vector<int>{10}));
  EXPECT_EQ(wp->annotations.markers(1).colour, (std::vector<int>{MARKER_GREEN}));
  EXPECT_EQ(wp->annotations.markers(2).sample, (std::vector<int>{2, 3}));
  EXPECT_EQ(wp->annotations.markers(2).colour, (std::vector<int>{MARKER_BLUE, MARKER_BLUE}));
}

TEST_F(AnnotationsTest, AFirstMarkerWithoutAColourIsBlack) {
  writeFile("m.txt", "2 1.0 red 2.0 white\n");
  errOf([&] { wp->getMarkers("m.txt", 1); });
  EXPECT_EQ(wp->annotations.markers(1).colour, (std::vector<int>{MARKER_NONE, MARKER_NONE}));
}

TEST_F(AnnotationsTest, MarkerFilesThroughTheConfigurationSetTheMarkerFlags) {
  writeFile("m1.txt", "1 10.3 R\n");
  writeFile("m2.txt", "1 11.0 Y\n");
  errOf([&] { readConfigText(*wp, "marker_file m1.txt marker_file_T2 m2.txt end"); });
  EXPECT_TRUE(gui.contents.hasMarkers);
  ViewSettings opened;  // the view a window opens with on this data set
  openOn(opened, gui.contents);
  EXPECT_TRUE(opened.showMarkers);
  EXPECT_EQ(wp->annotations.markers(1).sample, (std::vector<int>{13}));
  EXPECT_EQ(wp->annotations.markers(2).sample, (std::vector<int>{14}));
}

// The readers return what they read, and nothing for a file they refuse (the
// caller then keeps what it had); a file taken without a usable entry gives
// an empty list, which replaces the earlier one.
TEST_F(AnnotationsTest, ReadersReturnTheirEntriesAndNothingForARefusedFile) {
  writeFile("refused.txt", "many 1.0 2.0");
  writeFile("unusable.txt", "1 x y");
  writeFile("markers.txt", "2 4.0 R 8.0 G");
  writeFile("pairs.txt", "1 2.0 3.0");
  writeFile("cats.txt", "T 3 alpha be c");
  errOf([&] {
    EXPECT_FALSE(readMarkerFile("refused.txt"));
    EXPECT_FALSE(readBubbleFile("refused.txt", 1));
    EXPECT_FALSE(readTimePairFile("refused.txt", "INTERVAL FILE", "intervals", false));
    EXPECT_FALSE(readCategoryFile("refused.txt", 5, 4));  // "1.0" is no whole count
    EXPECT_FALSE(readMarkerFile("gone.txt"));

    const std::optional<MarkerList> none = readMarkerFile("unusable.txt");
    ASSERT_TRUE(none);
    EXPECT_EQ(none->count(), 0);
    const std::optional<SampleRanges> noRanges = readBubbleFile("unusable.txt", 1);
    ASSERT_TRUE(noRanges);
    EXPECT_EQ(noRanges->count(), 0);

    const std::optional<MarkerList> markers = readMarkerFile("markers.txt");
    ASSERT_TRUE(markers);
    EXPECT_EQ(markers->sample, (std::vector<int>{5, 10}));
    EXPECT_EQ(markers->colour, (std::vector<int>{MARKER_RED, MARKER_GREEN}));
    // Samples at 5 Hz over the smoothing factor; one that is not positive counts as 1.
    for (const auto& c : {std::make_tuple(0, 10, 15), std::make_tuple(2, 5, 7)}) {
      const std::optional<SampleRanges> r = readBubbleFile("pairs.txt", std::get<0>(c));
      ASSERT_TRUE(r);
      EXPECT_EQ(r->start, std::vector<int>{std::get<1>(c)});
      EXPECT_EQ(r->end, std::vector<int>{std::get<2>(c)});
    }
    const auto pairs = readTimePairFile("pairs.txt", "INTERVAL FILE", "intervals", false);
    ASSERT_TRUE(pairs);
    ASSERT_EQ(pairs->size(), 1u);
    EXPECT_FLOAT_EQ((*pairs)[0].start, 2.0f);
    EXPECT_FLOAT_EQ((*pairs)[0].end, 3.0f);
    // At most maxNames names, each cut to nameSize - 1 characters.
    const auto names = readCategoryFile("cats.txt", 2, 3);
    ASSERT_TRUE(names);
    EXPECT_EQ(*names, (std::vector<std::string>{"al", "be"}));
  });
}

// ---- bubble ranges ----

TEST_F(AnnotationsTest, BubbleRangesUseTheSmoothingFactorReadBeforeTheKey) {
  writeFile("bub.txt", "1\n8.0 12.0\n");
  struct Case {
    const char* config;
    int start, end;
  } cases[] = {
      {"smooth 4 bubble_file bub.txt end", 10, 15},
      {"bubble_file bub.txt smooth 4 end", 40, 60},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.config);
    SessionSettings g;
    std::unique_ptr<Session> w;
    std::string err = errOf([&] {
      w = std::make_unique<Session>(&g);
      readConfigText(*w, c.config);
    });
    EXPECT_NE(err.find("SUCCESS \n\n"), std::string::npos) << err;
    EXPECT_TRUE(w->annotations.hasBubbles());
    ASSERT_EQ(w->annotations.bubbleRanges().count(), 1);
    EXPECT_EQ(w->annotations.bubbleRanges().start[0], c.start);
    EXPECT_EQ(w->annotations.bubbleRanges().end[0], c.end);
  }
}

// ---- categories ----

TEST_F(AnnotationsTest, CategoryNamesFollowTheTitleAndTheirCount) {
  writeFile("cats.txt", "Classes 3\nfeed rest\ntravel\n");
  const std::string err = errOf([&] { readConfigText(*wp, "cat_file cats.txt end"); });
  EXPECT_NE(err.find("0 feed\n1 rest\n2 travel\n"), std::string::npos) << err;
  EXPECT_TRUE(gui.contents.hasCategories);
  EXPECT_TRUE(wp->annotations.categoriesLoaded());
  ASSERT_EQ(gui.contents.categoryCount, 3);
  EXPECT_STREQ(gui.contents.categoryNames[0], "feed");
  EXPECT_STREQ(gui.contents.categoryNames[1], "rest");
  EXPECT_STREQ(gui.contents.categoryNames[2], "travel");
  EXPECT_STREQ(gui.contents.categoryNames[3], "");  // rows past the list name nothing
}

TEST_F(AnnotationsTest, CategoryNamesAndCountsAreHeldToTheirTable) {
  // A 25-character name is cut to 19; a list of 25 names keeps the first 20,
  // and a second file replaces the whole table.
  std::string many = "Title 25";
  for (int i = 0; i < 25; ++i) many += " c" + std::to_string(i);
  writeFile("many.txt", many);
  writeFile("long.txt", "T 2 abcdefghijklmnopqrstuvwxy short\n");

  std::string err = errOf([&] { wp->loadCategories("many.txt"); });
  EXPECT_EQ(gui.contents.categoryCount, kMaxCategories);
  EXPECT_STREQ(gui.contents.categoryNames[kMaxCategories - 1], "c19");
  EXPECT_NE(err.find("only the first 20 of 25 names are kept"), std::string::npos) << err;

  err = errOf([&] { wp->loadCategories("long.txt"); });
  EXPECT_NE(err.find("0 abcdefghijklmnopqrstuvwxy\n"), std::string::npos) << err;
  EXPECT_NE(err.find("CATEGORY NAME abcdefghijklmnopqrstuvwxy CUT TO abcdefghijklmnopqrs\n"),
            std::string::npos)
      << err;
  ASSERT_EQ(gui.contents.categoryCount, 2);
  EXPECT_STREQ(gui.contents.categoryNames[0], "abcdefghijklmnopqrs");
  EXPECT_STREQ(gui.contents.categoryNames[1], "short");
  EXPECT_STREQ(gui.contents.categoryNames[2], "");

  // One-letter names take two bytes each: the file's size holds all twenty.
  std::string letters = "T 20\n";
  for (char c = 'a'; c < 'a' + 20; ++c) letters += std::string(1, c) + "\n";
  writeFile("letters.txt", letters);
  err = errOf([&] { wp->loadCategories("letters.txt"); });
  ASSERT_EQ(gui.contents.categoryCount, 20) << err;
  EXPECT_STREQ(gui.contents.categoryNames[19], "t");
  EXPECT_EQ(err.find(" of 20 "), std::string::npos) << err;
}

// ---- all readers: missing, short and garbage files ----

TEST_F(AnnotationsTest, AFileThatCannotBeOpenedIsReportedAndLeavesItsListEmpty) {
  struct Case {
    const char* name;
    std::function<void()> read;
    std::function<void()> check;
  } cases[] = {
      {"markers", [&] { wp->getMarkers("gone.txt", 1); },
       [&] { EXPECT_EQ(wp->annotations.markers(1).count(), 0); }},
      {"markers of tag 2", [&] { wp->getMarkers("gone.txt", 2); },
       [&] { EXPECT_EQ(wp->annotations.markers(2).count(), 0); }},
      {"bubbles", [&] { wp->loadBubbleRanges("gone.txt"); },
       [&] {
         EXPECT_EQ(wp->annotations.bubbleRanges().count(), 0);
         EXPECT_FALSE(wp->annotations.hasBubbles());
       }},
      {"categories", [&] { wp->loadCategories("gone.txt"); },
       [&] { EXPECT_EQ(gui.contents.categoryCount, 0); }},
  };
  const std::string gone = "FAILURE to open gone.txt\ngone.txt: No such file or directory\n";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(errOf(c.read), gone);
    c.check();
  }

  combineSamples* avg = nullptr;
  EXPECT_EQ(errOf([&] { avg = new combineSamples("gone.txt", 1.0f); }), gone);
  EXPECT_EQ(avg->intervalCount, 0);
  delete avg;

  // Start-up goes on, and the caller still sets its flags.
  std::string configErr;
  const std::string err = errOf([&] {
    configErr = readConfigText(
        *wp, "cat_file gone.txt marker_file gone.txt bubble_file gone.txt smooth 2 end");
  });
  EXPECT_EQ(err, gone + gone + gone);
  EXPECT_EQ(configErr.find("Bubbles loaded"), std::string::npos) << configErr;
  EXPECT_NE(configErr.find("CONFIG :: smooth\n"), std::string::npos) << configErr;
  EXPECT_TRUE(gui.contents.hasCategories);
  EXPECT_TRUE(gui.contents.hasMarkers);
  EXPECT_EQ(wp->data.smoothFactor, 2);
}

// Each file declares more entries, or other ones, than it holds. A count
// that is not a whole number refuses the file (the list stays as it was); an
// entry whose time is not wholly a finite number, or outside 0 ... 1e7 s, is
// dropped and reported, and the entries after it are read.
TEST_F(AnnotationsTest, ShortGarbageAndOverlargeFilesKeepOnlyTheirUsableEntries) {
  struct Case {
    const char* text;
    int markers;          // markers kept
    int pairs;            // bubble ranges and intervals kept (the same file read as pairs)
    const char* message;  // in the marker reader's report
  } cases[] = {
      {"", 0, 0, "f.txt: the file is empty; no markers read\n"},
      {"abc 1.0 R", 0, 0,
       "f.txt: the count at line 1 is not a whole number of entries; no markers read\n"},
      {"-3\n1.0 R 2.0 G\n", 0, 0, "is not a whole number of entries"},
      {"99999999999999999999 1.0 R 2.0 G", 0, 0, "is not a whole number of entries"},
      {"5\n1.0 R\n2.0 G\n", 2, 0,
       "MARKER FILE f.txt: 2 of 5 entries read\n2 markers read from f.txt\n"},
      {"3\n1.0 R\nnoise G\n3.0 B\n", 2, 0,
       "f.txt: 1 bad value, first at line 3 (\"noise\" not a number); each entry dropped\n"},
      {"4\n1.0 R\nnan G\n-2 B\n1e30 Y\n", 1, 0,
       "f.txt: 3 bad values, first at line 3 (\"nan\" not finite)"},
      {"2\n1.0 R\n2.0", 1, 0, "MARKER FILE f.txt: 1 of 2 entries read\n"},
      {"2000000000\n1.0 R\n", 1, 0, "MARKER FILE f.txt: 1 of 2000000000 entries read\n"},
      {"1\nx R\n", 0, 0, "0 markers read from f.txt\nf.txt: no usable markers\n"},
      {"2\n1.0 R\n2.0 G\n3.0 B\n", 2, 0,
       "f.txt: 3 entries in the file, the count declares 2; those beyond it are not read\n"
       "2 markers read from f.txt\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    writeFile("f.txt", c.text);
    const std::string err = errOf([&] { wp->getMarkers("f.txt", 1); });
    EXPECT_EQ(wp->annotations.markers(1).count(), c.markers);
    EXPECT_NE(err.find(c.message), std::string::npos) << err;
    // Success is said only of a file whose count was taken.
    const std::string said = c.message;
    const bool refused = said.find("no markers read") != std::string::npos ||
                         said.find("not a whole number") != std::string::npos;
    EXPECT_EQ(err.find("SUCCESS") != std::string::npos, !refused) << err;
    // Bubble and interval entries are pairs of numbers: a colour word in
    // place of an end time drops the entry.
    wp->annotations.clearBubbleRanges();
    errOf([&] { wp->loadBubbleRanges("f.txt"); });
    EXPECT_EQ(wp->annotations.bubbleRanges().count(), c.pairs);
    combineSamples* avg = nullptr;
    errOf([&] { avg = new combineSamples("f.txt", 1.0f); });
    EXPECT_EQ(avg->intervalCount, c.pairs);
    delete avg;
  }

  // Pairs of numbers only, for the bubble and interval readers.
  struct PairCase {
    const char* text;
    int entries;
    bool refused;
  } pairs[] = {
      {"4\n1 2\n3 4\n", 2, false},
      {"3\n1 2 x 4 5 6", 2, false},
      {"2147483647\n1 2 3 4 5", 2, false},
      {"-1 1 2", 0, true},
      {"2 1 2 3", 1, false},
  };
  for (const PairCase& c : pairs) {
    SCOPED_TRACE(c.text);
    writeFile("p.txt", c.text);
    wp->annotations.clearBubbleRanges();
    const std::string err = errOf([&] { wp->loadBubbleRanges("p.txt"); });
    EXPECT_EQ(wp->annotations.bubbleRanges().count(), c.entries);
    EXPECT_EQ(wp->annotations.hasBubbles(), !c.refused);
    EXPECT_NE(err.find(c.refused ? "no bubble ranges read" : " bubble ranges read from p.txt\n"),
              std::string::npos)
        << err;
    combineSamples* avg = nullptr;
    errOf([&] { avg = new combineSamples("p.txt", 1.0f); });
    EXPECT_EQ(avg->intervalCount, c.entries);
    delete avg;
  }

  // Categories: the title and the count come first.
  struct CatCase {
    const char* text;
    int entries;
  } cats[] = {{"", 0}, {"Title", 0}, {"Title x a b", 0}, {"Title 4 a b", 2}, {"Title -2 a", 0}};
  for (const CatCase& c : cats) {
    SCOPED_TRACE(c.text);
    writeFile("c.txt", c.text);
    gui.contents.categoryCount = 0;
    errOf([&] { wp->loadCategories("c.txt"); });
    EXPECT_EQ(gui.contents.categoryCount, c.entries);
  }

  // A folder is named as one, by every reader.
  ASSERT_EQ(mkdir("dir.txt", 0700), 0);
  EXPECT_EQ(errOf([&] { wp->getMarkers("dir.txt", 1); }),
            "FAILURE to open dir.txt\ndir.txt: is a folder, not a file\n");
}

// "Bubbles loaded" follows a bubble file only when it gave ranges; a file
// refused, or without a usable range, leaves the ranges loaded before.
TEST_F(AnnotationsTest, BubblesLoadedOnlyWhenRangesWereLoaded) {
  ASSERT_EQ(mkdir("dir.txt", 0700), 0);
  const struct {
    const char* file;
    const char* text;  // null: leave the file as it is
    int ranges;        // bubble ranges afterwards
    bool loaded;       // "Bubbles loaded" said
  } cases[] = {
      {"b.txt", "2\n1 2\n3 4\n", 2, true},
      {"b.txt", "", 2, false},
      {"b.txt", "1\nx 2\n", 0, false},
      {"b.txt", "two 1 2", 0, false},
      {"dir.txt", nullptr, 0, false},
      {"gone.txt", nullptr, 0, false},
      {"b.txt", "1 5 6", 1, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.file) + ": " + (c.text != nullptr ? c.text : ""));
    if (c.text != nullptr) writeFile(c.file, c.text);
    std::string configErr;
    errOf([&] { configErr = readConfigText(*wp, std::string("bubble_file ") + c.file + " end"); });
    EXPECT_EQ(configErr.find(std::string(c.file) + "    Bubbles loaded\n") != std::string::npos,
              c.loaded)
        << configErr;
    EXPECT_EQ(configErr.find("Bubbles loaded"), configErr.rfind("Bubbles loaded")) << configErr;
    EXPECT_EQ(wp->annotations.bubbleRanges().count(), c.ranges);
  }
}

// Times outside 0 ... 1e7 s since tag-on never become samples: every sample
// kept fits its int.
TEST_F(AnnotationsTest, WildTimesAreDroppedWithoutOverflow) {
  writeFile("m.txt", "4 1e30 R -1e30 G nan B 10000000 Y\n");
  writeFile("b.txt", "2 1e30 inf 5 6\n");
  errOf([&] {
    wp->getMarkers("m.txt", 1);
    wp->loadBubbleRanges("b.txt");
  });
  ASSERT_EQ(wp->annotations.markers(1).count(), 1);
  EXPECT_EQ(wp->annotations.markers(1).sample[0], 12500000);
  ASSERT_EQ(wp->annotations.bubbleRanges().count(), 1);
  EXPECT_EQ(wp->annotations.bubbleRanges().start[0], 25);
  EXPECT_EQ(wp->annotations.bubbleRanges().end[0], 30);
}

// ---- averaging intervals ----

TEST_F(AnnotationsTest, IntervalsAreKeptInSamplesAndTheirMeanReportedInSeconds) {
  struct Case {
    const char* text;
    float factor;
    std::vector<float> starts, ends;
    float meanLength;  // samples
    const char* report;
  } cases[] = {
      {"1\n100.0 130.0\n",
       1.0f,
       {500.0f},
       {650.0f},
       150.0f,
       "1 intervals read from avg.txt\nMEAN SAMPLE DURATION 30\n"},
      {"1 100.0 130.0",
       4.0f,
       {125.0f},
       {162.5f},
       37.5f,
       "1 intervals read from avg.txt\nMEAN SAMPLE DURATION 30\n"},
      {"2 10 20 50 80",
       5.0f,
       {10.0f, 50.0f},
       {20.0f, 80.0f},
       20.0f,
       "2 intervals read from avg.txt\nMEAN SAMPLE DURATION 20\n"},
      {"0",
       1.0f,
       {},
       {},
       0.0f,
       "0 intervals read from avg.txt\navg.txt: no usable intervals\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    writeFile("avg.txt", c.text);
    combineSamples* avg = nullptr;
    const std::string err = errOf([&] { avg = new combineSamples("avg.txt", c.factor); });
    EXPECT_EQ(err, c.report);
    EXPECT_FLOAT_EQ(avg->factor, c.factor);
    ASSERT_EQ(avg->intervalCount, static_cast<int>(c.starts.size()));
    for (size_t i = 0; i < c.starts.size(); ++i) {
      EXPECT_FLOAT_EQ(avg->intervalStart[i], c.starts[i]);
      EXPECT_FLOAT_EQ(avg->intervalEnd[i], c.ends[i]);
    }
    EXPECT_FLOAT_EQ(avg->meanLength, c.meanLength);
    delete avg;
  }

  // Through the configuration: the factor read so far.
  writeFile("avg.txt", "1 100.0 130.0");
  const std::string err = errOf([&] { readConfigText(*wp, "smooth 4 avg_file avg.txt end"); });
  ASSERT_NE(wp->tables.averager(), nullptr);
  EXPECT_FLOAT_EQ(wp->tables.averager()->meanLength, 37.5f);
  EXPECT_NE(err.find("MEAN SAMPLE DURATION 30\n"), std::string::npos) << err;
}

TEST_F(AnnotationsTest, BoxFilterTakesEachWindowFromTheUnfilteredValues) {
  // A spike: every window that holds it has the mean 1; a filter that fed
  // its own output back into the running sum would smear it further.
  writeFile("none.txt", "0");
  combineSamples* holder = nullptr;
  errOf([&] { holder = new combineSamples("none.txt", 5.0f); });
  std::unique_ptr<combineSamples> owner(holder);
  combineSamples& avg = *holder;
  std::vector<float> series(20, 0.0f);
  series[10] = 8.0f;
  avg.dataCount = 20;
  avg.data = new float[20];
  for (int i = 0; i < 20; ++i) avg.data[i] = series[i];
  avg.boxFilter(8);
  for (int k = 0; k < 20; ++k) {
    SCOPED_TRACE(k);
    float expect = series[k];  // the ends keep their values
    if (k >= 4 && k <= 15) {
      float sum = 0.0f;
      for (int i = k - 4; i < k + 4; ++i) sum += series[i];
      expect = sum / 8.0f;
    }
    EXPECT_FLOAT_EQ(avg.data[k], expect);
  }
}

TEST_F(AnnotationsTest, NormalizeAveragesTheIntervalsStretchedToTheirMeanLength) {
  // Factor 5: times are samples. Two 10-sample intervals over a ramp data[p] = p,
  // which the 8-wide running mean shifts by half a sample.
  writeFile("avg.txt", "2 20 30 60 70");
  combineSamples* avg = nullptr;
  errOf([&] { avg = new combineSamples("avg.txt", 5.0f); });
  std::vector<float> series(100);
  for (int i = 0; i < 100; ++i) series[i] = static_cast<float>(i);
  const std::string err = errOf([&] { avg->normalize(100, series.data()); });
  EXPECT_EQ(err, "Normalize \nSCALE 1\nSCALE 1\nDONE averaging \nNormalize END \n");
  const std::vector<std::string> rows = lines(readFile("spirals.txt"));
  ASSERT_EQ(rows.size(), 25u);  // 5 before the start, 10 steps, 10 after
  for (int i = 0; i < 25; ++i) {
    char want[64];
    // Row i is step j = i - 5: the mean of 19.5 + j and 59.5 + j, spread 20.
    std::snprintf(want, sizeof want, "%5.2f \t%6.2f \t%6.2f", static_cast<double>(i),
                  39.5 + (i - 5), 20.0);
    EXPECT_EQ(rows[i], want) << i;
  }
  delete avg;

  // Intervals of 7 and 13 samples stretched to 10 steps (scales 0.7 and 1.3):
  // step 10 lands on the intervals' end samples 27 and 73, the step positions
  // being taken in single precision (10 * 0.7f is 7, not 6.99999988).
  writeFile("avg3.txt", "2 20 27 60 73");
  errOf([&] { avg = new combineSamples("avg3.txt", 5.0f); });
  errOf([&] { avg->normalize(100, series.data()); });
  const std::vector<std::string> rows3 = lines(readFile("spirals.txt"));
  ASSERT_EQ(rows3.size(), 25u);
  // Row 15 is step 10: the filtered ramp at 27 and 73 is 26.5 and 72.5.
  EXPECT_EQ(rows3[15], "15.00 \t 49.50 \t 23.00");
  delete avg;

  // Intervals of 10 and 20 samples are both stretched to 15 steps; one that
  // runs past the series is averaged where the series has values.
  writeFile("avg2.txt", "2 20 30 80 100");
  errOf([&] { avg = new combineSamples("avg2.txt", 5.0f); });
  const std::string err2 = errOf([&] { avg->normalize(100, series.data()); });
  EXPECT_NE(err2.find("INTERVAL 1 REACHES OUTSIDE THE SERIES\n"), std::string::npos) << err2;
  EXPECT_EQ(lines(readFile("spirals.txt")).size(), 30u);
  delete avg;

  // A mean interval longer than the series (here 150 samples against 100) is
  // refused: the reason is reported and the earlier table stays.
  writeFile("avgLong.txt", "2 0 100 10 210");
  errOf([&] { avg = new combineSamples("avgLong.txt", 5.0f); });
  const std::string errLong = errOf([&] { avg->normalize(100, series.data()); });
  EXPECT_EQ(errLong,
            "Normalize \nspirals.txt not written: mean interval of 150 samples is longer than "
            "the series of 100\n");
  EXPECT_EQ(lines(readFile("spirals.txt")).size(), 30u);
  delete avg;
}

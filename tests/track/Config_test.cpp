// The configuration reader: every key with the words around it, the echo,
// the order rules, refused values and the bounds of the word buffers.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>

#include "ConfigRun.h"
#include "Fixes.h"
#include "Fourier.h"
#include "Session.h"
#include "SessionSettings.h"
#include "SoundSpectrogram.h"
#include "TempDirTest.h"
#include "combineSamples.h"
#include "scene/ViewSettings.h"

namespace {

// Lines of text that start with "CONFIG :: " (the loop's echo and warnings).
int countLines(const std::string& text, const std::string& line) {
  // Counts matches of `line` only where they start the text or follow a newline, and jumps past
  // each match so none is counted twice. Callers end the pattern with "\n" so it matches whole
  // lines: "CONFIG :: 7\n" matches the line "CONFIG :: 7" but not "CONFIG :: 77" or "XCONFIG ::
  // 7".
  int n = 0;
  for (size_t pos = 0; (pos = text.find(line, pos)) != std::string::npos; pos += line.size())
    if (pos == 0 || text[pos - 1] == '\n') ++n;
  return n;
}

// A central object with its defaults, for one configuration text.
struct Parsed {
  // Declared before `wp` so it is constructed first; `wp` is built with its address and reads and
  // writes its settings.
  SessionSettings gui;
  Session wp{&gui};
  // What the reader decided for the later load (loader choice, raw layout, file numbers, fix and
  // speed file names, count of problems).
  ConfigResult result;
  // The error-stream text that readConfigText returns, holding the echo and the warnings that the
  // checks search.
  std::string err;
};

using Check = std::function<void(const Parsed&)>;

// One row of the key table: a label for the trace, the configuration text, and a check run on the
// freshly read Parsed.
struct KeyCase {
  const char* what;
  const char* text;
  Check check;
};

class ConfigKeys : public TempDirTest {};

// One row per key (and per order rule): the words around it and what it sets.
TEST_F(ConfigKeys, KeyTable) {
  // Each row is read into its own Parsed, so no row depends on another row's state or on the order
  // of the rows.
  const KeyCase cases[] = {
      {"tagon_hms", "tagon_hms 10 20 30 end",
       [](const Parsed& r) {
         EXPECT_EQ(r.wp.data.tagOnH, 10);
         EXPECT_EQ(r.wp.data.tagOnM, 20);
         EXPECT_EQ(r.wp.data.tagOnS, 30);
         // 10 + 20 / 60 + 30 / 3600 is about 10.341667 hours; a tolerance is used because the
         // field is a float.
         EXPECT_NEAR(r.gui.record.tagOnHours, 10.0 + 20 / 60.0 + 30 / 3600.0, 1e-5);
         // 10 * 3600 + 20 * 60 + 30 = 37230 s after midnight.
         EXPECT_FLOAT_EQ(r.gui.record.tagOnSec, 37230.0f);
       }},
      {"tagon_hms_2 after tagon_hms", "tagon_hms 10 0 0\ntagon_hms_2 9 59 30\nend\n",
       [](const Parsed& r) {
         // Tag 1 on minus tag 2 on: 10:00:00 - 9:59:30 = 30 s.
         EXPECT_EQ(r.wp.data.tag2Offset, 30);
         EXPECT_NE(r.err.find("TIME OFFSET Tag 2 30\n"), std::string::npos);
       }},
      {"tagon_hms_2 before tagon_hms uses tag-on 0", "tagon_hms_2 0 0 30 tagon_hms 10 0 0 end",
       [](const Parsed& r) { EXPECT_EQ(r.wp.data.tag2Offset, -30); }},
      {"lat_lon_t", "lat_lon_t 21.5 -157.25 10.5 end",
       [](const Parsed& r) {
         // The three values are stored in order as origin north, east and time on the fixes
         // object.
         EXPECT_DOUBLE_EQ(r.wp.georef.fixes()->originNorth, 21.5);
         EXPECT_DOUBLE_EQ(r.wp.georef.fixes()->originEast, -157.25);
         EXPECT_DOUBLE_EQ(r.wp.georef.fixes()->originTime, 10.5);
         EXPECT_TRUE(r.gui.record.fixesLatLon);
       }},
      {"vec_file once", "vec_file a.vec end",
       [](const Parsed& r) {
         // A first vec_file fills the first data file name, counts one frame file and picks the
         // frame loader.
         EXPECT_STREQ(r.wp.data.dataFileName, "a.vec");
         EXPECT_EQ(r.wp.data.vecFileCount, 1);
         EXPECT_EQ(r.result.loaderChoice, LOADER_FRAME);
         EXPECT_EQ(r.gui.contents.hasFrameData, 1);
         EXPECT_NE(r.err.find("VEC 1 a.vec\n"), std::string::npos);
       }},
      {"vec_file twice", "vec_file a.vec vec_file b.vec end",
       [](const Parsed& r) {
         // A second vec_file goes to the second name and leaves the first one as it was.
         EXPECT_STREQ(r.wp.data.dataFileName, "a.vec");
         EXPECT_STREQ(r.wp.data.dataFileName2, "b.vec");
         EXPECT_EQ(r.wp.data.vecFileCount, 2);
         EXPECT_NE(r.err.find("VEC 2 b.vec\n"), std::string::npos);
       }},
      {"spectrogram with a DTAG reads no number", "spectrogram snd 7 end",
       [](const Parsed& r) {
         // With the default DTAG tag, spectrogram takes only its name word, so file number 0
         // stands.
         EXPECT_NE(r.wp.sound.spectrogram(), nullptr);
         EXPECT_EQ(r.result.fileNumber, 0);
         // The 7 is then read as a loop word and echoed on its own line, exactly once.
         EXPECT_EQ(countLines(r.err, "CONFIG :: 7\n"), 1);  // the number is read as a word
       }},
      {"a second spectrogram or avg_file key keeps the first object alive",
       "spectrogram a avg_file x.txt spectrogram b avg_file y.txt end",
       [](const Parsed& r) {
         // Newest first: the averager, then the sound view; both still reachable.
         const Session::ReplacedObjects* first = r.wp.replaced;
         // Sequence: the second spectrogram replaces the first one, and the second avg_file
         // replaces the first averager. The list is exactly two entries long.
         ASSERT_NE(first, nullptr);
         ASSERT_NE(first->next, nullptr);
         EXPECT_EQ(first->next->next, nullptr);
         // The stored averager is the replaced one, not the averager now in the tables.
         EXPECT_NE(first->averager, nullptr);
         EXPECT_NE(first->averager, r.wp.tables.averager());
         // The older entry holds the replaced sound view, not the current one.
         EXPECT_NE(first->next->spectrogram, nullptr);
         EXPECT_NE(first->next->spectrogram, r.wp.sound.spectrogram());
       }},
      {"spectrogram then acou_raw", "tag ACOU spectrogram p 7 acou_raw b 3 end",
       [](const Parsed& r) { EXPECT_EQ(r.result.fileNumber, 3); }},
      {"acou_raw then spectrogram", "tag ACOU acou_raw b 3 spectrogram p 7 end",
       [](const Parsed& r) { EXPECT_EQ(r.result.fileNumber, 7); }},
      {"acou_raw, tag DTAG, spectrogram", "acou_raw b 3 tag DTAG spectrogram p 7 end",
       [](const Parsed& r) {
         // acou_raw set 3, but spectrogram read while the tag is DTAG leaves the file number at 0.
         // The loader acou_raw chose stays.
         EXPECT_EQ(r.result.fileNumber, 0);
         EXPECT_EQ(r.result.loaderChoice, LOADER_ACOU);
       }},
      {"speed_parms", "speed_parms 0.5 -1.5 2.25 end",
       [](const Parsed& r) {
         // The three values are stored in order, negative ones included.
         EXPECT_FLOAT_EQ(r.gui.track.speedParms[0], 0.5f);
         EXPECT_FLOAT_EQ(r.gui.track.speedParms[1], -1.5f);
         EXPECT_FLOAT_EQ(r.gui.track.speedParms[2], 2.25f);
       }},
      {"wtk_file after vec_file: the last data key wins", "vec_file a.vec wtk_file x.wtk end",
       [](const Parsed& r) {
         // The later data key replaces the loader and the file name, and clears the frame-data
         // flag that vec_file set.
         EXPECT_EQ(r.result.loaderChoice, LOADER_WTK);
         EXPECT_STREQ(r.wp.data.dataFileName, "x.wtk");
         EXPECT_EQ(r.gui.contents.hasFrameData, 0);
       }},
      {"ascii_amd", "ascii_amd rec.amd end",
       [](const Parsed& r) {
         // A raw key sets the layout, the raw data state and the tag-gravity interaction mode all
         // at once.
         EXPECT_EQ(r.result.loaderChoice, LOADER_RAW);
         EXPECT_EQ(r.result.rawFormat, RAW_ASCII_AMD);
         EXPECT_STREQ(r.wp.data.dataFileName, "rec.amd");
         EXPECT_EQ(r.gui.track.dataState, DATA_RAW);
         EXPECT_EQ(r.gui.requests.interactionMode, MODE_TAG_GRAVITY);
       }},
      {"ship_track", "ship_track end",
       [](const Parsed& r) { EXPECT_TRUE(r.wp.scene.hasShipTrack); }},
      {"tag ACOU", "tag ACOU end",
       [](const Parsed& r) {
         EXPECT_EQ(r.gui.record.tagType, TAG_ACOUSONDE);
         EXPECT_NE(r.err.find("TAG ACOU\n"), std::string::npos);
       }},
      {"tag DTAG after ACOU", "tag ACOU tag DTAG end",
       [](const Parsed& r) { EXPECT_EQ(r.gui.record.tagType, TAG_DTAG); }},
      {"tag of another kind", "tag ACOU tag OTHER end",
       [](const Parsed& r) {
         // An unknown tag word leaves the earlier ACOU tag in place, but the word is still echoed
         // after "TAG ".
         EXPECT_EQ(r.gui.record.tagType, TAG_ACOUSONDE);
         EXPECT_NE(r.err.find("TAG OTHER\n"), std::string::npos);
       }},
      {"ascii_dma", "ascii_dma rec.dma end",
       [](const Parsed& r) {
         EXPECT_EQ(r.result.rawFormat, RAW_ASCII_DMA);
         EXPECT_EQ(r.result.loaderChoice, LOADER_RAW);
         EXPECT_NE(r.err.find("NAME rec.dma\n"), std::string::npos);
       }},
      {"ascii_3files sets a DTAG", "tag ACOU ascii_3files base end",
       [](const Parsed& r) {
         // ascii_3files forces a DTAG even after tag ACOU, and sets the same raw-state mode that
         // the other raw keys set.
         EXPECT_EQ(r.result.rawFormat, RAW_ASCII_3FILES);
         EXPECT_EQ(r.gui.record.tagType, TAG_DTAG);
         EXPECT_EQ(r.gui.requests.interactionMode, MODE_TAG_GRAVITY);
         EXPECT_NE(r.err.find("NAME base\n"), std::string::npos);
       }},
      {"acou_raw", "acou_raw base 12 end",
       [](const Parsed& r) {
         // acou_raw takes a base name and a file number (12 here), and sets the Acousonde tag type
         // itself without a tag key.
         EXPECT_EQ(r.result.loaderChoice, LOADER_ACOU);
         EXPECT_EQ(r.result.rawFormat, RAW_ACOUSONDE);
         EXPECT_EQ(r.result.fileNumber, 12);
         EXPECT_EQ(r.gui.record.tagType, TAG_ACOUSONDE);
         EXPECT_EQ(r.gui.track.dataState, DATA_RAW);
         EXPECT_STREQ(r.wp.data.dataFileName, "base");
       }},
      {"bin_file after ascii_amd: the last raw key decides the layout",
       "ascii_amd a.amd bin_file b.bin end",
       [](const Parsed& r) {
         // Both the layout and the file name follow the last raw key read.
         EXPECT_EQ(r.result.rawFormat, RAW_BINARY_DTAG);
         EXPECT_STREQ(r.wp.data.dataFileName, "b.bin");
       }},
      {"raw_smooth and raw_sample", "raw_smooth 10 raw_sample 50.5 end",
       [](const Parsed& r) {
         EXPECT_EQ(r.gui.record.rawSmooth, 10);
         // The raw rate is a float, so 50.5 is taken as given.
         EXPECT_FLOAT_EQ(r.gui.record.rawSampleRate, 50.5f);
       }},
      {"speed", "speed 1.25 end",
       [](const Parsed& r) {
         EXPECT_FLOAT_EQ(r.gui.track.defaultSpeed, 1.25f);
         EXPECT_NE(r.err.find("SPEED 1.25\n"), std::string::npos);
       }},
      {"animal MANATEE", "animal MANATEE end",
       [](const Parsed& r) { EXPECT_EQ(r.gui.record.animal, ANIMAL_MANATEE); }},
      {"animal BEAKED", "animal BEAKED end",
       [](const Parsed& r) { EXPECT_EQ(r.gui.record.animal, ANIMAL_BEAKED); }},
      {"animal DOLPHIN", "animal DOLPHIN end",
       [](const Parsed& r) { EXPECT_EQ(r.gui.record.animal, ANIMAL_DOLPHIN); }},
      {"animal BLUE", "animal BLUE end",
       [](const Parsed& r) { EXPECT_EQ(r.gui.record.animal, ANIMAL_BLUE); }},
      {"animal PILOT", "animal PILOT end",
       [](const Parsed& r) { EXPECT_EQ(r.gui.record.animal, ANIMAL_PILOT); }},
      {"animal HUMPBACK after another", "animal PILOT animal HUMPBACK end",
       [](const Parsed& r) { EXPECT_EQ(r.gui.record.animal, ANIMAL_HUMPBACK); }},
      {"unknown animal keeps the humpback", "animal ORCA end",
       [](const Parsed& r) {
         // ORCA matches no animal, so the default humpback stays; the word is echoed after "ANIMAL
         // ".
         EXPECT_EQ(r.gui.record.animal, ANIMAL_HUMPBACK);
         EXPECT_NE(r.err.find("ANIMAL ORCA\n"), std::string::npos);
       }},
      {"declination", "declination -12.5 end",
       [](const Parsed& r) { EXPECT_FLOAT_EQ(r.gui.record.declination, -12.5f); }},
      {"tag_id after a raw key keeps its layout and stops reading",
       "ascii_dma rec.dma tag_id smooth 5 end",
       [](const Parsed& r) {
         // tag_id keeps the DMA layout set before it and takes the configuration's own name
         // ("own.bin", passed by the loop below) as its data file.
         EXPECT_EQ(r.result.loaderChoice, LOADER_RAW);
         EXPECT_EQ(r.result.rawFormat, RAW_ASCII_DMA);
         EXPECT_STREQ(r.wp.data.dataFileName, "own.bin");
         // Reading stops at tag_id, so `smooth 5` is never read: the factor stays at its default 1
         // and smooth is never echoed.
         EXPECT_EQ(r.wp.data.smoothFactor, 1);
         EXPECT_EQ(countLines(r.err, "CONFIG :: smooth\n"), 0);
       }},
      {"tag_id alone means a binary DTAG record", "tagon_hms 1 2 3 tag_id",
       [](const Parsed& r) {
         // With no raw key before it, tag_id means a binary DTAG record; the text needs no `end`.
         EXPECT_EQ(r.result.loaderChoice, LOADER_RAW);
         EXPECT_EQ(r.result.rawFormat, RAW_BINARY_DTAG);
         EXPECT_EQ(r.gui.track.dataState, DATA_RAW);
         EXPECT_EQ(r.gui.requests.interactionMode, MODE_TAG_GRAVITY);
       }},
      {"fix_file", "fix_file fixes.txt end",
       [](const Parsed& r) {
         // fix_file only records the name and a flag here; the fixes are read later in the load.
         EXPECT_TRUE(r.result.hasFixFile);
         EXPECT_STREQ(r.result.fixFileName, "fixes.txt");
       }},
      {"spd_frm_snd", "spd_frm_snd SpdFromSnd.txt end",
       [](const Parsed& r) {
         // spd_frm_snd sets the flag on the track settings and keeps the file name in the result.
         EXPECT_TRUE(r.gui.track.speedFromSoundFile);
         EXPECT_STREQ(r.result.spdFileName, "SpdFromSnd.txt");
       }},
      {"has_map", "has_map end", [](const Parsed& r) { EXPECT_TRUE(r.gui.contents.hasMap); }},
      {"cat_file", "cat_file cats.txt end",
       [](const Parsed& r) {
         // Reading cat_file sets the content flag and loads the categories, then prints "CAT
         // FILE".
         EXPECT_TRUE(r.gui.contents.hasCategories);
         EXPECT_TRUE(r.wp.annotations.categoriesLoaded());
         EXPECT_NE(r.err.find("CAT FILE\n"), std::string::npos);
       }},
      {"marker_file", "marker_file marks.txt end",
       [](const Parsed& r) {
         // openOn builds a window's starting view from the content flags, so the marker flag turns
         // the markers on there.
         EXPECT_TRUE(r.gui.contents.hasMarkers);
         ViewSettings opened;  // the view a window opens with on this data set
         openOn(opened, r.gui.contents);
         EXPECT_TRUE(opened.showMarkers);
       }},
      {"marker_file_T2", "marker_file_T2 marks2.txt end",
       [](const Parsed& r) {
         // The tag-2 marker key sets the same content flag as marker_file.
         EXPECT_TRUE(r.gui.contents.hasMarkers);
         ViewSettings opened;  // the view a window opens with on this data set
         openOn(opened, r.gui.contents);
         EXPECT_TRUE(opened.showMarkers);
       }},
      {"smooth 5", "smooth 5 end",
       [](const Parsed& r) {
         // The rate becomes 5 / k (the wtk start-up test finds 2.5 Hz for k = 2): 5 / 5 gives 1 Hz
         // and 1 s per sample.
         EXPECT_EQ(r.wp.data.smoothFactor, 5);
         EXPECT_FLOAT_EQ(r.gui.record.sampleRate, 1.0f);
         EXPECT_FLOAT_EQ(r.gui.record.secPerSample, 1.0f);
       }},
      {"fluking_gain", "fluking_gain 2.5 end",
       [](const Parsed& r) { EXPECT_FLOAT_EQ(r.gui.track.flukingGain, 2.5f); }},
      {"bubble_file that cannot be read", "bubble_file bub.txt end",
       [](const Parsed& r) {
         // A bubble file that cannot be read gives no "Bubbles loaded" line and leaves no bubbles;
         // the reading goes on.
         EXPECT_EQ(r.err.find("Bubbles loaded"), std::string::npos);
         EXPECT_FALSE(r.wp.annotations.hasBubbles());
       }},
      {"avg_file takes the smooth factor read so far", "smooth 4 avg_file avg.txt end",
       [](const Parsed& r) {
         // The averager is built when avg_file is read, with the smooth factor already in force (4
         // here).
         ASSERT_NE(r.wp.tables.averager(), nullptr);
         EXPECT_FLOAT_EQ(r.wp.tables.averager()->factor, 4.0f);
         EXPECT_NE(r.err.find(" \n"), std::string::npos);
       }},
      {"name", "name myTrack end",
       [](const Parsed& r) {
         // name fills both the track name and the output name.
         EXPECT_STREQ(r.gui.requests.trackName, "myTrack");
         EXPECT_STREQ(r.gui.requests.outputName, "myTrack");
       }},
      {"nothing after end is read", "smooth 5 end smooth 10",
       [](const Parsed& r) {
         // Only the smooth before end is read: a factor of 5 and a single echo.
         EXPECT_EQ(r.wp.data.smoothFactor, 5);
         EXPECT_EQ(countLines(r.err, "CONFIG :: smooth\n"), 1);
       }},
      {"end of file counts as end", "smooth 5\nname x",
       [](const Parsed& r) {
         // The end of the text ends the reading like `end`, and the values read before it hold.
         EXPECT_EQ(r.wp.data.smoothFactor, 5);
         EXPECT_STREQ(r.gui.requests.trackName, "x");
       }},
      {"values of a misspelled key are words of their own", "smoth 5 end",
       [](const Parsed& r) {
         // The misspelled key sets nothing, so the factor stays 1; its value 5 is echoed as a word
         // of its own.
         EXPECT_EQ(r.wp.data.smoothFactor, 1);
         EXPECT_EQ(countLines(r.err, "CONFIG :: 5\n"), 1);
       }},
      {"no data key", "smooth 2 end",
       [](const Parsed& r) { EXPECT_EQ(r.result.loaderChoice, LOADER_NONE); }},
  };

  for (const KeyCase& c : cases) {
    SCOPED_TRACE(c.what);
    Parsed r;
    // The fourth argument is the configuration's own name, which tag_id takes as its data file.
    r.err = readConfigText(r.wp, c.text, &r.result, "own.bin");
    c.check(r);
  }
}

// Only the words of the loop are echoed, once each, in order; key values are not.
TEST_F(ConfigKeys, EchoesLoopWordsOnly) {
  Parsed r;
  // The values 10 20 30, abc and BLUE are taken by their keys, and "later" comes after end, so
  // none of them is echoed.
  r.err = readConfigText(r.wp, "tagon_hms 10 20 30\nfoo\nname abc\nanimal BLUE\nend\nlater\n",
                         &r.result);
  std::string echoed;
  // The loop gathers the text after each "CONFIG :: " (10 characters) up to the newline and joins
  // the pieces with commas. The next search starts at that newline.
  for (size_t pos = 0; (pos = r.err.find("CONFIG :: ", pos)) != std::string::npos;) {
    size_t eol = r.err.find('\n', pos);
    echoed += r.err.substr(pos + 10, eol - pos - 10) + ",";
    pos = eol;
  }
  // The unknown-word line for foo appears right after foo's own echo.
  EXPECT_EQ(echoed, "tagon_hms,foo,unknown word foo ignored,name,animal,end,");
}

// A word that is neither a key nor a value a key took is named once, after
// its echo, with the key it resembles when one is within an edit or two; it
// is still ignored. Values that keys consume are never named.
TEST_F(ConfigKeys, NamesUnknownWords) {
  const struct {
    const char* text;
    const char* named;  // the unknown-word lines, in order
    Check check;
  } cases[] = {
      {"declinaton 10 end", "declinaton ignored (did you mean declination?)|10 ignored|",
       [](const Parsed& r) { EXPECT_EQ(r.gui.record.declination, 0.0f); }},
      {"smoth 5 end", "smoth ignored (did you mean smooth?)|5 ignored|",
       [](const Parsed& r) { EXPECT_EQ(r.wp.data.smoothFactor, 1); }},
      {"Tagon_hms 10 0 0 end",
       "Tagon_hms ignored (did you mean tagon_hms?)|10 ignored|0 ignored|0 ignored|",
       [](const Parsed& r) { EXPECT_EQ(r.gui.record.tagOnSec, 0.0f); }},
      {"naem x marker_file_T3 m.txt end",
       "naem ignored (did you mean name?)|x ignored|marker_file_T3 ignored (did you mean "
       "marker_file_T2?)|m.txt ignored|",
       nullptr},
      // A key in capitals is no key (and `END` does not end the reading).
      {"END smooth 2 end", "END ignored (did you mean end?)|",
       [](const Parsed& r) { EXPECT_EQ(r.wp.data.smoothFactor, 2); }},
      // Short words: one edit at most.
      {"ta DTAG nme x end",
       "ta ignored (did you mean tag?)|DTAG ignored|nme ignored (did you mean name?)|x ignored|",
       nullptr},
      {"foo sped_parms 1 2 3 end",
       "foo ignored|sped_parms ignored (did you mean speed_parms?)|1 ignored|2 ignored|3 ignored|",
       nullptr},
      // Every value consumed, also words a key looks up and file names.
      {"tagon_hms 10 20 30 tag XYZ animal ORCA name declination vec_file speed "
       "acou_raw b 3 lat_lon_t 1 2 3 end",
       "", [](const Parsed& r) { EXPECT_STREQ(r.gui.requests.trackName, "declination"); }},
      // A word a numeric key gave back is a word of its own; so is the number
      // of a spectrogram key without an Acousonde tag.
      {"tagon_hms 1 x 3 spectrogram snd 7 end", "x ignored|3 ignored|7 ignored|", nullptr},
      // Nothing after the end, or after tag_id, is read.
      {"end foo", "", nullptr},
      {"tag_id foo", "", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    Parsed r;
    r.err = readConfigText(r.wp, c.text, &r.result);
    // Collects the text after each "CONFIG :: unknown word " up to its newline, joined with "|";
    // it stays empty when no word was named.
    std::string named;
    const std::string head = "CONFIG :: unknown word ";
    for (size_t pos = 0; (pos = r.err.find(head, pos)) != std::string::npos;) {
      const size_t eol = r.err.find('\n', pos);
      named += r.err.substr(pos + head.size(), eol - pos - head.size()) + "|";
      pos = eol;
    }
    EXPECT_EQ(named, c.named) << r.err;
    // Some rows carry no check; they test only the named words.
    if (c.check) c.check(r);
  }
  // The line follows the word's echo.
  Parsed r;
  r.err = readConfigText(r.wp, "declinaton 10 end", &r.result);
  // The exact order: the word's echo, its unknown-word line, then the next word's echo and its own
  // line.
  EXPECT_NE(r.err.find("CONFIG :: declinaton\nCONFIG :: unknown word declinaton ignored (did you "
                       "mean declination?)\nCONFIG :: 10\nCONFIG :: unknown word 10 ignored\n"),
            std::string::npos)
      << r.err;
}

// Values that would divide by zero or make the interval infinite are refused
// and the setting keeps its value.
TEST_F(ConfigKeys, RefusesNonPositiveRatesAndFactors) {
  const struct {
    const char* text;
    const char* message;
  } cases[] = {
      {"smooth 0 end", "CONFIG :: bad value smooth 0, keeping 1\n"},
      {"smooth -3 end", "CONFIG :: bad value smooth -3, keeping 1\n"},
      {"raw_smooth 0 end", "CONFIG :: bad value raw_smooth 0, keeping 25\n"},
      {"raw_sample 0 end", "CONFIG :: bad value raw_sample 0, keeping 5\n"},
      {"raw_sample -2 end", "CONFIG :: bad value raw_sample -2, keeping 5\n"},
      {"raw_sample nan end", "CONFIG :: bad value raw_sample nan, keeping 5\n"},
      {"raw_sample inf end", "CONFIG :: bad value raw_sample inf, keeping 5\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    Parsed r;
    r.err = readConfigText(r.wp, c.text, &r.result);
    // Every refused value leaves all five settings at their defaults: factor 1, 2 Hz, 0.5 s, raw
    // smooth 25 and raw rate 5.
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_EQ(r.wp.data.smoothFactor, 1);
    EXPECT_FLOAT_EQ(r.gui.record.sampleRate, 2.0f);
    EXPECT_FLOAT_EQ(r.gui.record.secPerSample, 0.5f);
    EXPECT_EQ(r.gui.record.rawSmooth, 25);
    EXPECT_FLOAT_EQ(r.gui.record.rawSampleRate, 5.0f);
  }
  // A refused value keeps an earlier accepted one.
  Parsed r;
  // The accepted `smooth 5` gives 5 / 5 = 1 Hz; the refused `smooth 0` changes neither the factor
  // nor the rate.
  readConfigText(r.wp, "smooth 5 smooth 0 end", &r.result);
  EXPECT_EQ(r.wp.data.smoothFactor, 5);
  EXPECT_FLOAT_EQ(r.gui.record.sampleRate, 1.0f);
}

// Every numeric key: a value that is not wholly a finite number, or lies
// outside its quantity's range, is refused with "bad value <key> <values>,
// keeping <old>" and the setting keeps its value; values a key gives meaning
// to at its ends are taken.
TEST_F(ConfigKeys, NumericKeysRefuseValuesOutsideTheirQuantity) {
  const struct {
    const char* text;
    const char* message;  // empty: the value is taken
    Check check;
  } cases[] = {
      {"tagon_hms 24 0 0", "bad value tagon_hms 24 0 0, keeping 0 0 0",
       [](const Parsed& r) { EXPECT_EQ(r.gui.record.tagOnSec, 0.0f); }},
      {"tagon_hms 10 60 0", "bad value tagon_hms 10 60 0, keeping 0 0 0", nullptr},
      {"tagon_hms 10 0 -1", "bad value tagon_hms 10 0 -1, keeping 0 0 0", nullptr},
      {"tagon_hms 2147483647 0 0", "bad value tagon_hms 2147483647 0 0, keeping 0 0 0", nullptr},
      {"tagon_hms 99999999999 0 0", "bad value tagon_hms 99999999999 0 0, keeping 0 0 0", nullptr},
      {"tagon_hms 23 59 59", "",
       [](const Parsed& r) { EXPECT_FLOAT_EQ(r.gui.record.tagOnSec, 86399.0f); }},
      // Tag 2 may start after tag 1: a negative offset.
      {"tagon_hms 10 0 0 tagon_hms_2 10 0 30", "",
       [](const Parsed& r) { EXPECT_EQ(r.wp.data.tag2Offset, -30); }},
      {"tagon_hms_2 25 0 0", "bad value tagon_hms_2 25 0 0, keeping 0", nullptr},
      {"lat_lon_t nan 0 0", "bad value lat_lon_t nan 0 0, keeping 0 0 0",
       [](const Parsed& r) { EXPECT_FALSE(r.gui.record.fixesLatLon); }},
      {"lat_lon_t 10 inf 0", "bad value lat_lon_t 10 inf 0, keeping 0 0 0", nullptr},
      {"lat_lon_t -91 10 12", "bad value lat_lon_t -91 10 12, keeping 0 0 0", nullptr},
      {"lat_lon_t 45 -181 12", "bad value lat_lon_t 45 -181 12, keeping 0 0 0", nullptr},
      {"lat_lon_t 45 10 -1", "bad value lat_lon_t 45 10 -1, keeping 0 0 0", nullptr},
      {"lat_lon_t -45.5 170.25 9.5", "",
       [](const Parsed& r) { EXPECT_DOUBLE_EQ(r.wp.georef.fixes()->originEast, 170.25); }},
      // The metric origin a reload configuration stores for fixes in metres.
      {"lat_lon_t 4700000.5 350000.25 9.5", "",
       [](const Parsed& r) { EXPECT_DOUBLE_EQ(r.wp.georef.fixes()->originNorth, 4700000.5); }},
      {"speed nan", "bad value speed nan, keeping 0.5",
       [](const Parsed& r) { EXPECT_FLOAT_EQ(r.gui.track.defaultSpeed, 0.5f); }},
      {"speed -1", "bad value speed -1, keeping 0.5", nullptr},
      {"speed 50", "bad value speed 50, keeping 0.5", nullptr},
      {"speed 1,5", "bad value speed 1,5, keeping 0.5", nullptr},
      {"speed 0", "", [](const Parsed& r) { EXPECT_EQ(r.gui.track.defaultSpeed, 0.0f); }},
      {"declination 181", "bad value declination 181, keeping 0", nullptr},
      {"declination -180", "", [](const Parsed& r) { EXPECT_EQ(r.gui.record.declination, -180.0f); }},
      {"raw_smooth 10001", "bad value raw_smooth 10001, keeping 25", nullptr},
      {"raw_smooth 2147483647", "bad value raw_smooth 2147483647, keeping 25", nullptr},
      {"raw_smooth 10000", "", [](const Parsed& r) { EXPECT_EQ(r.gui.record.rawSmooth, 10000); }},
      {"raw_sample 1e-9", "bad value raw_sample 1e-9, keeping 5", nullptr},
      {"raw_sample 1e30", "bad value raw_sample 1e30, keeping 5", nullptr},
      {"smooth 10001", "bad value smooth 10001, keeping 1", nullptr},
      {"smooth 2.5", "bad value smooth 2.5, keeping 1", nullptr},
      {"speed_parms 1 nan 2", "bad value speed_parms 1 nan 2, keeping -0.0394 0.9928 -2.384",
       nullptr},
      {"fluking_gain inf", "bad value fluking_gain inf, keeping 1", nullptr},
      {"acou_raw base -1", "bad value acou_raw -1, keeping 0",
       [](const Parsed& r) { EXPECT_EQ(r.result.loaderChoice, LOADER_NONE); }},
      {"tag ACOU spectrogram snd 100000", "bad value spectrogram 100000, keeping 0",
       [](const Parsed& r) { EXPECT_EQ(r.result.fileNumber, 0); }},
      // The tag azimuth: any finite angle, reduced to -180 ... 180.
      {"tag_azimuth nan", "bad value tag_azimuth nan, keeping none",
       [](const Parsed& r) { EXPECT_FALSE(r.wp.calibration.configAzimuthGiven()); }},
      {"tag_azimuth 1e999", "bad value tag_azimuth 1e999, keeping none", nullptr},
      {"tag_azimuth 30 tag_azimuth -inf", "bad value tag_azimuth -inf, keeping 30",
       [](const Parsed& r) { EXPECT_EQ(r.wp.calibration.configAzimuth(), 30.0f); }},
      {"tag_azimuth 400", "",
       [](const Parsed& r) {
         // 400 - 360 = 40, inside -180 ... 180.
         EXPECT_TRUE(r.wp.calibration.configAzimuthGiven());
         EXPECT_EQ(r.wp.calibration.configAzimuth(), 40.0f);
       }},
      {"tag_azimuth -190.5", "", [](const Parsed& r) { EXPECT_EQ(r.wp.calibration.configAzimuth(), 169.5f); }},
      // The record's frame: a word, not a number; another word is refused.
      {"frame sideways", "bad value frame sideways, keeping tag",
       [](const Parsed& r) { EXPECT_EQ(r.result.recordFrame, RECORD_FRAME_UNSET); }},
      {"frame animal frame Animal", "bad value frame Animal, keeping animal",
       [](const Parsed& r) { EXPECT_EQ(r.result.recordFrame, RECORD_FRAME_ANIMAL); }},
      {"frame animal frame tag", "", [](const Parsed& r) {
         // The later `frame tag` wins, but the echo of the earlier `frame animal` is still in the
         // text.
         EXPECT_EQ(r.result.recordFrame, RECORD_FRAME_TAG);
         EXPECT_NE(r.err.find("FRAME animal\n"), std::string::npos);
       }},
      // The dive definition: depths in m, the shortest dive in s, the bottom
      // as a fraction of the maximum depth.
      {"dive_depth 0", "bad value dive_depth 0, keeping 3",
       [](const Parsed& r) { EXPECT_EQ(r.gui.dives.depth, 3.0f); }},
      {"dive_depth nan", "bad value dive_depth nan, keeping 3", nullptr},
      {"dive_depth 20000", "bad value dive_depth 20000, keeping 3", nullptr},
      {"dive_depth 10", "", [](const Parsed& r) {
         // No dive_surface was given, so the surface level is the dive depth.
         EXPECT_EQ(r.gui.dives.depth, 10.0f);
         EXPECT_EQ(r.gui.dives.surfaceLevel(), 10.0f);  // the surface level follows
       }},
      {"dive_surface -1", "bad value dive_surface -1, keeping 3",
       [](const Parsed& r) { EXPECT_FALSE(r.gui.dives.surfaceGiven); }},
      // A surface level deeper than the dive depth, in either order.
      {"dive_surface 5", "bad value dive_surface 5, keeping 3",
       [](const Parsed& r) { EXPECT_EQ(r.gui.dives.surfaceLevel(), 3.0f); }},
      {"dive_depth 4 dive_surface 5", "bad value dive_surface 5, keeping 4",
       [](const Parsed& r) { EXPECT_EQ(r.gui.dives.surfaceLevel(), 4.0f); }},
      {"dive_surface 1 dive_depth 10", "", [](const Parsed& r) {
         // A surface given before the depth is kept, because 1 m is not deeper than the later 10
         // m.
         EXPECT_EQ(r.gui.dives.depth, 10.0f);
         EXPECT_EQ(r.gui.dives.surfaceLevel(), 1.0f);
       }},
      {"dive_surface 10 dive_depth 10", "", [](const Parsed& r) { EXPECT_EQ(r.gui.dives.surfaceLevel(), 10.0f); }},
      {"dive_min_duration -1", "bad value dive_min_duration -1, keeping 0", nullptr},
      {"dive_min_duration 1e30", "bad value dive_min_duration 1e30, keeping 0", nullptr},
      {"dive_min_duration 20", "", [](const Parsed& r) { EXPECT_EQ(r.gui.dives.minDuration, 20.0f); }},
      {"dive_bottom 1", "bad value dive_bottom 1, keeping 0.85", nullptr},
      {"dive_bottom 0", "bad value dive_bottom 0, keeping 0.85", nullptr},
      {"dive_bottom 0.8 dive_bottom 85", "bad value dive_bottom 85, keeping 0.8",
       [](const Parsed& r) { EXPECT_EQ(r.gui.dives.bottomFraction, 0.8f); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    Parsed r;
    // " end" is added so that the check below can show the word after the values is still read as
    // its own word.
    r.err = readConfigText(r.wp, std::string(c.text) + " end", &r.result);
    // An empty message marks a row whose value is taken.
    if (*c.message != '\0') {
      EXPECT_NE(r.err.find(std::string("CONFIG :: ") + c.message + "\n"), std::string::npos)
          << r.err;
      // Each refusal raises the problems count, which a run without a window stops on.
      EXPECT_GE(r.result.problems, 1);  // a run without a window stops on it
    } else {
      EXPECT_EQ(r.err.find("bad value"), std::string::npos) << r.err;
      EXPECT_EQ(r.result.problems, 0) << r.err;
    }
    // The word after a refused value is still read as a word of its own.
    EXPECT_NE(r.err.find("CONFIG :: end\n"), std::string::npos) << r.err;
    if (c.check) c.check(r);
  }
}

// A key whose values are missing (end of file) or not numbers has no effect,
// and an earlier value of the same field is kept.
TEST_F(ConfigKeys, KeyWithoutItsValuesHasNoEffect) {
  Parsed r;
  // "tagon_hms 1 x 3": x is no number, so the key sets nothing. The final fix_file meets the end
  // of the text with no name.
  r.err = readConfigText(r.wp, "vec_file a.vec fix_file f.txt tagon_hms 1 x 3 fix_file", &r.result);
  // Earlier values stand: vec_file's name, and the first fix_file's name after the second one
  // found no value.
  EXPECT_STREQ(r.wp.data.dataFileName, "a.vec");
  EXPECT_STREQ(r.result.fixFileName, "f.txt");
  // tagon_hms stays 0: the 1 read before x is not applied.
  EXPECT_EQ(r.wp.data.tagOnH, 0);
  EXPECT_NE(r.err.find("CONFIG :: no value for tagon_hms\n"), std::string::npos);
  EXPECT_NE(r.err.find("CONFIG :: no value for fix_file\n"), std::string::npos);
  // x, the word that was no number, is then echoed exactly once as a loop word.
  EXPECT_EQ(countLines(r.err, "CONFIG :: x\n"), 1);  // the word that was no number
}

// Over-long words are cut to their buffers, reported, and never spill into
// the next word or the neighbouring fields.
TEST_F(ConfigKeys, WordsAreCutToTheirBuffers) {
  const std::string w40(40, 'a');
  const std::string f50 = std::string(46, 'f') + ".vec";
  Parsed r;
  r.err = readConfigText(r.wp,
                         w40 + " smooth 2\n"                          // loop word over 24
                             + "vec_file " + f50 + "\n"               // data file over 39
                             + "fix_file " + f50 + "\n"               // file name over 29
                             + "tag ACOUSONDE_LONG_WORD\n"            // tag word over 9
                             + "name " + std::string(35, 'n') + "\n"  // over 19 and 29
                             + "end\n",
                         &r.result);
  // Word buffer sizes as shown by the checks: loop words 24, data file 39, fix file 29, tag word
  // 9, track name 19, output name 29.
  EXPECT_NE(r.err.find("CONFIG :: " + std::string(24, 'a') + "\n"), std::string::npos);
  EXPECT_NE(r.err.find("CONFIG :: word too long"), std::string::npos);
  // Only the first 24 characters of the long word are kept and the rest is thrown away, so `smooth
  // 2` is still read as a key.
  EXPECT_EQ(r.wp.data.smoothFactor, 2);  // the rest of the long word was not taken for a word
  EXPECT_EQ(std::strlen(r.wp.data.dataFileName), 39u);
  EXPECT_EQ(std::string(r.wp.data.dataFileName), f50.substr(0, 39));
  // Only one vec_file is read, and its long name does not run over into the second name.
  EXPECT_STREQ(r.wp.data.dataFileName2, "");
  EXPECT_EQ(std::strlen(r.result.fixFileName), 29u);
  EXPECT_NE(r.err.find("CONFIG :: value of fix_file too long"), std::string::npos);
  // The tag word is cut to "ACOUSONDE", which is not ACOU, so the default DTAG stays.
  EXPECT_EQ(r.gui.record.tagType, TAG_DTAG);
  EXPECT_NE(r.err.find("TAG ACOUSONDE\n"), std::string::npos);
  // One name value is cut to two lengths: 19 for the track name and 29 for the output name.
  EXPECT_EQ(std::string(r.gui.requests.trackName), std::string(19, 'n'));
  EXPECT_EQ(std::string(r.gui.requests.outputName), std::string(29, 'n'));
  EXPECT_NE(r.err.find("CONFIG :: value of name too long"), std::string::npos);
  // categoryCount is the field after trackName; it stays 0, so the cut name wrote nothing past its
  // buffer.
  EXPECT_EQ(r.gui.contents.categoryCount, 0);  // the field after trackName is untouched
}

// The configuration's own name becomes the data file of tag_id, cut to fit.
TEST_F(ConfigKeys, TagIdTakesTheConfigurationName) {
  Parsed r;
  const std::string longName(60, 'c');
  // The configuration name of 60 characters is what tag_id takes as its file name.
  r.err = readConfigText(r.wp, "tag_id", &r.result, longName.c_str());
  // Cut to the 39 characters the data file name holds, with a "too long" line for tag_id.
  EXPECT_EQ(std::string(r.wp.data.dataFileName), longName.substr(0, 39));
  EXPECT_NE(r.err.find("CONFIG :: value of tag_id too long"), std::string::npos);
}

}  // namespace

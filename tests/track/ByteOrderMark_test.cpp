// Text files saved by an editor that writes a UTF-8 byte-order mark before
// the text: every reader gives what it gives for the same file without one.
// The first token of each fixture is one that the mark would spoil (a key, a
// count, a version or time word, a value).
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>

#include "ConfigRun.h"
#include "DXF.h"
#include "Fixes.h"
#include "SessionSettings.h"
#include "RawLayouts.h"
#include "RawRecord.h"
#include "RawTrackStart.h"
#include "SensorRecord.h"
#include "TagCalibration.h"
#include "TempDirTest.h"
#include "TokenReader.h"
#include "Track.h"
#include "TrackFiles.h"
#include "VesselTrack.h"
#include "Session.h"

namespace {

const std::string kMark = "\xEF\xBB\xBF";

class ByteOrderMark : public TempDirTest {};

std::string text(const char* format, double a, double b = 0.0, double c = 0.0) {
  char buf[160];
  std::snprintf(buf, sizeof buf, format, a, b, c);
  return buf;
}

// A raw record of n samples in the accelerometer / magnetometer / depth layout.
std::string amdRecord(int n) {
  std::string s = std::to_string(n) + "\n";
  for (int i = 0; i < n; ++i) s += "0 0 1\n";
  for (int i = 0; i < n; ++i) s += "1 0 0\n";
  for (int i = 0; i < n; ++i) s += "10\n";
  return s;
}

TEST_F(ByteOrderMark, EveryTextReaderSkipsIt) {
  struct Case {
    const char* reader;
    const char* file;
    std::string content;
    std::string expected;  // what the reader gives, with or without the mark
    std::function<std::string(const char*)> read;
  };
  const Case cases[] = {
      {"configuration", "cfg.txt", "tagon_hms 10 20 30\nend\n", "10:20:30, 0 unknown",
       [](const char* name) {
         SessionSettings gui;
         Session wp(&gui);
         FILE* f = std::fopen(name, "r");
         FILE* err = std::tmpfile();
         wp.readConfiguration(f, name, err);
         const std::string said = streamText(err);
         std::fclose(err);
         std::fclose(f);
         return text("%g:%g:%g", wp.data.tagOnH, wp.data.tagOnM, wp.data.tagOnS) + ", " +
                std::to_string(said.find("unknown word") != std::string::npos) + " unknown";
       }},
      {"raw record", "r.amd", amdRecord(30), "5 samples",
       [](const char* name) {
         SessionSettings gui;
         gui.record.rawSmooth = 5;
         Track t(&gui.record, &gui.track, 0);
         SensorRecord sensors;
         TagCalibration calibration;
         RawRecord rec = readRawRecord(rawReadRequest(name, 0, gui.record), RAW_ASCII_AMD);
         const int count = startRawTrack(t, sensors, calibration, rec, name);
         return std::to_string(count) + " samples";
       }},
      {"fixes", "fix.txt",
       "HMS 2\nTIME NORTH EAST\n10:15:00 5000.0 3000.0\n10:30:00 5012.5 3000.0\n",
       "2 fixes, second 12.5 m north",
       [](const char* name) {
         SessionSettings gui;
         Fixes fixes(&gui.record);
         fixes.Load(name);
         return std::to_string(fixes.fixCount) + " fixes, second " +
                text("%g", fixes.fixCount > 1 ? fixes.fixNorth[1] : -1.0) + " m north";
       }},
      {"vessel track", "vessel.txt",
       "3\nTIME LAT LON\n0.5 27 -82\n0.6 27.1 -82.1\n0.7 27.2 -82.2\n", "1 rows kept, first at 27",
       [](const char* name) {
         VesselTrack v;
         FILE* err = std::tmpfile();
         v.load(name, err);
         std::fclose(err);
         return std::to_string(v.keptRows) + " rows kept, first at " +
                text("%g", v.keptRows > 0 ? v.lats[0] : -1.0);
       }},
      {"frame track", "t.vec",
       "Vers2 0.25\nNRecords 2\nX Y Z Fx Fy Fz Dx Dy Dz Dacc Nacc\n"
       "1 2 -3 0 1 0 0 0 1 0.040 0.5\n4 5 -6 0 0 -1 0 1 0 -0.100 0.0\nEnd\n",
       "2 records at 0.25 s, Dacc 1",
       [](const char* name) {
         SessionSettings gui;
         Track t(&gui.record, &gui.track, 0);
         const int count = loadFrameTrack(t, name);
         return std::to_string(count) + " records at " + text("%g", t.sampleInterval) +
                " s, Dacc " + text("%g", count > 0 ? t.dynAccel[0] : -1.0f);
       }},
      {"speed from sound", "spd.txt", "1.5\n2.5\n", "1.5 2.5",
       [](const char* name) {
         SessionSettings gui;
         Track t(&gui.record, &gui.track, 0);
         t.allocTrackMem(5);
         loadSoundSpeeds(t, name);
         return text("%g %g", t.soundSpeed[0], t.soundSpeed[1]);
       }},
      {"markers", "m.txt", "2\n10 R\n20 G\n", "2 markers",
       [](const char* name) {
         SessionSettings gui;
         Session wp(&gui);
         wp.getMarkers(name, 1);
         return std::to_string(wp.annotations.markers(1).count()) + " markers";
       }},
      {"body model", "b.dxf",
       "0\nSECTION\n2\nENTITIES\n0\nLINE\n10\n0\n20\n0\n30\n0\n11\n1\n21\n1\n31\n1\n"
       "0\nENDSEC\n0\nEOF\n",
       "1 entities",
       [](const char* name) {
         DXF model;
         model.readFrom(name);
         return std::to_string(model.layerEntityCount()) + " entities";
       }},
  };
  for (const Case& c : cases) {
    for (const std::string& lead : {std::string(), kMark}) {
      SCOPED_TRACE(std::string(c.reader) + (lead.empty() ? "" : " with the mark"));
      ASSERT_TRUE(writeFile(c.file, lead + c.content));
      StreamCapture quiet(2);
      const std::string got = c.read(c.file);
      quiet.finish();
      EXPECT_EQ(got, c.expected);
    }
  }
}

// Only a mark where the file begins is skipped; a file of nothing but the
// mark holds no token, and a partial mark stays part of the first token.
TEST_F(ByteOrderMark, SharedReaderEdges) {
  const struct {
    std::string content;
    const char* firstToken;  // null: no token
  } cases[] = {
      {kMark, nullptr},
      {kMark + "\n", nullptr},
      {"\xEF\xBB"
       "1 2",
       "\xEF\xBB"
       "1"},
      {"1 " + kMark + "2", "1"},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(writeFile("t.txt", c.content));
    FILE* f = std::fopen("t.txt", "r");
    ASSERT_NE(f, nullptr);
    TokenReader in(f);
    char word[16] = {};
    const bool any = in.word(word, sizeof word);
    EXPECT_EQ(any, c.firstToken != nullptr);
    if (c.firstToken != nullptr) {
      EXPECT_STREQ(word, c.firstToken);
    } else {
      EXPECT_EQ(in.get(), EOF);
    }
    std::fclose(f);
  }
  // Read by characters, as the scene reader does, the mark is not seen either.
  ASSERT_TRUE(writeFile("q.txt", kMark + "\"x\""));
  FILE* f = std::fopen("q.txt", "r");
  ASSERT_NE(f, nullptr);
  TokenReader in(f);
  EXPECT_EQ(in.get(), '"');
  std::fclose(f);
}

// A configuration saved as UTF-16, with or without its byte-order mark, is
// named once as such and not read word by word (every word would be unknown);
// ASCII text, a UTF-8 mark and a binary tag record's header are read as before.
TEST_F(ByteOrderMark, AUtf16ConfigurationIsNamed) {
  const auto utf16 = [](const std::string& text, bool little, bool mark) {
    std::string out;
    if (mark) out += little ? "\xFF\xFE" : "\xFE\xFF";
    for (char c : text) {
      if (little) {
        out += c;
        out += '\0';
      } else {
        out += '\0';
        out += c;
      }
    }
    return out;
  };
  const std::string text = "name abc\nend\n";
  const struct {
    const char* what;
    std::string content;
    const char* kind;  // null: read as usual
  } cases[] = {
      {"little-endian with mark", utf16(text, true, true), "UTF-16 little-endian"},
      {"little-endian without mark", utf16(text, true, false), "UTF-16 little-endian"},
      {"big-endian with mark", utf16(text, false, true), "UTF-16 big-endian"},
      {"big-endian without mark", utf16(text, false, false), "UTF-16 big-endian"},
      {"ASCII", text, nullptr},
      {"UTF-8 mark", kMark + text, nullptr},
      {"binary record header", std::string("name abc tag_id") + '\0' + std::string(8, '\0'), nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SessionSettings gui;
    Session wp(&gui);
    ConfigResult r;
    const std::string err = readConfigText(wp, c.content, &r, "cfg.txt");
    if (c.kind != nullptr) {
      EXPECT_EQ(err, std::string("CONFIG :: cfg.txt is ") + c.kind +
                         " text; save it as UTF-8 (or plain ASCII) text\n");
      EXPECT_EQ(r.problems, 1);
    } else {
      EXPECT_STREQ(gui.requests.trackName, "abc") << err;
      EXPECT_EQ(err.find("UTF-16"), std::string::npos);
    }
  }
}

}  // namespace

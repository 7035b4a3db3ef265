// The export of a track in the tag toolbox's layout: the netCDF file read
// back with the netCDF library (values, the toolbox's angle signs, units,
// rates, missing values), the table read back against it, positions only
// when given, refusals and failed writes that keep the earlier file.
#include <gtest/gtest.h>
#include <netcdf.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "TempDirTest.h"
#include "ToolboxExport.h"
#include "constants.h"

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// A small track: 50 samples at 5 Hz, nose 10 degrees down, rolled 30
// degrees to the left (port side down), heading 200 degrees; sample 7 has no
// pitch and an infinite speed.
struct SmallTrack {
  static constexpr int kCount = 50;
  static constexpr int kGap = 7;
  std::vector<float> depth, pitch, roll, heading, speed, east, north, up;
  std::vector<double> latitude, longitude;

  SmallTrack() {
    for (int i = 0; i < kCount; ++i) {
      depth.push_back(0.5f * i);
      pitch.push_back(10.0f);
      roll.push_back(-30.0f);
      heading.push_back(200.0f);
      speed.push_back(1.5f + 0.01f * i);
      east.push_back(2.0f * i + 0.125f);
      north.push_back(-1.0f * i);
      up.push_back(-0.5f * i);
      latitude.push_back(28.123456789 + 1e-6 * i);
      longitude.push_back(-17.987654321 - 1e-6 * i);
    }
    pitch[kGap] = kNaN;
    speed[kGap] = std::numeric_limits<float>::infinity();
  }

  ToolboxExport exported(bool withPositions = false) const {
    ToolboxExport e;
    e.count = kCount;
    e.rate = 5.0;
    e.depth = depth.data();
    e.pitch = pitch.data();
    e.roll = roll.data();
    e.heading = heading.data();
    e.speed = speed.data();
    e.east = east.data();
    e.north = north.data();
    e.up = up.data();
    if (withPositions) {
      e.latitude = latitude.data();
      e.longitude = longitude.data();
    }
    e.tagOn = "14:06:22";
    e.source = "whale07.dtg";
    e.settings = {{"declination", "-12.5"}, {"speed model", "flow noise"}};
    return e;
  }
};

float radians(double degrees) { return static_cast<float>(degrees * kRadPerDeg); }

// What a writer said on standard error, and its result.
struct Said {
  bool ok = false;
  std::string err;
};

Said netcdf(const char* name, const ToolboxExport& e) {
  StreamCapture capture(2);
  Said s;
  s.ok = writeToolboxNetcdf(name, e);
  s.err = capture.finish();
  return s;
}

Said csv(const char* name, const ToolboxExport& e) {
  StreamCapture capture(2);
  Said s;
  s.ok = writeToolboxCsv(name, e);
  s.err = capture.finish();
  return s;
}

// A netCDF file opened for reading, closed at the end of the scope.
class NcFile {
 public:
  explicit NcFile(const std::string& name) { status_ = nc_open(name.c_str(), NC_NOWRITE, &id_); }
  ~NcFile() {
    if (status_ == NC_NOERR) nc_close(id_);
  }
  bool open() const { return status_ == NC_NOERR; }
  int id() const { return id_; }
  bool has(const char* var) const {
    int v = -1;
    return nc_inq_varid(id_, var, &v) == NC_NOERR;
  }
  int var(const char* name) const {
    int v = -1;
    EXPECT_EQ(nc_inq_varid(id_, name, &v), NC_NOERR) << name;
    return v;
  }
  std::vector<float> floats(const char* name) const {
    std::vector<float> out(SmallTrack::kCount);
    EXPECT_EQ(nc_get_var_float(id_, var(name), out.data()), NC_NOERR) << name;
    return out;
  }
  std::vector<double> doubles(const char* name) const {
    std::vector<double> out(SmallTrack::kCount);
    EXPECT_EQ(nc_get_var_double(id_, var(name), out.data()), NC_NOERR) << name;
    return out;
  }
  // A text attribute of a variable (null: a global attribute); "<absent>" when missing.
  std::string text(const char* var, const char* att) const {
    const int v = var == nullptr ? NC_GLOBAL : this->var(var);
    size_t len = 0;
    nc_type type = 0;
    if (nc_inq_att(id_, v, att, &type, &len) != NC_NOERR || type != NC_CHAR) return "<absent>";
    std::string out(len, '\0');
    EXPECT_EQ(nc_get_att_text(id_, v, att, &out[0]), NC_NOERR);
    return out;
  }
  double number(const char* var, const char* att) const {
    double value = -1.0;
    EXPECT_EQ(nc_get_att_double(id_, this->var(var), att, &value), NC_NOERR) << var << " " << att;
    return value;
  }

 private:
  int id_ = -1;
  int status_ = NC_NOERR;
};

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

std::vector<std::string> cells(const std::string& line) {
  std::vector<std::string> out(1);
  for (char c : line) {
    if (c == ',') out.emplace_back();
    else out.back() += c;
  }
  return out;
}

class ToolboxExportTest : public TempDirTest {
 protected:
  SmallTrack track;
};

// Values, the toolbox's signs and units, the rate and the file's notes. A
// pitch of 10 degrees nose down is -10 degrees there (positive nose up), a
// roll of 30 degrees to port stays -30 degrees, heading 200 becomes -160.
TEST_F(ToolboxExportTest, NetcdfHoldsTheTrackInTheToolboxConventions) {
  const Said said = netcdf("track.nc", track.exported());
  EXPECT_TRUE(said.ok);
  EXPECT_EQ(said.err, "EXPORT track.nc : 50 samples at 5 Hz\n");
  EXPECT_EQ(temporariesIn(), "");

  NcFile nc("track.nc");
  ASSERT_TRUE(nc.open());
  int format = 0;
  EXPECT_EQ(nc_inq_format(nc.id(), &format), NC_NOERR);
  EXPECT_EQ(format, NC_FORMAT_64BIT_OFFSET);
  int dim = -1;
  size_t length = 0;
  ASSERT_EQ(nc_inq_dimid(nc.id(), "samples", &dim), NC_NOERR);
  EXPECT_EQ(nc_inq_dimlen(nc.id(), dim, &length), NC_NOERR);
  EXPECT_EQ(length, 50u);

  const std::vector<float> P = nc.floats("P"), pitch = nc.floats("pitch"), roll = nc.floats("roll"),
                           head = nc.floats("head"), speed = nc.floats("speed"),
                           east = nc.floats("track_east"), north = nc.floats("track_north"),
                           up = nc.floats("track_up");
  for (int i = 0; i < SmallTrack::kCount; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(P[i], track.depth[i]);
    EXPECT_EQ(roll[i], radians(-30.0));
    EXPECT_EQ(head[i], radians(-160.0));
    EXPECT_EQ(east[i], track.east[i]);
    EXPECT_EQ(north[i], track.north[i]);
    EXPECT_EQ(up[i], track.up[i]);
    if (i == SmallTrack::kGap) continue;
    EXPECT_EQ(pitch[i], radians(-10.0));
    EXPECT_EQ(speed[i], track.speed[i]);
  }
  // Not finite: the fill value, which each variable declares.
  EXPECT_TRUE(std::isnan(pitch[SmallTrack::kGap]));
  EXPECT_TRUE(std::isnan(speed[SmallTrack::kGap]));
  float fill = 0.0f;
  EXPECT_EQ(nc_get_att_float(nc.id(), nc.var("speed"), _FillValue, &fill), NC_NOERR);
  EXPECT_TRUE(std::isnan(fill));

  const struct {
    const char* var;
    const char* unit;
    const char* frame;
    const char* axes;
  } expected[] = {
      {"P", "m", "animal", "<absent>"},           {"pitch", "radians", "animal", "<absent>"},
      {"roll", "radians", "animal", "<absent>"},  {"head", "radians", "animal", "<absent>"},
      {"speed", "m/s", "animal", "<absent>"},     {"track_east", "m", "local", "E"},
      {"track_north", "m", "local", "N"},         {"track_up", "m", "local", "U"},
  };
  for (const auto& x : expected) {
    SCOPED_TRACE(x.var);
    EXPECT_EQ(nc.number(x.var, "sampling_rate"), 5.0);
    EXPECT_EQ(nc.text(x.var, "sampling_rate_unit"), "Hz");
    EXPECT_EQ(nc.text(x.var, "unit"), x.unit);
    EXPECT_EQ(nc.text(x.var, "frame"), x.frame);
    EXPECT_EQ(nc.text(x.var, "axes"), x.axes);
    EXPECT_NE(nc.text(x.var, "long_name"), "<absent>");
    EXPECT_NE(nc.text(x.var, "description"), "<absent>");
  }
  EXPECT_NE(nc.text("pitch", "description").find("positive nose up"), std::string::npos);
  EXPECT_NE(nc.text("roll", "description").find("right (starboard) side goes down"), std::string::npos);
  EXPECT_NE(nc.text("head", "description").find("clockwise from north"), std::string::npos);

  EXPECT_EQ(nc.text(nullptr, "tagon_time"), "14:06:22");
  EXPECT_NE(nc.text(nullptr, "tagon_date").find("no date"), std::string::npos);
  EXPECT_EQ(nc.text(nullptr, "source_record"), "whale07.dtg");
  EXPECT_EQ(nc.text(nullptr, "creator"), "Tavrix3D");
  EXPECT_NE(nc.text(nullptr, "conventions_note").find("nose up"), std::string::npos);
  EXPECT_EQ(nc.text(nullptr, "setting_declination"), "-12.5");
  EXPECT_EQ(nc.text(nullptr, "setting_speed_model"), "flow noise");  // a field name holds no space

  EXPECT_FALSE(nc.has("latitude"));
  EXPECT_FALSE(nc.has("longitude"));

  // The file ends with its last variable (track_up, big-endian floats): no
  // stray bytes of the memory it was built in follow.
  const std::string bytes = readFile("track.nc");
  ASSERT_GT(bytes.size(), 4u * SmallTrack::kCount);
  const size_t tail = bytes.size() - 4u * SmallTrack::kCount;
  for (int i = 0; i < SmallTrack::kCount; ++i) {
    uint32_t word = 0;
    for (int b = 0; b < 4; ++b) word = (word << 8) | static_cast<unsigned char>(bytes[tail + 4 * i + b]);
    float value = 0.0f;
    std::memcpy(&value, &word, sizeof value);
    EXPECT_EQ(value, track.up[i]) << "the file's end, sample " << i;
  }
}

// Heading, 0...360 degrees clockwise from north here, is -pi...pi there; the
// float nearest pi lies above pi, so 180 degrees gives the float just below.
TEST_F(ToolboxExportTest, HeadingIsWithinMinusPiToPi) {
  const float belowPi = std::nextafter(static_cast<float>(kPi), 0.0f);
  const struct {
    float degrees;
    float radians;
  } cases[] = {
      {0.0f, 0.0f},          {90.0f, radians(90.0)},      {179.5f, radians(179.5)},
      {180.0f, belowPi},     {200.0f, radians(-160.0)},   {359.5f, radians(-0.5)},
      {360.0f, 0.0f},        {-90.0f, radians(-90.0)},    {540.0f, belowPi},
  };
  for (size_t k = 0; k < sizeof cases / sizeof cases[0]; ++k) track.heading[k] = cases[k].degrees;
  ASSERT_TRUE(netcdf("track.nc", track.exported()).ok);
  NcFile nc("track.nc");
  ASSERT_TRUE(nc.open());
  const std::vector<float> head = nc.floats("head");
  for (size_t k = 0; k < sizeof cases / sizeof cases[0]; ++k) {
    SCOPED_TRACE(cases[k].degrees);
    EXPECT_EQ(head[k], cases[k].radians);
    EXPECT_LE(std::fabs(static_cast<double>(head[k])), kPi);
  }
}

// The table names each column and its unit, holds one row per sample with
// the time from the first sample, and gives back the netCDF file's floats
// exactly; a value that is not finite is an empty cell.
TEST_F(ToolboxExportTest, CsvHoldsTheSameValuesAsTheNetcdf) {
  const Said said = csv("track.csv", track.exported());
  EXPECT_TRUE(said.ok);
  EXPECT_EQ(said.err, "EXPORT track.csv : 50 samples at 5 Hz\n");
  ASSERT_TRUE(netcdf("track.nc", track.exported()).ok);

  const std::vector<std::string> rows = lines(readFile("track.csv"));
  ASSERT_EQ(rows.size(), 51u);
  EXPECT_EQ(rows[0], "time_s,P_m,pitch_rad,roll_rad,head_rad,speed_m_s,east_m,north_m,up_m");
  EXPECT_EQ(rows[1 + 3], "0.6,1.5,-0.17453292,-0.52359879,-2.79252672,1.52999997,6.125,-3,-1.5");
  EXPECT_EQ(rows[1 + SmallTrack::kGap].substr(0, 11), "1.4,3.5,,-0");  // pitch missing
  EXPECT_EQ(cells(rows[1 + SmallTrack::kGap])[5], "");                 // infinite speed

  NcFile nc("track.nc");
  ASSERT_TRUE(nc.open());
  const char* vars[] = {"P", "pitch", "roll", "head", "speed", "track_east", "track_north", "track_up"};
  for (int c = 0; c < 8; ++c) {
    SCOPED_TRACE(vars[c]);
    const std::vector<float> expected = nc.floats(vars[c]);
    for (int i = 0; i < SmallTrack::kCount; ++i) {
      const std::vector<std::string> row = cells(rows[1 + i]);
      ASSERT_EQ(row.size(), 9u) << rows[1 + i];
      EXPECT_EQ(std::strtod(row[0].c_str(), nullptr), i / 5.0);
      const std::string& cell = row[1 + c];
      if (std::isnan(expected[i])) {
        EXPECT_EQ(cell, "") << "row " << i;
      } else {
        EXPECT_EQ(std::strtof(cell.c_str(), nullptr), expected[i]) << "row " << i << ": " << cell;
      }
    }
  }
}

// Latitude and longitude (degrees, double) appear in both files only when the
// track is georeferenced.
TEST_F(ToolboxExportTest, PositionsAreExportedWhenGiven) {
  track.latitude[2] = std::numeric_limits<double>::quiet_NaN();
  ASSERT_TRUE(netcdf("track.nc", track.exported(true)).ok);
  ASSERT_TRUE(csv("track.csv", track.exported(true)).ok);

  NcFile nc("track.nc");
  ASSERT_TRUE(nc.open());
  const std::vector<double> lat = nc.doubles("latitude"), lon = nc.doubles("longitude");
  for (int i = 0; i < SmallTrack::kCount; ++i) {
    if (i != 2) {
      EXPECT_EQ(lat[i], track.latitude[i]) << i;
    }
    EXPECT_EQ(lon[i], track.longitude[i]) << i;
  }
  EXPECT_TRUE(std::isnan(lat[2]));
  for (const char* var : {"latitude", "longitude"}) {
    SCOPED_TRACE(var);
    nc_type type = 0;
    EXPECT_EQ(nc_inq_vartype(nc.id(), nc.var(var), &type), NC_NOERR);
    EXPECT_EQ(type, NC_DOUBLE);
    EXPECT_EQ(nc.text(var, "unit"), "degrees");
    EXPECT_EQ(nc.text(var, "frame"), "global");
    EXPECT_EQ(nc.number(var, "sampling_rate"), 5.0);
  }

  const std::vector<std::string> rows = lines(readFile("track.csv"));
  ASSERT_EQ(rows.size(), 51u);
  EXPECT_EQ(rows[0], "time_s,P_m,pitch_rad,roll_rad,head_rad,speed_m_s,east_m,north_m,up_m,"
                     "latitude_deg,longitude_deg");
  const std::vector<std::string> first = cells(rows[1]);
  ASSERT_EQ(first.size(), 11u);
  EXPECT_EQ(first[9], "28.123456789");
  EXPECT_EQ(first[10], "-17.987654321");
  const std::vector<std::string> gap = cells(rows[1 + 2]);
  ASSERT_EQ(gap.size(), 11u);
  EXPECT_EQ(gap[9], "");
  EXPECT_EQ(gap[10], "-17.987656321");
}

// A track that cannot be exported is refused by both writers with the
// failure line and its reason; no file is made.
TEST_F(ToolboxExportTest, UnusableTrackIsRefused) {
  const struct {
    const char* what;
    int count;
    double rate;
    bool dropHeading;
    bool latitudeOnly;
    const char* reasonHas;
  } cases[] = {
      {"no samples", 0, 5.0, false, false, "no samples"},
      {"negative count", -3, 5.0, false, false, "no samples"},
      {"rate 0", 50, 0.0, false, false, "rate"},
      {"negative rate", 50, -5.0, false, false, "rate"},
      {"rate NaN", 50, std::numeric_limits<double>::quiet_NaN(), false, false, "rate"},
      {"rate infinite", 50, std::numeric_limits<double>::infinity(), false, false, "rate"},
      {"no heading", 50, 5.0, true, false, "heading"},
      {"latitude alone", 50, 5.0, false, true, "longitude"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ToolboxExport e = track.exported(c.latitudeOnly);
    e.count = c.count;
    e.rate = c.rate;
    if (c.dropHeading) e.heading = nullptr;
    if (c.latitudeOnly) e.longitude = nullptr;
    for (const Said& s : {netcdf("out.nc", e), csv("out.csv", e)}) {
      EXPECT_FALSE(s.ok);
      EXPECT_EQ(s.err.rfind("FAILURE to write out.", 0), 0u) << s.err;
      EXPECT_NE(s.err.find(c.reasonHas), std::string::npos) << s.err;
      EXPECT_EQ(std::count(s.err.begin(), s.err.end(), '\n'), 1) << s.err;
    }
    EXPECT_FALSE(fileExists("out.nc"));
    EXPECT_FALSE(fileExists("out.csv"));
  }
}

// A disk that fills up during the write, or a folder that is not there: the failure
// line, no success line, and the earlier file byte for byte.
TEST_F(ToolboxExportTest, FailedWriteKeepsTheEarlierFile) {
  const ToolboxExport e = track.exported(true);
  for (const char* name : {"out.nc", "out.csv"}) {
    SCOPED_TRACE(name);
    const bool isNetcdf = std::string(name) == "out.nc";
    for (long long at : {0LL, 1000LL}) {
      SCOPED_TRACE(at);
      ASSERT_TRUE(writeFile(name, "earlier\n"));
      bool ok = true;
      const std::string said = stderrWithWriteFault(name, at, [&] {
        ok = isNetcdf ? writeToolboxNetcdf(name, e) : writeToolboxCsv(name, e);
      });
      EXPECT_FALSE(ok);
      EXPECT_EQ(said, std::string("FAILURE to write ") + name + " : No space left on device\n");
      EXPECT_EQ(readFile(name), "earlier\n");
      EXPECT_EQ(temporariesIn(), "");
    }
    const std::string missing = std::string("no/such/folder/") + name;
    const Said s = isNetcdf ? netcdf(missing.c_str(), e) : csv(missing.c_str(), e);
    EXPECT_FALSE(s.ok);
    EXPECT_EQ(s.err, "FAILURE to write " + missing + " : No such file or directory\n");
  }
}

// An independent reader of netCDF files, where one is installed, lists the
// toolbox's variables and their rate.
TEST_F(ToolboxExportTest, NcdumpListsTheVariables) {
  if (std::system("which ncdump >/dev/null 2>&1") != 0) {
    GTEST_SKIP() << "ncdump is not installed (Debian package netcdf-bin): the file is read back "
                    "with the netCDF library in the other tests";
  }
  ASSERT_TRUE(netcdf("track.nc", track.exported()).ok);
  ASSERT_EQ(std::system("ncdump -h track.nc > header.txt"), 0);
  const std::string header = readFile("header.txt");
  for (const char* want : {"float P(samples)", "float pitch(samples)", "float roll(samples)",
                           "float head(samples)", "P:sampling_rate = 5.", "head:unit = \"radians\""}) {
    EXPECT_NE(header.find(want), std::string::npos) << want << " in\n" << header;
  }
}

}  // namespace

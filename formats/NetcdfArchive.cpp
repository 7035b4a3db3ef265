// Reader of the netCDF tag archive (the animal-tag toolbox's layout): one
// variable per sensor, its rate, unit, frame and axes as attributes, the
// deployment's clock in global attributes, positions in a variable of their
// own. Only the root group is read.
//
// Which variables: the accelerometer is `A`, the magnetometer `M`, the depth
// `P`; animal-frame copies `Aa` and `Ma` are taken instead when the file
// holds both of them (the copy the researcher turned into the animal frame
// with care is the one they expect to be reconstructed; one of them alone is
// not taken, so both sensors stay in one frame). A sensor without such a
// name is the first variable whose `type` attribute is "acc", "mag" or
// "press". Positions: `POS`, else the first variable of `type` "pos".
//
// Every number taken from the file is checked here (finite, in its range) or
// by the archive loader; a refusal names the file, the variable and the reason.
#include "NetcdfArchive.h"

#include "InputFile.h"

#include <netcdf.h>
#include <sys/stat.h>
#include <netcdf_mem.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>

#include "NumberText.h"
#include "QuantityRanges.h"

namespace {

// Positions beyond this many are not read (a GPS record of years at 1 Hz
// holds fewer; a damaged header may claim any count).
constexpr size_t kMaxPositions = 10000000;
// Longest attribute text read (rates, units, dates); longer texts are cut.
constexpr size_t kMaxAttributeText = 4096;
// Seconds of one day, and the most a stretch offset may be (ten years).
constexpr double kDaySeconds = 86400.0;
constexpr double kMaxOffsetSeconds = 3.2e8;

const char* kSensorWhat[kArchiveSensorCount] = {"accelerometer", "magnetometer", "depth"};

void refuse(const char* file, const std::string& why) {
  std::fprintf(stderr, "%s: %s; the record is refused\n", shownText(file).c_str(), why.c_str());
}

// The variable's attribute as text ("" when absent or not text), cut to
// kMaxAttributeText bytes.
std::string textAttribute(int nc, int var, const char* name) {
  nc_type type = 0;
  size_t len = 0;
  if (nc_inq_att(nc, var, name, &type, &len) != NC_NOERR) return "";
  if (type == NC_CHAR) {
    std::vector<char> buf(len + 1, '\0');
    if (nc_get_att_text(nc, var, name, buf.data()) != NC_NOERR) return "";
    std::string s(buf.data(), std::strlen(buf.data()) < len ? std::strlen(buf.data()) : len);
    if (s.size() > kMaxAttributeText) s.resize(kMaxAttributeText);
    return s;
  }
  if (type == NC_STRING && len >= 1) {
    std::vector<char*> strings(len, nullptr);
    if (nc_get_att_string(nc, var, name, strings.data()) != NC_NOERR) return "";
    std::string s = strings[0] ? strings[0] : "";
    nc_free_string(len, strings.data());
    if (s.size() > kMaxAttributeText) s.resize(kMaxAttributeText);
    return s;
  }
  return "";
}

enum class AttrRead { Absent, Good, Bad };

// Numeric values of an attribute: a numeric attribute's values, or a text
// attribute's comma- or blank-separated numbers (each wholly a finite
// number). Bad: present but not such numbers; `shown` then holds its text.
AttrRead numberAttribute(int nc, int var, const char* name, std::vector<double>& out,
                         std::string& shown) {
  out.clear();
  shown.clear();
  nc_type type = 0;
  size_t len = 0;
  if (nc_inq_att(nc, var, name, &type, &len) != NC_NOERR) return AttrRead::Absent;
  if (type == NC_CHAR || type == NC_STRING) {
    shown = textAttribute(nc, var, name);
    std::string text = shown;
    for (char& c : text)
      if (c == ',') c = ' ';
    const char* p = text.c_str();
    for (;;) {
      while (*p == ' ' || *p == '\t') ++p;
      if (*p == '\0') break;
      const char* b = p;
      while (*p != '\0' && *p != ' ' && *p != '\t') ++p;
      double v = 0.0;
      if (parseNumberToken(b, p, v) != NumberCheck::Good) return AttrRead::Bad;
      out.push_back(v);
    }
    return out.empty() ? AttrRead::Bad : AttrRead::Good;
  }
  if (len == 0 || len > 1000) return AttrRead::Bad;
  out.resize(len);
  if (nc_get_att_double(nc, var, name, out.data()) != NC_NOERR) {
    out.clear();
    return AttrRead::Bad;
  }
  char buf[64];
  std::snprintf(buf, sizeof buf, "%g", out[0]);
  shown = buf;
  for (double v : out)
    if (!std::isfinite(v)) return AttrRead::Bad;
  return AttrRead::Good;
}

std::string lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

int variableNamed(int nc, const char* name) {
  int id = -1;
  return nc_inq_varid(nc, name, &id) == NC_NOERR ? id : -1;
}

int variableOfType(int nc, const char* type) {
  int count = 0;
  if (nc_inq_nvars(nc, &count) != NC_NOERR) return -1;
  for (int v = 0; v < count; ++v)
    if (lower(textAttribute(nc, v, "type")) == type) return v;
  return -1;
}

std::string variableName(int nc, int var) {
  char name[NC_MAX_NAME + 1] = {};
  if (nc_inq_varname(nc, var, name) != NC_NOERR) return "?";
  return name;
}

// Where a sensor's values lie: its variable, how many components and along
// which dimension time runs.
struct Layout {
  int var = -1;
  int components = 0;
  bool sampleFirst = true;  // (sample, axis); else (axis, sample)
  bool twoDims = false;
  double fill = 0.0;        // the variable's _FillValue, when it has one
  bool hasFill = false;
};

bool nameSaysSamples(const char* name) {
  const std::string n = lower(name);
  return n.find("sample") != std::string::npos || n.find("time") != std::string::npos;
}
bool nameSaysAxes(const char* name) {
  const std::string n = lower(name);
  return n.find("ax") != std::string::npos || n.find("col") != std::string::npos;
}

// Works out the layout of a variable of `components` values per sample;
// false (with the reason in why) when its shape does not hold them.
bool sampleLayout(int nc, int var, int components, Layout& lay, long long& samples,
                  std::string& why) {
  nc_type type = 0;
  int ndims = 0;
  if (nc_inq_vartype(nc, var, &type) != NC_NOERR || nc_inq_varndims(nc, var, &ndims) != NC_NOERR) {
    why = "cannot be read";
    return false;
  }
  if (type == NC_CHAR || type == NC_STRING || type < NC_BYTE || type > NC_UINT64) {
    why = "does not hold numbers";
    return false;
  }
  if (ndims < 1 || ndims > 2) {
    why = "has " + std::to_string(ndims) + " dimensions, not 1 or 2";
    return false;
  }
  int dims[2] = {-1, -1};
  size_t len[2] = {1, 1};
  char names[2][NC_MAX_NAME + 1] = {};
  nc_inq_vardimid(nc, var, dims);
  for (int d = 0; d < ndims; ++d) {
    if (nc_inq_dim(nc, dims[d], names[d], &len[d]) != NC_NOERR) {
      why = "has a dimension that cannot be read";
      return false;
    }
  }
  lay.var = var;
  lay.components = components;
  lay.twoDims = ndims == 2;
  if (ndims == 1) {
    if (components != 1) {
      why = "has one dimension; " + std::to_string(components) + " axes are needed";
      return false;
    }
    lay.sampleFirst = true;
    samples = static_cast<long long>(len[0]);
  } else {
    // Names decide first (a dimension of samples or of axes), lengths after.
    int axisDim = -1;
    if (nameSaysSamples(names[0]) && !nameSaysSamples(names[1])) axisDim = 1;
    else if (nameSaysSamples(names[1]) && !nameSaysSamples(names[0])) axisDim = 0;
    else if (nameSaysAxes(names[0]) && !nameSaysAxes(names[1])) axisDim = 0;
    else if (nameSaysAxes(names[1]) && !nameSaysAxes(names[0])) axisDim = 1;
    else if (len[0] == static_cast<size_t>(components) && len[1] != len[0]) axisDim = 0;
    else if (len[1] == static_cast<size_t>(components) && len[1] != len[0]) axisDim = 1;
    if (axisDim < 0 || len[axisDim] != static_cast<size_t>(components)) {
      why = "has dimensions " + shownText(names[0]) + " (" + std::to_string(len[0]) + ") and " +
            shownText(names[1]) + " (" + std::to_string(len[1]) + "): no axis dimension of " +
            std::to_string(components);
      return false;
    }
    lay.sampleFirst = axisDim == 1;
    samples = static_cast<long long>(len[1 - axisDim]);
  }
  std::vector<double> fill;
  std::string shown;
  if (numberAttribute(nc, var, "_FillValue", fill, shown) == AttrRead::Good) {
    lay.fill = fill[0];
    lay.hasFill = true;
  }
  return true;
}

// count values of `in` (every step-th) as floats into `out` (every
// outStep-th). A fill value (when hasFill) marks a gap and a value beyond
// float's range (or not finite) is no reading: both become NaN.
inline void convertValues(const double* in, size_t step, int count, bool hasFill, double fill,
                          float* out, size_t outStep) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const double most = std::numeric_limits<float>::max();
  for (int i = 0; i < count; ++i) {
    const double v = in[static_cast<size_t>(i) * step];
    // Not finite or beyond float's range: |v| <= most fails (NaN too).
    const bool gap = (hasFill && v == fill) || !(std::fabs(v) <= most);
    out[static_cast<size_t>(i) * outStep] = gap ? nan : static_cast<float>(v);
  }
}

class NetcdfReader : public ArchiveReader {
 public:
  explicit NetcdfReader(int nc) : nc_(nc) {}
  ~NetcdfReader() override { nc_close(nc_); }
  NetcdfReader(const NetcdfReader&) = delete;
  NetcdfReader& operator=(const NetcdfReader&) = delete;

  Layout layout[kArchiveSensorCount];

  bool read(int s, long long start, int count, float* out, std::string& error) override {
    if (s < 0 || s >= kArchiveSensorCount || layout[s].var < 0 || count < 0 || start < 0) {
      error = "no such sensor or block";
      return false;
    }
    if (count == 0) return true;
    const Layout& lay = layout[s];
    const int c = lay.components;
    buffer_.resize(static_cast<size_t>(count) * static_cast<size_t>(c));
    size_t from[2], size[2];
    if (!lay.twoDims) {
      from[0] = static_cast<size_t>(start);
      size[0] = static_cast<size_t>(count);
    } else if (lay.sampleFirst) {
      from[0] = static_cast<size_t>(start);
      from[1] = 0;
      size[0] = static_cast<size_t>(count);
      size[1] = static_cast<size_t>(c);
    } else {
      from[0] = 0;
      from[1] = static_cast<size_t>(start);
      size[0] = static_cast<size_t>(c);
      size[1] = static_cast<size_t>(count);
    }
    const int status = nc_get_vara_double(nc_, lay.var, from, size, buffer_.data());
    if (status != NC_NOERR) {
      error = nc_strerror(status);
      return false;
    }
    // Component k of sample i is at i * c + k (sample after sample) or at
    // k * count + i (component after component).
    const bool byComponent = lay.twoDims && !lay.sampleFirst;
    for (int k = 0; k < c; ++k) {
      const double* in = buffer_.data() + (byComponent ? static_cast<size_t>(k) * count : k);
      const size_t step = byComponent ? 1 : static_cast<size_t>(c);
      float* to = out + k;
      if (lay.hasFill)
        convertValues(in, step, count, true, lay.fill, to, static_cast<size_t>(c));
      else
        convertValues(in, step, count, false, 0.0, to, static_cast<size_t>(c));
    }
    return true;
  }

 private:
  int nc_;
  std::vector<double> buffer_;
};

// Clock time of a "date time" text whose date is yyyy-mm-dd, yyyy/mm/dd or
// dd/mm/yyyy and whose time is HH:MM:SS (seconds may have a fraction). form
// receives the date's form; false when the text is not such a date and time.
bool parseDeviceStart(const std::string& text, double& seconds, std::string& form) {
  int a = 0, b = 0, c = 0, h = 0, m = 0, consumed = 0;
  char s1 = 0, s2 = 0;
  double s = 0.0;
  if (std::sscanf(text.c_str(), " %d%c%d%c%d %d:%d:%lf%n", &a, &s1, &b, &s2, &c, &h, &m, &s,
                  &consumed) != 8)
    return false;
  for (size_t i = static_cast<size_t>(consumed); i < text.size(); ++i)
    if (!std::isspace(static_cast<unsigned char>(text[i]))) return false;
  if (s1 != s2 || (s1 != '-' && s1 != '/')) return false;
  int year = 0, month = 0, day = 0;
  if (a >= 1000) {
    year = a;
    month = b;
    day = c;
    form = s1 == '-' ? "yyyy-mm-dd" : "yyyy/mm/dd";
  } else if (c >= 1000 && s1 == '/') {
    day = a;
    month = b;
    year = c;
    form = "dd/mm/yyyy";
  } else {
    return false;
  }
  if (year > 9999 || month < 1 || month > 12 || day < 1 || day > 31) return false;
  if (h < 0 || h > 23 || m < 0 || m > 59 || !(s >= 0.0 && s < 60.0)) return false;
  seconds = 3600.0 * h + 60.0 * m + s;
  return true;
}

// The date form a dephist_device_regset text claims ("dd/mm/yyyy HH:MM:SS").
std::string claimedForm(const std::string& regset) {
  const std::string r = lower(regset);
  const size_t blank = r.find(' ');
  return r.substr(0, blank);
}

// What the variable's attributes say of its calibration (ArchiveSensorInfo::
// calibrated). The toolbox names each processing step in `history`
// ("sens_struct,do_cal,crop_to") and keeps a calibration's polynomial in
// `cal_poly`; a sensor still in its `sensor` frame has not been through it.
int calibrationStated(int nc, int var, const std::string& frame) {
  const std::string history = lower(textAttribute(nc, var, "history"));
  int att = -1;
  const bool hasPoly = nc_inq_attid(nc, var, "cal_poly", &att) == NC_NOERR;
  if (frame == "animal" || hasPoly || history.find("cal") != std::string::npos) return 1;
  if (frame == "sensor" || !history.empty()) return 0;
  return -1;
}

bool readSensor(int nc, int s, int var, ArchiveRecord& rec, NetcdfReader& reader,
                const char* file) {
  ArchiveSensorInfo& info = rec.sensor[s];
  info.variable = variableName(nc, var);
  info.components = s == kArchiveDepth ? 1 : 3;
  std::string why;
  long long samples = 0;
  if (!sampleLayout(nc, var, info.components, reader.layout[s], samples, why)) {
    refuse(file, "variable " + shownText(info.variable.c_str()) + " (" + kSensorWhat[s] + ") " + why);
    return false;
  }
  info.present = true;
  info.samples = samples;
  std::vector<double> v;
  std::string shown;
  const AttrRead rate = numberAttribute(nc, var, "sampling_rate", v, shown);
  if (rate == AttrRead::Bad) {
    refuse(file, "variable " + shownText(info.variable.c_str()) + ": sampling_rate \"" +
                     shownText(shown.c_str()) + "\" is not a number");
    return false;
  }
  // Not stated: NaN, so that a stated 0 is told apart from none.
  info.rate = rate == AttrRead::Good ? v[0] : std::numeric_limits<double>::quiet_NaN();
  info.unit = textAttribute(nc, var, "unit");
  info.frame = lower(textAttribute(nc, var, "frame"));
  info.axes = textAttribute(nc, var, "axes");
  const AttrRead offset = numberAttribute(nc, var, "start_offset", v, shown);
  if (offset == AttrRead::Bad || (offset == AttrRead::Good && !(std::fabs(v[0]) <= kMaxOffsetSeconds))) {
    refuse(file, "variable " + shownText(info.variable.c_str()) + ": start_offset \"" +
                     shownText(shown.c_str()) + "\" is not a usable number of seconds");
    return false;
  }
  info.startOffset = offset == AttrRead::Good ? v[0] : 0.0;
  info.calibrated = calibrationStated(nc, var, info.frame);
  return true;
}

// The positions variable: columns named by column_name ("time,lat,long").
void readPositions(int nc, ArchiveRecord& rec, const char* file) {
  int var = variableNamed(nc, "POS");
  if (var < 0) var = variableOfType(nc, "pos");
  if (var < 0) return;
  const std::string name = variableName(nc, var);
  const std::string shownName = shownText(name.c_str());
  Layout lay;
  long long n = 0;
  std::string why;
  if (!sampleLayout(nc, var, 3, lay, n, why)) {
    std::fprintf(stderr, "%s: positions %s %s; no positions read\n", shownText(file).c_str(),
                 shownName.c_str(), why.c_str());
    return;
  }
  if (n <= 0 || static_cast<size_t>(n) > kMaxPositions) {
    std::fprintf(stderr, "%s: positions %s: %lld rows; no positions read\n",
                 shownText(file).c_str(), shownName.c_str(), n);
    return;
  }
  // Which column is which: column_name, else time, latitude, longitude.
  int col[3] = {0, 1, 2};
  const std::string names = lower(textAttribute(nc, var, "column_name"));
  if (!names.empty()) {
    std::vector<std::string> parts(1);
    for (char c : names) {
      if (c == ',') parts.emplace_back();
      else if (c != ' ') parts.back() += c;
    }
    int found = 0;
    for (int k = 0; k < 3 && k < static_cast<int>(parts.size()); ++k) {
      const std::string& p = parts[static_cast<size_t>(k)];
      if (p == "time" || p == "t") col[0] = k, found |= 1;
      if (p == "lat" || p == "latitude") col[1] = k, found |= 2;
      if (p == "long" || p == "lon" || p == "longitude") col[2] = k, found |= 4;
    }
    if (found != 7) {
      std::fprintf(stderr, "%s: positions %s: column_name \"%s\" does not name time, lat, long; "
                   "no positions read\n", shownText(file).c_str(), shownName.c_str(),
                   shownText(names.c_str()).c_str());
      return;
    }
  }
  std::vector<double> values(static_cast<size_t>(n) * 3);
  size_t from[2] = {0, 0}, size[2];
  size[0] = lay.sampleFirst ? static_cast<size_t>(n) : 3;
  size[1] = lay.sampleFirst ? 3 : static_cast<size_t>(n);
  const int status = nc_get_vara_double(nc, var, from, size, values.data());
  if (status != NC_NOERR) {
    std::fprintf(stderr, "%s: positions %s cannot be read (%s); no positions read\n",
                 shownText(file).c_str(), shownName.c_str(), nc_strerror(status));
    return;
  }
  long long bad = 0, first = -1;
  for (long long i = 0; i < n; ++i) {
    double v[3];
    for (int k = 0; k < 3; ++k) {
      const size_t at = lay.sampleFirst ? static_cast<size_t>(i) * 3 + static_cast<size_t>(col[k])
                                        : static_cast<size_t>(col[k]) * static_cast<size_t>(n) +
                                              static_cast<size_t>(i);
      v[k] = values[at];
    }
    const bool good = std::isfinite(v[0]) && v[0] >= 0.0 && v[0] <= kMaxRecordSeconds &&
                      v[1] >= -kMaxLatitude && v[1] <= kMaxLatitude && v[2] >= -kMaxLongitude &&
                      v[2] <= kMaxLongitude && !(lay.hasFill && (v[0] == lay.fill ||
                                                                 v[1] == lay.fill || v[2] == lay.fill));
    if (!good) {
      if (first < 0) first = i + 1;
      ++bad;
      continue;
    }
    rec.fixes.push_back({v[0], v[1], v[2]});
  }
  rec.fixVariable = name;
  if (bad > 0)
    std::fprintf(stderr, "%s: positions %s: %lld row%s not usable (first: row %lld; a time "
                 "0 ... %g s, latitude and longitude in degrees are needed); each dropped\n",
                 shownText(file).c_str(), shownName.c_str(), bad, bad == 1 ? "" : "s", first,
                 kMaxRecordSeconds);
}

// The deployment's clock: the device start plus the start of the stretch the
// file holds (udm_segment, else the accelerometer's crop).
void readStartClock(int nc, ArchiveRecord& rec, int accVar, const char* file) {
  const std::string start = textAttribute(nc, NC_GLOBAL, "dephist_device_datetime_start");
  if (start.empty()) return;
  double clock = 0.0;
  std::string form;
  if (!parseDeviceStart(start, clock, form)) {
    std::fprintf(stderr, "%s: dephist_device_datetime_start \"%s\" is not a date and clock time "
                 "(yyyy-mm-dd, yyyy/mm/dd or dd/mm/yyyy, then HH:MM:SS); not used\n",
                 shownText(file).c_str(), shownText(start.c_str()).c_str());
    return;
  }
  const std::string regset = textAttribute(nc, NC_GLOBAL, "dephist_device_regset");
  if (!regset.empty() && claimedForm(regset) != form)
    std::fprintf(stderr, "%s: dephist_device_datetime_start \"%s\" is written %s, not as "
                 "dephist_device_regset \"%s\" says; read by its form\n", shownText(file).c_str(),
                 shownText(start.c_str()).c_str(), form.c_str(), shownText(regset.c_str()).c_str());
  std::string source = "dephist_device_datetime_start";
  std::vector<double> v;
  std::string shown;
  const AttrRead segment = numberAttribute(nc, NC_GLOBAL, "udm_segment", v, shown);
  double offset = 0.0;
  if (segment == AttrRead::Good && v[0] >= 0.0 && v[0] <= kMaxOffsetSeconds) {
    offset = v[0];
    source += " + udm_segment";
  } else {
    if (segment != AttrRead::Absent)
      std::fprintf(stderr, "%s: udm_segment \"%s\" is not a usable number of seconds; not used\n",
                   shownText(file).c_str(), shownText(shown.c_str()).c_str());
    const AttrRead crop = numberAttribute(nc, accVar, "crop", v, shown);
    if (crop == AttrRead::Good && v[0] >= 0.0 && v[0] <= kMaxOffsetSeconds) {
      // The toolbox's crop also adds the crop's start to start_offset: when
      // the two agree, the crop is already counted there.
      if (std::fabs(v[0] - rec.sensor[kArchiveAcc].startOffset) > 1e-6) {
        offset = v[0];
        source += " + crop";
      }
    } else if (crop != AttrRead::Absent) {
      std::fprintf(stderr, "%s: crop \"%s\" is not a usable number of seconds; not used\n",
                   shownText(file).c_str(), shownText(shown.c_str()).c_str());
    }
  }
  rec.hasStartClock = true;
  rec.startClockSeconds = std::fmod(clock + offset, kDaySeconds);
  rec.startClockSource = source;
}

// The header of a classic-format file (CDF-1, -2, -5), parsed whole before
// the library sees it. The library allocates what a count claims before it
// finds the file too short, and it divides by a variable's size (its type's
// size times its dimensions' lengths) as it checks it, so a damaged header
// could ask it for gigabytes or stop the program. Here every count is held
// to the bytes that follow; names, types, dimension ids, the record
// dimension's place, each variable's size (no overflow, never zero) and
// where its values begin (past the header, within the file) are checked.
// True for a sound header or any other kind of file; false, with the
// reason, for anything else.
class ClassicHeader {
 public:
  // p, n: the bytes read from the start of the file; fileBytes: the file's
  // whole length (n when all of it was read).
  ClassicHeader(const unsigned char* p, size_t n, unsigned long long fileBytes)
      : p_(p), n_(n), fileBytes_(fileBytes) {}

  // After fits() failed: the bytes given end inside the header (more of
  // the file may hold the rest of it).
  bool endsInside() const { return short_; }

  bool fits(std::string& why) {
    if (n_ < 4 || p_[0] != 'C' || p_[1] != 'D' || p_[2] != 'F') return true;
    version_ = p_[3];
    if (version_ != 1 && version_ != 2 && version_ != 5) return true;
    at_ = 4;
    if (!number(countSize(), numRecords_) ||
        !list(0x0A, why, [this](std::string& w) { return dimension(w); }) ||
        !list(0x0C, why, [this](std::string& w) { return attribute(w); }) ||
        !list(0x0B, why, [this](std::string& w) { return variable(w); }) ||
        !recordCount(why)) {
      if (short_)
        why = n_ < fileBytes_ ? "its header is longer than " + std::to_string(n_) + " bytes"
                              : "its header is cut short";
      return false;
    }
    // Values begin after the header and lie within the file (those of a
    // record variable only when the file holds records).
    for (const Begin& b : begins_) {
      const unsigned long long bytes = b.record && numRecords_ == 0 ? 0 : b.bytes;
      if (b.at >= at_ && b.at <= fileBytes_ && bytes > fileBytes_ - b.at) {
        // Values that begin in the file and run past its end: the file was cut.
        why = "the file holds " + std::to_string(fileBytes_) + " bytes, fewer than variable " +
              std::to_string(b.var + 1) + " needs, to byte " + std::to_string(b.at + bytes) +
              " (it is cut short)";
        return false;
      }
      if (b.at < at_ || b.at > fileBytes_) {
        why = "its header puts variable " + std::to_string(b.var + 1) + " at byte " +
              std::to_string(b.at) + " (" + std::to_string(b.bytes) + " bytes), outside the " +
              std::to_string(fileBytes_) + " bytes of the file after its " +
              std::to_string(at_) + "-byte header";
        return false;
      }
    }
    return true;
  }

 private:
  // The longest name the library keeps, the most dimensions of a variable.
  static constexpr unsigned long long kMaxName = 256;
  static constexpr unsigned long long kMaxVarDims = 1024;

  bool number(int bytes, unsigned long long& v) {
    if (at_ + static_cast<size_t>(bytes) > n_) {
      short_ = true;  // the header goes on beyond the bytes given
      return false;
    }
    v = 0;
    for (int i = 0; i < bytes; ++i) v = (v << 8) | p_[at_ + static_cast<size_t>(i)];
    at_ += static_cast<size_t>(bytes);
    return true;
  }
  int countSize() const { return version_ == 5 ? 8 : 4; }
  // The largest length or count the format holds (a signed number).
  unsigned long long largest() const {
    return version_ == 5 ? static_cast<unsigned long long>(std::numeric_limits<long long>::max())
                         : 0x7FFFFFFFull;
  }
  // A count of items of at least `least` bytes each, held to what is left.
  bool count(unsigned long long& c, size_t least, std::string& why) {
    if (!number(countSize(), c)) return false;
    if (c > (n_ - at_) / least) {
      if (n_ < fileBytes_ && c <= (fileBytes_ - at_) / least) {
        short_ = true;  // may fit in the part not read
        return false;
      }
      why = "its header claims " + std::to_string(c) + " items where " +
            std::to_string(n_ - at_) + " bytes are left";
      return false;
    }
    return true;
  }
  bool skip(unsigned long long bytes, std::string& why) {
    const unsigned long long padded = (bytes + 3) / 4 * 4;
    if (padded > n_ - at_) {
      if (n_ < fileBytes_) {
        short_ = true;
        return false;
      }
      why = "its header claims " + std::to_string(bytes) + " bytes where " +
            std::to_string(n_ - at_) + " are left";
      return false;
    }
    at_ += static_cast<size_t>(padded);
    return true;
  }
  bool name(std::string& why) {
    unsigned long long len = 0;
    if (!count(len, 1, why)) return false;
    if (len == 0 || len > kMaxName) {
      why = "its header holds a name of " + std::to_string(len) + " bytes";
      return false;
    }
    if (std::memchr(p_ + at_, '\0', static_cast<size_t>(len)) != nullptr) {
      why = "its header holds a name with a zero byte";
      return false;
    }
    return skip(len, why);
  }
  // Bytes of one value of an external type; 0 for a type the format lacks.
  size_t typeSize(unsigned long long type) const {
    static const size_t kSize[] = {0, 1, 1, 2, 4, 4, 8, 1, 2, 4, 8, 8};
    if (type < 1 || type > (version_ == 5 ? 11u : 6u)) return 0;
    return kSize[type];
  }
  template <typename Item>
  bool list(unsigned long long tag, std::string& why, Item item) {
    unsigned long long t = 0, c = 0;
    if (!number(4, t)) return false;
    if (t != 0 && t != tag) {
      why = "its header is damaged (a list of unknown kind)";
      return false;
    }
    if (!count(c, 4, why)) return false;
    if (t == 0 && c != 0) {
      why = "its header is damaged (a list of no kind with " + std::to_string(c) + " items)";
      return false;
    }
    for (unsigned long long i = 0; i < c; ++i)
      if (!item(why)) return false;
    return true;
  }
  // The number of records: a length, or all ones for a file still being
  // written (the library then counts them from the file's length).
  bool recordCount(std::string& why) {
    const unsigned long long streaming = version_ == 5 ? ~0ull : 0xFFFFFFFFull;
    if (numRecords_ == streaming) {
      numRecords_ = 0;
      return true;
    }
    if (numRecords_ > largest()) {
      why = "its header claims " + std::to_string(numRecords_) + " records";
      return false;
    }
    return true;
  }
  bool dimension(std::string& why) {
    unsigned long long len = 0;
    if (!name(why) || !number(countSize(), len)) return false;
    if (len > largest()) {
      why = "its header gives dimension " + std::to_string(dimLength_.size() + 1) +
            " a length of " + std::to_string(len);
      return false;
    }
    if (len == 0 && recordDim_ >= 0) {
      why = "its header holds two unlimited dimensions";
      return false;
    }
    if (len == 0) recordDim_ = static_cast<long long>(dimLength_.size());
    dimLength_.push_back(len);
    return true;
  }
  bool attribute(std::string& why) {
    unsigned long long type = 0, c = 0;
    if (!name(why) || !number(4, type)) return false;
    const size_t size = typeSize(type);
    if (size == 0) {
      why = "its header names an unknown type (" + std::to_string(type) + ")";
      return false;
    }
    return count(c, size, why) && skip(c * size, why);
  }
  bool variable(std::string& why) {
    const int var = static_cast<int>(begins_.size());
    const std::string which = "variable " + std::to_string(var + 1);
    unsigned long long dims = 0, id = 0, type = 0, v = 0, begin = 0;
    if (!name(why) || !count(dims, static_cast<size_t>(countSize()), why)) return false;
    if (dims > kMaxVarDims) {
      why = "its header gives " + which + " " + std::to_string(dims) + " dimensions";
      return false;
    }
    // Bytes of the variable's values (of one record for a record variable).
    unsigned long long values = 1;
    bool overflow = false, record = false;
    for (unsigned long long i = 0; i < dims; ++i) {
      if (!number(countSize(), id)) return false;
      if (id >= dimLength_.size()) {
        why = "its header gives " + which + " dimension id " + std::to_string(id) + " of " +
              std::to_string(dimLength_.size());
        return false;
      }
      if (static_cast<long long>(id) == recordDim_) {
        if (i != 0) {
          why = "its header puts the unlimited dimension of " + which + " after its first";
          return false;
        }
        record = true;
        continue;
      }
      const unsigned long long len = dimLength_[static_cast<size_t>(id)];
      if (values > std::numeric_limits<unsigned long long>::max() / len) overflow = true;
      else values *= len;
    }
    if (!list(0x0C, why, [this](std::string& w) { return attribute(w); })) return false;
    if (!number(4, type) || !number(countSize(), v) || !number(version_ == 1 ? 4 : 8, begin))
      return false;
    const size_t size = typeSize(type);
    if (size == 0) {
      why = "its header gives " + which + " an unknown type (" + std::to_string(type) + ")";
      return false;
    }
    // (The file's length bounds the size below; here only what 64 bits hold.)
    if (overflow || values > static_cast<unsigned long long>(std::numeric_limits<long long>::max()) / size) {
      why = "its header gives " + which + " more values than any file holds";
      return false;
    }
    begins_.push_back({var, record, begin, values * size});
    return true;
  }

  struct Begin {
    int var;
    bool record;               // a record variable: bytes are of one record
    unsigned long long at;     // first byte of its values
    unsigned long long bytes;  // bytes of its values (of one record)
  };

  const unsigned char* p_;
  size_t n_;
  unsigned long long fileBytes_;
  size_t at_ = 0;
  int version_ = 0;
  bool short_ = false;
  unsigned long long numRecords_ = 0;
  long long recordDim_ = -1;
  std::vector<unsigned long long> dimLength_;
  std::vector<Begin> begins_;
};

// The same check on the first bytes of a file (up to 64 MB of header): the
// file is read only as far as its header goes.
bool classicHeaderFits(const char* fileName, std::string& why) {
  FILE* f = std::fopen(inputPath(fileName).c_str(), "rb");
  if (f == nullptr) return true;  // the library names why it cannot open it
  struct stat st {};
  const bool sized = fstat(fileno(f), &st) == 0 && st.st_size >= 0;
  std::vector<unsigned char> bytes(1 << 16);
  size_t got = std::fread(bytes.data(), 1, bytes.size(), f);
  for (;;) {
    const unsigned long long fileBytes =
        sized && static_cast<unsigned long long>(st.st_size) > got ? static_cast<unsigned long long>(st.st_size) : got;
    ClassicHeader header(bytes.data(), got, fileBytes);
    why.clear();
    const bool fits = header.fits(why);
    if (fits || !header.endsInside() || got < bytes.size() || bytes.size() >= (64u << 20)) {
      std::fclose(f);
      return fits;
    }
    // A header longer than the bytes read: read on, within the file.
    bytes.resize(bytes.size() * 2);
    got += std::fread(bytes.data() + got, 1, bytes.size() - got, f);
  }
}

// A classic-format file shorter than its variables' values: the library
// would read the missing bytes as zeros. (A netCDF-4 file cut short does not
// open.) False, with the refusal, for such a file.
bool holdsItsValues(int nc, long long fileBytes, const char* file) {
  int format = 0;
  if (nc_inq_format(nc, &format) != NC_NOERR || format == NC_FORMAT_NETCDF4 || fileBytes < 0)
    return true;
  int count = 0;
  nc_inq_nvars(nc, &count);
  double need = 0.0;
  for (int v = 0; v < count; ++v) {
    nc_type type = 0;
    int ndims = 0;
    int dims[NC_MAX_VAR_DIMS];
    if (nc_inq_vartype(nc, v, &type) != NC_NOERR || nc_inq_varndims(nc, v, &ndims) != NC_NOERR ||
        ndims > NC_MAX_VAR_DIMS || nc_inq_vardimid(nc, v, dims) != NC_NOERR)
      continue;
    size_t size = 0;
    if (nc_inq_type(nc, type, nullptr, &size) != NC_NOERR) continue;
    double values = 1.0;
    for (int d = 0; d < ndims; ++d) {
      size_t len = 0;
      nc_inq_dimlen(nc, dims[d], &len);
      values *= static_cast<double>(len);
    }
    need += values * static_cast<double>(size);
  }
  if (need <= static_cast<double>(fileBytes)) return true;
  refuse(file, "the file holds " + std::to_string(fileBytes) + " bytes, fewer than its variables' " +
                   std::to_string(static_cast<long long>(need)) + " (it is cut short)");
  return false;
}

std::unique_ptr<ArchiveReader> readOpened(int nc, const char* fileName, ArchiveRecord& rec,
                                          long long fileBytes) {
  auto reader = std::make_unique<NetcdfReader>(nc);
  if (!holdsItsValues(nc, fileBytes, fileName)) return nullptr;
  rec = ArchiveRecord();
  rec.fileName = fileName;
  // The animal-frame copies when both are there, else the usual names.
  const bool animalPair = variableNamed(nc, "Aa") >= 0 && variableNamed(nc, "Ma") >= 0;
  const char* names[kArchiveSensorCount] = {animalPair ? "Aa" : "A", animalPair ? "Ma" : "M", "P"};
  const char* types[kArchiveSensorCount] = {"acc", "mag", "press"};
  const char* sought[kArchiveSensorCount] = {"A, Aa or a variable of type acc",
                                             "M, Ma or a variable of type mag",
                                             "P or a variable of type press"};
  if (animalPair && variableNamed(nc, "A") >= 0)
    std::fprintf(stderr, "%s: the animal-frame copies Aa and Ma are read (A and M are not)\n",
                 shownText(fileName).c_str());
  for (int s = 0; s < kArchiveSensorCount; ++s) {
    int var = variableNamed(nc, names[s]);
    if (var < 0) var = variableOfType(nc, types[s]);
    if (var < 0) {
      rec.sensor[s].variable = sought[s];
      continue;
    }
    if (!readSensor(nc, s, var, rec, *reader, fileName)) return nullptr;
  }
  const ArchiveSensorInfo& acc = rec.sensor[kArchiveAcc];
  const ArchiveSensorInfo& mag = rec.sensor[kArchiveMag];
  if (acc.present && mag.present) {
    const bool accAnimal = acc.frame == "animal", magAnimal = mag.frame == "animal";
    if (accAnimal != magAnimal) {
      refuse(fileName, "variable " + shownText(acc.variable.c_str()) + " is in the " +
                           (acc.frame.empty() ? std::string("tag") : shownText(acc.frame.c_str())) +
                           " frame but " + shownText(mag.variable.c_str()) + " in the " +
                           (mag.frame.empty() ? std::string("tag") : shownText(mag.frame.c_str())) +
                           " frame");
      return nullptr;
    }
    rec.animalFrame = accAnimal;
  }
  if (acc.present) readStartClock(nc, rec, reader->layout[kArchiveAcc].var, fileName);
  else if (rec.sensor[kArchiveDepth].present)  // a record of depth alone
    readStartClock(nc, rec, reader->layout[kArchiveDepth].var, fileName);
  rec.species = textAttribute(nc, NC_GLOBAL, "animal_species_common") + " " +
                textAttribute(nc, NC_GLOBAL, "animal_species_science");
  readPositions(nc, rec, fileName);
  return reader;
}

}  // namespace

std::unique_ptr<ArchiveReader> openNetcdfArchive(const char* fileName, ArchiveRecord& rec) {
  std::string why;
  if (!classicHeaderFits(fileName, why)) {
    refuse(fileName, "not a readable netCDF file (" + why + ")");
    return nullptr;
  }
  int nc = -1;
  const int status = nc_open(inputPath(fileName).c_str(), NC_NOWRITE, &nc);
  if (status != NC_NOERR) {
    refuse(fileName, std::string("not a readable netCDF file (") + nc_strerror(status) + ")");
    return nullptr;
  }
  struct stat st {};
  const long long bytes = stat(inputPath(fileName).c_str(), &st) == 0 ? static_cast<long long>(st.st_size) : -1;
  return readOpened(nc, fileName, rec, bytes);
}

std::unique_ptr<ArchiveReader> openNetcdfArchiveMemory(const char* name, const void* data,
                                                       size_t size, ArchiveRecord& rec) {
  std::string why;
  ClassicHeader header(static_cast<const unsigned char*>(data), size, size);
  if (!header.fits(why)) {
    refuse(name, "not a readable netCDF file (" + why + ")");
    return nullptr;
  }
  int nc = -1;
  const int status = nc_open_mem(name, NC_NOWRITE, size, const_cast<void*>(data), &nc);
  if (status != NC_NOERR) {
    refuse(name, std::string("not a readable netCDF file (") + nc_strerror(status) + ")");
    return nullptr;
  }
  return readOpened(nc, name, rec, static_cast<long long>(size));
}

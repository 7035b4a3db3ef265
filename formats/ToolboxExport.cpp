#include "ToolboxExport.h"

#include <netcdf.h>
#include <netcdf_mem.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "NumberText.h"
#include "SafeFile.h"
#include "constants.h"

namespace {

constexpr float kMissing = std::numeric_limits<float>::quiet_NaN();  // fill value of the float series
constexpr double kMissingDouble = std::numeric_limits<double>::quiet_NaN();

// The largest float not beyond pi: heading stays within -pi...pi also after
// rounding to float (the float nearest pi lies above it).
const float kPiFloat = std::nextafter(static_cast<float>(kPi), 0.0f);

// The failure line for a reason that is no errno value (a refusal, a reason
// given by the netCDF library).
void reportFailure(const char* fileName, const std::string& reason) {
  std::fprintf(stderr, "FAILURE to write %s : %s\n", shownText(fileName).c_str(), reason.c_str());
}

// Why e cannot be exported, or "" when it can.
std::string refusal(const ToolboxExport& e) {
  if (e.count <= 0) return "no samples to export (count " + std::to_string(e.count) + ")";
  if (!std::isfinite(e.rate) || e.rate <= 0.0) {
    char text[64];
    std::snprintf(text, sizeof text, "sampling rate %g Hz is not a positive finite number", e.rate);
    return text;
  }
  const struct {
    const float* series;
    const char* what;
  } required[] = {{e.depth, "depth"}, {e.pitch, "pitch"}, {e.roll, "roll"},   {e.heading, "heading"},
                  {e.speed, "speed"}, {e.east, "east"},   {e.north, "north"}, {e.up, "up"}};
  for (const auto& r : required) {
    if (r.series == nullptr) return std::string("no ") + r.what + " series";
  }
  if ((e.latitude == nullptr) != (e.longitude == nullptr)) {
    return e.latitude == nullptr ? "longitude given without latitude" : "latitude given without longitude";
  }
  return "";
}

bool georeferenced(const ToolboxExport& e) { return e.latitude != nullptr && e.longitude != nullptr; }

// The toolbox's angles of sample i, radians; NaN where this program's value
// is not finite.
float toolboxPitch(const ToolboxExport& e, int i) {
  const float deg = e.pitch[i];
  // Positive nose up there, positive nose down here.
  return std::isfinite(deg) ? static_cast<float>(-static_cast<double>(deg) * kRadPerDeg) : kMissing;
}

float toolboxRoll(const ToolboxExport& e, int i) {
  const float deg = e.roll[i];
  // Both positive when the right (starboard) side goes down.
  return std::isfinite(deg) ? static_cast<float>(static_cast<double>(deg) * kRadPerDeg) : kMissing;
}

float toolboxHead(const ToolboxExport& e, int i) {
  const float deg = e.heading[i];
  if (!std::isfinite(deg)) return kMissing;
  // Clockwise from north either way; 0...360 degrees here, (-180, 180] there.
  double h = std::fmod(static_cast<double>(deg), 360.0);
  if (h > 180.0) h -= 360.0;
  else if (h <= -180.0) h += 360.0;
  const float rad = static_cast<float>(h * kRadPerDeg);
  return rad > kPiFloat ? kPiFloat : rad < -kPiFloat ? -kPiFloat : rad;
}

float finiteOrMissing(float v) { return std::isfinite(v) ? v : kMissing; }
double finiteOrMissing(double v) { return std::isfinite(v) ? v : kMissingDouble; }

// The series of one column, in the toolbox's units and signs.
enum Column { kDepth, kPitch, kRoll, kHead, kSpeed, kEast, kNorth, kUp, kFloatColumns };

float columnValue(const ToolboxExport& e, int column, int i) {
  switch (column) {
    case kDepth: return finiteOrMissing(e.depth[i]);
    case kPitch: return toolboxPitch(e, i);
    case kRoll: return toolboxRoll(e, i);
    case kHead: return toolboxHead(e, i);
    case kSpeed: return finiteOrMissing(e.speed[i]);
    case kEast: return finiteOrMissing(e.east[i]);
    case kNorth: return finiteOrMissing(e.north[i]);
    default: return finiteOrMissing(e.up[i]);
  }
}

// What the netCDF file says of each float series.
struct VariableText {
  const char* name;
  const char* unit;
  const char* frame;
  const char* axes;  // null: no axes attribute
  const char* longName;
  const char* description;
};

const VariableText kFloatVariables[kFloatColumns] = {
    {"P", "m", "animal", nullptr, "depth", "Depth of the animal below the surface, positive down."},
    {"pitch", "radians", "animal", nullptr, "pitch",
     "Pitch angle of the animal, positive nose up (the head above the tail)."},
    {"roll", "radians", "animal", nullptr, "roll",
     "Roll angle of the animal, positive when the right (starboard) side goes down."},
    {"head", "radians", "animal", nullptr, "heading",
     "Heading of the animal, clockwise from north (true north when a declination was applied), "
     "within -pi to pi."},
    {"speed", "m/s", "animal", nullptr, "speed", "Speed of the animal along its track."},
    {"track_east", "m", "local", "E", "track east", "Position of the track east of its origin."},
    {"track_north", "m", "local", "N", "track north", "Position of the track north of its origin."},
    {"track_up", "m", "local", "U", "track up",
     "Height of the track above the surface (minus the depth)."},
};

const VariableText kPositionVariables[2] = {
    {"latitude", "degrees", "global", nullptr, "latitude", "Latitude of the track, degrees north."},
    {"longitude", "degrees", "global", nullptr, "longitude", "Longitude of the track, degrees east."},
};

// "setting_<name>" with every character other than a letter, digit or '_'
// turned into '_': a valid netCDF name that the toolbox's MATLAB reader can
// also take as a field name.
std::string settingAttributeName(const std::string& name) {
  std::string out = "setting_";
  for (char c : name) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    out += plain ? c : '_';
  }
  return out;
}

// A netCDF file built in memory; aborted (its memory freed) unless closed.
class MemoryNetcdf {
 public:
  ~MemoryNetcdf() {
    if (open_) nc_abort(id_);
  }
  int create(const char* path, size_t initialSize) {
    const int status = nc_create_mem(path, NC_64BIT_OFFSET, initialSize, &id_);
    open_ = status == NC_NOERR;
    return status;
  }
  // Closes the file and hands over its bytes in memio (to be freed with free()).
  int close(NC_memio* memio) {
    open_ = false;
    return nc_close_memio(id_, memio);
  }
  int id() const { return id_; }

 private:
  int id_ = -1;
  bool open_ = false;
};

int putText(int nc, int var, const char* name, const std::string& text) {
  return nc_put_att_text(nc, var, name, text.size(), text.data());
}

// Defines one 1-D variable over dim with its attributes; the variable's id in *var.
int defineVariable(int nc, int dim, nc_type type, const VariableText& v, double rate, int* var) {
  int status = nc_def_var(nc, v.name, type, 1, &dim, var);
  if (status != NC_NOERR) return status;
  if (type == NC_FLOAT) {
    status = nc_put_att_float(nc, *var, _FillValue, NC_FLOAT, 1, &kMissing);
  } else {
    status = nc_put_att_double(nc, *var, _FillValue, NC_DOUBLE, 1, &kMissingDouble);
  }
  if (status == NC_NOERR) status = nc_put_att_double(nc, *var, "sampling_rate", NC_DOUBLE, 1, &rate);
  if (status == NC_NOERR) status = putText(nc, *var, "sampling_rate_unit", "Hz");
  if (status == NC_NOERR) status = putText(nc, *var, "unit", v.unit);
  if (status == NC_NOERR) status = putText(nc, *var, "frame", v.frame);
  if (status == NC_NOERR && v.axes != nullptr) status = putText(nc, *var, "axes", v.axes);
  if (status == NC_NOERR) status = putText(nc, *var, "long_name", v.longName);
  if (status == NC_NOERR) status = putText(nc, *var, "description", v.description);
  return status;
}

int putGlobals(int nc, const ToolboxExport& e) {
  const std::string notes[][2] = {
      {"tagon_time", e.tagOn},
      {"tagon_date", "unknown: the record gives the tag-on clock time (tagon_time) but no date"},
      {"source_record", e.source},
      {"creator", "Tavrix3D"},
      {"conventions_note",
       "Angles are in radians in the toolbox's conventions: pitch positive nose up, roll positive "
       "when the right (starboard) side goes down, heading clockwise from north within -pi to pi; "
       "track_east, track_north and track_up are metres from the track's origin, up positive."},
  };
  for (const auto& note : notes) {
    const int status = putText(nc, NC_GLOBAL, note[0].c_str(), note[1]);
    if (status != NC_NOERR) return status;
  }
  for (const auto& setting : e.settings) {
    const int status = putText(nc, NC_GLOBAL, settingAttributeName(setting.first).c_str(), setting.second);
    if (status != NC_NOERR) return status;
  }
  return NC_NOERR;
}

// Builds the whole netCDF file of e in memory; its bytes in *memio (freed by
// the caller with free()). A netCDF status other than NC_NOERR on failure.
int buildNetcdf(const char* fileName, const ToolboxExport& e, NC_memio* memio) {
  const bool positions = georeferenced(e);
  const size_t n = static_cast<size_t>(e.count);
  // The starting size of the memory file is also the least size it reports
  // when closed: bytes beyond the file's real end would be written as well
  // (never initialised). The data alone, without the header, is always less
  // than the whole file.
  const size_t dataBytes = n * (kFloatColumns * sizeof(float) + (positions ? 2 * sizeof(double) : 0));
  MemoryNetcdf file;
  int status = file.create(fileName, dataBytes);
  if (status != NC_NOERR) return status;
  const int nc = file.id();
  // Every value is written below: no need to fill the variables first.
  int oldFill = 0;
  status = nc_set_fill(nc, NC_NOFILL, &oldFill);
  int dim = -1;
  if (status == NC_NOERR) status = nc_def_dim(nc, "samples", n, &dim);
  int floatVars[kFloatColumns] = {};
  for (int c = 0; c < kFloatColumns && status == NC_NOERR; ++c) {
    status = defineVariable(nc, dim, NC_FLOAT, kFloatVariables[c], e.rate, &floatVars[c]);
  }
  int positionVars[2] = {-1, -1};
  for (int k = 0; k < 2 && positions && status == NC_NOERR; ++k) {
    status = defineVariable(nc, dim, NC_DOUBLE, kPositionVariables[k], e.rate, &positionVars[k]);
  }
  if (status == NC_NOERR) status = putGlobals(nc, e);
  if (status == NC_NOERR) status = nc_enddef(nc);

  std::vector<float> values(n);
  for (int c = 0; c < kFloatColumns && status == NC_NOERR; ++c) {
    for (int i = 0; i < e.count; ++i) values[static_cast<size_t>(i)] = columnValue(e, c, i);
    status = nc_put_var_float(nc, floatVars[c], values.data());
  }
  if (positions && status == NC_NOERR) {
    std::vector<double> degrees(n);
    const double* series[2] = {e.latitude, e.longitude};
    for (int k = 0; k < 2 && status == NC_NOERR; ++k) {
      for (int i = 0; i < e.count; ++i) degrees[static_cast<size_t>(i)] = finiteOrMissing(series[k][i]);
      status = nc_put_var_double(nc, positionVars[k], degrees.data());
    }
  }
  if (status != NC_NOERR) return status;  // the file aborts, its memory freed
  return file.close(memio);
}

void reportExported(const char* fileName, const ToolboxExport& e) {
  std::fprintf(stderr, "EXPORT %s : %d samples at %g Hz\n", shownText(fileName).c_str(), e.count, e.rate);
}

// Appends v with enough digits to give the same float back; nothing for a
// missing value.
void putCell(std::string& row, float v) {
  if (!std::isfinite(v)) return;
  char text[32];
  std::snprintf(text, sizeof text, "%.9g", static_cast<double>(v));
  row += text;
}

}  // namespace

bool writeToolboxNetcdf(const char* fileName, const ToolboxExport& e) {
  const std::string why = refusal(e);
  if (!why.empty()) {
    reportFailure(fileName, why);
    return false;
  }
  NC_memio memio;
  std::memset(&memio, 0, sizeof memio);
  const int status = buildNetcdf(fileName, e, &memio);
  if (status != NC_NOERR) {
    std::free(memio.memory);
    reportFailure(fileName, nc_strerror(status));
    return false;
  }
  bool written = false;
  {
    SafeFile out(fileName);
    out.write(memio.memory, memio.size);
    std::free(memio.memory);
    written = out.commit();
  }
  if (!written) return false;
  reportExported(fileName, e);
  return true;
}

bool writeToolboxCsv(const char* fileName, const ToolboxExport& e) {
  const std::string why = refusal(e);
  if (!why.empty()) {
    reportFailure(fileName, why);
    return false;
  }
  const bool positions = georeferenced(e);
  SafeFile out(fileName);
  FILE* f = out.stream();
  std::fputs("time_s,P_m,pitch_rad,roll_rad,head_rad,speed_m_s,east_m,north_m,up_m", f);
  std::fputs(positions ? ",latitude_deg,longitude_deg\n" : "\n", f);
  std::string row;
  char text[48];
  for (int i = 0; i < e.count; ++i) {
    row.clear();
    // s from the first sample; more digits than a float's, for long records.
    std::snprintf(text, sizeof text, "%.12g", i / e.rate);
    row += text;
    for (int c = 0; c < kFloatColumns; ++c) {
      row += ',';
      putCell(row, columnValue(e, c, i));
    }
    if (positions) {
      const double degrees[2] = {e.latitude[i], e.longitude[i]};
      for (double d : degrees) {
        row += ',';
        if (!std::isfinite(d)) continue;
        std::snprintf(text, sizeof text, "%.9f", d);  // about 0.1 mm
        row += text;
      }
    }
    row += '\n';
    std::fwrite(row.data(), 1, row.size(), f);
  }
  if (!out.commit()) return false;
  reportExported(fileName, e);
  return true;
}

/*
 * Builds the whole netCDF archive in memory and hands the bytes to SafeFile only after a clean
 * close, so a failed definition or write leaves no partial file. writeNetcdfRecord first defines
 * every dimension, variable and attribute, then leaves define mode, fills the sample buffers from
 * the simulator and writes them. Writer keeps the first library error while later calls still run.
 * A runs at the raw rate; M and P are taken every slowDivisor samples from the start lag on and
 * share one slow index.
 */
#include "NetcdfWriter.h"

#include <netcdf.h>
#include <netcdf_mem.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "SafeFile.h"
#include "TagSimulator.h"

namespace {

constexpr double kGravity = 9.81;             // m/s^2 per g
// Divisor that turns metres north into degrees of latitude; for longitude it is also multiplied by
// the cosine of the origin latitude.
constexpr double kMetresPerDegree = 111111.11;

// The component of a right-handed (right, forward, up) reading along the
// direction a letter names.
double along(const double v[3], char letter) {
  // Letters naming the same axis share a case, and their opposites negate it. Example: axes "FRU"
  // maps a reading (right 1, forward 2, up 3) to (2, 1, 3). Any other letter gives 0.
  switch (letter) {
    case 'F': case 'N': return v[1];
    case 'B': case 'S': return -v[1];
    case 'R': case 'E': return v[0];
    case 'L': case 'W': return -v[0];
    case 'U': return v[2];
    case 'D': return -v[2];
  }
  return 0.0;
}

struct Writer {
  int nc = -1;
  int status = NC_NOERR;
  void check(int s) {
    // Only the first failing status is kept, so one test after a run of calls reports the earliest
    // error.
    if (status == NC_NOERR && s != NC_NOERR) status = s;
  }
  void text(int var, const char* name, const std::string& value) {
    check(nc_put_att_text(nc, var, name, value.size(), value.c_str()));
  }
  void number(int var, const char* name, const std::vector<double>& values) {
    check(nc_put_att_double(nc, var, name, NC_DOUBLE, values.size(), values.data()));
  }
  // A variable of n samples of `axes` components, with its dimensions.
  int variable(const char* name, long n, int axes, bool axisFirst) {
    int dims[2];
    int var = -1;
    const std::string base = name;
    // With axisFirst the samples dimension goes second, giving (axis, sample); otherwise it goes
    // first. A one-component variable gets no axis dimension.
    check(nc_def_dim(nc, (base + "_samples").c_str(), static_cast<size_t>(n), &dims[axisFirst ? 1 : 0]));
    if (axes == 1) {
      check(nc_def_var(nc, name, NC_DOUBLE, 1, &dims[axisFirst ? 1 : 0], &var));
      return var;
    }
    check(nc_def_dim(nc, (base + "_axis").c_str(), static_cast<size_t>(axes), &dims[axisFirst ? 0 : 1]));
    check(nc_def_var(nc, name, NC_DOUBLE, 2, dims, &var));
    return var;
  }
  // Writes values (n samples x axes components, sample after sample).
  void put(int var, const std::vector<double>& v, long n, int axes, bool axisFirst) {
    // Buffers always hold sample after sample, which already matches (sample, axis) and
    // one-component layouts; only the axis-first layout needs a transpose.
    if (axes == 1 || !axisFirst) {
      check(nc_put_var_double(nc, var, v.data()));
      return;
    }
    // Example with n = 2 and axes = 3: x0 y0 z0 x1 y1 z1 becomes x0 x1 y0 y1 z0 z1, with component
    // c's run starting at c * n.
    std::vector<double> t(v.size());
    for (long i = 0; i < n; ++i)
      for (int c = 0; c < axes; ++c) t[static_cast<size_t>(c * n + i)] = v[static_cast<size_t>(i * axes + c)];
    check(nc_put_var_double(nc, var, t.data()));
  }
};

// The day is fixed, with only its order chosen by form; any form other than the two named ones
// gives the dash-separated, year-first order.
std::string dateText(const std::string& form, int h, int m, int s) {
  char buf[64];
  if (form == "dd/mm/yyyy")
    std::snprintf(buf, sizeof buf, "15/07/2020 %02d:%02d:%02d", h, m, s);
  else if (form == "yyyy/mm/dd")
    std::snprintf(buf, sizeof buf, "2020/07/15 %02d:%02d:%02d", h, m, s);
  else
    std::snprintf(buf, sizeof buf, "2020-07-15 %02d:%02d:%02d", h, m, s);
  return buf;
}

}  // namespace

bool writeNetcdfRecord(const TagSimulator& sim, const char* fileName,
                       const NetcdfRecordOptions& o) {
  const TagScenario& sc = sim.scenario();
  const double rate = sc.rawRate;
  // The cut is rounded to whole raw samples, and the file's sample i is raw sample cut + i.
  const long cut = std::lround(o.cutSeconds * rate);
  const long n = sim.rawCount() - cut;
  const int div = o.slowDivisor > 1 ? o.slowDivisor : 1;
  // M and P begin `lag` accelerometer samples after A.
  const long lag = std::lround(o.slowStartOffset * rate);
  // Slow samples are raw indices lag, lag + div, ... below n. Example: n = 100, lag = 10, div = 4
  // gives 89 / 4 + 1 = 23, the last at i = 98. A lag of n or more leaves none.
  const long nSlow = n - lag > 0 ? (n - lag - 1) / div + 1 : 0;
  if (n <= 0 || o.axes.size() != 3) {
    std::fprintf(stderr, "%s: nothing to write\n", fileName);
    return false;
  }
  Writer w;
  const int mode = o.netcdf4 ? NC_NETCDF4 : NC_CLOBBER;
  w.check(nc_create_mem(fileName, mode, 0, &w.nc));
  if (w.status != NC_NOERR) {
    std::fprintf(stderr, "%s: %s\n", fileName, nc_strerror(w.status));
    return false;
  }
  // What a gap holds: NaN, or the declared fill value.
  const bool filled = std::isfinite(o.fillValue);
  const double nan = filled ? o.fillValue : std::nan("");
  // Only the accelerometer values are scaled; a given unitText changes the unit attribute but not
  // the values.
  const double accUnit = o.metresPerSecond2 ? kGravity : 1.0;
  const std::string unitText = !o.unitText.empty() ? o.unitText : (o.metresPerSecond2 ? "m/s2" : "g");
  const std::string cropText = std::to_string(o.cutSeconds);
  // With cutByCrop the cut becomes every variable's start_offset; otherwise offsets start at zero
  // and the cut goes into udm_segment.
  const double startOffset = o.cutByCrop ? o.cutSeconds : 0.0;

  // A sensor's attributes, as the toolbox writes them.
  const auto attributes = [&](int var, const char* type, double r, const std::string& unit,
                              const std::string& axes, double extraOffset = 0.0,
                              const std::string& frame = std::string()) {
    w.text(var, "sampling", "regular");
    w.number(var, "sampling_rate", {r});
    w.text(var, "sampling_rate_unit", "Hz");
    w.text(var, "type", type);
    w.text(var, "unit", unit);
    w.text(var, "frame", frame.empty() ? o.frame : frame);
    w.text(var, "axes", axes);
    w.number(var, "start_offset", {startOffset + extraOffset});
    if (filled) w.number(var, "_FillValue", {o.fillValue});
    w.text(var, "start_offset_units", "second");
    if (o.cutByCrop) w.number(var, "crop", {o.cutSeconds, sim.rawCount() / rate});
  };
  int a = -1;
  if (o.withAccelerometer) {
    a = w.variable("A", n, 3, o.axisFirst);
    attributes(a, "acc", rate, unitText, o.axes);
  }
  int m = -1;
  if (o.withMagnetometer) {
    m = w.variable("M", nSlow, 3, o.axisFirst);
    // M and P run at rate / div and begin lag / rate seconds after A, which is added to their
    // start_offset.
    attributes(m, "mag", rate / div, "uT", o.axes, lag / rate, o.magFrame);
    if (!o.magHistory.empty()) w.text(m, "history", o.magHistory);
  }
  // P is defined in every case, so each file holds at least depth.
  const int p = w.variable("P", nSlow, 1, o.axisFirst);
  attributes(p, "press", rate / div, "m H2O", "D", lag / rate);

  // Positions at the surface, seconds from the start of the stretch.
  std::vector<double> pos;
  if (o.positionInterval > 0.0) {
    const double cosLat = std::cos(o.originLat * M_PI / 180.0);
    // Times count from the start of the stretch, while the truth is sampled at the matching raw
    // time, cut / rate later.
    for (double t = o.positionInterval; t < n / rate; t += o.positionInterval) {
      const TagSimulator::Truth tr = sim.truthAt(t + cut / rate);
      // Only fixes within 2 m of the surface are kept; z points up, so depth is -z.
      if (-tr.z > 2.0) continue;
      pos.push_back(std::round(t));
      pos.push_back(o.originLat + tr.y / kMetresPerDegree);
      pos.push_back(o.originLon + tr.x / (kMetresPerDegree * cosLat));
    }
    const long rows = static_cast<long>(pos.size() / 3);
    int dims[2], var = -1;
    // POS must be defined before nc_enddef; its values are written after the other data, found
    // again by name.
    w.check(nc_def_dim(w.nc, "POS_samples", static_cast<size_t>(rows > 0 ? rows : 0), &dims[0]));
    w.check(nc_def_dim(w.nc, "POS_axis", 3, &dims[1]));
    w.check(nc_def_var(w.nc, "POS", NC_DOUBLE, 2, dims, &var));
    w.text(var, "sampling", "irregular");
    w.text(var, "type", "pos");
    w.text(var, "column_name", "time,lat,long");
    w.text(var, "unit", "second,degrees,degrees");
  }

  w.text(NC_GLOBAL, "depid", "sim");
  w.text(NC_GLOBAL, "animal_species_common", o.species);
  w.text(NC_GLOBAL, "dephist_device_regset", o.regset);
  w.text(NC_GLOBAL, "dephist_device_datetime_start",
         dateText(o.dateForm, sc.tagOnHour, sc.tagOnMinute, sc.tagOnSecond));
  if (cut > 0 && !o.cutByCrop) {
    w.text(NC_GLOBAL, "udm_segment", cropText + "," + std::to_string(sim.rawCount() / rate));
    w.text(NC_GLOBAL, "udm_segment_unit", "seconds since tag start");
  }
  // Every dimension, variable and attribute must exist by now; after this only data can be
  // written.
  w.check(nc_enddef(w.nc));

  std::vector<double> va(static_cast<size_t>(n) * 3), vm(static_cast<size_t>(nSlow) * 3),
      vp(static_cast<size_t>(nSlow));
  for (long i = 0; i < n; ++i) {
    double ra[3], rm[3];
    sim.accel(static_cast<int>(cut + i), ra);
    sim.mag(static_cast<int>(cut + i), rm);
    for (int c = 0; c < 3; ++c) va[static_cast<size_t>(i * 3 + c)] = along(ra, o.axes[static_cast<size_t>(c)]) * accUnit;
    // Example with gapEvery = 6: A's x is a gap at i = 3, 9, 15 and so on.
    const bool gap = o.gapEvery > 0 && i % o.gapEvery == o.gapEvery / 2;
    if (gap) va[static_cast<size_t>(i * 3)] = nan;
    // Takes every div-th raw sample from lag on; the j < nSlow test keeps j inside vm and vp.
    if (i >= lag && (i - lag) % div == 0 && (i - lag) / div < nSlow) {
      const long j = (i - lag) / div;
      for (int c = 0; c < 3; ++c) vm[static_cast<size_t>(j * 3 + c)] = along(rm, o.axes[static_cast<size_t>(c)]);
      vp[static_cast<size_t>(j)] = sim.depth(static_cast<int>(cut + i));
      // With gapEvery = 6, M's y and P are gaps at slow index j = 2, 8, 14 and so on.
      if (o.gapEvery > 0 && j % o.gapEvery == o.gapEvery / 3) {
        vm[static_cast<size_t>(j * 3 + 1)] = nan;
        vp[static_cast<size_t>(j)] = nan;
      }
    }
  }
  if (a >= 0) w.put(a, va, n, 3, o.axisFirst);
  if (m >= 0) w.put(m, vm, nSlow, 3, o.axisFirst);
  w.put(p, vp, nSlow, 1, o.axisFirst);
  if (!pos.empty()) {
    int var = -1;
    w.check(nc_inq_varid(w.nc, "POS", &var));
    w.check(nc_put_var_double(w.nc, var, pos.data()));
  }
  NC_memio memio{};
  const int closed = nc_close_memio(w.nc, &memio);
  // The close status counts only when nothing failed before; the memory buffer is freed on both
  // paths.
  if (w.status == NC_NOERR) w.status = closed;
  if (w.status != NC_NOERR) {
    std::fprintf(stderr, "%s: %s\n", fileName, nc_strerror(w.status));
    std::free(memio.memory);
    return false;
  }
  SafeFile file(fileName);
  file.write(memio.memory, memio.size);
  std::free(memio.memory);
  return file.commit();
}

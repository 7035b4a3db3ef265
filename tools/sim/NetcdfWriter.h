// Writes a simulated tag record as a netCDF tag archive (the animal-tag
// toolbox's layout): variables A, M, P with sampling_rate, unit, frame, axes
// and start_offset, the deployment's start in global attributes, optionally
// a cut of the record (udm_segment or crop), positions (POS), NaN gaps, a
// magnetometer and depth at a lower rate.
#pragma once

#include <limits>
#include <string>

class TagSimulator;

struct NetcdfRecordOptions {
  std::string axes = "FRU";      // directions of the file's x, y, z (F/B, R/L, U/D, N/E/D)
  std::string frame = "tag";     // the frame attribute: "tag" or "animal"
  bool metresPerSecond2 = false; // accelerometer values in m/s^2 (9.81 per g), else g
  std::string unitText;          // the accelerometer's unit attribute; "" = the true unit
  bool axisFirst = true;         // dimensions (axis, sample); else (sample, axis)
  bool netcdf4 = false;          // netCDF-4 file, else classic
  double cutSeconds = 0.0;       // the file holds the record from this time on
  bool cutByCrop = false;        // state the cut as the variables' crop (and start_offset),
                                 // else as the global udm_segment
  double positionInterval = 0.0; // s between positions in POS; 0: no POS
  int gapEvery = 0;              // a NaN in A (x), M (y) and P every this many samples; 0: none
  // A finite value: every variable declares it as its _FillValue and the
  // gaps hold it instead of NaN (as toolboxes write missing readings).
  double fillValue = std::numeric_limits<double>::quiet_NaN();
  int slowDivisor = 1;           // M and P at the accelerometer's rate / this
  double slowStartOffset = 0.0;  // s (a whole number of accelerometer samples): M and P start
                                 // this much later than A, stated in their start_offset
  std::string dateForm = "yyyy-mm-dd";  // form of dephist_device_datetime_start
  std::string regset = "dd/mm/yyyy HH:MM:SS";  // what dephist_device_regset claims
  bool withMagnetometer = true;  // write M
  bool withAccelerometer = true; // write A (without it and M: a record of depth alone)
  std::string magFrame;          // M's frame attribute; "" = `frame`
  std::string magHistory;        // M's history attribute ("sens_struct": not calibrated); "" none
  std::string species = "Humpback whale";
  double originLat = 20.0, originLon = -156.0;  // degrees, the world origin of the positions
};

// Writes the record of sim into fileName (through the safe writer); false,
// with a line, when the file cannot be made.
bool writeNetcdfRecord(const TagSimulator& sim, const char* fileName,
                       const NetcdfRecordOptions& options);

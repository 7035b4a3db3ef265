// Computes the true motion of a simulated tagged animal and the sensor records
// its tag would make.
//
// Frames and units: world x east, y north, z up (m, z = -depth); body axes
// x starboard, y forward, z dorsal; tag axes right-handed, fixed on the body by
// the scenario's mount rotation. Angles in degrees (heading 0 north, pitch
// positive nose-down, roll positive starboard-down), speeds in m/s.
//
// Sensors, at the raw rate, in the right-handed tag frame:
// - accelerometer: specific force in g, (world up + kinematic acceleration / 9.8)
//   rotated into the tag frame, so a resting tag reads +1 g along its up axis;
// - magnetometer: the geomagnetic field vector, horizontal part towards magnetic
//   north (true azimuth = declination), dipping `inclination` degrees downwards,
//   with the scenario's per-axis scale and offset (an uncalibrated magnetometer);
// - depth in m (positive down) and temperature in degrees C.
//
// The reconstruction forms east = unit(A x M) with the component cross product,
// which names the east direction only when the components are those of a
// left-handed triad. Files therefore hold the right-handed readings with the y
// component negated (see TagWriter); `leftHanded` gives those triples.
#pragma once

#include "TagScenario.h"

#include <vector>

// Wraps an angle in degrees to (-180, 180].
double wrap180(double a);

class TagSimulator {
 public:
  // One instant of the true motion.
  struct Truth {
    double t = 0.0;                  // s after tag-on
    double x = 0.0, y = 0.0, z = 0.0;  // m, world position (z = -depth)
    double heading = 0.0;            // degrees true
    double pitch = 0.0;              // degrees nose-down
    double roll = 0.0;               // degrees starboard-down
    double speed = 0.0;              // m/s
    double forward[3] = {};          // unit body axes in the world frame
    double starboard[3] = {};
    double dorsal[3] = {};
  };

  TagSimulator() = default;
  explicit TagSimulator(const TagScenario& scenario) { run(scenario); }

  // Simulates the whole record; replaces any earlier result.
  void run(const TagScenario& scenario);

  const TagScenario& scenario() const { return scenario_; }
  int rawCount() const { return count_; }
  double rawRate() const { return scenario_.rawRate; }

  // Raw sensor values of sample i (right-handed tag frame).
  void accel(int i, double out[3]) const;   // g
  void mag(int i, double out[3]) const;     // field units
  double depth(int i) const;                // m, positive down
  double temperature(int i) const;          // degrees C
  // The accelerometer and magnetometer triples as the reconstruction needs
  // them: the right-handed values with y negated.
  void leftHanded(int i, double acc[3], double mag[3]) const;

  // The true state at raw sample i, or at any time (linear interpolation
  // between raw samples; the heading is interpolated across north).
  Truth truthAtSample(int i) const;
  Truth truthAt(double t) const;

  // Time of the centre of decimated sample j for a decimation factor k: the
  // Hamming window of output j spans raw samples jk .. jk + 2k - 1.
  double centreTime(int j, int k) const;
  // Number of decimated samples the loaders produce for factor k.
  int decimatedCount(int k) const;

  // Components, in the left-handed tag triad, of the world's magnetic east,
  // magnetic north and up directions for a body orientation (degrees). These
  // are what the loaders' east and north references and unit accelerometer
  // vector equal when the animal does not accelerate.
  void referenceVectors(double heading, double pitch, double roll, double east[3],
                        double north[3], double up[3]) const;

  // Body-to-world rotation of heading, pitch, roll (degrees): columns are the
  // starboard, forward and dorsal axes in world coordinates.
  static void bodyToWorld(double heading, double pitch, double roll, double r[3][3]);

  // Magnetic field vector in the world frame for the scenario.
  void fieldWorld(double out[3]) const;

 private:
  void toTag(const double r[3][3], const double world[3], double tag[3]) const;

  TagScenario scenario_;
  int count_ = 0;
  double mount_[3][3] = {};          // tag-to-body rotation (columns = tag axes in body)
  // Truth at the raw rate.
  std::vector<double> px_, py_, pz_;       // m
  std::vector<float> heading_, pitch_, roll_, speed_;  // degrees, m/s
  // Sensors at the raw rate, right-handed tag frame.
  std::vector<float> ax_, ay_, az_;        // g
  std::vector<float> mx_, my_, mz_;        // field units
  std::vector<float> depth_;               // m
};

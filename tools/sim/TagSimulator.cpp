/*
 * Turns a TagScenario into sampled truth and sensor readings in two passes over the samples. The
 * first pass steers: it blends segment values across turns, runs a dive state machine on a running
 * depth estimate and adds fluking, then stores heading, pitch, roll and speed for each sample. The
 * second pass integrates the velocity along the forward axis into positions and differentiates it
 * into specific force. It then rotates the specific force and the geomagnetic field from world
 * through body into tag axes, using the mount rotation. run must be called before any accessor,
 * because the accessors read the per-sample arrays that run fills.
 */
#include "TagSimulator.h"

#include "constants.h"

#include <algorithm>
#include <cmath>

namespace {

// Dividing the velocity difference by this gives accelerations in g.
constexpr double kGravity = 9.8;  // m/s^2 per g, as the loaders assume

// Values that ramp from one segment to the next.
struct Steering {
  double heading = 0.0, pitch = 0.0, roll = 0.0, speed = 0.0;  // degrees, m/s
  double flukeAmplitude = 0.0, flukeFrequency = 0.0, speedAmplitude = 0.0;
};

Steering steeringOf(const TagScenario::Segment& s) {
  Steering v;
  v.heading = s.heading;
  v.pitch = s.pitch;
  v.roll = s.roll;
  v.speed = s.speed;
  v.flukeAmplitude = s.flukeAmplitude;
  v.flukeFrequency = s.flukeFrequency;
  v.speedAmplitude = s.speedAmplitude;
  return v;
}

// Linear for every field except heading, which moves along the shorter arc. From 170 to -170 the
// heading reaches 180 at w = 0.5 instead of passing through 0.
Steering blend(const Steering& a, const Steering& b, double w) {
  Steering v;
  v.heading = wrap180(a.heading + w * wrap180(b.heading - a.heading));
  v.pitch = a.pitch + w * (b.pitch - a.pitch);
  v.roll = a.roll + w * (b.roll - a.roll);
  v.speed = a.speed + w * (b.speed - a.speed);
  v.flukeAmplitude = a.flukeAmplitude + w * (b.flukeAmplitude - a.flukeAmplitude);
  v.flukeFrequency = a.flukeFrequency + w * (b.flukeFrequency - a.flukeFrequency);
  v.speedAmplitude = a.speedAmplitude + w * (b.speedAmplitude - a.speedAmplitude);
  return v;
}

enum DivePhase { kIdle, kDescent, kBottom, kAscent };

// Depth (m) covered while the pitch eases from p (degrees) back to level at
// `rate` degrees/s, swimming at `speed` m/s: where to start levelling out.
double levelOffDistance(double speed, double p, double rate) {
  // Easing the pitch linearly to 0 takes |p|/rate s, and half of speed times sin|p| is taken as
  // the mean sink rate. Example: 1.5 m/s, 30 degrees and 4 degrees/s give 1.5 * 0.5 * 7.5 * 0.5,
  // about 2.81 m. A rate of 0 or less gives 0.
  double ap = std::fabs(p);
  if (rate <= 0.0) return 0.0;
  return speed * std::sin(ap * kRadPerDeg) * (ap / rate) * 0.5;
}

void forwardAxis(double heading, double pitch, double roll, double f[3]) {
  double r[3][3];
  TagSimulator::bodyToWorld(heading, pitch, roll, r);
  // Column 1 of R is the body's forward axis in world coordinates.
  f[0] = r[0][1];
  f[1] = r[1][1];
  f[2] = r[2][1];
}

}  // namespace

// The result lies in (-180, 180]. For example, -540 gives fmod -180, which becomes 180; 190
// becomes -170.
double wrap180(double a) {
  a = std::fmod(a, 360.0);
  if (a <= -180.0) a += 360.0;
  if (a > 180.0) a -= 360.0;
  return a;
}

void TagSimulator::bodyToWorld(double heading, double pitch, double roll, double r[3][3]) {
  // R = Rz(-heading) * Rx(-pitch) * Ry(roll), right-handed rotations about the
  // world axes; column 0 starboard, 1 forward, 2 dorsal.
  const double ch = std::cos(heading * kRadPerDeg), sh = std::sin(heading * kRadPerDeg);
  const double cp = std::cos(pitch * kRadPerDeg), sp = std::sin(pitch * kRadPerDeg);
  const double cr = std::cos(roll * kRadPerDeg), sr = std::sin(roll * kRadPerDeg);
  const double rz[3][3] = {{ch, sh, 0.0}, {-sh, ch, 0.0}, {0.0, 0.0, 1.0}};
  const double rx[3][3] = {{1.0, 0.0, 0.0}, {0.0, cp, sp}, {0.0, -sp, cp}};
  const double ry[3][3] = {{cr, 0.0, sr}, {0.0, 1.0, 0.0}, {-sr, 0.0, cr}};
  double zx[3][3];
  // Rz times Rx is formed first, then multiplied by Ry. Ry is therefore the rightmost factor, so
  // roll turns about the body's forward axis.
  for (int a = 0; a < 3; ++a)
    for (int b = 0; b < 3; ++b) {
      zx[a][b] = 0.0;
      for (int c = 0; c < 3; ++c) zx[a][b] += rz[a][c] * rx[c][b];
    }
  for (int a = 0; a < 3; ++a)
    for (int b = 0; b < 3; ++b) {
      r[a][b] = 0.0;
      for (int c = 0; c < 3; ++c) r[a][b] += zx[a][c] * ry[c][b];
    }
}

void TagSimulator::fieldWorld(double out[3]) const {
  const double d = scenario_.declination * kRadPerDeg;
  const double inc = scenario_.inclination * kRadPerDeg;
  const double b = scenario_.fieldStrength;
  // The horizontal part points to magnetic north, declination east of true north. z is negative,
  // so the field dips downward: inclination 60 and strength 0.5 give a horizontal part of 0.25 and
  // a vertical part of -0.433.
  out[0] = b * std::sin(d) * std::cos(inc);
  out[1] = b * std::cos(d) * std::cos(inc);
  out[2] = -b * std::sin(inc);
}

void TagSimulator::toTag(const double r[3][3], const double world[3], double tag[3]) const {
  // body = R^T world, tag = Q^T body.
  double body[3];
  for (int c = 0; c < 3; ++c) body[c] = r[0][c] * world[0] + r[1][c] * world[1] + r[2][c] * world[2];
  for (int c = 0; c < 3; ++c)
    tag[c] = mount_[0][c] * body[0] + mount_[1][c] * body[1] + mount_[2][c] * body[2];
}

void TagSimulator::run(const TagScenario& scenario) {
  scenario_ = scenario;
  // mount_ holds the tag's axes in body coordinates, built by the same rotation as the body in the
  // world; toTag relies on it.
  bodyToWorld(scenario.mountHeading, scenario.mountPitch, scenario.mountRoll, mount_);
  // A rate of 0 or less is treated as 1 Hz.
  const double fs = scenario.rawRate > 0.0 ? scenario.rawRate : 1.0;
  const double total = scenario.totalDuration();
  // Floored: 200 s at 50 Hz gives 10000 samples, the last one at 199.98 s.
  count_ = total > 0.0 ? static_cast<int>(std::floor(total * fs)) : 0;
  const size_t n = static_cast<size_t>(count_);
  // Every array is resized even when there are no samples, so nothing from an earlier run remains.
  px_.assign(n, 0.0); py_.assign(n, 0.0); pz_.assign(n, 0.0);
  heading_.assign(n, 0.0f); pitch_.assign(n, 0.0f); roll_.assign(n, 0.0f); speed_.assign(n, 0.0f);
  ax_.assign(n, 0.0f); ay_.assign(n, 0.0f); az_.assign(n, 0.0f);
  mx_.assign(n, 0.0f); my_.assign(n, 0.0f); mz_.assign(n, 0.0f);
  depth_.assign(n, 0.0f);
  if (n == 0) return;

  // ---- pass 1: steering, dives and fluking -> heading, pitch, roll, speed ----
  const TagScenario::Segment fallback;
  const std::vector<TagScenario::Segment>& segs = scenario.segments;
  size_t seg = 0;
  double segStart = 0.0;
  Steering from = steeringOf(segs.empty() ? fallback : segs[0]);
  Steering current = from;
  double phase = 0.0;                 // rad, fluking stroke phase
  int divePhase = kIdle;
  size_t dive = 0;
  double divePitch = 0.0;             // degrees, the dive's share of the pitch
  double diveTarget = 0.0;
  double bottomStart = 0.0;
  double lastSurfacing = -1e30;
  double estDepth = scenario.startDepth;  // m, Euler estimate steering the dives
  const double minSurfaceTime = 60.0;     // s between two dives
  const double pitchStep = scenario.maxPitchRate / fs;

  for (size_t i = 0; i < n; ++i) {
    const double t = static_cast<double>(i) / fs;
    // A while loop, so segments shorter than one sample are skipped. The last segment never ends
    // and holds past its duration. from takes the values actually reached, so a turn cut short by
    // a boundary ramps on from there.
    while (!segs.empty() && seg + 1 < segs.size() && t >= segStart + segs[seg].duration) {
      segStart += segs[seg].duration;
      ++seg;
      from = current;
    }
    const Steering target = steeringOf(segs.empty() ? fallback : segs[seg]);
    double w = 1.0;
    // The first segment is used as it stands. Later ones ease in with a raised cosine: w is 0.5
    // halfway through turnTime and 1 after it.
    if (seg > 0 && scenario.turnTime > 0.0) {
      double u = std::min(1.0, std::max(0.0, (t - segStart) / scenario.turnTime));
      w = 0.5 * (1.0 - std::cos(kPi * u));
    }
    current = seg > 0 ? blend(from, target, w) : target;

    // Dive controller.
    const double v = current.speed;
    // Dives run strictly in order. Each one starts at its start time, but no sooner than 60 s
    // after the last surfacing, so a late dive delays all later ones.
    switch (divePhase) {
      case kIdle:
        if (dive < scenario.dives.size() &&
            t >= std::max(scenario.dives[dive].start, lastSurfacing + minSurfaceTime)) {
          divePhase = kDescent;
          diveTarget = scenario.dives[dive].descentPitch;
        }
        break;
      case kDescent:
        // Levels out early by the depth that the easing of the pitch will still cover, so the
        // bottom lands near the requested depth.
        if (estDepth >= scenario.dives[dive].depth - levelOffDistance(v, divePitch, scenario.maxPitchRate)) {
          divePhase = kBottom;
          diveTarget = 0.0;
          bottomStart = t;
        }
        break;
      case kBottom:
        if (t - bottomStart >= scenario.dives[dive].bottomTime) {
          divePhase = kAscent;
          diveTarget = -scenario.dives[dive].ascentPitch;
        }
        break;
      case kAscent:
        // The ascent ends the same easing distance below surfaceDepth; only then can the next dive
        // start.
        if (estDepth <= scenario.surfaceDepth + levelOffDistance(v, divePitch, scenario.maxPitchRate)) {
          divePhase = kIdle;
          diveTarget = 0.0;
          lastSurfacing = t;
          ++dive;
        }
        break;
    }
    // Rate limit: maxPitchRate 4 at 50 Hz moves divePitch by at most 0.08 degrees per sample
    // toward the target.
    if (divePitch < diveTarget) divePitch = std::min(diveTarget, divePitch + pitchStep);
    if (divePitch > diveTarget) divePitch = std::max(diveTarget, divePitch - pitchStep);

    double pitch = current.pitch + divePitch + current.flukeAmplitude * std::sin(phase);
    pitch = std::max(-89.0, std::min(89.0, pitch));
    // Speed oscillates at twice the stroke rate and is never negative.
    const double speed = std::max(0.0, v + current.speedAmplitude * std::sin(2.0 * phase));
    heading_[i] = static_cast<float>(current.heading);
    pitch_[i] = static_cast<float>(pitch);
    roll_[i] = static_cast<float>(current.roll);
    speed_[i] = static_cast<float>(speed);
    // Euler step using the clamped pitch; a positive (nose-down) pitch deepens. This estimate only
    // steers the dives, and the stored depth comes from pass 2.
    estDepth += speed * std::sin(pitch * kRadPerDeg) / fs;
    // The phase advances by the current stroke frequency, so ramps in frequency change the stroke
    // without jumps.
    phase = std::fmod(phase + 2.0 * kPi * current.flukeFrequency / fs, 2.0 * kPi);
  }

  // ---- pass 2: positions, kinematic acceleration and sensor readings ----
  auto velocity = [&](size_t i, double vel[3]) {
    double f[3];
    forwardAxis(heading_[i], pitch_[i], roll_[i], f);
    for (int c = 0; c < 3; ++c) vel[c] = speed_[i] * f[c];
  };
  double field[3];
  fieldWorld(field);
  double vPrev[3], vCur[3], vNext[3];
  velocity(0, vCur);
  // At sample 0, vPrev equals vCur, so the difference there is one-sided over one step.
  for (int c = 0; c < 3; ++c) vPrev[c] = vCur[c];
  // Positions start at the origin, at startDepth.
  double pos[3] = {0.0, 0.0, -scenario.startDepth};
  for (size_t i = 0; i < n; ++i) {
    if (i + 1 < n) {
      velocity(i + 1, vNext);
    } else {
      // At the last sample, vNext repeats vCur, again giving a one-sided difference.
      for (int c = 0; c < 3; ++c) vNext[c] = vCur[c];
    }
    px_[i] = pos[0];
    py_[i] = pos[1];
    pz_[i] = pos[2];
    depth_[i] = static_cast<float>(-pos[2]);
    // Central difference of the velocity (one-sided at the ends), m/s^2.
    const double span = (i == 0 || i + 1 == n) ? 1.0 : 2.0;
    double specificForce[3];
    for (int c = 0; c < 3; ++c) specificForce[c] = (vNext[c] - vPrev[c]) * fs / span / kGravity;
    specificForce[2] += 1.0;  // specific force of a resting animal: 1 g up
    double r[3][3];
    bodyToWorld(heading_[i], pitch_[i], roll_[i], r);
    double a[3], m[3];
    toTag(r, specificForce, a);
    toTag(r, field, m);
    // Scale and offset are applied in tag axes after the rotation, so the offset stays the same
    // whatever the orientation.
    for (int c = 0; c < 3; ++c) m[c] = scenario.magScale[c] * m[c] + scenario.magOffset[c];
    ax_[i] = static_cast<float>(a[0]); ay_[i] = static_cast<float>(a[1]); az_[i] = static_cast<float>(a[2]);
    mx_[i] = static_cast<float>(m[0]); my_[i] = static_cast<float>(m[1]); mz_[i] = static_cast<float>(m[2]);
    // Trapezoid step to the next sample.
    for (int c = 0; c < 3; ++c) pos[c] += 0.5 * (vCur[c] + vNext[c]) / fs;
    for (int c = 0; c < 3; ++c) {
      vPrev[c] = vCur[c];
      vCur[c] = vNext[c];
    }
  }
}

// Readings are stored as float, so they come back with float precision.
void TagSimulator::accel(int i, double out[3]) const {
  out[0] = ax_[i]; out[1] = ay_[i]; out[2] = az_[i];
}

void TagSimulator::mag(int i, double out[3]) const {
  out[0] = mx_[i]; out[1] = my_[i]; out[2] = mz_[i];
}

double TagSimulator::depth(int i) const { return depth_[i]; }

// Linear in depth: 12 degrees C with -0.02 degrees C/m gives 11 degrees C at 50 m.
double TagSimulator::temperature(int i) const {
  return scenario_.surfaceTemperature + scenario_.temperatureGradient * depth_[i];
}

// Negating y turns the right-handed tag axes into a left-handed set.
void TagSimulator::leftHanded(int i, double acc[3], double magOut[3]) const {
  accel(i, acc);
  mag(i, magOut);
  acc[1] = -acc[1];
  magOut[1] = -magOut[1];
}

TagSimulator::Truth TagSimulator::truthAtSample(int i) const {
  Truth tr;
  if (count_ <= 0) return tr;
  // An index out of range is clamped to the first or last sample. With no samples, a default Truth
  // is returned.
  i = std::max(0, std::min(count_ - 1, i));
  tr.t = i / rawRate();
  tr.x = px_[i]; tr.y = py_[i]; tr.z = pz_[i];
  tr.heading = heading_[i]; tr.pitch = pitch_[i]; tr.roll = roll_[i]; tr.speed = speed_[i];
  double r[3][3];
  bodyToWorld(tr.heading, tr.pitch, tr.roll, r);
  for (int c = 0; c < 3; ++c) {
    tr.starboard[c] = r[c][0];
    tr.forward[c] = r[c][1];
    tr.dorsal[c] = r[c][2];
  }
  return tr;
}

TagSimulator::Truth TagSimulator::truthAt(double t) const {
  if (count_ <= 0) return Truth();
  double s = t * rawRate();
  if (s <= 0.0) return truthAtSample(0);
  // Beyond either end, the end sample is returned, carrying its own time instead of t.
  if (s >= count_ - 1) return truthAtSample(count_ - 1);
  // Example: t = 1.01 s at 50 Hz gives s = 50.5, so samples 50 and 51 are blended at w = 0.5, with
  // heading along the shorter arc.
  const int i = static_cast<int>(s);
  const double w = s - i;
  Truth a = truthAtSample(i);
  const Truth b = truthAtSample(i + 1);
  Truth tr;
  tr.t = t;
  tr.x = a.x + w * (b.x - a.x);
  tr.y = a.y + w * (b.y - a.y);
  tr.z = a.z + w * (b.z - a.z);
  tr.heading = wrap180(a.heading + w * wrap180(b.heading - a.heading));
  tr.pitch = a.pitch + w * (b.pitch - a.pitch);
  tr.roll = a.roll + w * (b.roll - a.roll);
  tr.speed = a.speed + w * (b.speed - a.speed);
  double r[3][3];
  bodyToWorld(tr.heading, tr.pitch, tr.roll, r);
  for (int c = 0; c < 3; ++c) {
    tr.starboard[c] = r[c][0];
    tr.forward[c] = r[c][1];
    tr.dorsal[c] = r[c][2];
  }
  return tr;
}

double TagSimulator::centreTime(int j, int k) const {
  // For block j of k samples: k = 10 at 50 Hz with j = 0 gives 9.5 / 50 = 0.19 s.
  return (static_cast<double>(j) * k + k - 0.5) / rawRate();
}

int TagSimulator::decimatedCount(int k) const {
  if (k <= 0) return 0;
  // One block fewer than count_/k and never negative: 10000 samples with k = 10 give 999.
  return std::max(0, count_ / k - 1);
}

void TagSimulator::referenceVectors(double heading, double pitch, double roll, double east[3],
                                    double north[3], double up[3]) const {
  const double d = scenario_.declination * kRadPerDeg;
  // Magnetic east and north are the true axes turned by the declination; magNorth is the
  // horizontal direction of fieldWorld's field.
  const double magEast[3] = {std::cos(d), -std::sin(d), 0.0};
  const double magNorth[3] = {std::sin(d), std::cos(d), 0.0};
  const double worldUp[3] = {0.0, 0.0, 1.0};
  double r[3][3];
  bodyToWorld(heading, pitch, roll, r);
  toTag(r, magEast, east);
  toTag(r, magNorth, north);
  toTag(r, worldUp, up);
  // y is negated as in leftHanded, so these vectors match the left-handed readings.
  east[1] = -east[1];
  north[1] = -north[1];
  up[1] = -up[1];
}

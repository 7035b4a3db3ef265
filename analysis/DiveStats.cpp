// Per-dive statistics written to "divestats.txt".
#include "DiveStats.h"

#include <cmath>
#include <cstring>
#include <iostream>

#include "SafeFile.h"

namespace {

constexpr float kMinDiveSeconds = 5.0f; // s; shorter dives are passed over
constexpr float kSplitZ = -13.0f;       // m; descent/ascent limit of deep dives
constexpr float kAngleStepCap = 20.0f;  // degrees; larger changes count as ...
constexpr float kAngleStepCount = 5.0f; // ... this many degrees

}  // namespace

DiveStatsLog::~DiveStatsLog() {
  close();
}

void DiveStatsLog::reopen() {
  close();
  stream_ = openCheckedStream("divestats.txt");  // null, after a report, when it cannot be created
}

void DiveStatsLog::close() {
  if (stream_ != nullptr) {
    std::fclose(stream_);
    stream_ = nullptr;
  }
}

void DiveStats::writeBins(const int* counts, int bins, int n) {
  FILE* out = log_.stream();
  if (out == nullptr) return;
  for (int b = 0; b < bins; b++)
    std::fprintf(out, "\t%5.2f", n > 0 ? 100.0f * counts[b] / n : 0.0f);
}

DiveStats::DiveStats(DiveStatsLog& log, const char* name, float* xs, float* ys, float* zs,
                     float* headings, float* pitches, float* rolls, int count, int smoothFactor)
    : log_(log) {
  if (name != nullptr) std::strncpy(dataName, name, 9);
  dataName[9] = '\0';
  std::cerr << "SMOOTH " << smoothFactor << "\n";
  x = xs;
  y = ys;
  z = zs;
  heading = headings;
  pitch = pitches;
  roll = rolls;
  sampleCount = count > 0 ? count : 0;
  smooth = smoothFactor;
  secPerSample = smoothFactor * 0.2f;
  startHours = 0.0f;
  analysisCount = 0;
  std::cerr << "SMFAC " << smoothFactor << " \n";
  log_.reopen();
}

DiveStats::DiveStats(DiveStatsLog& log, float* headings, float* pitches, float* rolls,
                     int smoothFactor)
    : log_(log) {
  log_.reopen();
  heading = headings;
  pitch = pitches;
  roll = rolls;
  secPerSample = smoothFactor * 0.2f;
}

void DiveStats::Analyze(int start, int end, const char* label) {
  analysisCount += 1;
  std::cerr << "ANALYZE \n";
  for (int i = 0;; i++) {
    std::cerr << "DIVE " << i << " ";
    int s = 0;
    int e = 0;
    const bool found = findNextDive(label, start, end, s, e);
    if (found) {
      start = e + 1;
      float maxDepth = 0.0f;
      durationDepth(s, e, maxDepth);
      timeAtDepth(s, e, maxDepth);
      descentAscent(s, e, maxDepth);
      angleRateStats(s, e);
      rollBins(s, e);
      pitchBins(s, e);
      headRateBins(s, e);
    }
    if (log_.isOpen()) std::fputc('\n', log_.stream());
    if (!found) break;
  }
}

bool DiveStats::findNextDive(const char* label, int from, int limit, int& start, int& end) {
  if (z == nullptr) return false;
  int i = from < 0 ? 0 : from;
  for (;;) {
    const DiveRun run = rule.next(z, i, sampleCount);
    if (!run.found() || run.first > limit) return false;
    if (run.underWay) return false;  // the series ends inside the dive
    const int s = run.first;
    const int e = run.last;
    i = e + 1;
    // Too short: search on from the sample after it.
    if (!rule.longEnough(s - 1, e + 1, secPerSample)) continue;
    if ((e - s) * secPerSample < kMinDiveSeconds) continue;

    const float startH = startHours + s * secPerSample / 3600.0f;
    const float endH = startHours + e * secPerSample / 3600.0f;
    std::cerr << "Start End " << startH << " " << endH << ": ";
    if (log_.isOpen())
      std::fprintf(log_.stream(), "%s\t%s\t%d\t%8.5f\t%6.1f", dataName,
                   label != nullptr ? label : "", analysisCount, startH, (e - s) * secPerSample);
    start = s;
    end = e;
    return true;
  }
}

void DiveStats::durationDepth(int s, int e, float& maxDepth) {
  std::cerr << "Dur Dep " << (e - s) * secPerSample << " ";
  maxDepth = 10.0f;
  float sum = 0.0f;
  for (int i = s; i <= e; i++) {
    if (z[i] < maxDepth) {
      maxDepth = z[i];
      deepestIndex = i;
    }
    sum += z[i];
  }
  const int n = e - s + 1;
  const float mean = n > 0 ? sum / n : 0.0f;
  std::cerr << maxDepth << " " << mean << "\n";
  if (log_.isOpen()) std::fprintf(log_.stream(), "\t%6.2f\t%6.2f", maxDepth, mean);
}

void DiveStats::timeAtDepth(int s, int e, float maxDepth) {
  int deep = 0;
  for (int i = s; i <= e; i++)
    if (z[i] < 0.9f * maxDepth) deep++;
  const int n = e - s + 1;
  const float percent = n > 0 ? 100.0f * deep / n : 0.0f;
  if (log_.isOpen()) std::fprintf(log_.stream(), "\t%6.1f", percent);
  std::cerr << "DEPTH Percent " << percent << "\n";
}

void DiveStats::descentAscent(int s, int e, float maxDepth) {
  std::cerr << "Descent Ascent \n";
  float descSum = 0.0f, ascSum = 0.0f;            // m, summed depth steps
  float descPitch = 0.0f, ascPitch = 0.0f;        // degrees, summed pitch
  float m = 0.0f, r = 0.0f;                       // m per step: smallest descent, largest ascent step
  float o = 0.0f, t = 0.0f;                       // degrees: largest descent, smallest ascent pitch
  int u = 0, w = 0;                               // descent and ascent steps

  auto descentStep = [&](int i) {  // step from sample i to i + 1
    const float dz = z[i + 1] - z[i];
    descSum += dz;
    u++;
    if (dz < m) m = dz;
    descPitch += pitch[i];
    if (pitch[i] > o) o = pitch[i];
  };
  auto ascentStep = [&](int j) {   // step from sample j - 1 to j
    const float dz = z[j] - z[j - 1];
    ascSum += dz;
    w++;
    if (dz > r) r = dz;
    ascPitch += pitch[j];
    if (pitch[j] < t) t = pitch[j];
  };

  if (maxDepth > kSplitZ) {
    // Shallow dive: split at the deepest sample (kept inside s ... e).
    int d = deepestIndex;
    if (d < s) d = s;
    if (d > e) d = e;
    for (int i = s; i < d; i++) descentStep(i);
    for (int j = e; j > d; j--) ascentStep(j);
  } else {
    // Deep dive: down to the first sample at 13 m or deeper, and back up from
    // the end to the last such sample.
    for (int i = s; i < e; i++) {
      descentStep(i);
      if (z[i + 1] <= kSplitZ) break;
    }
    for (int j = e; j > s; j--) {
      ascentStep(j);
      if (z[j - 1] <= kSplitZ) break;
    }
  }

  // A side without steps (deepest sample first or last) gets rates and mean
  // pitch 0.
  const float descRate = u > 0 ? descSum / (u * secPerSample) : 0.0f;  // m/s, negative
  const float ascRate = w > 0 ? ascSum / (w * secPerSample) : 0.0f;    // m/s
  const float descMeanPitch = u > 0 ? descPitch / u : 0.0f;
  const float ascMeanPitch = w > 0 ? ascPitch / w : 0.0f;
  m /= secPerSample;
  r /= secPerSample;

  std::cerr << "MAX D A  " << m << " " << r << "\n";
  std::cerr << "Rt DESC ASC " << descRate << " " << ascRate << "\n";
  std::cerr << "Pitch DE AS " << descMeanPitch << " " << ascMeanPitch << "\n";
  if (FILE* out = log_.stream()) {
    std::fprintf(out, "\t%6.2f\t%6.2f", descRate, m);
    std::fprintf(out, "\t%6.2f\t%6.2f", ascRate, r);
    std::fprintf(out, "\t%6.2f\t%6.2f", descMeanPitch, o);
    std::fprintf(out, "\t%6.2f\t%6.2f", ascMeanPitch, t);
  }
}

void DiveStats::angleRateStats(int s, int e) {
  std::cerr << "ANGLE RATE\n";
  std::cerr << "Start end : " << s << " " << e << "\n";
  auto change = [](float a, float b) {
    const float d = std::fabs(b - a);
    return d > kAngleStepCap ? kAngleStepCount : d;
  };
  float az = 0.0f, el = 0.0f, rl = 0.0f;  // degrees, summed changes
  for (int i = s; i < e; i++) {
    az += change(heading[i], heading[i + 1]);
    el += change(pitch[i], pitch[i + 1]);
    rl += change(roll[i], roll[i + 1]);
  }
  // An empty or reversed range has no changes: its means are 0.
  const int steps = e - s;
  const float n = steps > 0 ? static_cast<float>(steps) : 1.0f;  // the sums are 0 then
  std::cerr << "ANGLE RATE\n";
  std::cerr << "AZ EL RL " << az / n << " " << el / n << " " << rl / n << "\n";
}

void DiveStats::rollBins(int s, int e) {
  int counts[6] = {};
  for (int i = s; i <= e; i++) {
    const float a = std::fabs(roll[i]) / 30.0f;
    if (!(a < 11.0f)) continue;  // beyond 330 degrees or not a number: no bin
    int b = static_cast<int>(a);
    if (b > 5) b = 10 - b;  // 180 ... 330 folds back (180 degrees is bin 4)
    if (b >= 0 && b < 6) counts[b]++;
  }
  writeBins(counts, 6, e - s + 1);
}

void DiveStats::pitchBins(int s, int e) {
  int counts[6] = {};
  for (int i = s; i <= e; i++) {
    const float a = (pitch[i] + 90.0f) / 30.0f;
    if (!(a > -1.0f && a < 7.0f)) continue;  // far outside -90 ... 90 or not a number
    int b = static_cast<int>(a);              // truncated toward zero
    if (b == 6 && pitch[i] <= 90.0f) b = 5;   // exactly 90 degrees: top bin
    if (b >= 0 && b < 6) counts[b]++;
  }
  writeBins(counts, 6, e - s + 1);
}

void DiveStats::headRateBins(int s, int e) {
  int counts[8] = {};
  for (int i = s; i <= e; i++) {
    if (sampleCount > 0 && i + 1 >= sampleCount) break;  // no later sample to compare
    const float rate = std::fabs(heading[i + 1] - heading[i]) / secPerSample;  // deg/s
    if (rate != rate) continue;  // not a number
    const int b = rate >= 35.0f ? 7 : static_cast<int>(rate / 5.0f);
    counts[b]++;
  }
  const int n = e - s + 1;
  std::cerr << "HeadRate\n";
  for (int b = 0; b < 8; b++) std::cerr << (n > 0 ? static_cast<float>(counts[b]) / n : 0.0f) << " ";
  std::cerr << "\n";
  writeBins(counts, 8, n);
}

void DiveStats::closef() {
  log_.close();
}

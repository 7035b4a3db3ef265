// Feature series reduced by 6 and the search for stretches like a template.
#include <gtest/gtest.h>

#include <vector>

#include "constants.h"
#include "featureMatch.h"

namespace {

// Three series of n samples: level 0, angle 0 (radians), inclination 0.
struct Series {
  std::vector<float> level, angle, incl;
  explicit Series(int n) : level(n, 0.0f), angle(n, 0.0f), incl(n, 0.0f) {}
  // A stretch of input samples [from, from + 60) at level -50 with angle a.
  void bump(int from, float a) {
    for (int i = from; i < from + 60; i++) {
      level[i] = -50.0f;
      angle[i] = a;
      incl[i] = 45.0f;
    }
  }
  featureMatch* make() {
    return new featureMatch(static_cast<int>(level.size()), 5.0f, level.data(), angle.data(),
                            incl.data());
  }
};

}  // namespace

TEST(FeatureMatch, ShortInputHasNoFeatureSeries) {
  for (int n : {0, 5, 11}) {
    Series s(n < 1 ? 1 : n);
    featureMatch fm(n, 5.0f, s.level.data(), s.angle.data(), s.incl.data());
    EXPECT_LE(fm.reducedCount, 0) << n;
    EXPECT_EQ(fm.levelSeries, nullptr) << n;
    EXPECT_EQ(fm.sinSeries, nullptr) << n;
    EXPECT_EQ(fm.getMatches(0, 60), 0) << n;
  }
  Series s(12);
  featureMatch fm(12, 5.0f, s.level.data(), s.angle.data(), s.incl.data());
  EXPECT_EQ(fm.reducedCount, 1);
  EXPECT_EQ(fm.inputCount, 12);
  EXPECT_EQ(fm.reduction, 6);
}

// Constant inputs reduce to themselves; the inclination is divided by 180 and
// the angle is taken in radians as it is.
TEST(FeatureMatch, FeatureSeries) {
  const int n = 60;
  std::vector<float> level(n, -7.0f), angle(n, kPi / 2.0f), incl(n, 90.0f);
  featureMatch fm(n, 2.0f, level.data(), angle.data(), incl.data());
  EXPECT_EQ(fm.reducedCount, 9);
  EXPECT_FLOAT_EQ(fm.reducedStep, 3.0f);
  for (int j = 0; j < fm.reducedCount; j++) {
    EXPECT_NEAR(fm.levelSeries[j], -7.0f, 1e-4f) << j;
    EXPECT_NEAR(fm.inclinationSeries[j], 0.5f, 1e-6f) << j;
    EXPECT_NEAR(fm.cosSeries[j], 0.0f, 1e-5f) << j;
    EXPECT_NEAR(fm.sinSeries[j], 1.0f, 1e-5f) << j;
  }
}

// Four bumps; the template is the first. The second and fourth are the same
// shape and match; the third has the opposite direction (angle pi) and does
// not.
TEST(FeatureMatch, FindsTheStretchesLikeTheTemplate) {
  Series s(900);
  s.bump(60, 0.0f);
  s.bump(300, 0.0f);
  s.bump(420, kPi);
  s.bump(600, 0.0f);
  featureMatch* fm = s.make();
  ASSERT_EQ(fm->reducedCount, 149);

  int pos[8] = {};
  ASSERT_EQ(fm->getMatches(60, 120, pos, 8), 3);  // template: reduced 10 ... 19
  EXPECT_EQ(pos[0], 10);
  EXPECT_EQ(pos[1], 50);
  EXPECT_EQ(pos[2], 100);

  int two[2] = {-1, -1};
  EXPECT_EQ(fm->getMatches(60, 120, two, 2), 3);  // only two positions stored
  EXPECT_EQ(two[0], 10);
  EXPECT_EQ(two[1], 50);
  EXPECT_EQ(fm->getMatches(60, 120), 3);  // count only
  delete fm;
}

// Empty templates, templates outside the feature series and series too short
// for the scan find nothing.
TEST(FeatureMatch, TemplatesThatFindNothing) {
  Series s(900);
  s.bump(60, 0.0f);
  s.bump(300, 0.0f);
  featureMatch* fm = s.make();
  struct Case {
    int from, to;
  };
  for (const Case& c : std::vector<Case>{{60, 65},      // both in reduced sample 10
                                         {120, 60},     // reversed
                                         {-60, 60},     // before the series
                                         {840, 960},    // past its end (149 reduced samples)
                                         {0, 6 * 80}})  // 80 positions: 149 - 160 < 0
    EXPECT_EQ(fm->getMatches(c.from, c.to), 0) << c.from << " " << c.to;
  delete fm;
}

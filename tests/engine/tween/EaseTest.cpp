#include "engine/tween/Ease.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

using namespace engine;

namespace {

constexpr double kPi = 3.14159265358979323846;

// Reference curves written from their definitions, in double precision.
double Bounce(double t) {
  if (t < 1 / 2.75) return 7.5625 * t * t;
  if (t < 2 / 2.75) return 7.5625 * (t - 1.5 / 2.75) * (t - 1.5 / 2.75) + 0.75;
  if (t < 2.5 / 2.75) return 7.5625 * (t - 2.25 / 2.75) * (t - 2.25 / 2.75) + 0.9375;
  return 7.5625 * (t - 2.625 / 2.75) * (t - 2.625 / 2.75) + 0.984375;
}
double Flashed(double c, double t) { return c + (1 - c) * (1 - std::cos(6 * kPi * t)) / 2; }
double QuadInOut(double t) { return t < 0.5 ? 2 * t * t : 1 - 2 * (1 - t) * (1 - t); }

struct Curve {
  int code;
  const char* name;
  std::function<double(double)> f;
};

const Curve kCurves[] = {
    {0, "Unset_is_OutQuad", [](double t) { return 1 - (1 - t) * (1 - t); }},
    {1, "Linear", [](double t) { return t; }},
    {2, "InSine", [](double t) { return 1 - std::cos(t * kPi / 2); }},
    {3, "OutSine", [](double t) { return std::sin(t * kPi / 2); }},
    {4, "InOutSine", [](double t) { return 0.5 * (1 - std::cos(kPi * t)); }},
    {5, "InQuad", [](double t) { return t * t; }},
    {6, "OutQuad", [](double t) { return t * (2 - t); }},
    {7, "InOutQuad", QuadInOut},
    {8, "InCubic", [](double t) { return t * t * t; }},
    {9, "OutCubic", [](double t) { return 1 + (t - 1) * (t - 1) * (t - 1); }},
    {10, "InOutCubic", [](double t) { return t < 0.5 ? 4 * t * t * t : 1 + 4 * (t - 1) * (t - 1) * (t - 1); }},
    {11, "InQuart", [](double t) { return t * t * t * t; }},
    {12, "OutQuart", [](double t) { return 1 - std::pow(1 - t, 4); }},
    {13, "InOutQuart", [](double t) { return t < 0.5 ? 8 * std::pow(t, 4) : 1 - 8 * std::pow(1 - t, 4); }},
    {14, "InQuint", [](double t) { return std::pow(t, 5); }},
    {15, "OutQuint", [](double t) { return 1 + std::pow(t - 1, 5); }},
    {16, "InOutQuint", [](double t) { return t < 0.5 ? 16 * std::pow(t, 5) : 1 + 16 * std::pow(t - 1, 5); }},
    {17, "InExpo", [](double t) { return t == 0 ? 0 : std::pow(2, 10 * (t - 1)); }},
    {18, "OutExpo", [](double t) { return t == 1 ? 1 : 1 - std::pow(2, -10 * t); }},
    {19, "InOutExpo",
     [](double t) {
       if (t == 0 || t == 1) return t;
       return t < 0.5 ? 0.5 * std::pow(2, 20 * t - 10) : 1 - 0.5 * std::pow(2, 10 - 20 * t);
     }},
    {20, "InCirc", [](double t) { return 1 - std::sqrt(1 - t * t); }},
    {21, "OutCirc", [](double t) { return std::sqrt(t * (2 - t)); }},
    {22, "InOutCirc",
     [](double t) {
       return t < 0.5 ? 0.5 * (1 - std::sqrt(1 - 4 * t * t)) : 0.5 * (1 + std::sqrt(1 - 4 * (1 - t) * (1 - t)));
     }},
    {23, "InElastic",
     [](double t) {
       if (t == 0 || t == 1) return t;
       return -std::pow(2, 10 * (t - 1)) * std::sin((t - 1 - 0.075) * 2 * kPi / 0.3);
     }},
    {24, "OutElastic",
     [](double t) {
       if (t == 0 || t == 1) return t;
       return std::pow(2, -10 * t) * std::sin((t - 0.075) * 2 * kPi / 0.3) + 1;
     }},
    {25, "InOutElastic",
     [](double t) {
       if (t == 0 || t == 1) return t;
       double u = 2 * t - 1, s = 0.1125;
       if (u < 0) return -0.5 * std::pow(2, 10 * u) * std::sin((u - s) * 2 * kPi / 0.45);
       return 0.5 * std::pow(2, -10 * u) * std::sin((u - s) * 2 * kPi / 0.45) + 1;
     }},
    {26, "InBack", [](double t) { return t * t * (2.70158 * t - 1.70158); }},
    {27, "OutBack", [](double t) { return 1 + (t - 1) * (t - 1) * (2.70158 * (t - 1) + 1.70158); }},
    {28, "InOutBack",
     [](double t) {
       double s = 1.70158 * 1.525;
       return t < 0.5 ? 2 * t * t * ((s + 1) * 2 * t - s)
                      : 0.5 * ((2 * t - 2) * (2 * t - 2) * ((s + 1) * (2 * t - 2) + s) + 2);
     }},
    {29, "InBounce", [](double t) { return 1 - Bounce(1 - t); }},
    {30, "OutBounce", Bounce},
    {31, "InOutBounce",
     [](double t) { return t < 0.5 ? 0.5 * (1 - Bounce(1 - 2 * t)) : 0.5 * (1 + Bounce(2 * t - 1)); }},
    {32, "Flash", [](double t) { return Flashed(t, t); }},
    {33, "InFlash", [](double t) { return Flashed(t * t, t); }},
    {34, "OutFlash", [](double t) { return Flashed(t * (2 - t), t); }},
    {35, "InOutFlash", [](double t) { return Flashed(QuadInOut(t), t); }},
};

class EaseTest : public ::testing::TestWithParam<Curve> {};

TEST_P(EaseTest, TheCurveOfEachCodeMatchesItsFormula) {
  const Curve& c = GetParam();
  Ease e = Easing::FromCode(c.code);
  EXPECT_EQ(static_cast<int>(e), c.code);
  for (double t : {0.0, 0.1, 0.25, 0.4, 0.5, 0.6, 0.75, 0.9, 1.0}) {
    SCOPED_TRACE(t);
    EXPECT_NEAR(Easing::Evaluate(e, static_cast<float>(t)), c.f(t), 2e-5);
  }
  EXPECT_NEAR(Easing::Evaluate(e, 0), 0, 1e-6);
  EXPECT_NEAR(Easing::Evaluate(e, 1), 1, 1e-6);
}

INSTANTIATE_TEST_SUITE_P(Codes, EaseTest, ::testing::ValuesIn(kCurves),
                         [](const auto& info) { return std::to_string(info.param.code) + "_" + info.param.name; });

TEST(EaseCodeTest, CodesOutsideTheTableMeanTheDefaultCurve) {
  EXPECT_EQ(Easing::FromCode(36), Ease::Unset);
  EXPECT_EQ(Easing::FromCode(-1), Ease::Unset);
  EXPECT_FLOAT_EQ(Easing::Evaluate(Easing::FromCode(99), 0.5f), Easing::Evaluate(Ease::OutQuad, 0.5f));
  EXPECT_FLOAT_EQ(Easing::Evaluate(Ease::Linear, 1.5f), 1);  // progress is clamped
}

}  // namespace

/*
 * Checks the easing curves against a table of known values, with one parameterised test per row.
 * Each row's number goes through Easing::FromCode, and the resulting Ease is evaluated at five
 * shared points and at both ends. A separate test covers numbers outside the table and progress
 * beyond 1. A new curve needs only a row whose five values follow the order of the sample points.
 */
#include "engine/tween/Ease.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>

using namespace engine;

namespace {

// The ends are left out because the test checks them on their own. The points mirror each other
// around 0.5, which helps when checking a row by hand: InQuad gives 0.01 at 0.1, and OutQuad gives
// 1 - 0.01 = 0.99 at 0.9.
constexpr float kAt[] = {0.1f, 0.25f, 0.5f, 0.75f, 0.9f};

// The code is both the input and the number expected of the enum value. The name only labels the
// test, so it must keep to letters, digits and underscores.
struct Curve {
  int code;
  const char* name;
  // Tied to the sample points by position. Changing a point means working out that column again
  // for each row, and a value left out would silently become 0.
  float values[5];  // at kAt
};

// Anchor values of each curve at kAt, worked out once to six places from the
// curves' textbook definitions (Back with the overshoot 1.70158, Elastic with the
// periods 0.3 and 0.45, the Flash family with three flashes).
const Curve kCurves[] = {
    {0, "Unset_is_OutQuad", {0.190000, 0.437500, 0.750000, 0.937500, 0.990000}},
    {1, "Linear", {0.100000, 0.250000, 0.500000, 0.750000, 0.900000}},
    {2, "InSine", {0.012312, 0.076120, 0.292893, 0.617317, 0.843566}},
    {3, "OutSine", {0.156434, 0.382683, 0.707107, 0.923880, 0.987688}},
    {4, "InOutSine", {0.024472, 0.146447, 0.500000, 0.853553, 0.975528}},
    {5, "InQuad", {0.010000, 0.062500, 0.250000, 0.562500, 0.810000}},
    {6, "OutQuad", {0.190000, 0.437500, 0.750000, 0.937500, 0.990000}},
    {7, "InOutQuad", {0.020000, 0.125000, 0.500000, 0.875000, 0.980000}},
    {8, "InCubic", {0.001000, 0.015625, 0.125000, 0.421875, 0.729000}},
    {9, "OutCubic", {0.271000, 0.578125, 0.875000, 0.984375, 0.999000}},
    {10, "InOutCubic", {0.004000, 0.062500, 0.500000, 0.937500, 0.996000}},
    {11, "InQuart", {0.000100, 0.003906, 0.062500, 0.316406, 0.656100}},
    {12, "OutQuart", {0.343900, 0.683594, 0.937500, 0.996094, 0.999900}},
    {13, "InOutQuart", {0.000800, 0.031250, 0.500000, 0.968750, 0.999200}},
    {14, "InQuint", {0.000010, 0.000977, 0.031250, 0.237305, 0.590490}},
    {15, "OutQuint", {0.409510, 0.762695, 0.968750, 0.999023, 0.999990}},
    {16, "InOutQuint", {0.000160, 0.015625, 0.500000, 0.984375, 0.999840}},
    {17, "InExpo", {0.001953, 0.005524, 0.031250, 0.176777, 0.500000}},
    {18, "OutExpo", {0.500000, 0.823223, 0.968750, 0.994476, 0.998047}},
    {19, "InOutExpo", {0.001953, 0.015625, 0.500000, 0.984375, 0.998047}},
    {20, "InCirc", {0.005013, 0.031754, 0.133975, 0.338562, 0.564110}},
    {21, "OutCirc", {0.435890, 0.661438, 0.866025, 0.968246, 0.994987}},
    {22, "InOutCirc", {0.010102, 0.066987, 0.500000, 0.933013, 0.989898}},
    {23, "InElastic", {0.001953, -0.005524, -0.015625, 0.088388, -0.250000}},
    {24, "OutElastic", {1.250000, 0.911612, 1.015625, 1.005524, 0.998047}},
    {25, "InOutElastic", {0.000339, 0.011969, 0.500000, 0.988031, 0.999661}},
    {26, "InBack", {-0.014314, -0.064137, -0.087698, 0.182590, 0.591172}},
    {27, "OutBack", {0.408828, 0.817410, 1.087697, 1.064137, 1.014314}},
    {28, "InOutBack", {-0.037519, -0.099682, 0.500000, 1.099682, 1.037519}},
    {29, "InBounce", {0.011875, 0.027344, 0.234375, 0.527344, 0.924375}},
    {30, "OutBounce", {0.075625, 0.472656, 0.765625, 0.972656, 0.988125}},
    {31, "InOutBounce", {0.030000, 0.117188, 0.500000, 0.882812, 0.970000}},
    {32, "Flash", {0.689058, 0.625000, 1.000000, 0.875000, 0.965451}},
    {33, "InFlash", {0.657963, 0.531250, 1.000000, 0.781250, 0.934357}},
    {34, "OutFlash", {0.720152, 0.718750, 1.000000, 0.968750, 0.996545}},
    {35, "InOutFlash", {0.661418, 0.562500, 1.000000, 0.937500, 0.993090}},
};

class EaseTest : public ::testing::TestWithParam<Curve> {};

TEST_P(EaseTest, TheCurveOfEachCodePassesThroughItsAnchorsAndEndsAtZeroAndOne) {
  const Curve& c = GetParam();
  Ease e = Easing::FromCode(c.code);
  // Pins the numeric value of each enumerator. Reordering the enum would change what a stored code
  // means, and this line catches it.
  EXPECT_EQ(static_cast<int>(e), c.code);
  for (size_t i = 0; i < std::size(kAt); ++i) {
    SCOPED_TRACE(kAt[i]);
    // Some curves leave the range from 0 to 1 on purpose, such as InBack with -0.014314 at 0.1, so
    // the result must not be clamped. The tolerance leaves room for values rounded to six places.
    EXPECT_NEAR(Easing::Evaluate(e, kAt[i]), c.values[i], 1e-5);
  }
  EXPECT_NEAR(Easing::Evaluate(e, 0), 0, 1e-6);
  EXPECT_NEAR(Easing::Evaluate(e, 1), 1, 1e-6);
}

// Builds names such as 5_InQuad. The test library requires unique names, and the leading code
// provides that.
INSTANTIATE_TEST_SUITE_P(Codes, EaseTest, ::testing::ValuesIn(kCurves),
                         [](const auto& info) { return std::to_string(info.param.code) + "_" + info.param.name; });

// The table ends at 35, so 36 is the first number above it and -1 the first below. Both fall back
// to Unset, which evaluates like OutQuad: 0.75 at half way.
TEST(EaseCodeTest, CodesOutsideTheTableMeanTheDefaultCurve) {
  EXPECT_EQ(Easing::FromCode(36), Ease::Unset);
  EXPECT_EQ(Easing::FromCode(-1), Ease::Unset);
  EXPECT_FLOAT_EQ(Easing::Evaluate(Easing::FromCode(99), 0.5f), Easing::Evaluate(Ease::OutQuad, 0.5f));
  EXPECT_FLOAT_EQ(Easing::Evaluate(Ease::Linear, 1.5f), 1);  // progress is clamped
}

}  // namespace

// Tolerance policy of the EoS tests, written once:
// - EXPECT_EQ, or expectSameDouble, where the exact double is known and
//   comes from exact operations, or where both sides are computed in this
//   process;
// - EXPECT_WITHIN_ULPS with a stated count for stored values that pass
//   through libm's pow, exp or log: their last bit differs between machines
//   (glibc takes FMA code where the CPU has it);
// - EXPECT_DOUBLE_EQ (4 ulp) for closed forms;
// - expectRelativelyNear with one of the named tolerances below for
//   iterations and numerical differences.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

#include "eoscore/eoscore.h"

namespace eoscore::testing_support {

// A volume search converges to |P - P(V)| <= |P| 1.0E-5.
inline constexpr double kSearchTolerance = 1e-5;
// Agreement of an analytic derivative with a central difference: about six
// significant figures.
inline constexpr double kDifferenceTolerance = 1e-6;
// A single-precision exponent undone by an exact one (the strain's -2/3
// against the volume's -1.5, the cube root against the cube) leaves a relative
// error of a few times 1e-8.
inline constexpr double kExponentTolerance = 1e-7;
// Agreement of the Simpson integral with a closed form.
inline constexpr double kIntegralTolerance = 1e-7;

// Every type with every order the programs offer it.
struct TypeOrder {
  int type;
  int order;
};
inline constexpr TypeOrder kEveryTypeOrder[] = {
    {kMurnaghan, 3}, {kBirchMurnaghan, 2}, {kBirchMurnaghan, 3}, {kBirchMurnaghan, 4}, {kVinet, 2},
    {kVinet, 3},     {kNaturalStrain, 2},  {kNaturalStrain, 3},  {kNaturalStrain, 4}};

// |a - b| / max(|a|, |b|), 0 when both are 0.
inline double relativeDifference(double a, double b) {
  const double scale = std::max(std::fabs(a), std::fabs(b));
  return scale == 0.0 ? 0.0 : std::fabs(a - b) / scale;
}

inline ::testing::AssertionResult relativelyNear(double actual, double expected,
                                                 double tolerance) {
  const double r = relativeDifference(actual, expected);
  if (r <= tolerance) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << actual << " differs from " << expected << " by " << r
         << " relative (tolerance " << tolerance << ")";
}

// Bit-exact comparison in which two NaNs are equal and +0 differs from -0.
inline ::testing::AssertionResult sameDouble(double actual, double expected) {
  const bool same = (std::isnan(actual) && std::isnan(expected)) ||
                    (actual == expected && std::signbit(actual) == std::signbit(expected));
  if (same) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << std::hexfloat << actual << " is not " << expected << std::defaultfloat;
}

// Distance in units in the last place between two finite doubles of the
// same sign (-0 and +0 are 0 apart); the largest count when signs differ or
// either is not finite.
inline std::uint64_t ulpsApart(double a, double b) {
  if (a == b) return 0;
  if (!std::isfinite(a) || !std::isfinite(b) || std::signbit(a) != std::signbit(b))
    return std::numeric_limits<std::uint64_t>::max();
  const auto ia = std::bit_cast<std::uint64_t>(std::fabs(a));
  const auto ib = std::bit_cast<std::uint64_t>(std::fabs(b));
  return ia > ib ? ia - ib : ib - ia;
}

inline ::testing::AssertionResult withinUlps(double actual, double expected, std::uint64_t ulps) {
  if ((std::isnan(actual) && std::isnan(expected)) || ulpsApart(actual, expected) <= ulps)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << std::hexfloat << actual << " is not within " << ulps
                                       << " ulps of " << expected << std::defaultfloat;
}

// Central difference of the pressure in one parameter (0 Vo, 1 Ko, 2 Kp,
// 3 Kpp) with relative step 1e-6.
inline double pressureDifferenceInParameter(const EosModel& m, int parameter, double V) {
  double EosModel::*fields[4] = {&EosModel::Vo, &EosModel::Ko, &EosModel::Kp, &EosModel::Kpp};
  const double value = m.*fields[parameter];
  const double h = value == 0.0 ? 1e-6 : std::fabs(value) * 1e-6;
  EosModel up = m;
  EosModel down = m;
  up.*fields[parameter] = value + h;
  down.*fields[parameter] = value - h;
  return (pressureAtVolume(up, V) - pressureAtVolume(down, V)) / (2.0 * h);
}

}  // namespace eoscore::testing_support

#define EXPECT_SAME_DOUBLE(actual, expected) \
  EXPECT_TRUE(::eoscore::testing_support::sameDouble((actual), (expected)))
#define EXPECT_WITHIN_ULPS(actual, expected, ulps) \
  EXPECT_TRUE(::eoscore::testing_support::withinUlps((actual), (expected), (ulps)))
#define EXPECT_RELATIVELY_NEAR(actual, expected, tolerance) \
  EXPECT_TRUE(::eoscore::testing_support::relativelyNear((actual), (expected), (tolerance)))

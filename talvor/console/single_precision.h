// Constants of the calculation commands that are single-precision literals
// widened to double, and the cube root that turns a volume into a cell edge.
#pragma once

#include <cmath>

namespace talvor {

// Exit threshold of the value questions: 1.0E-3 held in single precision,
// so that a typed 0.001 (a slightly smaller double) also ends the question.
inline constexpr double kExitBelowThousandth = 0.0010000000474974513;

// 1.0E-4 held in single precision: the smallest table limit of PVCAL and
// the smallest volume of an FCAL pair.
inline constexpr double kTenThousandth = 9.999999747378752e-05;

// 0.999 held in single precision: widens the PVCAL limit by just under one
// step, so that a limit a hair above a multiple of the step ends there.
inline constexpr double kLimitWidening = 0.9990000128746033;

// One third held in single precision; cell edges shown from volumes depend
// on this exact exponent.
inline constexpr double kOneThird = 0.3333333432674408;

// The cell edge of a volume-like value (a volume of a linear model).
inline double cellEdge(double volume) { return std::pow(volume, kOneThird); }

// The volume-like value of a typed cell edge.
inline double cubeOf(double edge) { return (edge * edge) * edge; }

}  // namespace talvor

// Constants that the equations of state use as single-precision literals
// widened to double. Results depend on these exact doubles, to the last bit:
// never replace one by the nearer double of its decimal or fraction.
#pragma once

namespace eoscore::detail {

// Exponent 2/3 of the Eulerian strain, held in single precision.
inline constexpr double kTwoThirds = 0.6666666865348816;
// Exponent 1/3 (and the factor of the cube root), held in single precision.
inline constexpr double kOneThird = 0.3333333432674408;
// Exponent and factor 4/3 of the Birch-Murnaghan and Vinet derivatives.
inline constexpr double kFourThirds = 1.3333333730697632;
// Exponent and factor 5/3 of the Birch-Murnaghan pressure, single precision.
inline constexpr double kFiveThirds = 1.6666666269302368;
// Exponent and factor 7/3 of the Birch-Murnaghan pressure, single precision.
inline constexpr double kSevenThirds = 2.3333332538604736;
// Constant 35/9 of the Birch-Murnaghan fourth-order term, single precision.
// (The modulus form uses the exact 143/6 instead, so the two forms differ in
// the last digits.)
inline constexpr double kThirtyFiveNinths = 3.8888888359069824;
// Constant 19/36 of the implied Vinet K'', single precision.
inline constexpr double kNineteenThirtySixths = 0.5277777910232544;

// 1.0E-4 in single precision: the relative volume step of the central
// differences, and the smallest |alpha| that still determines a strain.
inline constexpr double kOneE4 = 9.999999747378752e-05;
// 1.0E-5 in single precision: the validity threshold of Vo and Ko, the
// relative tolerance of the volume search, the smallest |beta| treated as a
// quadratic term, and the smallest volume turned back into a cell edge.
inline constexpr double kOneE5 = 9.999999747378752e-06;
// 1.0E-6 in single precision: relative convergence test of the integral.
inline constexpr double kOneE6 = 9.999999974752427e-07;

// Start of the volume search, 0.95 Vo, and its first step, 0.01 Vo, both
// factors held in single precision.
inline constexpr double kSearchStart = 0.949999988079071;
inline constexpr double kSearchStep = 0.009999999776482582;
// Starting value -1.0E30 (single precision) of the integral's previous
// trapezoid sum and previous Simpson estimate.
inline constexpr double kHugeNegative = -1.0000000150474662e+30;

}  // namespace eoscore::detail

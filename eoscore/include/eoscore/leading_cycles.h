// The cycles of a fit before its last one, run in faster arithmetic, so that
// fitEos itself runs only the last.
//
// fitEos spends nearly all of its time in the powers of Vo/V that every
// pressure, derivative and weight needs, at every point of every cycle.
// leadingCycles repeats fitEos's cycles from the same start (the same
// refined parameters, weights formed the same way every cycle, full
// Gauss-Newton shifts from the Cholesky inverse, implied values applied
// after each shift, the same convergence test on the shift/ESD ratios) with
// pressures that take the logarithm and cube root of each volume once and
// agree with fitEos's to about 1e-13 relative. It stops before the cycle at
// which fitEos's test would be met and returns the parameters at its start:
// fitEos started there meets its test in its first cycle (or, where the
// ratios lie within a hair of the threshold, its second), so that
//
//   EosModel lead;
//   int cycles = 0;
//   if (!leadingCycles(start, options, data, lead, cycles)) lead = start;
//   FitOptions rest = options;
//   rest.maxCycles = options.maxCycles - cycles;
//   FitResult r = fitEos(lead, rest, data);
//   r.cycles += cycles;
//
// gives fitEos's result from `start`, its cycle count included, in a fraction
// of the time, to within about 1e-12 of each ESD (the last bits differ: the
// final cycle starts from parameters computed in the other arithmetic). For
// a fit that does not converge within maxCycles, whose weights fail or come
// within a factor 2 of fitEos's thresholds, whose normal matrix cannot be
// inverted or whose values stop being finite, it returns false (model and
// cycles untouched) and fitEos from `start` gives its result as always.
//
// The cycle callback of fitEos, and the console's FIT, have no part in it:
// use it only where the cycles are not shown. Pure; allocates two per-point
// arrays; thread-safe.
#pragma once

#include "eoscore/fit.h"

namespace eoscore {

bool leadingCycles(const EosModel& start, const FitOptions& options, const FitData& data, EosModel& model,
                   int& cycles);

// fitEos(start, options, data) with its leading cycles run by leadingCycles,
// as above; without a callback.
FitResult fitWithLeadingCycles(const EosModel& start, const FitOptions& options, const FitData& data);

}  // namespace eoscore

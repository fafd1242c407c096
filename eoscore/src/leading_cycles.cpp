// fitEos's cycles before its last one, in the arithmetic of fast_pressure.h.
#include "eoscore/leading_cycles.h"

#include <algorithm>

#include "fast_cycle.h"

namespace eoscore {
namespace {

// fitEos's convergence threshold, 1.0E-5 held in single precision.
constexpr double kConvergence = 9.999999747378752e-06;

}  // namespace

bool leadingCycles(const EosModel& start, const FitOptions& options, const FitData& data, EosModel& model,
                   int& cycles) {
  detail::FastProblem problem;
  if (!detail::fastProblem(start, options, data, problem)) return false;
  EosModel m = start;
  for (int k = 1; k <= std::max(options.maxCycles, 1); ++k) {
    // Interrupted: fitEos from the start asks again and stops at once.
    if (options.interrupt != nullptr && options.interrupt->requested()) return false;
    detail::FastCycle c;
    if (!detail::fastCycle(problem, m, c)) return false;
    if (c.ratioSum < kConvergence) {
      model = m;
      cycles = k - 1;
      return true;
    }
    m = detail::shifted(problem, m, c, 1.0);
  }
  return false;
}

FitResult fitWithLeadingCycles(const EosModel& start, const FitOptions& options, const FitData& data) {
  EosModel lead = start;
  int cycles = 0;
  if (!leadingCycles(start, options, data, lead, cycles)) return fitEos(start, options, data);
  FitOptions rest = options;
  rest.maxCycles = std::max(options.maxCycles, 1) - cycles;
  FitResult r = fitEos(lead, rest, data);
  r.cycles += cycles;
  return r;
}

}  // namespace eoscore

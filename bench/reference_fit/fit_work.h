// FitWork: the least-squares engine's working record for one run, fixed in size.
#pragma once

namespace talvor::reference {

// Refinement cycles of one fit at most.
inline constexpr int kMaxCycles = 15;

// Packed arrays hold the refined parameters in slot order (Vo, Ko, Kp, Kpp),
// position 0 the first refined slot; slot arrays are indexed by slot and hold
// 0 for slots that are not refined.
struct FitWork {
  // Normal matrix, leading nRefined x nRefined block; after the inversion it
  // holds the inverse, complete and symmetric.
  double normal[4][4] = {};
  double rhs[4] = {};
  double shift[4] = {};
  double esd[4] = {};
  double weightedChi2 = 0.0;
  // 1.0, or weightedChi2 when the ESDs are rescaled.
  double varianceScale = 1.0;
  double slotShift[4] = {};
  double slotEsd[4] = {};
  double slotRatio[4] = {};
  int nRefined = 0;
  // Slots shown in the tables and summed in the convergence test: 3 or 4.
  int nShown = 3;
  int cycle = 1;
};

}  // namespace talvor::reference

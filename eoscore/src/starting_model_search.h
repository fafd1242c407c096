// The points a starting model is estimated from, and the exhaustive search
// that estimates it where Gauss-Newton from a first guess does not settle.
#pragma once

#include "eoscore/eoscore.h"

namespace eoscore::detail {

// The points used: all of them up to this many, else this many spread evenly.
inline constexpr int kMaxSample = 200;

struct StartingSample {
  int n = 0;
  double P[kMaxSample];
  double V[kMaxSample];
};

// The model of `type` and `order` whose `usable` parameters (2 to 4: as many
// as the order frees and the distinct volumes allow) minimise the unweighted
// sum of squared pressure residuals, by variable projection: for trial
// values of Vo (and Kp for Murnaghan and Vinet) the other parameters follow
// from a linear least-squares fit of the pressures. Vo is searched within
// 3 % of a Vo from a Murnaghan line of V^-Kp in P, in steps of 0.1 %, then
// by golden section (Kp on a grid over 0.25-20, then golden section). With
// fewer usable parameters than the order has, the lower order's implied
// values stand in (Kp = 4 for Murnaghan and third-order Vinet). False when
// the fit gives no positive Ko. out.linear is kept.
bool searchStartingModel(int type, int order, int usable, const StartingSample& s, EosModel& out);

}  // namespace eoscore::detail

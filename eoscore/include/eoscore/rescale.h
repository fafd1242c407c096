// A pressure re-expressed on another pressure scale: between two gauges of
// one line through the line, between two standards of one material through
// the cell volume. Pure and thread-safe.
#pragma once

#include <optional>

#include "eoscore/gauges.h"
#include "eoscore/standards.h"

namespace eos {

// The pressure on the new scale and its derivative in the old one (the
// factor of a sigma of P).
struct Rescaled {
  double P = 0, dPdP = 0;
};

// P of gauge `from` (at its own reference line) to gauge `to`: the line of P
// on `from`, then the pressure of `to` at the same shift relative to each
// scale's own reference (lambda/lambda0 kept), or at the same absolute line
// when `absolute`. Empty where `from` has no line (P < 0) or `to` no pressure.
std::optional<Rescaled> rescaleThroughLine(const OpticalGauge& from, const OpticalGauge& to, double P, bool absolute);

// P of standard `from` at temperature Tfrom to standard `to` at Tto (the same
// T but for isotherms that each hold their own Tref): the cell volume of P on
// `from`, then the pressure of `to` there. Empty where either has no value.
std::optional<Rescaled> rescaleThroughVolume(const PressureStandard& from, const PressureStandard& to, double P,
                                             double Tfrom, double Tto);

}  // namespace eos

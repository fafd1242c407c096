// Rescaling between pressure scales through the quantity they share.
#include "eoscore/rescale.h"

#include <cmath>

namespace eos {

std::optional<Rescaled> rescaleThroughLine(const OpticalGauge& from, const OpticalGauge& to, double P, bool absolute) {
  const std::optional<double> line = gaugeLine(from, P, from.line0);
  if (!line) return std::nullopt;
  const double scale = absolute ? 1.0 : to.line0 / from.line0;
  const GaugePressure a = gaugePressure(from, *line), b = gaugePressure(to, *line * scale);
  if (!std::isfinite(b.P) || !(a.dPdLine != 0.0)) return std::nullopt;
  return Rescaled{b.P, b.dPdLine * scale / a.dPdLine};
}

std::optional<Rescaled> rescaleThroughVolume(const PressureStandard& from, const PressureStandard& to, double P,
                                             double Tfrom, double Tto) {
  const std::optional<double> V = standardVolume(from, P, Tfrom);
  if (!V) return std::nullopt;
  const StandardPressure a = standardPressure(from, *V, Tfrom), b = standardPressure(to, *V, Tto);
  if (!std::isfinite(b.P) || !(a.dPdV != 0.0)) return std::nullopt;
  return Rescaled{b.P, b.dPdV / a.dPdV};
}

}  // namespace eos

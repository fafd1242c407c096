// Strain f and normalised pressure F of an observed point with their sigmas,
// propagated to first order from the point's sigmas and the ESD of Vo.
#include <cmath>
#include <limits>

#include "eoscore/uncertainty.h"

namespace eoscore {

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Partial derivatives of a type's f(y) and F(f, P), y = V/Vo. F depends on
// V only through f (for Natural Strain through y = exp(-3f) as well), so
// dF/dV = dF/df df/dy dy/dV.
struct StrainSlopes {
  double fy;  // df/dy
  double Ff;  // dF/df at fixed P
  double FP;  // dF/dP at fixed f
};

StrainSlopes strainSlopes(int type, double y, double f, double F, double P) {
  switch (type) {
    case kBirchMurnaghan:  // F = P / (3 f (1 + 2f)^(5/2))
      return {-std::pow(y, -5.0 / 3.0) / 3.0, -F * (1.0 / f + 5.0 / (1.0 + 2.0 * f)),
              1.0 / (3.0 * f * std::pow(1.0 + 2.0 * f, 2.5))};
    case kVinet:  // F = ln(P f^2 / (3 (1 - f)))
      return {f / (3.0 * y), 2.0 / f + 1.0 / (1.0 - f), 1.0 / P};
    default:  // Natural Strain: F = P exp(-3f) / (3 f)
      return {-1.0 / (3.0 * y), -F * (3.0 + 1.0 / f), y / (3.0 * f)};
  }
}

}  // namespace

StrainPoint strainPoint(int type, double P, double sigP, double V, double sigV, double Vo, double sigVo) {
  if (type != kBirchMurnaghan && type != kVinet && type != kNaturalStrain) return {kNaN, kNaN, kNaN, kNaN};
  const double y = V / Vo;
  StrainPoint s;
  strainAndNormalisedPressure(type, y, P, s.f, s.F);
  // y = V/Vo with V and Vo independent.
  const double sigY = std::hypot(sigV / Vo, y * sigVo / Vo);
  const StrainSlopes d = strainSlopes(type, y, s.f, s.F, P);
  s.sigf = std::fabs(d.fy) * sigY;
  s.sigF = std::isfinite(s.F) ? std::hypot(d.FP * sigP, d.Ff * d.fy * sigY) : kNaN;
  return s;
}

}  // namespace eoscore

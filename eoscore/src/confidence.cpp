// Confidence regions of fitted parameters: the delta-chi^2 of a probability
// for one or two parameters, the one-parameter interval and the joint ellipse
// of two parameters.
#include <cmath>
#include <limits>
#include <numbers>

#include "eoscore/propagation.h"
#include "eoscore/uncertainty.h"
#include "propagation.h"

namespace eoscore {

using namespace detail;

// The same rule as the double-precision library's: it holds no constant of
// the console.
double confidenceChiSquare(double level, int parameters) { return eos::confidenceChiSquare(level, parameters); }

double confidenceHalfWidth(const EosModel& m, const ParameterCovariance& c, int slot, double level) {
  return std::sqrt(confidenceChiSquare(level, 1)) * parameterSigma(m, c, slot);
}

// With the 2 x 2 block C = L L^T (Cholesky), the points centre + r L (cos t,
// sin t), r^2 the delta-chi^2 of the level, satisfy (p - centre)^T C^-1
// (p - centre) = r^2: they lie on the boundary of the joint region.
bool confidenceEllipse(const EosModel& m, const ParameterCovariance& c, int slotX, int slotY, double level,
                       std::span<double> x, std::span<double> y) {
  if (x.size() != y.size() || x.size() < 3 || slotX == slotY) return false;
  const int ix = covarianceIndex(m, c, slotX);
  const int iy = covarianceIndex(m, c, slotY);
  if (ix < 0 || iy < 0) return false;
  const double r2 = confidenceChiSquare(level, 2);
  if (!std::isfinite(r2)) return false;
  const double a = c.matrix[ix][ix];
  if (!(a > 0.0) || !std::isfinite(a)) return false;
  const double l11 = std::sqrt(a);
  const double l21 = c.matrix[ix][iy] / l11;
  const double t = c.matrix[iy][iy] - l21 * l21;
  if (!(t > 0.0) || !std::isfinite(t)) return false;
  const double l22 = std::sqrt(t);
  const double r = std::sqrt(r2);
  const double cx = parameterInSlot(m, slotX);
  const double cy = parameterInSlot(m, slotY);
  const std::size_t n = x.size();
  for (std::size_t k = 0; k + 1 < n; ++k) {
    const double angle = 2.0 * std::numbers::pi * static_cast<double>(k) / static_cast<double>(n - 1);
    const double u = std::cos(angle);
    const double v = std::sin(angle);
    x[k] = cx + r * l11 * u;
    y[k] = cy + r * (l21 * u + l22 * v);
  }
  x[n - 1] = x[0];
  y[n - 1] = y[0];
  return true;
}

}  // namespace eoscore

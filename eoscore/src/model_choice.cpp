// Information criteria and the F-test of nested models, with the incomplete
// beta function behind the F distribution's tail.
#include <cmath>
#include <limits>

#include "eoscore/minimiser.h"

namespace eos {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The continued fraction of I_x(a, b) (modified Lentz), good where
// x < (a + 1)/(a + b + 2).
double betaFraction(double a, double b, double x) {
  constexpr double kTiny = 1e-300;
  constexpr double kEpsilon = 1e-16;
  constexpr int kMaxTerms = 10000;
  double c = 1.0;
  double d = 1.0 - (a + b) * x / (a + 1.0);
  if (std::fabs(d) < kTiny) d = kTiny;
  d = 1.0 / d;
  double h = d;
  for (int m = 1; m <= kMaxTerms; ++m) {
    const double dm = m;
    // The even term, then the odd one.
    double term = dm * (b - dm) * x / ((a + 2.0 * dm - 1.0) * (a + 2.0 * dm));
    d = 1.0 + term * d;
    if (std::fabs(d) < kTiny) d = kTiny;
    c = 1.0 + term / c;
    if (std::fabs(c) < kTiny) c = kTiny;
    d = 1.0 / d;
    h *= d * c;
    term = -(a + dm) * (a + b + dm) * x / ((a + 2.0 * dm) * (a + 2.0 * dm + 1.0));
    d = 1.0 + term * d;
    if (std::fabs(d) < kTiny) d = kTiny;
    c = 1.0 + term / c;
    if (std::fabs(c) < kTiny) c = kTiny;
    d = 1.0 / d;
    const double delta = d * c;
    h *= delta;
    if (std::fabs(delta - 1.0) < kEpsilon) break;
  }
  return h;
}

}  // namespace

double regularisedIncompleteBeta(double a, double b, double x) {
  if (!(a > 0.0) || !(b > 0.0) || !(x >= 0.0) || !(x <= 1.0)) return kNaN;
  if (x == 0.0) return 0.0;
  if (x == 1.0) return 1.0;
  const double logFront = std::lgamma(a + b) - std::lgamma(a) - std::lgamma(b) + a * std::log(x) +
                          b * std::log1p(-x);
  const double front = std::exp(logFront);
  if (x < (a + 1.0) / (a + b + 2.0)) return front * betaFraction(a, b, x) / a;
  return 1.0 - front * betaFraction(b, a, 1.0 - x) / b;
}

double fDistributionUpperTail(double F, double d1, double d2) {
  if (!(d1 > 0.0) || !(d2 > 0.0) || std::isnan(F)) return kNaN;
  if (F <= 0.0) return 1.0;
  if (std::isinf(F)) return 0.0;
  return regularisedIncompleteBeta(0.5 * d2, 0.5 * d1, d2 / (d2 + d1 * F));
}

InformationCriteria informationCriteria(double wss, int n, int k) {
  InformationCriteria c;
  const double dn = n, dk = k;
  const double fit = dn * std::log(wss / dn);
  c.aic = fit + 2.0 * dk;
  c.bic = fit + dk * std::log(dn);
  c.aiccDefined = n - k - 1 > 0;
  c.aicc = c.aiccDefined ? c.aic + 2.0 * dk * (dk + 1.0) / (dn - dk - 1.0) : kNaN;
  return c;
}

NestedFTest nestedFTest(double wssSmall, int kSmall, double wssLarge, int kLarge, int n) {
  NestedFTest t;
  t.dfNumerator = kLarge - kSmall;
  t.dfDenominator = n - kLarge;
  t.F = t.pValue = kNaN;
  if (t.dfNumerator <= 0 || t.dfDenominator <= 0 || !std::isfinite(wssSmall) || !std::isfinite(wssLarge) ||
      !(wssLarge > 0.0))
    return t;
  t.defined = true;
  t.F = ((wssSmall - wssLarge) / t.dfNumerator) / (wssLarge / t.dfDenominator);
  t.pValue = fDistributionUpperTail(t.F, t.dfNumerator, t.dfDenominator);
  return t;
}

}  // namespace eos

// The models and covariances evaluations refuse.
#include "eosdata/model_checks.h"

#include <algorithm>
#include <cmath>

#include "eosdata/fit_json.h"
#include "eosdata/names.h"

namespace eosdata {

// Decides whether a model or a covariance can be used for evaluation; the two checks share no
// state. modelFault returns the first fault as text, or empty text when there is none: Vo and Ko
// must be finite and above 0, Kp and Kpp only finite. For a linear model the cube root of Vo is
// tested and named ao. positiveSemiDefinite scales the covariance to correlations and tries to
// factorise them.
std::string modelFault(const eoscore::EosModel& m) {
  const bool linear = m.linear == 1;
  const double values[4] = {linear ? std::cbrt(m.Vo) : m.Vo, m.Ko, m.Kp, m.Kpp};
  // The Kpp of a Murnaghan model is not looked at, so it may be NaN.
  const int count = m.type == eoscore::kMurnaghan ? 3 : 4;
  for (int k = 0; k < count; ++k) {
    const std::string name = parameterName(k, linear);
    if (std::isnan(values[k])) return name + " has no value";
    if (k < 2 && !(values[k] > 0.0 && std::isfinite(values[k])))
      return name + " must be above 0, not " + shortestNumber(values[k]);
    if (!std::isfinite(values[k])) return name + " must be finite, not " + shortestNumber(values[k]);
  }
  return {};
}

bool positiveSemiDefinite(const eoscore::ParameterCovariance& c) {
  const int n = c.count;
  if (n < 0 || n > 4) return false;
  // The correlation matrix, so that the tolerances below need no scale.
  double d[4], r[4][4];
  for (int i = 0; i < n; ++i) {
    // Written as a negated comparison so that NaN is refused too.
    if (!(c.matrix[i][i] >= 0.0) || !std::isfinite(c.matrix[i][i])) return false;
    d[i] = std::sqrt(c.matrix[i][i]);
  }
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j < n; ++j) {
      const double a = c.matrix[i][j], b = c.matrix[j][i];
      if (!std::isfinite(a) || std::abs(a - b) > 1e-12 * std::max(std::abs(a), std::abs(b))) return false;
      // A parameter without variance may have no covariance with others. Its 1 on the diagonal
      // lets it pass the factorisation.
      if (d[i] == 0.0 || d[j] == 0.0) {
        if (a != 0.0) return false;
        r[i][j] = i == j ? 1.0 : 0.0;
      } else {
        r[i][j] = a / (d[i] * d[j]);
      }
    }
  }
  // Cholesky factorisation that lets a pivot of rounding size count as 0
  // (a parameter fully determined by the others), with its column then 0.
  constexpr double kRounding = 1e-9;
  double l[4][4] = {};
  for (int k = 0; k < n; ++k) {
    double pivot = r[k][k];
    // For two parameters with correlation 1 the second pivot is 1 - 1 = 0, which passes; 1.1 gives
    // 1 - 1.21 = -0.21, which is refused.
    for (int j = 0; j < k; ++j) pivot -= l[k][j] * l[k][j];
    if (pivot < -kRounding) return false;
    const bool zero = pivot <= kRounding;
    l[k][k] = zero ? 0.0 : std::sqrt(pivot);
    for (int i = k + 1; i < n; ++i) {
      double s = r[i][k];
      for (int j = 0; j < k; ++j) s -= l[i][j] * l[k][j];
      // Looser than kRounding because a pivot of 1e-9 allows entries up to its square root, about
      // 3.2e-5.
      if (zero && std::abs(s) > 1e-4) return false;
      l[i][k] = zero ? 0.0 : s / l[k][k];
    }
  }
  return true;
}

}  // namespace eosdata

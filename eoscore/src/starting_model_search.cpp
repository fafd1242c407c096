// The exhaustive search for a starting model, by variable projection: for
// trial values of the parameters on which the pressure depends nonlinearly
// (Vo, and Kp for Murnaghan and Vinet) the others follow from a linear
// least-squares fit of the pressures, and the trial values that leave the
// smallest sum of squared pressure residuals win. For Birch-Murnaghan and
// Natural Strain the pressure is linear in Ko, Ko a and Ko b of its series,
// so the result is the unweighted least-squares fit of the type and order
// itself.
#include "starting_model_search.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "single_precision.h"

namespace eoscore::detail {
namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();
// Up to three basis functions of the pressure, at each point.
struct Basis {
  int count = 0;
  double phi[3][kMaxSample];
};

// The problem: a type, the number of linear coefficients (1 to 3), and
// whether Kp is searched (Murnaghan and third-order Vinet) or fixed.
struct Problem {
  int type = kBirchMurnaghan;
  int linear = 1;
  bool searchKp = false;
  double fixedKp = 4.0;
  const StartingSample* sample = nullptr;
};

// The basis of the pressure function of each type at Vo (and Kp for
// Murnaghan and Vinet), with the single-precision exponents of
// pressureAtVolume:
//   Birch-Murnaghan  1.5 (x^(7/3) - x^(5/3)) y^j, y = x^(2/3) - 1;
//   Natural Strain   x L^(j+1), L = ln x;
//   Vinet            3 (1 - X) / X^2 exp(1.5 (Kp - 1)(1 - X)), X = x^(-1/3);
//   Murnaghan        (x^Kp - 1) / Kp.
void fillBasis(const Problem& pr, double Vo, double Kp, Basis& b) {
  const StartingSample& s = *pr.sample;
  b.count = pr.linear;
  for (int i = 0; i < s.n; ++i) {
    const double x = Vo / s.V[i];
    double first = 0.0;
    double ratio = 0.0;  // of each basis function to the one before
    switch (pr.type) {
      case kBirchMurnaghan:
        first = 1.5 * (std::pow(x, kSevenThirds) - std::pow(x, kFiveThirds));
        ratio = std::pow(x, kTwoThirds) - 1.0;
        break;
      case kNaturalStrain:
        ratio = std::log(x);
        first = x * ratio;
        break;
      case kVinet: {
        const double X = std::pow(x, -kOneThird);
        first = 3.0 * (1.0 - X) / X / X * std::exp(1.5 * (Kp - 1.0) * (1.0 - X));
        break;
      }
      default:
        first = (std::pow(x, Kp) - 1.0) / Kp;
        break;
    }
    b.phi[0][i] = first;
    for (int j = 1; j < b.count; ++j) b.phi[j][i] = b.phi[j - 1][i] * ratio;
  }
}

// Solves the k x k system A c = r (k <= 3) by Cholesky; false when A is not
// positive definite.
bool solveNormalEquations(double A[3][3], const double r[3], int k, double c[3]) {
  double L[3][3] = {};
  for (int i = 0; i < k; ++i) {
    for (int j = 0; j <= i; ++j) {
      double sum = A[i][j];
      for (int m = 0; m < j; ++m) sum -= L[i][m] * L[j][m];
      if (i == j) {
        if (!(sum > 0.0)) return false;
        L[i][i] = std::sqrt(sum);
      } else {
        L[i][j] = sum / L[j][j];
      }
    }
  }
  double z[3];
  for (int i = 0; i < k; ++i) {
    double sum = r[i];
    for (int m = 0; m < i; ++m) sum -= L[i][m] * z[m];
    z[i] = sum / L[i][i];
  }
  for (int i = k - 1; i >= 0; --i) {
    double sum = z[i];
    for (int m = i + 1; m < k; ++m) sum -= L[m][i] * c[m];
    c[i] = sum / L[i][i];
  }
  return true;
}

// The linear coefficients at (Vo, Kp) and the sum of squared pressure
// residuals they leave; infinity when they cannot be formed.
double residualSum(const Problem& pr, double Vo, double Kp, double c[3]) {
  Basis b;
  fillBasis(pr, Vo, Kp, b);
  const StartingSample& s = *pr.sample;
  double A[3][3] = {};
  double r[3] = {};
  for (int i = 0; i < s.n; ++i) {
    for (int j = 0; j < b.count; ++j) {
      r[j] += b.phi[j][i] * s.P[i];
      for (int k = 0; k <= j; ++k) A[j][k] += b.phi[j][i] * b.phi[k][i];
    }
  }
  for (int j = 0; j < b.count; ++j)
    for (int k = j + 1; k < b.count; ++k) A[j][k] = A[k][j];
  if (!solveNormalEquations(A, r, b.count, c)) return kInfinity;
  double sum = 0.0;
  for (int i = 0; i < s.n; ++i) {
    double model = 0.0;
    for (int j = 0; j < b.count; ++j) model += c[j] * b.phi[j][i];
    const double d = s.P[i] - model;
    sum += d * d;
  }
  return std::isfinite(sum) ? sum : kInfinity;
}

// The minimum of f on [lo, hi]: the best of `grid` points (spaced evenly, or
// geometrically), then a golden-section search between its neighbours down
// to `tolerance` (relative for a geometric grid). Returns the best point
// evaluated.
template <class F>
double minimise(F f, double lo, double hi, int grid, bool geometric, double tolerance) {
  double bestX = lo;
  double bestValue = kInfinity;
  auto evaluate = [&](double x) {
    const double v = f(x);
    if (v < bestValue) {
      bestValue = v;
      bestX = x;
    }
    return v;
  };
  auto at = [&](int i) {
    const double t = static_cast<double>(i) / (grid - 1);
    return geometric ? lo * std::pow(hi / lo, t) : lo + (hi - lo) * t;
  };
  int best = 0;
  for (int i = 0; i < grid; ++i) {
    if (evaluate(at(i)) == bestValue) best = i;
  }
  double a = at(best > 0 ? best - 1 : 0);
  double b = at(best < grid - 1 ? best + 1 : grid - 1);
  constexpr double g = 0.6180339887498949;  // (sqrt 5 - 1) / 2
  double x1 = b - g * (b - a);
  double x2 = a + g * (b - a);
  double f1 = evaluate(x1);
  double f2 = evaluate(x2);
  const double width = geometric ? tolerance * b : tolerance;
  for (int i = 0; i < 200 && b - a > width; ++i) {
    if (f1 <= f2) {
      b = x2;
      x2 = x1;
      f2 = f1;
      x1 = b - g * (b - a);
      f1 = evaluate(x1);
    } else {
      a = x1;
      x1 = x2;
      f1 = f2;
      x2 = a + g * (b - a);
      f2 = evaluate(x2);
    }
  }
  return bestX;
}

// Kp range of the searches, and the grid over it.
constexpr double kKpLow = 0.25;
constexpr double kKpHigh = 20.0;
constexpr int kKpGrid = 32;

double bestKp(const Problem& pr, double Vo) {
  double c[3];
  return minimise([&](double Kp) { return residualSum(pr, Vo, Kp, c); }, kKpLow, kKpHigh, kKpGrid, false,
                  1e-8);
}

double residualAtVo(const Problem& pr, double Vo) {
  double c[3];
  return residualSum(pr, Vo, pr.searchKp ? bestKp(pr, Vo) : pr.fixedKp, c);
}

// A first Vo from the Murnaghan form V = Vo (1 + Kp P/Ko)^(-1/Kp): for a
// given Kp, V^-Kp = A + B P is linear, fitted here with the weights that make
// its residuals those of V, and the Kp whose line leaves the smallest sum of
// squared volume residuals gives Vo = A^(-1/Kp). Smooth in Kp and good to a
// fraction of a percent, it brackets the narrow valley of the pressure
// residuals in Vo.
double murnaghanLineVo(const StartingSample& s, double Kp, double& sum) {
  double A[3][3] = {};
  double r[3] = {};
  for (int i = 0; i < s.n; ++i) {
    const double y = std::pow(s.V[i], -Kp);
    const double w = std::pow(s.V[i], 2.0 * Kp + 2.0);
    A[0][0] += w;
    A[1][0] += w * s.P[i];
    A[1][1] += w * s.P[i] * s.P[i];
    r[0] += w * y;
    r[1] += w * y * s.P[i];
  }
  A[0][1] = A[1][0];
  double c[3];
  sum = kInfinity;
  if (!solveNormalEquations(A, r, 2, c) || !(c[0] > 0.0)) return kInfinity;
  sum = 0.0;
  for (int i = 0; i < s.n; ++i) {
    const double d = s.V[i] - std::pow(c[0] + c[1] * s.P[i], -1.0 / Kp);
    sum += d * d;
  }
  if (!std::isfinite(sum)) sum = kInfinity;
  return std::pow(c[0], -1.0 / Kp);
}

double firstVo(const StartingSample& s, double Vmax) {
  double sum = 0.0;
  const double Kp = minimise(
      [&](double k) {
        murnaghanLineVo(s, k, sum);
        return sum;
      },
      0.5, 15.0, 30, false, 1e-6);
  const double Vo = murnaghanLineVo(s, Kp, sum);
  return std::isfinite(Vo) && Vo > 0.0 ? Vo : Vmax;
}

// The parameters from the linear coefficients c of the series in y (Birch-
// Murnaghan) or L (Natural Strain): c0 = Ko, c1 = Ko a, c2 = Ko b. With fewer
// coefficients than the order has, the lower order's implied values stand in.
void seriesParameters(const double c[3], int linear, EosModel& m) {
  const double Ko = c[0];
  EosModel lower = m;
  lower.Ko = Ko;
  lower.order = linear + 1;
  if (m.type == kBirchMurnaghan) {
    if (linear >= 2) lower.Kp = 4.0 + c[1] / (0.75 * Ko);
    if (linear >= 3) {
      lower.Kpp = (c[2] / (0.375 * Ko) - (lower.Kp - 3.0) * (lower.Kp - 4.0) - kThirtyFiveNinths) / Ko;
    }
  } else {
    if (linear >= 2) lower.Kp = 2.0 + c[1] / (0.5 * Ko);
    const double k = lower.Kp - 2.0;
    if (linear >= 3) lower.Kpp = (6.0 * c[2] / Ko - k * k - k - 1.0) / Ko;
  }
  applyImpliedValues(lower);
  m.Ko = Ko;
  m.Kp = lower.Kp;
  m.Kpp = lower.Kpp;
}

}  // namespace

bool searchStartingModel(int type, int order, int usable, const StartingSample& s, EosModel& out) {
  const bool series = type == kBirchMurnaghan || type == kNaturalStrain;
  Problem pr;
  pr.type = series || type == kVinet ? type : kMurnaghan;
  pr.sample = &s;
  pr.linear = series ? usable - 1 : 1;
  pr.searchKp = !series && usable >= 3;
  pr.fixedKp = type == kVinet && order == 2 ? 1.0 : 4.0;
  double Vmax = s.V[0];
  for (int i = 1; i < s.n; ++i) Vmax = std::fmax(Vmax, s.V[i]);
  // The pressure residuals have a narrow valley in Vo (about the precision of
  // the volumes near zero pressure) beside broad shallow ones far away: the
  // search spans 3 % either side of the first Vo in steps of 0.1 %.
  const double Vo0 = firstVo(s, Vmax);
  const double Vo =
      minimise([&](double v) { return residualAtVo(pr, v); }, Vo0 / 1.03, Vo0 * 1.03, 61, true, 1e-10);
  const double Kp = pr.searchKp ? bestKp(pr, Vo) : pr.fixedKp;
  double c[3];
  if (residualSum(pr, Vo, Kp, c) == kInfinity || !(c[0] > 0.0) || !std::isfinite(c[0])) return false;
  EosModel m{type, order, out.linear, Vo, c[0], Kp, 0.0};
  if (series) seriesParameters(c, pr.linear, m);
  applyImpliedValues(m);
  out = m;
  return true;
}

}  // namespace eoscore::detail

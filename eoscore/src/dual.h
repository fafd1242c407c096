// Forward-mode derivatives in the four parameter slots: a value with its
// gradient, carried through the arithmetic and the few libm functions the
// EoS forms use, so that the gradient of K, K' or F in the parameters is
// the exact derivative of the very formula that gives the value.
#pragma once

#include <array>
#include <cmath>

#include "eoscore/isotherm.h"

namespace eos::detail {

struct Dual {
  double v = 0.0;
  std::array<double, kParamCount> d{};

  constexpr Dual() = default;
  constexpr Dual(double value) : v(value) {}  // a constant: implicit, so that formulas mix the two
  // The parameter in slot k itself.
  static constexpr Dual slot(double value, Param k) {
    Dual x(value);
    x.d[static_cast<int>(k)] = 1.0;
    return x;
  }
};

// value f(x.v) with slope f'(x.v)
inline Dual chain(const Dual& x, double value, double slope) {
  Dual r(value);
  for (int k = 0; k < kParamCount; ++k) r.d[k] = slope * x.d[k];
  return r;
}

inline Dual operator-(const Dual& x) { return chain(x, -x.v, -1.0); }
inline Dual operator+(const Dual& x, const Dual& y) {
  Dual r(x.v + y.v);
  for (int k = 0; k < kParamCount; ++k) r.d[k] = x.d[k] + y.d[k];
  return r;
}
inline Dual operator-(const Dual& x, const Dual& y) {
  Dual r(x.v - y.v);
  for (int k = 0; k < kParamCount; ++k) r.d[k] = x.d[k] - y.d[k];
  return r;
}
inline Dual operator*(const Dual& x, const Dual& y) {
  Dual r(x.v * y.v);
  for (int k = 0; k < kParamCount; ++k) r.d[k] = x.d[k] * y.v + x.v * y.d[k];
  return r;
}
inline Dual operator/(const Dual& x, const Dual& y) {
  const double q = x.v / y.v;
  Dual r(q);
  for (int k = 0; k < kParamCount; ++k) r.d[k] = (x.d[k] - q * y.d[k]) / y.v;
  return r;
}
inline Dual& operator+=(Dual& x, const Dual& y) { return x = x + y; }

inline Dual exp(const Dual& x) {
  const double e = std::exp(x.v);
  return chain(x, e, e);
}
inline Dual expm1(const Dual& x) { return chain(x, std::expm1(x.v), std::exp(x.v)); }
inline Dual log(const Dual& x) { return chain(x, std::log(x.v), 1.0 / x.v); }
inline Dual log1p(const Dual& x) { return chain(x, std::log1p(x.v), 1.0 / (1.0 + x.v)); }

}  // namespace eos::detail

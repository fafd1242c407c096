// Pressures and their derivatives in the parameters at many volumes, in
// arithmetic several times faster than pressureAtVolume's: the logarithm and
// inverse cube root of each volume are taken once (VolumeTerms), those of Vo
// once per model (FastModel), and every power of Vo/V follows from them by
// multiplications. The single-precision exponents of pressureAtVolume are
// kept through x^(e + d) = x^e (1 + d ln x) (|d ln x| below about 1e-7), so
// the pressures agree with pressureAtVolume's to about 1e-13 relative (less
// where a pressure is itself a small difference, near Vo) and are smooth in
// every parameter: good enough for cycles of a fit that stop short of its last
// one, and for starting models, never for a result itself.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>

#include "eoscore/eoscore.h"
#include "pressure_and_slope.h"
#include "series_coefficients.h"
#include "single_precision.h"

namespace eoscore::detail {

// ln V and V^(-1/3) of a volume V > 0.
struct VolumeTerms {
  double lnV = 0.0;
  double inverseCubeRoot = 0.0;
};

// V^(-1/3) by Newton's iteration y <- y (4 - V y^3) / 3 from the guess the
// bits of V give (within 4 %): four steps reach full precision, at about half
// the cost of 1 / cbrt(V). Outside the range of the guess, 1 / cbrt(V).
inline double inverseCubeRoot(double V) {
  if (!(V > 1e-200 && V < 1e200)) return 1.0 / std::cbrt(V);
  std::uint64_t bits = 0;
  std::memcpy(&bits, &V, sizeof bits);
  bits = 0x553ef0ff289dd796ULL - bits / 3;
  double y = 0.0;
  std::memcpy(&y, &bits, sizeof y);
  for (int i = 0; i < 4; ++i) y = y * (4.0 - V * (y * y * y)) * (1.0 / 3.0);
  return y;
}

inline VolumeTerms volumeTerms(double V) { return {std::log(V), inverseCubeRoot(V)}; }

// What a model contributes at every volume: ln Vo, Vo^(1/3) and the
// coefficients of its pressure, with their derivatives in Ko and Kp.
struct FastModel {
  int type = kBirchMurnaghan;
  int order = 3;
  double Vo = 0.0, Ko = 0.0, Kp = 0.0, Kpp = 0.0;
  double lnVo = 0.0, cubeRootVo = 0.0, inverseVo = 0.0;
  // Birch-Murnaghan a1, b1; Natural Strain a4, c4: the series coefficients
  // of the pressure, and their derivatives in Kp and (b1, c4) Ko.
  double a = 0.0, b = 0.0, dadKp = 0.0, dbdKp = 0.0, dbdKo = 0.0, dbdKpp = 0.0;
};

inline FastModel fastModel(const EosModel& m) {
  FastModel f;
  f.type = m.type;
  f.order = m.order;
  f.Vo = m.Vo;
  f.Ko = m.Ko;
  f.Kp = m.Kp;
  f.Kpp = m.Kpp;
  f.lnVo = std::log(m.Vo);
  f.cubeRootVo = std::cbrt(m.Vo);
  f.inverseVo = 1.0 / m.Vo;
  if (m.type == kBirchMurnaghan) {
    f.a = birchPressureA(m);
    f.b = birchPressureB(m);
    f.dadKp = m.order >= 3 ? 0.75 : 0.0;
    if (m.order == 4) {
      f.dbdKp = 0.375 * (2.0 * m.Kp - 7.0);
      f.dbdKo = 0.375 * m.Kpp;
      f.dbdKpp = 0.375 * m.Ko;
    }
  } else if (m.type == kNaturalStrain) {
    f.a = m.order >= 3 ? naturalA(m.Kp) : 0.0;
    f.b = m.order == 4 ? naturalC(m) : 0.0;
    f.dadKp = m.order >= 3 ? 0.5 : 0.0;
    if (m.order == 4) {
      f.dbdKp = (2.0 * (m.Kp - 2.0) + 1.0) / 6.0;
      f.dbdKo = m.Kpp / 6.0;
      f.dbdKpp = m.Ko / 6.0;
    }
  }
  return f;
}

// The single-precision exponents less the exact ones.
inline constexpr double kOneThirdExcess = kOneThird - 1.0 / 3.0;
inline constexpr double kTwoThirdsExcess = kTwoThirds - 2.0 / 3.0;
inline constexpr double kFiveThirdsExcess = kFiveThirds - 5.0 / 3.0;
inline constexpr double kSevenThirdsExcess = kSevenThirds - 7.0 / 3.0;

// The pressure at the volume of t of each type and, when d is not null, its
// derivatives in Vo, Ko, Kp and Kpp (those of the exact exponents; 0 for a
// parameter the pressure does not read at the model's order). x = Vo/V,
// L = ln x.
inline double birchPressure(const FastModel& f, const VolumeTerms& t, double* d) {
  const double L = f.lnVo - t.lnV;
  const double c = f.cubeRootVo * t.inverseCubeRoot;  // x^(1/3)
  const double c2 = c * c;
  const double x = c2 * c;
  const double w = c2 * (1.0 + kTwoThirdsExcess * L);            // x^(2/3)
  const double p5 = x * c2 * (1.0 + kFiveThirdsExcess * L);      // x^(5/3)
  const double p7 = x * x * c * (1.0 + kSevenThirdsExcess * L);  // x^(7/3)
  const double y = w - 1.0;
  const double D = p7 - p5;
  const double S = 1.0 + f.a * y + f.b * (y * y);
  const double K = 1.5 * f.Ko * D;
  if (d != nullptr) {
    d[0] = birchLogSlope(f.Ko, f.a, f.b, p7, p5, w) * f.inverseVo;
    d[1] = 1.5 * D * S + K * (y * y) * f.dbdKo;
    d[2] = K * (f.dadKp * y + f.dbdKp * (y * y));
    d[3] = K * (y * y) * f.dbdKpp;
  }
  return K * S;
}

inline double naturalStrainPressure(const FastModel& f, const VolumeTerms& t, double* d) {
  const double L = f.lnVo - t.lnV;
  const double c = f.cubeRootVo * t.inverseCubeRoot;
  const double x = c * c * c;
  const double series = L * (1.0 + L * (f.a + L * f.b));
  if (d != nullptr) {
    const double L2 = L * L;
    d[0] = naturalStrainLogSlope(f.Ko, f.a, f.b, x, L, series) * f.inverseVo;
    d[1] = x * (series + f.Ko * L2 * L * f.dbdKo);
    d[2] = x * f.Ko * L2 * (f.dadKp + L * f.dbdKp);
    d[3] = x * f.Ko * L2 * L * f.dbdKpp;
  }
  return x * f.Ko * series;
}

inline double vinetPressure(const FastModel& f, const VolumeTerms& t, double* d) {
  const double L = f.lnVo - t.lnV;
  // X = x^(-1/3), the single-precision exponent kept.
  const double X = (1.0 - kOneThirdExcess * L) / (f.cubeRootVo * t.inverseCubeRoot);
  const double E = 1.0 - X;
  const double eta = 1.5 * (f.Kp - 1.0);
  const double H = std::exp(eta * E);
  const double base = 3.0 * E / (X * X) * H;  // P / Ko
  if (d != nullptr) {
    d[0] = vinetSlopeInX(f.Ko, eta, X, H) * X * (-1.0 / 3.0) * f.inverseVo;
    d[1] = base;
    d[2] = f.Ko * base * 1.5 * E;
    d[3] = 0.0;
  }
  return f.Ko * base;
}

// Murnaghan, and any type outside 1-4 as pressureAtVolume computes it.
inline double murnaghanPressure(const FastModel& f, const VolumeTerms& t, double* d) {
  const double L = f.lnVo - t.lnV;
  const double xKp = std::exp(f.Kp * L);
  const double P = (f.Ko / f.Kp) * (xKp - 1.0);
  if (d != nullptr) {
    d[0] = f.Ko * xKp * f.inverseVo;
    d[1] = (xKp - 1.0) / f.Kp;
    d[2] = (f.Ko / f.Kp) * (L * xKp) - P / f.Kp;
    d[3] = 0.0;
  }
  return P;
}

inline double fastPressure(const FastModel& f, const VolumeTerms& t, double* d = nullptr) {
  switch (f.type) {
    case kBirchMurnaghan:
      return birchPressure(f, t, d);
    case kNaturalStrain:
      return naturalStrainPressure(f, t, d);
    case kVinet:
      return vinetPressure(f, t, d);
    default:
      return murnaghanPressure(f, t, d);
  }
}

// Calls visit(pressure) with a function object of the model's type, whose
// call pressure(f, t, d) is one of the functions above: a loop over the
// points inside visit inlines it.
template <double (*function)(const FastModel&, const VolumeTerms&, double*)>
struct PressureOf {
  double operator()(const FastModel& f, const VolumeTerms& t, double* d = nullptr) const { return function(f, t, d); }
};

template <class Visit>
decltype(auto) withPressureOf(const FastModel& f, Visit&& visit) {
  switch (f.type) {
    case kBirchMurnaghan:
      return visit(PressureOf<birchPressure>{});
    case kNaturalStrain:
      return visit(PressureOf<naturalStrainPressure>{});
    case kVinet:
      return visit(PressureOf<vinetPressure>{});
    default:
      return visit(PressureOf<murnaghanPressure>{});
  }
}

}  // namespace eoscore::detail

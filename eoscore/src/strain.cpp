// Finite strain f and normalised pressure F of each EoS type, and the
// inverses that take a strain back to F's strain or to a volume.
#include <cmath>
#include <limits>

#include "eoscore/eoscore.h"
#include "single_precision.h"

namespace eoscore {

using namespace detail;

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Coefficients of F = Ko (1 + alpha f + beta f^2) for Birch-Murnaghan and
// Natural Strain at the model's order.
struct NormalisedSeries {
  double alpha;
  double beta;
};

NormalisedSeries normalisedSeries(const EosModel& m) {
  NormalisedSeries s{0.0, 0.0};
  if (m.type == kBirchMurnaghan) {
    if (m.order >= 3) s.alpha = 1.5 * (m.Kp - 4.0);
    if (m.order == 4)
      s.beta = 1.5 * (m.Ko * m.Kpp + (m.Kp - 4.0) * (m.Kp - 3.0) + kThirtyFiveNinths);
  } else {
    const double k = m.Kp - 2.0;
    if (m.order >= 3) s.alpha = 1.5 * k;
    if (m.order == 4) s.beta = 1.5 * (k + m.Ko * m.Kpp + 1.0 + k * k);
  }
  return s;
}

// Strain at F for Birch-Murnaghan and Natural Strain: 0 wherever F does not
// determine f (order 2, or a vanishing first-order coefficient); otherwise
// the linear solution, or the root of the quadratic that tends to it.
double seriesStrainAtNormalisedPressure(const EosModel& m, double F) {
  const NormalisedSeries s = normalisedSeries(m);
  if (m.order == 2) return 0.0;
  if (std::fabs(s.alpha) < kOneE4) return 0.0;
  if (m.order == 3 || std::fabs(s.beta) < kOneE5) return (F / m.Ko - 1.0) / s.alpha;
  const double D = s.alpha * s.alpha - 4.0 * s.beta * (1.0 - F / m.Ko);
  if (D <= 0.0) return 0.0;
  return (-s.alpha + std::sqrt(D)) * 0.5 / s.beta;
}

}  // namespace

// y = V/Vo of a typed or observed point. At y = 1 the strain is zero (or
// 1 - f is, for Vinet) and F has no value: it is NaN.
void strainAndNormalisedPressure(int type, double y, double P, double& f, double& F) {
  switch (type) {
    case kBirchMurnaghan:
      f = (std::pow(y, -kTwoThirds) - 1.0) / 2.0;
      F = y == 1.0 ? kNaN : P / 3.0 / f / std::pow(1.0 + 2.0 * f, 2.5);
      return;
    case kVinet:
      f = std::pow(y, kOneThird);
      F = y == 1.0 ? kNaN : std::log(P * (f * f) / (3.0 * (1.0 - f)));
      return;
    case kNaturalStrain:
      f = -std::log(y) / 3.0;
      F = y == 1.0 ? kNaN : P * y / 3.0 / f;
      return;
    default:
      return;
  }
}

double strainAtVolume(const EosModel& m, double V) {
  switch (m.type) {
    case kBirchMurnaghan:
      return (std::pow(V / m.Vo, -kTwoThirds) - 1.0) / 2.0;
    case kVinet:
      return std::pow(V / m.Vo, kOneThird);
    case kNaturalStrain:
      return -std::log(V / m.Vo) / 3.0;
    default:
      return 0.0;
  }
}

// For Vinet, F is the logarithm of the normalised pressure.
double normalisedPressureAtStrain(const EosModel& m, double f) {
  switch (m.type) {
    case kBirchMurnaghan:
    case kNaturalStrain: {
      const NormalisedSeries s = normalisedSeries(m);
      return m.Ko * (1.0 + s.alpha * f + s.beta * (f * f));
    }
    case kVinet:
      return std::log(m.Ko) + 1.5 * (m.Kp - 1.0) * (1.0 - f);
    default:
      return 0.0;
  }
}

// For Vinet with Kp = 1 (the order-2 model) F is constant and does not
// determine f: 0, as for the other types when F does not determine f.
double strainAtNormalisedPressure(const EosModel& m, double F) {
  switch (m.type) {
    case kVinet:
      if (m.Kp == 1.0) return 0.0;
      return 1.0 - (F - std::log(m.Ko)) / 1.5 / (m.Kp - 1.0);
    case kBirchMurnaghan:
    case kNaturalStrain:
      return seriesStrainAtNormalisedPressure(m, F);
    default:
      return 0.0;
  }
}

double volumeAtStrain(const EosModel& m, double f) {
  switch (m.type) {
    case kBirchMurnaghan:
      return m.Vo * std::pow(1.0 + 2.0 * f, -1.5);
    case kVinet:
      return m.Vo * ((f * f) * f);
    case kNaturalStrain:
      return m.Vo * std::exp(-3.0 * f);
    default:
      return 0.0;
  }
}

}  // namespace eoscore

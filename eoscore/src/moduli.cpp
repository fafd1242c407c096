// Bulk modulus K and its pressure derivative K' at a volume.
#include <cmath>

#include "eoscore/eoscore.h"
#include "single_precision.h"

namespace eoscore {

using namespace detail;

namespace {

// Coefficients of the Birch-Murnaghan strain series
// P = 3 Ko f (1 + 2f)^(5/2) (1 + a f + b f^2), with the exact 143/6.
struct BirchSeries {
  double f;
  double a;
  double b;
};

BirchSeries birchSeries(const EosModel& m, double V) {
  const double x = m.Vo / V;
  BirchSeries s;
  s.f = (std::pow(x, kTwoThirds) - 1.0) / 2.0;
  s.a = m.order >= 3 ? 1.5 * (m.Kp - 4.0) : 0.0;
  s.b = m.order == 4
            ? (9.0 * m.Ko * m.Kpp + 9.0 * (m.Kp * m.Kp) - 63.0 * m.Kp + 143.0) / 6.0
            : 0.0;
  return s;
}

// 1 + (7 + 2a) f + (9a + 3b) f^2 + 11b f^3: K / (Ko (1 + 2f)^(5/2)).
double birchModulusSeries(const BirchSeries& s) {
  const double f = s.f;
  return 1.0 + (7.0 + 2.0 * s.a) * f + (9.0 * s.a + 3.0 * s.b) * (f * f) +
         11.0 * s.b * ((f * f) * f);
}

// The two volumes of the central differences, V -/+ V 1.0E-4, each rounded.
struct DifferenceVolumes {
  double minus;
  double plus;
};

DifferenceVolumes differenceVolumes(double V) {
  const double h = V * kOneE4;
  return {V - h, V + h};
}

// K by central difference; the denominator is the difference of the two
// rounded volumes, not twice the step.
double modulusByDifference(const EosModel& m, double V) {
  const DifferenceVolumes v = differenceVolumes(V);
  return V * (pressureAtVolume(m, v.minus) - pressureAtVolume(m, v.plus)) /
         (v.plus - v.minus);
}

}  // namespace

double bulkModulusAtVolume(const EosModel& m, double V) {
  switch (m.type) {
    case kBirchMurnaghan: {
      const BirchSeries s = birchSeries(m, V);
      return m.Ko * std::pow(1.0 + 2.0 * s.f, 2.5) * birchModulusSeries(s);
    }
    case kVinet:
    case kNaturalStrain:
      return modulusByDifference(m, V);
    default:
      return m.Ko + m.Kp * pressureAtVolume(m, V);
  }
}

double bulkModulusDerivativeAtVolume(const EosModel& m, double V) {
  switch (m.type) {
    case kBirchMurnaghan: {
      const BirchSeries s = birchSeries(m, V);
      const double f = s.f;
      const double a = s.a;
      const double b = s.b;
      const double numerator = (12.0 + 2.0 * a) + (49.0 + 32.0 * a + 6.0 * b) * f +
                               (81.0 * a + 60.0 * b) * (f * f) +
                               121.0 * b * ((f * f) * f);
      return numerator / (3.0 * birchModulusSeries(s));
    }
    case kVinet:
    case kNaturalStrain: {
      // A central difference of central differences: six pressure evaluations.
      const DifferenceVolumes v = differenceVolumes(V);
      return (modulusByDifference(m, v.minus) - modulusByDifference(m, v.plus)) /
             (pressureAtVolume(m, v.minus) - pressureAtVolume(m, v.plus));
    }
    default:
      return m.Kp;
  }
}

}  // namespace eoscore

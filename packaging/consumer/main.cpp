// eos_table: pressure, bulk modulus and K' of a third-order Birch-Murnaghan
// EoS at a few compressions, and the volume found back from each pressure.
// Exits with status 1 when a volume does not come back.
#include <cmath>
#include <cstdio>

#include "eoscore/eoscore.h"

int main() {
  eoscore::EosModel eos{eoscore::kBirchMurnaghan, 3, 0, 46.56, 296.0, 4.2, 0.0};
  eoscore::applyImpliedValues(eos);
  if (!eoscore::parametersValid(eos)) return 1;

  std::printf("    V/Vo         V         P         K        K'\n");
  bool allFound = true;
  const double ratios[] = {1.0, 0.98, 0.95, 0.9};
  for (double ratio : ratios) {
    const double V = ratio * eos.Vo;
    const double P = eoscore::pressureAtVolume(eos, V);
    const double K = eoscore::bulkModulusAtVolume(eos, V);
    const double Kp = eoscore::bulkModulusDerivativeAtVolume(eos, V);
    std::printf("%8.3f %9.4f %9.4f %9.3f %9.4f\n", ratio, V, P, K, Kp);
    if (std::fabs(eoscore::volumeAtPressure(eos, P) - V) > 1e-4 * V) allFound = false;
  }
  return allFound ? 0 : 1;
}

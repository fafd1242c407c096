// Fits a third-order Birch-Murnaghan EoS with unit weights to a CSV file of
// P-V data (a title line, then P,sigP,V,sigV per line; an empty sigma is not
// given), starting from values estimated from the data alone, and prints
// the parameters with their ESDs and the volume at 5 GPa with its standard
// uncertainty. Units are those of the file.
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <eoscore/eoscore.h>
#include <eoscore/fit.h>
#include <eoscore/uncertainty.h>

namespace {

struct Columns {
  std::vector<double> P, sigP, V, sigV;
};

// The four comma-separated columns of every line after the title line.
bool readCsv(const char* path, Columns& c) {
  std::ifstream in(path);
  std::string line;
  if (!std::getline(in, line)) return false;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string field;
    std::vector<double>* columns[4] = {&c.P, &c.sigP, &c.V, &c.sigV};
    for (std::vector<double>* column : columns) {
      std::getline(fields, field, ',');
      column->push_back(field.empty() ? 0.0 : std::stod(field));
    }
  }
  return !c.P.empty();
}

}  // namespace

int main(int argc, char** argv) {
  Columns c;
  if (argc != 2 || !readCsv(argv[1], c)) {
    std::fprintf(stderr, "usage: library_fit FILE.csv (a title line, then P,sigP,V,sigV per line)\n");
    return 2;
  }
  const eoscore::FitData data{c.P, c.V, c.sigP, c.sigV};
  eoscore::EosModel start{eoscore::kBirchMurnaghan, 3, 0, 0.0, 0.0, 0.0, 0.0};
  if (!eoscore::estimateStartingModel(start.type, start.order, data, start)) {
    std::fprintf(stderr, "library_fit: no starting model from these data\n");
    return 1;
  }
  eoscore::FitOptions options;
  options.refine[0] = options.refine[1] = options.refine[2] = 1;  // Vo, Ko, Kp
  options.weighting = eoscore::Weighting::Unit;
  const eoscore::FitResult fit = eoscore::fitEos(start, options, data);
  if (fit.status != eoscore::FitStatus::Converged) {
    std::fprintf(stderr, "library_fit: the fit did not converge\n");
    return 1;
  }
  std::printf("Birch-Murnaghan, third order, %zu points, unit weights: converged in %d cycle%s\n", c.P.size(),
              fit.cycles, fit.cycles == 1 ? "" : "s");
  const char* names[3] = {"Vo", "Ko", "Kp"};
  for (int k = 0; k < 3; ++k) std::printf("  %s = %.4f +- %.4f\n", names[k], fit.value[k], fit.esd[k]);
  eoscore::StateAtPressure at5{};
  if (!eoscore::stateAtPressure(fit.model, fit.covariance, 5.0, at5)) {
    std::fprintf(stderr, "library_fit: no volume at 5 GPa\n");
    return 1;
  }
  std::printf("  V(5 GPa) = %.4f +- %.4f\n", at5.V.value, at5.V.sigma);
  return 0;
}

// talvor pressure's sigma_P from the sigma of each measured quantity (cell
// volume, cell edge, d-spacing, temperature, line) against central
// differences of its own pressures.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "program_run.h"

namespace {

using talvor::testing_support::runTalvor;
using talvor::testing_support::ScratchFolder;

// The P and sigma_P columns of the csv rows of one run.
std::vector<std::vector<double>> csvRows(const std::string& text) {
  std::vector<std::vector<double>> rows;
  std::istringstream in(text);
  std::string line;
  // Drops the header line, so that row 0 is the first row of values.
  std::getline(in, line);
  while (std::getline(in, line)) {
    std::vector<double> row;
    std::istringstream cells(line);
    // strtod gives 0 for an empty or non-numeric cell, which keeps the later columns at their own
    // index.
    for (std::string cell; std::getline(cells, cell, ',');) row.push_back(std::strtod(cell.c_str(), nullptr));
    rows.push_back(row);
  }
  return rows;
}

// Runs the program once with the measured quantity set to value and no sigma, and returns the
// pressure of the first row. If the run yields no row, at() throws and the test fails instead of
// going on with a made-up number.
double pressureAt(const std::vector<std::string>& base, const std::string& option, double value) {
  ScratchFolder dir;
  std::vector<std::string> args = base;
  std::ostringstream v;
  // Seventeen significant digits carry a double over exactly. With the default six, 3.950001 and
  // 3.949999 would both be passed as 3.95, and the slope would come out as 0.
  v.precision(17);
  v << value;
  args.insert(args.end(), {option, v.str()});
  const auto run = runTalvor(dir.path(), args);
  EXPECT_EQ(run.status, 0) << run.err;
  return csvRows(run.out).at(0).at(0);
}

// One measured quantity with its sigma. The step is in the unit of value and is half the distance
// between the two points of the difference, small enough to follow the local slope but large
// enough to stand clear of rounding.
struct SigmaCase {
  const char* name;
  std::vector<std::string> base;  // the scale and the fixed quantities
  const char *measured, *sigmaOption;
  double value, sigma, step;
};

TEST(PressureSigma, AgreesWithCentralDifferences) {
  const SigmaCase cases[] = {
      {"CellVolume", {"pressure", "--standard", "MgO-Tange2009", "--temperature", "2000"}, "--volume", "--sigma-volume",
       60.0, 0.03, 1e-4},
      {"CellEdge", {"pressure", "--standard", "Au-Fei2007", "--temperature", "1500"}, "--cell-edge", "--sigma-cell-edge",
       3.95, 0.001, 1e-6},
      {"DSpacing", {"pressure", "--standard", "Pt-Dorogokupets2007", "--temperature", "1200", "--hkl", "1,1,1"},
       "--d-spacing", "--sigma-d", 2.2, 0.0005, 1e-6},
      {"Temperature", {"pressure", "--standard", "Au-Anderson1989", "--volume", "60"}, "--temperature",
       "--sigma-temperature", 1800.0, 40.0, 1e-2},
      {"Wavenumber", {"pressure", "--gauge", "diamond-Akahama2006"}, "--wavenumber", "--sigma-wavenumber", 1600.0, 2.0,
       1e-3},
  };
  for (const SigmaCase& c : cases) {
    ScratchFolder dir;
    std::vector<std::string> args = c.base;
    // to_string writes six decimals, enough for the values and sigmas listed: 0.0005 becomes
    // 0.000500. A sigma below 0.000001 would need another format.
    args.insert(args.end(), {c.measured, std::to_string(c.value), c.sigmaOption, std::to_string(c.sigma)});
    const auto run = runTalvor(dir.path(), args);
    ASSERT_EQ(run.status, 0) << c.name << ": " << run.err;
    const double sigma = csvRows(run.out).at(0).at(1);
    // For the cell volume this is (P(60.0001) - P(59.9999)) / 0.0002.
    const double slope = (pressureAt(c.base, c.measured, c.value + c.step) -
                          pressureAt(c.base, c.measured, c.value - c.step)) / (2 * c.step);
    // Pressure falls as volume grows, so the slope can be negative while a sigma cannot; hence the
    // absolute value. The tolerance is relative, one millionth of the reported sigma.
    EXPECT_NEAR(sigma, std::abs(slope) * c.sigma, 1e-6 * sigma) << c.name;
  }
}

}  // namespace

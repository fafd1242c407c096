// The published P-V-T fits of examples/ by talvor fit --thermal, with the
// family, type, weighting and fixed parameters the data sets' notes name:
// each refined value within the fraction of its published ESD that the notes'
// independent refits reach, read back from the json talvor writes.
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include <eosdata/thermal_fit.h>

#include "program_run.h"

namespace {

using eos::ThermalParam;
using talvor::testing_support::runTalvor;
using talvor::testing_support::ScratchFolder;

const std::string kExamples = EXAMPLES_DIR;

struct PublishedCase {
  const char* name;
  std::vector<std::string> args;
  std::vector<std::tuple<ThermalParam, double, double>> published;  // value, ESD
  double withinEsd;
};

TEST(ThermalPublished, FitsReproduceThePublications) {
  using P = ThermalParam;
  const PublishedCase cases[] = {
      {"jadeite, expansion, BM3 (Zhao et al. 1997)",
       {kExamples + "/jadeite_zhao1997.csv", "--thermal", "expansion", "--tref", "300", "--fix", "Vo=403.0,Kp=5",
        "--start", "alpha1=0", "--weights", "unit"},
       {{P::Ko, 124.5, 4.0}, {P::alpha0, 2.56e-5, 0.22e-5}, {P::alpha1, 2.6e-9, 1.8e-9}, {P::dKdT, -0.0165, 0.0049}},
       0.7},
      {"MgO, MGD, q alone (Dewaele et al. 2000)",
       {kExamples + "/mgo_dewaele2000_heated.csv", "--thermal", "mgd", "--tref", "300", "--natoms", "2", "--z", "4",
        "--fix", "Vo=74.71,Ko=161,Kp=3.94,theta0=800,gamma0=1.45"},
       {{P::q, 0.8, 0.5}},
       0.1},
      {"MgAl2O4, expansion (Sueda et al. 2009)",
       {kExamples + "/cf_mgal2o4_sueda2009.csv", "--thermal", "expansion", "--tref", "300", "--fix",
        "Vo=240.1,Ko=205,Kp=4.1", "--start", "alpha1=0", "--weights", "unit"},
       {{P::alpha0, 1.96e-5, 0.13e-5}, {P::alpha1, 1.64e-8, 0.24e-8}, {P::dKdT, -0.030, 0.002}},
       1.0},
      {"MgAl2O4, MGD with theta0 refined (Sueda et al. 2009)",
       {kExamples + "/cf_mgal2o4_sueda2009.csv", "--thermal", "mgd", "--tref", "300", "--natoms", "7", "--z", "4",
        "--fix", "Vo=240.1,Ko=205,Kp=4.1", "--start", "theta0=1000", "--weights", "unit"},
       {{P::theta0, 1546, 104}, {P::gamma0, 1.73, 0.07}, {P::q, 2.03, 0.37}},
       1.0},
  };
  for (const PublishedCase& c : cases) {
    ScratchFolder folder;
    std::vector<std::string> args{"fit"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    args.insert(args.end(), {"--format", "json"});
    const auto run = runTalvor(folder.path(), args);
    ASSERT_EQ(run.status, 0) << c.name << ": " << run.err;
    eosdata::ThermalFitRecord r;
    std::string error;
    ASSERT_TRUE(eosdata::parseThermalFitJson(run.out, r, error)) << c.name << ": " << error;
    EXPECT_EQ(r.status, eos::MinimiserStatus::Converged) << c.name;
    for (const auto& [k, value, esd] : c.published) {
      EXPECT_NEAR(r.model[k], value, c.withinEsd * esd) << c.name << ": " << eos::thermalParamName(k);
      EXPECT_TRUE(r.parameters[static_cast<int>(k)].refined) << c.name;
    }
  }
}

}  // namespace

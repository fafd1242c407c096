// Thermal fits of data tables: the published fits of examples/ with the
// family, type, weighting and fixed parameters their notes name, the
// requests refused and why, isothermal fits of tables with temperatures, and
// the record's json read back to the same bits.
#include <cmath>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "eosdata/data_table.h"
#include "eosdata/fit_json.h"
#include "eosdata/thermal_fit.h"

namespace {

using eos::ThermalFamily;
using eos::ThermalParam;
using eosdata::RequestFault;
using eosdata::ThermalFitRequest;

eosdata::DataTable example(const std::string& file) {
  eosdata::DataTable t;
  eosdata::ReadError e;
  EXPECT_TRUE(eosdata::readDataFile(std::string(EXAMPLES_DIR) + "/" + file, t, e)) << e.message;
  return t;
}

void fix(ThermalFitRequest& q, ThermalParam k, double v) {
  q.fixed[static_cast<int>(k)] = true;
  q.fixValue[static_cast<int>(k)] = v;
}

void start(ThermalFitRequest& q, ThermalParam k, double v) {
  q.started[static_cast<int>(k)] = true;
  q.startValue[static_cast<int>(k)] = v;
}

ThermalFitRequest mgoRequest() {
  ThermalFitRequest q;
  q.family = ThermalFamily::Mgd;
  q.tref = 300;
  q.natoms = 2;
  q.z = 4;
  fix(q, ThermalParam::Vo, 74.71);
  fix(q, ThermalParam::Ko, 161);
  fix(q, ThermalParam::Kp, 3.94);
  fix(q, ThermalParam::theta0, 800);
  fix(q, ThermalParam::gamma0, 1.45);
  return q;
}

// Each published fit, staged as its notes say, within the fraction of the
// published ESD that independent refits reach; the defaults refine what the
// notes refine (alpha1 by its start, theta0 by its start).
TEST(ThermalFitTable, ReproducesThePublishedFits) {
  struct Case {
    const char* name;
    const char* file;
    ThermalFitRequest q;
    std::vector<std::tuple<ThermalParam, double, double>> published;
    double withinEsd;
  };
  std::vector<Case> cases;
  {
    ThermalFitRequest q;
    q.tref = 300;
    q.weights = eosdata::WeightRequest::Unit;
    fix(q, ThermalParam::Vo, 403.0);
    fix(q, ThermalParam::Kp, 5);
    start(q, ThermalParam::alpha1, 0);
    cases.push_back({"jadeite", "jadeite_zhao1997.csv", q,
                     {{ThermalParam::Ko, 124.5, 4.0}, {ThermalParam::alpha0, 2.56e-5, 0.22e-5},
                      {ThermalParam::alpha1, 2.6e-9, 1.8e-9}, {ThermalParam::dKdT, -0.0165, 0.0049}},
                     0.7});
    q.weights = eosdata::WeightRequest::SigmaV;
    cases.push_back({"jadeite v", "jadeite_zhao1997.csv", q, cases.back().published, 0.7});
  }
  for (auto w : {eosdata::WeightRequest::Auto, eosdata::WeightRequest::Unit, eosdata::WeightRequest::SigmaP,
                 eosdata::WeightRequest::SigmaV}) {
    ThermalFitRequest q = mgoRequest();
    q.weights = w;
    cases.push_back({"MgO", "mgo_dewaele2000_heated.csv", q, {{ThermalParam::q, 0.8, 0.5}}, 0.1});
  }
  {
    ThermalFitRequest q;
    q.tref = 300;
    q.weights = eosdata::WeightRequest::Unit;
    fix(q, ThermalParam::Vo, 240.1);
    fix(q, ThermalParam::Ko, 205);
    fix(q, ThermalParam::Kp, 4.1);
    start(q, ThermalParam::alpha1, 0);
    cases.push_back({"spinel expansion", "cf_mgal2o4_sueda2009.csv", q,
                     {{ThermalParam::alpha0, 1.96e-5, 0.13e-5}, {ThermalParam::alpha1, 1.64e-8, 0.24e-8},
                      {ThermalParam::dKdT, -0.030, 0.002}},
                     1.0});
    q.started[static_cast<int>(ThermalParam::alpha1)] = false;
    q.family = ThermalFamily::Mgd;
    q.natoms = 7;
    q.z = 4;
    start(q, ThermalParam::theta0, 1000);
    cases.push_back({"spinel mgd", "cf_mgal2o4_sueda2009.csv", q,
                     {{ThermalParam::theta0, 1546, 104}, {ThermalParam::gamma0, 1.73, 0.07}, {ThermalParam::q, 2.03, 0.37}},
                     1.0});
  }
  for (const Case& c : cases) {
    eosdata::ThermalFitRecord r;
    eosdata::RequestError e;
    ASSERT_TRUE(eosdata::fitThermalTable(example(c.file), c.q, r, e)) << c.name << ": " << e.message;
    EXPECT_EQ(r.status, eos::MinimiserStatus::Converged) << c.name;
    int refined = 0;
    for (const auto& [k, value, esd] : c.published) {
      EXPECT_NEAR(r.model[k], value, c.withinEsd * esd) << c.name << " " << eos::thermalParamName(k);
      EXPECT_TRUE(r.parameters[static_cast<int>(k)].refined) << c.name;
      ++refined;
    }
    EXPECT_EQ(static_cast<int>(r.covariance.names.size()), refined) << c.name;
  }
}

// Requests wrong in themselves, and tables a thermal fit cannot use.
TEST(ThermalFitTable, RefusesWithTheFaultAndWhy) {
  struct Case {
    const char* name;
    void (*change)(ThermalFitRequest&);
    const char* text;  // the table, or nullptr for the MgO data
    RequestFault fault;
    const char* message;
  };
  const Case cases[] = {
      {"ParameterOfTheOtherFamily", [](ThermalFitRequest& q) { fix(q, ThermalParam::alpha0, 1e-5); }, nullptr,
       RequestFault::UsageFault, "alpha0 is a parameter of the expansion family, not of mgd"},
      {"ImpliedKpp", [](ThermalFitRequest& q) { start(q, ThermalParam::Kpp, 0); }, nullptr, RequestFault::UsageFault,
       "Kpp is implied by bm3 and cannot be given"},
      {"MgdWithoutTheta0", [](ThermalFitRequest& q) { q.fixed[static_cast<int>(ThermalParam::theta0)] = false; },
       nullptr, RequestFault::UsageFault, "mgd needs theta0, fixed or started: P-V-T data give it no estimate"},
      {"MgdWithoutNatoms", [](ThermalFitRequest& q) { q.natoms = 0; }, nullptr, RequestFault::UsageFault,
       "mgd needs the number of atoms per formula unit (natoms)"},
      {"MgdWithoutZ", [](ThermalFitRequest& q) { q.z = 0; }, nullptr, RequestFault::UsageFault,
       "mgd needs Z, the formula units per cell of cubic-angstrom volumes, or volumes in cm3/mol"},
      {"TrefNotAboveZero", [](ThermalFitRequest& q) { q.tref = -5; }, nullptr, RequestFault::UsageFault,
       "the reference temperature must be above 0 K, not -5"},
      {"NoTemperatureColumn", [](ThermalFitRequest&) {}, "P,V\n1,70\n2,69\n3,68\n4,67\n5,66\n",
       RequestFault::NoTemperature, "no temperature column: a thermal fit needs one named T or temperature"},
      {"CellEdges", [](ThermalFitRequest&) {}, "P,a,T\n1,4.2,300\n2,4.19,300\n", RequestFault::UsageFault,
       "a thermal fit takes volumes, not cell edges (a column named a)"},
      {"PSigmasMissing", [](ThermalFitRequest& q) { q.weights = eosdata::WeightRequest::SigmaP; },
       "P,V,T\n1,70,300\n2,69,300\n3,68,1000\n4,67,1000\n5,66,1000\n", RequestFault::SigmaMissing, nullptr},
  };
  for (const Case& c : cases) {
    ThermalFitRequest q = mgoRequest();
    c.change(q);
    eosdata::DataTable t;
    if (c.text) {
      eosdata::ReadError re;
      ASSERT_TRUE(eosdata::parseDataText(c.text, "t.csv", t, re)) << re.message;
    } else {
      t = example("mgo_dewaele2000_heated.csv");
    }
    eosdata::ThermalFitRecord r;
    eosdata::RequestError e;
    EXPECT_FALSE(eosdata::fitThermalTable(t, q, r, e)) << c.name;
    EXPECT_EQ(e.fault, c.fault) << c.name;
    if (c.message) {
      EXPECT_EQ(e.message, c.message) << c.name;
    }
  }
}

// An isothermal fit of rows whose temperatures differ is refused with their
// range; rows of one temperature fit with the bits of the same file without
// its T column (excluding the hot rows counts).
TEST(ThermalFitTable, IsothermalFitsOfTablesWithTemperatures) {
  const char* base = "4.76,45.82\n7.51,45.46\n10.7,45.03\n13.55,44.64\n16.19,44.32\n";
  eosdata::DataTable plain, equal, varying;
  eosdata::ReadError re;
  ASSERT_TRUE(eosdata::parseDataText(std::string("P,V\n0,46.56\n") + base, "t.csv", plain, re));
  std::string withT = "P,V,T (K)\n0,46.56,300\n", hot = withT;
  for (const char* line = base; *line;) {
    const char* end = std::strchr(line, '\n');
    withT += std::string(line, end) + ",300\n";
    hot += std::string(line, end) + ",1200\n";
    line = end + 1;
  }
  ASSERT_TRUE(eosdata::parseDataText(withT, "t.csv", equal, re));
  ASSERT_TRUE(eosdata::parseDataText(hot, "t.csv", varying, re));
  eosdata::FitRequest q;
  eosdata::FitRecord a, b, c;
  eosdata::RequestError e;
  ASSERT_TRUE(eosdata::fitTable(plain, q, a, e));
  ASSERT_TRUE(eosdata::fitTable(equal, q, b, e)) << e.message;
  EXPECT_EQ(eosdata::fitJson(a), eosdata::fitJson(b));
  EXPECT_FALSE(eosdata::fitTable(varying, q, c, e));
  EXPECT_EQ(e.fault, RequestFault::TemperaturesVary);
  EXPECT_EQ(e.message, "the temperatures range from 300 to 1200 K");
  q.excluded = {0};
  EXPECT_TRUE(eosdata::fitTable(varying, q, c, e)) << e.message;
}

// A fit's json read back gives the same text and a model of the same bits,
// for each family and volume unit; a thermal json is told from an isothermal one.
TEST(ThermalFitTable, JsonReadsBackExactly) {
  ThermalFitRequest mgd = mgoRequest();
  ThermalFitRequest molar = mgoRequest();
  molar.cm3PerMol = true;
  molar.z = 0;
  fix(molar, ThermalParam::Vo, 74.71 * 0.6022140760 / 4);
  ThermalFitRequest expansion;
  expansion.excluded = {3};
  for (const ThermalFitRequest& q : {mgd, molar, expansion}) {
    eosdata::ThermalFitRecord r, back;
    eosdata::RequestError e;
    ASSERT_TRUE(eosdata::fitThermalTable(example("mgo_dewaele2000_heated.csv"), q, r, e)) << e.message;
    r.file = "mgo.csv";
    const std::string text = eosdata::thermalFitJson(r);
    std::string error;
    ASSERT_TRUE(eosdata::parseThermalFitJson(text, back, error)) << error;
    EXPECT_EQ(eosdata::thermalFitJson(back), text);
    for (int i = 0; i < eos::kThermalParamCount; ++i) {
      const auto k = static_cast<ThermalParam>(i);
      if (eosdata::hasParameter(r.model, k)) {
        EXPECT_EQ(back.model[k], r.model[k]) << eos::thermalParamName(k);
      }
    }
    EXPECT_EQ(back.model.volumeUnit, r.model.volumeUnit);
    EXPECT_EQ(back.covarianceValues(), r.covarianceValues());
    EXPECT_TRUE(eosdata::isThermalFitJson(text));
    EXPECT_EQ(back.points.size(), 41u);
    EXPECT_EQ(back.points[0].sigT, 200);
  }
  EXPECT_FALSE(eosdata::isThermalFitJson("{\"eos\": {}}"));
  EXPECT_FALSE(eosdata::isThermalFitJson("not json"));
}

}  // namespace

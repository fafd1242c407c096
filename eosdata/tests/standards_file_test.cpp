// The built-in table of standards and gauges: every scale there with its
// basis converted, the values its publications print or that independent
// evaluations of their formulas give, and the reader's refusals.
#include "eosdata/standards_file.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

const eosdata::StandardsTable& table() {
  static const eosdata::StandardsTable t = eosdata::builtInStandards();
  return t;
}

const eos::PressureStandard& standard(const char* id) {
  const eos::PressureStandard* s = eosdata::findStandard(table(), id);
  EXPECT_NE(s, nullptr) << id;
  return *s;
}

double pressure(const char* id, double V, double T) { return eos::standardPressure(standard(id), V, T).P; }

TEST(BuiltInStandards, EveryScaleIsThereInAnyCase) {
  for (const char* id :
       {"Au-Fei2007", "Pt-Fei2007", "NaCl-B2-Fei2007", "Ne-Fei2007", "MgO-Tange2009", "MgO-Tange2009-BM3",
        "MgO-Speziale2001", "Au-Dorogokupets2007", "Pt-Dorogokupets2007", "MgO-Dorogokupets2007",
        "NaCl-B1-Dorogokupets2007", "Au-Heinz1984", "Au-Shim2002", "Pt-Holmes1989", "Au-Anderson1989",
        "KCl-B2-Dewaele2012", "Au-Dewaele2004", "Cu-Dewaele2004", "W-Dewaele2004", "Ag-Dewaele2008", "Mo-Dewaele2008",
        "Re-Anzellini2014", "Au-Dorfman2012", "Pt-Dorfman2012", "NaCl-B2-Dorfman2012", "Ne-Dorfman2012"})
    EXPECT_NE(eosdata::findStandard(table(), id), nullptr) << id;
  for (const char* id : {"ruby-Mao1978", "ruby-Mao1986", "ruby-Dewaele2004", "ruby-Dewaele2008", "ruby-Jacobsen2008",
                         "ruby-Chijioke2005", "ruby-Dorogokupets2007", "ruby-Holzapfel2005", "ruby-Shen2020",
                         "SrB4O7-Datchi1997", "diamond-Akahama2006"})
    EXPECT_NE(eosdata::findGauge(table(), id), nullptr) << id;
  EXPECT_EQ(table().standards.size(), 26u);
  EXPECT_EQ(table().gauges.size(), 11u);
  EXPECT_EQ(eosdata::findStandard(table(), "au-FEI2007"), eosdata::findStandard(table(), "Au-Fei2007"));
}

// Each publication's basis converted once to A^3 per cell.
TEST(BuiltInStandards, VolumesInTheirPublicationsBases) {
  EXPECT_NEAR(standard("Pt-Holmes1989").V0, 60.4001, 5e-5);          // 101.9 bohr^3 per atom
  EXPECT_NEAR(standard("Re-Anzellini2014").V0, 29.4666, 5e-5);       // 8.8726 cm^3/mol, 2 atoms
  EXPECT_NEAR(standard("NaCl-B1-Dorogokupets2007").V0, 179.44, 5e-3);  // 27.015 cm^3/mol, Z = 4
  EXPECT_DOUBLE_EQ(standard("Au-Dewaele2004").V0, 67.848);           // 16.962 per atom
  EXPECT_DOUBLE_EQ(standard("W-Dewaele2004").V0, 31.724);            // bcc, 2 atoms
  EXPECT_EQ(standard("NaCl-B2-Fei2007").Z, 1);
  EXPECT_EQ(standard("NaCl-B2-Fei2007").n, 2);
  EXPECT_EQ(standard("Au-Dorogokupets2007").Tref, 298.15);
  EXPECT_EQ(standard("Au-Dewaele2004").Tref, 298);
}

struct CheckValue {
  const char* what;
  const char* id;
  double V, T, P, tolerance;
};

// Shim 2002 Table 2 prints 19.30 at V0 and 3000 K, reached only with the
// Debye energy's 0.125/0.12664 scaling (19.551 without). The other values are
// independent evaluations of the publications' formulas (the data folder's
// notes): Holmes 1989 with V0 = 101.9 bohr^3, Speziale 2001 with q = q0
// x^q1, and the Tref of each scale.
constexpr CheckValue kCheckValues[] = {
    {"Shim2002Table2", "Au-Shim2002", 67.847, 3000, 19.30, 0.005},
    {"Holmes1989AtV50", "Pt-Holmes1989", 50.0, 300, 85.85, 0.005},
    {"Speziale2001VariableQ", "MgO-Speziale2001", 0.75 * 74.71, 2000, 94.08, 0.005},
    {"Speziale2001VariableQHot", "MgO-Speziale2001", 0.65 * 74.71, 3000, 185.8, 0.05},
    {"Tange2009BelowTref", "MgO-Tange2009", 74.698, 298.15, -0.0087, 0.00005},
    {"Dorogokupets2007AboveTref", "Au-Dorogokupets2007", 67.848, 300, 0.0128, 0.00005},
};

class PublishedValue : public testing::TestWithParam<CheckValue> {};

TEST_P(PublishedValue, Reproduced) {
  const CheckValue& c = GetParam();
  EXPECT_NEAR(pressure(c.id, c.V, c.T), c.P, c.tolerance);
}

INSTANTIATE_TEST_SUITE_P(BuiltInStandards, PublishedValue, testing::ValuesIn(kCheckValues),
                         [](const auto& i) { return std::string(i.param.what); });

// Fei 2007's Debye-temperature law as printed, theta0 x^(-gamma), against the
// integrated law theta0 exp((gamma0 - gamma)/q): the latter's Debye
// temperature is higher, its pressure lower by the differences the table's
// notes give.
TEST(BuiltInStandards, FeiLawDiffersFromTheIntegratedLawAsNoted) {
  struct Case {
    const char* id;
    double x, T, difference;
  };
  for (const Case& c : {Case{"Au-Fei2007", 0.75, 1000, 0.015}, Case{"Au-Fei2007", 0.75, 2000, 0.019},
                        Case{"Pt-Fei2007", 0.75, 2000, 0.025}, Case{"NaCl-B2-Fei2007", 0.6, 2000, 0.037},
                        Case{"Ne-Fei2007", 0.4, 2000, 0.040}}) {
    eos::PressureStandard s = standard(c.id);
    const double V = c.x * s.V0, fei = eos::standardPressure(s, V, c.T).P;
    s.thermal.law = eos::GammaLaw::PowerLaw;
    EXPECT_NEAR(fei - eos::standardPressure(s, V, c.T).P, c.difference, 0.0005) << c.id << " " << c.T;
  }
}

TEST(BuiltInGauges, MaoToShenThroughTheRatioAndTheAbsoluteLine) {
  const eos::OpticalGauge& mao = *eosdata::findGauge(table(), "ruby-Mao1986");
  const eos::OpticalGauge& shen = *eosdata::findGauge(table(), "ruby-Shen2020");
  const double line = *eos::gaugeLine(mao, 100.0, mao.line0);
  EXPECT_NEAR(eos::gaugePressure(shen, shen.line0 * (line / mao.line0)).P, 105.82, 0.005);
  EXPECT_NEAR(eos::gaugePressure(shen, line).P, 105.78, 0.005);
  // 700 nm on Mao 1986 with either nominal line: 0.03 GPa apart.
  EXPECT_NEAR(eos::gaugePressure(mao, 700.0).P, 16.241, 0.0005);
  EXPECT_NEAR(eos::gaugePressure(mao, 700.0, 694.25).P, 16.212, 0.0005);
  // The diamond edge's K0' = 3.75 is the quadratic form's m = (K0' - 1)/2.
  EXPECT_DOUBLE_EQ(eosdata::findGauge(table(), "diamond-Akahama2006")->B, 1.375);
}

TEST(StandardsFile, CloseIdsOfAMistypedOne) {
  EXPECT_EQ(eosdata::closeIds(table(), "au-fei"), std::vector<std::string>{"Au-Fei2007"});
  const std::vector<std::string> near = eosdata::closeIds(table(), "Au-Fei2008");
  ASSERT_FALSE(near.empty());
  EXPECT_EQ(near.front(), "Au-Fei2007");
  EXPECT_LE(near.size(), 3u);
  EXPECT_TRUE(eosdata::closeIds(table(), "completely-unrelated-name").empty());
}

TEST(StandardsFile, UserRecordAddsOrReplaces) {
  const char* text = R"({"standards": [
    {"id": "Au-Mine2027", "material": "Au", "structure": "fcc",
     "isotherm": {"type": "vinet", "V0": 16.96, "V0_unit": "A3/atom", "K0": 167, "Kp": 6},
     "Z": 4, "n": 1, "Tref": 300, "thermal": {"model": "linear", "alphaK": 0.007},
     "validity": {"P": [0, 100], "T": [300, 1000]}},
    {"id": "au-fei2007", "material": "Au", "structure": "fcc",
     "isotherm": {"type": "bm3", "V0": 67.85, "K0": 167, "Kp": 5.77},
     "Z": 4, "n": 1, "Tref": 300, "thermal": {"model": "none"}}]})";
  eosdata::StandardsTable added, merged = table();
  std::string error;
  ASSERT_TRUE(eosdata::parseStandardsText(text, "mine.json", added, error)) << error;
  std::vector<std::string> replaced;
  eosdata::mergeStandards(merged, added, replaced);
  EXPECT_EQ(replaced, std::vector<std::string>{"au-fei2007"});
  EXPECT_EQ(merged.standards.size(), 27u);
  EXPECT_DOUBLE_EQ(eosdata::findStandard(merged, "Au-Mine2027")->V0, 16.96 * 4);
  EXPECT_EQ(eosdata::findStandard(merged, "Au-Fei2007")->isotherm, eos::StandardIsotherm::BirchMurnaghan3);
  // No validity given: NaN, never flagged.
  EXPECT_TRUE(std::isnan(eosdata::findStandard(merged, "Au-Fei2007")->validity.Pmax));
}

TEST(StandardsFile, RefusalsNameTheRecordAndKey) {
  const std::string good = R"("material": "Au", "structure": "fcc", "Z": 4, "n": 1, "Tref": 300,
     "isotherm": {"type": "vinet", "V0": 67.85, "K0": 167, "Kp": 6})";
  struct Case {
    const char* name;
    std::string text, message;
  };
  const Case cases[] = {
      {"NotJson", "{", "f.json: not a json file of standards"},
      {"NoId", R"({"standards": [{}]})", "f.json: standard 1: not an object with an 'id'"},
      {"MissingThermal", R"({"standards": [{"id": "X", )" + good + "}]}",
       "f.json: standard 'X': 'thermal' missing or not an object"},
      {"UnknownLaw", R"({"standards": [{"id": "X", )" + good + R"(, "thermal": {"model": "mgd", "law": "q", "theta0": 1, "gamma0": 1}}]})",
       "f.json: standard 'X': unknown law 'q' (powerlaw, fei, tange, speziale, altshuler)"},
      {"MissingParameter",
       R"({"standards": [{"id": "X", )" + good + R"(, "thermal": {"model": "mgd", "law": "fei", "theta0": 1, "gamma0": 1}}]})",
       "f.json: standard 'X': 'thermal.q' missing"},
      {"BadRange", R"({"standards": [{"id": "X", )" + good +
                       R"(, "thermal": {"model": "none"}, "validity": {"P": [5, 1]}}]})",
       "f.json: standard 'X': 'validity.P' is not a range [min, max]"},
      {"GivenTwice",
       R"({"standards": [{"id": "X", )" + good + R"(, "thermal": {"model": "none"}}, {"id": "x", )" + good +
           R"(, "thermal": {"model": "none"}}]})",
       "f.json: the id 'x' is given twice"},
      {"GaugeForm", R"({"gauges": [{"id": "G", "material": "ruby", "form": "cubic", "line": "wavelength"}]})",
       "f.json: gauge 'G': unknown form 'cubic' (powerlaw, quadratic, holzapfel, rational, edge)"},
  };
  for (const Case& c : cases) {
    eosdata::StandardsTable t;
    std::string error;
    EXPECT_FALSE(eosdata::parseStandardsText(c.text, "f.json", t, error)) << c.name;
    EXPECT_EQ(error, c.message) << c.name;
  }
}

}  // namespace

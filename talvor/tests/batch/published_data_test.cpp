// The published data sets of examples/ fitted from the command line: the
// same numbers as the console's FIT on the same data to every digit FIT
// prints, the published fits (and the independent check fits of the data
// sets' notes), a default fit that converges on every file, and eval reading
// a fit's json back.
#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <eosdata/fit_json.h>

#include "program_run.h"

namespace {

using talvor::testing_support::fileText;
using talvor::testing_support::runTalvor;
using talvor::testing_support::ScratchFolder;

const std::string kExamples = EXAMPLES_DIR;

std::string fixed(double v, int decimals) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.*f", decimals, v);
  return buffer;
}

eosdata::FitRecord fitOf(const std::vector<std::string>& args) {
  ScratchFolder folder;
  std::vector<std::string> all{"fit"};
  all.insert(all.end(), args.begin(), args.end());
  all.insert(all.end(), {"--format", "json"});
  const auto run = runTalvor(folder.path(), all);
  EXPECT_EQ(run.status, 0) << run.err;
  eosdata::FitRecord record;
  std::string error;
  EXPECT_TRUE(eosdata::parseFitJson(run.out, record, error)) << error;
  return record;
}

// One fit as the console does it: READ, INPUT, LOG, FIT refining every free
// parameter, with the weighting scheme asked for when the data carry sigmas.
struct ConsoleCase {
  const char* name;
  const char* csv;
  const char* dat;
  int rows;
  const char* eos;
  const char* weights;
  int type, order;
  std::vector<double> start;
  int scheme;  // the answer to the weighting question; 0 when none is asked
  bool linear = false;
  const char* csvText = nullptr;  // the data themselves, when not a file of examples/
  const char* datText = nullptr;
};

// Cell edges of a cubic crystal with their sigmas, in both formats.
constexpr const char* kEdgesCsv =
    "P,a,esd_a\n0.0,4.7592,0.0003\n2.1,4.7478,0.0003\n4.3,4.7364,0.0004\n6.2,4.7271,0.0003\n8.8,4.7150,0.0004\n"
    "10.9,4.7056,0.0004\n";
constexpr const char* kEdgesDat =
    "    0.0000    4.7592    0.0000    0.0003\n    2.1000    4.7478    0.0000    0.0003\n"
    "    4.3000    4.7364    0.0000    0.0004\n    6.2000    4.7271    0.0000    0.0003\n"
    "    8.8000    4.7150    0.0000    0.0004\n   10.9000    4.7056    0.0000    0.0004\n";

std::string consoleAnswers(const ConsoleCase& c) {
  std::ostringstream in;
  const char* kind = c.linear ? "1" : "0";
  in << "read\n" << c.dat << "\n" << kind << "\ninput\n" << kind << "\n" << c.type << "\n";
  if (c.type == 2 || c.type == 4) in << c.order << "\n";
  for (double v : c.start) in << v << "\n";
  in << "n\nlog\nfit.log\nfit\n\n";
  for (std::size_t k = 0; k < c.start.size(); ++k) in << "y\n";
  if (c.scheme > 0) in << c.scheme << "\n";
  // The pauses: after the parameter table, after every 20th point, after the table.
  for (int k = 0; k < 2 + c.rows / 20; ++k) in << "\n";
  in << "y\nn\nexit\n";
  return in.str();
}

struct ConsoleReport {
  std::vector<std::vector<std::string>> parameterLines;  // label, flag, value, shift, esd, ratio
  std::string weightedChi2;
  std::vector<std::vector<std::string>> correlationRows;
};

std::vector<std::string> words(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> out;
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}

ConsoleReport parseConsole(const std::string& text, std::size_t shown, std::size_t refined) {
  ConsoleReport r;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line) && line.find("RESULTS AFTER FINAL REFINEMENT CYCLE") == std::string::npos) {
  }
  std::getline(in, line);
  for (std::size_t k = 0; k < shown && std::getline(in, line); ++k) r.parameterLines.push_back(words(line));
  while (std::getline(in, line)) {
    const std::size_t at = line.find("CHI^2 (WEIGHTED)=");
    if (at != std::string::npos) r.weightedChi2 = words(line.substr(at + 17)).at(0);
    if (line.find("CORRELATION COEFFICIENTS") == std::string::npos) continue;
    std::getline(in, line);
    for (std::size_t k = 0; k < refined && std::getline(in, line); ++k)
      r.correlationRows.push_back(words(line.substr(line.find(':') + 1)));
    break;
  }
  return r;
}

const ConsoleCase kConsoleCases[] = {
    {"StishoviteBm3Unit", "stishovite_nishihara2005_300K.csv", "stishovite_nishihara2005.dat", 10, "bm3", "unit", 2,
     3, {46.5, 300, 4}, 1},
    {"StishoviteBm3SigmaV", "stishovite_nishihara2005_300K.csv", "stishovite_nishihara2005.dat", 10, "bm3", "v", 2, 3,
     {46.5, 300, 4}, 3},
    {"CorundumVinetUnit", "corundum_dewaele2013.csv", "corundum_dewaele2013.dat", 53, "vinet", "unit", 3, 3,
     {255, 250, 4}, 0},
    {"CorundumBm2Unit", "corundum_dewaele2013.csv", "corundum_dewaele2013.dat", 53, "bm2", "unit", 2, 2, {255, 250},
     0},
    {"StishoviteBm3BothSigmas", "stishovite_andrault2003.csv", "stishovite_andrault2003.dat", 27, "bm3", "both", 2,
     3, {46.5, 300, 4}, 4},
    {"StishoviteNaturalStrainSigmaP", "stishovite_andrault2003.csv", "stishovite_andrault2003.dat", 27, "ns3", "p", 4,
     3, {46.5, 300, 4}, 2},
    {"StishoviteBm4Both", "stishovite_andrault2003.csv", "stishovite_andrault2003.dat", 27, "bm4", "both", 2, 4,
     {46.5, 300, 4, -0.01}, 4},
    {"CellEdgesBm3SigmaOfA", "edges.csv", "edges.dat", 6, "bm3", "v", 2, 3, {4.76, 300, 4}, 3, true, kEdgesCsv,
     kEdgesDat},
};

class AgreesWithConsole : public testing::TestWithParam<ConsoleCase> {};

// talvor fit minimises in double precision to the minimum itself; the
// console stops once its shifts add up to 1e-5 ESDs and holds some constants
// in single precision. The two agree within a thousandth of each ESD (and
// one unit of the console's last digit).
TEST_P(AgreesWithConsole, WithinTheConsolesConvergence) {
  const ConsoleCase& c = GetParam();
  ScratchFolder folder;
  std::string csv = kExamples + "/" + c.csv;
  if (c.datText != nullptr) {
    talvor::testing_support::writeText(folder / c.dat, c.datText);
    talvor::testing_support::writeText(folder / c.csv, c.csvText);
    csv = (folder / c.csv).string();
  } else {
    std::filesystem::copy_file(kExamples + "/" + c.dat, folder / c.dat);
  }
  const auto session = runTalvor(folder.path(), {}, consoleAnswers(c));
  ASSERT_EQ(session.status, 0);
  const std::size_t shown = c.type == 1 || c.type == 3 ? 3 : std::min(c.order + 1, 4);
  const ConsoleReport console = parseConsole(session.out, shown, c.start.size());
  ASSERT_EQ(console.parameterLines.size(), shown) << session.out;

  // A linear fit shows ao; the console's cell edge takes its own exponent,
  // talvor fit's is the exact cube root: the same to the digits printed.
  const eosdata::FitRecord fit = fitOf({csv, "--eos", c.eos, "--weights", c.weights});
  EXPECT_EQ(fit.status, eos::MinimiserStatus::Converged);
  for (std::size_t k = 0; k < shown; ++k) {
    const auto& line = console.parameterLines[k];
    ASSERT_EQ(line.size(), 6u) << "slot " << k;
    const double esd = line[1] == "1" ? std::stod(line[4]) : 0.0;
    EXPECT_NEAR(fit.parameters[k].value, std::stod(line[2]), 1e-3 * esd + 1e-5) << line[0];
    if (line[1] == "1") {
      EXPECT_NEAR(fit.parameters[k].esd, esd, 1e-3 * esd + 1e-5) << line[0];
    }
  }
  EXPECT_NEAR(fit.chi2w, std::stod(console.weightedChi2), 1e-4 * fit.chi2w + 1e-4);
  ASSERT_EQ(console.correlationRows.size(), fit.correlation.names.size());
  for (std::size_t j = 0; j < console.correlationRows.size(); ++j)
    for (std::size_t k = 0; k < console.correlationRows[j].size(); ++k)
      EXPECT_NEAR(100.0 * fit.correlation.values[j][k], std::stod(console.correlationRows[j][k]), 0.011);
}

INSTANTIATE_TEST_SUITE_P(PublishedData, AgreesWithConsole, testing::ValuesIn(kConsoleCases),
                         [](const auto& i) { return std::string(i.param.name); });

// A published value with its uncertainty, as the source prints it.
struct Published {
  double value, esd;
  int decimals;
};

// The value to the printed digits; the ESD to within one unit of its last
// printed digit (check fits by another program round their ESDs differently).
void expectPublished(const eosdata::ParameterRecord& p, const Published& want, const char* name) {
  EXPECT_EQ(fixed(p.value, want.decimals), fixed(want.value, want.decimals)) << name;
  EXPECT_NEAR(p.esd, want.esd, 1.01 * std::pow(10.0, -want.decimals)) << name;
}

TEST(PublishedData, StishoviteBm3UnitWeightsGivesThePublishedFit) {
  // V0 = 46.56(1), K0 = 296(5), K' = 4.2(4); the independent check fit of
  // the notes: 46.5566(113), 296.1(4.7), 4.24(44).
  const auto fit = fitOf({kExamples + "/stishovite_nishihara2005_300K.csv", "--eos", "bm3", "--weights", "unit"});
  expectPublished(fit.parameters[0], {46.56, 0.01, 2}, "Vo");
  expectPublished(fit.parameters[1], {296, 5, 0}, "Ko");
  expectPublished(fit.parameters[2], {4.2, 0.4, 1}, "Kp");
  expectPublished(fit.parameters[0], {46.5566, 0.0113, 4}, "Vo");
  expectPublished(fit.parameters[1], {296.1, 4.7, 1}, "Ko");
  expectPublished(fit.parameters[2], {4.24, 0.44, 2}, "Kp");
}

TEST(PublishedData, CorundumVinetUnitWeightsGivesThePublishedIntervals) {
  // Published: V0 255.45(52), K0 254.1(7.6), K' 4.00(15) as 95 % intervals;
  // the independent check fit: 255.386(261), 253.88(3.85), 4.015(77).
  const auto fit = fitOf({kExamples + "/corundum_dewaele2013.csv", "--eos", "vinet", "--weights", "unit"});
  expectPublished(fit.parameters[0], {255.386, 0.261, 3}, "Vo");
  expectPublished(fit.parameters[1], {253.88, 3.85, 2}, "Ko");
  expectPublished(fit.parameters[2], {4.015, 0.077, 3}, "Kp");
  const Published published[3] = {{255.45, 0.52, 2}, {254.1, 7.6, 1}, {4.00, 0.15, 2}};
  for (int k = 0; k < 3; ++k) {
    EXPECT_LT(std::fabs(fit.parameters[k].value - published[k].value), published[k].esd) << k;
    EXPECT_NEAR(1.96 * fit.parameters[k].esd, published[k].esd, 0.011 * std::pow(10.0, 2 - published[k].decimals))
        << k;
  }
}

TEST(PublishedData, StishoviteTwoSetsOfSigmasGiveTheNotesCheckFit) {
  // The published values are not reproduced with the stored sigmas; the
  // notes' effective-variance fit of all 27 rows: 46.503(16), 317.5(6.5),
  // 4.02(34), chi2/dof 31.9.
  const auto fit = fitOf({kExamples + "/stishovite_andrault2003.csv", "--eos", "bm3", "--weights", "both"});
  expectPublished(fit.parameters[0], {46.503, 0.016, 3}, "Vo");
  expectPublished(fit.parameters[1], {317.5, 6.5, 1}, "Ko");
  expectPublished(fit.parameters[2], {4.02, 0.34, 2}, "Kp");
  EXPECT_EQ(fixed(fit.chi2w, 1), "31.9");
}

TEST(PublishedData, EveryFileFitsWithNoOption) {
  for (const char* file :
       {"corundum_dewaele2013.csv", "stishovite_andrault2003.csv", "stishovite_nishihara2005_300K.csv"}) {
    ScratchFolder folder;
    const auto run = runTalvor(folder.path(), {"fit", kExamples + "/" + file});
    EXPECT_EQ(run.status, 0) << file << "\n" << run.err;
    EXPECT_EQ(run.err, "") << file;
    EXPECT_NE(run.out.find("\nconverged"), std::string::npos) << file;
  }
}

TEST(PublishedData, EvalReadsTheFitsJsonBack) {
  ScratchFolder folder;
  const auto fitRun = runTalvor(folder.path(), {"fit", kExamples + "/stishovite_nishihara2005_300K.csv", "--weights",
                                                "unit", "--format", "json", "-o", "fit.json"});
  ASSERT_EQ(fitRun.status, 0) << fitRun.err;
  eosdata::FitRecord fit;
  std::string error;
  ASSERT_TRUE(eosdata::readFitJsonFile((folder / "fit.json").string(), fit, error)) << error;
  const auto eval = runTalvor(folder.path(), {"eval", "--model", "fit.json", "--pressure", "0,10"});
  ASSERT_EQ(eval.status, 0) << eval.err;
  std::istringstream lines(eval.out);
  std::string header, atZero, atTen;
  std::getline(lines, header);
  std::getline(lines, atZero);
  std::getline(lines, atTen);
  EXPECT_EQ(header, "P,V,K,Kp,f,F,sigma_V,sigma_K,sigma_Kp");
  // At P = 0 the volume is Vo and its sigma the ESD of Vo, read back exactly.
  const std::string vo = eosdata::shortestNumber(fit.model.Vo);
  EXPECT_EQ(atZero.substr(0, 2 + vo.size() + 1), "0," + vo + ",");
  EXPECT_NE(atZero.find("," + eosdata::shortestNumber(fit.parameters[0].esd) + ","), std::string::npos) << atZero;
  // At 10 GPa: the Birch-Murnaghan pressure of the volume given, computed
  // here in the textbook form with exact exponents.
  double V = 0.0;
  std::sscanf(atTen.c_str(), "10,%lf", &V);
  const double x = fit.model.Vo / V;
  const double y = std::pow(x, 2.0 / 3.0) - 1.0;
  const double P = 1.5 * fit.model.Ko * (std::pow(x, 7.0 / 3.0) - std::pow(x, 5.0 / 3.0)) *
                   (1.0 + 0.75 * (fit.model.Kp - 4.0) * y);
  EXPECT_NEAR(P, 10.0, 1e-12);
}

}  // namespace

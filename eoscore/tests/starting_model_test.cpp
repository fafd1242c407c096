// The starting model from the data alone: the fit converges from it on every
// published data set for every type and order, cell edges included; for
// unit weights of Birch-Murnaghan and Natural Strain it is the fit itself.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "eos_test_support.h"
#include "eoscore/fit.h"
#include "eoscore/uncertainty.h"

namespace eoscore {
namespace {

struct Observations {
  std::string name;
  std::vector<double> P, V, sigP, sigV;
  Weighting weighting = Weighting::Unit;
  FitData data() const { return {P, V, sigP, sigV}; }
};

// A data file of examples/ (four fields of ten columns: P, V, sigma P, sigma
// V; a sigma of 0 is not given), weighted by the sigmas it gives.
Observations readExample(const std::string& file) {
  Observations o;
  o.name = file;
  std::ifstream in("../examples/" + file);
  std::string line;
  while (std::getline(in, line)) {
    line.resize(40, ' ');
    o.P.push_back(std::stod(line.substr(0, 10)));
    o.V.push_back(std::stod(line.substr(10, 10)));
    o.sigP.push_back(std::stod(line.substr(20, 10)));
    o.sigV.push_back(std::stod(line.substr(30, 10)));
  }
  bool anySigP = false;
  bool anySigV = false;
  for (std::size_t i = 0; i < o.P.size(); ++i) {
    anySigP = anySigP || o.sigP[i] > 1e-5;
    anySigV = anySigV || o.sigV[i] > 1e-5;
  }
  o.weighting = anySigP && anySigV ? Weighting::Both : anySigV ? Weighting::SigmaV : Weighting::Unit;
  return o;
}

// Corundum's a axis (Dewaele and Torrent, Phys. Rev. B 88 (2013) 064107,
// table I): pressure in GPa and a in angstrom, fitted as a^3.
Observations corundumCellEdges() {
  const double rows[][2] = {
      {22.7, 4.645},   {28.8, 4.62},    {49.1, 4.54},    {54.9, 4.523},   {63.2, 4.499},   {69.2, 4.482},
      {74.6, 4.471},   {79.3, 4.451},   {91.4, 4.424},   {97.5, 4.411},   {103.8, 4.4},    {109.4, 4.388},
      {115.6, 4.37},   {122.2, 4.352},  {129.5, 4.343},  {136.3, 4.329},  {144.0, 4.314},  {148.0, 4.306},
      {153.0, 4.293},  {159.0, 4.283},  {165.0, 4.275},  {22.2, 4.6508},  {29.3, 4.6195},  {32.0, 4.6072},
      {36.7, 4.5894},  {42.0, 4.5687},  {50.6, 4.5399},  {55.3, 4.5267},  {59.8, 4.5122},  {66.3, 4.4926},
      {72.4, 4.476},   {77.3, 4.4637},  {82.3, 4.4513},  {1.32, 4.7524},  {1.9, 4.7509},   {2.4, 4.7481},
      {3.45, 4.7436},  {3.85, 4.7412},  {5.9, 4.7301},   {7.25, 4.7222},  {8.9, 4.7088},   {11.0, 4.7003},
      {12.55, 4.6897}, {15.65, 4.675},  {17.7, 4.6656},  {20.2, 4.6546},  {22.8, 4.6433},  {25.1, 4.6338},
      {27.6, 4.6222},  {30.2, 4.6133},  {32.5, 4.604},   {36.0, 4.5896},  {0.56, 4.7565}};
  Observations o;
  o.name = "corundum a axis";
  for (const auto& r : rows) {
    o.P.push_back(r[0]);
    o.V.push_back(r[1] * r[1] * r[1]);
  }
  return o;
}

std::vector<Observations> dataSets() {
  return {readExample("sample_bm3.dat"), readExample("stishovite_nishihara2005.dat"),
          readExample("stishovite_andrault2003.dat"), readExample("corundum_dewaele2013.dat"),
          corundumCellEdges()};
}

using testing_support::kEveryTypeOrder;
using testing_support::TypeOrder;

FitOptions optionsFor(const TypeOrder& to, Weighting weighting) {
  FitOptions o;
  const int freed = (to.type == kMurnaghan || to.type == kVinet) ? std::min(to.order, 3) : to.order;
  for (int k = 0; k < freed; ++k) o.refine[k] = 1;
  o.weighting = weighting;
  return o;
}

// From the estimate, the fit converges for every data set, type and order,
// with the weights the data's sigmas allow and with unit weights.
TEST(StartingModel, FitConvergesFromItOnEveryDataSet) {
  for (const Observations& o : dataSets()) {
    for (const TypeOrder& to : kEveryTypeOrder) {
      EosModel start{};
      ASSERT_TRUE(estimateStartingModel(to.type, to.order, o.data(), start))
          << o.name << " type " << to.type << " order " << to.order;
      EXPECT_EQ(start.type, to.type);
      EXPECT_EQ(start.order, to.order);
      for (const Weighting w : {o.weighting, Weighting::Unit}) {
        const FitResult r = fitEos(start, optionsFor(to, w), o.data());
        EXPECT_EQ(r.status, FitStatus::Converged)
            << o.name << " type " << to.type << " order " << to.order << " weighting " << static_cast<int>(w)
            << " after " << r.cycles << " cycles from Vo " << start.Vo << " Ko " << start.Ko << " Kp "
            << start.Kp << " Kpp " << start.Kpp;
      }
    }
  }
}

// Birch-Murnaghan and Natural Strain pressures are linear in Ko, Ko a, Ko b
// once Vo is fixed, so the estimate is the unweighted least-squares fit: the
// fit from it moves no parameter beyond its last digits.
TEST(StartingModel, IsTheUnweightedFitForSeriesTypes) {
  for (const Observations& o : dataSets()) {
    for (const TypeOrder& to : kEveryTypeOrder) {
      if (to.type != kBirchMurnaghan && to.type != kNaturalStrain) continue;
      EosModel start{};
      ASSERT_TRUE(estimateStartingModel(to.type, to.order, o.data(), start));
      const FitResult r = fitEos(start, optionsFor(to, Weighting::Unit), o.data());
      ASSERT_EQ(r.status, FitStatus::Converged);
      EXPECT_RELATIVELY_NEAR(start.Vo, r.model.Vo, 1e-9) << o.name << " order " << to.order;
      EXPECT_NEAR(start.Ko, r.model.Ko, 1e-4 * r.esd[1]) << o.name << " order " << to.order;
      if (to.order >= 3) {
        EXPECT_NEAR(start.Kp, r.model.Kp, 1e-4 * r.esd[2]) << o.name;
      }
    }
  }
}

// The published fit of Nishihara et al.: BM3 Vo 46.56(1), Ko 296(5), K'
// 4.2(4); the estimate lies within the published uncertainties.
TEST(StartingModel, NearThePublishedFit) {
  const Observations o = readExample("stishovite_nishihara2005.dat");
  EosModel start{};
  ASSERT_TRUE(estimateStartingModel(kBirchMurnaghan, 3, o.data(), start));
  EXPECT_NEAR(start.Vo, 46.56, 0.01);
  EXPECT_NEAR(start.Ko, 296.0, 5.0);
  EXPECT_NEAR(start.Kp, 4.2, 0.4);
}

TEST(StartingModel, KeepsTheLinearFlagAndSaysWhenTheDataCannotGiveOne) {
  const Observations o = corundumCellEdges();
  EosModel start{};
  start.linear = 1;
  ASSERT_TRUE(estimateStartingModel(kVinet, 3, o.data(), start));
  EXPECT_EQ(start.linear, 1);
  EXPECT_RELATIVELY_NEAR(std::cbrt(start.Vo), 4.759, 1e-3);

  const double nan = std::numeric_limits<double>::quiet_NaN();
  const std::vector<double> P{1.0, 2.0, 3.0}, V{99.0, 98.0, 97.0};
  const std::vector<double> sameV{98.0, 98.0, 98.0}, withNaN{99.0, nan, 97.0}, negative{99.0, -98.0, 97.0};
  const std::vector<double> one{1.0};
  struct Case {
    const char* name;
    FitData data;
  };
  const Case cases[] = {{"one volume", {P, sameV, {}, {}}},
                        {"a volume not a number", {P, withNaN, {}, {}}},
                        {"a negative volume", {P, negative, {}, {}}},
                        {"a pressure not a number", {withNaN, V, {}, {}}},
                        {"spans of different lengths", {P, one, {}, {}}},
                        {"no data", {{}, {}, {}, {}}}};
  for (const Case& c : cases) {
    EosModel m{kBirchMurnaghan, 3, 0, 7.0, 7.0, 7.0, 7.0};
    EXPECT_FALSE(estimateStartingModel(kBirchMurnaghan, 3, c.data, m)) << c.name;
    EXPECT_EQ(m.Vo, 7.0) << c.name;
  }
  // Two volumes give a second-order estimate; the third-order one takes its Kp.
  EosModel two{};
  const std::vector<double> twoP{0.0, 10.0}, twoV{100.0, 95.0};
  ASSERT_TRUE(estimateStartingModel(kBirchMurnaghan, 3, {twoP, twoV, {}, {}}, two));
  EXPECT_EQ(two.Kp, 4.0);
  EXPECT_NEAR(pressureAtVolume(two, 95.0), 10.0, 1e-9);
}

}  // namespace
}  // namespace eoscore

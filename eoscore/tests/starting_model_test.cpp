// The starting model from the data alone: the fit converges from it on every
// published data set for every type and order, cell edges included; for
// unit weights of Birch-Murnaghan and Natural Strain it is the fit itself.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "eos_test_support.h"
#include "published_data.h"
#include "starting_model_search.h"
#include "eoscore/fit.h"
#include "eoscore/uncertainty.h"

namespace eoscore {
namespace {

using testing_support::corundumCellEdges;
using testing_support::dataSets;
using testing_support::Observations;
using testing_support::readExample;
using testing_support::kEveryTypeOrder;
using testing_support::optionsFor;
using testing_support::TypeOrder;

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

// The Gauss-Newton steps and the exhaustive search that stands in where
// they do not settle are two ways to the same minimum: they agree on every
// published data set, type and order (to the golden section's precision in
// Vo, about 1e-8 of it where the minimum is flat).
TEST(StartingModel, StepsAndSearchAgreeOnEveryDataSet) {
  for (const Observations& o : dataSets()) {
    detail::StartingSample sample;
    sample.n = static_cast<int>(o.P.size());
    ASSERT_LE(sample.n, detail::kMaxSample);
    std::copy(o.P.begin(), o.P.end(), sample.P);
    std::copy(o.V.begin(), o.V.end(), sample.V);
    for (const TypeOrder& to : kEveryTypeOrder) {
      const bool series = to.type == kBirchMurnaghan || to.type == kNaturalStrain;
      const int usable = series ? to.order : (to.type == kVinet ? std::min(to.order, 3) : 3);
      EosModel stepped{}, searched{};
      ASSERT_TRUE(estimateStartingModel(to.type, to.order, o.data(), stepped));
      ASSERT_TRUE(detail::searchStartingModel(to.type, to.order, usable, sample, searched));
      EXPECT_RELATIVELY_NEAR(stepped.Vo, searched.Vo, 1e-8) << o.name << " type " << to.type << " order " << to.order;
      EXPECT_RELATIVELY_NEAR(stepped.Ko, searched.Ko, 1e-6) << o.name << " type " << to.type << " order " << to.order;
      EXPECT_NEAR(stepped.Kp, searched.Kp, 1e-5) << o.name << " type " << to.type << " order " << to.order;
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

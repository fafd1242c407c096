// The leading cycles in fast arithmetic followed by fitEos's last cycle give
// fitEos's result: the same status and cycle count, the values to a tiny
// fraction of their ESDs; fits that fail or do not converge are fitEos's own,
// bit for bit.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "eos_test_support.h"
#include "eoscore/leading_cycles.h"
#include "eoscore/uncertainty.h"
#include "published_data.h"

namespace eoscore {
namespace {

using testing_support::dataSets;
using testing_support::kEveryTypeOrder;
using testing_support::Observations;
using testing_support::optionsFor;
using testing_support::TypeOrder;

void expectSameFit(const FitResult& led, const FitResult& plain, const std::string& what) {
  ASSERT_EQ(led.status, plain.status) << what;
  EXPECT_EQ(led.cycles, plain.cycles) << what;
  for (int k = 0; k < 4; ++k) {
    if (plain.refine[k] != 1) continue;
    EXPECT_NEAR(led.value[k], plain.value[k], 1e-7 * plain.esd[k]) << what << " slot " << k;
    EXPECT_RELATIVELY_NEAR(led.esd[k], plain.esd[k], 1e-5) << what << " slot " << k;
  }
  EXPECT_RELATIVELY_NEAR(led.chi2w, plain.chi2w, 1e-9) << what;
}

void expectIdentical(const FitResult& led, const FitResult& plain, const std::string& what) {
  EXPECT_EQ(led.status, plain.status) << what;
  EXPECT_EQ(led.cycles, plain.cycles) << what;
  for (int k = 0; k < 4; ++k) {
    EXPECT_SAME_DOUBLE(led.value[k], plain.value[k]) << what << " slot " << k;
    EXPECT_SAME_DOUBLE(led.esd[k], plain.esd[k]) << what << " slot " << k;
  }
  EXPECT_SAME_DOUBLE(led.chi2w, plain.chi2w) << what;
}

// Starts from the data's estimate and from one well away from it (Vo 1 %
// high, Ko 20 % low, Kp 4), with the data's weights (Vo held) and unit
// weights (everything refined). Fits that do not converge from the far start
// are fitEos's own.
TEST(LeadingCycles, GiveFitEosResultOnEveryPublishedDataSet) {
  int leadingRun = 0;
  for (const Observations& o : dataSets()) {
    for (const TypeOrder& to : kEveryTypeOrder) {
      EosModel estimate{};
      ASSERT_TRUE(estimateStartingModel(to.type, to.order, o.data(), estimate));
      EosModel far = estimate;
      far.Vo *= 1.01;
      far.Ko *= 0.8;
      far.Kp = 4.0;
      applyImpliedValues(far);
      for (const bool fromFar : {false, true}) {
        const EosModel& start = fromFar ? far : estimate;
        for (const Weighting w : {o.weighting, Weighting::Unit}) {
          FitOptions options = optionsFor(to, w);
          // With the data's weights, Vo held at its start: the refined slots
          // are then not the first ones.
          if (w == o.weighting && w != Weighting::Unit) options.refine[0] = 0;
          const std::string what = o.name + " type " + std::to_string(to.type) + " order " +
                                   std::to_string(to.order) + " weighting " + std::to_string(static_cast<int>(w)) +
                                   (fromFar ? " far" : " estimate");
          const FitResult plain = fitEos(start, options, o.data());
          const FitResult led = fitWithLeadingCycles(start, options, o.data());
          EosModel lead{};
          int cycles = 0;
          if (leadingCycles(start, options, o.data(), lead, cycles)) {
            leadingRun += cycles > 0 ? 1 : 0;
            expectSameFit(led, plain, what);
          } else {
            EXPECT_NE(plain.status, FitStatus::Converged) << what;
            expectIdentical(led, plain, what);
          }
        }
      }
    }
  }
  EXPECT_GT(leadingRun, 100);
}

// Whatever fitEos would not finish by converging is left to fitEos itself:
// leadingCycles declines, and the result is fitEos's bit for bit.
TEST(LeadingCycles, LeaveFitsThatFailToFitEos) {
  const std::vector<double> P{0.0, 2.0, 4.0, 6.0, 8.0, 10.0};
  const std::vector<double> V{100.0, 98.6, 97.3, 96.1, 95.0, 93.9};
  const std::vector<double> sigP{0.05, 0.05, 0.0, 0.05, 0.05, 0.05};
  const std::vector<double> nearThreshold{0.05, 0.05, 1.5e-9, 0.05, 0.05, 0.05};
  const std::vector<double> sigV(6, 0.0);
  const std::vector<double> sameV(6, 98.0);
  const std::vector<double> shortV{100.0, 98.6};
  struct Case {
    const char* name;
    FitData data;
    Weighting weighting;
    int maxCycles;
    double startVo;
  };
  const Case cases[] = {
      {"a sigma P of 0", {P, V, sigP, {}}, Weighting::SigmaP, 15, 100.0},
      {"a sigma P within twice the threshold", {P, V, nearThreshold, {}}, Weighting::SigmaP, 15, 100.0},
      {"no sigma V where the weights need it", {P, V, {}, sigV}, Weighting::SigmaV, 15, 100.0},
      {"one volume only", {P, sameV, {}, {}}, Weighting::Unit, 15, 100.0},
      {"the cycle limit", {P, V, {}, {}}, Weighting::Unit, 2, 104.0},
      {"spans of different lengths", {P, shortV, {}, {}}, Weighting::Unit, 15, 100.0},
  };
  for (const Case& c : cases) {
    EosModel start{kBirchMurnaghan, 3, 0, c.startVo, 150.0, 4.0, 0.0};
    applyImpliedValues(start);
    FitOptions options;
    options.refine[0] = options.refine[1] = options.refine[2] = 1;
    options.weighting = c.weighting;
    options.maxCycles = c.maxCycles;
    EosModel lead{};
    int cycles = -1;
    EXPECT_FALSE(leadingCycles(start, options, c.data, lead, cycles)) << c.name;
    EXPECT_EQ(cycles, -1) << c.name;
    expectIdentical(fitWithLeadingCycles(start, options, c.data), fitEos(start, options, c.data), c.name);
  }
}

}  // namespace
}  // namespace eoscore

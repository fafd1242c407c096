// Strain and normalised pressure of observed points with their sigmas.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "eos_test_support.h"
#include "eoscore/uncertainty.h"

namespace eoscore {
namespace {

// P = 10(0.1), V = 90(0.05), Vo = 100(0.02): f, F and their sigmas computed
// by hand at 40 digits, the sigmas from numerical derivatives of f and F in
// P, V and Vo (independent), summed in quadrature.
struct HandCase {
  const char* name;
  int type;
  double f, sigf, F, sigF;
};
constexpr HandCase kHand[] = {
    {"BirchMurnaghan", kBirchMurnaghan, 0.036382992570396213, 0.00021114149369332067, 76.863090228561962,
     0.92895907429424398},
    {"Vinet", kVinet, 0.96548938359508805, 0.00019002734372730501, 4.5002207388607109,
     0.011610762707131229},
    {"NaturalStrain", kNaturalStrain, 0.0351201718859421, 0.00019681970749016922, 85.420994229269127,
     1.0048266334018749},
};

class StrainPointByHand : public testing::TestWithParam<HandCase> {};

TEST_P(StrainPointByHand, MatchesTheHandComputedSigmas) {
  const HandCase& c = GetParam();
  const StrainPoint s = strainPoint(c.type, 10.0, 0.1, 90.0, 0.05, 100.0, 0.02);
  EXPECT_RELATIVELY_NEAR(s.f, c.f, 1e-14);
  EXPECT_RELATIVELY_NEAR(s.F, c.F, 1e-14);
  // The sigmas' derivatives use exact exponents where f uses single-precision
  // ones: agreement to about 1e-7.
  EXPECT_RELATIVELY_NEAR(s.sigf, c.sigf, 1e-6);
  EXPECT_RELATIVELY_NEAR(s.sigF, c.sigF, 1e-6);
}

INSTANTIATE_TEST_SUITE_P(EveryStrainType, StrainPointByHand, testing::ValuesIn(kHand),
                         [](const auto& i) { return std::string(i.param.name); });

// With sigma P = 0 the sigma of F is still there: F depends on V through f.
// At V = Vo F has no value, nor a sigma; a Murnaghan model has no f-F at all.
TEST(StrainPoint, VolumeDependenceAndPointsWithoutF) {
  for (const HandCase& c : kHand) {
    const StrainPoint s = strainPoint(c.type, 10.0, 0.0, 90.0, 0.05, 100.0, 0.0);
    EXPECT_GT(s.sigF, 0.0) << c.name;
    const StrainPoint atVo = strainPoint(c.type, 0.0, 0.01, 100.0, 0.05, 100.0, 0.02);
    EXPECT_TRUE(std::isnan(atVo.F) && std::isnan(atVo.sigF)) << c.name;
    EXPECT_TRUE(std::isfinite(atVo.sigf)) << c.name;
  }
  const StrainPoint m = strainPoint(kMurnaghan, 10.0, 0.1, 90.0, 0.05, 100.0, 0.02);
  EXPECT_TRUE(std::isnan(m.f) && std::isnan(m.sigf) && std::isnan(m.F) && std::isnan(m.sigF));
  // A Vinet point in tension with a positive pressure: the logarithm has no
  // value.
  const StrainPoint v = strainPoint(kVinet, 1.0, 0.1, 110.0, 0.05, 100.0, 0.02);
  EXPECT_TRUE(std::isnan(v.F) && std::isnan(v.sigF));
}

}  // namespace
}  // namespace eoscore

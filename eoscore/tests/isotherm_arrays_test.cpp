// The array functions in every instruction set this CPU runs: against the
// 60-digit mpmath values of isotherm_reference.py, against the scalar
// functions within kArrayUlps, the same bits whatever the thread count and
// wherever the array is cut, and the scalar functions' domains.
#include "eoscore/isotherm_arrays.h"

#include <gtest/gtest.h>
#include <tbb/global_control.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "eos_test_support.h"
#include "isotherm_reference.h"

namespace eos {
namespace {

using eoscore::testing_support::relativelyNear;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kEps = std::numeric_limits<double>::epsilon();

using testing_reference::kReference;
using testing_reference::ReferenceRow;

std::vector<VectorIsa> runnableSets() {
  std::vector<VectorIsa> out;
  for (VectorIsa isa : {VectorIsa::Scalar, VectorIsa::Sse4, VectorIsa::Avx2, VectorIsa::Avx512}) {
    if (vectorIsaSupported(isa)) out.push_back(isa);
  }
  return out;
}

Isotherm modelOf(const ReferenceRow& r) { return {r.type, r.order, false, {r.Vo, r.Ko, r.Kp, r.Kpp}}; }

// |got - want| within `ulps` units of `scale`'s last place (both NaN passes).
::testing::AssertionResult withinUlps(double got, double want, double scale, double ulps) {
  if (std::isnan(want) || std::isnan(got)) {
    if (std::isnan(want) && std::isnan(got)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << got << " against " << want;
  }
  const double bound = ulps * kEps * std::fabs(scale);
  if (std::fabs(got - want) <= bound) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << got << " against " << want << ": "
                                       << std::fabs(got - want) / (kEps * std::fabs(scale)) << " ulps";
}

// Each reference row as an array of its volume, repeated so that it fills
// every lane position and a tail.
TEST(IsothermArrays, EveryInstructionSetAgreesWithHighPrecision) {
  for (VectorIsa isa : runnableSets()) {
    for (const ReferenceRow& r : kReference) {
      SCOPED_TRACE(std::string(vectorIsaName(isa)) + " type " + std::to_string(static_cast<int>(r.type)) +
                   " order " + std::to_string(r.order) + " V/Vo " + std::to_string(r.V / r.Vo));
      const Isotherm m = modelOf(r);
      const bool nearVo = std::fabs(r.V / r.Vo - 1.0) < 0.02;
      const double small = nearVo ? 1e-13 : 1e-14;
      const std::vector<double> V(11, r.V), Pd(11, r.Pd);
      std::vector<double> P(11), K(11), Vs(11);
      std::vector<PressureTerms> t(11);
      pressures(m, V, P, isa);
      bulkModuli(m, V, K, isa);
      pressureTermsAt(m, V, t, isa);
      volumesAtPressures(m, Pd, Vs, isa);
      for (std::size_t i = 0; i < V.size(); ++i) {
        EXPECT_TRUE(relativelyNear(P[i], r.P, small)) << "P";
        EXPECT_TRUE(relativelyNear(K[i], r.K, 1e-14)) << "K";
        EXPECT_TRUE(relativelyNear(Vs[i], r.Vsolved, 1e-14)) << "V(P)";
        EXPECT_TRUE(relativelyNear(t[i].P, r.P, small)) << "terms P";
        EXPECT_TRUE(relativelyNear(t[i].dPdV, -r.K / r.V, 1e-14)) << "dP/dV";
        EXPECT_TRUE(relativelyNear(t[i].dP.Vo, r.dVo, 1e-14)) << "dP/dVo";
        EXPECT_TRUE(relativelyNear(t[i].dP.Ko, r.dKo, small)) << "dP/dKo";
        if (r.dKp != 0.0) {
          EXPECT_TRUE(relativelyNear(t[i].dP.Kp, r.dKp, small)) << "dP/dKp";
        }
        if (r.dKpp != 0.0) {
          EXPECT_TRUE(relativelyNear(t[i].dP.Kpp, r.dKpp, small)) << "dP/dKpp";
        }
      }
    }
  }
}

// A dense sweep of volumes and pressures, each set against the scalar
// functions: P and dP/dV judged against |P| + K (P passes through 0 at Vo).
TEST(IsothermArrays, WithinTheStatedUlpsOfTheScalarFunctions) {
  const Isotherm models[] = {
      {EosType::BirchMurnaghan, 2, false, {46.5, 300, 4, 0}},
      {EosType::BirchMurnaghan, 3, false, {46.5, 300, 4.3, 0}},
      {EosType::BirchMurnaghan, 4, false, {162.3, 160, 5.5, -0.05}},
      {EosType::NaturalStrain, 3, false, {46.5, 300, 4.3, 0}},
      {EosType::NaturalStrain, 4, false, {46.5, 300, 5.0, -0.02}},
      {EosType::Vinet, 2, false, {74.7, 160, 1, 0}},
      {EosType::Vinet, 3, false, {74.7, 160, 6.2, 0}},
      {EosType::Murnaghan, 3, false, {255.3, 254, 4.0, 0}},
      {EosType::Murnaghan, 3, false, {255.3, 254, 0.0, 0}},
  };
  std::vector<double> V, P;
  for (int i = 0; i <= 1000; ++i) V.push_back(0.55 + 0.6 * i / 1000.0);
  for (int i = 0; i <= 1000; ++i) P.push_back(-5.0 + 400.0 * i / 1000.0);
  for (Isotherm m : models) {
    applyImpliedValues(m);
    std::vector<double> Vm(V.size());
    for (std::size_t i = 0; i < V.size(); ++i) Vm[i] = V[i] * m.p.Vo;
    for (VectorIsa isa : runnableSets()) {
      SCOPED_TRACE(std::string(vectorIsaName(isa)) + " type " + std::to_string(static_cast<int>(m.type)) +
                   " order " + std::to_string(m.order));
      std::vector<double> Pa(Vm.size()), Ka(Vm.size()), Va(P.size());
      std::vector<PressureTerms> t(Vm.size());
      pressures(m, Vm, Pa, isa);
      bulkModuli(m, Vm, Ka, isa);
      pressureTermsAt(m, Vm, t, isa);
      volumesAtPressures(m, P, Va, isa);
      for (std::size_t i = 0; i < Vm.size(); ++i) {
        const PressureTerms s = pressureTerms(m, Vm[i]);
        const double K = bulkModulus(m, Vm[i]);
        const double scale = std::fabs(s.P) + K;
        ASSERT_TRUE(withinUlps(Pa[i], s.P, scale, kArrayUlps)) << "P at " << Vm[i];
        ASSERT_TRUE(withinUlps(t[i].P, s.P, scale, kArrayUlps)) << "terms P at " << Vm[i];
        ASSERT_TRUE(withinUlps(Ka[i], K, K, kArrayUlps)) << "K at " << Vm[i];
        ASSERT_TRUE(withinUlps(t[i].dPdV, s.dPdV, s.dPdV, kArrayUlps)) << "dP/dV at " << Vm[i];
        ASSERT_TRUE(withinUlps(t[i].dP.Vo, s.dP.Vo, s.dP.Vo, kArrayUlps)) << "dP/dVo at " << Vm[i];
        // The slopes in Ko, Kp and Kpp vanish at Vo like P: judged against
        // their scale there, that of P's over the parameter.
        ASSERT_TRUE(withinUlps(t[i].dP.Ko, s.dP.Ko, scale / m.p.Ko, kArrayUlps)) << "dP/dKo at " << Vm[i];
        ASSERT_TRUE(withinUlps(t[i].dP.Kp, s.dP.Kp, scale, kArrayUlps)) << "dP/dKp at " << Vm[i];
        ASSERT_TRUE(withinUlps(t[i].dP.Kpp, s.dP.Kpp, scale * m.p.Ko, kArrayUlps)) << "dP/dKpp at " << Vm[i];
      }
      for (std::size_t i = 0; i < P.size(); ++i) {
        const double want = volumeAtPressure(m, P[i]).value_or(kNaN);
        ASSERT_TRUE(withinUlps(Va[i], want, want, kArrayUlps)) << "V at " << P[i];
      }
    }
  }
}

// The scalar functions' domains: an unusable model, volumes that are not
// positive and finite, pressures no volume of the branch has.
TEST(IsothermArrays, NoValueWhereTheScalarFunctionsHaveNone) {
  const Isotherm vinet{EosType::Vinet, 3, false, {74.7, 160, 6.2, 0}};
  const std::vector<double> V = {-1.0, 0.0, kInf, kNaN, 70.0, 74.7};
  // The Vinet EoS reaches its least pressure at finite expansion; -200 GPa
  // lies beyond it.
  const std::vector<double> P = {kNaN, kInf, -kInf, -200.0, 0.0, 10.0};
  for (VectorIsa isa : runnableSets()) {
    SCOPED_TRACE(vectorIsaName(isa));
    std::vector<double> Pa(V.size()), Va(P.size());
    std::vector<PressureTerms> t(V.size());
    pressures(vinet, V, Pa, isa);
    pressureTermsAt(vinet, V, t, isa);
    volumesAtPressures(vinet, P, Va, isa);
    for (std::size_t i = 0; i < 4; ++i) {
      EXPECT_TRUE(std::isnan(Pa[i])) << V[i];
      EXPECT_TRUE(std::isnan(t[i].P) && std::isnan(t[i].dPdV) && std::isnan(t[i].dP.Vo) && std::isnan(t[i].dP.Ko) &&
                  std::isnan(t[i].dP.Kp) && std::isnan(t[i].dP.Kpp))
          << V[i];
      EXPECT_TRUE(std::isnan(Va[i])) << P[i];
    }
    EXPECT_EQ(Pa[5], 0.0);
    EXPECT_EQ(Va[4], 74.7);
    EXPECT_GT(Va[5], 60.0);

    Isotherm unusable = vinet;
    unusable.p.Ko = -1.0;
    pressures(unusable, V, Pa, isa);
    volumesAtPressures(unusable, P, Va, isa);
    for (double x : Pa) EXPECT_TRUE(std::isnan(x));
    for (double x : Va) EXPECT_TRUE(std::isnan(x));
  }
}

bool sameBits(const std::vector<double>& a, const std::vector<double>& b) {
  return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0;
}

// Long arrays run in chunks on the pool: the same bits on 1, 2 and 8
// threads, and the same as a short array's (cut anywhere).
TEST(IsothermArrays, TheSameBitsWhateverTheThreadCount) {
  const Isotherm m{EosType::BirchMurnaghan, 3, false, {46.5, 300, 4.3, -0.0137}};
  const std::size_t n = 5 * kArrayChunk + 3;
  std::vector<double> V(n), P(n);
  for (std::size_t i = 0; i < n; ++i) {
    V[i] = 46.5 * (0.6 + 0.5 * static_cast<double>(i) / static_cast<double>(n));
    P[i] = -3.0 + 300.0 * static_cast<double>(i) / static_cast<double>(n);
  }
  std::vector<std::vector<double>> pressuresAt, volumesAt;
  for (int threads : {1, 2, 8}) {
    tbb::global_control limit(tbb::global_control::max_allowed_parallelism, static_cast<std::size_t>(threads));
    std::vector<double> Pa(n), Va(n);
    pressures(m, V, Pa);
    volumesAtPressures(m, P, Va);
    pressuresAt.push_back(Pa);
    volumesAt.push_back(Va);
  }
  EXPECT_TRUE(sameBits(pressuresAt[0], pressuresAt[1]) && sameBits(pressuresAt[0], pressuresAt[2]));
  EXPECT_TRUE(sameBits(volumesAt[0], volumesAt[1]) && sameBits(volumesAt[0], volumesAt[2]));
  // A piece of 13 from an odd place gives the bits of the whole array's.
  const std::size_t at = 3 * kArrayChunk - 5;
  std::vector<double> piece(13);
  pressures(m, std::span<const double>(V).subspan(at, 13), piece);
  EXPECT_EQ(std::memcmp(piece.data(), pressuresAt[0].data() + at, 13 * sizeof(double)), 0);
}

}  // namespace
}  // namespace eos

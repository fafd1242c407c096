// Results for one model of every type and order, computed independently from
// the formulas in double precision with the console's single-precision
// constants. A changed constant (a single-precision exponent replaced by the
// nearer double of its fraction) moves a value by some 1e9 ulps. The values
// pass through libm's pow, exp and log, whose last bit differs between
// machines (glibc takes other code without FMA), so they are compared within
// kLibmUlps; the console's transcripts hold its bits on any one machine.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "eos_test_support.h"
#include "eoscore/eoscore.h"

namespace eoscore {
namespace {

// Results at V = 80 (and P = 10 for the volume, f = 0.05 for the volume at a
// strain): pressure, K, K', volume at P, strain at V, F at that strain,
// volume at f, and the four pressure derivatives.
struct ReferenceCase {
  const char* name;
  EosModel model;
  double want[11];
};

const ReferenceCase kReference[] = {
    {"Murnaghan", {1, 3, 0, 100, 160, 5.5, 0.0},
     {70.16636973986992, 545.9150335692846, 5.5, 94.76966987167677, 0.0, 0.0, 0.0,
      5.459150335692846, 0.438539810874187, 9.391099921199322, 0.0}},
    {"BirchOrder2", {2, 2, 0, 100, 160, 4.0, -0.02430555522441864},
     {55.83733778306087, 362.36658088252864, 3.4007581295517046, 94.56458521835866,
      0.08019860677388702, 160.0, 86.67841720414474, 3.623665602021537, 0.3489833611441304,
      6.717115044246604, 0.0}},
    {"BirchOrder3", {2, 3, 0, 100, 160, 5.5, -0.04774305522441864},
     {65.91301034943078, 476.34961849793194, 4.445936341173561, 94.75336744315058,
      0.08019860677388702, 188.87149843859933, 86.67841720414474, 4.7634958956550815,
      0.41195631468394234, 6.717115044246604, 0.0}},
    {"BirchOrder4", {2, 4, 0, 100, 160, 5.5, -0.05},
     {65.71847858519062, 473.2107102252928, 4.393117788382172, 94.75259295279042,
      0.08019860677388702, 188.31407425768026, 86.67841720414474, 4.7321067968660415,
      0.38380532775301673, 8.87192811660058, 86.19252289415905}},
    {"VinetOrder3", {3, 3, 0, 100, 160, 5.5, -0.06115451380610466},
     {64.7731547202544, 458.08879836233933, 4.135335062426433, 94.74876083417671,
      0.928317764664724, 5.559028903746939, 0.012500000000000002, 4.580887007709639,
      0.40483221700159, 6.964626780098274, 0.0}},
    {"NaturalOrder2", {4, 2, 0, 100, 160, 2.0, -0.00625},
     {44.628710262841956, 244.62871437581637, 1.8175655426003878, 94.27787292469198,
      0.07438118377140324, 160.0, 86.07079764250578, 2.4462871026284194, 0.2789294391427622,
      4.979304449311737, 59.25864948768355}},
    {"NaturalOrder3", {4, 3, 0, 100, 160, 5.5, -0.1046875},
     {62.05627583543303, 418.2567759063007, 3.5252442831881803, 94.73474886002371,
      0.07438118377140324, 222.48019436797873, 86.07079764250578, 4.182567617553799,
      0.3878517239714564, 4.979304449311737, 59.25864948768355}},
    {"NaturalOrder4", {4, 4, 0, 100, 160, 5.5, -0.05},
     {65.29698322929072, 465.0664048844789, 4.204425653605761, 94.75208845160402,
      0.07438118377140324, 234.09857141637275, 86.07079764250578, 4.650663830807153,
      0.3895878172181659, 7.942236923695914, 59.25864948768355}},
};

// The few ulps of a chain of a few libm calls, each within an ulp of the
// true value, and the differences that follow them.
constexpr std::uint64_t kLibmUlps = 16;

class ReferenceValues : public testing::TestWithParam<ReferenceCase> {};

TEST_P(ReferenceValues, AgreeWithinAFewUlps) {
  const ReferenceCase& c = GetParam();
  const EosModel& m = c.model;
  const double V = 80.0;
  const double f = strainAtVolume(m, V);
  const int refineAll[4] = {1, 1, 1, 1};
  double d[4];
  double row[4];
  pressureDerivatives(m, refineAll, V, d, row);
  const double got[11] = {pressureAtVolume(m, V),
                          bulkModulusAtVolume(m, V),
                          bulkModulusDerivativeAtVolume(m, V),
                          volumeAtPressure(m, 10.0),
                          f,
                          normalisedPressureAtStrain(m, f),
                          volumeAtStrain(m, 0.05),
                          d[0],
                          d[1],
                          d[2],
                          d[3]};
  const char* what[11] = {"P", "K", "K'", "V(P)", "f", "F(f)", "V(f)",
                          "dP/dVo", "dP/dKo", "dP/dKp", "dP/dKpp"};
  for (int i = 0; i < 11; ++i) {
    SCOPED_TRACE(what[i]);
    EXPECT_WITHIN_ULPS(got[i], c.want[i], kLibmUlps);
  }
}

INSTANTIATE_TEST_SUITE_P(Eos, ReferenceValues, testing::ValuesIn(kReference),
                         [](const auto& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace eoscore

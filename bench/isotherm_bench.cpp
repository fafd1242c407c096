// The double-precision library (isotherm.h, propagation.h) side by side with
// the console's arithmetic (eoscore.h, uncertainty.h) on the same models and
// values: pressure, K' (closed form against central differences), P with its
// parameter derivatives, the precise volume at a pressure, V, K and K' with
// their sigmas, and the integral of V dP. Each pair is named console... and
// double...; the ratio of their times, read from one run, is the figure.
#include <benchmark/benchmark.h>

#include "eoscore/eoscore.h"
#include "eoscore/model_conversion.h"
#include "eoscore/propagation.h"
#include "eoscore/uncertainty.h"

namespace {

eoscore::EosModel implied(eoscore::EosModel m) {
  eoscore::applyImpliedValues(m);
  return m;
}

// By console type number, 1-4: a third-order model of each type.
const eoscore::EosModel kModels[5] = {
    {},
    {1, 3, 0, 100, 160, 5.5, 0},
    implied({2, 3, 0, 100, 160, 5.5, 0}),
    implied({3, 3, 0, 100, 160, 5.5, 0}),
    implied({4, 3, 0, 100, 160, 5.5, 0}),
};

eos::Isotherm isotherm(int type) { return eoscore::isothermOf(kModels[type]); }

constexpr double kVolumes[8] = {62.0, 70.0, 78.0, 86.0, 92.0, 97.0, 101.0, 106.0};
constexpr double kPressures[8] = {1.0, 5.0, 10.0, 20.0, 40.0, 60.0, 100.0, 150.0};

// The covariance of a third-order fit of 30 points or so.
eoscore::ParameterCovariance consoleCovariance() {
  eoscore::ParameterCovariance c;
  c.count = 3;
  const double sigma[3] = {0.02, 2.0, 0.1};
  const double rho[3][3] = {{1.0, -0.6, 0.45}, {-0.6, 1.0, -0.92}, {0.45, -0.92, 1.0}};
  for (int i = 0; i < 3; ++i) {
    c.slots[i] = i;
    for (int j = 0; j < 3; ++j) c.matrix[i][j] = rho[i][j] * sigma[i] * sigma[j];
  }
  return c;
}

void consolePressure(benchmark::State& state) {
  const eoscore::EosModel& m = kModels[state.range(0)];
  for (auto _ : state)
    for (double V : kVolumes) benchmark::DoNotOptimize(eoscore::pressureAtVolume(m, V));
}
void doublePressure(benchmark::State& state) {
  const eos::Isotherm m = isotherm(static_cast<int>(state.range(0)));
  for (auto _ : state)
    for (double V : kVolumes) benchmark::DoNotOptimize(eos::pressure(m, V));
}
BENCHMARK(consolePressure)->DenseRange(1, 4)->ArgName("type");
BENCHMARK(doublePressure)->DenseRange(1, 4)->ArgName("type");

void consoleModulusDerivative(benchmark::State& state) {
  const eoscore::EosModel& m = kModels[state.range(0)];
  for (auto _ : state)
    for (double V : kVolumes) benchmark::DoNotOptimize(eoscore::bulkModulusDerivativeAtVolume(m, V));
}
void doubleModulusDerivative(benchmark::State& state) {
  const eos::Isotherm m = isotherm(static_cast<int>(state.range(0)));
  for (auto _ : state)
    for (double V : kVolumes) benchmark::DoNotOptimize(eos::bulkModulusDerivative(m, V));
}
BENCHMARK(consoleModulusDerivative)->DenseRange(1, 4)->ArgName("type");
BENCHMARK(doubleModulusDerivative)->DenseRange(1, 4)->ArgName("type");

void consolePressureDerivatives(benchmark::State& state) {
  const eoscore::EosModel& m = kModels[state.range(0)];
  const int refine[4] = {1, 1, 1, 0};
  for (auto _ : state) {
    for (double V : kVolumes) {
      double d[4], packed[4];
      eoscore::pressureDerivatives(m, refine, V, d, packed);
      benchmark::DoNotOptimize(eoscore::pressureAtVolume(m, V));
      benchmark::DoNotOptimize(d);
    }
  }
}
void doublePressureTerms(benchmark::State& state) {
  const eos::Isotherm m = isotherm(static_cast<int>(state.range(0)));
  for (auto _ : state)
    for (double V : kVolumes) benchmark::DoNotOptimize(eos::pressureTerms(m, V));
}
BENCHMARK(consolePressureDerivatives)->DenseRange(1, 4)->ArgName("type");
BENCHMARK(doublePressureTerms)->DenseRange(1, 4)->ArgName("type");

void consolePreciseVolume(benchmark::State& state) {
  const eoscore::EosModel& m = kModels[state.range(0)];
  for (auto _ : state) {
    for (double P : kPressures) {
      double V = 0.0;
      benchmark::DoNotOptimize(eoscore::solveVolume(m, P, V) ? V : -1.0);
    }
  }
}
void doubleVolume(benchmark::State& state) {
  const eos::Isotherm m = isotherm(static_cast<int>(state.range(0)));
  for (auto _ : state)
    for (double P : kPressures) benchmark::DoNotOptimize(eos::volumeAtPressure(m, P));
}
BENCHMARK(consolePreciseVolume)->DenseRange(1, 4)->ArgName("type");
BENCHMARK(doubleVolume)->DenseRange(1, 4)->ArgName("type");

void consoleStateAtPressure(benchmark::State& state) {
  const eoscore::EosModel& m = kModels[state.range(0)];
  const eoscore::ParameterCovariance c = consoleCovariance();
  for (auto _ : state) {
    for (double P : kPressures) {
      eoscore::StateAtPressure s;
      benchmark::DoNotOptimize(eoscore::stateAtPressure(m, c, P, s));
      benchmark::DoNotOptimize(s);
    }
  }
}
void doubleStateAtPressure(benchmark::State& state) {
  const eos::Isotherm m = isotherm(static_cast<int>(state.range(0)));
  const eos::Covariance c = eoscore::covarianceOf(consoleCovariance());
  for (auto _ : state)
    for (double P : kPressures) benchmark::DoNotOptimize(eos::stateAtPressure(m, c, P));
}
BENCHMARK(consoleStateAtPressure)->DenseRange(1, 4)->ArgName("type");
BENCHMARK(doubleStateAtPressure)->DenseRange(1, 4)->ArgName("type");

void consoleVolumeIntegral(benchmark::State& state) {
  const eoscore::EosModel& m = kModels[state.range(0)];
  for (auto _ : state) {
    int stages = 0;
    benchmark::DoNotOptimize(eoscore::volumeIntegral(m, 10.0, stages));
  }
}
void doubleVolumeIntegral(benchmark::State& state) {
  const eos::Isotherm m = isotherm(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(eos::volumeIntegral(m, 10.0));
}
BENCHMARK(consoleVolumeIntegral)->DenseRange(1, 4)->ArgName("type");
BENCHMARK(doubleVolumeIntegral)->DenseRange(1, 4)->ArgName("type");

}  // namespace

BENCHMARK_MAIN();

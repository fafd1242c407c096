// Speed of the EoS library: pressure per type, the parameter derivatives, the
// volume search (typical and not converging), the volume integral, and the
// precise volume at a pressure with its propagated uncertainty.
//
// The volume search and the integral must cost no more than their pressure
// evaluations (within 1.2x). Each of their benchmarks has a partner named
// "...Pressures/<case>" that only evaluates the pressure at the very volumes
// the operation visits, each volume waiting for the previous pressure as in
// the search: the ratio of the two times is the figure to check. The counter
// "evals" gives the number of pressure evaluations (a Murnaghan volume, a
// closed form, counts as one).
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "eoscore/eoscore.h"
#include "eoscore/uncertainty.h"

namespace {

using eoscore::EosModel;

EosModel implied(EosModel m) {
  eoscore::applyImpliedValues(m);
  return m;
}

const EosModel kModels[5] = {
    {},
    {1, 3, 0, 100, 160, 5.5, 0},
    implied({2, 3, 0, 100, 160, 5.5, 0}),
    implied({3, 3, 0, 100, 160, 5.5, 0}),
    implied({4, 3, 0, 100, 160, 5.5, 0}),
};

// Volumes cycled through so that no call can be folded into the next.
constexpr int kVolumeCount = 16;
double volumeAt(int i) { return 70.0 + 2.0 * (i % kVolumeCount); }

void pressurePerType(benchmark::State& state) {
  const EosModel& m = kModels[state.range(0)];
  int i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(eoscore::pressureAtVolume(m, volumeAt(i++)));
}
BENCHMARK(pressurePerType)->DenseRange(1, 4)->ArgName("type");

void derivativesPerType(benchmark::State& state) {
  const EosModel& m = kModels[state.range(0)];
  const int refine[4] = {1, 1, 1, 0};
  double d[4];
  double row[4];
  int i = 0;
  for (auto _ : state) {
    eoscore::pressureDerivatives(m, refine, volumeAt(i++), d, row);
    benchmark::DoNotOptimize(row);
  }
}
BENCHMARK(derivativesPerType)->DenseRange(1, 4)->ArgName("type");

// The volumes at which one volume search evaluates the pressure, retraced
// step by step: once before its loop and once per trial volume. A Murnaghan
// volume is a closed form; its result stands for its one evaluation. Returns
// false when the retrace does not end where the library's search ends.
bool appendSearchVolumes(const EosModel& m, double P, std::vector<double>& volumes) {
  const double found = eoscore::volumeAtPressure(m, P);
  if (m.type == eoscore::kMurnaghan) {
    volumes.push_back(found);
    return true;
  }
  double V = 0.949999988079071 * m.Vo;
  double step = 0.009999999776482582 * m.Vo;
  volumes.push_back(V);
  double previous = P - eoscore::pressureAtVolume(m, V);
  for (int n = 0;; ++n) {
    if (n > 10000) return found == m.Vo;
    V = V + step;
    volumes.push_back(V);
    const double d = P - eoscore::pressureAtVolume(m, V);
    if (previous * d < 0.0) {
      step = -step * (1.0 + previous / std::fabs(previous - d));
    } else if (std::fabs(d) > std::fabs(previous)) {
      step = -step;
    }
    previous = d;
    if (!(std::fabs(d) > std::fabs(P) * 9.999999747378752e-06)) return found == V;
  }
}

// The integral searches at the target pressure, then at 2^(j-2) midpoints in
// stage j.
bool appendIntegralVolumes(const EosModel& m, double P, std::vector<double>& volumes) {
  int stages = 0;
  eoscore::volumeIntegral(m, P, stages);
  if (!appendSearchVolumes(m, P, volumes)) return false;
  int n = 1;
  for (int j = 2; j <= stages; ++j) {
    const double delta = P / n;
    double p = 0.5 * delta;
    for (int i = 0; i < n; ++i, p = p + delta) {
      if (!appendSearchVolumes(m, p, volumes)) return false;
    }
    n = 2 * n;
  }
  return true;
}

using VolumeTrace = bool (*)(const EosModel&, double, std::vector<double>&);

void pressuresAlone(benchmark::State& state, VolumeTrace trace, EosModel m, double P) {
  std::vector<double> volumes;
  if (!trace(m, P, volumes)) {
    state.SkipWithError("the retraced search does not match the library's");
    return;
  }
  for (auto _ : state) {
    double chained = 0.0;
    for (double V : volumes) chained = eoscore::pressureAtVolume(m, V + 0.0 * chained);
    benchmark::DoNotOptimize(chained);
  }
  state.counters["evals"] = static_cast<double>(volumes.size());
}

void volumeSearch(benchmark::State& state, EosModel m, double P) {
  for (auto _ : state) benchmark::DoNotOptimize(eoscore::volumeAtPressure(m, P));
}

void searchPressures(benchmark::State& state, EosModel m, double P) {
  pressuresAlone(state, appendSearchVolumes, m, P);
}

void volumeIntegral(benchmark::State& state, EosModel m, double P) {
  int stages = 0;
  for (auto _ : state) benchmark::DoNotOptimize(eoscore::volumeIntegral(m, P, stages));
  state.counters["stages"] = stages;
}

void integralPressures(benchmark::State& state, EosModel m, double P) {
  pressuresAlone(state, appendIntegralVolumes, m, P);
}

// The worked example of the search, and a target above the pressure maximum
// (about 11.0) of a model with Kp = -2: 10001 trial volumes, then Vo.
const EosModel kSearchTypical = implied({2, 3, 0, 100, 160, 4, 0});
const EosModel kSearchNoRoot = implied({2, 3, 0, 100, 100, -2, 0});
BENCHMARK_CAPTURE(volumeSearch, typical, kSearchTypical, 10.0);
BENCHMARK_CAPTURE(searchPressures, typical, kSearchTypical, 10.0);
BENCHMARK_CAPTURE(volumeSearch, notConverging, kSearchNoRoot, 30.0);
BENCHMARK_CAPTURE(searchPressures, notConverging, kSearchNoRoot, 30.0);

// The worked examples of the integral.
const EosModel kIntegralMurnaghan{1, 3, 0, 100, 100, 4, 0};
const EosModel kIntegralBirch = implied({2, 3, 0, 100, 100, 4, 0});
BENCHMARK_CAPTURE(volumeIntegral, murnaghanP10, kIntegralMurnaghan, 10.0);
BENCHMARK_CAPTURE(integralPressures, murnaghanP10, kIntegralMurnaghan, 10.0);
BENCHMARK_CAPTURE(volumeIntegral, murnaghanP0_5, kIntegralMurnaghan, 0.5);
BENCHMARK_CAPTURE(integralPressures, murnaghanP0_5, kIntegralMurnaghan, 0.5);
BENCHMARK_CAPTURE(volumeIntegral, murnaghanP50, kIntegralMurnaghan, 50.0);
BENCHMARK_CAPTURE(integralPressures, murnaghanP50, kIntegralMurnaghan, 50.0);
BENCHMARK_CAPTURE(volumeIntegral, birchP10, kIntegralBirch, 10.0);
BENCHMARK_CAPTURE(integralPressures, birchP10, kIntegralBirch, 10.0);

// The precise volume next to the console's search: one model of each type
// over the same eight pressures from 1 to 150 (Ko = 160, so V/Vo from 0.99
// down to about 0.6), one call per pressure. The ratio preciseVolume /
// consoleSearch of one type is the figure; it should stay at or below 1.
constexpr double kPressures[8] = {1.0, 5.0, 10.0, 20.0, 40.0, 60.0, 100.0, 150.0};

void consoleSearch(benchmark::State& state) {
  const EosModel& m = kModels[state.range(0)];
  for (auto _ : state) {
    for (double P : kPressures) benchmark::DoNotOptimize(eoscore::volumeAtPressure(m, P));
  }
}
BENCHMARK(consoleSearch)->DenseRange(1, 4)->ArgName("type");

void preciseVolume(benchmark::State& state) {
  const EosModel& m = kModels[state.range(0)];
  for (auto _ : state) {
    for (double P : kPressures) {
      double V = 0.0;
      benchmark::DoNotOptimize(eoscore::solveVolume(m, P, V) ? V : -1.0);
    }
  }
}
BENCHMARK(preciseVolume)->DenseRange(1, 4)->ArgName("type");

// V, K and K' with their sigmas at the same pressures, from the covariance of
// a third-order fit of 30 points or so.
void stateAtPressure(benchmark::State& state) {
  const EosModel& m = kModels[state.range(0)];
  eoscore::ParameterCovariance c;
  c.count = 3;
  const double sigma[3] = {0.02, 2.0, 0.1};
  const double rho[3][3] = {{1.0, -0.6, 0.45}, {-0.6, 1.0, -0.92}, {0.45, -0.92, 1.0}};
  for (int i = 0; i < 3; ++i) {
    c.slots[i] = i;
    for (int j = 0; j < 3; ++j) c.matrix[i][j] = rho[i][j] * sigma[i] * sigma[j];
  }
  for (auto _ : state) {
    for (double P : kPressures) {
      eoscore::StateAtPressure s;
      benchmark::DoNotOptimize(eoscore::stateAtPressure(m, c, P, s));
      benchmark::DoNotOptimize(s);
    }
  }
}
BENCHMARK(stateAtPressure)->DenseRange(1, 4)->ArgName("type");

}  // namespace

BENCHMARK_MAIN();

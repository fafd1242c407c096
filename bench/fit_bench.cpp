// The least-squares fit of the console:
// - the engine alone on 100 points of a third-order Birch-Murnaghan EoS with
//   weights from both sigmas (eoscore's fitEos);
// - FIT's fit with its cycle tables and final report, sent to discarded
//   streams, every pause answered: the console's call of fitEos with the
//   report laid out from the result;
// - fitEos on 10^2, 10^4 and 10^6 points, to show a cost linear in N;
// - the pressure and its parameter derivatives at one point, evaluated
//   together against the two separate operations.
// bench/fit_ratios.sh sets these beside the same benchmarks built from an
// earlier commit.
#include <cstddef>
#include <cstdint>
#include <vector>

#include <benchmark/benchmark.h>

#include <eoscore/eoscore.h>
#include <eoscore/fit.h>

#include "fit_bench_data.h"
#include "fit_command.h"
#include "fit_report.h"
#include "pressure_and_derivatives.h"
#include "workspace.h"

namespace {

using fit_bench::Points;

// eoscore's engine on the given points. Its items are point-cycles (one
// point in one cycle), so that their rate stays the same when more points
// take one cycle more.
void engineFit(benchmark::State& state, const Points& points) {
  const eoscore::FitOptions options = fit_bench::bothSigmasBm3();
  eoscore::FitResult r;
  for (auto _ : state) {
    r = eoscore::fitEos(fit_bench::kStart, options, points.data());
    benchmark::DoNotOptimize(r.model.Vo);
  }
  state.counters["cycles"] = r.cycles;
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(points.P.size()) * r.cycles);
}

void BM_Engine(benchmark::State& state) { engineFit(state, fit_bench::sessionPoints()); }
BENCHMARK(BM_Engine);

void BM_FitWithReport(benchmark::State& state) {
  auto console = fit_bench::consoleWorkspace(fit_bench::sessionPoints());
  talvor::Workspace& ws = console->ws;
  for (auto _ : state) {
    fit_bench::resetFit(ws);
    talvor::writeFitOutcome(ws, talvor::fitStoredModel(ws));
    benchmark::DoNotOptimize(ws.eos.Vo);
  }
}
BENCHMARK(BM_FitWithReport);

// fitEos on N synthetic points; the time per point-cycle stays the same.
void BM_EngineScaling(benchmark::State& state) {
  engineFit(state, fit_bench::syntheticPoints(static_cast<std::size_t>(state.range(0))));
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_EngineScaling)->Arg(100)->Arg(10000)->Arg(1000000)->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

// Models of each type at order 3 (order 4 for the two types that have it)
// at 64 volumes; one evaluation per volume and iteration.
std::vector<eoscore::EosModel> derivativeModels() {
  std::vector<eoscore::EosModel> models = {{1, 3, 0, 74.7, 160, 4.2, 0}, {2, 3, 0, 74.7, 160, 4.2, 0},
                                           {2, 4, 0, 74.7, 160, 4.2, -0.03}, {3, 3, 0, 74.7, 160, 4.2, 0},
                                           {4, 3, 0, 74.7, 160, 4.2, 0},   {4, 4, 0, 74.7, 160, 4.2, -0.03}};
  for (eoscore::EosModel& m : models) eoscore::applyImpliedValues(m);
  return models;
}

const char* const kModelNames[] = {"Murnaghan", "Birch-Murnaghan 3", "Birch-Murnaghan 4",
                                   "Vinet",     "Natural Strain 3",  "Natural Strain 4"};

constexpr int kVolumes = 64;

double volumeAt(int i) { return 74.7 * (1.0 - 0.3 * i / kVolumes); }

void BM_PressureThenDerivatives(benchmark::State& state) {
  const eoscore::EosModel m = derivativeModels()[static_cast<std::size_t>(state.range(0))];
  const int refine[4] = {1, 1, 1, 1};
  for (auto _ : state) {
    for (int i = 0; i < kVolumes; ++i) {
      double d[4], packed[4];
      benchmark::DoNotOptimize(eoscore::pressureAtVolume(m, volumeAt(i)));
      eoscore::pressureDerivatives(m, refine, volumeAt(i), d, packed);
      benchmark::DoNotOptimize(packed);
    }
  }
  state.SetItemsProcessed(state.iterations() * kVolumes);
  state.SetLabel(kModelNames[state.range(0)]);
}
BENCHMARK(BM_PressureThenDerivatives)->DenseRange(0, 5);

void BM_PressureAndDerivatives(benchmark::State& state) {
  const eoscore::EosModel m = derivativeModels()[static_cast<std::size_t>(state.range(0))];
  for (auto _ : state) {
    for (int i = 0; i < kVolumes; ++i) {
      double d[4];
      benchmark::DoNotOptimize(eoscore::detail::pressureAndDerivatives(m, volumeAt(i), d));
      benchmark::DoNotOptimize(d);
    }
  }
  state.SetItemsProcessed(state.iterations() * kVolumes);
  state.SetLabel(kModelNames[state.range(0)]);
}
BENCHMARK(BM_PressureAndDerivatives)->DenseRange(0, 5);

}  // namespace

BENCHMARK_MAIN();

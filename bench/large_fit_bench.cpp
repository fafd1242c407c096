// eos::fitIsotherm of 10^6 points (third-order Birch-Murnaghan, weights from
// sigma V, so that they are renewed every step) on 1, 2, 4, 8 and 15
// threads, side by side in one run; the bits of every run are checked
// against the first.
#include <benchmark/benchmark.h>
#include <tbb/global_control.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "eoscore/isotherm_fit.h"

namespace {

struct Table {
  std::vector<double> P, V, sigV;
};

const Table& table() {
  static const Table t = [] {
    Table out;
    const eos::Isotherm truth{eos::EosType::BirchMurnaghan, 3, false, {46.56, 296.0, 4.2, 0.0}};
    const std::size_t n = 1000000;
    unsigned state = 1;
    for (std::size_t i = 0; i < n; ++i) {
      state = state * 1103515245u + 12345u;
      const double u = static_cast<double>(state >> 8) / 16777216.0 - 0.5;
      const double V = truth.p.Vo * (1.0 - 0.12 * static_cast<double>(i) / static_cast<double>(n));
      out.V.push_back(V + 0.02 * u);
      out.P.push_back(eos::pressure(truth, V));
      out.sigV.push_back(0.01);
    }
    return out;
  }();
  return t;
}

std::vector<double> firstParameters;

void LargeFit(benchmark::State& state) {
  tbb::global_control limit(tbb::global_control::max_allowed_parallelism, static_cast<std::size_t>(state.range(0)));
  const Table& t = table();
  const eos::PvData data{t.P, t.V, {}, t.sigV};
  eos::IsothermFitRequest q;
  q.start = {eos::EosType::BirchMurnaghan, 3, false, {46.0, 250.0, 4.0, 0.0}};
  eos::applyImpliedValues(q.start);
  q.refine.set(eos::Param::Vo);
  q.refine.set(eos::Param::Ko);
  q.refine.set(eos::Param::Kp);
  q.weighting = eos::Weighting::SigmaV;
  for (auto _ : state) {
    const eos::IsothermFitResult r = eos::fitIsotherm(std::span<const eos::PvData>(&data, 1), q);
    if (firstParameters.empty()) firstParameters = r.fit.parameters;
    if (r.fit.parameters.size() != firstParameters.size() ||
        std::memcmp(r.fit.parameters.data(), firstParameters.data(), firstParameters.size() * sizeof(double)) != 0)
      state.SkipWithError("different bits on another thread count");
    state.counters["steps"] = r.fit.iterations;
  }
}
BENCHMARK(LargeFit)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Arg(15)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();

// One whole least-squares fit of a third-order Birch-Murnaghan EoS to 100
// points, the report sent to discarded streams and every pause answered.
#include <cmath>
#include <istream>
#include <memory>
#include <ostream>
#include <streambuf>

#include <benchmark/benchmark.h>

#include <eoscore/eoscore.h>

#include "least_squares.h"
#include "workspace.h"

namespace {

// A keyboard that types an empty line whenever it is read.
class EmptyLines : public std::streambuf {
 protected:
  int_type underflow() override {
    setg(&line_end_, &line_end_, &line_end_ + 1);
    return traits_type::to_int_type(line_end_);
  }

 private:
  char line_end_ = '\n';
};

// An output stream buffer that drops everything.
class Discard : public std::streambuf {
 protected:
  int_type overflow(int_type c) override { return traits_type::not_eof(c); }
  std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
};

constexpr eoscore::EosModel kTruth{eoscore::kBirchMurnaghan, 3, 0, 100.0, 160.0, 4.5, 0.0};
constexpr eoscore::EosModel kStart{eoscore::kBirchMurnaghan, 3, 0, 101.0, 150.0, 4.0, 0.0};

// 100 points from V = 100 down to 70, pressures of the true model with a
// fixed error of up to 0.01 so that the fit takes its usual few cycles.
void loadData(talvor::Workspace& ws) {
  eoscore::EosModel truth = kTruth;
  eoscore::applyImpliedValues(truth);
  ws.count = talvor::kMaxData;
  for (int i = 0; i < ws.count; ++i) {
    ws.V[i] = 100.0 - 30.0 * i / (ws.count - 1);
    ws.P[i] = eoscore::pressureAtVolume(truth, ws.V[i]) + 0.01 * std::sin(1.7 * i + 0.3);
  }
  ws.dataLoaded = 1;
  ws.eosLoaded = 1;
}

void BM_LeastSquaresFit100Points(benchmark::State& state) {
  auto ws = std::make_unique<talvor::Workspace>();
  EmptyLines lines;
  Discard discard;
  std::istream keyboard(&lines);
  std::ostream console(&discard);
  ws->keyboard = &keyboard;
  ws->console = &console;
  ws->errors = &console;
  loadData(*ws);
  talvor::FitWork fw;
  for (auto _ : state) {
    ws->eos = kStart;
    eoscore::applyImpliedValues(ws->eos);
    for (int k = 0; k < 4; ++k) ws->refine[k] = k < 3 ? 1 : 0;
    ws->weightScheme = 1;
    talvor::leastSquaresFit(*ws, fw);
    benchmark::DoNotOptimize(ws->eos.Vo);
  }
  state.counters["cycles"] = fw.cycle;
}
BENCHMARK(BM_LeastSquaresFit100Points);

}  // namespace

BENCHMARK_MAIN();

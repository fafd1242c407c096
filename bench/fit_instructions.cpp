// The fit paths of fit-bench, each run a fixed number of times between two
// callgrind dumps, for counting the instructions they execute:
//   valgrind --tool=callgrind build/bin/fit-instructions
// (bench/fit_ratios.sh runs it here and in a build of an earlier commit, and
// prints the ratios). Without valgrind it just runs the paths.
#include <cstdio>

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#else
#define CALLGRIND_ZERO_STATS
#define CALLGRIND_DUMP_STATS_AT(name)
#endif

#include <eoscore/fit.h>

#include "fit_bench_data.h"
#include "fit_command.h"
#include "fit_report.h"

namespace {

constexpr int kRuns = 20;

double engineFit(const fit_bench::Points& points) {
  return eoscore::fitEos(fit_bench::kStart, fit_bench::bothSigmasBm3(), points.data()).model.Vo;
}

double fitWithReport(talvor::Workspace& ws) {
  fit_bench::resetFit(ws);
  talvor::writeFitOutcome(ws, talvor::fitStoredModel(ws));
  return ws.eos.Vo;
}

}  // namespace

int main() {
  const fit_bench::Points points = fit_bench::sessionPoints();
  auto console = fit_bench::consoleWorkspace(points);
  talvor::Workspace& ws = console->ws;
  // Once each before counting, so that first-call costs (symbol binding,
  // the stream buffers) are not counted.
  double sum = engineFit(points) + fitWithReport(ws);
  CALLGRIND_ZERO_STATS;
  for (int i = 0; i < kRuns; ++i) sum += engineFit(points);
  CALLGRIND_DUMP_STATS_AT("engine");
  for (int i = 0; i < kRuns; ++i) sum += fitWithReport(ws);
  CALLGRIND_DUMP_STATS_AT("fit with report");
  std::printf("%d runs of each path (Vo sum %.6f)\n", kRuns, sum);
  return 0;
}

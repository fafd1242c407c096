// The fit paths of fit-bench, each run a fixed number of times between two
// callgrind dumps, for counting the instructions they execute:
//   valgrind --tool=callgrind build/bin/fit-instructions
// (bench/fit_ratios.sh runs it and prints the ratios). Without valgrind it
// just runs the paths.
#include <cstdio>
#include <sstream>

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
#include "reference_fit/least_squares.h"

namespace {

constexpr int kRuns = 20;

double referenceFit(talvor::Workspace& ws, bool report) {
  talvor::reference::FitWork fw;
  fit_bench::resetFit(ws);
  talvor::reference::leastSquaresFit(ws, fw, report);
  return ws.eos.Vo;
}

double engineFit(const fit_bench::Points& points) {
  return eoscore::fitEos(fit_bench::kStart, fit_bench::bothSigmasBm3(), points.data()).model.Vo;
}

double fitWithReport(talvor::Workspace& ws) {
  fit_bench::resetFit(ws);
  talvor::writeFitOutcome(ws, talvor::fitStoredModel(ws));
  return ws.eos.Vo;
}

// The console and log text of one fit with its report, by either path.
std::string reportText(const fit_bench::Points& points, bool reference) {
  std::ostringstream text;
  auto console = fit_bench::consoleWorkspace(points, &text);
  if (reference) referenceFit(console->ws, true);
  else fitWithReport(console->ws);
  return text.str();
}

}  // namespace

int main() {
  const fit_bench::Points points = fit_bench::sessionPoints();
  // The two paths must print the same report, byte for byte.
  if (reportText(points, true) != reportText(points, false)) {
    std::fprintf(stderr, "fit-instructions: the two paths print different reports\n");
    return 1;
  }
  auto console = fit_bench::consoleWorkspace(points);
  talvor::Workspace& ws = console->ws;
  // Once each before counting, so that first-call costs (symbol binding,
  // the stream buffers) are not counted.
  double sum = referenceFit(ws, true) + engineFit(points) + fitWithReport(ws);
  CALLGRIND_ZERO_STATS;
  for (int i = 0; i < kRuns; ++i) sum += referenceFit(ws, false);
  CALLGRIND_DUMP_STATS_AT("reference engine");
  for (int i = 0; i < kRuns; ++i) sum += engineFit(points);
  CALLGRIND_DUMP_STATS_AT("engine");
  for (int i = 0; i < kRuns; ++i) sum += referenceFit(ws, true);
  CALLGRIND_DUMP_STATS_AT("reference fit with report");
  for (int i = 0; i < kRuns; ++i) sum += fitWithReport(ws);
  CALLGRIND_DUMP_STATS_AT("fit with report");
  std::printf("%d runs of each path (Vo sum %.6f)\n", kRuns, sum);
  return 0;
}

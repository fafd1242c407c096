// The final report on prepared residuals and weights: the millions layout of
// the WT column, the maximum delta-pressure and the pauses of the table.
#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "fit_report.h"
#include "workspace_session.h"

namespace talvor {
namespace {

using testing_support::WorkspaceSession;

// Loads points with the given residuals (P - Pcalc) and weights; nothing refined.
void loadResiduals(Workspace& ws, const double* residuals, const double* weights, int count) {
  ws.count = count;
  ws.eos = {eoscore::kMurnaghan, 3, 0, 100.0, 100.0, 4.0, 0.0};
  ws.weightScheme = 1;
  for (int i = 0; i < count; ++i) {
    ws.V[i] = 100.0 - i;
    ws.Pcalc[i] = 10.0 + i;
    ws.P[i] = ws.Pcalc[i] + residuals[i];
    ws.weight[i] = weights[i];
  }
}

// The first line that begins with 'start', from the residual table on.
std::string lineWith(const std::string& text, const std::string& start) {
  const std::size_t at = text.find("\n" + start, text.find("delP"));
  if (at == std::string::npos) return "";
  return text.substr(at + 1, text.find('\n', at + 1) - at - 1);
}

TEST_F(WorkspaceSession, WeightsFrom1E9OnAreShownInMillions) {
  const double residuals[] = {0.0, 0.0, 0.0};
  // A NaN weight is not below 1.0E9 either.
  const double weights[] = {1.0e9, std::nextafter(1.0e9, 0.0), NAN};
  loadResiduals(ws_, residuals, weights, 3);
  type("\n\n");
  writeFinalReport(ws_, FitWork{});
  const std::string out = console_.str();
  EXPECT_EQ(lineWith(out, "    100.0000"), "    100.0000     10.0000     10.0000      0.0000       1000.00x10^6");
  EXPECT_EQ(lineWith(out, "     99.0000"), "     99.0000     11.0000     11.0000      0.0000 1000000000.00");
  EXPECT_EQ(lineWith(out, "     98.0000").substr(62), "x10^6");
}

TEST_F(WorkspaceSession, MaximumDeltaPressureKeepsItsSignAndTheFirstOfEqualSizes) {
  struct Case { double residuals[4]; const char* want; };
  const Case cases[] = {
      {{1.0, -2.0, 2.0, 0.5}, "-2.000"},
      {{0.5, NAN, 1.25, -1.0}, " 1.250"},  // a NaN residual never becomes the maximum
      {{0.0, 0.0, 0.0, 0.0}, " 0.000"},
  };
  const double weights[] = {1.0, 1.0, 1.0, 1.0};
  for (const Case& c : cases) {
    loadResiduals(ws_, c.residuals, weights, 4);
    console_.str("");
    type("\n\n");
    writeFinalReport(ws_, FitWork{});
    EXPECT_EQ(lineWith(console_.str(), "      MAXIMUM"), std::string("      MAXIMUM DELTA-PRESSURE=") + c.want);
  }
}

TEST_F(WorkspaceSession, TwentyPointsEndWithTwoPauses) {
  double residuals[20] = {}, weights[20];
  for (double& w : weights) w = 1.0;
  loadResiduals(ws_, residuals, weights, 20);
  type("\n\n\n");
  writeFinalReport(ws_, FitWork{});
  const std::string pause = "\n                                                   INPUT <CR> TO CONTINUE";
  const std::string out = console_.str();
  EXPECT_NE(out.find(pause + pause + "\n  FITTING STATISTICS"), std::string::npos) << out;
  EXPECT_EQ(keyboard_.rdbuf()->in_avail(), 0) << "three pauses read three lines";
}

}  // namespace
}  // namespace talvor

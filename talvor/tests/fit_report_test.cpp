// The final report on prepared residuals and weights: the millions layout of
// the WT column and the pauses of the table.
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <eoscore/fit.h>

#include "fit_report.h"
#include "workspace_session.h"

namespace talvor {
namespace {

using testing_support::WorkspaceSession;

// Loads points with the given weights and zero residuals; nothing refined.
eoscore::FitResult loadResiduals(Workspace& ws, const std::vector<double>& weights) {
  eoscore::FitResult r;
  ws.count = static_cast<int>(weights.size());
  ws.eos = {eoscore::kMurnaghan, 3, 0, 100.0, 100.0, 4.0, 0.0};
  r.model = ws.eos;
  for (int i = 0; i < ws.count; ++i) {
    ws.V[i] = 100.0 - i;
    ws.P[i] = 10.0 + i;
    r.Pcalc.push_back(ws.P[i]);
    r.residual.push_back(0.0);
    r.weight.push_back(weights[static_cast<std::size_t>(i)]);
  }
  return r;
}

// The first line that begins with 'start', from the residual table on.
std::string lineWith(const std::string& text, const std::string& start) {
  const std::size_t at = text.find("\n" + start, text.find("delP"));
  if (at == std::string::npos) return "";
  return text.substr(at + 1, text.find('\n', at + 1) - at - 1);
}

TEST_F(WorkspaceSession, WeightsFrom1E9OnAreShownInMillions) {
  // A NaN weight is not below 1.0E9 either.
  const eoscore::FitResult r = loadResiduals(ws_, {1.0e9, std::nextafter(1.0e9, 0.0), NAN});
  type("\n\n");
  writeFinalReport(ws_, r);
  const std::string out = console_.str();
  EXPECT_EQ(lineWith(out, "    100.0000"), "    100.0000     10.0000     10.0000      0.0000       1000.00x10^6");
  EXPECT_EQ(lineWith(out, "     99.0000"), "     99.0000     11.0000     11.0000      0.0000 1000000000.00");
  EXPECT_EQ(lineWith(out, "     98.0000").substr(62), "x10^6");
}

TEST_F(WorkspaceSession, TwentyPointsEndWithTwoPauses) {
  const eoscore::FitResult r = loadResiduals(ws_, std::vector<double>(20, 1.0));
  type("\n\n\n");
  writeFinalReport(ws_, r);
  const std::string pause = "\n                                                   INPUT <CR> TO CONTINUE";
  const std::string out = console_.str();
  EXPECT_NE(out.find(pause + pause + "\n  FITTING STATISTICS"), std::string::npos) << out;
  EXPECT_EQ(keyboard_.rdbuf()->in_avail(), 0) << "three pauses read three lines";
}

}  // namespace
}  // namespace talvor

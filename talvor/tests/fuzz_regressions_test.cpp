// Faults that fuzzing whole talvor sessions found, each kept as the dialogue
// that showed it.
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "commands.h"
#include "workspace_session.h"

namespace talvor {
namespace {

using testing_support::WorkspaceSession;
using FuzzRegressions = WorkspaceSession;
namespace fs = std::filesystem;

// VDP never came back: when the convergence test of the volume integral is
// never met, every further trapezoid stage doubles its volume searches, and
// 40 stages are 2^38 searches. A Vinet model whose volume search fails at
// some integration pressures (the integrand jumps to Vo there), and a
// Murnaghan model with K'o just above 1 at a huge pressure (the integral
// grows like a logarithm), both ran for hours. The command must end and
// report the count of a stage sequence that did not converge.
TEST_F(FuzzRegressions, VdpEndsWhenTheIntegralNeverConverges) {
  struct Case { const char* name; const char* answers; };
  const Case cases[] = {
      {"Vinet, Vo 2, Ko 0.001, K'o 0, P 250", "0\n3\n2\n0.001\n\nn\n250\n0\n"},
      {"Murnaghan, K'o 1.00000001, P 1.5E216", "0\n1\n100\n100\n1.00000001\nn\n1.5E216\n0\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ws_ = Workspace{};
    ws_.console = &console_;
    ws_.errors = &errors_;
    console_.str("");
    type(c.answers);
    vdpCommand(ws_);
    EXPECT_NE(console_.str().find(" WITH 41 ITERATIONS"), std::string::npos) << console_.str();
  }
}

// A typed file name that holds a NUL character opened the file named by the
// characters before it: LOG wrote "a" for the name "a", NUL, "b". Such a name
// names no file, so the dialogue asks again.
TEST_F(FuzzRegressions, FileNameWithNulCharacterOpensNoFile) {
  using std::string_literals::operator""s;
  type("a\0b\nfit.log\n"s);
  logDialogue(ws_);
  EXPECT_FALSE(fs::exists("a"));
  EXPECT_TRUE(fs::exists("fit.log"));

  writeFile("a", "     1.000   100.000\n");
  type("a\0b\nEXIT\n0\n"s);
  readCommand(ws_);
  EXPECT_EQ(ws_.dataLoaded, 0);

  ws_.eosLoaded = 1;
  ws_.eos = {eoscore::kBirchMurnaghan, 3, 0, 100.0, 160.0, 4.0, 0.0};
  eoscore::applyImpliedValues(ws_.eos);
  type("n\nt\0b\ntable.txt\n0\n"s);
  pvcalCommand(ws_);
  EXPECT_FALSE(fs::exists("t"));
  EXPECT_TRUE(fs::exists("table.txt"));
}

}  // namespace
}  // namespace talvor

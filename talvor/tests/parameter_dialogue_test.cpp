// The parameter dialogue seen from the Workspace: the stored EoS behind the
// values that the console shows rounded.
#include <string>

#include <gtest/gtest.h>

#include "commands.h"
#include "workspace_session.h"

namespace talvor {
namespace {

using testing_support::WorkspaceSession;

TEST_F(WorkspaceSession, TypedCellEdgeIsStoredAsItsCube) {
  type("1\n2\n3\n4\n100\n4\nn\n");
  parameterDialogue(ws_);
  EXPECT_EQ(ws_.eosLoaded, 1);
  EXPECT_EQ(ws_.eos.Vo, 64.0);
  EXPECT_EQ(ws_.eos.Kpp, -3.8888888359069824 / 100.0);
  EXPECT_EQ(ws_.paramNames[0], "ao ");
}

TEST_F(WorkspaceSession, LeavingALoadedEosAtTheTypeQuestionRestoresIt) {
  const eoscore::EosModel loaded{eoscore::kVinet, 3, 0, 100.0, 200.0, 5.0, -0.1};
  ws_.eos = loaded;
  ws_.eosLoaded = 1;
  type("y\n1\n0\n");
  parameterDialogue(ws_);
  EXPECT_EQ(ws_.eosLoaded, 1);
  EXPECT_EQ(ws_.eos.type, loaded.type);
  EXPECT_EQ(ws_.eos.linear, 0);
  EXPECT_EQ(ws_.eos.Kpp, loaded.Kpp);
  EXPECT_EQ(ws_.paramNames[0], "Vo ");
  // The values shown in the prompts were refreshed when the change began.
  EXPECT_EQ(ws_.shownValues[2], 5.0);
}

// A fit may leave a loaded EoS with Vo below the threshold. Keeping it fails
// the validation: the not-valid block, then the type question without the
// kind question, and leaving there leaves nothing loaded.
TEST_F(WorkspaceSession, KeptEosThatAFitMadeInvalidIsRefused) {
  ws_.eos = {eoscore::kBirchMurnaghan, 3, 0, 5e-6, 200.0, 4.0, 0.0};
  ws_.eosLoaded = 1;
  type("n\n0\n");
  parameterDialogue(ws_);
  EXPECT_EQ(ws_.eosLoaded, 0);
  const std::string shown = console_.str();
  EXPECT_NE(shown.find("not valid!"), std::string::npos);
  EXPECT_NE(shown.find("INPUT EOS TYPE:"), std::string::npos);
  EXPECT_EQ(shown.find("INPUT 0 FOR P-V"), std::string::npos);
}

}  // namespace
}  // namespace talvor

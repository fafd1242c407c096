// READ seen from the Workspace: the arrays that fitting uses and the sigma
// kind, which the console does not show.
#include <string>

#include <gtest/gtest.h>

#include "commands.h"
#include "file_name.h"
#include "workspace_session.h"

namespace talvor {
namespace {

using testing_support::WorkspaceSession;

TEST_F(WorkspaceSession, LinearDataAreCubedWithTheirSigmas) {
  writeFile("edges.dat", "     2.000     2.000     0.000     0.010\n     1.000     3.000\n");
  type("edges.dat\n1\n");
  readCommand(ws_);
  ASSERT_EQ(ws_.dataLoaded, 1);
  ASSERT_EQ(ws_.count, 2);
  EXPECT_EQ(ws_.eos.linear, 1);
  EXPECT_EQ(ws_.sigmaKind, 'B');
  EXPECT_EQ(ws_.V[0], 8.0);
  EXPECT_EQ(ws_.sigV[0], (2.0 * 2.0) * 3.0 * 0.01);
  EXPECT_EQ(ws_.V[1], 27.0);
  EXPECT_EQ(ws_.P[1], 1.0);
  EXPECT_EQ(ws_.raw[0][1], 2.0);  // the listing keeps the edge itself
  EXPECT_EQ(ws_.dataFileName, "edges.dat" + blanks(21));
}

TEST_F(WorkspaceSession, SigmaKindFollowsTheLastLineWithASigma) {
  struct Case { const char* file; const char* answers; char kind; };
  const Case cases[] = {
      {"1.0,100.0\n2.0,99.0\n", "0\n", 'N'},
      {"1.0,100.0,,0.1\n2.0,99.0\n", "0\n", 'B'},
      {"1.0,100.0,0.1,0.1\n2.0,99.0,0.2\n", "0\np\n", 'P'},
      {"1.0,100.0,0.2\n2.0,99.0,0.1,0.1\n", "0\n", 'B'},
      // Present means above 1.0E-5 held in single precision, which 1.0E-5 itself is.
      {"1.0,100.0,0.000009\n", "0\n", 'N'},
      {"1.0,100.0,0.00001\n", "0\np\n", 'P'},
  };
  for (const Case& c : cases) {
    writeFile("data.dat", c.file);
    type(std::string("data.dat\n") + c.answers);
    readCommand(ws_);
    EXPECT_EQ(ws_.sigmaKind, c.kind) << c.file;
  }
}

TEST_F(WorkspaceSession, SigmaDeclaredForVMovesToTheVolumeColumn) {
  writeFile("data.dat", "1.0,100.0,0.5,0.7\n2.0,99.0,0.25\n");
  type("data.dat\n0\nv\n");
  readCommand(ws_);
  EXPECT_EQ(ws_.sigmaKind, 'V');
  EXPECT_EQ(ws_.sigP[0], 0.0);
  EXPECT_EQ(ws_.sigV[0], 0.5);
  EXPECT_EQ(ws_.sigV[1], 0.25);
}

TEST_F(WorkspaceSession, FailedReadLeavesNoDataAndKeepsTheLastFit) {
  writeFile("good.dat", "1.0,100.0\n");
  writeFile("bad.dat", "1.0,100.0\nP V\n");
  ws_.Pcalc[0] = 3.5;
  type("good.dat\n0\nbad.dat\n");
  readCommand(ws_);
  readCommand(ws_);
  EXPECT_EQ(ws_.dataLoaded, 0);
  EXPECT_EQ(ws_.dataFileName, blanks(30));
  EXPECT_EQ(ws_.Pcalc[0], 3.5);
  EXPECT_EQ(errors_.str(), " READDATA>  *****ERROR READING DATAFILE AT LINE:   2\n"
                           "            *****PROGRAM EXECUTION HALTED\n");
}

TEST_F(WorkspaceSession, DataKindDifferentFromTheEosUnloadsIt) {
  writeFile("data.dat", "1.0,100.0\n");
  ws_.eos = {eoscore::kBirchMurnaghan, 3, 0, 100.0, 200.0, 4.0, 0.0};
  ws_.eosLoaded = 1;
  type("data.dat\n0\ndata.dat\n1\n");
  readCommand(ws_);
  EXPECT_EQ(ws_.eosLoaded, 1);
  readCommand(ws_);
  EXPECT_EQ(ws_.eosLoaded, 0);
  EXPECT_EQ(ws_.eos.linear, 1);
}

}  // namespace
}  // namespace talvor

namespace talvor {
namespace {

// A file whose reading fails (/proc/self/mem fails at its first byte with
// EIO) threw out of the program; an endless line (/dev/zero) was read
// forever. Each is said, and READ asks for a name again.
TEST_F(WorkspaceSession, UnreadableFileIsSaidAndTheNameAskedAgain) {
  writeFile("good.dat", "     1.000   100.000\n");
  const std::pair<const char*, std::string> cases[] = {
      {"/proc/self/mem",
       "\n READDATA> ERROR READING FILE /proc/self/mem                \n           TRY AGAIN OR TYPE \"EXIT\"\n"},
      {"/dev/zero", " READDATA>  *****ERROR READING DATAFILE AT LINE:   1\n            *****PROGRAM EXECUTION HALTED\n"},
  };
  for (const auto& [name, said] : cases) {
    console_.str("");
    type(std::string(name) + "\ngood.dat\n0\n");
    readCommand(ws_);
    EXPECT_NE(console_.str().find(said), std::string::npos) << console_.str().substr(0, 400);
    EXPECT_EQ(ws_.dataLoaded, 1) << name;
    EXPECT_EQ(ws_.count, 1) << name;
  }
}

// The 30-character field cut a two-byte character in half.
TEST(ShownName, KeepsWholeUtf8Characters) {
  const struct {
    std::string typed, shown;
  } cases[] = {
      {std::string(29, 'a') + "\xC3\xA9.dat", std::string(29, 'a') + " "},
      {std::string(28, 'a') + "\xC3\xA9.dat", std::string(28, 'a') + "\xC3\xA9"},
      {std::string(28, 'a') + "\xE2\x82\xAC.dat", std::string(28, 'a') + "  "},
      {std::string(40, 'b'), std::string(30, 'b')},
  };
  for (const auto& c : cases) EXPECT_EQ(shownName(c.typed), c.shown) << c.typed;
}

}  // namespace
}  // namespace talvor

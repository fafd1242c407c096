// Models talvor eval refuses, naming the parameter, where it wrote rows of
// empty cells with a status of success.
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "program_run.h"

namespace {

using talvor::testing_support::fileText;
using talvor::testing_support::runTalvor;
using talvor::testing_support::ScratchFolder;
using talvor::testing_support::writeText;

// Checks that eval refuses parameters and covariances outside their domain, and says which one is
// at fault. One test fits these six rows to a JSON model, spoils one value of it per case and
// evaluates the result; the other gives the bad values on the command line. A bad model file must
// end in status 1 with nothing on standard output, and a bad command line in status 2.
const char* const kData = "P,V,sigV\n0,46.56,0.02\n4.76,45.82,0.02\n7.51,45.46,0.01\n10.7,45.03,0.02\n"
                          "13.55,44.64,0.01\n16.19,44.32,0.02\n";

// A fit's json with one change made by `edit`.
template <typename Edit>
void editedModel(const ScratchFolder& folder, const std::string& name, Edit edit) {
  // Each call parses fit.json afresh and writes under another name, so changes do not pile up from
  // case to case and the good model is still there for the last check.
  nlohmann::json j = nlohmann::json::parse(fileText(folder / "fit.json"));
  edit(j);
  writeText(folder / name, j.dump());
}

TEST(EvalRefusals, ModelFileOutsideTheDomain) {
  ScratchFolder folder;
  writeText(folder / "a.csv", kData);
  // Asserted, not just expected, because each case below starts from fit.json.
  ASSERT_EQ(runTalvor(folder.path(), {"fit", "a.csv", "--format", "json", "-o", "fit.json"}).status, 0);
  // The pointer is a JSON Pointer path from the root, so /covariance/matrix/1/1 is the second
  // diagonal element, a variance. A nullptr value becomes JSON null, which must be reported as a
  // missing value and not as 0.
  const struct {
    const char* name;
    std::string json, pointer;
    nlohmann::json value;
    const char* err;
  } cases[] = {
      {"NegativeKo", "ko.json", "/parameters/Ko/value", -296.2, "ko.json: Ko must be above 0, not -296.2\n"},
      {"NullKo", "null.json", "/parameters/Ko/value", nullptr, "null.json: Ko has no value\n"},
      {"ZeroVo", "vo.json", "/parameters/Vo/value", 0, "vo.json: Vo must be above 0, not 0\n"},
      {"NullKp", "kp.json", "/parameters/Kp/value", nullptr, "kp.json: Kp has no value\n"},
      {"NegativeVariance", "var.json", "/covariance/matrix/1/1", -1.0,
       "var.json: the covariance is not positive semi-definite (a variance below 0, or a correlation beyond 1): "
       "it gives no sigmas\n"},
      {"CorrelationBeyondOne", "corr.json", "/covariance/matrix/0/1", 10.0,
       "corr.json: the covariance is not positive semi-definite (a variance below 0, or a correlation beyond 1): "
       "it gives no sigmas\n"},
  };
  for (const auto& c : cases) {
    editedModel(folder, c.json, [&](nlohmann::json& j) {
      j[nlohmann::json::json_pointer(c.pointer)] = c.value;
      // The mirrored element is changed too. The matrix stays symmetric, and the size of the
      // correlation is the only thing left to refuse.
      if (c.pointer == "/covariance/matrix/0/1") j["covariance"]["matrix"][1][0] = c.value;
    });
    // 0:10:5 asks for the pressures 0, 5 and 10; no row may appear for them, not even a header.
    const auto run = runTalvor(folder.path(), {"eval", "--model", c.json, "--pressure", "0:10:5"});
    EXPECT_EQ(run.status, 1) << c.name;
    EXPECT_EQ(run.err, c.err) << c.name;
    EXPECT_EQ(run.out, "") << c.name;
  }
  // The fit itself evaluates, with its sigmas.
  const auto run = runTalvor(folder.path(), {"eval", "--model", "fit.json", "--pressure", "5"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("sigma_V"), std::string::npos);
}

TEST(EvalRefusals, ParametersOutsideTheDomainAreAUsageError) {
  ScratchFolder folder;
  // The ao case must be reported under the name the user typed, not as the Vo it stands in for.
  const struct {
    std::vector<std::string> args;
    const char* err;
  } cases[] = {
      {{"--eos", "bm3", "--param", "Vo=100,Ko=-100,Kp=4"}, "talvor eval: --param: Ko must be above 0, not -100\n"},
      {{"--eos", "vinet", "--param", "Vo=0,Ko=100,Kp=4"}, "talvor eval: --param: Vo must be above 0, not 0\n"},
      {{"--eos", "bm2", "--param", "ao=-4,Ko=100"}, "talvor eval: --param: ao must be above 0, not -4\n"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args{"eval"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    // Completes the command, so that the parameter value is the only fault left to report.
    args.insert(args.end(), {"--pressure", "1"});
    const auto run = runTalvor(folder.path(), args);
    // Status 2 and not the 1 of a bad model file, because here the fault lies in the command line
    // itself.
    EXPECT_EQ(run.status, 2) << c.err;
    EXPECT_EQ(run.err, c.err);
  }
}

}  // namespace

// talvor's command line read into records: what each option sets, and the
// rules that make a usage error.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "command_line.h"

namespace {

using talvor::batch::CommandLine;

CommandLine parse(std::vector<const char*> args) {
  args.insert(args.begin(), "talvor");
  return talvor::batch::parseCommandLine(static_cast<int>(args.size()), args.data());
}

TEST(CommandLine, FilesStayFilesAfterRepeatedOptions) {
  const CommandLine cl = parse({"fit", "a.csv", "--fix", "Vo=46.5", "b.csv", "--start", "K0=300,K'=4", "c.csv",
                                "--eos", "BM3", "--exclude", "1,3-4", "--weights", "both", "--format", "json"});
  ASSERT_EQ(cl.kind, CommandLine::Kind::Fit) << cl.error;
  EXPECT_EQ(cl.fit.files, (std::vector<std::string>{"a.csv", "b.csv", "c.csv"}));
  const auto& r = cl.fit.request;
  EXPECT_TRUE(r.fixed[0] && !r.started[0] && r.started[1] && r.started[2]);
  EXPECT_EQ(r.fixValue[0], 46.5);
  EXPECT_EQ(r.startValue[1], 300);
  EXPECT_EQ(cl.fit.exclude, (std::vector<talvor::batch::RowRange>{{1, 1}, {3, 4}}));
  EXPECT_EQ(r.weights, eosdata::WeightRequest::Both);
  EXPECT_EQ(parse({"fit", "a.csv", "--weights", "Unit"}).fit.request.weights, eosdata::WeightRequest::Unit);
  EXPECT_EQ(cl.fit.format, talvor::batch::OutputFormat::Json);
  EXPECT_FALSE(r.linear);
}

TEST(CommandLine, CellEdgeParameterMakesTheFitLinear) {
  const CommandLine cl = parse({"fit", "a.csv", "--start", "ao=4.5"});
  ASSERT_EQ(cl.kind, CommandLine::Kind::Fit) << cl.error;
  EXPECT_TRUE(cl.fit.request.linear);
  EXPECT_TRUE(cl.fit.request.cellEdgeValues);
}

TEST(CommandLine, UsageErrors) {
  const std::pair<std::vector<const char*>, const char*> cases[] = {
      {{"fit", "a", "--fix", "Kpp=0.1"}, "talvor fit: --fix: Kpp is implied by bm3 and cannot be given"},
      {{"fit", "a", "--eos", "murnaghan", "--start", "Kpp=0"}, "talvor fit: --start: a Murnaghan EoS has no Kpp"},
      {{"fit", "a", "--eos", "ns4", "--fix", "Ko=1", "--start", "K0=2"}, "talvor fit: --start: Ko is also given to --fix"},
      {{"fit", "a", "--fix", "Ko=1,K0=2"}, "talvor fit: --fix: K0 given twice"},
      {{"fit", "a", "--weights", "sigma"}, "talvor fit: --weights: unknown scheme 'sigma' (auto, unit, p, v, both)"},
      {{"fit", "a", "--format", "xml"}, "talvor fit: --format: unknown format 'xml' (text, json, csv, markdown, latex)"},
      {{"fit", "a", "--linear", "--fix", "Vo=70"},
       "talvor fit: --fix: a linear model takes ao, its zero-pressure cell edge, not Vo"},
      {{"eval", "--eos", "bm3", "--param", "Vo=1,Ko=2", "--pressure", "1"}, "talvor eval: --param: bm3 needs Kp"},
      {{"fit", "a", "--eos"}, "talvor fit: --eos: 1 required TEXT missing"},
      {{"fit", "a", "--colour"}, "talvor fit: The following argument was not expected: --colour"},
      {{"eval", "--model", "f.json", "--eos", "bm3", "--pressure", "1"},
       "talvor eval: --model: give either --model or --eos with --param, not both"},
      {{"eval", "--eos", "bm2", "--param", "Vo=1,Ko=2", "--pressure", "1", "--volume", "1"},
       "talvor eval: give one of --pressure LIST and --volume LIST"},
      {{"eval", "--eos", "bm2", "--param", "Vo=1,Ko=2", "--volume", "0:1"},
       "talvor eval: --volume: cannot read '0:1' as start:stop:step"},
      {{"--version", "extra"}, "talvor: The following argument was not expected: extra"},
  };
  for (const auto& [args, message] : cases) {
    const CommandLine cl = parse(args);
    EXPECT_EQ(cl.kind, CommandLine::Kind::UsageError) << message;
    EXPECT_EQ(cl.error, message);
  }
}

TEST(CommandLine, EvalOfGivenParameters) {
  const CommandLine cl = parse({"eval", "--eos", "bm2", "--param", "ao=4", "--param", "Ko=100", "--pressure=-5,0,5"});
  ASSERT_EQ(cl.kind, CommandLine::Kind::Eval) << cl.error;
  EXPECT_TRUE(cl.eval.linear);
  EXPECT_TRUE(cl.eval.cellEdgeValue);
  EXPECT_EQ(cl.eval.param[0], 4);
  EXPECT_EQ(cl.eval.values, (std::vector<double>{-5, 0, 5}));
}

}  // namespace

// talvor rescale over whole files: A -> B -> A gives the pressures back to
// 1e-12 and every other byte as it was, for gauges (both ways of keeping the
// line) and for standards at a T column.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "program_run.h"

namespace {

using talvor::testing_support::fileText;
using talvor::testing_support::runTalvor;
using talvor::testing_support::ScratchFolder;
using talvor::testing_support::writeText;

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

// The cells of a comma-separated line.
std::vector<std::string> cells(const std::string& line) {
  std::vector<std::string> out;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = line.find(',', start);
    out.push_back(line.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) return out;
    start = end + 1;
  }
}

// `back` is `original` after a round trip: one scale line on top, numbers of
// columns 0 and 1 (P, sigP) within 1e-12, every other cell the same text.
void expectRoundTrip(const std::string& original, const std::string& back, const std::string& scaleLine) {
  const std::vector<std::string> a = lines(original), b = lines(back);
  ASSERT_EQ(b.size(), a.size() + 1);
  EXPECT_EQ(b[0].rfind(scaleLine, 0), 0u) << b[0];
  for (std::size_t i = 0; i < a.size(); ++i) {
    const std::vector<std::string> x = cells(a[i]), y = cells(b[i + 1]);
    ASSERT_EQ(x.size(), y.size()) << a[i];
    for (std::size_t k = 0; k < x.size(); ++k) {
      const bool number = i > 0 && k < 2 && !x[k].empty();
      if (!number) {
        EXPECT_EQ(y[k], x[k]) << "line " << i + 1;
        continue;
      }
      const double want = std::strtod(x[k].c_str(), nullptr), got = std::strtod(y[k].c_str(), nullptr);
      EXPECT_NEAR(got, want, 1e-12 * std::abs(want) + 1e-300) << "line " << i + 1;
    }
  }
}

TEST(Rescale, PublishedRubyDataSetRoundTripsBothWays) {
  const std::string original = fileText(std::string(EXAMPLES_DIR) + "/corundum_dewaele2013.csv");
  for (const char* how : {"", "--absolute-wavelength"}) {
    ScratchFolder dir;
    writeText(dir.path() / "data.csv", original);
    std::vector<std::string> there{"rescale", "data.csv", "--from", "ruby-Dewaele2008", "--to", "ruby-Holzapfel2005",
                                   "-o", "there.csv"};
    std::vector<std::string> back{"rescale", "there.csv", "--from", "ruby-Holzapfel2005", "--to", "ruby-Dewaele2008",
                                  "-o", "back.csv"};
    if (*how) there.push_back(how), back.push_back(how);
    ASSERT_EQ(runTalvor(dir.path(), there).status, 0);
    const auto run = runTalvor(dir.path(), back);
    ASSERT_EQ(run.status, 0) << run.err;
    expectRoundTrip(original, fileText(dir.path() / "back.csv"),
                    std::string("# P on ruby-Dewaele2008 (from ruby-Holzapfel2005, ") + (*how ? "absolute" : "ratio"));
  }
}

TEST(Rescale, StandardsOfOneMaterialThroughTheVolumeAtEachRowsTemperature) {
  const std::string original =
      "P,sigP,T,V,note\n0.5,0.01,300,30.1,cold\n25.0,0.2,1500,28.0,hot\n80.0,0.5,2200,26.2,hotter\n";
  ScratchFolder dir;
  writeText(dir.path() / "data.csv", original);
  ASSERT_EQ(runTalvor(dir.path(), {"rescale", "data.csv", "--from", "Au-Fei2007", "--to", "Au-Dorogokupets2007", "-o",
                                   "there.csv"})
                .status,
            0);
  const auto run = runTalvor(dir.path(), {"rescale", "there.csv", "--from", "Au-Dorogokupets2007", "--to",
                                          "Au-Fei2007", "-o", "back.csv"});
  ASSERT_EQ(run.status, 0) << run.err;
  expectRoundTrip(original, fileText(dir.path() / "back.csv"), "# P on Au-Fei2007 (from Au-Dorogokupets2007");
}

TEST(Rescale, RefusalsLeaveNoOutput) {
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string message;
  };
  const std::string file = "P,sigP,T,V\n-1.0,0.01,300,30.1\n";
  const Case cases[] = {
      {{"rescale", "data.csv", "--from", "ruby-Mao1986", "--to", "ruby-Shen2020", "-o", "out.csv"}, 1,
       "data.csv:2: P -1 has no value on ruby-Mao1986 (a pressure below 0 has no line)\n"},
      {{"rescale", "data.csv", "--from", "Au-Fei2007", "--to", "Au-Dewaele2004", "-o", "out.csv"}, 1,
       "data.csv:2: Au-Dewaele2004 is an isotherm at Tref = 298 K: it has no pressure at T = 300 K\n"},
      {{"rescale", "data.csv", "--from", "ruby-Mao1986", "--to", "au-fei2008", "-o", "out.csv"}, 2,
       "talvor rescale: --to: unknown scale 'au-fei2008' (close: Au-Fei2007, Pt-Fei2007, Ne-Fei2007)\n"},
  };
  for (const Case& c : cases) {
    ScratchFolder dir;
    writeText(dir.path() / "data.csv", file);
    const auto run = runTalvor(dir.path(), c.args);
    EXPECT_EQ(run.status, c.status) << c.message;
    EXPECT_EQ(run.err.substr(0, c.message.size()), c.message);
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "out.csv"));
  }
}

}  // namespace

namespace {

TEST(Rescale, UsageFaultsNameTheOption) {
  struct Case {
    std::vector<std::string> args;
    std::string firstLine;
  };
  const Case cases[] = {
      {{"data.csv", "--from", "Au-Fei2007", "--to", "Au-Dorfman2012", "--absolute-wavelength"},
       "--absolute-wavelength goes with two gauges"},
      {{"data.csv", "--from", "ruby-Mao1986", "--to", "ruby-Shen2020", "--temperature", "300"},
       "--temperature: no temperature is taken between gauges"},
      {{"data.csv", "--from", "Au-Fei2007", "--to", "ruby-Shen2020"},
       "ruby-Shen2020 is a gauge of the ruby R1: Au-Fei2007 (Au) gives no such line; rescale to it from a gauge of the "
       "same line"},
      {{"data.csv", "--from", "ruby-Mao1986", "--to", "diamond-Akahama2006"},
       "diamond-Akahama2006 is a gauge of the diamond Raman edge: ruby-Mao1986 (ruby R1) gives no such line; rescale "
       "to it from a gauge of the same line"},
      {{"data.csv", "--to", "ruby-Shen2020", "--standard-column", "V_Au"},
       "--standard-column: --to must be a pressure standard, not the gauge ruby-Shen2020"},
      {{"data.csv", "--from", "ruby-Mao1986"}, "give --to ID"},
      {{"--from", "ruby-Mao1986", "--to", "ruby-Shen2020"}, "no FILE given"},
      {{"data.csv", "--from", "Au-Fei2007", "--to", "Au-Dorfman2012", "--temperature", "300"},
       "--temperature: the file has a T column; leave out one of them"},
  };
  for (const Case& c : cases) {
    ScratchFolder dir;
    writeText(dir.path() / "data.csv", "P,sigP,T,V\n1.0,0.01,300,30.1\n");
    std::vector<std::string> args{"rescale"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const auto run = runTalvor(dir.path(), args);
    EXPECT_EQ(run.status, 2) << c.firstLine;
    EXPECT_EQ(run.err.substr(0, run.err.find('\n')), "talvor rescale: " + c.firstLine);
  }
}

}  // namespace

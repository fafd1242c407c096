// talvor fit shares its files out over threads: the output, the residuals
// and the messages are those of one thread, byte for byte, in file order.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "program_run.h"

namespace {

using talvor::testing_support::fileText;
using talvor::testing_support::runTalvor;
using talvor::testing_support::ScratchFolder;
using talvor::testing_support::writeText;

// 60 files: most fit; some cannot be read, some have too few rows, some
// give a weight that fails, in a mixed order.
std::vector<std::string> writeFiles(ScratchFolder& folder) {
  std::vector<std::string> names;
  for (int i = 0; i < 60; ++i) {
    const std::string name = "set" + std::to_string(i) + ".csv";
    std::string text = "P,V,sigV\n";
    if (i % 17 == 5) {
      text += "1,x,0.01\n";
    } else if (i % 13 == 7) {
      text += "0,46.5,0.01\n";
    } else {
      for (int k = 0; k < 12 + i % 9; ++k) {
        const double P = 1.7 * k;
        const double V = 46.56 * (1.0 - P / (296.0 + 4.1 * P)) + 0.003 * ((k * 7 + i) % 5 - 2);
        text += std::to_string(P) + "," + std::to_string(V) + "," + (i % 11 == 3 && k == 4 ? "1e-14" : "0.01") + "\n";
      }
    }
    writeText(folder / name, text);
    names.push_back(name);
  }
  return names;
}

TEST(ParallelFiles, SameBytesOnOneThreadAndOnEight) {
  ScratchFolder folder;
  const std::vector<std::string> names = writeFiles(folder);
  for (const char* format : {"json", "csv", "text"}) {
    SCOPED_TRACE(format);
    std::vector<std::string> args = {"fit", "--format", format, "--weights", "v", "--residuals", "res.csv"};
    args.insert(args.end(), names.begin(), names.end());
    std::vector<std::string> one = args, eight = args;
    one.insert(one.end(), {"-j", "1"});
    eight.insert(eight.end(), {"--jobs", "8"});
    const auto a = runTalvor(folder.path(), one);
    const std::string residualsOne = fileText(folder / "res.csv");
    const auto b = runTalvor(folder.path(), eight);
    const auto c = runTalvor(folder.path(), args);  // one thread per core
    EXPECT_EQ(a.status, 3);
    EXPECT_NE(a.out.find("set58.csv"), std::string::npos);
    EXPECT_EQ(b.status, a.status);
    EXPECT_EQ(b.out, a.out);
    EXPECT_EQ(b.err, a.err);
    EXPECT_EQ(c.out, a.out);
    EXPECT_EQ(c.err, a.err);
    EXPECT_EQ(fileText(folder / "res.csv"), residualsOne);
  }
}

TEST(ParallelFiles, JobsMustBeAPositiveWholeNumber) {
  ScratchFolder folder;
  writeText(folder / "a.csv", "P,V\n0,46.56\n4.76,45.82\n7.51,45.46\n10.7,45.03\n13.55,44.64\n");
  for (const char* jobs : {"0", "-2", "two", "1.5", ""}) {
    const auto run = runTalvor(folder.path(), {"fit", "a.csv", "--jobs", jobs});
    EXPECT_EQ(run.status, 2) << jobs;
    EXPECT_NE(run.err.find("--jobs"), std::string::npos) << run.err;
  }
}

}  // namespace

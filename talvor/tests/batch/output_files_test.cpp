// Files of talvor fit and eval written whole or not at all, and the exit
// statuses when they cannot be written.
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "program_run.h"

namespace {

namespace fs = std::filesystem;
using talvor::testing_support::fileText;
using talvor::testing_support::runTalvor;
using talvor::testing_support::ScratchFolder;
using talvor::testing_support::writeText;

const char* const kData = "P,V\n0,46.56\n4.76,45.82\n7.51,45.46\n10.7,45.03\n13.55,44.64\n";

std::set<std::string> filesIn(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
  return names;
}

TEST(OutputFiles, AnOutputFileIsKeptWhenNothingCanBeFitted) {
  ScratchFolder folder;
  writeText(folder / "bad.csv", "P,V\n1,x\n");
  writeText(folder / "fit.json", "old\n");
  const auto run = runTalvor(folder.path(), {"fit", "bad.csv", "-o", "fit.json", "--residuals", "res.csv"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(fileText(folder / "fit.json"), "old\n");
  EXPECT_EQ(filesIn(folder.path()), (std::set<std::string>{"bad.csv", "fit.json"}));
}

TEST(OutputFiles, WrittenWholeWithNoTemporaryFileLeft) {
  ScratchFolder folder;
  writeText(folder / "a.csv", kData);
  writeText(folder / "fit.json", "old\n");
  const auto run = runTalvor(folder.path(), {"fit", "a.csv", "--format", "json", "-o", "fit.json", "--residuals",
                                             "res.csv"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(fileText(folder / "fit.json").substr(0, 2), "{\n");
  EXPECT_EQ(fileText(folder / "res.csv").substr(0, 4), "row,");
  EXPECT_EQ(filesIn(folder.path()), (std::set<std::string>{"a.csv", "fit.json", "res.csv"}));
  // The permissions of any new file (0666 less the umask), not those of the
  // temporary file it was written as.
  const mode_t mask = umask(0);
  umask(mask);
  const auto perms = fs::status(folder / "fit.json").permissions();
  EXPECT_EQ(perms, static_cast<fs::perms>(0666 & ~mask));
}

TEST(OutputFiles, AFileThatCannotBeCreatedIsSaid) {
  ScratchFolder folder;
  writeText(folder / "a.csv", kData);
  const auto fit = runTalvor(folder.path(), {"fit", "a.csv", "-o", "no/such/fit.txt"});
  EXPECT_EQ(fit.status, 1);
  EXPECT_EQ(fit.out, "");
  EXPECT_EQ(fit.err, std::string("talvor fit: cannot write no/such/fit.txt: ") + std::strerror(ENOENT) + "\n");
  const auto eval = runTalvor(folder.path(), {"eval", "--eos", "bm2", "--param", "Vo=46.5,Ko=300", "--pressure",
                                              "0:10:5", "-o", "no/such/eval.csv"});
  EXPECT_EQ(eval.status, 1);
  EXPECT_EQ(eval.err, std::string("talvor eval: cannot write no/such/eval.csv: ") + std::strerror(ENOENT) + "\n");
  EXPECT_EQ(filesIn(folder.path()), (std::set<std::string>{"a.csv"}));
}

TEST(OutputFiles, StandardOutputThatCannotBeWrittenIsSaid) {
  ScratchFolder folder;
  writeText(folder / "a.csv", kData);
  const auto run = runTalvor(folder.path(), {"fit", "a.csv"}, "", "/dev/full");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, std::string("talvor: write error: ") + std::strerror(ENOSPC) + "\n");
}

TEST(OutputFiles, ADashIsStandardOutput) {
  ScratchFolder folder;
  writeText(folder / "a.csv", kData);
  const auto run = runTalvor(folder.path(), {"fit", "a.csv", "--format", "csv", "-o", "-"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out.substr(0, 9), "file,eos,");
}

TEST(OutputFiles, AModelFileThatIsNotAFit) {
  ScratchFolder folder;
  writeText(folder / "fit.json", "{\"eos\": {\"type\": \"tait\", \"order\": 3, \"linear\": false}}");
  const auto run = runTalvor(folder.path(), {"eval", "--model", "fit.json", "--pressure", "1"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "fit.json: unknown EoS type \"tait\"\n");
  const auto missing = runTalvor(folder.path(), {"eval", "--model", "none.json", "--pressure", "1"});
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.err, std::string("none.json: cannot open: ") + std::strerror(ENOENT) + "\n");
}

}  // namespace

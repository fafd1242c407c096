// Files of talvor fit and eval written whole or not at all, and the exit
// statuses when they cannot be written.
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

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

const char* const kData = talvor::testing_support::kFiveRows;
using talvor::testing_support::filesIn;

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

namespace {

// An output that names an input is a usage error said before anything is
// read: the data file (or the model) stays as it was, through any link.
TEST(OutputFiles, AnOutputThatNamesAnInputIsRefused) {
  ScratchFolder folder;
  writeText(folder / "self.csv", kData);
  fs::create_symlink("self.csv", folder / "link.csv");
  writeText(folder / "fit.json", "not read\n");
  const struct {
    std::vector<std::string> args;
    const char* err;
  } cases[] = {
      {{"fit", "self.csv", "-o", "self.csv"},
       "talvor fit: -o names the input file self.csv, which it would replace: give another name\n"},
      {{"fit", "self.csv", "-o", "link.csv"},
       "talvor fit: -o names the input file self.csv, which it would replace: give another name\n"},
      {{"fit", "self.csv", "--residuals", "./self.csv"},
       "talvor fit: --residuals names the input file self.csv, which it would replace: give another name\n"},
      {{"fit", "self.csv", "-o", "out.txt", "--residuals", "out.txt"},
       "talvor fit: --residuals names the file of -o out.txt, which it would replace: give another name\n"},
      {{"eval", "--model", "fit.json", "--pressure", "1", "-o", "fit.json"},
       "talvor eval: -o names the model file fit.json, which it would replace: give another name\n"},
  };
  for (const auto& c : cases) {
    const auto run = runTalvor(folder.path(), c.args);
    EXPECT_EQ(run.status, 2) << c.err;
    EXPECT_EQ(run.err, c.err);
  }
  EXPECT_EQ(fileText(folder / "self.csv"), kData);
  EXPECT_EQ(fileText(folder / "fit.json"), "not read\n");
  EXPECT_EQ(filesIn(folder.path()), (std::set<std::string>{"self.csv", "link.csv", "fit.json"}));
}

// -o of a device writes to it and leaves it a device (a node of the test's
// own as root, where the device node was once replaced; /dev/null itself
// otherwise).
TEST(OutputFiles, AnOutputDeviceStaysADevice) {
  ScratchFolder folder;
  writeText(folder / "a.csv", kData);
  std::string device = "/dev/null";
  if (geteuid() == 0) {
    device = (folder / "null").string();
    ASSERT_EQ(mknod(device.c_str(), S_IFCHR | 0666, makedev(1, 3)), 0);
  }
  const auto run = runTalvor(folder.path(), {"fit", "a.csv", "-o", device, "--residuals", device});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(fs::status(device).type(), fs::file_type::character);
}

TEST(OutputFiles, RowsBeyondTheDataAreAUsageError) {
  ScratchFolder folder;
  writeText(folder / "a.csv", kData);
  for (const char* rows : {"2147483647", "2147483646-2147483647", "3-6"}) {
    const auto run = runTalvor(folder.path(), {"fit", "a.csv", "--exclude", rows});
    EXPECT_EQ(run.status, 2) << rows;
    const std::string first = std::string(rows) == "3-6" ? "6" : std::string(rows).substr(0, 10);
    EXPECT_EQ(run.err, "a.csv: no row " + first + " to exclude: the file has 5 rows\n");
  }
}

}  // namespace

// talvor fit and eval under the limits of the operating system: a file-size
// limit and an address-space limit each end in a message and status 1,
// where the signal or an uncaught exception ended the process.
#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <functional>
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

// The limit set in the child, with SIGXFSZ as the system starts programs:
// the program must ignore it itself.
std::function<void()> limited(int resource, rlim_t bytes) {
  return [=] {
    std::signal(SIGXFSZ, SIG_DFL);
    const rlimit limit{bytes, bytes};
    setrlimit(resource, &limit);
  };
}

// SIGXFSZ killed talvor mid-write and left its temporary file behind.
TEST(Limits, FileSizeLimitIsAWriteError) {
  ScratchFolder folder;
  writeText(folder / "a.csv", kData);
  writeText(folder / "fit.json", "old\n");
  const auto fit = runTalvor(folder.path(), {"fit", "a.csv", "--format", "json", "-o", "fit.json"}, "", {},
                             limited(RLIMIT_FSIZE, 300));
  EXPECT_EQ(fit.status, 1);
  EXPECT_EQ(fit.err, "talvor fit: cannot write fit.json: File too large\n");
  const auto eval = runTalvor(folder.path(), {"eval", "--eos", "bm2", "--param", "Vo=46.5,Ko=300", "--pressure",
                                              "0:100:1", "-o", "eval.csv"},
                              "", {}, limited(RLIMIT_FSIZE, 300));
  EXPECT_EQ(eval.status, 1);
  EXPECT_EQ(eval.err, "talvor eval: cannot write eval.csv: File too large\n");
  EXPECT_EQ(fileText(folder / "fit.json"), "old\n");
  EXPECT_EQ(filesIn(folder.path()), (std::set<std::string>{"a.csv", "fit.json"}));
}

// The console's PVCAL, killed by SIGXFSZ, left a table cut inside a row:
// now its write fails, it says so and removes the partial table, and the
// session goes on to its end.
TEST(Limits, FileSizeLimitInTheConsoleRemovesThePartialTable) {
  ScratchFolder folder;
  const auto run = runTalvor(folder.path(), {}, "input\n0\n1\n100\n160\n4\nn\npvcal\n\nlong.txt\n1000,1\nexit\n", {},
                             limited(RLIMIT_FSIZE, 4096));
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("ERROR WRITING FILE long.txt"), std::string::npos);
  EXPECT_NE(run.out.find("NO TABLE WRITTEN"), std::string::npos);
  EXPECT_EQ(filesIn(folder.path()), std::set<std::string>{});
}

// std::bad_alloc ended the process (SIGABRT) where the manual promises
// status 1 with a message.
TEST(Limits, MemoryExhaustionIsSaid) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer reserves more address space than the limit";
#endif
  ScratchFolder folder;
  {
    std::string rows = "P,V\n";
    for (int i = 0; i < 4'000'000; ++i) rows += "1,46.5\n";
    writeText(folder / "big.csv", rows);
    writeText(folder / "big.json", "{\"file\": \"" + std::string(200'000'000, 'x') + "\"}");
    // A tree that outgrows the memory while it is built: its destruction
    // took memory of its own, inside a destructor (std::terminate).
    std::string objects = "[{\"a\": 0}";
    for (int i = 0; i < 2'000'000; ++i) objects += ", {\"a\": 0, \"b\": 1}";
    writeText(folder / "objects.json", objects + "]");
  }
  constexpr rlim_t kAddressSpace = 160u << 20;
  const auto read = runTalvor(folder.path(), {"fit", "big.csv"}, "", {}, limited(RLIMIT_AS, kAddressSpace));
  EXPECT_EQ(read.status, 1);
  EXPECT_EQ(read.err.substr(0, 34), "big.csv: not enough memory to read") << read.err;
  const auto json = runTalvor(folder.path(), {"eval", "--model", "big.json", "--pressure", "1"}, "", {},
                              limited(RLIMIT_AS, kAddressSpace));
  EXPECT_EQ(json.status, 1);
  EXPECT_EQ(json.err.substr(0, 35), "big.json: not enough memory to read") << json.err;
  const auto tree = runTalvor(folder.path(), {"eval", "--model", "objects.json", "--pressure", "1"}, "", {},
                              limited(RLIMIT_AS, kAddressSpace));
  EXPECT_EQ(tree.status, 1);
  EXPECT_EQ(tree.err.substr(0, 39), "objects.json: not enough memory to read") << tree.err;
  const auto eval = runTalvor(folder.path(), {"eval", "--eos", "bm2", "--param", "Vo=46.5,Ko=300", "--pressure",
                                              "0:9999998:1"},
                              "", {}, limited(RLIMIT_AS, kAddressSpace));
  EXPECT_EQ(eval.status, 1);
  EXPECT_EQ(eval.err, "talvor eval: not enough memory for 9999999 values\n");
  EXPECT_EQ(eval.out, "");
}

}  // namespace

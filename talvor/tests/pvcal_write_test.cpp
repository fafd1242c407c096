// PVCAL on a disk that takes only part of the table: the file size limit of
// the process (with SIGXFSZ ignored, so that a write past it fails with
// EFBIG instead of ending the process) stands for a full disk.
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "commands.h"
#include "workspace_session.h"

namespace talvor {
namespace {

using testing_support::WorkspaceSession;

class PvcalOnAFullDisk : public WorkspaceSession {
 protected:
  // Runs PVCAL on the stored EoS in a child process whose files may hold at
  // most `fileSizeLimit` bytes, and returns what it wrote to the console.
  std::string runPvcal(const eoscore::EosModel& eos, const std::string& answers, rlim_t fileSizeLimit) {
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) return "no pipe";
    const pid_t child = fork();
    if (child == 0) {
      close(pipeEnds[0]);
      const rlimit limit{fileSizeLimit, fileSizeLimit};
      setrlimit(RLIMIT_FSIZE, &limit);
      signal(SIGXFSZ, SIG_IGN);
      ws_.eos = eos;
      ws_.eosLoaded = 1;
      type(answers);
      pvcalCommand(ws_);
      const std::string shown = console_.str();
      const bool sent = write(pipeEnds[1], shown.data(), shown.size()) == static_cast<ssize_t>(shown.size());
      _exit(sent ? 0 : 1);
    }
    close(pipeEnds[1]);
    std::string shown;
    char buffer[4096];
    for (ssize_t n; (n = read(pipeEnds[0], buffer, sizeof buffer)) > 0;) shown.append(buffer, static_cast<std::size_t>(n));
    close(pipeEnds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    return shown;
  }
};

eoscore::EosModel birchMurnaghan(double Kp) {
  eoscore::EosModel eos{eoscore::kBirchMurnaghan, 3, 0, 100.0, 100.0, Kp, 0.0};
  eoscore::applyImpliedValues(eos);
  return eos;
}

// A row that cannot be written (the table outgrows the file's first buffer)
// and the closing of the file that cannot write the last rows: either way no
// part of the table stays on disk, and the console says so in place of the
// count. A table that ends at a pressure no volume has says that first.
TEST_F(PvcalOnAFullDisk, RemovesThePartialTableAndSaysSo) {
  struct Case {
    const char* name;
    double Kp;
    const char* limitAndStep;
    const char* shownBefore;
  };
  const Case cases[] = {
      {"RowFails", 4.0, "1000,1", "   PVCALC> INPUT PRESSURE LIMIT AND STEP: \n"},
      {"ClosingFails", 4.0, "10,5", "   PVCALC> INPUT PRESSURE LIMIT AND STEP: \n"},
      {"ClosingFailsAfterTheLastVolume", -2.0, "20,5",
       "   PVCALC> NO VOLUME FOUND AT P =   15.000; THE TABLE ENDS THERE\n\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string shown = runPvcal(birchMurnaghan(c.Kp), std::string("\ntable.txt\n") + c.limitAndStep + "\n", 20);
    const std::string error = "   PVCALC> ERROR WRITING FILE table.txt" + blanks(21) + " - NO TABLE WRITTEN\n\n";
    EXPECT_TRUE(shown.ends_with(std::string(c.shownBefore) + error)) << shown;
    EXPECT_EQ(shown.find("DATA WRITTEN"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists("table.txt"));
  }
}

// The same table within the limit is written whole.
TEST_F(PvcalOnAFullDisk, WritesATableThatFits) {
  const std::string shown = runPvcal(birchMurnaghan(4.0), "\ntable.txt\n10,5\n", 1000);
  EXPECT_TRUE(shown.ends_with("   PVCALC>    3 DATA WRITTEN TO FILE table.txt" + blanks(21) + "\n\n")) << shown;
  EXPECT_EQ(std::filesystem::file_size("table.txt"), 3u * 17u);  // three rows of 16 characters
}

}  // namespace
}  // namespace talvor

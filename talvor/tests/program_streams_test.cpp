// The program as a process: the log is in its file while talvor waits at a
// prompt (so a session that is killed keeps it), and output that could not
// be written to standard output ends the program with status 1.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;

std::string fileText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// A fresh folder holding the stishovite data of the examples.
class ProgramFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "talvor-streams-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
    fs::copy_file(fs::path(EXAMPLES_DIR) / "stishovite_nishihara2005.dat", folder_ / "stv.dat");
  }
  void TearDown() override { fs::remove_all(folder_); }
  fs::path folder_;
};

// Starts talvor in the folder with the given descriptors as its standard
// input, output and error (a descriptor of -1 is left closed).
pid_t startTalvor(const fs::path& folder, int in, int out, int err) {
  const pid_t pid = fork();
  if (pid != 0) return pid;
  if (chdir(folder.c_str()) != 0) _exit(126);
  const int fds[3] = {in, out, err};
  for (int k = 0; k < 3; ++k) {
    if (fds[k] < 0) close(k);
    else if (fds[k] != k) dup2(fds[k], k);
  }
  execl(TALVOR_PROGRAM, TALVOR_PROGRAM, static_cast<char*>(nullptr));
  _exit(127);
}

// A fit of a third-order Birch-Murnaghan EoS to the data with unit weights,
// in a session that opens a log first; the refined values are kept.
constexpr std::string_view kFitSession =
    "read\nstv.dat\n0\nlog\nfit.log\nfit\n0\n2\n3\n46.5\n300\n4\nn\ny\ny\ny\n1\n\n\ny\nn\n";

// Reads the output pipe until the text ends with the prompt after the text
// `after`, or until a generous deadline passes; returns what was read.
std::string readUntilPrompt(int fd, std::string_view after) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  std::string out;
  char buffer[4096];
  while (std::chrono::steady_clock::now() < deadline) {
    if (out.find(after) != std::string::npos && out.ends_with("TALVOR5.0> ")) break;
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, 1000) <= 0) continue;
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n <= 0) break;
    out.append(buffer, static_cast<std::size_t>(n));
  }
  return out;
}

TEST_F(ProgramFolder, LogOfAKilledSessionHoldsTheWholeFitReport) {
  // The same session ended by EXIT gives the log to compare with.
  {
    const std::string script = std::string(kFitSession) + "exit\n";
    std::ofstream(folder_ / "session", std::ios::binary) << script;
    const int in = open((folder_ / "session").c_str(), O_RDONLY);
    const int out = open("/dev/null", O_WRONLY);
    const pid_t pid = startTalvor(folder_, in, out, out);
    close(in);
    close(out);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  const std::string completeLog = fileText(folder_ / "fit.log");
  ASSERT_NE(completeLog.find("FITTING STATISTICS"), std::string::npos);
  fs::remove(folder_ / "fit.log");

  int input[2], output[2];
  ASSERT_EQ(pipe(input), 0);
  ASSERT_EQ(pipe(output), 0);
  const int devNull = open("/dev/null", O_WRONLY);
  const pid_t pid = startTalvor(folder_, input[0], output[1], devNull);
  close(input[0]);
  close(output[1]);
  close(devNull);
  ASSERT_EQ(write(input[1], kFitSession.data(), kFitSession.size()),
            static_cast<ssize_t>(kFitSession.size()));
  const std::string shown = readUntilPrompt(output[0], "FURTHER CALCULATIONS");
  kill(pid, SIGKILL);
  int status = 0;
  waitpid(pid, &status, 0);
  close(input[1]);
  close(output[0]);
  ASSERT_TRUE(shown.ends_with("TALVOR5.0> ")) << "talvor never came back to its prompt:\n" << shown;
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
  EXPECT_EQ(fileText(folder_ / "fit.log"), completeLog);
}

// Standard output that cannot take the console's text: the session runs to
// its end, then says so on standard error and ends with status 1.
TEST_F(ProgramFolder, LostStandardOutputEndsWithStatus1AndTheReason) {
  struct Case { const char* name; const char* output; const char* typed; int reason; };
  const Case cases[] = {
      {"full device, EXIT", "/dev/full", "help\nexit\n", ENOSPC},
      {"full device, end of input", "/dev/full", "help\n", ENOSPC},
      {"closed standard output", nullptr, "help\nexit\n", EBADF},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::ofstream(folder_ / "typed", std::ios::binary) << c.typed;
    const int in = open((folder_ / "typed").c_str(), O_RDONLY);
    const int out = c.output == nullptr ? -1 : open(c.output, O_WRONLY);
    const int err = open((folder_ / "errors").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const pid_t pid = startTalvor(folder_, in, out, err);
    close(in);
    if (out >= 0) close(out);
    close(err);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_EQ(fileText(folder_ / "errors"), std::string("talvor: write error: ") + std::strerror(c.reason) + "\n");
  }
}

}  // namespace

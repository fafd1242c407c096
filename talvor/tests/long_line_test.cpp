// The program as a process under a memory limit: READ of a data file whose
// one line is longer than the limit reads past it, keeping only the line's
// first characters, and says what is wrong with the line (where holding the
// line whole ran out of memory and reported an empty file).
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;

constexpr rlim_t kAddressSpace = 32u << 20;
constexpr off_t kFileSize = 96 << 20;  // three times the limit, and no line end

TEST(LongLine, ReadOfALineLongerThanMemoryAllowsSaysWhatIsWrongWithIt) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer cannot run under a small address-space limit";
#endif
  std::string pattern = (fs::temp_directory_path() / "talvor-long-line-XXXXXX").string();
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  const fs::path folder = pattern;
  {
    // A file of NUL characters without a line end, without using the disk.
    const int fd = open((folder / "zeros.dat").c_str(), O_WRONLY | O_CREAT, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(ftruncate(fd, kFileSize), 0);
    close(fd);
    std::ofstream(folder / "answers") << "READ\nzeros.dat\nEXIT\n";
  }
  const pid_t pid = fork();
  if (pid == 0) {
    const rlimit limit{kAddressSpace, kAddressSpace};
    const int in = open((folder / "answers").c_str(), O_RDONLY);
    const int out = open((folder / "console").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (chdir(folder.c_str()) != 0 || in < 0 || out < 0 || setrlimit(RLIMIT_AS, &limit) != 0) _exit(126);
    dup2(in, 0);
    dup2(out, 1);
    execl(TALVOR_PROGRAM, TALVOR_PROGRAM, static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  std::ifstream consoleFile(folder / "console");
  std::stringstream console;
  console << consoleFile.rdbuf();
  fs::remove_all(folder);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_NE(console.str().find(" READDATA>  *****ERROR READING DATAFILE AT LINE:   1\n"), std::string::npos)
      << console.str();
  EXPECT_EQ(console.str().find("FILE IS EMPTY"), std::string::npos);
}

}  // namespace

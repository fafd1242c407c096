// A whole scripted talvor session measured as a process: READ of 100 rows,
// INPUT of a third-order Birch-Murnaghan model, LOG, FIT refining Vo, Ko and
// Kp with weights from both sigmas, PVCAL of 1001 lines, EXIT. The typed
// answers are session_input.txt beside this file; each run starts the
// program afresh in a folder that holds only the data file.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <benchmark/benchmark.h>

namespace {

namespace fs = std::filesystem;

const fs::path kSessionDir = SESSION_DIR;
const char* const kProgram = TALVOR_PROGRAM;

// Runs talvor once with the session's answers as its keyboard; its console
// and log go to /dev/null. Returns its exit status, or -1 when it could not run.
int runSession() {
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  const std::string input = (kSessionDir / "session_input.txt").string();
  posix_spawn_file_actions_addopen(&files, 0, input.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&files, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&files, 2, "/dev/null", O_WRONLY, 0);
  char* argv[] = {const_cast<char*>(kProgram), nullptr};
  char* envp[] = {nullptr};
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, kProgram, &files, nullptr, argv, envp);
  posix_spawn_file_actions_destroy(&files);
  if (spawned != 0) return -1;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

int lineCount(const fs::path& file) {
  std::ifstream in(file);
  int lines = 0;
  for (std::string line; std::getline(in, line);) ++lines;
  return lines;
}

void talvorSession(benchmark::State& state) {
  const fs::path folder = fs::temp_directory_path() / ("talvor-session-bench-" + std::to_string(getpid()));
  fs::create_directories(folder);
  fs::copy_file(kSessionDir / "pv100.dat", folder / "pv100.dat", fs::copy_options::overwrite_existing);
  fs::current_path(folder);
  for (auto _ : state) {
    // PVCAL creates its table as a new file, so the last run's files go first.
    fs::remove(folder / "table.txt");
    fs::remove(folder / "session.log");
    if (runSession() != 0) {
      state.SkipWithError("talvor did not end the session with status 0");
      break;
    }
  }
  const int tableLines = lineCount(folder / "table.txt");
  const int logLines = lineCount(folder / "session.log");
  state.counters["table_lines"] = tableLines;
  state.counters["log_lines"] = logLines;
  if (tableLines != 1001) state.SkipWithError("the PVCAL table does not hold 1001 lines");
  fs::current_path(kSessionDir);
  fs::remove_all(folder);
}

}  // namespace

BENCHMARK(talvorSession)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();

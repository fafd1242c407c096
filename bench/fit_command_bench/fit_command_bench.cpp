// talvor fit as a whole process, next to a bare C++ program that only
// starts: on a 100-point CSV file and on a 10^6-row one, generated here (a
// third-order Birch-Murnaghan EoS with fixed-seed noise and both sigmas, so
// the default weighting uses both). The reports go to /dev/null. Ratios to
// the bare program, measured in the same run, follow the table.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <eoscore/eoscore.h>
#include <eoscore/uncertainty.h>

#include "../ratio_reporter.h"

namespace {

namespace fs = std::filesystem;

// Runs a program with its output discarded; its exit status, or -1.
int run(const std::vector<std::string>& args) {
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  posix_spawn_file_actions_addopen(&files, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&files, 2, "/dev/null", O_WRONLY, 0);
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  char* envp[] = {nullptr};
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, argv[0], &files, nullptr, argv.data(), envp);
  posix_spawn_file_actions_destroy(&files);
  if (spawned != 0) return -1;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

// rows observations from 0 to 20 GPa of Vo 162.5, Ko 125, Kp 4, with
// sigP 0.02 and sigV 0.05 and noise of that size.
fs::path pathOf(int rows) {
  return fs::temp_directory_path() /
         ("fit-command-bench-" + std::to_string(getpid()) + "-" + std::to_string(rows) + ".csv");
}

fs::path dataFile(int rows) {
  const fs::path path = pathOf(rows);
  if (fs::exists(path)) return path;
  const eoscore::EosModel m{eoscore::kBirchMurnaghan, 3, 0, 162.5, 125.0, 4.0, 0.0};
  std::mt19937_64 random(20240611);
  std::normal_distribution<double> noiseP(0.0, 0.02), noiseV(0.0, 0.05);
  std::FILE* f = std::fopen(path.c_str(), "w");
  std::fprintf(f, "P,sigP,V,sigV\n");
  for (int i = 0; i < rows; ++i) {
    const double P = 20.0 * i / (rows - 1);
    double V = m.Vo;
    eoscore::solveVolume(m, P, V);
    std::fprintf(f, "%.4f,0.02,%.4f,0.05\n", P + noiseP(random), V + noiseV(random));
  }
  std::fclose(f);
  return path;
}

void runOrFail(benchmark::State& state, const std::vector<std::string>& args) {
  for (auto _ : state) {
    if (run(args) != 0) {
      state.SkipWithError(("exit status not 0: " + args[0]).c_str());
      break;
    }
  }
}

void bareStart(benchmark::State& state) { runOrFail(state, {BARE_PROGRAM}); }

void fit100(benchmark::State& state) { runOrFail(state, {TALVOR_PROGRAM, "fit", dataFile(100).string()}); }

void fitMillion(benchmark::State& state) {
  runOrFail(state, {TALVOR_PROGRAM, "fit", dataFile(1'000'000).string()});
}

}  // namespace

BENCHMARK(bareStart)->Name("talvor fit:bare start")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(fit100)->Name("talvor fit:100 rows")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(fitMillion)->Name("talvor fit:1e6 rows")->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

int main(int argc, char** argv) {
  const int status = bench::runWithRatios(argc, argv);
  for (int rows : {100, 1'000'000}) fs::remove(pathOf(rows));
  return status;
}

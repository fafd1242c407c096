// Whole talvor sessions measured as processes, next to a trivial C++
// program's start-up and, when one is named, next to another talvor binary
// (the reference). Each iteration runs the trivial program, the reference and
// talvor one after the other (and both talvors on the session that the
// measured one extends), so that the ratios (medians over the iterations)
// compare runs made under the same load:
//   start-up         EXIT only;
//   set-up           READ of 100 rows, INPUT of a third-order Birch-Murnaghan
//                    model, LOG, EXIT;
//   fit              the set-up, then FIT refining Vo, Ko and Kp with weights
//                    from both sigmas (the report's pauses answered), EXIT;
//   scripted session the fit, then PVCAL of 1001 lines, then EXIT.
// The typed answers are the *_input.txt files beside this one; every run
// starts the program afresh in a folder that holds only the data file.
//
//   session-bench [benchmark options] [--reference=PATH-TO-ANOTHER-TALVOR]
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include <benchmark/benchmark.h>

namespace {

namespace fs = std::filesystem;

const fs::path kSessionDir = SESSION_DIR;

// A session, and the session it extends (its answers less one command), so
// that the command's own cost is the difference of the two.
struct Scenario {
  const char* name;
  const char* input;
  const char* base;  // nullptr: none
  int tableLines;    // lines the PVCAL table must hold; 0: no table
};

const Scenario kScenarios[] = {
    {"start-up (EXIT only)", "exit_input.txt", nullptr, 0},
    {"set-up (READ, INPUT, LOG, EXIT): READ, INPUT, LOG", "setup_input.txt", "exit_input.txt", 0},
    {"fit (set-up, FIT, EXIT): FIT with its report", "fit_input.txt", "setup_input.txt", 0},
    {"scripted session (fit, PVCAL 1001 lines): PVCAL", "session_input.txt", "fit_input.txt", 1001},
};

// Runs a program once with the answers as its keyboard; its console and its
// standard error go to /dev/null. Returns its exit status, or -1 when it could not run.
int runOnce(const std::string& program, const std::string& input) {
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  posix_spawn_file_actions_addopen(&files, 0, input.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&files, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&files, 2, "/dev/null", O_WRONLY, 0);
  char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
  char* envp[] = {nullptr};
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, program.c_str(), &files, nullptr, argv, envp);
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

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const std::size_t n = v.size();
  return n == 0 ? 0.0 : n % 2 == 1 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]);
}

// Seconds from the program's start to its exit, or a negative number when it
// did not end with status 0. The files of the last run are removed first
// (PVCAL creates its table as a new file).
double timedRun(const std::string& program, const std::string& input) {
  fs::remove("table.txt");
  fs::remove("session.log");
  const auto start = std::chrono::steady_clock::now();
  const int status = runOnce(program, input);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return status == 0 ? seconds : -1.0;
}

struct Times {
  std::vector<double> trivial, talvor, reference;
  // The runs of the base session by talvor and the reference, made in the
  // same iterations.
  std::vector<double> talvorBase, referenceBase;
};

// One iteration: every program in turn; false when one did not end well.
bool runAll(Times& t, const Scenario& scenario, const std::string& reference) {
  const std::string input = (kSessionDir / scenario.input).string();
  if (scenario.base != nullptr) {
    const std::string base = (kSessionDir / scenario.base).string();
    if (!reference.empty()) t.referenceBase.push_back(timedRun(reference, base));
    t.talvorBase.push_back(timedRun(TALVOR_PROGRAM, base));
  }
  t.trivial.push_back(timedRun(TRIVIAL_PROGRAM, input));
  if (!reference.empty()) t.reference.push_back(timedRun(reference, input));
  t.talvor.push_back(timedRun(TALVOR_PROGRAM, input));  // last, so that its files are checked
  for (const auto* v : {&t.trivial, &t.talvor, &t.reference, &t.talvorBase, &t.referenceBase})
    if (!v->empty() && v->back() < 0) return false;
  return true;
}

// The benchmark's time is talvor's; the counters give the medians of each
// program, talvor's as ratios to the others, and the cost of the command the
// session adds to its base (the difference of the medians) next to the
// reference's.
void session(benchmark::State& state, const Scenario& scenario, const std::string& reference) {
  Times t;
  for (auto _ : state) {
    const bool ran = runAll(t, scenario, reference);
    state.SetIterationTime(t.talvor.back() > 0 ? t.talvor.back() : 0.0);
    if (!ran) {
      state.SkipWithError("a program did not end with status 0");
      return;
    }
  }
  state.counters["trivial_ms"] = 1e3 * median(t.trivial);
  state.counters["talvor_ms"] = 1e3 * median(t.talvor);
  state.counters["per_trivial"] = median(t.talvor) / median(t.trivial);
  if (!reference.empty()) {
    state.counters["reference_ms"] = 1e3 * median(t.reference);
    state.counters["per_reference"] = median(t.talvor) / median(t.reference);
  }
  if (scenario.base != nullptr && !reference.empty()) {
    const double talvorAdded = median(t.talvor) - median(t.talvorBase);
    const double referenceAdded = median(t.reference) - median(t.referenceBase);
    state.counters["added_ms"] = 1e3 * talvorAdded;
    state.counters["reference_added_ms"] = 1e3 * referenceAdded;
    state.counters["added_per_reference"] = talvorAdded / referenceAdded;
  }
  if (scenario.tableLines > 0 && lineCount("table.txt") != scenario.tableLines)
    state.SkipWithError("the PVCAL table does not hold its lines");
}

void registerAll(const std::string& reference) {
  for (const Scenario& scenario : kScenarios) {
    benchmark::RegisterBenchmark(scenario.name, [&scenario, reference](benchmark::State& state) {
      session(state, scenario, reference);
    })->Unit(benchmark::kMillisecond)->UseManualTime();
  }
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  std::string reference;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg.starts_with("--reference=")) {
      reference = fs::absolute(arg.substr(12)).string();
    } else {
      std::fprintf(stderr, "session-bench: unknown argument %s\n", argv[i]);
      return 2;
    }
  }
  const fs::path folder = fs::temp_directory_path() / ("talvor-session-bench-" + std::to_string(getpid()));
  fs::create_directories(folder);
  fs::copy_file(kSessionDir / "pv100.dat", folder / "pv100.dat", fs::copy_options::overwrite_existing);
  fs::current_path(folder);
  registerAll(reference);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  fs::current_path(kSessionDir);
  fs::remove_all(folder);
  return 0;
}

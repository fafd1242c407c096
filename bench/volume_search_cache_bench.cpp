// The volume search's cache of stepping-phase pressures, measured on the two
// paths it serves, each next to the path it replaces, in one run:
// - PVCAL's table of 1001 lines (a third-order Birch-Murnaghan model, limit
//   1000, step 1): the whole command as the console runs it, against the
//   table as it was written before, one uncached search and one layout
//   statement per row;
// - VDP's integrals (four typed pressures on one model, one cache for the
//   command): against the same integrals without a cache.
// The ratio of each pair's times is the figure.
//
// With --instructions each path runs once, outside the benchmark library,
// in a function of its own, so that callgrind can count the instructions of
// each (see volume_search_cache_instructions.sh).
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <istream>
#include <ostream>
#include <sstream>
#include <streambuf>
#include <string>

#include <benchmark/benchmark.h>

#include <eoscore/eoscore.h>
#include <eoscore/volume_search.h>
#include <layout/layout.h>

#include "commands.h"
#include "workspace.h"

namespace {

namespace fs = std::filesystem;

eoscore::EosModel implied(eoscore::EosModel m) {
  eoscore::applyImpliedValues(m);
  return m;
}

// The model of the session benchmark's table.
const eoscore::EosModel kTableModel = implied({eoscore::kBirchMurnaghan, 3, 0, 74.7, 160.0, 4.0, 0.0});
constexpr double kLimit = 1000.0;
constexpr double kStep = 1.0;
constexpr const char* kTableFile = "table.txt";

// An output stream buffer that drops everything.
class Discard : public std::streambuf {
 protected:
  int_type overflow(int_type c) override { return traits_type::not_eof(c); }
  std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
};

// The table as PVCAL wrote it before the cache: an uncached volume search per
// row, each row written by its layout statement, into a new file.
__attribute__((noinline)) int tableBeforeTheCache() {
  std::FILE* file = std::fopen(kTableFile, "wx");
  if (file == nullptr) return -1;
  const double widened = kLimit + kStep * 0.9990000128746033;
  double pressure = 0.0;
  int count = 0;
  do {
    const double volume = eoscore::volumeAtPressure(kTableModel, pressure);
    const char* row = volume < 999.0 ? "(F6.3,',',F9.5)" : "(F6.3,',',F9.2)";
    std::fputs(layout::format(row, {pressure, volume}).c_str(), file);
    ++count;
    pressure += kStep;
  } while (!(pressure > widened));
  std::fclose(file);
  fs::remove(kTableFile);
  return count;
}

// PVCAL as the console runs it: the stored EoS kept, the file named, the
// limit and step typed.
__attribute__((noinline)) int tableOfPvcal() {
  Discard discard;
  std::ostream console(&discard);
  std::istringstream keyboard(std::string("\n") + kTableFile + "\n1000,1\n");
  talvor::Workspace ws;
  ws.eos = kTableModel;
  ws.eosLoaded = 1;
  ws.keyboard = &keyboard;
  ws.console = &console;
  ws.errors = &console;
  talvor::pvcalCommand(ws);
  const bool written = fs::file_size(kTableFile) > 0;
  fs::remove(kTableFile);
  return written ? 1 : -1;
}

// VDP's integrals: four typed pressures on one model.
const eoscore::EosModel kIntegralModel = implied({eoscore::kBirchMurnaghan, 3, 0, 100.0, 100.0, 4.0, 0.0});
constexpr double kIntegralPressures[] = {10.0, 50.0, 100.0, 200.0};

__attribute__((noinline)) double integralsBeforeTheCache() {
  double sum = 0.0;
  for (double P : kIntegralPressures) {
    int stages = 0;
    sum += eoscore::volumeIntegral(kIntegralModel, P, stages);
  }
  return sum;
}

__attribute__((noinline)) double integralsOfVdp() {
  eoscore::VolumeSearchCache cache;  // one for the command, as VDP holds it
  double sum = 0.0;
  for (double P : kIntegralPressures) {
    int stages = 0;
    sum += eoscore::volumeIntegral(kIntegralModel, P, stages, cache);
  }
  return sum;
}

// The benchmarks run in a folder of their own, where the table is written.
class InScratchFolder {
 public:
  InScratchFolder() {
    std::string pattern = (fs::temp_directory_path() / "volume-search-cache-bench-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    folder_ = pattern;
    previous_ = fs::current_path();
    fs::current_path(folder_);
  }
  ~InScratchFolder() {
    fs::current_path(previous_);
    fs::remove_all(folder_);
  }

 private:
  fs::path folder_, previous_;
};

void PvcalTable1001Lines_BeforeTheCache(benchmark::State& state) {
  for (auto _ : state) {
    if (tableBeforeTheCache() != 1001) state.SkipWithError("the table was not written");
  }
}
BENCHMARK(PvcalTable1001Lines_BeforeTheCache)->Unit(benchmark::kMicrosecond);

void PvcalTable1001Lines(benchmark::State& state) {
  for (auto _ : state) {
    if (tableOfPvcal() != 1) state.SkipWithError("the table was not written");
  }
}
BENCHMARK(PvcalTable1001Lines)->Unit(benchmark::kMicrosecond);

void VdpFourIntegrals_BeforeTheCache(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(integralsBeforeTheCache());
}
BENCHMARK(VdpFourIntegrals_BeforeTheCache)->Unit(benchmark::kMicrosecond);

void VdpFourIntegrals(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(integralsOfVdp());
}
BENCHMARK(VdpFourIntegrals)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  InScratchFolder folder;
  if (argc == 2 && std::strcmp(argv[1], "--instructions") == 0) {
    const bool same = integralsBeforeTheCache() == integralsOfVdp();
    return tableBeforeTheCache() == 1001 && tableOfPvcal() == 1 && same ? 0 : 1;
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

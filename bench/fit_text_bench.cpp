// A data file's text read and fitted, with its json written: what the web
// page does for each fit (eos.fit), natively, for web_fit_bench.py to set
// beside the page's time. The session benchmark's 100 points with both
// sigmas, third-order Birch-Murnaghan, the command's defaults.
#include <fstream>
#include <string>

#include <benchmark/benchmark.h>

#include <eosdata/data_table.h>
#include <eosdata/fit_json.h>
#include <eosdata/fit_table.h>

namespace {

// pv100.dat's four fields of ten columns as a CSV text with names.
std::string csvText() {
  std::ifstream in(FIT_BENCH_DATA);
  std::string text = "P,V,sigP,sigV\n";
  for (std::string line; std::getline(in, line);) {
    line.resize(40, ' ');
    for (int k = 0; k < 4; ++k) text += (k ? "," : "") + std::to_string(std::stod(line.substr(10 * k, 10)));
    text += "\n";
  }
  return text;
}

void BM_FitText100(benchmark::State& state) {
  const std::string text = csvText();
  const eosdata::FitRequest request;
  for (auto _ : state) {
    eosdata::DataTable table;
    eosdata::ReadError readError;
    eosdata::FitRecord record;
    eosdata::RequestError requestError;
    if (!eosdata::parseDataText(text, "pv100.csv", table, readError) ||
        !eosdata::fitTable(table, request, record, requestError)) {
      state.SkipWithError("the benchmark's data did not fit");
      break;
    }
    benchmark::DoNotOptimize(eosdata::fitJson(record));
  }
}
BENCHMARK(BM_FitText100);

}  // namespace

BENCHMARK_MAIN();

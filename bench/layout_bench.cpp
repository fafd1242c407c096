// The layout engine on the statements and fields that a fit report and a
// PVCAL table write most. The names are those of earlier builds, so that
// bench/against_commit.sh can set each beside the same benchmark of an
// earlier commit.
#include <ostream>
#include <streambuf>
#include <string>

#include <benchmark/benchmark.h>

#include "layout/layout.h"
#include "ratio_reporter.h"

namespace {

using layout::Value;

// An output stream buffer that drops everything.
class Discard : public std::streambuf {
 protected:
  int_type overflow(int_type c) override { return traits_type::not_eof(c); }
  std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
};

// A parameter line of the fit report, to a string.
constexpr const char* kResultRow = "(1X,A3,3X,I1,1X,3(5X,F10.5,2X),F15.6)";
const Value kResultValues[] = {"Vo ", 1, 74.681234, 0.0001234, 0.012345, 1.2345678};

// A line of the fit's table of observations, to a stream.
constexpr const char* kObservationRow = "(2X,F10.4,3F12.4,F14.2)";
const Value kObservationValues[] = {72.3456, 3.4567, 3.4512, 0.0055, 1234.56};

// A question with its tag, to a stream, the line left open.
constexpr const char* kQuestion = "(/,A11,'INPUT PRESSURE LIMIT AND STEP: ',$)";
const Value kQuestionValues[] = {"   PVCALC> "};

template <typename Format>
void formatRow(benchmark::State& state, Format format) {
  for (auto _ : state) benchmark::DoNotOptimize(format(kResultRow, kResultValues));
}

template <typename Write>
void writeToStream(benchmark::State& state, Write write, const char* text, std::span<const Value> values) {
  Discard discard;
  std::ostream out(&discard);
  for (auto _ : state) write(out, text, values);
}

// The fields of one PVCAL table row, F6.3 and F9.5.
template <typename WriteFixed>
void tableRowFields(benchmark::State& state, WriteFixed writeFixed) {
  std::string row;
  double p = 0.0;
  for (auto _ : state) {
    row.clear();
    writeFixed(row, p, 6, 3);
    row += ',';
    writeFixed(row, 74.68 - 0.01 * p, 9, 5);
    benchmark::DoNotOptimize(row.data());
    p = p < 999.0 ? p + 1.0 : 0.0;
  }
}

void registerAll() {
  using Span = std::span<const Value>;
  auto formatNew = [](const char* t, Span v) { return layout::format(t, v); };
  auto writeNew = [](std::ostream& o, const char* t, Span v) { layout::write(o, t, v); };
  auto fixedNew = [](std::string& s, double x, int w, int d) { layout::writeFixed(s, x, w, d); };

  benchmark::RegisterBenchmark("fit result row to a string:engine", formatRow<decltype(formatNew)>, formatNew);
  benchmark::RegisterBenchmark("observation row to a stream:engine", [=](benchmark::State& s) {
    writeToStream(s, writeNew, kObservationRow, kObservationValues);
  });
  benchmark::RegisterBenchmark("question to a stream:engine", [=](benchmark::State& s) {
    writeToStream(s, writeNew, kQuestion, kQuestionValues);
  });
  benchmark::RegisterBenchmark("PVCAL row fields F6.3 and F9.5:engine", tableRowFields<decltype(fixedNew)>, fixedNew);
}

}  // namespace

int main(int argc, char** argv) {
  registerAll();
  return bench::runWithRatios(argc, argv);
}

// The console report of Google Benchmark, followed by the times of the
// benchmarks of each group as ratios, all measured in the same run. A
// benchmark named "group:variant" belongs to the group; each variant is
// compared with every variant registered before it.
#pragma once

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

namespace bench {

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.error_occurred) continue;
      const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
      if (run.run_type != Run::RT_Iteration && !median) continue;
      std::string name = run.benchmark_name();
      if (median) name.resize(name.size() - std::string("_median").size());
      const std::size_t colon = name.find(':');
      if (colon == std::string::npos) continue;
      const std::string group = name.substr(0, colon);
      const std::string variant = name.substr(colon + 1, name.find('/', colon) - colon - 1);
      auto& variants = groups_[group];
      auto it = std::find_if(variants.begin(), variants.end(), [&](const auto& v) { return v.name == variant; });
      if (it == variants.end()) {
        if (variants.empty()) order_.push_back(group);
        variants.push_back({variant, {}, -1.0});
        it = variants.end() - 1;
      }
      // Seconds per iteration, whatever unit the benchmark shows; the median
      // of the repetitions when the run reports it.
      const double seconds = run.real_accumulated_time / static_cast<double>(run.iterations);
      if (median) it->median = seconds;
      else it->seconds.push_back(seconds);
    }
  }

  void Finalize() override {
    ConsoleReporter::Finalize();
    if (order_.empty()) return;
    std::printf("\nRatios in this run (median time per iteration):\n");
    for (const std::string& group : order_) {
      const auto& variants = groups_[group];
      for (std::size_t k = 1; k < variants.size(); ++k) {
        for (std::size_t j = 0; j < k; ++j) {
          const Variant& a = variants[k];
          const Variant& b = variants[j];
          std::printf("  %-40s %-10s / %-10s = %6.3f  (%.4g s / %.4g s)\n", group.c_str(), a.name.c_str(),
                      b.name.c_str(), a.time() / b.time(), a.time(), b.time());
        }
      }
    }
  }

 private:
  struct Variant {
    std::string name;
    std::vector<double> seconds;  // one per repetition
    double median = -1.0;         // as the run reported it

    double time() const {
      if (median >= 0.0 || seconds.empty()) return median;
      std::vector<double> v = seconds;
      std::sort(v.begin(), v.end());
      const std::size_t n = v.size();
      return n % 2 == 1 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]);
    }
  };

  std::map<std::string, std::vector<Variant>> groups_;
  std::vector<std::string> order_;
};

// Runs the registered benchmarks with the ratio report (after
// benchmark::Initialize).
inline void runWithRatioReport() {
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
}

// Reads the benchmark arguments and runs the registered benchmarks with the
// ratio report.
inline int runWithRatios(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  runWithRatioReport();
  return 0;
}

}  // namespace bench

// The data and set-up that the fit benchmarks share: the session benchmark's
// 100 points with both sigmas, synthetic points of any number, and a console
// Workspace whose keyboard answers every pause and whose output is dropped.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <fstream>
#include <istream>
#include <memory>
#include <ostream>
#include <streambuf>
#include <string>
#include <vector>

#include <eoscore/eoscore.h>
#include <eoscore/fit.h>

#include "workspace.h"

namespace fit_bench {

// Third-order Birch-Murnaghan start values, as the session benchmark types them.
inline const eoscore::EosModel kStart = [] {
  eoscore::EosModel m{eoscore::kBirchMurnaghan, 3, 0, 74.7, 160.0, 4.0, 0.0};
  eoscore::applyImpliedValues(m);
  return m;
}();

// Vo, Ko and Kp refined, weights from both sigmas.
inline eoscore::FitOptions bothSigmasBm3() {
  eoscore::FitOptions options;
  options.refine[0] = options.refine[1] = options.refine[2] = 1;
  options.weighting = eoscore::Weighting::Both;
  return options;
}

struct Points {
  std::vector<double> P, V, sigP, sigV;
  eoscore::FitData data() const { return {P, V, sigP, sigV}; }
};

// The session benchmark's data file: four fields of ten columns per line.
inline Points sessionPoints() {
  Points points;
  std::ifstream in(FIT_BENCH_DATA);
  for (std::string line; std::getline(in, line);) {
    line.resize(40, ' ');
    points.P.push_back(std::atof(line.substr(0, 10).c_str()));
    points.V.push_back(std::atof(line.substr(10, 10).c_str()));
    points.sigP.push_back(std::atof(line.substr(20, 10).c_str()));
    points.sigV.push_back(std::atof(line.substr(30, 10).c_str()));
  }
  return points;
}

// N points of Vo 74.68, Ko 160, Kp 4.2 from 0 to about 40 GPa, with a fixed
// error well inside sigmas of 0.03 (P) and 0.01 (V).
inline Points syntheticPoints(std::size_t count) {
  eoscore::EosModel truth{eoscore::kBirchMurnaghan, 3, 0, 74.68, 160.0, 4.2, 0.0};
  eoscore::applyImpliedValues(truth);
  Points points;
  for (std::size_t i = 0; i < count; ++i) {
    const double V = 74.68 * (1.0 - 0.17 * static_cast<double>(i) / static_cast<double>(count));
    points.V.push_back(V);
    points.P.push_back(eoscore::pressureAtVolume(truth, V) + 0.02 * std::sin(1.7 * static_cast<double>(i)));
    points.sigP.push_back(0.03);
    points.sigV.push_back(0.01);
  }
  return points;
}

// A keyboard that types an empty line whenever it is read.
class EmptyLines : public std::streambuf {
 protected:
  int_type underflow() override {
    setg(&lineEnd_, &lineEnd_, &lineEnd_ + 1);
    return traits_type::to_int_type(lineEnd_);
  }

 private:
  char lineEnd_ = '\n';
};

// An output stream buffer that drops everything.
class Discard : public std::streambuf {
 protected:
  int_type overflow(int_type c) override { return traits_type::not_eof(c); }
  std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
};

// A Workspace with the points loaded (at most 100), console and log dropped
// (or both sent to `capture`).
struct Console {
  EmptyLines lines;
  Discard discard;
  std::istream keyboard{&lines};
  std::ostream out{&discard};
  talvor::Workspace ws;
};

inline std::unique_ptr<Console> consoleWorkspace(const Points& points, std::ostream* capture = nullptr) {
  auto c = std::make_unique<Console>();
  talvor::Workspace& ws = c->ws;
  ws.keyboard = &c->keyboard;
  ws.console = capture != nullptr ? capture : &c->out;
  ws.errors = ws.console;
  ws.count = static_cast<int>(points.P.size());
  for (int i = 0; i < ws.count; ++i) {
    ws.P[i] = points.P[static_cast<std::size_t>(i)];
    ws.V[i] = points.V[static_cast<std::size_t>(i)];
    ws.sigP[i] = points.sigP[static_cast<std::size_t>(i)];
    ws.sigV[i] = points.sigV[static_cast<std::size_t>(i)];
  }
  ws.dataLoaded = 1;
  ws.eosLoaded = 1;
  return c;
}

// The start values and the fit settings, before every run.
inline void resetFit(talvor::Workspace& ws) {
  ws.eos = kStart;
  const eoscore::FitOptions options = bothSigmasBm3();
  for (int k = 0; k < 4; ++k) ws.refine[k] = options.refine[k];
  ws.weightScheme = static_cast<int>(options.weighting);
}

}  // namespace fit_bench

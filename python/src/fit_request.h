// The keywords of eoscore.fit turned into the request talvor fit also makes.
#pragma once

#include <pybind11/pybind11.h>

#include <cstddef>
#include <string>

#include "eosdata/fit_table.h"

namespace eoscore_python {

namespace py = pybind11;

struct FitKeywords {
  std::string eos = "bm3";
  std::string weights = "auto";
  py::object fix = py::none();      // {name: value}
  py::object start = py::none();    // {name: value}
  py::object exclude = py::none();  // 0-based indices or a boolean mask
  bool linear = false;
  py::object prior = py::none();    // {name: (value, sigma)}
  py::object sigmaP = py::none();   // a number or "PCT%" / "PCT%,MIN": every row's sigma of P
  py::object sigmaV = py::none();
};

// True when a sigma_P / sigma_V argument is one sigma for every row (a
// number or a text) rather than a column.
bool isSigmaRequest(const py::object& sigma);

// ValueError / TypeError naming the keyword for anything the request cannot
// hold; `rows` is the number of observations (for exclude).
eosdata::FitRequest fitRequest(const FitKeywords& keywords, std::size_t rows);

}  // namespace eoscore_python

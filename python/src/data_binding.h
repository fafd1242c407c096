// eoscore.read_data and the Data it returns; observations given as arrays.
#pragma once

#include <pybind11/pybind11.h>

#include <string>

#include "eosdata/data_table.h"

namespace eoscore_python {

namespace py = pybind11;

// A table read from a file (file set) or made from arrays.
struct Data {
  eosdata::DataTable table;
  std::string file;
};

// The observations given to fit as arrays: P and V (volumes, or cell edges),
// the sigmas None, a number for every row, or an array of P's length. NaN in
// a sigma means not given, as an empty cell of a file. T (kelvin, above 0)
// and its sigma as the sigmas are given, or None for no temperatures.
// ValueError / TypeError naming the argument for anything else.
Data dataFromArrays(py::handle P, py::handle V, py::handle sigmaP, py::handle sigmaV,
                    py::handle T = py::none(), py::handle sigmaT = py::none());

void bindData(py::module_& module);

}  // namespace eoscore_python

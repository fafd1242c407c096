// eoscore.fit, the FitResult it returns, and eoscore.load_fit.
#pragma once

#include <pybind11/pybind11.h>

#include "eosdata/fit_record.h"

namespace eoscore_python {

namespace py = pybind11;

struct Fit {
  eosdata::FitRecord record;
  py::object points;  // the points as a dict of arrays, made at first use
};

void bindFit(py::module_& module);

}  // namespace eoscore_python

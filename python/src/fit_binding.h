// eoscore.fit, the FitResult it returns, and eoscore.load_fit.
#pragma once

#include <pybind11/pybind11.h>

#include <string>

#include "eosdata/fit_record.h"

namespace eoscore_python {

namespace py = pybind11;

struct Fit {
  eosdata::FitRecord record;
  bool strainPending = false;  // the points' f, F and sigmas not yet filled in
  py::object points;           // the points as a dict of arrays, made at first use
};

// The record with every point complete: the strain columns, which a fit
// leaves to its first use, filled in.
const eosdata::FitRecord& completeRecord(Fit& fit);

void bindFit(py::module_& module);

}  // namespace eoscore_python

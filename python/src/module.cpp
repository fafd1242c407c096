// The extension eoscore._eoscore: the equation-of-state library for Python.
#include <pybind11/pybind11.h>

#include "data_binding.h"
#include "fit_binding.h"
#include "model.h"
#include "standards_binding.h"
#include "thermal_binding.h"

PYBIND11_MODULE(_eoscore, module) {
  module.doc() = "The compiled core of the eoscore package; use the package itself (import eoscore).";
  pybind11::module_::import("numpy");
  // Each docstring opens with its own signature, in Python's terms.
  pybind11::options options;
  options.disable_function_signatures();
  eoscore_python::bindModel(module);
  eoscore_python::bindData(module);
  eoscore_python::bindFit(module);
  eoscore_python::bindStandards(module);
  eoscore_python::bindThermal(module);
}

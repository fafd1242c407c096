// The model record behind eoscore.Model, and the conversions between the
// cell edges a linear model is given and the volume-like values eoscore uses.
#pragma once

#include <cmath>
#include <limits>

#include <pybind11/pybind11.h>

#include "eoscore/isotherm.h"

namespace eoscore_python {

namespace py = pybind11;

struct Model {
  eos::Isotherm iso;
  // The zero-pressure cell edge of a linear model as given (iso.p.Vo is its
  // cube); NaN for a volume model.
  double ao = std::numeric_limits<double>::quiet_NaN();
};

// A cell edge cubed as the console's data reading cubes it; volumes as they are.
inline double volumeLike(const Model& m, double x) {
  return m.iso.linear ? x * (x * x) : x;
}

// The cell edge of a volume-like value (an exact cube root) for a linear model.
inline double shown(const Model& m, double V) {
  return m.iso.linear ? std::cbrt(V) : V;
}

// The value of a parameter slot as the user sees it: ao for slot 0 of a
// linear model.
inline double shownParameter(const Model& m, int slot) {
  return slot == 0 && m.iso.linear ? m.ao : m.iso.p[static_cast<eos::Param>(slot)];
}

void bindModel(py::module_& module);

}  // namespace eoscore_python

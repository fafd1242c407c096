// eoscore.ThermalModel, the thermal fit and its result (eoscore.fit with thermal=...).
#pragma once

#include <pybind11/pybind11.h>

namespace eoscore_python {

void bindThermal(pybind11::module_& module);

}  // namespace eoscore_python

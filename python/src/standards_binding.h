// eoscore.standards(), standard(ID), gauge(ID), rescale and load_standards.
#pragma once

#include <pybind11/pybind11.h>

namespace eoscore_python {

void bindStandards(pybind11::module_& module);

}  // namespace eoscore_python

// pybind11's floor for a method call: a class whose method takes one
// argument as the module's methods take it (a py::handle) and returns a
// float, doing nothing else. The benchmark sets Model.pressure beside it.
#include <pybind11/pybind11.h>

namespace py = pybind11;

namespace {
struct Floor {};
}  // namespace

PYBIND11_MODULE(call_floor, module) {
  py::class_<Floor>(module, "Floor")
      .def(py::init<>())
      .def("same", [](const Floor&, py::handle x) { return py::float_(PyFloat_AsDouble(x.ptr())); }, py::arg("V"));
}

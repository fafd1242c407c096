// Conversion of Python numbers and array-likes to arrays of doubles.
#include "arrays.h"

#include <string>
#include <vector>

namespace eoscore_python {

namespace {

// numpy.asarray, looked up once; the module keeps numpy imported for the
// interpreter's lifetime, so the reference is never released.
const py::object& asarray() {
  static const py::object* f = new py::object(py::module_::import("numpy").attr("asarray"));
  return *f;
}

[[noreturn]] void notNumbers(py::handle value, const char* name) {
  const std::string kind = py::str(py::type::handle_of(value).attr("__name__"));
  throw py::type_error(std::string(name) + " must be a number or an array of numbers, not " + kind);
}

}  // namespace

bool plainNumber(py::handle value, double& x) {
  // A float or one of its subclasses (numpy.float64 among them) holds its
  // double; an int is converted as Python converts it.
  if (PyFloat_Check(value.ptr())) {
    x = PyFloat_AS_DOUBLE(value.ptr());
    return true;
  }
  if (!PyLong_CheckExact(value.ptr())) return false;
  x = value.cast<double>();
  return true;
}

DoubleArray toDoubles(py::handle value, const char* name) {
  py::array array;
  try {
    array = asarray()(value);
  } catch (py::error_already_set&) {
    notNumbers(value, name);  // ragged lists and the like
  }
  const char kind = array.dtype().kind();
  if (kind != 'f' && kind != 'i' && kind != 'u' && kind != 'b') {
    if (array.ndim() == 0) notNumbers(value, name);
    const std::string dtype = py::str(array.dtype());
    throw py::type_error(std::string(name) + " must hold numbers, not elements of type " + dtype);
  }
  return DoubleArray::ensure(array);
}

double toNumber(py::handle value, const char* name) {
  if (double x; plainNumber(value, x)) return x;
  const DoubleArray array = toDoubles(value, name);
  if (array.ndim() != 0) throw py::type_error(std::string(name) + " must be a single number");
  return *array.data();
}

py::object asResult(DoubleArray out) {
  if (out.ndim() == 0) return py::float_(*out.data());
  return out;
}

DoubleArray sameShape(const DoubleArray& like) {
  return DoubleArray(std::vector<py::ssize_t>(like.shape(), like.shape() + like.ndim()));
}

}  // namespace eoscore_python

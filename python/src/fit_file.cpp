// Saving and loading fits.
#include "fit_file.h"

#include <pybind11/pybind11.h>

#include "eosdata/fit_json.h"
#include "eosdata/write_whole.h"
#include "files.h"

namespace eoscore_python {

namespace py = pybind11;

namespace {

[[noreturn]] void raiseOSError(PyObject* type, const std::string& message) {
  PyErr_SetString(type, message.c_str());
  throw py::error_already_set();
}

}  // namespace

void saveFit(const eosdata::FitRecord& record, const std::string& path) {
  std::string why;
  if (!eosdata::writeFileWhole(path, eosdata::fitJson(record), why)) {
    raiseOSError(PyExc_OSError, path + ": cannot write: " + why);
  }
}

eosdata::FitRecord loadFit(const std::string& path) {
  eosdata::FitRecord record;
  std::string error;
  if (!eosdata::readFitJsonFile(path, record, error)) {
    raiseIfNotReadable(path, error);
    throw py::value_error(error);
  }
  return record;
}

}  // namespace eoscore_python

// Saving and loading fits.
#include "fit_file.h"

#include <pybind11/pybind11.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "eosdata/fit_json.h"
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
  const std::string text = eosdata::fitJson(record);
  const std::string temporary = path + ".tmp" + std::to_string(::getpid());
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    if (out) out << text;
    if (!out || !out.flush()) {
      const std::string reason = std::strerror(errno);
      std::remove(temporary.c_str());
      raiseOSError(PyExc_OSError, path + ": cannot write: " + reason);
    }
  }
  std::error_code ec;
  std::filesystem::rename(temporary, path, ec);
  if (ec) {
    std::remove(temporary.c_str());
    raiseOSError(PyExc_OSError, path + ": cannot write: " + ec.message());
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

// File names and unreadable files.
#include "files.h"

#include <filesystem>
#include <fstream>

namespace eoscore_python {

std::string fileName(const py::object& path, const char* argument) {
  if (!py::isinstance<py::str>(path) && !py::hasattr(path, "__fspath__")) {
    const std::string kind = py::str(py::type::handle_of(path).attr("__name__"));
    throw py::type_error(std::string(argument) + " must be a file name (str or os.PathLike), not " + kind);
  }
  std::string name = py::str(py::module_::import("os").attr("fspath")(path));
  // The system would open the file named by the characters before a NUL.
  if (name.find('\0') != std::string::npos) throw py::value_error(std::string(argument) + ": embedded null byte");
  return name;
}

void raiseIfNotReadable(const std::string& file, const std::string& message) {
  std::error_code ec;
  PyObject* type = nullptr;
  if (!std::filesystem::exists(file, ec)) {
    type = PyExc_FileNotFoundError;
  } else if (std::filesystem::is_directory(file, ec)) {
    type = PyExc_IsADirectoryError;
  } else if (!std::ifstream(file)) {
    type = PyExc_OSError;
  }
  if (type == nullptr) return;
  PyErr_SetString(type, message.c_str());
  throw py::error_already_set();
}

}  // namespace eoscore_python

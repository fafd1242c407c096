// File names from Python, and the OSError of a file that cannot be read.
#pragma once

#include <pybind11/pybind11.h>

#include <string>

namespace eoscore_python {

namespace py = pybind11;

// A str or os.PathLike as a file name; TypeError naming `argument` otherwise,
// ValueError for a name that holds a NUL character (as Python's open).
std::string fileName(const py::object& path, const char* argument);

// Raises FileNotFoundError, IsADirectoryError or OSError, with `message`,
// when `file` is not a readable file; returns otherwise.
void raiseIfNotReadable(const std::string& file, const std::string& message);

}  // namespace eoscore_python

// eoscore.read_data, eoscore.Data, and observations given as arrays.
#include "data_binding.h"

#include <pybind11/stl.h>

#include <cmath>
#include <string>
#include <vector>

#include "arrays.h"
#include "files.h"

namespace eoscore_python {

namespace {

std::vector<double> oneDimensional(py::handle value, const char* name) {
  const DoubleArray a = toDoubles(value, name);
  if (a.ndim() != 1) throw py::value_error(std::string(name) + " must be one-dimensional (a list or 1-d array)");
  return std::vector<double>(a.data(), a.data() + a.size());
}

void requireFinite(const std::vector<double>& values, const char* name) {
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (!std::isfinite(values[i])) {
      throw py::value_error(std::string(name) + "[" + std::to_string(i) + "] is not a finite number");
    }
  }
}

// A sigma column: zeros for None; a number for every row; NaN (not given)
// read as 0 like an empty cell. Present when some row gives it above 0.
std::vector<double> sigmaColumn(py::handle value, const char* name, std::size_t rows, bool& present) {
  std::vector<double> sigma(rows, 0.0);
  if (!value.is_none()) {
    const DoubleArray a = toDoubles(value, name);
    if (a.ndim() == 0) {
      sigma.assign(rows, *a.data());
    } else if (a.ndim() == 1 && static_cast<std::size_t>(a.size()) == rows) {
      sigma.assign(a.data(), a.data() + a.size());
    } else {
      throw py::value_error(std::string(name) + " must be a number or hold one value per point (" +
                            std::to_string(rows) + ")");
    }
  }
  present = false;
  for (std::size_t i = 0; i < rows; ++i) {
    if (std::isnan(sigma[i])) sigma[i] = 0.0;
    if (!(sigma[i] >= 0.0) || std::isinf(sigma[i])) {
      throw py::value_error(std::string(name) + "[" + std::to_string(i) + "] must be a finite number not below 0");
    }
    present = present || sigma[i] > 0.0;
  }
  return sigma;
}

py::array_t<double> toArray(const std::vector<double>& v) { return py::array_t<double>(v.size(), v.data()); }

Data readData(const py::object& path) {
  const std::string file = fileName(path, "path");
  Data data;
  data.file = file;
  eosdata::ReadError error;
  if (eosdata::readDataFile(file, data.table, error)) return data;
  raiseIfNotReadable(file, error.message);
  throw py::value_error(error.message);
}

std::string dataRepr(const Data& d) {
  std::string out = "Data(" + (d.file.empty() ? std::string("arrays") : "'" + d.file + "'") + ", " +
                    std::to_string(d.table.rows()) + " rows: P, " + (d.table.cellEdge ? "a" : "V");
  if (d.table.hasSigP) out += ", sigma_P";
  if (d.table.hasSigV) out += d.table.cellEdge ? ", sigma_a" : ", sigma_V";
  return out + ")";
}

}  // namespace

Data dataFromArrays(py::handle P, py::handle V, py::handle sigmaP, py::handle sigmaV) {
  Data data;
  eosdata::DataTable& t = data.table;
  t.P = oneDimensional(P, "P");
  t.V = oneDimensional(V, "V");
  if (t.V.size() != t.P.size()) {
    throw py::value_error("V holds " + std::to_string(t.V.size()) + " values where P holds " +
                          std::to_string(t.P.size()));
  }
  requireFinite(t.P, "P");
  requireFinite(t.V, "V");
  // What the file reader refuses, the arrays are refused too.
  for (std::size_t i = 0; i < t.V.size(); ++i) {
    if (!(t.V[i] > 0.0)) throw py::value_error("V[" + std::to_string(i) + "] must be above 0");
  }
  t.sigP = sigmaColumn(sigmaP, "sigma_P", t.P.size(), t.hasSigP);
  t.sigV = sigmaColumn(sigmaV, "sigma_V", t.P.size(), t.hasSigV);
  t.line.resize(t.P.size());
  for (std::size_t i = 0; i < t.line.size(); ++i) t.line[i] = static_cast<int>(i) + 1;
  return data;
}

void bindData(py::module_& module) {
  py::class_<Data>(module, "Data", R"doc(Pressure-volume observations read from a data file by eoscore.read_data.

P, V (volumes, or cell edges when cell_edge is True) and their sigmas as
numpy arrays, one value per data row (a sigma of 0 is not given); lines,
the file line of each row; the columns of the file that were not read.
Pass it to eoscore.fit.
)doc")
      .def_property_readonly("P", [](const Data& d) { return toArray(d.table.P); }, "The pressures.")
      .def_property_readonly("V", [](const Data& d) { return toArray(d.table.V); },
                             "The volumes, or the cell edges when cell_edge is True.")
      .def_property_readonly("sigma_P", [](const Data& d) { return toArray(d.table.sigP); },
                             "The sigmas of P, 0 where not given.")
      .def_property_readonly("sigma_V", [](const Data& d) { return toArray(d.table.sigV); },
                             "The sigmas of V (of the cell edge), 0 where not given.")
      .def_property_readonly("lines", [](const Data& d) { return py::array_t<int>(d.table.line.size(), d.table.line.data()); },
                             "The file line (1-based) of each row.")
      .def_property_readonly("has_sigma_P", [](const Data& d) { return d.table.hasSigP; },
                             "True when some row gives a sigma of P.")
      .def_property_readonly("has_sigma_V", [](const Data& d) { return d.table.hasSigV; },
                             "True when some row gives a sigma of V.")
      .def_property_readonly("cell_edge", [](const Data& d) { return d.table.cellEdge; },
                             "True when the file's column names say cell edges (a, cell_edge).")
      .def_property_readonly("ignored_columns", [](const Data& d) { return d.table.ignoredColumns; },
                             "The names of the file's columns that were not read.")
      .def_property_readonly("file", [](const Data& d) { return d.file; }, "The file read.")
      .def("__len__", [](const Data& d) { return d.table.rows(); }, "The number of rows.")
      .def("__repr__", &dataRepr, "A summary: the file, rows and columns.");

  module.def("read_data", &readData, py::arg("path"), R"doc(read_data(path) -> Data

Reads a data file as talvor fit reads it: CSV, tab-, semicolon- or
blank-separated text, the separator recognised from the first data line;
lines starting with # and blank lines skipped; an optional first line of
column names (any case, a unit in parentheses or brackets ignored):
P or pressure, V or volume, a or cell_edge, and their sigmas named sigP,
sigma_V, esd_a, dP, V_err, ... Without names two columns are P, V and four
are P, sigP, V, sigV. An empty sigma cell is a sigma of 0 (not given).

FileNotFoundError when the file does not exist; ValueError, with the file,
line and column, when it cannot be read, e.g.
"runs/q.csv:14: column V: cannot read '12.3.4' as a number".
)doc");
}

}  // namespace eoscore_python

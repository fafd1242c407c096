// eoscore.Model: an EoS with its parameters, evaluated over numbers and arrays.
#include <deque>
#include <limits>
#include <string>

#include "arrays.h"
#include "eosdata/names.h"
#include "eoscore/uncertainty.h"
#include "model.h"

namespace eoscore_python {

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr const char* kEosNames = "murnaghan, bm2, bm3, bm4, vinet, ns2, ns3, ns4";

struct GivenParameters {
  bool given[4] = {false, false, false, false};
  double value[4] = {0.0, 0.0, 0.0, 0.0};
  bool edge = false;  // slot 0 given as ao
};

GivenParameters readParameters(const eosdata::EosKind& kind, const std::string& eos, const py::kwargs& parameters) {
  GivenParameters out;
  for (const auto& [key, value] : parameters) {
    const std::string name = py::str(key);
    bool edge = false;
    const int slot = eosdata::parameterSlot(name, edge);
    if (slot < 0) {
      throw py::type_error("Model() got an unknown parameter '" + name + "' (Vo, Ko, Kp, Kpp, or ao for a cell edge)");
    }
    if (slot >= eosdata::parameterCount(kind.type)) {
      throw py::value_error(name + " is not a parameter of a " + eos + " model");
    }
    if (out.given[slot]) throw py::type_error("Model() got two values for " + std::string(eosdata::parameterName(slot, edge)));
    if (eosdata::parameterImplied(kind, slot)) {
      throw py::value_error(name + " is implied in a " + eos + " model and cannot be given");
    }
    out.given[slot] = true;
    out.value[slot] = toNumber(value, name.c_str());
    if (!std::isfinite(out.value[slot])) throw py::value_error(name + " must be a finite number");
    if (slot == 0) out.edge = edge;
  }
  return out;
}

bool chooseLinear(const GivenParameters& p, const py::object& linear) {
  if (linear.is_none()) return p.edge;
  const bool wanted = linear.cast<bool>();
  if (wanted && p.given[0] && !p.edge) {
    throw py::value_error("a linear model takes ao, its zero-pressure cell edge, not Vo");
  }
  if (!wanted && p.edge) throw py::value_error("ao is the cell edge of a linear model: leave out linear=False");
  return wanted;
}

Model makeModel(const std::string& eos, const py::object& linear, const py::kwargs& parameters) {
  eosdata::EosKind kind;
  if (!eosdata::parseEosKind(eos, kind)) {
    throw py::value_error("eos: unknown EoS type '" + eos + "' (one of " + kEosNames + ")");
  }
  const GivenParameters p = readParameters(kind, eos, parameters);
  Model m;
  m.eos.type = kind.type;
  m.eos.order = kind.order;
  m.eos.linear = chooseLinear(p, linear) ? 1 : 0;
  for (int slot = 0; slot < eosdata::parameterCount(kind.type); ++slot) {
    if (!eosdata::parameterImplied(kind, slot) && !p.given[slot]) {
      throw py::type_error("Model('" + eosdata::eosShortName(kind) + "') needs " +
                           eosdata::parameterName(slot, m.eos.linear));
    }
  }
  m.ao = m.eos.linear ? p.value[0] : kNaN;
  m.eos.Vo = m.eos.linear ? p.value[0] * (p.value[0] * p.value[0]) : p.value[0];
  m.eos.Ko = p.value[1];
  m.eos.Kp = p.value[2];
  m.eos.Kpp = p.value[3];
  eoscore::applyImpliedValues(m.eos);
  if (!eoscore::parametersValid(m.eos)) {
    throw py::value_error(std::string(eosdata::parameterName(0, m.eos.linear)) + " and Ko must be at least 1e-5");
  }
  return m;
}

eosdata::EosKind kindOf(const Model& m) { return {m.eos.type, m.eos.order}; }

py::dict parameterDict(const Model& m) {
  py::dict out;
  for (int slot = 0; slot < eosdata::parameterCount(m.eos.type); ++slot) {
    out[eosdata::parameterName(slot, m.eos.linear)] = shownParameter(m, slot);
  }
  return out;
}

py::tuple impliedNames(const Model& m) {
  py::list out;
  for (int slot = 0; slot < eosdata::parameterCount(m.eos.type); ++slot) {
    if (eosdata::parameterImplied(kindOf(m), slot)) out.append(eosdata::parameterName(slot, m.eos.linear));
  }
  return py::tuple(out);
}

std::string modelRepr(const Model& m) {
  std::string out = "Model('" + eosdata::eosShortName(kindOf(m)) + "'";
  for (int slot = 0; slot < eosdata::parameterCount(m.eos.type); ++slot) {
    if (eosdata::parameterImplied(kindOf(m), slot)) continue;
    out += std::string(", ") + eosdata::parameterName(slot, m.eos.linear) + "=" +
           std::string(py::repr(py::float_(shownParameter(m, slot))));
  }
  return out + ")";
}

void requireStrain(const Model& m, const char* what) {
  if (m.eos.type == eoscore::kMurnaghan) {
    throw py::value_error(std::string(what) + ": a Murnaghan model has no finite strain");
  }
}

double volumeOrNaN(const Model& m, double P) {
  double V = 0.0;
  return eoscore::solveVolume(m.eos, P, V) ? shown(m, V) : kNaN;
}

double integralOrNaN(const Model& m, double P) {
  int stages = 0;
  const double integral = eoscore::volumeIntegral(m.eos, P, stages);
  return stages <= 40 ? integral : kNaN;  // 41: the estimates never settled
}

// Type, order, linear flag and the parameters, bit for bit; the NaN ao of
// two volume models alike.
py::tuple modelState(const Model& m) {
  return py::make_tuple(m.eos.type, m.eos.order, m.eos.linear, m.eos.Vo, m.eos.Ko, m.eos.Kp, m.eos.Kpp, m.ao);
}

Model modelOfState(const py::tuple& s) {
  if (s.size() != 8) throw py::value_error("not the state of a pickled eoscore.Model");
  Model m;
  m.eos = eoscore::EosModel{s[0].cast<int>(), s[1].cast<int>(), s[2].cast<int>(), s[3].cast<double>(),
                            s[4].cast<double>(), s[5].cast<double>(), s[6].cast<double>()};
  m.ao = s[7].cast<double>();
  return m;
}

bool sameModel(const Model& a, const Model& b) {
  const auto same = [](double x, double y) { return x == y || (std::isnan(x) && std::isnan(y)); };
  return a.eos.type == b.eos.type && a.eos.order == b.eos.order && a.eos.linear == b.eos.linear &&
         same(a.eos.Vo, b.eos.Vo) && same(a.eos.Ko, b.eos.Ko) && same(a.eos.Kp, b.eos.Kp) &&
         same(a.eos.Kpp, b.eos.Kpp) && same(a.ao, b.ao);
}

// The docstring of a method of one argument (V, a volume, or P, a
// pressure): its text signature, summary, the argument, what it returns and
// anything more (Raises). Kept for the interpreter's lifetime, as pybind11
// keeps the pointer.
const char* methodDoc(const std::string& name, const std::string& argument, const std::string& summary,
                      const std::string& result, const std::string& resultText, const std::string& more = "") {
  static std::deque<std::string> docs;
  const std::string what = argument == "V" ? "Volumes (cell edges a of a linear model)." : "Pressures.";
  docs.push_back(name + "(self, " + argument + ")\n--\n\n" + summary + "\n\nParameters\n----------\n" + argument +
                 " : float or array_like\n    " + what + "\n\nReturns\n-------\n" + result +
                 " : float or ndarray\n    " + resultText + "\n" + more);
  return docs.back().c_str();
}

}  // namespace

void bindModel(py::module_& module) {
  py::class_<Model>(module, "Model", R"doc(An isothermal equation of state with its parameters.

Parameters
----------
eos : str, default "bm3"
    murnaghan, bm2, bm3, bm4 (Birch-Murnaghan of order 2 to 4), vinet, ns2,
    ns3, ns4 (Natural Strain), in any case.
linear : bool, optional
    A model of cell edges; implied when ao is given.
**parameters : float
    By name, in any case: Vo (or V0), Ko (or K0), Kp (or K'), Kpp (or K''),
    or ao, the zero-pressure cell edge of a linear model, in place of Vo. A
    model takes exactly its free parameters; the implied ones (Kpp of a
    third-order model, Kp and Kpp of a second-order one) follow from them.

Notes
-----
Every method takes a number or any array-like of numbers and returns a
float or a numpy array of the same shape. A linear model's methods take and
return cell edges where a volume model takes volumes. Units are your own.
Models compare equal when their type, order and parameters are the same,
and they pickle.

Examples
--------
>>> m = eoscore.Model("bm3", Vo=46.56, Ko=296.0, Kp=4.2)
>>> m.volume([0, 10, 20])       # V at 0, 10 and 20 (a numpy array)
>>> m.bulk_modulus(45.0)        # K at V = 45
)doc")
      .def(py::init(&makeModel), py::arg("eos") = "bm3", py::kw_only(), py::arg("linear") = py::none(),
           "__init__(self, eos=\"bm3\", *, linear=None, **parameters)\n--\n\nSee help(eoscore.Model).")
      .def(py::pickle(&modelState, &modelOfState))
      .def("__eq__", [](const Model& a, const py::object& b) -> py::object {
             if (!py::isinstance<Model>(b)) return py::reinterpret_borrow<py::object>(Py_NotImplemented);
             return py::bool_(sameModel(a, b.cast<const Model&>()));
           })
      .def("__hash__", [](const Model& m) {
             // Python hashes each NaN object apart: the ao of a volume model as None.
             const py::object ao = std::isnan(m.ao) ? py::object(py::none()) : py::object(py::float_(m.ao));
             return py::hash(py::make_tuple(m.eos.type, m.eos.order, m.eos.linear, m.eos.Vo, m.eos.Ko, m.eos.Kp,
                                            m.eos.Kpp, ao));
           })
      .def_property_readonly("eos", [](const Model& m) { return eosdata::eosShortName(kindOf(m)); },
                             "The EoS as a type name: 'bm3', 'vinet', ...")
      .def_property_readonly("type", [](const Model& m) { return std::string(eosdata::eosTypeKey(m.eos.type)); },
                             "The EoS family: 'murnaghan', 'birch-murnaghan', 'vinet' or 'natural-strain'.")
      .def_property_readonly("order", [](const Model& m) { return m.eos.order; }, "The order (2, 3 or 4).")
      .def_property_readonly("linear", [](const Model& m) { return m.eos.linear == 1; },
                             "True for a model of cell edges.")
      .def_property_readonly("params", &parameterDict,
                             "Every parameter by name (Vo or ao, Ko, Kp, Kpp), implied ones included.")
      .def_property_readonly("implied", &impliedNames, "The names of the implied parameters.")
      .def_property_readonly("Vo", [](const Model& m) { return m.eos.Vo; },
                             "The zero-pressure volume (the cube of ao for a linear model).")
      .def_property_readonly("ao", [](const Model& m) { return m.ao; },
                             "The zero-pressure cell edge of a linear model; NaN for a volume model.")
      .def_property_readonly("Ko", [](const Model& m) { return m.eos.Ko; }, "The zero-pressure bulk modulus.")
      .def_property_readonly("Kp", [](const Model& m) { return m.eos.Kp; }, "K', the pressure derivative of Ko.")
      .def_property_readonly("Kpp", [](const Model& m) { return m.eos.Kpp; }, "K'', the second derivative.")
      .def("__repr__", &modelRepr)
      .def(
          "pressure",
          [](const Model& m, py::handle V) {
            return mapValues(V, "V", [&](double x) { return eoscore::pressureAtVolume(m.eos, volumeLike(m, x)); });
          },
          py::arg("V"), methodDoc("pressure", "V", "The pressure at volume V.", "P", "Of the shape of V."))
      .def(
          "volume", [](const Model& m, py::handle P) { return mapValues(P, "P", [&](double x) { return volumeOrNaN(m, x); }); },
          py::arg("P"),
          methodDoc("volume", "P", "The volume at pressure P, to full precision.", "V", "Volumes (cell edges of a linear model) on the branch of P(V) through\n    Vo; NaN where there is none (P beyond that branch's pressure maximum\n    or minimum)."))
      .def(
          "bulk_modulus",
          [](const Model& m, py::handle V) {
            return mapValues(V, "V", [&](double x) { return eoscore::bulkModulusAtVolume(m.eos, volumeLike(m, x)); });
          },
          py::arg("V"), methodDoc("bulk_modulus", "V", "The bulk modulus K = -V dP/dV at volume V.", "K", "Of the shape of V."))
      .def(
          "bulk_modulus_derivative",
          [](const Model& m, py::handle V) {
            return mapValues(
                V, "V", [&](double x) { return eoscore::bulkModulusDerivativeAtVolume(m.eos, volumeLike(m, x)); });
          },
          py::arg("V"), methodDoc("bulk_modulus_derivative", "V", "K' = dK/dP at volume V.", "Kp", "Of the shape of V."))
      .def(
          "strain",
          [](const Model& m, py::handle V) {
            requireStrain(m, "strain");
            return mapValues(V, "V", [&](double x) { return eoscore::strainAtVolume(m.eos, volumeLike(m, x)); });
          },
          py::arg("V"),
          methodDoc("strain", "V", "The strain at volume V.", "f", "Eulerian strain for Birch-Murnaghan, -ln(V/Vo)/3 for Natural Strain,\n    eta = (V/Vo)^(1/3) for Vinet.", "\nRaises\n------\nValueError\n    For a Murnaghan model, which has no finite strain.\n"))
      .def(
          "normalised_pressure",
          [](const Model& m, py::handle f) {
            requireStrain(m, "normalised_pressure");
            return mapValues(f, "f", [&](double x) { return eoscore::normalisedPressureAtStrain(m.eos, x); });
          },
          py::arg("f"),
          R"doc(normalised_pressure(self, f)
--

The normalised pressure F of the model at strain f.

Parameters
----------
f : float or array_like
    Strains (eta for Vinet).

Returns
-------
F : float or ndarray
    For Vinet ln H, H = P eta^2 / (3 (1 - eta)).

Raises
------
ValueError
    For a Murnaghan model.
)doc")
      .def(
          "volume_integral",
          [](const Model& m, py::handle P) {
            if (m.eos.linear) throw py::value_error("volume_integral: defined for volume models only");
            return mapValues(P, "P", [&](double x) { return integralOrNaN(m, x); });
          },
          py::arg("P"), methodDoc("volume_integral", "P", "The integral of V dP from 0 to P.", "integral", "NaN where its estimates do not settle.", "\nRaises\n------\nValueError\n    For a linear model.\n"));
}

}  // namespace eoscore_python

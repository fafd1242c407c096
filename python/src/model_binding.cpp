// eoscore.Model: an EoS with its parameters, evaluated over numbers and arrays.
#include <deque>
#include <limits>
#include <string>

#include "arrays.h"
#include "eosdata/fit_request.h"
#include "eoscore/isotherm.h"
#include "eoscore/model_conversion.h"
#include "model.h"

namespace eoscore_python {

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The message of a rule the parameters break, as the exception Python
// raises for such arguments.
[[noreturn]] void refuse(const eosdata::ParameterProblem& p, const std::string& eos, const eosdata::EosKind& kind) {
  using F = eosdata::ParameterFault;
  switch (p.fault) {
    case F::UnknownName:
      throw py::type_error("Model() got an unknown parameter '" + p.name + "' (Vo, Ko, Kp, Kpp, or ao for a cell edge)");
    case F::NotOfType: throw py::value_error(p.name + " is not a parameter of a " + eos + " model");
    case F::Implied: throw py::value_error(p.name + " is implied in a " + eos + " model and cannot be given");
    case F::GivenTwice: throw py::type_error("Model() got two values for " + std::string(eosdata::parameterName(p.slot, false)));
    case F::NotFinite: throw py::value_error(p.name + " must be a finite number");
    case F::VolumeOfLinear: throw py::value_error("a linear model takes ao, its zero-pressure cell edge, not Vo");
    case F::EdgeOfVolume: throw py::value_error("ao is the cell edge of a linear model: leave out linear=False");
    case F::Missing: throw py::type_error("Model('" + eosdata::eosShortName(kind) + "') needs " + p.name);
    default: throw py::value_error(p.name);
  }
}

Model makeModel(const std::string& eos, const py::object& linear, const py::kwargs& parameters) {
  eosdata::EosKind kind;
  if (!eosdata::parseEosKind(eos, kind)) {
    throw py::value_error("eos: unknown EoS type '" + eos + "' (one of " + eosdata::eosNameList() + ")");
  }
  eosdata::GivenParameters p;
  for (const auto& [key, value] : parameters) {
    const std::string name = py::str(key);
    bool edge = false;
    // The number is read only for a name the rules take: an unknown name is
    // the error, whatever its value.
    const bool known = eosdata::parameterSlot(name, edge) >= 0;
    const double number = known ? toNumber(value, name.c_str()) : 0.0;
    if (const eosdata::ParameterProblem problem = eosdata::addParameter(kind, name, number, p)) refuse(problem, eos, kind);
  }
  Model m;
  bool isLinear = false;
  eosdata::ParameterProblem problem = eosdata::linearModel(linear.is_none() ? -1 : linear.cast<bool>() ? 1 : 0, p, isLinear);
  if (!problem) problem = eosdata::firstMissing(kind, p, isLinear);
  if (problem) refuse(problem, eos, kind);
  m.iso = eosdata::isothermOf(kind, isLinear, {p.volumeLike(), p.value[1], p.value[2], p.value[3]});
  m.ao = isLinear ? p.value[0] : kNaN;
  if (!eos::isUsable(m.iso)) {
    throw py::value_error(std::string(eosdata::parameterName(0, isLinear)) + " and Ko must be positive");
  }
  return m;
}

eosdata::EosKind kindOf(const Model& m) { return {eoscore::consoleType(m.iso.type), m.iso.order}; }

py::dict parameterDict(const Model& m) {
  py::dict out;
  for (int slot = 0; slot < eosdata::parameterCount(kindOf(m).type); ++slot) {
    out[eosdata::parameterName(slot, m.iso.linear)] = shownParameter(m, slot);
  }
  return out;
}

py::tuple impliedNames(const Model& m) {
  py::list out;
  for (int slot = 0; slot < eosdata::parameterCount(kindOf(m).type); ++slot) {
    if (eosdata::parameterImplied(kindOf(m), slot)) out.append(eosdata::parameterName(slot, m.iso.linear));
  }
  return py::tuple(out);
}

std::string modelRepr(const Model& m) {
  std::string out = "Model('" + eosdata::eosShortName(kindOf(m)) + "'";
  for (int slot = 0; slot < eosdata::parameterCount(kindOf(m).type); ++slot) {
    if (eosdata::parameterImplied(kindOf(m), slot)) continue;
    out += std::string(", ") + eosdata::parameterName(slot, m.iso.linear) + "=" +
           std::string(py::repr(py::float_(shownParameter(m, slot))));
  }
  return out + ")";
}

void requireStrain(const Model& m, const char* what) {
  if (m.iso.type == eos::EosType::Murnaghan) {
    throw py::value_error(std::string(what) + ": a Murnaghan model has no finite strain");
  }
}

double volumeOrNaN(const Model& m, double P) {
  const std::optional<double> V = eos::volumeAtPressure(m.iso, P);
  return V ? shown(m, *V) : kNaN;
}

double integralOrNaN(const Model& m, double P) { return eos::volumeIntegral(m.iso, P).value_or(kNaN); }

// Type, order, linear flag and the parameters, bit for bit; the NaN ao of
// two volume models alike.
py::tuple modelState(const Model& m) {
  return py::make_tuple(static_cast<int>(m.iso.type), m.iso.order, m.iso.linear, m.iso.p.Vo, m.iso.p.Ko, m.iso.p.Kp,
                        m.iso.p.Kpp, m.ao);
}

Model modelOfState(const py::tuple& s) {
  if (s.size() != 8) throw py::value_error("not the state of a pickled eoscore.Model");
  Model m;
  m.iso = eos::Isotherm{static_cast<eos::EosType>(s[0].cast<int>()), s[1].cast<int>(), s[2].cast<bool>(),
                        {s[3].cast<double>(), s[4].cast<double>(), s[5].cast<double>(), s[6].cast<double>()}};
  m.ao = s[7].cast<double>();
  return m;
}

bool sameModel(const Model& a, const Model& b) {
  const auto same = [](double x, double y) { return x == y || (std::isnan(x) && std::isnan(y)); };
  return a.iso.type == b.iso.type && a.iso.order == b.iso.order && a.iso.linear == b.iso.linear &&
         same(a.iso.p.Vo, b.iso.p.Vo) && same(a.iso.p.Ko, b.iso.p.Ko) && same(a.iso.p.Kp, b.iso.p.Kp) &&
         same(a.iso.p.Kpp, b.iso.p.Kpp) && same(a.ao, b.ao);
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
             return py::hash(py::make_tuple(static_cast<int>(m.iso.type), m.iso.order, m.iso.linear, m.iso.p.Vo,
                                            m.iso.p.Ko, m.iso.p.Kp, m.iso.p.Kpp, ao));
           })
      .def_property_readonly("eos", [](const Model& m) { return eosdata::eosShortName(kindOf(m)); },
                             "The EoS as a type name: 'bm3', 'vinet', ...")
      .def_property_readonly("type", [](const Model& m) { return std::string(eosdata::eosTypeKey(kindOf(m).type)); },
                             "The EoS family: 'murnaghan', 'birch-murnaghan', 'vinet' or 'natural-strain'.")
      .def_property_readonly("order", [](const Model& m) { return m.iso.order; }, "The order (2, 3 or 4).")
      .def_property_readonly("linear", [](const Model& m) { return m.iso.linear; },
                             "True for a model of cell edges.")
      .def_property_readonly("params", &parameterDict,
                             "Every parameter by name (Vo or ao, Ko, Kp, Kpp), implied ones included.")
      .def_property_readonly("implied", &impliedNames, "The names of the implied parameters.")
      .def_property_readonly("Vo", [](const Model& m) { return m.iso.p.Vo; },
                             "The zero-pressure volume (the cube of ao for a linear model).")
      .def_property_readonly("ao", [](const Model& m) { return m.ao; },
                             "The zero-pressure cell edge of a linear model; NaN for a volume model.")
      .def_property_readonly("Ko", [](const Model& m) { return m.iso.p.Ko; }, "The zero-pressure bulk modulus.")
      .def_property_readonly("Kp", [](const Model& m) { return m.iso.p.Kp; }, "K', the pressure derivative of Ko.")
      .def_property_readonly("Kpp", [](const Model& m) { return m.iso.p.Kpp; }, "K'', the second derivative.")
      .def("__repr__", &modelRepr)
      .def(
          "pressure",
          [](const Model& m, py::handle V) {
            return mapValues(V, "V", [&](double x) { return eos::pressure(m.iso, volumeLike(m, x)); });
          },
          py::arg("V"), methodDoc("pressure", "V", "The pressure at volume V.", "P", "Of the shape of V."))
      .def(
          "volume", [](const Model& m, py::handle P) { return mapValues(P, "P", [&](double x) { return volumeOrNaN(m, x); }); },
          py::arg("P"),
          methodDoc("volume", "P", "The volume at pressure P, to full precision.", "V", "Volumes (cell edges of a linear model) on the branch of P(V) through\n    Vo; NaN where there is none (P beyond that branch's pressure maximum\n    or minimum)."))
      .def(
          "bulk_modulus",
          [](const Model& m, py::handle V) {
            return mapValues(V, "V", [&](double x) { return eos::bulkModulus(m.iso, volumeLike(m, x)); });
          },
          py::arg("V"), methodDoc("bulk_modulus", "V", "The bulk modulus K = -V dP/dV at volume V.", "K", "Of the shape of V."))
      .def(
          "bulk_modulus_derivative",
          [](const Model& m, py::handle V) {
            return mapValues(
                V, "V", [&](double x) { return eos::bulkModulusDerivative(m.iso, volumeLike(m, x)); });
          },
          py::arg("V"), methodDoc("bulk_modulus_derivative", "V", "K' = dK/dP at volume V.", "Kp", "Of the shape of V."))
      .def(
          "strain",
          [](const Model& m, py::handle V) {
            requireStrain(m, "strain");
            return mapValues(V, "V", [&](double x) { return eos::strain(m.iso, volumeLike(m, x)); });
          },
          py::arg("V"),
          methodDoc("strain", "V", "The strain at volume V.", "f", "Eulerian strain for Birch-Murnaghan, -ln(V/Vo)/3 for Natural Strain,\n    eta = (V/Vo)^(1/3) for Vinet.", "\nRaises\n------\nValueError\n    For a Murnaghan model, which has no finite strain.\n"))
      .def(
          "normalised_pressure",
          [](const Model& m, py::handle f) {
            requireStrain(m, "normalised_pressure");
            return mapValues(f, "f", [&](double x) { return eos::normalisedPressure(m.iso, x); });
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
            if (m.iso.linear) throw py::value_error("volume_integral: defined for volume models only");
            return mapValues(P, "P", [&](double x) { return integralOrNaN(m, x); });
          },
          py::arg("P"), methodDoc("volume_integral", "P", "The integral of V dP from 0 to P, to full precision.", "integral",
                                  "NaN where no volume has P.", "\nRaises\n------\nValueError\n    For a linear model.\n"));
}

}  // namespace eoscore_python

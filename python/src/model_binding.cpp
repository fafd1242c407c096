// eoscore.Model: an EoS with its parameters, evaluated over numbers and arrays.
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

}  // namespace

void bindModel(py::module_& module) {
  py::class_<Model>(module, "Model", R"doc(An isothermal equation of state with its parameters.

Model(eos="bm3", *, linear=None, **parameters)

eos is one of murnaghan, bm2, bm3, bm4 (Birch-Murnaghan of order 2 to 4),
vinet, ns2, ns3, ns4 (Natural Strain), in any case. The parameters are given
by name, in any case: Vo (or V0), Ko (or K0), Kp (or K'), Kpp (or K''); a
model takes exactly its free parameters, and the implied ones (Kpp of a
third-order model, Kp and Kpp of a second-order one) follow from them.
A linear model describes cell edges: give ao, the zero-pressure cell edge,
instead of Vo (linear=True is then implied); its methods take and return
cell edges where a volume model takes volumes. Units are your own.

Every method takes a number or any array-like of numbers and returns a float
or a numpy array of the same shape.

    m = eoscore.Model("bm3", Vo=46.56, Ko=296.0, Kp=4.2)
    m.volume([0, 10, 20])       # V at 0, 10 and 20 (a numpy array)
    m.bulk_modulus(45.0)        # K at V = 45
)doc")
      .def(py::init(&makeModel), py::arg("eos") = "bm3", py::kw_only(), py::arg("linear") = py::none(),
           "Model(eos=\"bm3\", *, linear=None, **parameters): see help(eoscore.Model).")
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
      .def("__repr__", &modelRepr, "repr(model): the call that makes the same model.")
      .def(
          "pressure",
          [](const Model& m, py::handle V) {
            return mapValues(V, "V", [&](double x) { return eos::pressure(m.iso, volumeLike(m, x)); });
          },
          py::arg("V"), "pressure(V)\n\nThe pressure at volume V (cell edge a of a linear model).")
      .def(
          "volume", [](const Model& m, py::handle P) { return mapValues(P, "P", [&](double x) { return volumeOrNaN(m, x); }); },
          py::arg("P"),
          "volume(P)\n\n"
          "The volume (cell edge of a linear model) at pressure P, to full precision, on the branch of P(V)\n"
          "through Vo; NaN where there is none (P beyond that branch's pressure maximum or minimum).")
      .def(
          "bulk_modulus",
          [](const Model& m, py::handle V) {
            return mapValues(V, "V", [&](double x) { return eos::bulkModulus(m.iso, volumeLike(m, x)); });
          },
          py::arg("V"), "bulk_modulus(V)\n\nThe bulk modulus K = -V dP/dV at volume V (cell edge a of a linear model).")
      .def(
          "bulk_modulus_derivative",
          [](const Model& m, py::handle V) {
            return mapValues(
                V, "V", [&](double x) { return eos::bulkModulusDerivative(m.iso, volumeLike(m, x)); });
          },
          py::arg("V"), "bulk_modulus_derivative(V)\n\nK' = dK/dP at volume V (cell edge a of a linear model).")
      .def(
          "strain",
          [](const Model& m, py::handle V) {
            requireStrain(m, "strain");
            return mapValues(V, "V", [&](double x) { return eos::strain(m.iso, volumeLike(m, x)); });
          },
          py::arg("V"),
          "strain(V)\n\n"
          "The finite strain f at volume V (cell edge a of a linear model): Eulerian for Birch-Murnaghan,\n"
          "(V/Vo)^(1/3) for Vinet, -ln(V/Vo)/3 for Natural Strain. ValueError for a Murnaghan model.")
      .def(
          "normalised_pressure",
          [](const Model& m, py::handle f) {
            requireStrain(m, "normalised_pressure");
            return mapValues(f, "f", [&](double x) { return eos::normalisedPressure(m.iso, x); });
          },
          py::arg("f"),
          "normalised_pressure(f)\n\n"
          "The normalised pressure F of the model at strain f (for Vinet the logarithm of the normalised\n"
          "pressure). ValueError for a Murnaghan model.")
      .def(
          "volume_integral",
          [](const Model& m, py::handle P) {
            if (m.iso.linear) throw py::value_error("volume_integral: defined for volume models only");
            return mapValues(P, "P", [&](double x) { return integralOrNaN(m, x); });
          },
          py::arg("P"), "volume_integral(P)\n\nThe integral of V dP from 0 to P, to full precision; NaN where no volume has P.");
}

}  // namespace eoscore_python

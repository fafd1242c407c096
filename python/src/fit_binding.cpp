// eoscore.fit and eoscore.FitResult: a fit with the uncertainties computed from it.
#include "fit_binding.h"

#include <cmath>
#include <cstdio>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include <pybind11/stl.h>

#include "arrays.h"
#include "data_binding.h"
#include "eosdata/fit_json.h"
#include "eosdata/fit_table.h"
#include "eosdata/names.h"
#include "eoscore/model_conversion.h"
#include "eoscore/propagation.h"
#include "files.h"
#include "fit_file.h"
#include "fit_request.h"
#include "interrupt.h"
#include "model.h"

namespace eoscore_python {

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

Model fittedModel(const eosdata::FitRecord& r) {
  Model m;
  m.iso = eoscore::isothermOf(r.model);
  eos::applyImpliedValues(m.iso);  // they follow from the others, whatever a file holds
  if (r.model.linear) m.ao = r.parameters[0].value;
  return m;
}

// The observations of fit(): a Data, a file name, or arrays.
Data observations(const py::object& data, const py::object& P, const py::object& V, const py::object& sigmaP,
                  const py::object& sigmaV) {
  const bool arrays = !P.is_none() || !V.is_none() || !sigmaP.is_none() || !sigmaV.is_none();
  if (!data.is_none() && arrays) throw py::type_error("fit() takes data or P and V, not both");
  if (data.is_none()) {
    if (P.is_none() || V.is_none()) throw py::type_error("fit() needs data, or P and V");
    return dataFromArrays(P, V, sigmaP, sigmaV);
  }
  if (py::isinstance<Data>(data)) return data.cast<Data>();
  if (py::isinstance<py::str>(data) || py::hasattr(data, "__fspath__")) {
    return py::module_::import("eoscore._eoscore").attr("read_data")(data).cast<Data>();
  }
  throw py::type_error("data must be the Data of eoscore.read_data or a file name");
}

// A refused request's message, led by the keyword at fault where there is one.
std::string refusalNamingTheArgument(const eosdata::RequestError& error, const eosdata::FitRequest& request) {
  using F = eosdata::RequestFault;
  const char* argument = error.fault == F::SigmaMissing         ? "weights"
                         : error.fault == F::VolumeColumnLinear ? "linear"
                         : error.fault == F::ExcludedRowOutOfRange ? "exclude"
                                                                 : nullptr;
  if (error.fault == F::ImpliedParameter) {
    for (int k = 0; k < 4 && argument == nullptr; ++k) {
      const bool named = request.fixed[k] || request.started[k];
      if (named && (k >= eosdata::parameterCount(request.eos.type) || eosdata::parameterImplied(request.eos, k)))
        argument = request.fixed[k] ? "fix" : "start";
    }
  }
  return argument == nullptr ? error.message : std::string(argument) + ": " + error.message;
}

Fit runFit(const py::object& data, const py::object& P, const py::object& V, const py::object& sigmaP,
           const py::object& sigmaV, const FitKeywords& keywords) {
  const Data d = observations(data, P, V, sigmaP, sigmaV);
  eosdata::FitRequest request = fitRequest(keywords, d.table.rows());
  request.strainColumns = false;  // filled in at first use
  Fit fit;
  eosdata::RequestError error;
  bool fitted = false;
  SignalInterrupt interrupt;
  request.interrupt = &interrupt;
  {
    py::gil_scoped_release unlocked;
    fitted = eosdata::fitTable(d.table, request, fit.record, error);
  }
  interrupt.raiseIfInterrupted();
  if (!fitted) throw py::value_error(refusalNamingTheArgument(error, request));
  fit.strainPending = true;
  fit.record.file = d.file;
  fit.record.ignoredColumns = d.table.ignoredColumns;
  return fit;
}

py::dict parameterValues(const eosdata::FitRecord& r, bool esd) {
  py::dict out;
  for (int slot = 0; slot < r.parameterCount; ++slot) {
    const eosdata::ParameterRecord& p = r.parameters[slot];
    out[eosdata::parameterName(slot, r.model.linear)] = esd ? p.esd : p.value;
  }
  return out;
}

py::array_t<double> matrix(const eosdata::NamedMatrix& m) {
  const auto n = static_cast<py::ssize_t>(m.names.size());
  py::array_t<double> out({n, n});
  for (py::ssize_t i = 0; i < n; ++i) {
    for (py::ssize_t j = 0; j < n; ++j) out.mutable_at(i, j) = m.values[i][j];
  }
  return out;
}

template <class Field>
py::array_t<double> pointColumn(const eosdata::FitRecord& r, Field field) {
  py::array_t<double> out(static_cast<py::ssize_t>(r.points.size()));
  for (std::size_t i = 0; i < r.points.size(); ++i) out.mutable_at(i) = r.points[i].*field;
  return out;
}

py::dict pointColumns(const eosdata::FitRecord& r) {
  using P = eosdata::PointRecord;
  py::dict out;
  std::vector<int> rows;
  std::vector<char> excluded;
  for (const P& p : r.points) {
    rows.push_back(p.row);
    excluded.push_back(p.excluded ? 1 : 0);
  }
  out["row"] = py::array_t<int>(rows.size(), rows.data());
  out["P"] = pointColumn(r, &P::P);
  out["V"] = pointColumn(r, &P::V);
  out["sigP"] = pointColumn(r, &P::sigP);
  out["sigV"] = pointColumn(r, &P::sigV);
  out["Pcalc"] = pointColumn(r, &P::Pcalc);
  out["residual"] = pointColumn(r, &P::residual);
  out["weight"] = pointColumn(r, &P::weight);
  out["f"] = pointColumn(r, &P::f);
  out["sigf"] = pointColumn(r, &P::sigf);
  out["F"] = pointColumn(r, &P::F);
  out["sigF"] = pointColumn(r, &P::sigF);
  out["excluded"] = py::array_t<char>(excluded.size(), excluded.data()).attr("astype")("bool");
  return out;
}

py::dict& points(Fit& fit) {
  if (!fit.points) fit.points = pointColumns(completeRecord(fit));
  return static_cast<py::dict&>(fit.points);
}

py::object volumeAt(const Fit& fit, py::handle P, bool sigma) {
  const eosdata::FitRecord& r = fit.record;
  return mapUncertain(P, "P", sigma, [&](double p, double& value, double& s) {
    const std::optional<eos::StateAtPressure> state =
        eos::stateAtPressure(eoscore::isothermOf(r.model), eoscore::covarianceOf(r.volumeCovariance), p);
    if (!state) {
      value = s = kNaN;
      return;
    }
    const eos::Uncertain& v = r.model.linear ? state->a : state->V;
    value = v.value;
    s = v.sigma;
  });
}

py::object bulkModulusAtPressure(const Fit& fit, py::handle P, bool sigma) {
  const eosdata::FitRecord& r = fit.record;
  return mapUncertain(P, "P", sigma, [&](double p, double& value, double& s) {
    const std::optional<eos::StateAtPressure> state =
        eos::stateAtPressure(eoscore::isothermOf(r.model), eoscore::covarianceOf(r.volumeCovariance), p);
    if (!state) {
      value = s = kNaN;
      return;
    }
    value = state->K.value;
    s = state->K.sigma;
  });
}

py::object pressureAt(const Fit& fit, py::handle V, bool sigma) {
  const eosdata::FitRecord& r = fit.record;
  const Model m = fittedModel(r);
  return mapUncertain(V, "V", sigma, [&](double v, double& value, double& s) {
    const eos::StateAtVolume state = eos::stateAtVolume(m.iso, eoscore::covarianceOf(r.volumeCovariance), volumeLike(m, v));
    value = state.P.value;
    s = state.P.sigma;
  });
}

int refinedSlot(const eosdata::FitRecord& r, const std::string& name, const char* argument) {
  bool edge = false;
  const int slot = eosdata::parameterSlot(name, edge);
  for (const std::string& refined : r.covariance.names) {
    bool refinedEdge = false;
    if (slot >= 0 && eosdata::parameterSlot(refined, refinedEdge) == slot && edge == refinedEdge) return slot;
  }
  std::string names;
  for (const std::string& refined : r.covariance.names) names += (names.empty() ? "" : ", ") + refined;
  throw py::value_error(std::string(argument) + ": '" + name + "' is not a refined parameter (" + names + ")");
}

// The ellipse in the terms of the result (ao for a linear model), from the
// covariance as reported.
py::tuple ellipse(const Fit& fit, const std::string& x, const std::string& y, double level, int n) {
  const eosdata::FitRecord& r = fit.record;
  const int slotX = refinedSlot(r, x, "x");
  const int slotY = refinedSlot(r, y, "y");
  if (slotX == slotY) throw py::value_error("x, y: two different parameters are needed");
  if (!(level > 0.0 && level < 1.0)) throw py::value_error("level must lie between 0 and 1");
  if (n < 3) throw py::value_error("n must be at least 3");
  py::array_t<double> ex(n), ey(n);
  if (!eosdata::resultEllipse(r, slotX, slotY, level, std::span<double>(ex.mutable_data(), n),
                              std::span<double>(ey.mutable_data(), n))) {
    throw py::value_error("ellipse: the covariance of " + x + " and " + y + " is not positive definite");
  }
  return py::make_tuple(ex, ey);
}

py::dict strainColumns(Fit& fit) {
  if (fit.record.model.type == eoscore::kMurnaghan) throw py::value_error("ff: a Murnaghan fit has no finite strain");
  py::dict all = points(fit);
  py::dict out;
  for (const char* key : {"f", "sigf", "F", "sigF"}) out[key] = all[key].attr("copy")();
  return out;
}

std::string number(double x) { return py::repr(py::float_(x)); }

std::string significant(double x, int digits) {
  char text[32];
  std::snprintf(text, sizeof text, "%.*g", digits, x);
  return text;
}

// Several lines: the fit, each parameter with its ESD, the statistics.
std::string fitText(const Fit& fit) {
  const eosdata::FitRecord& r = fit.record;
  std::string out = eosdata::eosShortName({r.model.type, r.model.order}) + " fit";
  if (!r.file.empty()) out += " of " + r.file;
  out += ", " + std::to_string(r.points.size()) + " points, weighting " + eosdata::weightingName(r.weighting) +
         ": " + eosdata::statusName(r.status) + " after " + std::to_string(r.cycles) +
         (r.cycles == 1 ? " cycle\n" : " cycles\n");
  for (int slot = 0; slot < r.parameterCount; ++slot) {
    const eosdata::ParameterRecord& p = r.parameters[slot];
    std::string name = eosdata::parameterName(slot, r.model.linear);
    name.resize(4, ' ');
    out += "  " + name + significant(p.value, 7);
    if (!std::isnan(p.esd)) out += " +- " + significant(p.esd, 3);
    if (!p.refined) out += p.implied ? "  (implied)" : "  (fixed)";
    out += "\n";
  }
  out += "  chi2w " + significant(r.chi2w, 5) + ", " + std::to_string(r.dof) + " degrees of freedom, AIC " +
         significant(r.aic, 6) + ", BIC " + significant(r.bic, 6);
  if (!r.note.empty()) out += "\n  " + r.note;
  return out;
}

std::string fitRepr(const Fit& fit) {
  const eosdata::FitRecord& r = fit.record;
  std::string out = "FitResult('" + eosdata::eosShortName({r.model.type, r.model.order}) + "', " +
                    eosdata::statusName(r.status) + ", " + std::to_string(r.cycles) + " cycles, " +
                    std::to_string(r.points.size()) + " points:";
  for (int slot = 0; slot < r.parameterCount; ++slot) {
    const eosdata::ParameterRecord& p = r.parameters[slot];
    out += std::string(" ") + eosdata::parameterName(slot, r.model.linear) + "=" + number(p.value);
    if (p.refined) out += " (esd " + number(p.esd) + ")";
    else out += p.implied ? " (implied)" : " (fixed)";
  }
  return out + "; chi2w=" + number(r.chi2w) + ")";
}

constexpr const char* kFitDoc = R"doc(fit(data=None, *, P=None, V=None, sigma_P=None, sigma_V=None, eos="bm3",
    weights="auto", fix=None, start=None, exclude=None, linear=False) -> FitResult

Fits an equation of state by weighted least squares, with the engine and the
choices of talvor fit; the results are the same to the bit.

data      the Data of eoscore.read_data, or a file name to read; or give
P, V      the observations as arrays (V the cell edges when linear), with
sigma_P,  their sigmas: None, one number for every point, or an array; 0 or
sigma_V   NaN is a sigma not given.
eos       murnaghan, bm2, bm3, bm4, vinet, ns2, ns3, ns4 (any case).
weights   "auto": both sigmas when both are there, else the one that is,
          else unit weights; when that one sigma is missing on some rows,
          unit weights, and the result's note says why, naming the rows.
          "unit", "p" (1/sigma_P^2), "v" (from sigma_V through the slope of
          the EoS) or "both" (the two combined): an error when the sigma the
          scheme needs is missing.
fix       {name: value}: parameters held at a value, not refined.
start     {name: value}: start values; the others come from the data alone.
          Names: Vo (V0), Ko (K0), Kp (K'), Kpp (K''), ao for a cell edge;
          implied parameters cannot be named.
exclude   0-based indices (negative ones count from the end) or a boolean
          mask of the points left out; they stay in r.points, marked.
linear    cell edges: a linear EoS, parameters ao, Ko, Kp, Kpp (also when
          the data file names the column a, or fix or start names ao).

A fit that does not converge is returned all the same, with converged False
and its status. ValueError or TypeError, naming the argument, for a request
that cannot be fitted: too few points, a sigma the weighting needs, an
unknown name, an implied parameter.

    r = eoscore.fit(eoscore.read_data("stishovite.csv"), eos="bm3")
    r.params["Ko"], r.esd["Ko"]
    V, sigma_V = r.volume(10.0, sigma=True)
)doc";

constexpr const char* kResultDoc = R"doc(The result of eoscore.fit or eoscore.load_fit.

model        the fitted Model (implied parameters applied)
params, esd  every parameter of the model by name (refined, fixed, implied)
             and its ESD (NaN where it has none)
names        the refined parameters, in the order of
covariance,  their variance-covariance matrix (as reported: rescaled by
correlation  chi2w when rescaled is True) and correlation matrix
chi2w, dof, aic, bic, cycles, status, converged, rescaled, weighting, note
points       a dict of arrays, one value per data row, with the keys of
             talvor fit's json: row, P, V, sigP, sigV, Pcalc, residual,
             weight, f, sigf, F, sigF, excluded

The methods propagate the covariance to what is computed from the fit:
volume(P), pressure(V), bulk_modulus_at_pressure(P) (each with sigma=True for
a (value, sigma) pair), ellipse(x, y), ff(); save(path) writes the json of
talvor fit.
)doc";

}  // namespace

const eosdata::FitRecord& completeRecord(Fit& fit) {
  if (fit.strainPending) {
    eosdata::fillStrainColumns(fit.record);
    fit.strainPending = false;
  }
  return fit.record;
}

void bindFit(py::module_& module) {
  py::class_<Fit>(module, "FitResult", kResultDoc)
      .def_property_readonly("model", [](const Fit& f) { return fittedModel(f.record); }, "The fitted Model.")
      .def_property_readonly("params", [](const Fit& f) { return parameterValues(f.record, false); },
                             "Every parameter by name (Vo or ao, Ko, Kp, Kpp): refined, fixed and implied.")
      .def_property_readonly("esd", [](const Fit& f) { return parameterValues(f.record, true); },
                             "The ESD of every parameter by name; NaN for fixed ones and where the fit gave none.")
      .def_property_readonly("names", [](const Fit& f) { return f.record.covariance.names; },
                             "The refined parameters, in the order of covariance and correlation.")
      .def_property_readonly("covariance", [](const Fit& f) { return matrix(f.record.covariance); },
                             "The variance-covariance matrix of the refined parameters (in cell-edge terms for ao).")
      .def_property_readonly("correlation", [](const Fit& f) { return matrix(f.record.correlation); },
                             "The correlation matrix of the refined parameters, as fractions.")
      .def_property_readonly("chi2w", [](const Fit& f) { return f.record.chi2w; },
                             "The weighted chi^2 over the degrees of freedom.")
      .def_property_readonly("dof", [](const Fit& f) { return f.record.dof; },
                             "The degrees of freedom: points fitted less refined parameters.")
      .def_property_readonly("aic", [](const Fit& f) { return f.record.aic; }, "AIC = N ln(WSS/N) + 2k.")
      .def_property_readonly("bic", [](const Fit& f) { return f.record.bic; }, "BIC = N ln(WSS/N) + k ln N.")
      .def_property_readonly("cycles", [](const Fit& f) { return f.record.cycles; }, "The refinement cycles run.")
      .def_property_readonly("status", [](const Fit& f) { return std::string(eosdata::statusName(f.record.status)); },
                             "'converged', 'cycle limit', 'weight failed', 'not positive definite' or 'diverged' (the values\n"
                             "left the EoS's domain: Vo or Ko not above 0, or not finite).")
      .def_property_readonly("converged", [](const Fit& f) { return f.record.status == eoscore::FitStatus::Converged; },
                             "True when the fit converged.")
      .def_property_readonly("rescaled", [](const Fit& f) { return f.record.rescaled; },
                             "True when the ESDs and the covariance were rescaled by chi2w.")
      .def_property_readonly("weighting",
                             [](const Fit& f) { return std::string(eosdata::weightingName(f.record.weighting)); },
                             "The scheme used: 'unit', 'p', 'v' or 'both'.")
      .def_property_readonly("note", [](const Fit& f) { return f.record.note; },
                             "Why the weighting is not the one asked for, naming the rows; or empty.")
      .def_property_readonly("file", [](const Fit& f) { return f.record.file; }, "The data file, if any.")
      .def_property_readonly("points", [](Fit& f) { return points(f); },
                             "Every data row: a dict of arrays with the keys of talvor fit's json points.")
      .def("volume", &volumeAt, py::arg("P"), py::arg("sigma") = false,
           "volume(P, sigma=False)\n\nThe volume (cell edge of a linear fit) at pressure P; with sigma=True a\n"
           "(value, sigma) pair, the sigma propagated from the covariance. NaN where no volume has P.")
      .def("pressure", &pressureAt, py::arg("V"), py::arg("sigma") = false,
           "pressure(V, sigma=False)\n\nThe pressure at volume V (cell edge of a linear fit); with sigma=True a\n"
           "(value, sigma) pair.")
      .def("bulk_modulus_at_pressure", &bulkModulusAtPressure, py::arg("P"), py::arg("sigma") = false,
           "bulk_modulus_at_pressure(P, sigma=False)\n\nThe bulk modulus K at pressure P; with sigma=True a\n"
           "(value, sigma) pair. NaN where no volume has P.")
      .def("ellipse", &ellipse, py::arg("x") = "Ko", py::arg("y") = "Kp", py::arg("level") = 0.683,
           py::arg("n") = 200,
           "ellipse(x=\"Ko\", y=\"Kp\", level=0.683, n=200) -> (x, y)\n\n"
           "The joint confidence ellipse of two refined parameters at a confidence level of the two\n"
           "jointly, as the arrays of a closed polyline of n points (the last equals the first).")
      .def("ff", &strainColumns,
           "ff() -> dict\n\nThe finite strain f and normalised pressure F of each data row with their sigmas\n"
           "(from sigma P, sigma V and the ESD of Vo): a dict of arrays f, sigf, F, sigF.")
      .def("save", [](Fit& f, const py::object& path) { saveFit(completeRecord(f), fileName(path, "path")); },
           py::arg("path"), "save(path)\n\nWrites the fit as the json of talvor fit (eoscore.load_fit reads it back).")
      .def("to_json", [](Fit& f) { return eosdata::fitJson(completeRecord(f)); }, "to_json() -> str\n\nThe json of save().")
      .def("__repr__", &fitRepr, "A one-line summary.")
      .def("__str__", &fitText, "str(r): the fit, each parameter with its ESD, and the statistics.");

  module.def(
      "fit",
      [](const py::object& data, const py::object& P, const py::object& V, const py::object& sigmaP,
         const py::object& sigmaV, const std::string& eos, const std::string& weights, const py::object& fix,
         const py::object& start, const py::object& exclude, bool linear) {
        return runFit(data, P, V, sigmaP, sigmaV, FitKeywords{eos, weights, fix, start, exclude, linear});
      },
      py::arg("data") = py::none(), py::kw_only(), py::arg("P") = py::none(), py::arg("V") = py::none(),
      py::arg("sigma_P") = py::none(), py::arg("sigma_V") = py::none(), py::arg("eos") = "bm3",
      py::arg("weights") = "auto", py::arg("fix") = py::none(), py::arg("start") = py::none(),
      py::arg("exclude") = py::none(), py::arg("linear") = false, kFitDoc);

  module.def(
      "load_fit",
      [](const py::object& path) {
        Fit f;
        f.record = loadFit(fileName(path, "path"));
        return f;
      },
      py::arg("path"), "load_fit(path) -> FitResult\n\nReads a fit saved by FitResult.save or written by talvor fit --format json.");
}

}  // namespace eoscore_python

// Pressure standards and optical gauges in Python: the table (built in, with
// the files load_standards adds), Standard and Gauge objects over numpy
// arrays with numpy broadcasting, and rescale between scales.
#include "standards_binding.h"

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "arrays.h"
#include "eoscore/rescale.h"
#include "eosdata/standards_file.h"

namespace eoscore_python {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The module's table: the built-in one, with what load_standards added.
eosdata::StandardsTable& scales() {
  static eosdata::StandardsTable table = eosdata::builtInStandards();
  return table;
}

std::string closeNames(std::string_view kind, std::string_view id) {
  const std::vector<std::string> close = eosdata::closeIds(scales(), id);
  std::string m = "unknown " + std::string(kind) + " '" + std::string(id) + "'";
  if (close.empty()) return m + " (eoscore.standards() lists them)";
  m += " (close: ";
  for (std::size_t k = 0; k < close.size(); ++k) m += (k ? ", " : "") + close[k];
  return m + ")";
}

std::string num(double v) {
  char b[32];
  std::snprintf(b, sizeof b, "%.10g", v);
  return b;
}

void warnOutside(const std::string& id, std::size_t n, const std::string& range) {
  if (n == 0) return;
  py::module_::import("warnings")
      .attr("warn")(std::to_string(n) + " values outside the validity of " + id + " (" + range + "), computed",
                    py::module_::import("builtins").attr("RuntimeWarning"), 2);
}

std::string rangeText(double Pmin, double Pmax, double Tmin, double Tmax) {
  std::string out;
  if (!std::isnan(Pmin)) out = "P " + num(Pmin) + " to " + num(Pmax) + " GPa";
  if (!std::isnan(Tmin) && Tmin != Tmax) out += (out.empty() ? "T " : ", T ") + num(Tmin) + " to " + num(Tmax) + " K";
  return out.empty() ? "not stated" : out;
}

// Arrays broadcast together by numpy, as C-ordered doubles.
std::vector<DoubleArray> broadcast(const std::vector<std::pair<py::handle, const char*>>& args) {
  py::list arrays;
  for (const auto& [value, name] : args) arrays.append(toDoubles(value, name));
  py::object b;
  try {
    b = py::module_::import("numpy").attr("broadcast_arrays")(*arrays);
  } catch (const py::error_already_set&) {
    throw py::value_error("the arguments' shapes cannot be broadcast together");
  }
  std::vector<DoubleArray> out;
  for (py::handle a : b) out.push_back(DoubleArray::ensure(py::module_::import("numpy").attr("ascontiguousarray")(a)));
  return out;
}

// `given`, or `fallback` when it is None.
py::handle or_(py::handle given, py::handle fallback) { return given.is_none() ? fallback : given; }

bool allScalars(const std::vector<std::pair<py::handle, const char*>>& args) {
  for (const auto& [value, name] : args)
    if (double x; !plainNumber(value, x)) return false;
  return true;
}

py::object result(DoubleArray a, bool scalar) { return scalar ? py::object(py::float_(*a.data())) : py::object(a); }

struct Standard {
  eos::PressureStandard s;

  py::object pressure(py::handle V, py::handle T, py::handle sigmaV, py::handle sigmaT, const std::string& unitName) const {
    eos::VolumeUnit unit;
    if (!eosdata::parseVolumeUnit(unitName, unit))
      throw py::value_error("volume_unit: unknown unit '" + unitName + "' (A3/cell, A3/atom, cm3/mol)");
    const py::float_ tref(s.Tref), zero(0.0);
    const bool withSigma = !sigmaV.is_none() || !sigmaT.is_none();
    const std::vector<std::pair<py::handle, const char*>> args = {
        {V, "V"}, {or_(T, tref), "T"}, {or_(sigmaV, zero), "sigma_V"},
        {or_(sigmaT, zero), "sigma_T"}};
    const bool scalar = allScalars(args);
    const std::vector<DoubleArray> in = broadcast(args);
    DoubleArray P(in[0].request().shape), sig(in[0].request().shape);
    const double *v = in[0].data(), *t = in[1].data(), *sv = in[2].data(), *st = in[3].data();
    double *p = P.mutable_data(), *sp = sig.mutable_data();
    const double scale = eos::volumeToCell(s, 1.0, unit);
    std::size_t outside = 0;
    bool refused = false;
    for (py::ssize_t i = 0; i < in[0].size(); ++i) {
      if (!eos::acceptsTemperature(s, t[i]) && !std::isnan(t[i])) refused = true;
      const eos::StandardPressure r = eos::standardPressure(s, v[i] * scale, t[i]);
      p[i] = r.P;
      sp[i] = std::hypot(r.dPdV * scale * sv[i], r.dPdT * st[i]);
      const eos::ValidityRange& w = s.validity;
      if ((!std::isnan(w.Pmin) && (r.P < w.Pmin || r.P > w.Pmax)) ||
          (s.thermal.form != eos::ThermalForm::None && !std::isnan(w.Tmin) && (t[i] < w.Tmin || t[i] > w.Tmax)))
        ++outside;
    }
    if (refused)
      throw py::value_error(s.id + " is an isotherm at Tref = " + num(s.Tref) + " K: it has no pressure at another T");
    warnOutside(s.id, outside, rangeText(s.validity.Pmin, s.validity.Pmax, s.validity.Tmin, s.validity.Tmax));
    if (!withSigma) return result(P, scalar);
    return py::make_tuple(result(P, scalar), result(sig, scalar));
  }

  py::object volume(py::handle P, py::handle T, const std::string& unitName) const {
    eos::VolumeUnit unit;
    if (!eosdata::parseVolumeUnit(unitName, unit))
      throw py::value_error("volume_unit: unknown unit '" + unitName + "' (A3/cell, A3/atom, cm3/mol)");
    const py::float_ tref(s.Tref);
    const std::vector<std::pair<py::handle, const char*>> args = {{P, "P"}, {or_(T, tref), "T"}};
    const bool scalar = allScalars(args);
    const std::vector<DoubleArray> in = broadcast(args);
    DoubleArray V(in[0].request().shape);
    double* out = V.mutable_data();
    for (py::ssize_t i = 0; i < in[0].size(); ++i) {
      if (!eos::acceptsTemperature(s, in[1].data()[i]))
        throw py::value_error(s.id + " is an isotherm at Tref = " + num(s.Tref) + " K: it has no volume at another T");
      const std::optional<double> v = eos::standardVolume(s, in[0].data()[i], in[1].data()[i]);
      out[i] = v ? eos::volumeFromCell(s, *v, unit) : kNaN;
    }
    return result(V, scalar);
  }
};

struct Gauge {
  eos::OpticalGauge g;

  double reference(py::handle given) const {
    if (given.is_none()) return g.line0;
    const double r = toNumber(given, "reference");
    if (!(r > 0.0)) throw py::value_error("reference must be above 0");
    return r;
  }

  py::object pressure(py::handle line, py::handle ref, py::handle sigma) const {
    const double L0 = reference(ref);
    const py::float_ zero(0.0);
    const std::vector<std::pair<py::handle, const char*>> args = {{line, "line"}, {or_(sigma, zero), "sigma"}};
    const bool scalar = allScalars(args);
    const std::vector<DoubleArray> in = broadcast(args);
    DoubleArray P(in[0].request().shape), sig(in[0].request().shape);
    std::size_t outside = 0;
    for (py::ssize_t i = 0; i < in[0].size(); ++i) {
      const double L = in[0].data()[i];
      if (L < L0)
        throw py::value_error("line " + num(L) + " " + g.unit + " is below the reference " + num(L0) + " " + g.unit +
                              " of " + g.id);
      const eos::GaugePressure r = eos::gaugePressure(g, L, L0);
      P.mutable_data()[i] = r.P;
      sig.mutable_data()[i] = std::abs(r.dPdLine) * in[1].data()[i];
      if (!std::isnan(g.Pmin) && (r.P < g.Pmin || r.P > g.Pmax)) ++outside;
    }
    warnOutside(g.id, outside, rangeText(g.Pmin, g.Pmax, kNaN, kNaN));
    if (sigma.is_none()) return result(P, scalar);
    return py::make_tuple(result(P, scalar), result(sig, scalar));
  }

  py::object line(py::handle P, py::handle ref) const {
    const double L0 = reference(ref);
    return mapValues(P, "P", [&](double p) { return eos::gaugeLine(g, p, L0).value_or(kNaN); });
  }
};

py::dict metadata(const eos::PressureStandard& s) {
  py::dict d;
  d["id"] = s.id;
  d["kind"] = "standard";
  d["material"] = s.material;
  d["structure"] = eosdata::latticeName(s.lattice);
  d["reference"] = s.reference;
  d["doi"] = s.doi;
  d["isotherm"] = eosdata::isothermName(s.isotherm);
  d["V0"] = s.V0;
  d["K0"] = s.K0;
  d["Kp"] = s.Kp;
  d["Z"] = s.Z;
  d["n"] = s.n;
  d["Tref"] = s.Tref;
  d["thermal_model"] = eosdata::thermalModelName(s.thermal);
  d["P_range"] = py::make_tuple(s.validity.Pmin, s.validity.Pmax);
  d["T_range"] = py::make_tuple(s.validity.Tmin, s.validity.Tmax);
  d["uncertainty"] = s.uncertainty;
  d["notes"] = s.notes;
  return d;
}

py::dict metadata(const eos::OpticalGauge& g) {
  py::dict d;
  d["id"] = g.id;
  d["kind"] = "gauge";
  d["material"] = g.material;
  d["reference"] = g.reference;
  d["doi"] = g.doi;
  d["line"] = g.kind == eos::LineKind::Wavelength ? "wavelength" : "wavenumber";
  d["line0"] = g.line0;
  d["unit"] = g.unit;
  d["P_range"] = py::make_tuple(g.Pmin, g.Pmax);
  d["uncertainty"] = g.uncertainty;
  d["notes"] = g.notes;
  return d;
}

py::object rescale(py::handle P, const std::string& from, const std::string& to, py::handle T, bool absolute,
                   py::handle sigmaP) {
  const eosdata::StandardsTable& t = scales();
  const eos::OpticalGauge *ga = eosdata::findGauge(t, from), *gb = eosdata::findGauge(t, to);
  const eos::PressureStandard *sa = eosdata::findStandard(t, from), *sb = eosdata::findStandard(t, to);
  if (!ga && !sa) throw py::value_error("from_: " + closeNames("scale", from));
  if (!gb && !sb) throw py::value_error("to: " + closeNames("scale", to));
  const std::string ma = ga ? ga->material : sa->material, mb = gb ? gb->material : sb->material;
  if (ma != mb || (ga == nullptr) != (gb == nullptr))
    throw py::value_error(from + " (" + ma + ") and " + to + " (" + mb +
                          ") are scales of different materials: give the standard's volumes to standard(to).pressure");
  if (ga && !T.is_none()) throw py::value_error("T: no temperature is taken between gauges");
  if (sa && absolute) throw py::value_error("absolute_wavelength goes with two gauges");
  const py::float_ zero(0.0), nan(kNaN);
  const std::vector<std::pair<py::handle, const char*>> args = {
      {P, "P"}, {or_(T, nan), "T"}, {or_(sigmaP, zero), "sigma_P"}};
  const bool scalar = allScalars(args);
  const std::vector<DoubleArray> in = broadcast(args);
  DoubleArray out(in[0].request().shape), sig(in[0].request().shape);
  for (py::ssize_t i = 0; i < in[0].size(); ++i) {
    const double p = in[0].data()[i], temp = in[1].data()[i];
    std::optional<eos::Rescaled> r;
    if (ga) {
      r = eos::rescaleThroughLine(*ga, *gb, p, absolute);
    } else {
      const double ta = std::isnan(temp) ? sa->Tref : temp, tb = std::isnan(temp) ? sb->Tref : temp;
      for (const eos::PressureStandard* s : {sa, sb})
        if (!eos::acceptsTemperature(*s, s == sa ? ta : tb))
          throw py::value_error(s->id + " is an isotherm at Tref = " + num(s->Tref) + " K: it has no pressure at T = " +
                                num(temp) + " K");
      r = eos::rescaleThroughVolume(*sa, *sb, p, ta, tb);
    }
    out.mutable_data()[i] = r ? r->P : kNaN;
    sig.mutable_data()[i] = r ? std::abs(r->dPdP) * in[2].data()[i] : kNaN;
  }
  if (sigmaP.is_none()) return result(out, scalar);
  return py::make_tuple(result(out, scalar), result(sig, scalar));
}

}  // namespace

void bindStandards(py::module_& m) {
  py::class_<Standard>(m, "Standard", "A pressure standard: the P-V-T equation of state of a calibrant.")
      .def_property_readonly("id", [](const Standard& s) { return s.s.id; })
      .def_property_readonly("info", [](const Standard& s) { return metadata(s.s); }, "The scale's metadata (a dict).")
      .def("pressure", &Standard::pressure, py::arg("V"), py::arg("T") = py::none(), py::kw_only(),
           py::arg("sigma_V") = py::none(), py::arg("sigma_T") = py::none(), py::arg("volume_unit") = "A3/cell",
           R"doc(pressure(V, T=None, *, sigma_V=None, sigma_T=None, volume_unit="A3/cell")

P (GPa) at cell volume V (A^3 per cell unless volume_unit: A3/atom, cm3/mol)
and temperature T (K; None: the reference temperature), broadcast together as
numpy does. With sigma_V and/or sigma_T it returns (P, sigma_P), sigma_P =
sqrt((dP/dV sigma_V)^2 + (dP/dT sigma_T)^2) from the analytic derivatives.
NaN where the standard has no pressure. ValueError for a temperature other
than Tref of an isotherm-only standard; a RuntimeWarning for values outside
the validity the publication states (they are computed).)doc")
      .def("volume", &Standard::volume, py::arg("P"), py::arg("T") = py::none(), py::kw_only(),
           py::arg("volume_unit") = "A3/cell", R"doc(volume(P, T=None, *, volume_unit="A3/cell")

The cell volume at pressure P (GPa) and temperature T (K), NaN where none.)doc")
      .def("__repr__", [](const Standard& s) { return "eoscore.standard('" + s.s.id + "')"; });
  py::class_<Gauge>(m, "Gauge", "An optical pressure gauge: P of a measured line.")
      .def_property_readonly("id", [](const Gauge& g) { return g.g.id; })
      .def_property_readonly("info", [](const Gauge& g) { return metadata(g.g); }, "The gauge's metadata (a dict).")
      .def("pressure", &Gauge::pressure, py::arg("line"), py::arg("reference") = py::none(), py::kw_only(),
           py::arg("sigma") = py::none(), R"doc(pressure(line, reference=None, *, sigma=None)

P (GPa) at each wavelength (nm) or wavenumber (cm^-1, the diamond edge),
against the reference line (None: the scale's own). With sigma, (P, sigma_P).
ValueError for a line below the reference.)doc")
      .def("line", &Gauge::line, py::arg("P"), py::arg("reference") = py::none(),
           R"doc(line(P, reference=None)

The line at pressure P (GPa), NaN for P < 0.)doc")
      .def("__repr__", [](const Gauge& g) { return "eoscore.gauge('" + g.g.id + "')"; });

  m.def("standards", [] {
        py::list out;
        for (const auto& s : scales().standards) out.append(metadata(s));
        for (const auto& g : scales().gauges) out.append(metadata(g));
        return out;
      },
        R"doc(standards() -> list of dict

Every pressure standard and optical gauge: id, kind ("standard" or "gauge"),
material, reference, doi, the model and its reference temperature or line,
validity ranges, uncertainty convention and notes.)doc");
  m.def("standard", [](const std::string& id) {
        const eos::PressureStandard* s = eosdata::findStandard(scales(), id);
        if (!s) throw py::value_error(closeNames("standard", id));
        return Standard{*s};
      },
        py::arg("id"), "standard(id) -> Standard\n\nThe pressure standard of this id, in any case.");
  m.def("gauge", [](const std::string& id) {
        const eos::OpticalGauge* g = eosdata::findGauge(scales(), id);
        if (!g) throw py::value_error(closeNames("gauge", id));
        return Gauge{*g};
      },
        py::arg("id"), "gauge(id) -> Gauge\n\nThe optical gauge of this id, in any case.");
  m.def("rescale", &rescale, py::arg("P"), py::kw_only(), py::arg("from_"), py::arg("to"), py::arg("T") = py::none(),
        py::arg("absolute_wavelength") = false, py::arg("sigma_P") = py::none(),
        R"doc(rescale(P, *, from_, to, T=None, absolute_wavelength=False, sigma_P=None)

Pressures of scale from_ re-expressed on scale to: between gauges of one line
through the line (the shift relative to each scale's reference kept, or the
absolute line with absolute_wavelength; T is not taken), between standards of
one material through the volume at T (None: each at its reference
temperature). With sigma_P, (P, sigma_P) scaled by the derivative.)doc");
  m.def("load_standards", [](const std::string& path) {
        eosdata::StandardsTable added;
        std::string error;
        if (!eosdata::readStandardsFile(path, added, error)) throw py::value_error(error);
        std::vector<std::string> replaced;
        eosdata::mergeStandards(scales(), added, replaced);
        py::list ids;
        for (const auto& s : added.standards) ids.append(s.id);
        for (const auto& g : added.gauges) ids.append(g.id);
        return ids;
      },
        py::arg("path"), R"doc(load_standards(path) -> list of str

Adds the standards and gauges of a json file in the form of the built-in one
(an id already there is replaced); returns the ids read.)doc");
}

}  // namespace eoscore_python

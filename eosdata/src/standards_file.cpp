// The standards file: json records read into eoscore's records, with every
// volume converted once to A^3 per cell; lookup and close ids.
#include "eosdata/standards_file.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>

#include "json_text.h"
#include "whole_file.h"

namespace eosdata {

// The built-in file's text, compiled in by the build (builtin_standards.cpp).
namespace detail {
extern const char* const kBuiltInStandards;
}

namespace {

using detail::Json;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

std::string lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

bool sameId(std::string_view a, std::string_view b) { return lower(a) == lower(b); }

// Reads the keys of one record; the first fault is kept in `error`.
struct RecordReader {
  const Json& j;
  std::string where;  // "FILE: standard 'Au-Fei2007'"
  std::string& error;

  bool fail(const std::string& what) {
    if (error.empty()) error = where + ": " + what;
    return false;
  }
  double number(const Json& from, const char* key, const char* path, bool required = true) {
    if (!from.contains(key)) {
      if (required) fail(std::string("'") + path + key + "' missing");
      return required ? kNaN : 0.0;
    }
    const Json& v = from.at(key);
    if (!v.is_number()) {
      fail(std::string("'") + path + key + "' is not a number");
      return kNaN;
    }
    return v.get<double>();
  }
  std::string text(const Json& from, const char* key, bool required = false) {
    if (!from.contains(key)) {
      if (required) fail(std::string("'") + key + "' missing");
      return {};
    }
    if (!from.at(key).is_string()) {
      fail(std::string("'") + key + "' is not a text");
      return {};
    }
    return from.at(key).get<std::string>();
  }
  // A [min, max] pair; NaN, NaN when the key is absent.
  void range(const Json& from, const char* key, double& lo, double& hi) {
    lo = hi = kNaN;
    if (!from.contains(key)) return;
    const Json& v = from.at(key);
    if (!v.is_array() || v.size() != 2 || !v[0].is_number() || !v[1].is_number() ||
        v[0].get<double>() > v[1].get<double>()) {
      fail(std::string("'validity.") + key + "' is not a range [min, max]");
      return;
    }
    lo = v[0].get<double>();
    hi = v[1].get<double>();
  }
  const Json& object(const char* key) {
    static const Json kEmpty = Json::object();
    if (!j.contains(key) || !j.at(key).is_object()) {
      fail(std::string("'") + key + "' missing or not an object");
      return kEmpty;
    }
    return j.at(key);
  }
};

bool parseLattice(std::string_view s, eos::Lattice& l) {
  const std::string f = lower(s);
  if (f == "fcc") l = eos::Lattice::Fcc;
  else if (f == "bcc") l = eos::Lattice::Bcc;
  else if (f == "b1") l = eos::Lattice::B1;
  else if (f == "b2") l = eos::Lattice::B2;
  else if (f == "hcp") l = eos::Lattice::Hcp;
  else return false;
  return true;
}

bool readThermal(RecordReader& r, const Json& t, eos::ThermalParameters& th) {
  const std::string model = lower(r.text(t, "model", true));
  auto num = [&](const char* key, bool required = true) { return r.number(t, key, "thermal.", required); };
  if (model == "none") {
    th.form = eos::ThermalForm::None;
    return true;
  }
  if (model == "linear" || model == "anderson") {
    th.form = model == "linear" ? eos::ThermalForm::Linear : eos::ThermalForm::Anderson;
    th.alphaK = num("alphaK");
    if (th.form == eos::ThermalForm::Anderson) th.dKdT = num("dKdT");
    return r.error.empty();
  }
  if (model != "mgd") return r.fail("unknown thermal model '" + model + "' (none, linear, anderson, mgd)");
  th.form = eos::ThermalForm::Mgd;
  th.theta0 = num("theta0");
  th.gamma0 = num("gamma0");
  th.energyScale = t.contains("energyScale") ? num("energyScale") : 1.0;
  const std::string law = lower(r.text(t, "law", true));
  if (law == "powerlaw" || law == "fei") {
    th.law = law == "fei" ? eos::GammaLaw::Fei : eos::GammaLaw::PowerLaw;
    th.q = num("q");
  } else if (law == "tange") {
    th.law = eos::GammaLaw::Tange;
    th.a = num("a");
    th.b = num("b");
  } else if (law == "speziale") {
    th.law = eos::GammaLaw::Speziale;
    th.q0 = num("q0");
    th.q1 = num("q1");
  } else if (law == "altshuler") {
    th.law = eos::GammaLaw::Altshuler;
    th.gammaInf = num("gammaInf");
    th.beta = num("beta");
    th.a0 = num("a0", false);
    th.m = num("m", false);
    th.e0 = num("e0", false);
    th.g = num("g", false);
  } else {
    return r.fail("unknown law '" + law + "' (powerlaw, fei, tange, speziale, altshuler)");
  }
  if (r.error.empty() && !(th.theta0 > 0.0)) return r.fail("'thermal.theta0' must be above 0");
  return r.error.empty();
}

// The texts every scale has.
template <typename Record>
void readDescription(RecordReader& r, Record& rec) {
  rec.material = r.text(r.j, "material", true);
  rec.reference = r.text(r.j, "reference");
  rec.doi = r.text(r.j, "doi");
  rec.uncertainty = r.text(r.j, "uncertainty");
  rec.notes = r.text(r.j, "notes");
}

bool readStandard(RecordReader& r, eos::PressureStandard& s) {
  const Json& j = r.j;
  readDescription(r, s);
  if (!parseLattice(r.text(j, "structure", true), s.lattice) && r.error.empty())
    return r.fail("unknown structure (fcc, bcc, B1, B2, hcp)");
  const Json& iso = r.object("isotherm");
  const std::string type = lower(r.text(iso, "type", true));
  if (type == "vinet") s.isotherm = eos::StandardIsotherm::Vinet;
  else if (type == "bm3") s.isotherm = eos::StandardIsotherm::BirchMurnaghan3;
  else if (r.error.empty()) return r.fail("unknown isotherm type '" + type + "' (vinet, bm3)");
  s.K0 = r.number(iso, "K0", "isotherm.");
  s.Kp = r.number(iso, "Kp", "isotherm.");
  s.Z = r.number(j, "Z", "");
  s.n = r.number(j, "n", "");
  s.Tref = r.number(j, "Tref", "");
  const double v0 = r.number(iso, "V0", "isotherm.");
  eos::VolumeUnit unit = eos::VolumeUnit::A3PerCell;
  if (iso.contains("V0_unit") && !parseVolumeUnit(r.text(iso, "V0_unit"), unit) && r.error.empty())
    return r.fail("unknown 'isotherm.V0_unit' (A3/cell, A3/atom, cm3/mol, bohr3/atom)");
  if (!r.error.empty()) return false;
  if (!(v0 > 0.0 && s.K0 > 0.0 && s.Z > 0.0 && s.n > 0.0 && s.Tref > 0.0))
    return r.fail("V0, K0, Z, n and Tref must be above 0");
  s.V0 = eos::volumeToCell(s, v0, unit);
  if (!readThermal(r, r.object("thermal"), s.thermal)) return false;
  if (j.contains("validity")) {
    r.range(j.at("validity"), "P", s.validity.Pmin, s.validity.Pmax);
    r.range(j.at("validity"), "T", s.validity.Tmin, s.validity.Tmax);
  } else {
    s.validity = {kNaN, kNaN, kNaN, kNaN};
  }
  return r.error.empty();
}

bool readGauge(RecordReader& r, eos::OpticalGauge& g) {
  const Json& j = r.j;
  readDescription(r, g);
  g.unit = r.text(j, "unit");
  const std::string form = lower(r.text(j, "form", true));
  auto num = [&](const char* key) { return r.number(j, key, ""); };
  if (form == "edge") {
    // The diamond edge's K0 (dnu/nu0)[1 + (K0' - 1)/2 dnu/nu0] is the quadratic form.
    g.form = eos::GaugeForm::Quadratic;
    g.A = num("K0");
    g.B = 0.5 * (num("K0p") - 1.0);
  } else {
    if (form == "powerlaw") g.form = eos::GaugeForm::PowerLaw;
    else if (form == "quadratic") g.form = eos::GaugeForm::Quadratic;
    else if (form == "holzapfel") g.form = eos::GaugeForm::Holzapfel;
    else if (form == "rational") g.form = eos::GaugeForm::Rational;
    else if (r.error.empty()) return r.fail("unknown form '" + form + "' (powerlaw, quadratic, holzapfel, rational, edge)");
    g.A = num("A");
    g.B = num("B");
    if (g.form == eos::GaugeForm::Holzapfel || g.form == eos::GaugeForm::Rational) g.C = num("C");
  }
  const std::string line = lower(r.text(j, "line", true));
  if (line == "wavelength") g.kind = eos::LineKind::Wavelength;
  else if (line == "wavenumber") g.kind = eos::LineKind::Wavenumber;
  else if (r.error.empty()) return r.fail("unknown 'line' (wavelength, wavenumber)");
  g.line0 = num("line0");
  if (!r.error.empty()) return false;
  if (!(g.line0 > 0.0 && g.A > 0.0)) return r.fail("'line0' and the scale factor must be above 0");
  double tlo, thi;
  g.Pmin = g.Pmax = kNaN;
  if (j.contains("validity")) {
    r.range(j.at("validity"), "P", g.Pmin, g.Pmax);
    r.range(j.at("validity"), "T", tlo, thi);
  }
  return r.error.empty();
}

template <typename Record, typename Read>
bool readList(const Json& doc, const char* key, const char* kind, std::string_view name, std::vector<Record>& out,
              Read read, std::string& error) {
  if (!doc.contains(key)) return true;
  if (!doc.at(key).is_array()) {
    error = std::string(name) + ": '" + key + "' is not a list";
    return false;
  }
  std::size_t index = 0;
  for (const Json& j : doc.at(key)) {
    ++index;
    Record rec;
    const std::string where = std::string(name) + ": " + kind + " " + std::to_string(index);
    if (!j.is_object() || !j.contains("id") || !j.at("id").is_string() || j.at("id").get<std::string>().empty()) {
      error = where + ": not an object with an 'id'";
      return false;
    }
    rec.id = j.at("id").get<std::string>();
    RecordReader r{j, std::string(name) + ": " + kind + " '" + rec.id + "'", error};
    if (!read(r, rec)) return false;
    out.push_back(std::move(rec));
  }
  return true;
}

bool hasDuplicate(const StandardsTable& t, std::string_view name, std::string& error) {
  std::vector<std::string> ids;
  for (const auto& s : t.standards) ids.push_back(lower(s.id));
  for (const auto& g : t.gauges) ids.push_back(lower(g.id));
  std::sort(ids.begin(), ids.end());
  const auto d = std::adjacent_find(ids.begin(), ids.end());
  if (d == ids.end()) return false;
  error = std::string(name) + ": the id '" + *d + "' is given twice";
  return true;
}

std::size_t editDistance(const std::string& a, const std::string& b) {
  std::vector<std::size_t> row(b.size() + 1);
  for (std::size_t k = 0; k <= b.size(); ++k) row[k] = k;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    std::size_t diag = row[0];
    row[0] = i;
    for (std::size_t k = 1; k <= b.size(); ++k) {
      const std::size_t up = row[k];
      row[k] = std::min({row[k] + 1, row[k - 1] + 1, diag + (a[i - 1] == b[k - 1] ? 0 : 1)});
      diag = up;
    }
  }
  return row[b.size()];
}

}  // namespace

bool parseStandardsText(std::string_view text, std::string_view name, StandardsTable& table, std::string& error) {
  table = {};
  Json doc;
  try {
    doc = Json::parse(text.begin(), text.end());
  } catch (const nlohmann::json::exception&) {
    error = std::string(name) + ": not a json file of standards";
    return false;
  }
  if (!doc.is_object()) {
    error = std::string(name) + ": not a json object with 'standards' or 'gauges'";
    return false;
  }
  StandardsTable t;
  if (!readList(doc, "standards", "standard", name, t.standards, readStandard, error) ||
      !readList(doc, "gauges", "gauge", name, t.gauges, readGauge, error) || hasDuplicate(t, name, error))
    return false;
  table = std::move(t);
  return true;
}

bool readStandardsFile(const std::string& path, StandardsTable& table, std::string& error) {
  std::string text;
  detail::FileProblem problem;
  if (!detail::readWholeFile(path, text, problem)) {
    error = path + ": " + problem.why;
    return false;
  }
  return parseStandardsText(text, path, table, error);
}

StandardsTable builtInStandards() {
  StandardsTable t;
  std::string error;
  parseStandardsText(detail::kBuiltInStandards, "built-in standards", t, error);
  return t;
}

void mergeStandards(StandardsTable& table, const StandardsTable& added, std::vector<std::string>& replaced) {
  auto merge = [&](auto& into, const auto& from) {
    for (const auto& rec : from) {
      auto same = std::find_if(into.begin(), into.end(), [&](const auto& r) { return sameId(r.id, rec.id); });
      if (same == into.end()) {
        into.push_back(rec);
      } else {
        replaced.push_back(rec.id);
        *same = rec;
      }
    }
  };
  merge(table.standards, added.standards);
  merge(table.gauges, added.gauges);
}

const eos::PressureStandard* findStandard(const StandardsTable& table, std::string_view id) {
  for (const auto& s : table.standards)
    if (sameId(s.id, id)) return &s;
  return nullptr;
}

const eos::OpticalGauge* findGauge(const StandardsTable& table, std::string_view id) {
  for (const auto& g : table.gauges)
    if (sameId(g.id, id)) return &g;
  return nullptr;
}

std::vector<std::string> closeIds(const StandardsTable& table, std::string_view id, std::size_t count) {
  const std::string typed = lower(id);
  std::vector<std::pair<std::size_t, std::string>> scored;
  auto consider = [&](const std::string& candidate) {
    const std::string c = lower(candidate);
    std::size_t score;
    if (!typed.empty() && (c.find(typed) != std::string::npos || typed.find(c) != std::string::npos))
      score = 0;
    else
      score = editDistance(typed, c);
    if (score <= std::max<std::size_t>(3, typed.size() / 3)) scored.emplace_back(score, candidate);
  };
  for (const auto& s : table.standards) consider(s.id);
  for (const auto& g : table.gauges) consider(g.id);
  std::stable_sort(scored.begin(), scored.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<std::string> out;
  for (std::size_t k = 0; k < scored.size() && k < count; ++k) out.push_back(scored[k].second);
  return out;
}

bool parseVolumeUnit(std::string_view text, eos::VolumeUnit& unit) {
  const std::string f = lower(text);
  if (f == "a3/cell") unit = eos::VolumeUnit::A3PerCell;
  else if (f == "a3/atom") unit = eos::VolumeUnit::A3PerAtom;
  else if (f == "cm3/mol") unit = eos::VolumeUnit::Cm3PerMol;
  else if (f == "bohr3/atom") unit = eos::VolumeUnit::Bohr3PerAtom;
  else return false;
  return true;
}

const char* volumeUnitName(eos::VolumeUnit unit) {
  switch (unit) {
    case eos::VolumeUnit::A3PerCell: return "A3/cell";
    case eos::VolumeUnit::A3PerAtom: return "A3/atom";
    case eos::VolumeUnit::Cm3PerMol: return "cm3/mol";
    case eos::VolumeUnit::Bohr3PerAtom: return "bohr3/atom";
  }
  return "?";
}

const char* latticeName(eos::Lattice lattice) {
  switch (lattice) {
    case eos::Lattice::Fcc: return "fcc";
    case eos::Lattice::Bcc: return "bcc";
    case eos::Lattice::B1: return "B1";
    case eos::Lattice::B2: return "B2";
    case eos::Lattice::Hcp: return "hcp";
  }
  return "?";
}

const char* isothermName(eos::StandardIsotherm isotherm) {
  return isotherm == eos::StandardIsotherm::Vinet ? "vinet" : "bm3";
}

std::string thermalModelName(const eos::ThermalParameters& t) {
  switch (t.form) {
    case eos::ThermalForm::None: return "isotherm only";
    case eos::ThermalForm::Linear: return "linear thermal pressure";
    case eos::ThermalForm::Anderson: return "Anderson thermal pressure";
    case eos::ThermalForm::Mgd: break;
  }
  static constexpr const char* kLaws[] = {"powerlaw", "fei", "tange", "speziale", "altshuler"};
  return std::string("MGD, ") + kLaws[static_cast<int>(t.law)] + " law";
}

}  // namespace eosdata

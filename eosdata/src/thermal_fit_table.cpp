// Thermal fits of a data table: the request checked, the refined parameters
// and the weighting chosen, the starting model, the fit and its record.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>

#include "eosdata/thermal_fit.h"
#include "fit_rows.h"

namespace eosdata {
namespace {

using eos::ThermalFamily;
using eos::ThermalParam;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

bool refuse(RequestError& error, RequestFault fault, std::string message) {
  error.fault = fault;
  error.message = std::move(message);
  return false;
}

eos::EosType typeOf(int consoleType) {
  switch (consoleType) {
    case 1: return eos::EosType::Murnaghan;
    case 3: return eos::EosType::Vinet;
    case 4: return eos::EosType::NaturalStrain;
    default: return eos::EosType::BirchMurnaghan;
  }
}

std::string lowered(std::string_view s) {
  std::string out;
  for (char c : s) out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// The model the request describes, parameters unset (0).
eos::ThermalModel requestedModel(const ThermalFitRequest& q) {
  eos::ThermalModel m;
  m.iso.type = typeOf(q.eos.type);
  m.iso.order = q.eos.order;
  m.family = q.family;
  m.Tref = q.tref;
  if (q.family == ThermalFamily::Mgd) {
    m.natoms = q.natoms;
    m.volumeUnit = q.cm3PerMol ? eos::MolarVolumeBasis::Cm3PerMol : eos::MolarVolumeBasis::CellAngstrom3;
    m.Z = q.cm3PerMol ? 0.0 : q.z;
  }
  return m;
}

bool implied(const eos::ThermalModel& m, ThermalParam k) {
  const int i = static_cast<int>(k);
  return i < eos::kParamCount && eos::impliedParameters(m.iso).test(static_cast<eos::Param>(i));
}

std::string numberText(double v) {
  std::string s = std::to_string(v);
  if (s.find('.') != std::string::npos) {
    while (s.back() == '0') s.pop_back();
    if (s.back() == '.') s.pop_back();
  }
  return s;
}

bool checkThermalRequest(const DataTable& table, const ThermalFitRequest& q, const eos::ThermalModel& m,
                         RequestError& error) {
  const char* family = thermalFamilyName(q.family);
  for (int i = 0; i < eos::kThermalParamCount; ++i) {
    const auto k = static_cast<ThermalParam>(i);
    if (!q.fixed[i] && !q.started[i]) continue;
    const std::optional<ThermalFamily> f = eos::familyOf(k);
    if (f && *f != q.family)
      return refuse(error, RequestFault::UsageFault,
                    std::string(eos::thermalParamName(k)) + " is a parameter of the " + thermalFamilyName(*f) +
                        " family, not of " + family);
    if (!hasParameter(m, k) || implied(m, k))
      return refuse(error, RequestFault::UsageFault,
                    std::string(eos::thermalParamName(k)) + " is implied by " + eosShortName(q.eos) +
                        " and cannot be given");
  }
  for (const eos::ThermalPrior& p : q.priors) {
    if (!hasParameter(m, p.parameter) || implied(m, p.parameter))
      return refuse(error, RequestFault::UsageFault,
                    std::string("a prior on ") + eos::thermalParamName(p.parameter) + ", which " + family +
                        " with " + eosShortName(q.eos) + " does not have");
    if (!(p.sigma > 0.0) || !std::isfinite(p.sigma) || !std::isfinite(p.value))
      return refuse(error, RequestFault::UsageFault,
                    std::string("the prior on ") + eos::thermalParamName(p.parameter) + " needs a finite value and a sigma above 0");
  }
  if (!(q.tref > 0.0) || !std::isfinite(q.tref))
    return refuse(error, RequestFault::UsageFault, "the reference temperature must be above 0 K, not " + numberText(q.tref));
  if (q.family == ThermalFamily::Mgd) {
    const int theta = static_cast<int>(ThermalParam::theta0);
    if (!q.fixed[theta] && !q.started[theta])
      return refuse(error, RequestFault::UsageFault,
                    "mgd needs theta0, fixed or started: P-V-T data give it no estimate");
    if (!(q.natoms > 0.0) || !std::isfinite(q.natoms))
      return refuse(error, RequestFault::UsageFault, "mgd needs the number of atoms per formula unit (natoms)");
    if (!q.cm3PerMol && !(q.z > 0.0 && std::isfinite(q.z)))
      return refuse(error, RequestFault::UsageFault,
                    "mgd needs Z, the formula units per cell of cubic-angstrom volumes, or volumes in cm3/mol");
  }
  if (table.cellEdge)
    return refuse(error, RequestFault::UsageFault, "a thermal fit takes volumes, not cell edges (a column named a)");
  if (!table.hasT)
    return refuse(error, RequestFault::NoTemperature, "no temperature column: a thermal fit needs one named T or temperature");
  for (int row : q.excluded) {
    if (row < 0 || static_cast<std::size_t>(row) >= table.rows())
      return refuse(error, RequestFault::ExcludedRowOutOfRange,
                    "no row " + std::to_string(row + 1) + " to exclude: the file has " +
                        std::to_string(table.rows()) + " rows");
  }
  return true;
}

// Refined: the free slots of the order not fixed; expansion alpha0, dKdT
// unless fixed, alpha1, alpha2 when started; mgd gamma0, q unless fixed,
// theta0 when started.
void refinedParameters(const ThermalFitRequest& q, const eos::ThermalModel& m, bool refine[]) {
  for (int i = 0; i < eos::kThermalParamCount; ++i) {
    const auto k = static_cast<ThermalParam>(i);
    refine[i] = false;
    if (!hasParameter(m, k) || implied(m, k) || q.fixed[i]) continue;
    const bool optional = k == ThermalParam::alpha1 || k == ThermalParam::alpha2 || k == ThermalParam::theta0;
    refine[i] = !optional || q.started[i];
  }
}

eos::ThermalWeighting thermalWeighting(eoscore::Weighting w) {
  switch (w) {
    case eoscore::Weighting::SigmaP: return eos::ThermalWeighting::SigmaP;
    case eoscore::Weighting::SigmaV: return eos::ThermalWeighting::SigmaV;
    case eoscore::Weighting::Both: return eos::ThermalWeighting::Both;
    default: return eos::ThermalWeighting::Unit;
  }
}

void fillRecord(const DataTable& table, const detail::FitRows& rows, const ThermalFitRequest& q,
                const eos::ThermalFitResult& r, ThermalFitRecord& rec) {
  rec = ThermalFitRecord{};
  rec.model = r.model;
  for (int i = 0; i < eos::kThermalParamCount; ++i) {
    const auto k = static_cast<ThermalParam>(i);
    ParameterRecord& p = rec.parameters[i];
    p.value = r.model[k];
    p.refined = r.refined[i];
    p.esd = r.refined[i] ? r.esd[i] : kNaN;
    p.implied = implied(r.model, k);
  }
  const std::size_t k = r.names.size();
  for (ThermalParam name : r.names) {
    rec.covariance.names.emplace_back(eos::thermalParamName(name));
    rec.correlation.names.emplace_back(eos::thermalParamName(name));
  }
  for (std::size_t i = 0; i < k; ++i) {
    std::vector<double> c(k, kNaN), s(k, kNaN);
    for (std::size_t j = 0; j < k; ++j) {
      if (r.covariance.size() == k * k) c[j] = r.covariance[i * k + j];
      if (r.correlation.size() == k * k) s[j] = r.correlation[i * k + j];
    }
    rec.covariance.values.push_back(std::move(c));
    rec.correlation.values.push_back(std::move(s));
  }
  rec.rescaled = r.rescaled;
  rec.chi2w = r.chi2w;
  rec.dof = r.dof;
  rec.aic = r.aic;
  rec.aicc = r.aiccDefined ? r.aicc : kNaN;
  rec.bic = r.bic;
  rec.iterations = r.iterations;
  rec.status = r.status;
  if (r.status == eos::MinimiserStatus::WeightFailed && r.weightFailure.observation >= 0)
    rec.failedRow = rows.index[static_cast<std::size_t>(r.weightFailure.observation)] + 1;
  std::size_t fitted = 0;
  for (std::size_t i = 0; i < table.rows(); ++i) {
    ThermalPointRecord p;
    p.row = static_cast<int>(i) + 1;
    p.P = table.P[i];
    p.V = table.V[i];
    p.T = table.T[i];
    p.sigP = table.hasSigP ? table.sigP[i] : kNaN;
    p.sigV = table.hasSigV ? table.sigV[i] : kNaN;
    p.sigT = table.hasSigT ? table.sigT[i] : kNaN;
    p.excluded = rows.excluded[i] != 0;
    if (!p.excluded && fitted < r.Pcalc.size()) {
      p.Pcalc = r.Pcalc[fitted];
      p.residual = r.residual[fitted];
      p.weight = r.weight[fitted];
      p.normalisedResidual = r.normalisedResidual[fitted];
      ++fitted;
    } else {
      if (!p.excluded) ++fitted;
      p.Pcalc = eos::pressure(r.model, p.V, p.T);
      p.residual = p.P - p.Pcalc;
      p.weight = kNaN;
      p.normalisedResidual = kNaN;
    }
    rec.points.push_back(p);
  }
  (void)q;
}

}  // namespace

std::vector<eos::ThermalParam> ThermalFitRecord::covarianceNames() const {
  std::vector<eos::ThermalParam> out;
  for (const std::string& n : covariance.names) {
    eos::ThermalParam k;
    if (parseThermalParam(n, k)) out.push_back(k);
  }
  return out;
}

std::vector<double> ThermalFitRecord::covarianceValues() const {
  std::vector<double> out;
  for (const auto& row : covariance.values) out.insert(out.end(), row.begin(), row.end());
  return out;
}

bool hasParameter(const eos::ThermalModel& m, ThermalParam k) {
  if (k == ThermalParam::Kpp && m.iso.type == eos::EosType::Murnaghan) return false;
  const std::optional<ThermalFamily> f = eos::familyOf(k);
  return !f || *f == m.family;
}

bool parseThermalParam(std::string_view name, ThermalParam& k) {
  bool edge = false;
  const int slot = parameterSlot(name, edge);
  if (slot >= 0) {
    if (edge) return false;
    k = static_cast<ThermalParam>(slot);
    return true;
  }
  const std::string n = lowered(name);
  for (int i = eos::kParamCount; i < eos::kThermalParamCount; ++i) {
    if (n == lowered(eos::thermalParamName(static_cast<ThermalParam>(i)))) {
      k = static_cast<ThermalParam>(i);
      return true;
    }
  }
  return false;
}

bool parseThermalFamily(std::string_view name, ThermalFamily& family) {
  const std::string n = lowered(name);
  if (n == "expansion") family = ThermalFamily::Expansion;
  else if (n == "mgd") family = ThermalFamily::Mgd;
  else return false;
  return true;
}

const char* thermalFamilyName(ThermalFamily family) { return family == ThermalFamily::Mgd ? "mgd" : "expansion"; }

const char* thermalWeightingName(eos::ThermalWeighting w) {
  switch (w) {
    case eos::ThermalWeighting::SigmaP: return "p";
    case eos::ThermalWeighting::SigmaV: return "v";
    case eos::ThermalWeighting::Both: return "both";
    case eos::ThermalWeighting::Unit: break;
  }
  return "unit";
}

std::string temperatureRange(const DataTable& table, const std::vector<int>& excluded) {
  if (!table.hasT) return {};
  double low = std::numeric_limits<double>::infinity(), high = -std::numeric_limits<double>::infinity();
  for (std::size_t i = 0; i < table.T.size(); ++i) {
    if (std::find(excluded.begin(), excluded.end(), static_cast<int>(i)) != excluded.end()) continue;
    low = std::min(low, table.T[i]);
    high = std::max(high, table.T[i]);
  }
  if (!(high > low)) return {};
  return "the temperatures range from " + numberText(low) + " to " + numberText(high) + " K";
}

bool fitThermalTable(const DataTable& table, const ThermalFitRequest& q, ThermalFitRecord& record,
                     RequestError& error) {
  error = RequestError{};
  eos::ThermalModel given = requestedModel(q);
  if (!checkThermalRequest(table, q, given, error)) return false;
  const detail::FitRows rows = detail::fitRows(table, q.excluded, false);
  detail::WeightChoice choice;
  if (!detail::chooseWeighting(table, rows, q.weights, false, choice, error)) return false;
  bool known[eos::kThermalParamCount] = {};
  eos::ThermalFitOptions options;
  refinedParameters(q, given, options.refine);
  options.weighting = thermalWeighting(choice.weighting);
  options.priors = q.priors;
  options.maxIterations = q.maxIterations;
  int refined = 0;
  for (int i = 0; i < eos::kThermalParamCount; ++i) {
    refined += options.refine[i] ? 1 : 0;
    known[i] = q.fixed[i] || q.started[i];
    if (known[i]) given[static_cast<ThermalParam>(i)] = q.fixed[i] ? q.fixValue[i] : q.startValue[i];
  }
  const int n = static_cast<int>(rows.P.size());
  if (n <= refined) {
    std::string message = std::to_string(refined) + " refined parameters need at least " + std::to_string(refined + 1) +
                          " data rows; " + std::to_string(n) + (n == 1 ? " is" : " are") + " fitted";
    if (rows.excludedCount > 0) message += " (" + std::to_string(rows.excludedCount) + " excluded)";
    return refuse(error, RequestFault::TooFewPoints, message);
  }
  std::vector<double> T, sigT;
  for (int i : rows.index) {
    T.push_back(table.T[static_cast<std::size_t>(i)]);
    sigT.push_back(table.sigT[static_cast<std::size_t>(i)]);
  }
  const eos::ThermalData data{rows.P, rows.V, T, rows.sigP, rows.sigV, sigT};
  int startSteps = 0;
  const std::optional<eos::ThermalModel> start =
      eos::thermalStartingModel(given, data, known, options.refine, &startSteps,
                                options.weighting != eos::ThermalWeighting::Unit);
  if (!start)
    return refuse(error, RequestFault::NoStartingModel,
                  "the data give no starting model (they need four points of distinct pressures): give start values");
  const eos::ThermalFitResult result = eos::fitThermal(*start, data, options);
  fillRecord(table, rows, q, result, record);
  record.iterations += startSteps;
  record.weighting = options.weighting;
  record.note = choice.note;
  return true;
}

}  // namespace eosdata

// The record of a fit: the engine's result in the terms results give it
// (cell edges for a linear model's first parameter), and every table row with
// what the fit made of it.
#include <cmath>
#include <limits>

#include <algorithm>

#include <eoscore/uncertainty.h>

#include "fit_rows.h"

namespace eosdata::detail {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

double slotOf(const eoscore::EosModel& m, int k) {
  const double v[4] = {m.Vo, m.Ko, m.Kp, m.Kpp};
  return v[k];
}

// d(ao)/d(Vo) for ao = cbrt(Vo): the factor that takes Vo's row and column
// of the covariance into cell-edge terms.
double edgeFactor(double ao) { return 1.0 / (3.0 * ao * ao); }

int consoleType(eos::EosType t) {
  switch (t) {
    case eos::EosType::Murnaghan: return eoscore::kMurnaghan;
    case eos::EosType::Vinet: return eoscore::kVinet;
    case eos::EosType::NaturalStrain: return eoscore::kNaturalStrain;
    default: return eoscore::kBirchMurnaghan;
  }
}

eoscore::EosModel modelOf(const eos::Isotherm& m) {
  return {consoleType(m.type), m.order, m.linear ? 1 : 0, m.p.Vo, m.p.Ko, m.p.Kp, m.p.Kpp};
}

// The covariance of the refined slots, packed in slot order, and their
// correlation, from the engine's (whose parameters, for one set, are the
// refined slots in slot order).
void matricesOf(const eos::IsothermFitResult& r, eoscore::ParameterCovariance& c, double (&corr)[4][4]) {
  c = eoscore::ParameterCovariance{};
  const auto& fit = r.fit;
  const std::size_t k = r.parameterLabels.size();
  for (std::size_t a = 0; a < k && a < 4; ++a) {
    c.slots[a] = static_cast<int>(r.parameterLabels[a].parameter);
    for (std::size_t b = 0; b < k && b < 4; ++b) {
      c.matrix[a][b] = a * k + b < fit.covariance.size() ? fit.covariance[a * k + b] : kNaN;
      corr[a][b] = a * k + b < fit.correlation.size() ? fit.correlation[a * k + b] : kNaN;
    }
  }
  c.count = static_cast<int>(std::min<std::size_t>(k, 4));
}

eoscore::WeightFailure weightFailureOf(eos::IsothermWeightFailure w) {
  switch (w) {
    case eos::IsothermWeightFailure::SigmaOfPressure: return eoscore::WeightFailure::SigmaOfPressure;
    case eos::IsothermWeightFailure::SigmaOfVolume: return eoscore::WeightFailure::SigmaOfVolume;
    case eos::IsothermWeightFailure::CombinedSigma: return eoscore::WeightFailure::CombinedSigma;
    default: return eoscore::WeightFailure::None;
  }
}

void parametersOf(const FitRequest& q, const eos::IsothermFitResult& r, FitRecord& rec) {
  const bool linear = rec.model.linear == 1;
  rec.parameterCount = parameterCount(rec.model.type);
  const eos::Parameters esd = r.esd.empty() ? eos::Parameters{kNaN, kNaN, kNaN, kNaN} : r.esd.front();
  for (int k = 0; k < rec.parameterCount; ++k) {
    ParameterRecord& p = rec.parameters[k];
    p.refined = r.refined.test(eos::kAllParams[k]);
    p.implied = parameterImplied(q.eos, k);
    p.value = slotOf(rec.model, k);
    p.esd = p.refined   ? esd[eos::kAllParams[k]]
            : p.implied ? eoscore::parameterSigma(rec.model, rec.volumeCovariance, k)
                        : kNaN;
  }
  rec.volumeEsd = rec.parameters[0].esd;
  if (linear) {
    const double ao = std::cbrt(rec.model.Vo);
    rec.parameters[0].value = ao;
    rec.parameters[0].esd = rec.volumeEsd * edgeFactor(ao);
  }
}

NamedMatrix namedMatrix(const eoscore::ParameterCovariance& c, const double (&m)[4][4], bool linear) {
  NamedMatrix out;
  for (int i = 0; i < c.count; ++i) {
    out.names.emplace_back(parameterName(c.slots[i], linear));
    out.values.emplace_back(m[i], m[i] + c.count);
  }
  return out;
}

// The covariance with ao in place of Vo: Vo's row and column scaled by
// d(ao)/d(Vo). The correlation is the same in both terms.
NamedMatrix edgeCovariance(const eoscore::ParameterCovariance& c, double ao) {
  NamedMatrix out = namedMatrix(c, c.matrix, true);
  const double d = edgeFactor(ao);
  for (int i = 0; i < c.count; ++i) {
    for (int k = 0; k < c.count; ++k) {
      double& v = out.values[static_cast<std::size_t>(i)][static_cast<std::size_t>(k)];
      if (c.slots[i] == 0) v *= d;
      if (c.slots[k] == 0) v *= d;
    }
  }
  return out;
}

void pointsOf(const DataTable& t, const FitRows& rows, const eos::MinimiserResult& r, FitRecord& rec) {
  const bool fromEngine = r.model.size() == rows.P.size() && r.weight.size() == rows.P.size();
  rec.points.resize(t.rows());
  std::size_t j = 0;
  for (std::size_t i = 0; i < t.rows(); ++i) {
    PointRecord& p = rec.points[i];
    p.row = static_cast<int>(i) + 1;
    p.P = t.P[i];
    p.V = t.V[i];
    p.sigP = t.hasSigP ? t.sigP[i] : kNaN;
    p.sigV = t.hasSigV ? t.sigV[i] : kNaN;
    p.excluded = rows.excluded[i] != 0;
    if (!p.excluded && fromEngine) {
      p.Pcalc = r.model[j];
      p.residual = r.residual[j];
      p.weight = r.weight[j];
    } else {
      p.Pcalc = eoscore::pressureAtVolume(rec.model, rows.volume[i]);
      p.residual = p.P - p.Pcalc;
      p.weight = kNaN;
    }
    if (!p.excluded) ++j;
    p.f = p.sigf = p.F = p.sigF = kNaN;
  }
}

}  // namespace

FitRecord fitRecord(const DataTable& table, const FitRows& rows, const FitRequest& q, eoscore::Weighting weighting,
                    const eos::IsothermFitResult& r) {
  FitRecord rec;
  rec.model = modelOf(r.model);
  const bool linear = rec.model.linear == 1;
  double correlation[4][4] = {};
  matricesOf(r, rec.volumeCovariance, correlation);
  parametersOf(q, r, rec);
  const eoscore::ParameterCovariance& c = rec.volumeCovariance;
  rec.covariance = linear ? edgeCovariance(c, rec.parameters[0].value) : namedMatrix(c, c.matrix, false);
  rec.correlation = namedMatrix(c, correlation, linear);
  const eos::MinimiserResult& f = r.fit;
  rec.weighting = weighting;
  rec.rescaled = f.rescaled;
  rec.chi2w = f.chi2w;
  rec.dof = f.dof;
  rec.aic = f.aic;
  rec.bic = f.bic;
  rec.aicc = f.aicc;
  rec.weightedSum = f.weightedSum;
  rec.priorSum = f.priorSum;
  rec.cycles = f.iterations;
  rec.status = r.status;
  rec.statusDetail = statusDetail(r, linear);
  rec.reciprocalCondition = f.reciprocalCondition;
  rec.weightFailure = weightFailureOf(r.weightFailure);
  rec.failedRow = r.failedPoint >= 0 && static_cast<std::size_t>(r.failedPoint) < rows.index.size()
                      ? rows.index[static_cast<std::size_t>(r.failedPoint)] + 1
                      : 0;
  pointsOf(table, rows, f, rec);
  if (q.strainColumns) fillStrainColumns(rec);
  return rec;
}

}  // namespace eosdata::detail

namespace eosdata {

// The table's sigmas are 0 where the record holds NaN (no such column).
void fillStrainColumns(FitRecord& rec) {
  const bool linear = rec.model.linear == 1;
  const double sigVo = std::isfinite(rec.volumeEsd) ? rec.volumeEsd : 0.0;
  for (PointRecord& p : rec.points) {
    const double sigP = std::isnan(p.sigP) ? 0.0 : p.sigP;
    const double sigV = std::isnan(p.sigV) ? 0.0 : p.sigV;
    const eoscore::StrainPoint s =
        eoscore::strainPoint(rec.model.type, p.P, sigP, detail::volumeLike(p.V, linear),
                             detail::volumeSigmaLike(p.V, sigV, linear), rec.model.Vo, sigVo);
    p.f = s.f;
    p.sigf = s.sigf;
    p.F = s.F;
    p.sigF = s.sigF;
  }
}

}  // namespace eosdata

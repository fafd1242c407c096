// The record of a fit: the engine's result in the terms results give it
// (cell edges for a linear model's first parameter), and every table row with
// what the fit made of it.
#include <cmath>
#include <limits>

#include <eoscore/model_conversion.h>
#include <eoscore/propagation.h>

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

void parametersOf(const FitRequest& q, const eoscore::FitResult& r, FitRecord& rec) {
  const bool linear = rec.model.linear == 1;
  rec.parameterCount = parameterCount(rec.model.type);
  for (int k = 0; k < rec.parameterCount; ++k) {
    ParameterRecord& p = rec.parameters[k];
    p.refined = r.refine[k] == 1;
    p.implied = parameterImplied(q.eos, k);
    p.value = slotOf(rec.model, k);
    p.esd = p.refined   ? r.esd[k]
            : p.implied ? eos::parameterSigma(eoscore::isothermOf(rec.model), eoscore::covarianceOf(r.covariance),
                                              static_cast<eos::Param>(k))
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

void pointsOf(const DataTable& t, const FitRows& rows, const eoscore::FitResult& r, FitRecord& rec) {
  const bool fromEngine = r.Pcalc.size() == rows.P.size() && r.weight.size() == rows.P.size();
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
      p.Pcalc = r.Pcalc[j];
      p.residual = r.residual[j];
      p.weight = r.weight[j];
    } else {
      p.Pcalc = eos::pressure(eoscore::isothermOf(rec.model), rows.volume[i]);
      p.residual = p.P - p.Pcalc;
      p.weight = kNaN;
    }
    if (!p.excluded) ++j;
    p.f = p.sigf = p.F = p.sigF = kNaN;
  }
}

}  // namespace

FitRecord fitRecord(const DataTable& table, const FitRows& rows, const FitRequest& q, eoscore::Weighting weighting,
                    const eoscore::FitResult& r) {
  FitRecord rec;
  // The implied values in double precision (the engine's carry the console's
  // single-precision constants).
  eos::Isotherm model = eoscore::isothermOf(r.model);
  eos::applyImpliedValues(model);
  rec.model = eoscore::consoleModelOf(model);
  parametersOf(q, r, rec);
  const bool linear = rec.model.linear == 1;
  rec.volumeCovariance = r.covariance;
  rec.covariance = linear ? edgeCovariance(r.covariance, rec.parameters[0].value)
                          : namedMatrix(r.covariance, r.covariance.matrix, false);
  rec.correlation = namedMatrix(r.covariance, r.correlation, linear);
  rec.weighting = weighting;
  rec.rescaled = r.rescaled;
  rec.chi2w = r.chi2w;
  rec.dof = r.dof;
  rec.aic = r.aic;
  rec.bic = r.bic;
  rec.cycles = r.cycles;
  rec.status = r.status;
  rec.weightFailure = r.weightFailure;
  rec.failedRow = r.failedPoint >= 0 && static_cast<std::size_t>(r.failedPoint) < rows.index.size()
                      ? rows.index[static_cast<std::size_t>(r.failedPoint)] + 1
                      : 0;
  pointsOf(table, rows, r, rec);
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
    const eos::StrainPoint s =
        eos::strainPoint(eoscore::isothermType(rec.model.type), p.P, sigP, detail::volumeLike(p.V, linear),
                         detail::volumeSigmaLike(p.V, sigV, linear), rec.model.Vo, sigVo);
    p.f = s.f;
    p.sigf = s.sigf;
    p.F = s.F;
    p.sigF = s.sigF;
  }
}

}  // namespace eosdata

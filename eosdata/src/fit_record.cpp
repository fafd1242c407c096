// The names of fit statuses and weighting schemes in results.
#include "eosdata/fit_record.h"

#include <eoscore/model_conversion.h>
#include <eoscore/propagation.h>

#include "eosdata/names.h"

namespace eosdata {

const char* statusName(eoscore::FitStatus status) {
  switch (status) {
    case eoscore::FitStatus::Converged: return "converged";
    case eoscore::FitStatus::CycleLimit: return "cycle limit";
    case eoscore::FitStatus::WeightFailed: return "weight failed";
    case eoscore::FitStatus::ZeroDiagonal:
    case eoscore::FitStatus::NotPositiveDefinite: return "not positive definite";
    case eoscore::FitStatus::InvalidData: return "invalid data";
    case eoscore::FitStatus::Diverged: return "diverged";
    case eoscore::FitStatus::Interrupted: return "interrupted";
  }
  return "?";
}

bool parseStatusName(std::string_view name, eoscore::FitStatus& status) {
  constexpr eoscore::FitStatus all[] = {eoscore::FitStatus::Converged, eoscore::FitStatus::CycleLimit,
                                        eoscore::FitStatus::WeightFailed,
                                        eoscore::FitStatus::NotPositiveDefinite, eoscore::FitStatus::InvalidData,
                                        eoscore::FitStatus::Diverged};
  for (eoscore::FitStatus s : all) {
    if (name == statusName(s)) {
      status = s;
      return true;
    }
  }
  return false;
}

const char* weightingName(eoscore::Weighting weighting) {
  switch (weighting) {
    case eoscore::Weighting::Unit: return "unit";
    case eoscore::Weighting::SigmaP: return "p";
    case eoscore::Weighting::SigmaV: return "v";
    case eoscore::Weighting::Both: return "both";
  }
  return "?";
}

bool parseWeightingName(std::string_view name, eoscore::Weighting& weighting) {
  constexpr eoscore::Weighting all[] = {eoscore::Weighting::Unit, eoscore::Weighting::SigmaP,
                                        eoscore::Weighting::SigmaV, eoscore::Weighting::Both};
  for (eoscore::Weighting w : all) {
    if (name == weightingName(w)) {
      weighting = w;
      return true;
    }
  }
  return false;
}

bool resultEllipse(const FitRecord& record, int slotX, int slotY, double level, std::span<double> x,
                   std::span<double> y) {
  const std::size_t count = record.covariance.names.size();
  if (count > 4 || slotX < 0 || slotX > 3 || slotY < 0 || slotY > 3) return false;
  eos::Covariance c;
  for (std::size_t i = 0; i < count; ++i) {
    bool edge = false;
    const int si = parameterSlot(record.covariance.names[i], edge);
    if (si < 0) return false;
    c.refined.set(static_cast<eos::Param>(si));
    for (std::size_t j = 0; j < count; ++j) {
      const int sj = parameterSlot(record.covariance.names[j], edge);
      if (sj < 0) return false;
      c(static_cast<eos::Param>(si), static_cast<eos::Param>(sj)) = record.covariance.values[i][j];
    }
  }
  eos::Isotherm centre = eoscore::isothermOf(record.model);
  centre.p.Vo = record.parameters[0].value;  // ao in a linear fit
  return eos::confidenceEllipse(centre, c, static_cast<eos::Param>(slotX), static_cast<eos::Param>(slotY), level, x,
                                y);
}

}  // namespace eosdata

// The names of fit statuses and weighting schemes in results.
#include "eosdata/fit_record.h"

#include <eoscore/uncertainty.h>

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
  }
  return "?";
}

bool parseStatusName(std::string_view name, eoscore::FitStatus& status) {
  constexpr eoscore::FitStatus all[] = {eoscore::FitStatus::Converged, eoscore::FitStatus::CycleLimit,
                                        eoscore::FitStatus::WeightFailed,
                                        eoscore::FitStatus::NotPositiveDefinite, eoscore::FitStatus::InvalidData};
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
  eoscore::ParameterCovariance c;
  c.count = static_cast<int>(record.covariance.names.size());
  if (c.count > 4) return false;
  for (int i = 0; i < c.count; ++i) {
    bool edge = false;
    c.slots[i] = parameterSlot(record.covariance.names[i], edge);
    for (int j = 0; j < c.count; ++j) c.matrix[i][j] = record.covariance.values[i][j];
  }
  eoscore::EosModel centre = record.model;
  centre.Vo = record.parameters[0].value;  // ao in a linear fit
  return eoscore::confidenceEllipse(centre, c, slotX, slotY, level, x, y);
}

}  // namespace eosdata

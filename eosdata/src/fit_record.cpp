// The names of fit statuses and weighting schemes in results.
#include "eosdata/fit_record.h"

namespace eosdata {

const char* statusName(eos::MinimiserStatus status) { return eos::statusName(status); }

bool parseStatusName(std::string_view name, eos::MinimiserStatus& status) {
  using S = eos::MinimiserStatus;
  constexpr S all[] = {S::Converged, S::NotDetermined, S::Diverged, S::CycleLimit, S::WeightFailed, S::InvalidStart};
  for (S s : all) {
    if (name == eos::statusName(s)) {
      status = s;
      return true;
    }
  }
  if (name == "not positive definite") status = S::NotDetermined;
  else if (name == "invalid data") status = S::InvalidStart;
  else return false;
  return true;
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

}  // namespace eosdata

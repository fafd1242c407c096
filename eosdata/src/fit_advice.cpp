// What a user does about a fit that did not converge: the words of its
// status, naming the parameters at fault.
#include <string>
#include <vector>

#include "eosdata/names.h"
#include "fit_rows.h"

namespace eosdata::detail {
namespace {

std::string nameOf(const eos::IsothermFitResult::Label& l, bool linear) {
  std::string name = parameterName(static_cast<int>(l.parameter), linear);
  if (l.set >= 0) name += " of set " + std::to_string(l.set + 1);
  return name;
}

// "Vo", "Vo and Ko", "Vo, Ko and Kp".
std::string listed(const std::vector<std::string>& names) {
  std::string out;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i > 0) out += i + 1 == names.size() ? " and " : ", ";
    out += names[i];
  }
  return out;
}

std::string notDetermined(const eos::IsothermFitResult& r, bool linear) {
  const auto weak = eos::weakParameters(r);
  std::vector<std::string> names;
  bool vo = false, ko = false, high = false;
  for (const auto& l : weak) {
    names.push_back(nameOf(l, linear));
    vo = vo || l.parameter == eos::Param::Vo;
    ko = ko || l.parameter == eos::Param::Ko;
    high = high || l.parameter == eos::Param::Kp || l.parameter == eos::Param::Kpp;
  }
  if (names.empty()) return "the data cannot tell the refined parameters apart: fix one, or fit a lower order";
  if (names.size() == 1) return names.front() + " cannot be refined from these data: fix it";
  std::string out = listed(names) + (names.size() == 2 ? " cannot both" : " cannot all") +
                    " be refined from these data: fix one";
  if (vo && ko && !high) return out + ", or add data near P = 0";
  if (high) return out + ", fit a lower order, or add data at higher pressures";
  return out;
}

}  // namespace

std::string statusDetail(const eos::IsothermFitResult& r, bool linear) {
  using S = eos::MinimiserStatus;
  switch (r.status) {
    case S::Converged:
    case S::WeightFailed: return {};  // the weight's own sentence names the row
    case S::NotDetermined: return notDetermined(r, linear);
    case S::Diverged:
      return "the fit left the range where the EoS has values (Vo and Ko positive, a pressure at every data "
             "volume): give start values nearer the answer, fix a parameter, or fit a lower order";
    case S::CycleLimit:
      return "no minimum was reached: give start values nearer the answer, or fix a parameter";
    case S::InvalidStart:
      return "the starting model gives no pressure at some data volume: give start values";
  }
  return {};
}

}  // namespace eosdata::detail

// What the page's JavaScript asks for, as json text: the options of a fit
// (named as talvor fit's) turned into eosdata's request, and a model typed
// by hand (named as talvor eval's --eos and --param).
#pragma once

#include <string>
#include <string_view>

#include <eosdata/eval_table.h>
#include <eosdata/fit_table.h>

// Priors, one sigma for every row and comparisons of types, where eosdata
// has them.
#if __has_include(<eosdata/model_comparison.h>)
#define EOS_PAGE_HAS_PRIORS 1
#else
#define EOS_PAGE_HAS_PRIORS 0
#endif

namespace web {

// The options object of eos.fit: {"eos": "bm3", "weights": "auto", "fix":
// {"Vo": 46.5}, "start": {...}, "prior": {"Vo": [46.56, 0.01]}, "exclude":
// [3, 7] (1-based rows), "linear": false, "sigmaP": "2%", "sigmaV": 0.01,
// "file": NAME or null}. Omitted keys take talvor fit's defaults. False
// with a message for the user when the options cannot be a request.
struct FitOptions {
  eosdata::FitRequest request;
  std::string file;  // empty without one
  bool hasFile = false;
};
bool readFitOptions(std::string_view json, FitOptions& options, std::string& error);

// A model typed by hand: {"eos": "bm3", "linear": false, "param": {"Vo":
// 46.56, "Ko": 296, "Kp": 4.2}} (names as talvor eval's --param takes them,
// every parameter the type does not imply given). No covariance. False with
// a message for the user, as for the options of a fit.
bool readTypedModel(std::string_view json, eosdata::EvalModel& model, std::string& error);

}  // namespace web

// How each point bears on a fit: its normalised residual, its leverage and
// its Cook's distance.
#pragma once

#include <eoscore/isotherm_fit.h>

#include "fit_rows.h"

namespace eosdata::detail {

// Fills normalisedResidual, leverage and cooksDistance of every point of
// `record`, the fit `result` of `rows`:
// - the normalised residual r sqrt(w), of excluded rows too, with the weight
//   the scheme gives them at the final model (isotherm_fit.h's rule);
// - the leverage h = w g A^-1 g^T of a fitted row, g the gradient of its
//   Pcalc in the refined parameters and A the normal matrix of the fit
//   (the covariance without its chi2w scale);
// - Cook's distance D = r^2 w h / (k s^2 (1 - h)^2), k the refined
//   parameters and s^2 = WSS / (N - k).
// NaN where a value does not exist (no covariance, excluded rows' leverage).
void addPointDiagnostics(FitRecord& record, const FitRows& rows, const eos::IsothermFitResult& result,
                         eos::Weighting weighting);

}  // namespace eosdata::detail

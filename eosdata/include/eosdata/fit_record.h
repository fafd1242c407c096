// A fit of a data table as it is reported, written as json and read back:
// the model, each parameter with its ESD, the covariance and correlation of
// the refined parameters, the statistics and every data row with its
// calculated pressure, residual, weight, strain and normalised pressure.
#pragma once

#include <span>
#include <string>
#include <vector>

#include <eoscore/eoscore.h>
#include <eoscore/fit.h>

namespace eosdata {

// One parameter in the terms results give it: slot 0 of a linear model is
// the cell edge ao, with its ESD as a cell edge.
struct ParameterRecord {
  double value = 0.0;
  double esd = 0.0;  // NaN where none: fixed parameters, fits whose first cycle failed
  bool refined = false;
  bool implied = false;  // follows from the others (slots beyond the order, Kp of order 2)
};

// A matrix over the refined parameters, in slot order, with their names.
struct NamedMatrix {
  std::vector<std::string> names;
  std::vector<std::vector<double>> values;  // names.size() rows of names.size()
};

// One data row and what the fit made of it. NaN stands for a value that does
// not exist (json null).
struct PointRecord {
  int row = 0;  // 1-based data row of the file
  double P = 0.0;
  double V = 0.0;     // the cell edge in linear fits, as in the file
  double sigP = 0.0;  // NaN when the file has no such column
  double sigV = 0.0;  // of the cell edge in linear fits; NaN without the column
  double Pcalc = 0.0;     // excluded rows: from the final model
  double residual = 0.0;  // P - Pcalc
  double weight = 0.0;    // NaN for excluded rows
  double f = 0.0, sigf = 0.0, F = 0.0, sigF = 0.0;  // NaN for Murnaghan
  bool excluded = false;
};

struct FitRecord {
  // The final model, implied values applied; Vo volume-like also for linear
  // models (the cube of ao), as eoscore works.
  eoscore::EosModel model{eoscore::kBirchMurnaghan, 3, 0, 0.0, 0.0, 0.0, 0.0};
  int parameterCount = 4;          // 3 for Murnaghan: Vo, Ko, Kp
  ParameterRecord parameters[4];   // Vo (ao), Ko, Kp, Kpp, in result terms
  NamedMatrix covariance;          // in result terms: cell-edge terms for ao
  NamedMatrix correlation;         // as fractions
  // Volume terms, which eoscore's uncertainty functions take: the ESD of Vo
  // and the variance-covariance of the refined parameters with Vo a volume.
  // The same as the result terms for a volume model.
  double volumeEsd = 0.0;
  eoscore::ParameterCovariance volumeCovariance;

  eoscore::Weighting weighting = eoscore::Weighting::Unit;
  bool rescaled = false;
  double chi2w = 0.0;
  int dof = 0;
  double aic = 0.0, bic = 0.0;
  int cycles = 0;
  eoscore::FitStatus status = eoscore::FitStatus::Converged;
  eoscore::WeightFailure weightFailure = eoscore::WeightFailure::None;
  int failedRow = 0;  // 1-based data row whose weight failed, else 0

  std::vector<PointRecord> points;  // every data row, excluded ones included

  std::string file;                          // the data file, when the fit came from one
  std::vector<std::string> ignoredColumns;   // columns of the file not read
  std::string note;  // why the weighting is not the one asked for, naming the rows; or empty
};

// "converged", "cycle limit", "weight failed", "not positive definite" (also
// for a normal matrix with a zero on its diagonal), "invalid data".
const char* statusName(eoscore::FitStatus status);
bool parseStatusName(std::string_view name, eoscore::FitStatus& status);

// "unit", "p", "v", "both"; and back.
const char* weightingName(eoscore::Weighting weighting);
bool parseWeightingName(std::string_view name, eoscore::Weighting& weighting);

// The joint confidence ellipse at `level` of two refined slots of a fit, in
// the terms of its result (ao for a linear fit): eoscore's
// confidenceEllipse over the covariance as reported, centred on the
// reported values. False (x, y untouched) where that one is.
bool resultEllipse(const FitRecord& record, int slotX, int slotY, double level, std::span<double> x,
                   std::span<double> y);

}  // namespace eosdata

// A data file read and fitted, or the record of why it was not.
#include "eosdata/fit_file.h"

#include <new>

#include <limits>

#include "eosdata/data_table.h"

namespace eosdata {

const char* unfittedStatus(RequestFault fault) {
  switch (fault) {
    case RequestFault::NoStartingModel: return kNoStart;
    case RequestFault::TooFewPoints: return kTooFewRows;
    case RequestFault::SigmaMissing: return kSigmaMissing;
    default: return kBadRequest;
  }
}

FitRecord unfittedRecord(const std::string& file, EosKind eos, bool linear, const std::string& status,
                         const std::string& message) {
  constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  FitRecord r;
  r.model = eoscore::EosModel{eos.type, eos.order, linear ? 1 : 0, kNaN, kNaN, kNaN, kNaN};
  r.parameterCount = parameterCount(eos.type);
  for (ParameterRecord& p : r.parameters) p = ParameterRecord{kNaN, kNaN, false, false};
  for (int k = 0; k < r.parameterCount; ++k) r.parameters[k].implied = parameterImplied(eos, k);
  r.volumeEsd = r.chi2w = r.aic = r.aicc = r.bic = r.weightedSum = r.priorSum = r.reciprocalCondition = kNaN;
  r.dof = r.cycles = 0;
  r.file = file;
  r.unfitted = status;
  r.message = message;
  return r;
}

FileFit fitDataFile(const std::string& path, const FitRequest& given, const PrepareTable& prepare) {
  FileFit out;
  DataTable table;
  ReadError readError;
  FitRequest request = given;
  const bool linear = request.linear || request.cellEdgeValues;
  if (!readDataFile(path, table, readError)) {
    out.record = unfittedRecord(path, request.eos, linear, kUnreadable, readError.message);
    return out;
  }
  out.read = true;
  if (prepare) {
    const Preparation p = prepare(table, request);
    if (!p.message.empty()) {
      out.fault = p.fault;
      out.record = unfittedRecord(path, request.eos, linear || table.cellEdge,
                                  p.fault == RequestFault::None ? kUnreadable : unfittedStatus(p.fault), p.message);
      return out;
    }
  }
  RequestError requestError;
  bool fitted = false;
  try {
    fitted = fitTable(table, request, out.record, requestError);
  } catch (const std::bad_alloc&) {
    out.record = unfittedRecord(path, request.eos, linear || table.cellEdge, kUnreadable,
                                path + ": not enough memory to fit " + std::to_string(table.rows()) + " rows");
    return out;
  }
  if (!fitted) {
    out.fault = requestError.fault;
    out.record = unfittedRecord(path, request.eos, linear || table.cellEdge, unfittedStatus(requestError.fault),
                                path + ": " + requestError.message);
    out.record.ignoredColumns = table.ignoredColumns;
    return out;
  }
  out.record.file = path;
  out.record.ignoredColumns = table.ignoredColumns;
  out.record.pressureUnit = table.pressureUnit;
  out.record.volumeUnit = table.volumeUnit;
  out.remarks = readingRemarks(out.record);
  return out;
}

}  // namespace eosdata

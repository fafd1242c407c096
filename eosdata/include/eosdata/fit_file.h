// A named data file of a batch of fits, read and fitted, and its record
// whatever became of it: a file that cannot be read or fitted keeps its
// place, with its status and the message that says why.
#pragma once

#include <functional>
#include <string>

#include "eosdata/fit_record.h"
#include "eosdata/fit_table.h"

namespace eosdata {

// The status words of a file without a fit.
inline constexpr const char* kUnreadable = "unreadable";       // the file cannot be read as data
inline constexpr const char* kNoStart = "no start";            // the data give no starting model
inline constexpr const char* kTooFewRows = "too few rows";     // fewer rows than the refined parameters need
inline constexpr const char* kSigmaMissing = "sigma missing";  // the weighting needs a sigma the file lacks
inline constexpr const char* kBadRequest = "bad request";      // an implied parameter, a row that is not there

struct FileFit {
  // record.file is the path as named; record.unfitted and record.message
  // are set when there is no fit.
  FitRecord record;
  bool read = false;                        // the file could be read
  RequestFault fault = RequestFault::None;  // why a file that was read has no fit
  std::vector<std::string> remarks;         // readingRemarks of a fitted record
};

// What a caller does between reading a file and fitting it (pressures taken
// from a standard's column, the rows of an --exclude expanded against the
// table): it may change both, and returns the message (with the fault it
// counts as) of a file that cannot be fitted, or an empty message.
struct Preparation {
  std::string message;
  RequestFault fault = RequestFault::None;  // None: a fault of the data
};
using PrepareTable = std::function<Preparation(DataTable&, FitRequest&)>;

// Reads `path` and fits `request` to it (readDataFile, `prepare` where
// given, fitTable); the record's file and ignored columns filled in. A file
// too large for the memory is a file without a fit ("not enough memory to
// fit N rows"), never an exception.
FileFit fitDataFile(const std::string& path, const FitRequest& request, const PrepareTable& prepare = {});

// The record of a file without a fit: its file, the EoS asked for, status
// and message; every value NaN, no points.
FitRecord unfittedRecord(const std::string& file, EosKind eos, bool linear, const std::string& status,
                         const std::string& message);

// The status word of a request's fault.
const char* unfittedStatus(RequestFault fault);

}  // namespace eosdata

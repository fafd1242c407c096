// Fit results in files: the json of talvor fit, written whole or not at all.
#pragma once

#include <string>

#include "eosdata/fit_record.h"

namespace eoscore_python {

// Writes the json of `record` to `path` through a temporary file beside it,
// renamed at the end, so that the file is either written whole or left as it
// was. OSError when it cannot be written.
void saveFit(const eosdata::FitRecord& record, const std::string& path);

// Reads a fit written by talvor fit or saveFit. FileNotFoundError, OSError or
// ValueError (the json is not such a fit) when it cannot.
eosdata::FitRecord loadFit(const std::string& path);

}  // namespace eoscore_python

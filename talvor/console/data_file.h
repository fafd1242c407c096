// Reading the observations of a data file: one line per observation in four
// ten-column fields (P, V or cell edge, sigma of P, sigma of V or of the edge).
#pragma once

#include <iosfwd>

#include "workspace.h"

namespace talvor {

// EndlessLine: a line longer than layout::kLongestReadLine (/dev/zero), at
// badLine; ReadFailed: a read error.
enum class DataFileStatus { Read, TooManyLines, UnreadableLine, EndlessLine, ReadFailed };

struct DataFileContents {
  DataFileStatus status = DataFileStatus::Read;
  int count = 0;         // lines read
  int badLine = 0;       // number of the unreadable line
  char sigmaKind = 'N';  // 'N', or 'P'/'B' as set by the last line with a sigma
  double rows[kMaxData][4] = {};
};

// Reads every line of the stream; stops at the first unreadable line or at a
// line beyond kMaxData.
void readDataFile(std::istream& in, DataFileContents& contents);

}  // namespace talvor

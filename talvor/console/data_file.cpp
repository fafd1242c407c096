// Reading the observations of a data file.
#include "data_file.h"

#include <string>

#include <layout/layout.h>

namespace talvor {
namespace {

// A sigma counts as present above 1.0E-5 held in single precision.
constexpr double kSigmaPresent = 9.999999747378752e-06;

}  // namespace

void readDataFile(std::istream& in, DataFileContents& contents) {
  contents = DataFileContents{};
  std::string line;
  int error = 0;
  for (int i = 0;; ++i) {
    const layout::LineRead got = layout::readLineChecked(in, line, error);
    if (got == layout::LineRead::End) return;
    if (got != layout::LineRead::Line) {
      // A failed read drops the rows already stored and sets count back to 0, whereas the two
      // later exits keep them.
      contents = DataFileContents{};
      contents.status = got == layout::LineRead::TooLong ? DataFileStatus::EndlessLine : DataFileStatus::ReadFailed;
      contents.badLine = i + 1;
      return;
    }
    // Tested only after a line was read, so a file of exactly kMaxData lines still ends as Read;
    // it also keeps the index below within rows.
    if (i == kMaxData) {
      contents.status = DataFileStatus::TooManyLines;
      return;
    }
    double* row = contents.rows[i];
    if (layout::parse(line, "(4F10.3)", {row[0], row[1], row[2], row[3]}) != 0) {
      contents.status = DataFileStatus::UnreadableLine;
      contents.badLine = i + 1;
      return;
    }
    // The order matters: a line with both sigmas ends as 'B'.
    if (row[2] > kSigmaPresent) contents.sigmaKind = 'P';
    if (row[3] > kSigmaPresent) contents.sigmaKind = 'B';
    contents.count = i + 1;
  }
}

}  // namespace talvor

// talvor fit: each file read and fitted on its own with the same options;
// files that cannot be used are reported on standard error and skipped; the
// reports of the others go to standard output or -o, the points to
// --residuals, each file written whole.
#include "fit_command.h"

#include <algorithm>
#include <cstdint>
#include <new>
#include <ostream>
#include <vector>

#include <eosdata/data_table.h>
#include <eosdata/fit_csv.h>
#include <eosdata/fit_json.h>
#include <eosdata/fit_table.h>

#include "output_file.h"
#include "scale_lookup.h"
#include "standard_column.h"
#include "text_report.h"

namespace talvor::batch {
namespace {

constexpr int kDataFault = 1;
constexpr int kUsageFault = 2;
constexpr int kFitFault = 3;

// The table's pressures replaced by those of standard `s` from its volumes
// in column `column` (and their sigmas from the column's sigma, when there is one).
bool pressuresFromStandard(const std::string& file, const eos::PressureStandard& s, const std::string& column,
                           eosdata::DataTable& table, std::ostream& err) {
  eosdata::CellLayout layout;
  eosdata::ReadError readError;
  ColumnPressures p;
  std::string error;
  if (!eosdata::readCellLayout(file, layout, readError)) error = readError.message;
  else pressuresFromColumn(layout, file, s, column, eos::VolumeUnit::A3PerCell, std::nullopt, p, error);
  if (!error.empty()) {
    err << error << "\n";
    return false;
  }
  table.P = p.P;
  if (p.hasSigma) table.sigP = p.sigP;
  table.hasSigP = false;
  for (double sig : table.sigP) table.hasSigP = table.hasSigP || sig > 0.0;
  err << file << ": P from the " << s.id << " volumes of column " << column
      << (p.hasSigma ? ", sigP from column " + p.sigmaColumn : std::string(", sigP as in the file")) << "\n";
  return true;
}

// The rows of --exclude in `table`; a usage error naming the first row
// beyond the table.
bool excludedRows(const std::string& file, const FitArguments& args, const eosdata::DataTable& table,
                  eosdata::FitRequest& request, std::ostream& err) {
  std::uint64_t beyond = 0;
  if (rowsWithin(args.exclude, table.rows(), request.excluded, beyond)) return true;
  err << file << ": no row " << beyond << " to exclude: the file has " << table.rows() << " rows\n";
  return false;
}

// fitTable (`fitted` its answer), or the message that the memory ran out
// (false then).
bool fittedWithin(const std::string& file, const eosdata::DataTable& table, const eosdata::FitRequest& request,
                  eosdata::FitRecord& record, eosdata::RequestError& requestError, bool& fitted, std::ostream& err) {
  try {
    fitted = eosdata::fitTable(table, request, record, requestError);
    return true;
  } catch (const std::bad_alloc&) {
    record = eosdata::FitRecord{};
    err << file << ": not enough memory to fit " << table.rows() << " rows\n";
    return false;
  }
}

// Reads and fits one file; the exit status it gives. Messages name the file.
int fitFile(const std::string& file, const FitArguments& args, const eos::PressureStandard* standard,
            std::vector<eosdata::FitRecord>& records, std::ostream& err) {
  eosdata::DataTable table;
  eosdata::ReadError readError;
  if (!eosdata::readDataFile(file, table, readError)) {
    err << readError.message << "\n";
    return kDataFault;
  }
  if (standard != nullptr && !pressuresFromStandard(file, *standard, args.standardColumn, table, err))
    return kDataFault;
  eosdata::FitRequest request = args.request;
  if (!excludedRows(file, args, table, request, err)) return kUsageFault;
  eosdata::FitRecord record;
  eosdata::RequestError requestError;
  bool fitted = false;
  if (!fittedWithin(file, table, request, record, requestError, fitted, err)) return kDataFault;
  if (!fitted) {
    err << file << ": " << requestError.message << "\n";
    return requestError.fault == eosdata::RequestFault::ImpliedParameter ? kUsageFault : kDataFault;
  }
  record.file = file;
  record.ignoredColumns = table.ignoredColumns;
  if (!record.note.empty()) err << file << ": " << record.note << "\n";
  const bool converged = record.status == eoscore::FitStatus::Converged;
  if (!converged) err << file << ": " << statusSentence(record) << "\n";
  records.push_back(std::move(record));
  return converged ? 0 : kFitFault;
}

std::string formatted(const std::vector<eosdata::FitRecord>& records, OutputFormat format) {
  switch (format) {
    case OutputFormat::Json:
      return records.size() == 1 ? eosdata::fitJson(records.front()) : eosdata::fitJsonArray(records);
    case OutputFormat::Csv:
      return eosdata::fitSummaryCsv(records);
    case OutputFormat::Text:
      break;
  }
  std::string out;
  for (std::size_t i = 0; i < records.size(); ++i) {
    if (i > 0) out += "\n";
    appendTextReport(out, records[i]);
  }
  return out;
}

bool written(const std::string& path, const std::string& text, std::ostream& out, std::ostream& err) {
  std::string why;
  if (writeWhole(path, text, out, why)) return true;
  err << "talvor fit: cannot write " << path << ": " << why << "\n";
  return false;
}

// A usage error when an output would replace an input, or -o the residuals.
bool outputsAllowed(const FitArguments& args, std::ostream& err) {
  std::string message = outputOverInput("-o", args.output, args.files, "input file");
  if (message.empty()) message = outputOverInput("--residuals", args.residuals, args.files, "input file");
  if (message.empty()) message = outputOverInput("--residuals", args.residuals, {args.output}, "file of -o");
  if (message.empty()) return true;
  err << "talvor fit: " << message << "\n";
  return false;
}

}  // namespace

int runFitCommand(const FitArguments& args, std::ostream& out, std::ostream& err) {
  if (!outputsAllowed(args, err)) return kUsageFault;
  std::vector<eosdata::FitRecord> records;
  eosdata::StandardsTable scales;
  const eos::PressureStandard* standard = nullptr;
  if (!args.pressureFrom.empty()) {
    if (!loadScales(args.standardsFile, scales, err)) return kDataFault;
    standard = eosdata::findStandard(scales, args.pressureFrom);
    if (standard == nullptr) {
      err << "talvor fit: --pressure-from: " << unknownScaleMessage(scales, "standard", args.pressureFrom) << "\n";
      return kUsageFault;
    }
  }
  int status = 0;
  for (const std::string& file : args.files) status = std::max(status, fitFile(file, args, standard, records, err));
  if (records.empty()) return status;
  try {
    // One FILE gives one json object; several, an array (also when some of
    // them could not be fitted).
    const std::string text = args.format == OutputFormat::Json && args.files.size() > 1
                                 ? eosdata::fitJsonArray(records)
                                 : formatted(records, args.format);
    if (!written(args.output.empty() ? "-" : args.output, text, out, err)) status = std::max(status, kDataFault);
    if (!args.residuals.empty() &&
        !written(args.residuals, eosdata::residualsCsv(records, args.files.size() > 1), out, err))
      status = std::max(status, kDataFault);
  } catch (const std::bad_alloc&) {
    std::size_t rows = 0;
    for (const eosdata::FitRecord& r : records) rows += r.points.size();
    records.clear();
    err << "talvor fit: not enough memory to write the results of " << rows << " rows\n";
    return std::max(status, kDataFault);
  }
  return status;
}

}  // namespace talvor::batch

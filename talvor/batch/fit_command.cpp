// talvor fit: each file read and fitted on its own with the same options;
// files that cannot be used are reported on standard error and skipped; the
// reports of the others go to standard output or -o, the points to
// --residuals, each file written whole.
#include "fit_command.h"

#include <algorithm>
#include <ostream>
#include <vector>

#include <eosdata/data_table.h>
#include <eosdata/fit_json.h>
#include <eosdata/fit_table.h>

#include "csv_tables.h"
#include "output_file.h"
#include "text_report.h"

namespace talvor::batch {
namespace {

constexpr int kDataFault = 1;
constexpr int kUsageFault = 2;
constexpr int kFitFault = 3;

// Reads and fits one file; the exit status it gives. Messages name the file.
int fitFile(const std::string& file, const eosdata::FitRequest& request, std::vector<eosdata::FitRecord>& records,
            std::ostream& err) {
  eosdata::DataTable table;
  eosdata::ReadError readError;
  if (!eosdata::readDataFile(file, table, readError)) {
    err << readError.message << "\n";
    return kDataFault;
  }
  eosdata::FitRecord record;
  eosdata::RequestError requestError;
  if (!eosdata::fitTable(table, request, record, requestError)) {
    err << file << ": " << requestError.message << "\n";
    return requestError.fault == eosdata::RequestFault::ImpliedParameter ||
                   requestError.fault == eosdata::RequestFault::PriorNotRefined
               ? kUsageFault
               : kDataFault;
  }
  record.file = file;
  record.ignoredColumns = table.ignoredColumns;
  if (!record.note.empty()) err << file << ": " << record.note << "\n";
  const bool converged = record.status == eos::MinimiserStatus::Converged;
  if (!converged) err << file << ": " << statusSentence(record) << "\n";
  records.push_back(std::move(record));
  return converged ? 0 : kFitFault;
}

std::string formatted(const std::vector<eosdata::FitRecord>& records, OutputFormat format) {
  switch (format) {
    case OutputFormat::Json:
      return records.size() == 1 ? eosdata::fitJson(records.front()) : eosdata::fitJsonArray(records);
    case OutputFormat::Csv:
      return fitSummaryCsv(records);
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


// Each file fitted with each EoS of the list, and the comparison of each
// file's fits.
// One fit of the rows of every file.
int runJointFit(const FitArguments& args, std::ostream& out, std::ostream& err) {
  std::vector<eosdata::DataTable> tables;
  for (const std::string& file : args.files) {
    eosdata::DataTable table;
    eosdata::ReadError readError;
    if (!eosdata::readDataFile(file, table, readError)) {
      err << readError.message << "\n";
      return kDataFault;
    }
    tables.push_back(std::move(table));
  }
  eosdata::FitRecord record;
  eosdata::RequestError requestError;
  if (!eosdata::fitTables(tables, args.request, args.perFile, record, requestError)) {
    err << "talvor fit --joint: " << requestError.message << "\n";
    return requestError.fault == eosdata::RequestFault::ImpliedParameter ||
                   requestError.fault == eosdata::RequestFault::PriorNotRefined
               ? kUsageFault
               : kDataFault;
  }
  record.file = args.files.front();
  record.files = args.files;
  if (!record.note.empty()) err << "talvor fit --joint: " << record.note << "\n";
  const bool converged = record.status == eos::MinimiserStatus::Converged;
  if (!converged) err << "talvor fit --joint: " << statusSentence(record) << "\n";
  std::vector<eosdata::FitRecord> records{record};
  int status = converged ? 0 : kFitFault;
  if (!written(args.output.empty() ? "-" : args.output, formatted(records, args.format), out, err))
    status = std::max(status, kDataFault);
  if (!args.residuals.empty() && !written(args.residuals, residualsCsv(records, true), out, err))
    status = std::max(status, kDataFault);
  return status;
}

int runComparison(const FitArguments& args, std::ostream& out, std::ostream& err) {
  std::vector<std::vector<eosdata::FitRecord>> perFile;
  std::vector<std::vector<eosdata::ComparisonRow>> tables;
  std::vector<std::string> files;
  int status = 0;
  for (const std::string& file : args.files) {
    std::vector<eosdata::FitRecord> fits;
    for (const eosdata::EosKind& kind : args.eosList) {
      eosdata::FitRequest request = args.request;
      request.eos = kind;
      status = std::max(status, fitFile(file, request, fits, err));
    }
    if (fits.empty()) continue;
    tables.push_back(eosdata::compareFits(fits));
    perFile.push_back(std::move(fits));
    files.push_back(file);
  }
  if (perFile.empty()) return status;
  std::string text;
  switch (args.format) {
    case OutputFormat::Json:
      if (perFile.size() == 1) {
        text = eosdata::comparisonJson(perFile.front(), tables.front()) + "\n";
      } else {
        text = "[";
        for (std::size_t i = 0; i < perFile.size(); ++i)
          text += (i == 0 ? "\n  " : ",\n  ") + eosdata::comparisonJson(perFile[i], tables[i], 2);
        text += "\n]\n";
      }
      break;
    case OutputFormat::Csv: text = comparisonCsv(tables, files); break;
    case OutputFormat::Text:
      for (std::size_t i = 0; i < perFile.size(); ++i) {
        if (i > 0) text += "\n";
        appendComparison(text, files[i], tables[i]);
      }
      break;
  }
  if (!written(args.output.empty() ? "-" : args.output, text, out, err)) status = std::max(status, kDataFault);
  std::vector<eosdata::FitRecord> all;
  for (auto& fits : perFile) all.insert(all.end(), fits.begin(), fits.end());
  if (!args.residuals.empty() && !written(args.residuals, residualsCsv(all, true), out, err))
    status = std::max(status, kDataFault);
  return status;
}

}  // namespace

int runFitCommand(const FitArguments& args, std::ostream& out, std::ostream& err) {
  if (args.eosList.size() > 1) return runComparison(args, out, err);
  if (args.joint) return runJointFit(args, out, err);
  std::vector<eosdata::FitRecord> records;
  int status = 0;
  for (const std::string& file : args.files) status = std::max(status, fitFile(file, args.request, records, err));
  if (records.empty()) return status;
  // One FILE gives one json object; several, an array (also when some of
  // them could not be fitted).
  const std::string text = args.format == OutputFormat::Json && args.files.size() > 1
                               ? eosdata::fitJsonArray(records)
                               : formatted(records, args.format);
  if (!written(args.output.empty() ? "-" : args.output, text, out, err)) status = std::max(status, kDataFault);
  if (!args.residuals.empty() &&
      !written(args.residuals, residualsCsv(records, args.files.size() > 1), out, err))
    status = std::max(status, kDataFault);
  return status;
}

}  // namespace talvor::batch

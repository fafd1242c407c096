// talvor fit: each file read and fitted on its own with the same options;
// files that cannot be used are reported on standard error and skipped; the
// reports of the others go to standard output or -o, the points to
// --residuals, each file written whole.
#include "fit_command.h"

#include <algorithm>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include <tbb/global_control.h>
#include <tbb/parallel_for.h>

#include <eosdata/data_table.h>
#include <eosdata/fit_json.h>
#include <eosdata/fit_table.h>
#include <eosdata/pieces.h>

#include "csv_tables.h"
#include "output_file.h"
#include "text_report.h"

namespace talvor::batch {
namespace {

constexpr int kDataFault = 1;
constexpr int kUsageFault = 2;
constexpr int kFitFault = 3;

// What fitting one file gave: its exit status, its messages for standard
// error, and its record when it could be fitted.
struct FileFit {
  int status = 0;
  std::string messages;
  bool fitted = false;
  eosdata::FitRecord record;
};

// Reads and fits one file. Messages name the file.
FileFit fitFile(const std::string& file, const eosdata::FitRequest& request) {
  FileFit out;
  eosdata::DataTable table;
  eosdata::ReadError readError;
  if (!eosdata::readDataFile(file, table, readError)) {
    out.messages = readError.message + "\n";
    out.status = kDataFault;
    return out;
  }
  eosdata::FitRecord& record = out.record;
  eosdata::RequestError requestError;
  if (!eosdata::fitTable(table, request, record, requestError)) {
    out.messages = file + ": " + requestError.message + "\n";
    out.status = requestError.fault == eosdata::RequestFault::ImpliedParameter ||
                         requestError.fault == eosdata::RequestFault::PriorNotRefined
                     ? kUsageFault
                     : kDataFault;
    return out;
  }
  record.file = file;
  record.ignoredColumns = table.ignoredColumns;
  if (!record.note.empty()) out.messages += file + ": " + record.note + "\n";
  const bool converged = record.status == eos::MinimiserStatus::Converged;
  if (!converged) out.messages += file + ": " + statusSentence(record) + "\n";
  out.fitted = true;
  out.status = converged ? 0 : kFitFault;
  return out;
}

// Every file fitted on the thread pool (a large table's own blocks share
// its threads), each file's result in its own slot: the results are those
// of one thread in the order of the files, however the files were shared
// out.
std::vector<FileFit> fitFiles(const std::vector<std::string>& files, const eosdata::FitRequest& request) {
  std::vector<FileFit> fits(files.size());
  // One file on this thread: the pool starts only for several (its threads
  // cost about a millisecond to start, a tenth of a small fit's run).
  if (files.size() == 1) {
    fits[0] = fitFile(files[0], request);
  } else {
    tbb::parallel_for(std::size_t{0}, files.size(), [&](std::size_t i) { fits[i] = fitFile(files[i], request); });
  }
  return fits;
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
  eosdata::appendPieces(
      out, records.size(), [&](std::size_t i, std::string& text) { appendTextReport(text, records[i]); }, "\n");
  return out;
}

bool written(const std::string& path, const std::string& text, std::ostream& out, std::ostream& err) {
  std::string why;
  if (writeWhole(path, text, out, why)) return true;
  err << "talvor fit: cannot write " << path << ": " << why << "\n";
  return false;
}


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

// Each file fitted with each EoS of the list (all of them at once on the
// thread pool, each in its own slot), and the comparison of each file's fits.
int runComparison(const FitArguments& args, std::ostream& out, std::ostream& err) {
  std::vector<std::vector<eosdata::FitRecord>> perFile;
  std::vector<std::vector<eosdata::ComparisonRow>> tables;
  std::vector<std::string> files;
  int status = 0;
  const std::size_t kinds = args.eosList.size();
  std::vector<FileFit> each(args.files.size() * kinds);
  tbb::parallel_for(std::size_t{0}, each.size(), [&](std::size_t i) {
    eosdata::FitRequest request = args.request;
    request.eos = args.eosList[i % kinds];
    each[i] = fitFile(args.files[i / kinds], request);
  });
  for (std::size_t f = 0; f < args.files.size(); ++f) {
    const std::string& file = args.files[f];
    std::vector<eosdata::FitRecord> fits;
    for (std::size_t k = 0; k < kinds; ++k) {
      FileFit& one = each[f * kinds + k];
      err << one.messages;
      status = std::max(status, one.status);
      if (one.fitted) fits.push_back(std::move(one.record));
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
  // --jobs N: at most N threads in all, for every kind of fit.
  std::optional<tbb::global_control> limit;
  if (args.jobs > 0) limit.emplace(tbb::global_control::max_allowed_parallelism, static_cast<std::size_t>(args.jobs));
  if (args.eosList.size() > 1) return runComparison(args, out, err);
  if (args.joint) return runJointFit(args, out, err);
  std::vector<eosdata::FitRecord> records;
  int status = 0;
  // The strain columns (f, F and their sigmas of each point) only where they
  // are printed: in the json and the residuals.
  eosdata::FitRequest request = args.request;
  request.strainColumns = args.format == OutputFormat::Json || !args.residuals.empty();
  for (FileFit& f : fitFiles(args.files, request)) {
    err << f.messages;
    status = std::max(status, f.status);
    if (f.fitted) records.push_back(std::move(f.record));
  }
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

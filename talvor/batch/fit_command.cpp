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
    out.status = requestError.fault == eosdata::RequestFault::ImpliedParameter ? kUsageFault : kDataFault;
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

// Every file fitted, on at most `jobs` threads in all (0: one per core; a
// large table's own blocks share the same threads), each file's result in
// its own slot: the results are those of one thread in the order of the
// files, however the files were shared out.
std::vector<FileFit> fitFiles(const std::vector<std::string>& files, const eosdata::FitRequest& request, int jobs) {
  std::optional<tbb::global_control> limit;
  if (jobs > 0) limit.emplace(tbb::global_control::max_allowed_parallelism, static_cast<std::size_t>(jobs));
  std::vector<FileFit> fits(files.size());
  tbb::parallel_for(std::size_t{0}, files.size(), [&](std::size_t i) { fits[i] = fitFile(files[i], request); });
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

}  // namespace

int runFitCommand(const FitArguments& args, std::ostream& out, std::ostream& err) {
  std::vector<eosdata::FitRecord> records;
  int status = 0;
  // The strain columns (f, F and their sigmas of each point) only where they
  // are printed: in the json and the residuals.
  eosdata::FitRequest request = args.request;
  request.strainColumns = args.format == OutputFormat::Json || !args.residuals.empty();
  for (FileFit& f : fitFiles(args.files, request, args.jobs)) {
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

// talvor fit: each file read and fitted on its own, with the same options
// or those of its manifest row; every named file keeps its place in the
// output, a file that cannot be read or fitted with its status and message
// (also on standard error); the reports go to standard output or -o, the
// points to --residuals, each file written whole.
#include "fit_command.h"

#include <algorithm>
#include <ostream>
#include <vector>

#include <eosdata/fit_file.h>
#include <eosdata/fit_json.h>
#include <eosdata/fit_tables.h>
#include <eosdata/manifest.h>

#include "csv_tables.h"
#include "output_file.h"
#include "text_report.h"

namespace talvor::batch {
namespace {

constexpr int kDataFault = 1;
constexpr int kUsageFault = 2;
constexpr int kFitFault = 3;

// One file and the request it is fitted with.
struct Run {
  std::string file;
  eosdata::FitRequest request;
};

// Fits one file; the exit status it gives. Messages name the file.
int fitFile(const Run& run, std::vector<eosdata::FitRecord>& records, std::ostream& err) {
  eosdata::FileFit fit = eosdata::fitDataFile(run.file, run.request);
  eosdata::FitRecord& record = fit.record;
  int status = 0;
  if (!record.unfitted.empty()) {
    err << record.message << "\n";
    status = fit.fault == eosdata::RequestFault::ImpliedParameter ? kUsageFault : kDataFault;
  } else {
    for (const std::string& remark : fit.remarks) err << run.file << ": " << remark << "\n";
    if (!record.note.empty()) err << run.file << ": " << record.note << "\n";
    if (record.status != eos::MinimiserStatus::Converged) {
      err << run.file << ": " << statusSentence(record) << "\n";
      status = kFitFault;
    }
  }
  records.push_back(std::move(record));
  return status;
}

// A manifest row's cells over the command line's options.
FitOptionTexts rowOptions(const FitOptionTexts& base, const eosdata::ManifestRow& row) {
  FitOptionTexts t = base;
  if (!row.eos.empty()) t.eos = row.eos;
  if (!row.weights.empty()) t.weights = row.weights;
  if (!row.fix.empty()) t.fixes = {row.fix};
  if (!row.start.empty()) t.starts = {row.start};
  if (!row.exclude.empty()) t.exclude = row.exclude;
  if (eosdata::manifestFlag(row.linear) >= 0) t.linear = eosdata::manifestFlag(row.linear) == 1;
  return t;
}

// The runs of the FILEs and of the manifest's rows; false (with a message)
// for a manifest that cannot be read or a row whose cells are not options.
bool runsOf(const FitArguments& args, std::vector<Run>& runs, std::string& error) {
  for (const std::string& file : args.files) runs.push_back({file, args.request});
  if (args.manifest.empty()) return true;
  std::vector<eosdata::ManifestRow> rows;
  eosdata::ReadError readError;
  if (!eosdata::readManifest(args.manifest, rows, readError)) {
    error = readError.message;
    return false;
  }
  for (const eosdata::ManifestRow& row : rows) {
    const std::string at = args.manifest + ":" + std::to_string(row.line) + ": ";
    for (const auto& [name, cell] : {std::pair{"prior", &row.prior}, std::pair{"sigma_p", &row.sigmaP},
                                     std::pair{"sigma_v", &row.sigmaV}}) {
      if (!cell->empty()) {
        error = at + "column " + name + ": this talvor fit does not take " + name + " yet; leave it empty";
        return false;
      }
    }
    Run run{row.file, {}};
    std::string why;
    if (!readFitRequest(rowOptions(args.options, row), run.request, why)) {
      // "--fix: ..." of the command line, as the manifest's column.
      error = at + "column " + why.substr(why.starts_with("--") ? 2 : 0);
      return false;
    }
    runs.push_back(std::move(run));
  }
  return true;
}

std::string formatted(const std::vector<eosdata::FitRecord>& records, const FitArguments& args) {
  switch (args.format) {
    case OutputFormat::Json:
      return records.size() == 1 ? eosdata::fitJson(records.front()) : eosdata::fitJsonArray(records);
    case OutputFormat::Csv:
      return eosdata::summaryCsv(records);
    case OutputFormat::Markdown:
    case OutputFormat::Latex:
      return eosdata::paperTable(
          records, {args.format == OutputFormat::Latex ? eosdata::TableFormat::Latex : eosdata::TableFormat::Markdown,
                    args.esdLevel});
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

}  // namespace

int runFitCommand(const FitArguments& args, std::ostream& out, std::ostream& err) {
  std::vector<Run> runs;
  std::string error;
  if (!runsOf(args, runs, error)) {
    err << error << "\n";
    return kDataFault;
  }
  std::vector<eosdata::FitRecord> records;
  int status = 0;
  bool anyFitted = false;
  for (const Run& run : runs) {
    status = std::max(status, fitFile(run, records, err));
    anyFitted = anyFitted || records.back().unfitted.empty();
  }
  // Where no file could be fitted there is nothing to write (the messages
  // said why), and a file of an earlier run is kept.
  if (!anyFitted) return status;
  // One FILE gives one json object; several, an array.
  const std::string text = args.format == OutputFormat::Json && runs.size() > 1 ? eosdata::fitJsonArray(records)
                                                                                 : formatted(records, args);
  if (!written(args.output.empty() ? "-" : args.output, text, out, err)) status = std::max(status, kDataFault);
  if (!args.residuals.empty() && !written(args.residuals, residualsCsv(records, runs.size() > 1), out, err))
    status = std::max(status, kDataFault);
  return status;
}

}  // namespace talvor::batch

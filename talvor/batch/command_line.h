// talvor's command line: no arguments (the console session), --help,
// --version, or a subcommand with its options, read into plain records.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <eosdata/fit_request.h>

#include "value_lists.h"

namespace talvor::batch {

enum class OutputFormat { Text, Json, Csv };

struct FitArguments {
  std::vector<std::string> files;
  eosdata::FitRequest request;  // its excluded rows are set per file from `exclude`
  std::vector<RowRange> exclude;  // --exclude as typed
  OutputFormat format = OutputFormat::Text;
  std::string output;     // -o FILE; empty: standard output
  std::string residuals;  // --residuals FILE, or empty
  // --pressure-from ID --standard-column NAME: the pressures recomputed from
  // the standard's volumes in column NAME; --standards-file adds standards.
  std::string pressureFrom, standardColumn, standardsFile;
};

struct EvalArguments {
  std::string model;  // --model FIT.json, or empty for --eos and --param
  eosdata::EosKind eos;
  bool linear = false;
  double param[4] = {0.0, 0.0, 0.0, 0.0};  // slot 0 a volume, or a cell edge when cellEdgeValue
  bool cellEdgeValue = false;
  bool atPressure = true;  // --pressure; false for --volume
  std::vector<double> values;
  OutputFormat format = OutputFormat::Csv;
  std::string output;
};

struct CommandLine {
  enum class Kind { Console, Help, Version, Fit, Eval, UsageError };
  Kind kind = Kind::Console;
  std::string_view usage;  // Help: the text to print; UsageError: the usage that follows the message
  std::string error;       // UsageError: one line saying what is wrong, without a line end
  FitArguments fit;
  EvalArguments eval;
};

// argv[0] is the program's name and is not read.
CommandLine parseCommandLine(int argc, const char* const* argv);

}  // namespace talvor::batch

// talvor's command line: no arguments (the console session), --help,
// --version, or a subcommand with its options, read into plain records.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <eosdata/fit_request.h>

namespace talvor::batch {

enum class OutputFormat { Text, Json, Csv };

struct FitArguments {
  std::vector<std::string> files;
  eosdata::FitRequest request;  // request.eos: the first of eosList
  // --eos a,b,c: each fitted and compared (one entry without a list).
  std::vector<eosdata::EosKind> eosList;
  bool joint = false;        // --joint: one fit of the rows of every file
  bool perFile[4] = {false, false, false, false};  // --per-file slots (joint fits)
  OutputFormat format = OutputFormat::Text;
  std::string output;     // -o FILE; empty: standard output
  std::string residuals;  // --residuals FILE, or empty
  int jobs = 0;           // --jobs N: threads in all; 0: one per core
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

// talvor's arguments: CLI11 splits them into options, then each option's
// value is read and checked here, so that every usage error is one line in
// the system's own words.
#include "command_line.h"

#include <CLI/CLI.hpp>

#include "usage.h"
#include "value_lists.h"

namespace talvor::batch {
namespace {

using Kind = CommandLine::Kind;

// Option values as typed, before they are read.
struct TypedFit {
  std::vector<std::string> files, fixes, starts;
  std::string eos = "bm3", weights = "auto", exclude, format = "text", output, residuals;
  std::string pressureFrom, standardColumn, standardsFile;
  bool linear = false, help = false;
};

struct TypedEval {
  std::string model, eos, pressure, volume, format = "csv", output;
  std::vector<std::string> params;
  bool linear = false, help = false;
};

bool usageError(CommandLine& cl, std::string_view usage, std::string message) {
  cl.kind = Kind::UsageError;
  cl.usage = usage;
  cl.error = std::move(message);
  return false;
}

bool readEos(std::string_view text, eosdata::EosKind& kind, std::string& error) {
  if (eosdata::parseEosKind(text, kind)) return true;
  error = "--eos: unknown EoS type '" + std::string(text) + "' (" + eosdata::eosNameList() + ")";
  return false;
}

bool readFormat(std::string_view text, OutputFormat& format, std::string& error) {
  if (text == "text") format = OutputFormat::Text;
  else if (text == "json") format = OutputFormat::Json;
  else if (text == "csv") format = OutputFormat::Csv;
  else {
    error = "--format: unknown format '" + std::string(text) + "' (text, json, csv)";
    return false;
  }
  return true;
}

bool readWeights(std::string_view text, eosdata::WeightRequest& w, std::string& error) {
  if (eosdata::parseWeightRequest(text, w)) return true;
  error = "--weights: unknown scheme '" + std::string(text) + "' (" + eosdata::kWeightNames + ")";
  return false;
}

// The message of a parameter rule broken in `option`.
std::string parameterError(std::string_view option, const eosdata::ParameterProblem& p, eosdata::EosKind kind) {
  return std::string(option) + ": " + eosdata::parameterProblemText(p, kind, "--fix");
}

// Reads the NAME=VALUE lists of one option into `given`.
bool readParameters(std::string_view option, const std::vector<std::string>& typed, eosdata::EosKind kind,
                    eosdata::GivenParameters& given, std::string& error) {
  for (const std::string& text : typed) {
    std::vector<Assignment> list;
    if (!parseAssignments(text, list, error)) {
      error = std::string(option) + ": " + error;
      return false;
    }
    for (const Assignment& a : list) {
      if (const eosdata::ParameterProblem p = eosdata::addParameter(kind, a.name, a.value, given)) {
        error = parameterError(option, p, kind);
        return false;
      }
    }
  }
  return true;
}

bool readFitOptions(const TypedFit& t, FitArguments& f, std::string& error) {
  eosdata::FitRequest& r = f.request;
  if (!readEos(t.eos, r.eos, error) || !readWeights(t.weights, r.weights, error) ||
      !readFormat(t.format, f.format, error))
    return false;
  if (!t.exclude.empty() && !parseRowList(t.exclude, f.exclude, error)) {
    error = "--exclude: " + error;
    return false;
  }
  eosdata::GivenParameters fix, start;
  if (!readParameters("--fix", t.fixes, r.eos, fix, error) || !readParameters("--start", t.starts, r.eos, start, error))
    return false;
  if (const eosdata::ParameterProblem p = eosdata::applyFixAndStart(fix, start, t.linear ? 1 : -1, r)) {
    error = parameterError(p.fault == eosdata::ParameterFault::VolumeOfLinear && fix.volume ? "--fix" : "--start", p, r.eos);
    return false;
  }
  return true;
}

bool finishFit(CommandLine& cl, const TypedFit& t) {
  FitArguments& f = cl.fit;
  if (t.files.empty()) return usageError(cl, kFitUsage, "talvor fit: no FILE given");
  std::string error;
  if (!readFitOptions(t, f, error)) return usageError(cl, kFitUsage, "talvor fit: " + error);
  if (t.pressureFrom.empty() != t.standardColumn.empty())
    return usageError(cl, kFitUsage, "talvor fit: --pressure-from ID and --standard-column NAME go together");
  f.pressureFrom = t.pressureFrom;
  f.standardColumn = t.standardColumn;
  f.standardsFile = t.standardsFile;
  f.files = t.files;
  f.output = t.output;
  f.residuals = t.residuals;
  cl.kind = Kind::Fit;
  return true;
}

bool finishEvalModel(CommandLine& cl, const TypedEval& t, std::string& error) {
  EvalArguments& e = cl.eval;
  if (!t.model.empty()) {
    if (!t.eos.empty() || !t.params.empty()) {
      error = "--model: give either --model or --eos with --param, not both";
      return false;
    }
    if (t.linear) {
      error = "--linear: the model file says whether its model is linear";
      return false;
    }
    e.model = t.model;
    return true;
  }
  if (t.eos.empty()) {
    error = "give --model FIT.json, or --eos TYPE with --param";
    return false;
  }
  if (!readEos(t.eos, e.eos, error)) return false;
  eosdata::GivenParameters given;
  if (!readParameters("--param", t.params, e.eos, given, error)) return false;
  eosdata::ParameterProblem p = eosdata::linearModel(t.linear ? 1 : -1, given, e.linear);
  if (!p) p = eosdata::firstMissing(e.eos, given, e.linear);
  if (p) {
    error = parameterError("--param", p, e.eos);
    return false;
  }
  for (int k = 0; k < 4; ++k) e.param[k] = given.value[k];
  e.cellEdgeValue = given.edge;
  return true;
}

bool finishEval(CommandLine& cl, const TypedEval& t) {
  EvalArguments& e = cl.eval;
  std::string error;
  if (!finishEvalModel(cl, t, error) || !readFormat(t.format, e.format, error))
    return usageError(cl, kEvalUsage, "talvor eval: " + error);
  if (t.pressure.empty() == t.volume.empty())
    return usageError(cl, kEvalUsage, "talvor eval: give one of --pressure LIST and --volume LIST");
  e.atPressure = !t.pressure.empty();
  if (!parseValueList(e.atPressure ? t.pressure : t.volume, e.values, error))
    return usageError(cl, kEvalUsage, std::string("talvor eval: ") + (e.atPressure ? "--pressure: " : "--volume: ") + error);
  e.output = t.output;
  cl.kind = Kind::Eval;
  return true;
}

// One value per occurrence: a FILE after --fix Vo=1 stays a FILE.
CLI::Option* listOption(CLI::App* app, const char* name, std::vector<std::string>& into) {
  return app->add_option(name, into)->allow_extra_args(false);
}

void declareFit(CLI::App* fit, TypedFit& t) {
  fit->set_help_flag();
  fit->add_flag("-h,--help", t.help);
  fit->add_option("FILE", t.files);
  fit->add_option("--eos", t.eos);
  listOption(fit, "--fix", t.fixes);
  listOption(fit, "--start", t.starts);
  fit->add_option("--weights", t.weights);
  fit->add_option("--exclude", t.exclude);
  fit->add_flag("--linear", t.linear);
  fit->add_option("--format", t.format);
  fit->add_option("-o,--output", t.output);
  fit->add_option("--residuals", t.residuals);
  fit->add_option("--pressure-from", t.pressureFrom);
  fit->add_option("--standard-column", t.standardColumn);
  fit->add_option("--standards-file", t.standardsFile);
}

void declareEval(CLI::App* eval, TypedEval& t) {
  eval->set_help_flag();
  eval->add_flag("-h,--help", t.help);
  eval->add_option("--model", t.model);
  eval->add_option("--eos", t.eos);
  listOption(eval, "--param", t.params);
  eval->add_flag("--linear", t.linear);
  eval->add_option("--pressure", t.pressure);
  eval->add_option("--volume", t.volume);
  eval->add_option("--format", t.format);
  eval->add_option("-o,--output", t.output);
}

// A subcommand's --help, or its options read.
template <typename Finish>
void finishSubcommand(CommandLine& cl, bool help, std::string_view usage, Finish finish) {
  if (!help) {
    finish();
    return;
  }
  cl.kind = Kind::Help;
  cl.usage = usage;
}

}  // namespace

CommandLine parseCommandLine(int argc, const char* const* argv) {
  CommandLine cl;
  if (argc <= 1) return cl;
  const std::string_view first = argv[1];
  if (!first.starts_with('-') && first != "fit" && first != "eval") {
    usageError(cl, kMainUsage, "talvor: unknown command '" + std::string(first) + "' (fit, eval, pressure, rescale)");
    return cl;
  }
  CLI::App app;
  app.set_help_flag();
  bool help = false, version = false;
  app.add_flag("-h,--help", help);
  app.add_flag("-V,--version", version);
  TypedFit typedFit;
  TypedEval typedEval;
  CLI::App* fit = app.add_subcommand("fit");
  CLI::App* eval = app.add_subcommand("eval");
  declareFit(fit, typedFit);
  declareEval(eval, typedEval);
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    const bool inFit = fit->parsed(), inEval = eval->parsed();
    usageError(cl, inFit ? kFitUsage : inEval ? kEvalUsage : kMainUsage,
               std::string(inFit ? "talvor fit: " : inEval ? "talvor eval: " : "talvor: ") + e.what());
    return cl;
  }
  if (help || version) {
    cl.kind = help ? Kind::Help : Kind::Version;
    cl.usage = kMainUsage;
  } else if (fit->parsed()) {
    finishSubcommand(cl, typedFit.help, kFitUsage, [&] { finishFit(cl, typedFit); });
  } else if (eval->parsed()) {
    finishSubcommand(cl, typedEval.help, kEvalUsage, [&] { finishEval(cl, typedEval); });
  } else {
    usageError(cl, kMainUsage, "talvor: no command given");
  }
  return cl;
}

}  // namespace talvor::batch

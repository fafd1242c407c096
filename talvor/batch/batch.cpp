// Chooses what the command line asks for: help, the version, a subcommand,
// or a usage error with the usage.
#include "batch.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>
#include <ostream>

#include "command_line.h"
#include "eval_command.h"
#include "fit_command.h"
#include "usage.h"

namespace talvor::batch {

namespace {

int runCommand(const CommandLine& cl, std::ostream& out, std::ostream& err) {
  switch (cl.kind) {
    case CommandLine::Kind::Console:
      return -1;
    case CommandLine::Kind::Help:
      out << cl.usage;
      return 0;
    case CommandLine::Kind::Version:
      out << versionLine();
      return 0;
    case CommandLine::Kind::Fit:
      return runFitCommand(cl.fit, out, err);
    case CommandLine::Kind::Eval:
      return runEvalCommand(cl.eval, out, err);
    case CommandLine::Kind::UsageError:
      break;
  }
  err << cl.error << "\n" << cl.usage;
  return 2;
}

}  // namespace

int runBatch(int argc, const char* const* argv, std::ostream& out, std::ostream& err) {
  CommandLine cl;
  try {
    cl = parseCommandLine(argc, argv);
  } catch (const std::bad_alloc&) {
    err << "talvor: not enough memory to read the command line\n";
    return 1;
  }
  if (cl.kind == CommandLine::Kind::Console) return -1;
  errno = 0;
  int status = runCommand(cl, out, err);
  // Output that could not be written (a full disk, a closed pipe) is said,
  // never ended with a status of success.
  out.flush();
  if (out.bad()) {
    err << "talvor: write error: " << std::strerror(errno != 0 ? errno : EIO) << "\n";
    status = std::max(status, 1);
  }
  return status;
}

}  // namespace talvor::batch

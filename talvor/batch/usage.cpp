// The usage texts of talvor and its subcommands.
#include "usage.h"

#ifndef TALVOR_VERSION
#error "TALVOR_VERSION must name the version"
#endif

namespace talvor::batch {

const std::string_view kMainUsage =
    "usage: talvor                  the interactive console session\n"
    "       talvor fit FILE... [options]\n"
    "       talvor eval (--model FIT.json | --eos TYPE --param NAME=VALUE...)\n"
    "                   (--pressure LIST | --volume LIST) [options]\n"
    "       talvor pressure (--standard ID | --gauge ID | --list) [options]\n"
    "       talvor rescale FILE --from ID --to ID [options]\n"
    "       talvor --help | --version\n"
    "\n"
    "  fit    fit an equation of state to data files (CSV, tab-, semicolon- or\n"
    "         blank-separated columns of P, V or cell edge a, and their sigmas)\n"
    "  eval   V, P, K and K' of a fitted or given model at pressures or volumes\n"
    "  pressure  the pressure of a standard's volume or an optical gauge's line\n"
    "  rescale   the pressures of a data file on another pressure scale\n"
    "\n"
    "'talvor COMMAND --help' lists the options of each.\n";

const std::string_view kFitUsage =
    "usage: talvor fit FILE... [--eos TYPE[,TYPE...]] [--fix NAME=VALUE]... [--start NAME=VALUE]...\n"
    "                  [--weights auto|unit|p|v|both] [--sigma-p S] [--sigma-v S]\n"
    "                  [--prior NAME=VALUE:SIGMA]... [--joint [--per-file NAME]] [--exclude ROWS]\n"
    "                  [--linear] [--manifest FILE] [--format text|json|csv|markdown|latex]\n"
    "                  [--esd-level PERCENT] [-o FILE] [--residuals FILE]\n"
    "                  [--pressure-from ID --standard-column NAME] [--standards-file FILE]\n"
    "\n"
    "Fits an equation of state to each FILE on its own, with the same options.\n"
    "\n"
    "  --eos TYPE          murnaghan, bm2, bm3 (default), bm4, vinet, ns2, ns3, ns4;\n"
    "                      a list (bm2,bm3,bm4) fits each and ranks them by AICc\n"
    "  --fix NAME=VALUE    hold a parameter at VALUE: Vo, Ko, Kp, Kpp (ao: cell edge)\n"
    "  --start NAME=VALUE  refine a parameter from VALUE (default: from the data)\n"
    "  --weights SCHEME    auto (default): both sigmas, else the one given, else unit\n"
    "  --sigma-p S         sigma of P of every row, replacing the file's: VALUE,\n"
    "                      PCT% of |P|, or PCT%,MIN; --sigma-v the same for V\n"
    "  --prior N=V:S       a Gaussian prior V(S) on refined parameter N (repeatable)\n"
    "  --joint             one fit of the rows of every FILE; --per-file Vo gives\n"
    "                      each file its own Vo\n"
    "  --exclude ROWS      data rows left out of the fit, 1-based: 3,7-9\n"
    "  --linear            the volume column holds cell edges (also when named V)\n"
    "  --manifest FILE     fit the files a CSV file names, each with its own options\n"
    "                      (columns file, eos, weights, fix, start, prior, exclude,\n"
    "                      linear, sigma_p, sigma_v)\n"
    "  --format FORMAT     text (default), json, csv, or a markdown or latex table\n"
    "  --esd-level PERCENT ESDs of a markdown or latex table as intervals: 95\n"
    "  -o FILE             write the output to FILE\n"
    "  --residuals FILE    write the points, normalised residuals, leverage and\n"
    "                      Cook's distance as CSV\n"
    "  --pressure-from ID  pressures from standard ID's volumes (A^3/cell) in\n"
    "  --standard-column NAME  column NAME, at the T column or its Tref\n"
    "\n"
    "Exit status: 0 fitted, 1 data that cannot be used, 2 usage error,\n"
    "3 a fit that did not converge or failed.\n";

const std::string_view kEvalUsage =
    "usage: talvor eval (--model FIT.json | --eos TYPE --param NAME=VALUE...)\n"
    "                   (--pressure LIST | --volume LIST) [--linear]\n"
    "                   [--format csv|json|text] [-o FILE]\n"
    "\n"
    "Evaluates a model at each pressure or volume of LIST.\n"
    "\n"
    "  --model FIT.json    the model of a fit (talvor fit --format json), with\n"
    "                      the sigmas its covariance gives\n"
    "  --eos TYPE          murnaghan, bm2, bm3, bm4, vinet, ns2, ns3, ns4\n"
    "  --param NAME=VALUE  Vo, Ko, Kp, Kpp (ao: cell edge), repeated or\n"
    "                      comma-separated: --param Vo=100,Ko=100,Kp=4\n"
    "  --linear            a cell-edge model (ao=...): volumes given as cell edges\n"
    "  --pressure LIST     1,2,5 or start:stop:step (stop included): 0:10:0.5;\n"
    "  --volume LIST       write --pressure=-5,0,5 for negative values\n"
    "  --format FORMAT     csv (default), json or text\n"
    "  -o FILE             write the output to FILE\n";

std::string_view versionLine() { return "talvor " TALVOR_VERSION "\n"; }

}  // namespace talvor::batch

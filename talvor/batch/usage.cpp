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
    "       talvor --help | --version\n"
    "\n"
    "  fit    fit an equation of state to data files (CSV, tab-, semicolon- or\n"
    "         blank-separated columns of P, V or cell edge a, and their sigmas)\n"
    "  eval   V, P, K and K' of a fitted or given model at pressures or volumes\n"
    "\n"
    "'talvor fit --help' and 'talvor eval --help' list their options.\n";

const std::string_view kFitUsage =
    "usage: talvor fit FILE... [--eos TYPE] [--fix NAME=VALUE]... [--start NAME=VALUE]...\n"
    "                  [--weights auto|unit|p|v|both] [--exclude ROWS] [--linear]\n"
    "                  [--format text|json|csv] [-o FILE] [--residuals FILE]\n"
    "       talvor fit FILE... --thermal expansion|mgd [--tref K] [--natoms N]\n"
    "                  [--z Z | --volume-unit cm3/mol] [--prior NAME=VALUE+-SIGMA]... [options]\n"
    "\n"
    "Fits an equation of state to each FILE on its own, with the same options.\n"
    "\n"
    "  --eos TYPE          murnaghan, bm2, bm3 (default), bm4, vinet, ns2, ns3, ns4\n"
    "  --fix NAME=VALUE    hold a parameter at VALUE: Vo, Ko, Kp, Kpp (ao: cell edge)\n"
    "  --start NAME=VALUE  refine a parameter from VALUE (default: from the data)\n"
    "  --weights SCHEME    auto (default): both sigmas, else the one given, else unit\n"
    "  --exclude ROWS      data rows left out of the fit, 1-based: 3,7-9\n"
    "  --linear            fit cell edges (also when a column is named a)\n"
    "  --format FORMAT     text (default), json or csv\n"
    "  -o FILE             write the output to FILE\n"
    "  --residuals FILE    write the points, Pcalc and residuals as CSV\n"
    "\n"
    "P-V-T data (a column T or temperature, in K):\n"
    "  --thermal FAMILY    expansion: Vo(T) from alpha0 + alpha1 T + alpha2/T^2, Ko(T)\n"
    "                      from dKdT; mgd: Mie-Grueneisen-Debye thermal pressure\n"
    "                      (theta0, gamma0, q; P in GPa). Refined by default:\n"
    "                      alpha0, dKdT (alpha1, alpha2 when started); gamma0, q\n"
    "                      (theta0 must be fixed, or started to refine it)\n"
    "  --tref K            reference temperature of Vo, Ko, Kp (default 298.15)\n"
    "  --natoms N          mgd: atoms per formula unit\n"
    "  --z Z               mgd: formula units per cell (volumes in cubic angstroms)\n"
    "  --volume-unit cm3/mol  mgd: molar volumes\n"
    "  --prior NAME=VALUE+-SIGMA  a Gaussian prior on a refined parameter\n"
    "\n"
    "Exit status: 0 fitted, 1 data that cannot be used, 2 usage error,\n"
    "3 a fit that did not converge or failed.\n";

const std::string_view kEvalUsage =
    "usage: talvor eval (--model FIT.json | --eos TYPE --param NAME=VALUE...)\n"
    "                   (--pressure LIST | --volume LIST) [--linear]\n"
    "                   [--format csv|json|text] [-o FILE]\n"
    "       talvor eval (--model FIT.json | --eos TYPE --thermal FAMILY --param NAME=VALUE...\n"
    "                   [--tref K] [--natoms N] [--z Z | --volume-unit cm3/mol])\n"
    "                   (--pressure LIST | --volume LIST) --temperature LIST [options]\n"
    "\n"
    "Evaluates a model at each pressure or volume of LIST; a thermal model at\n"
    "every pair of LIST and the temperatures (P or V outer, T inner).\n"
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
    "  -o FILE             write the output to FILE\n"
    "  --temperature LIST  temperatures (K) of a thermal model; its --param names\n"
    "                      also alpha0, alpha1, alpha2, dKdT or theta0, gamma0, q\n";

std::string_view versionLine() { return "talvor " TALVOR_VERSION "\n"; }

}  // namespace talvor::batch

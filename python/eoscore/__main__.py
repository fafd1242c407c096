"""python3 -m eoscore fit FILE [options]: fit a data file as talvor fit does
and draw the fit, its F-f plot and the Ko-Kp confidence ellipses in one
figure, every axis labelled with its unit."""

import argparse
import sys


def _parser():
    parser = argparse.ArgumentParser(prog="python3 -m eoscore",
                                     description="Fit an equation of state to a data file and plot it.")
    commands = parser.add_subparsers(dest="command", required=True, metavar="COMMAND")
    fit = commands.add_parser(
        "fit", help="fit a data file and draw the figure",
        description="Fits an EoS to FILE (CSV, tab-, semicolon- or blank-separated, as talvor fit reads "
                    "it) with the options of talvor fit, prints the result and draws the data with the "
                    "fitted curve and residuals, F against f and the Ko-Kp confidence ellipses.")
    fit.add_argument("file", metavar="FILE", help="the data file")
    fit.add_argument("--eos", default="bm3", metavar="TYPE",
                     help="murnaghan, bm2, bm3, bm4, vinet, ns2, ns3 or ns4 (default bm3)")
    fit.add_argument("--weights", default="auto", metavar="SCHEME", help="auto (default), unit, p, v or both")
    fit.add_argument("--fix", action="append", default=[], metavar="NAME=VALUE",
                     help="hold a parameter at VALUE: Vo, Ko, Kp, Kpp (ao: cell edge); repeated or "
                          "separated by commas")
    fit.add_argument("--start", action="append", default=[], metavar="NAME=VALUE",
                     help="refine a parameter from VALUE (default: from the data)")
    fit.add_argument("--exclude", metavar="ROWS", help="data rows left out of the fit, 1-based: 3,7-9")
    fit.add_argument("--linear", action="store_true",
                     help="the volume column holds cell edges (also when named V)")
    fit.add_argument("--sigma-p", metavar="S",
                     help="the sigma of P of every row, in place of the file's column: VALUE, PCT%% of |P| "
                          "or PCT%%,MIN")
    fit.add_argument("--sigma-v", metavar="S", help="the same for the sigma of V")
    fit.add_argument("--prior", action="append", default=[], metavar="NAME=VALUE:SIGMA",
                     help="a Gaussian prior on a refined parameter (repeatable)")
    fit.add_argument("--units", metavar="P,V",
                     help="the pressure and volume units of the labels, e.g. GPa,Å³ (default: those "
                          "the column names give, such as 'P (GPa)')")
    fit.add_argument("-o", "--output", metavar="FIGURE",
                     help="write the figure to this file (.png, .svg, .pdf) instead of showing it")
    return parser


def _units(text):
    from eoscore._options import OptionError

    pressure, comma, volume = text.partition(",")
    if not comma:
        raise OptionError(f"--units: '{text}' is not P,V (a pressure and a volume unit)")
    return pressure.strip() or None, volume.strip() or None


def main(argv=None):
    """Runs the command line; returns the exit status (as talvor fit: 0 done,
    1 data that cannot be used, 2 a usage error, 3 a fit that did not converge)."""
    parser = _parser()
    args = parser.parse_args(argv)
    import eoscore
    from eoscore._options import OptionError, assignments, priors, rows, sigma

    try:
        fix = assignments("--fix", args.fix)
        start = assignments("--start", args.start)
        exclude = rows("--exclude", args.exclude) if args.exclude else None
        prior = priors("--prior", ",".join(args.prior)) if args.prior else None
        units = _units(args.units) if args.units else None
    except OptionError as error:
        parser.print_usage(sys.stderr)
        print(f"python3 -m eoscore: {error}", file=sys.stderr)
        return 2
    try:
        data = eoscore.read_data(args.file)
    except (OSError, ValueError) as error:
        print(f"python3 -m eoscore: {error}", file=sys.stderr)
        return 1
    for name in data.ignored_columns:
        print(f"{args.file}: column not read: {name}", file=sys.stderr)
    try:
        result = eoscore.fit(data, eos=args.eos, weights=args.weights, fix=fix or None, start=start or None,
                             exclude=exclude, linear=args.linear or data.cell_edge, prior=prior or None,
                             sigma_P=None if args.sigma_p is None else sigma(args.sigma_p),
                             sigma_V=None if args.sigma_v is None else sigma(args.sigma_v))
    except (TypeError, ValueError) as error:
        usage = str(error).split(":", 1)[0] in ("eos", "weights", "fix", "start", "exclude", "linear", "prior",
                                                "sigma_P", "sigma_V")
        if usage:
            parser.print_usage(sys.stderr)
        print(f"python3 -m eoscore: {error}", file=sys.stderr)
        return 2 if usage else 1
    print(result)

    if args.output:
        import matplotlib

        matplotlib.use("Agg")
    import matplotlib.pyplot as plt

    figure = eoscore.plot.summary(result, units=units or data.units or None, label=args.file)
    if args.output:
        try:
            figure.savefig(args.output, dpi=150)
        except (OSError, ValueError) as error:
            print(f"python3 -m eoscore: {args.output}: {error}", file=sys.stderr)
            return 1
    else:
        plt.show()
    return 0 if result.converged else 3


if __name__ == "__main__":
    sys.exit(main())

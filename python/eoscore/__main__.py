"""python3 -m eoscore fit FILE [--eos TYPE] [-o FIGURE]: fit a data file and
draw the fit, its F-f plot and the Ko-Kp confidence ellipses in one figure."""

import argparse
import sys


def _parser():
    parser = argparse.ArgumentParser(prog="python3 -m eoscore",
                                     description="Fit an equation of state to a data file and plot it.")
    commands = parser.add_subparsers(dest="command", required=True, metavar="COMMAND")
    fit = commands.add_parser(
        "fit", help="fit a data file and draw the figure",
        description="Fits an EoS to FILE (CSV, tab-, semicolon- or blank-separated, as talvor fit reads "
                    "it) with the weighting its sigmas allow, prints the result and draws the data with "
                    "the fitted curve and residuals, F against f and the Ko-Kp confidence ellipses.")
    fit.add_argument("file", metavar="FILE", help="the data file")
    fit.add_argument("--eos", default="bm3", metavar="TYPE",
                     help="murnaghan, bm2, bm3, bm4, vinet, ns2, ns3 or ns4 (default bm3)")
    fit.add_argument("-o", "--output", metavar="FIGURE",
                     help="write the figure to this file (.png, .svg, .pdf) instead of showing it")
    return parser


def main(argv=None):
    """Runs the command line; returns the exit status (as talvor fit: 0 done,
    1 data that cannot be used, 2 a usage error, 3 a fit that did not converge)."""
    parser = _parser()
    args = parser.parse_args(argv)
    import eoscore

    try:
        data = eoscore.read_data(args.file)
    except (OSError, ValueError) as error:
        print(f"python3 -m eoscore: {error}", file=sys.stderr)
        return 1
    try:
        result = eoscore.fit(data, eos=args.eos)
    except (TypeError, ValueError) as error:
        parser.print_usage(sys.stderr)
        print(f"python3 -m eoscore: {error}", file=sys.stderr)
        return 2
    print(result)

    if args.output:
        import matplotlib

        matplotlib.use("Agg")
    import matplotlib.pyplot as plt

    figure = eoscore.plot.summary(result, units=getattr(data, "units", None))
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

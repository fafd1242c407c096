"""Batches of fits: a manifest of per-file choices, and the tables of a paper."""

from typing import List, Sequence

from . import _eoscore
from ._options import OptionError, assignments, priors, rows, sigma


def fit_manifest(path, **defaults) -> List["_eoscore.FitResult"]:
    """Fit the data files a manifest names, each with its own choices.

    Parameters
    ----------
    path : str or path-like
        A CSV file with a first line of column names out of file, eos,
        weights, fix, start, prior, exclude, linear, sigma_p, sigma_v and a
        row per data file, as ``talvor fit --manifest`` reads it: an empty
        cell keeps the default; fix and start are NAME=VALUE lists separated
        by semicolons (Vo=46.5;Ko=300), prior NAME=VALUE:SIGMA items
        (Kp=4:0.1), exclude 1-based rows (3;7-9), sigma_p and sigma_v a
        number, "PCT%" or "PCT%,MIN"; files are named relative to the
        manifest's folder.
    **defaults
        Keywords of `eoscore.fit` (eos, weights, fix, start, exclude,
        linear, prior, sigma_P, sigma_V) for the cells left empty.

    Returns
    -------
    list of FitResult
        One per row, in order, also for a file that cannot be read or
        fitted: its `status` says why ("unreadable", "no start", ...) and
        its `message` what to do.

    Raises
    ------
    ValueError
        For a manifest that cannot be read, or a cell that is not in its
        column's form, naming the line and the column.
    """
    results = []
    for row in _eoscore.read_manifest(path):
        at = f"{path}:{row['line']}: column "
        keywords = dict(defaults)
        try:
            for column in ("eos", "weights"):
                if row[column]:
                    keywords[column] = row[column]
            for column in ("fix", "start"):
                if row[column]:
                    keywords[column] = assignments(column, row[column])
            if row["exclude"]:
                keywords["exclude"] = rows("exclude", row["exclude"])
            if row["prior"]:
                keywords["prior"] = priors("prior", row["prior"])
            for column, keyword in (("sigma_p", "sigma_P"), ("sigma_v", "sigma_V")):
                if row[column]:
                    keywords[keyword] = sigma(row[column])
            if row["linear"] >= 0:
                keywords["linear"] = bool(row["linear"])
            results.append(_eoscore.fit_file(row["file"], **keywords))
        except OptionError as error:
            raise ValueError(f"{at}{error}") from None
        except (TypeError, ValueError) as error:
            raise ValueError(f"{path}:{row['line']}: {error}") from None
    return results


def table(results: Sequence["_eoscore.FitResult"], format: str = "latex", esd_level=None) -> str:
    return _eoscore.table(list(results), format=format, esd_level=esd_level)


table.__doc__ = _eoscore.table.__doc__

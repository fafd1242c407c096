"""The rich display of fit results in notebooks."""

import html
import math


def _cell(value):
    return "" if value is None or (isinstance(value, float) and math.isnan(value)) else html.escape(f"{value:.7g}")


def fit_html(r):
    """An HTML table of a fit: each parameter with its ESD and whether it was
    refined, fixed or implied, then the statistics."""
    title = f"{r.model.eos} fit" + (f" of {html.escape(r.file)}" if r.file else "")
    rows = []
    for name, value in r.params.items():
        state = "refined" if name in r.names else "implied" if name in r.model.implied else "fixed"
        rows.append(f"<tr><td>{html.escape(name)}</td><td>{_cell(value)}</td><td>{_cell(r.esd[name])}</td>"
                    f"<td>{state}</td></tr>")
    statistics = (f"{len(r.points['P'])} points, weighting {html.escape(r.weighting)}, "
                  f"{html.escape(r.status)} after {r.cycles} cycle{'s' if r.cycles != 1 else ''}; "
                  f"chi2w {r.chi2w:.5g}, {r.dof} degrees of freedom, AIC {r.aic:.6g}, BIC {r.bic:.6g}")
    return (f"<table><caption>{title}</caption>"
            "<thead><tr><th>parameter</th><th>value</th><th>ESD</th><th></th></tr></thead>"
            f"<tbody>{''.join(rows)}</tbody></table><p>{statistics}</p>")

"""Figures of a fit, drawn with matplotlib.

Each function takes a fit result (from eoscore.fit or eoscore.load_fit),
draws on the axes given as ``ax`` or on new ones, and returns its axes, so
that figures can be composed:

>>> r = eoscore.fit(eoscore.read_data("stishovite.csv"), eos="bm3")
>>> ax, rax = eoscore.plot.fit(r)                 # V(P), one-sigma band, residuals
>>> eoscore.plot.ff(r)                            # F against f, to choose the order
>>> eoscore.plot.ellipse(r, "Ko", "Kp")           # joint confidence ellipses

Axis labels name the quantity and, when given as ``units`` (a pressure unit
and a volume unit, e.g. ``("GPa", "Å³")``), its unit.
"""

import matplotlib.pyplot as plt
import numpy as np
from mpl_toolkits.axes_grid1 import make_axes_locatable

__all__ = ["fit", "ff", "ellipse", "summary", "isotherms"]

_STRAIN_LABELS = {
    "birch-murnaghan": ("Eulerian strain f", "normalised pressure F"),
    "natural-strain": ("natural strain f", "normalised pressure F"),
    "vinet": ("f = (V/Vo)$^{1/3}$", "ln F"),
}

_SYMBOLS = {"Vo": "$V_0$", "ao": "$a_0$", "Ko": "$K_0$", "Kp": "$K'_0$", "Kpp": "$K''_0$",
            "alpha0": r"$\alpha_0$", "alpha1": r"$\alpha_1$", "alpha2": r"$\alpha_2$", "dKdT": r"$\partial K/\partial T$",
            "theta0": r"$\theta_0$", "gamma0": r"$\gamma_0$", "q": "$q$"}


def _is_thermal(r):
    return hasattr(r, "thermal") and hasattr(r, "tref")


def _ellipse_of(r, x, y, level, n):
    """The closed polyline of the joint confidence region of x and y at
    `level`: the thermal results' covariance, as the isothermal ellipse."""
    if not _is_thermal(r):
        return r.ellipse(x, y, level=level, n=n)
    names = list(r.names)
    for name in (x, y):
        if name not in names:
            raise ValueError(f"'{name}' is not a refined parameter ({', '.join(names)})")
    if x == y:
        raise ValueError("x, y: two different parameters are needed")
    if not 0.0 < level < 1.0:
        raise ValueError("level must lie between 0 and 1")
    i, j = names.index(x), names.index(y)
    c = np.asarray(r.covariance)[np.ix_([i, j], [i, j])]
    radius = np.sqrt(-2.0 * np.log1p(-level))  # chi^2 with two degrees of freedom
    t = np.linspace(0.0, 2.0 * np.pi, n)
    circle = np.vstack((np.cos(t), np.sin(t)))
    ex, ey = np.linalg.cholesky(c) @ circle * radius
    ex[-1], ey[-1] = ex[0], ey[0]
    return r.params[x] + ex, r.params[y] + ey


def _unit(units, which):
    """The unit of 'P' or 'V' from units = (pressure unit, volume unit), or None."""
    if units is None:
        return None
    return units[0] if which == "P" else units[1]


def _label(quantity, unit):
    return f"{quantity} ({unit})" if unit else quantity


def _parameter_unit(name, units):
    """The unit of a parameter: volume (or length) for Vo/ao, pressure for Ko, 1/P for Kpp."""
    if units is None:
        return None
    if name in ("Vo", "ao"):
        return units[1]
    if name == "Ko":
        return units[0]
    if name == "Kpp":
        return f"{units[0]}$^{{-1}}$"
    return None


def _new_axes(ax):
    if ax is None:
        _, ax = plt.subplots(layout="constrained")
    return ax


def _errorbars(ax, x, y, xerr, yerr, excluded, label, **style):
    """Data with error bars; the points left out of the fit hollow; values
    that do not exist (NaN) left out."""
    xerr = np.nan_to_num(xerr, nan=0.0)
    yerr = np.nan_to_num(yerr, nan=0.0)
    style.setdefault("color", "k")
    shown = np.isfinite(x) & np.isfinite(y)
    kept = ~excluded & shown
    excluded = excluded & shown
    ax.errorbar(x[kept], y[kept], xerr=xerr[kept], yerr=yerr[kept], fmt="o", ms=4, capsize=2,
                label=label, zorder=3, **style)
    if excluded.any():
        ax.errorbar(x[excluded], y[excluded], xerr=xerr[excluded], yerr=yerr[excluded], fmt="o",
                    ms=4, capsize=2, mfc="none", label="excluded", zorder=3, **style)


def _pressure_span(P):
    """Pressures for a curve: from the lowest of 0 and the data to just beyond the highest."""
    low = min(0.0, float(np.nanmin(P)))
    high = float(np.nanmax(P))
    return np.linspace(low, high + 0.03 * (high - low), 200)


def _axes_with_residuals(ax, residuals):
    """The main axes and, with residuals, a residual panel below sharing its
    pressure axis: new axes when ax is None, else a panel split off ax."""
    rax = None
    if ax is None and residuals:
        _, (ax, rax) = plt.subplots(2, 1, sharex=True, height_ratios=(2.6, 1), layout="constrained")
    elif ax is None:
        _, ax = plt.subplots(layout="constrained")
    elif residuals:
        rax = make_axes_locatable(ax).append_axes("bottom", size="35%", pad=0.1, sharex=ax)
    return ax, rax


def fit(r, ax=None, residuals=True, units=None):
    """P-V data with error bars, the fitted curve with its one-sigma band, and residuals.

    r          a fit result (eoscore.fit, eoscore.load_fit)
    ax         the axes to draw on; with residuals, the residual panel is split
               off below it. New axes when None.
    residuals  True: a panel of residuals below, sharing the pressure axis, as
               (P - Pcalc)/sigma in weighted fits and P - Pcalc with unit
               weights; "pressure" or "sigma" to choose; False: no panel.
    units      (pressure unit, volume unit) for the labels, e.g. ("GPa", "Å³").

    The curve is r.volume over the data's pressure range and the band its
    propagated standard uncertainty (r.volume(P, sigma=True)). Points left out
    of the fit are hollow. Returns (main axes, residual axes or None).
    """
    if residuals is not True and residuals not in (False, "pressure", "sigma"):
        raise ValueError(f"residuals: True, False, 'pressure' or 'sigma', not {residuals!r}")
    ax, rax = _axes_with_residuals(ax, residuals)
    _draw_fit(ax, rax, r, residuals, units)
    return ax, rax


def _draw_fit(ax, rax, r, residuals, units):
    """The fit on ax, its residuals on rax (None: no residual panel)."""
    points = r.points
    P, V = points["P"], points["V"]
    excluded = np.asarray(points["excluded"], dtype=bool)
    curve_P = _pressure_span(P)
    curve_V, curve_sigma = r.volume(curve_P, sigma=True)
    ax.fill_between(curve_P, curve_V - curve_sigma, curve_V + curve_sigma, color="C0", alpha=0.3,
                    lw=0, label="1σ")
    ax.plot(curve_P, curve_V, color="C0", label=f"{r.model.eos} fit")
    _errorbars(ax, P, V, points["sigP"], points["sigV"], excluded, "data")
    ax.set_ylabel(_label("a" if r.model.linear else "V", _unit(units, "V")))
    ax.legend(frameon=False)
    if rax is None:
        ax.set_xlabel(_label("P", _unit(units, "P")))
        return
    ax.tick_params(labelbottom=False)
    _residual_panel(rax, r, residuals, units)


def _residual_panel(rax, r, mode, units):
    points = r.points
    excluded = np.asarray(points["excluded"], dtype=bool)
    if mode is True:
        mode = "pressure" if r.weighting == "unit" else "sigma"
    if mode == "sigma":
        with np.errstate(invalid="ignore"):
            values = points["residual"] * np.sqrt(points["weight"])  # NaN without a weight
        errors = np.zeros_like(values)
        label = "(P − Pcalc)/σ"
    else:
        values = points["residual"]
        errors = points["sigP"]
        label = _label("P − Pcalc", _unit(units, "P"))
    rax.axhline(0.0, color="C0", lw=1)
    _errorbars(rax, points["P"], values, np.zeros_like(values), errors, excluded, None)
    rax.set_ylabel(label)
    rax.set_xlabel(_label("P", _unit(units, "P")))


def ff(r, ax=None, units=None):
    """F against f of the data, with their propagated sigmas, and the model's F(f).

    The strain f and normalised pressure F of each point come from r.ff()
    (sigmas from sigma P, sigma V and the ESD of Vo); points at zero pressure
    or strain, and those whose pressure and strain differ in sign, say
    nothing of F and are left out. The line is the fitted
    model's F(f) over the same strains. The plot shows the order a data set
    supports: a level line for second order, a sloped one for third. Not
    defined for Murnaghan fits. Returns the axes.
    """
    if r.model.type not in _STRAIN_LABELS:
        raise ValueError("ff: a Murnaghan fit has no finite strain")
    ax = _new_axes(ax)
    points = r.ff()
    f, F = points["f"], points["F"].copy()
    # F says nothing at zero pressure or strain, nor where P and the strain
    # disagree in sign (a point just above zero pressure but expanded).
    compression = 1.0 - f if r.model.type == "vinet" else f
    F[~(r.points["P"] * compression > 0.0)] = np.nan
    excluded = np.asarray(r.points["excluded"], dtype=bool)
    _errorbars(ax, f, F, points["sigf"], points["sigF"], excluded, "data")
    finite = np.isfinite(f)
    if finite.any():
        line_f = np.linspace(min(0.0, np.min(f[finite])), np.max(f[finite]), 100)
        if r.model.type == "vinet":
            line_f = np.linspace(np.min(f[finite]), max(1.0, np.max(f[finite])), 100)
        ax.plot(line_f, r.model.normalised_pressure(line_f), color="C0", label=f"{r.model.eos} fit")
    x_label, y_label = _STRAIN_LABELS[r.model.type]
    ax.set_xlabel(x_label)
    ax.set_ylabel(y_label if r.model.type == "vinet" else _label(y_label, _unit(units, "P")))
    ax.legend(frameon=False)
    return ax


def ellipse(r, x="Ko", y="Kp", levels=(0.683, 0.954), ax=None, units=None, n=200):
    """Joint confidence ellipses of two refined parameters, with the fitted values.

    x, y    parameter names as in r.names ("Vo" or "ao", "Ko", "Kp", "Kpp")
    levels  confidence levels of the two parameters jointly (0.683: 68.3 %)
    n       points of each closed polyline (r.ellipse)

    Returns the axes.
    """
    ax = _new_axes(ax)
    for i, level in enumerate(levels):
        ex, ey = _ellipse_of(r, x, y, level, n)
        ax.plot(ex, ey, color="C0", lw=1.5 if i == 0 else 1.0, ls="-" if i == 0 else "--",
                label=f"{100 * level:.1f} %")
    ax.plot([r.params[x]], [r.params[y]], "+", color="k", ms=8, label="fit")
    ax.set_xlabel(_label(_SYMBOLS.get(x, x), _parameter_unit(x, units)))
    ax.set_ylabel(_label(_SYMBOLS.get(y, y), _parameter_unit(y, units)))
    ax.legend(frameon=False)
    return ax


def summary(r, figure=None, units=None):
    """The three plots of a fit in one figure: P-V with residuals on the left,
    F-f (not for Murnaghan fits) and the Ko-Kp ellipses (when both are
    refined; else the first two refined parameters) on the right.

    A thermal fit shows isotherms (P-V at each temperature with residuals)
    on the left and the Ko-dKdT (expansion) or gamma0-q (mgd) ellipses on
    the right, or those of the first two refined parameters.

    Returns the figure (a new one when None is given).
    """
    if _is_thermal(r):
        return _thermal_summary(r, figure, units)
    if figure is None:
        figure = plt.figure(figsize=(11.0, 6.0), layout="constrained")
    grid = figure.add_gridspec(2, 2, width_ratios=(1.4, 1.0))
    left = grid[:, 0].subgridspec(2, 1, height_ratios=(2.6, 1), hspace=0.0)
    ax = figure.add_subplot(left[0])
    _draw_fit(ax, figure.add_subplot(left[1], sharex=ax), r, True, units)
    if r.model.type in _STRAIN_LABELS:
        ff(r, ax=figure.add_subplot(grid[0, 1]), units=units)
    pair = ("Ko", "Kp") if {"Ko", "Kp"} <= set(r.names) else tuple(r.names[:2])
    if len(pair) == 2:
        ellipse(r, *pair, ax=figure.add_subplot(grid[1, 1]), units=units)
    figure.suptitle(f"{r.model.eos} fit, {len(r.points['P'])} points: {r.status}")
    return figure


def _isotherm_temperatures(T):
    """The temperatures of the isotherms: those of the data, rounded to the
    nearest 10 K when they scatter (more distinct values than a tenth of the
    points, or values that are not whole multiples of 10)."""
    T = np.asarray(T, dtype=float)
    distinct = np.unique(T)
    if len(distinct) <= max(1, len(T) // 3) and np.all(np.mod(distinct, 10.0) == 0.0):
        return distinct
    return np.unique(np.round(T / 10.0) * 10.0)


def isotherms(r, ax=None, residuals=True, units=None, cmap="coolwarm"):
    """P-V-T data coloured by temperature, the fitted isotherm at each
    temperature of the data (rounded to the nearest 10 K when they scatter),
    and the residuals against P coloured the same way, with a colour bar in K.

    r          a thermal fit result (eoscore.fit(..., thermal=...), load_fit)
    ax         the axes to draw on (the residual panel is split off below it)
    residuals  True for the panel of residuals, False for none
    units      (pressure unit, volume unit) for the labels

    Returns (main axes, residual axes or None).
    """
    if not _is_thermal(r):
        raise ValueError("isotherms: a thermal fit is needed (eoscore.fit(..., thermal=...))")
    ax, rax = _axes_with_residuals(ax, residuals)
    _draw_isotherms(ax, rax, r, units, cmap)
    return ax, rax


def _draw_isotherms(ax, rax, r, units, cmap):
    import matplotlib as mpl

    points = r.points
    P, V, T = points["P"], points["V"], points["T"]
    excluded = np.asarray(points["excluded"], dtype=bool)
    temperatures = _isotherm_temperatures(T)
    low, high = float(min(np.min(T), temperatures[0])), float(max(np.max(T), temperatures[-1]))
    norm = mpl.colors.Normalize(vmin=low, vmax=high if high > low else low + 1.0)
    colours = plt.get_cmap(cmap)
    curve_P = _pressure_span(P)
    for t in temperatures:
        ax.plot(curve_P, r.volume(curve_P, t), color=colours(norm(t)), lw=1.0, zorder=2)
    kept = ~excluded
    ax.scatter(P[kept], V[kept], c=T[kept], cmap=colours, norm=norm, s=22, edgecolors="k", linewidths=0.4,
               zorder=3)
    if excluded.any():
        ax.scatter(P[excluded], V[excluded], facecolors="none", edgecolors=colours(norm(T[excluded])), s=22,
                   zorder=3, label="excluded")
        ax.legend(frameon=False)
    bar = ax.figure.colorbar(mpl.cm.ScalarMappable(norm=norm, cmap=colours), ax=[ax] if rax is None else [ax, rax])
    bar.set_label("T (K)")
    ax.set_ylabel(_label("V", _unit(units, "V")))
    ax.set_title(f"{r.model.eos} {r.thermal} fit, Tref {r.tref:g} K: isotherms at the data's temperatures",
                 fontsize="medium")
    if rax is None:
        ax.set_xlabel(_label("P", _unit(units, "P")))
        return
    ax.tick_params(labelbottom=False)
    if r.weighting == "unit":
        values, label = points["residual"], _label("P − Pcalc", _unit(units, "P"))
    else:
        with np.errstate(invalid="ignore"):
            values = points["normalised_residual"]
        label = "(P − Pcalc)/σ"
    rax.axhline(0.0, color="0.5", lw=1)
    rax.scatter(P[kept], values[kept], c=T[kept], cmap=colours, norm=norm, s=18, edgecolors="k", linewidths=0.4)
    rax.set_ylabel(label)
    rax.set_xlabel(_label("P", _unit(units, "P")))


def _thermal_summary(r, figure, units):
    if figure is None:
        figure = plt.figure(figsize=(11.0, 6.0), layout="constrained")
    grid = figure.add_gridspec(1, 2, width_ratios=(1.5, 1.0))
    left = grid[0, 0].subgridspec(2, 1, height_ratios=(2.6, 1), hspace=0.0)
    ax = figure.add_subplot(left[0])
    _draw_isotherms(ax, figure.add_subplot(left[1], sharex=ax), r, units, "coolwarm")
    wanted = ("Ko", "dKdT") if r.thermal == "expansion" else ("gamma0", "q")
    pair = wanted if set(wanted) <= set(r.names) else tuple(r.names[:2])
    if len(pair) == 2:
        ellipse(r, *pair, ax=figure.add_subplot(grid[0, 1]), units=units)
    figure.suptitle(f"{r.model.eos} {r.thermal} fit, {len(r.points['P'])} points: {r.status}")
    return figure

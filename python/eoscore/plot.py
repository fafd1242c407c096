"""Figures of a fit, drawn with matplotlib.

Each function takes a fit result (from `eoscore.fit` or `eoscore.load_fit`),
draws on the axes given as ``ax`` or on new ones, and returns its axes, so
that figures can be composed:

>>> r = eoscore.fit(eoscore.read_data("stishovite.csv"), eos="bm3")
>>> ax, rax = eoscore.plot.fit(r)                 # V(P), one-sigma band, residuals
>>> eoscore.plot.ff(r)                            # F against f, to choose the order
>>> eoscore.plot.ellipse(r, "Ko", "Kp")           # joint confidence ellipses

Every axis is labelled with its quantity and, when the units are known, its
unit: ``units=(pressure unit, volume unit)``, e.g. ``("GPa", "Å³")``, or by
default the units the data file's column names give (``r.units``). The
length unit of a cell-edge fit is the volume unit without its cube (Å for
Å³). ``color``, ``label`` and further keywords style the main artist of each
plot (the fitted curve, the ellipse); the legend is left to the caller
(``ax.legend()``), and two fits drawn on one axes get a colour and one legend
entry each.
"""

from typing import Optional, Sequence, Tuple

import matplotlib.pyplot as plt
import numpy as np
from matplotlib.axes import Axes
from matplotlib.figure import Figure
from matplotlib.ticker import MaxNLocator
from mpl_toolkits.axes_grid1 import make_axes_locatable

__all__ = ["fit", "ff", "ellipse", "summary", "isotherms"]

_STRAIN_AXES = {
    "birch-murnaghan": ("Eulerian strain f", "normalised pressure F", True),
    "natural-strain": ("natural strain f", "normalised pressure F", True),
    # eta = (V/Vo)^(1/3) and ln H, H = P eta^2 / (3 (1 - eta)), in units of pressure.
    "vinet": ("(V/V$_0$)$^{1/3}$", "ln H", False),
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

Units = Optional[Tuple[Optional[str], Optional[str]]]


def _units_of(r, units: Units) -> Tuple[Optional[str], Optional[str]]:
    """(pressure unit, volume unit): those given, else those of the data file."""
    if units is None:
        units = getattr(r, "units", None) or (None, None)
    if len(units) != 2:
        raise ValueError(f"units: a pair (pressure unit, volume unit), not {units!r}")
    return units[0] or None, units[1] or None


def _length_unit(volume_unit: Optional[str]) -> Optional[str]:
    """The unit of a cell edge from that of a volume: Å from Å³, A from A^3."""
    if volume_unit is None:
        return None
    for cube in ("³", "^3", "**3"):
        if volume_unit.endswith(cube):
            return volume_unit[: -len(cube)]
    return volume_unit


def _unit(units: Units, quantity: str) -> Optional[str]:
    """The unit of "P" or "V" in a pair of units given by the caller (None: none)."""
    if units is None:
        return None
    if len(units) != 2:
        raise ValueError(f"units: a pair (pressure unit, volume unit), not {units!r}")
    return (units[0] if quantity == "P" else units[1]) or None


def _label(quantity: str, unit: Optional[str]) -> str:
    return f"{quantity} ({unit})" if unit else quantity


def _volume_label(r, units) -> str:
    _, volume_unit = _units_of(r, units)
    return _label("a", _length_unit(volume_unit)) if r.model.linear else _label("V", volume_unit)


def _pressure_label(r, units) -> str:
    return _label("P", _units_of(r, units)[0])


def _parameter_unit(r, name: str, units) -> Optional[str]:
    """The unit of a parameter: volume (length) for Vo (ao), pressure for Ko, 1/P for Kpp."""
    pressure_unit, volume_unit = _units_of(r, units)
    if name == "Vo":
        return volume_unit
    if name == "ao":
        return _length_unit(volume_unit)
    if name == "Ko":
        return pressure_unit
    if name == "Kpp" and pressure_unit:
        return f"{pressure_unit}$^{{-1}}$"
    thermal = {"alpha0": "K$^{-1}$", "alpha1": "K$^{-2}$", "alpha2": "K", "theta0": "K",
               "dKdT": f"{pressure_unit}/K" if pressure_unit else None}
    return thermal.get(name)


def _new_axes(ax: Optional[Axes]) -> Axes:
    if ax is None:
        _, ax = plt.subplots(layout="constrained")
    return ax


def _colour(ax: Axes, color):
    """The colour asked for, else the next of the axes' cycle."""
    return color if color is not None else ax._get_lines.get_next_color()


def _markers(ax, x, y, kept, colour, xerr=None, yerr=None):
    """Points: those fitted filled (with error bars where given), the others
    hollow; values that do not exist (NaN) left out. No legend entries."""
    shown = np.isfinite(x) & np.isfinite(y)
    style = dict(fmt="o", ms=4, capsize=2, color=colour, zorder=3, label="_nolegend_")

    def bars(e, where):
        return None if e is None else np.nan_to_num(e, nan=0.0)[where]

    filled = kept & shown
    ax.errorbar(x[filled], y[filled], xerr=bars(xerr, filled), yerr=bars(yerr, filled), **style)
    hollow = ~kept & shown
    if hollow.any():
        ax.errorbar(x[hollow], y[hollow], xerr=bars(xerr, hollow), yerr=bars(yerr, hollow), mfc="none", **style)


def _pressure_span(P):
    """Pressures for a curve: from the lowest of 0 and the data to just beyond the highest."""
    low = min(0.0, float(np.nanmin(P)))
    high = float(np.nanmax(P))
    return np.linspace(low, high + 0.03 * (high - low), 200)


def _excluded(r):
    return np.asarray(r.points["excluded"], dtype=bool)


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


def fit(r, ax: Optional[Axes] = None, residuals=True, units: Units = None, color=None, label=None,
        **kwargs) -> Tuple[Axes, Optional[Axes]]:
    """P-V data with error bars, the fitted curve with its one-sigma band, and residuals.

    Parameters
    ----------
    r : FitResult
        A fit (`eoscore.fit`, `eoscore.load_fit`).
    ax : matplotlib.axes.Axes, optional
        The axes to draw on; with residuals the residual panel is split off
        below it. New axes when None.
    residuals : {True, False, "pressure", "sigma"}, default True
        A panel of residuals below, sharing the pressure axis: True gives
        the normalised residuals (P - Pcalc) sqrt(w) of weighted fits and
        P - Pcalc with unit weights; "pressure" or "sigma" to choose; False
        for none.
    units : (str, str), optional
        The pressure and volume units of the labels; by default those of
        the data file's column names.
    color : colour, optional
        Of the curve, its band and the data; by default the next colour of
        the axes.
    label : str, optional
        The curve's legend entry (the one entry this plot adds); by default
        "<eos> fit".
    **kwargs
        Passed to the curve's `Axes.plot`.

    Returns
    -------
    (Axes, Axes or None)
        The main axes and the residual axes.

    Notes
    -----
    The curve is `r.volume` over the data's pressure range and the band its
    propagated standard uncertainty. Points left out of the fit are hollow,
    here and in the residual panel.
    """
    if residuals is not True and residuals not in (False, "pressure", "sigma"):
        raise ValueError(f"residuals: True, False, 'pressure' or 'sigma', not {residuals!r}")
    ax, rax = _axes_with_residuals(ax, residuals)
    _draw_fit(ax, rax, r, residuals, units, color, label, kwargs)
    return ax, rax


def _draw_fit(ax, rax, r, residuals, units, color, label, kwargs):
    """The fit on ax, its residuals on rax (None: no residual panel)."""
    points = r.points
    P, V = points["P"], points["V"]
    colour = _colour(ax, color)
    curve_P = _pressure_span(P)
    curve_V, curve_sigma = r.volume(curve_P, sigma=True)
    ax.fill_between(curve_P, curve_V - curve_sigma, curve_V + curve_sigma, color=colour, alpha=0.25, lw=0,
                    label="_nolegend_")
    ax.plot(curve_P, curve_V, color=colour, label=f"{r.model.eos} fit" if label is None else label, **kwargs)
    _markers(ax, P, V, ~_excluded(r), colour, points["sigma_P"], points["sigma_V"])
    ax.set_ylabel(_volume_label(r, units))
    if rax is None:
        ax.set_xlabel(_pressure_label(r, units))
        return
    ax.tick_params(labelbottom=False)
    _residual_panel(rax, r, residuals, units, colour)


def _normalised_residuals(r):
    points = r.points
    if "normalised_residual" in points:
        return points["normalised_residual"]
    with np.errstate(invalid="ignore"):
        return points["residual"] * np.sqrt(points["weight"])  # NaN without a weight


def _residual_panel(rax, r, mode, units, colour):
    points = r.points
    if mode is True:
        mode = "pressure" if r.weighting == "unit" else "sigma"
    if mode == "sigma":
        values = _normalised_residuals(r)
        errors = None
        label = "(P − Pcalc) √w"
    else:
        values = points["residual"]
        errors = points["sigma_P"]
        label = _label("P − Pcalc", _units_of(r, units)[0])
    rax.axhline(0.0, color="0.5", lw=0.8, zorder=1)
    _markers(rax, points["P"], values, ~_excluded(r), colour, None, errors)
    rax.set_ylabel(label)
    rax.set_xlabel(_pressure_label(r, units))


def ff(r, ax: Optional[Axes] = None, units: Units = None, color=None, label=None, **kwargs) -> Axes:
    """F against f of the data, with the fitted line and its band.

    Parameters
    ----------
    r : FitResult
        A fit of a Birch-Murnaghan, Natural Strain or Vinet EoS.
    ax : matplotlib.axes.Axes, optional
        New axes when None.
    units : (str, str), optional
        The units of the labels; by default those of the data file.
    color, label, **kwargs
        Of the fitted line (its one legend entry), as for `fit`.

    Returns
    -------
    Axes

    Notes
    -----
    The strain and normalised pressure of each point come from `r.ff()`
    (for Vinet eta = (V/Vo)^(1/3) and ln H). The band of the line is its
    standard uncertainty propagated from the covariance. Points whose sigma
    of f exceeds |f| (near P = 0) say little of the slope: they are drawn
    hollow without error bars and left out of the axis limits, which come
    from the points that determine the slope. Points at zero pressure or
    strain, or whose pressure and strain differ in sign, have no F and are
    not drawn. The error bars of points without sigmas of their own would
    come from the ESD of Vo alone, the same for every point and fully
    correlated: they are not drawn as bars (the band shows them).
    """
    if r.model.type not in _STRAIN_AXES:
        raise ValueError("ff: a Murnaghan fit has no finite strain")
    x_label, y_label, y_has_unit = _STRAIN_AXES[r.model.type]
    ax = _new_axes(ax)
    colour = _colour(ax, color)
    points = r.ff()
    keys = list(points)  # f, sigma_f, F, sigma_F (eta, sigma_eta, lnH, sigma_lnH)
    f, sigma_f = points[keys[0]], points[keys[1]]
    F, sigma_F = points[keys[2]].copy(), points[keys[3]]
    vinet = r.model.type == "vinet"
    compression = 1.0 - f if vinet else f
    F[~(r.points["P"] * compression > 0.0)] = np.nan
    own = np.nan_to_num(r.points["sigma_P"]) > 0
    own |= np.nan_to_num(r.points["sigma_V"]) > 0
    deviation = np.abs(compression)
    determining = np.isfinite(F) & ~(sigma_f > deviation) & ~_excluded(r)
    loose = np.isfinite(F) & (sigma_f > deviation) & ~_excluded(r)
    bars = determining & own
    style = dict(ms=4, color=colour, zorder=3, label="_nolegend_")
    if bars.any():
        ax.errorbar(f[bars], F[bars], xerr=sigma_f[bars], yerr=sigma_F[bars], fmt="o", capsize=2, **style)
    plain = determining & ~own
    if plain.any():
        ax.plot(f[plain], F[plain], "o", **style)
    hollow = loose | (np.isfinite(F) & _excluded(r))
    if hollow.any():
        ax.plot(f[hollow], F[hollow], "o", mfc="none", **style)

    chosen = determining if determining.any() else np.isfinite(F)
    if chosen.any():
        low, high = np.min(f[chosen]), np.max(f[chosen])
        low, high = (min(low, 1.0), max(high, 1.0)) if vinet else (min(low, 0.0), max(high, 0.0))
        line_f = np.linspace(low, high, 100)
        line_F, line_sigma = r.normalised_pressure(line_f, sigma=True)
        ax.fill_between(line_f, line_F - line_sigma, line_F + line_sigma, color=colour, alpha=0.25, lw=0,
                        label="_nolegend_")
        ax.plot(line_f, line_F, color=colour, label=f"{r.model.eos} fit" if label is None else label, **kwargs)
        top = np.concatenate([F[chosen] + np.where(bars[chosen], sigma_F[chosen], 0.0), line_F + line_sigma])
        bottom = np.concatenate([F[chosen] - np.where(bars[chosen], sigma_F[chosen], 0.0), line_F - line_sigma])
        _set_limits(ax.set_xlim, low, high)
        _set_limits(ax.set_ylim, np.nanmin(bottom), np.nanmax(top))
    pressure_unit = _units_of(r, units)[0]
    ax.set_xlabel(x_label)
    if vinet:
        ax.set_ylabel(f"ln(H/{pressure_unit})" if pressure_unit else y_label)
    else:
        ax.set_ylabel(_label(y_label, pressure_unit) if y_has_unit else y_label)
    return ax


def _set_limits(setter, low, high, margin=0.06):
    span = high - low
    if not np.isfinite(span):
        return
    pad = margin * span if span > 0 else 0.05 * max(abs(low), 1e-12)
    setter(low - pad, high + pad)


def ellipse(r, x: str = "Ko", y: str = "Kp", levels: Sequence[float] = (0.683, 0.954), ax: Optional[Axes] = None,
            units: Units = None, n: int = 200, color=None, label=None, **kwargs) -> Axes:
    """Joint confidence ellipses of two refined parameters, with the fitted values.

    Parameters
    ----------
    r : FitResult
        A fit in which x and y are refined.
    x, y : str
        Parameter names as in `r.names` ("Vo" or "ao", "Ko", "Kp", "Kpp").
    levels : sequence of float, default (0.683, 0.954)
        Confidence levels of the two parameters jointly; the first ellipse
        solid, the others dashed.
    ax : matplotlib.axes.Axes, optional
        New axes when None.
    units : (str, str), optional
        The units of the labels; by default those of the data file.
    n : int, default 200
        Points of each closed polyline (`r.ellipse`).
    color, label, **kwargs
        Of the first ellipse (its one legend entry, by default "<eos> fit,
        68.3 %"); the others take its colour.

    Returns
    -------
    Axes
    """
    ax = _new_axes(ax)
    colour = _colour(ax, color)
    for i, level in enumerate(levels):
        ex, ey = _ellipse_of(r, x, y, level, n)
        if i == 0:
            first = f"{r.model.eos} fit, {100 * level:.1f} %" if label is None else label
            ax.plot(ex, ey, color=colour, lw=1.5, label=first, **kwargs)
        else:
            ax.plot(ex, ey, color=colour, lw=1.0, ls="--", label="_nolegend_")
    ax.plot([r.params[x]], [r.params[y]], "+", color=colour, ms=8, label="_nolegend_")
    ax.set_xlabel(_label(_SYMBOLS.get(x, x), _parameter_unit(r, x, units)))
    ax.set_ylabel(_label(_SYMBOLS.get(y, y), _parameter_unit(r, y, units)))
    _few_ticks(ax)
    return ax


def _few_ticks(ax):
    """Ticks whose labels keep apart: at most four on x, without an offset
    that would make a tick label of 301.78 read '+3.0178e2'."""
    ax.xaxis.set_major_locator(MaxNLocator(nbins=4, min_n_ticks=2))
    ax.yaxis.set_major_locator(MaxNLocator(nbins=5, min_n_ticks=2))
    ax.ticklabel_format(useOffset=False)


def summary(r, fig: Optional[Figure] = None, units: Units = None, label: Optional[str] = None,
            figure: Optional[Figure] = None) -> Figure:
    """The plots of a fit in one figure.

    P-V with residuals on the left, F-f (not for Murnaghan fits) and the
    Ko-Kp ellipses (when both are refined; else the first two refined
    parameters) on the right, each panel with its legend where it keeps off
    the data. A thermal fit shows isotherms (P-V at each temperature with
    residuals) on the left and the Ko-dKdT (expansion) or gamma0-q (mgd)
    ellipses on the right.

    Parameters
    ----------
    r : FitResult
        The fit.
    fig : matplotlib.figure.Figure, optional
        The figure to draw in (given a constrained layout); a new one when
        None. ``figure=`` is the same.
    units : (str, str), optional
        The units of the labels; by default those of the data file.
    label : str, optional
        The title, by default the data file's name.

    Returns
    -------
    Figure
    """
    fig = fig if fig is not None else figure
    if _is_thermal(r):
        return _thermal_summary(r, fig, units)
    if fig is None:
        fig = plt.figure(figsize=(11.0, 6.0), layout="constrained")
    else:
        fig.set_layout_engine("constrained")
    grid = fig.add_gridspec(2, 2, width_ratios=(1.4, 1.0))
    left = grid[:, 0].subgridspec(2, 1, height_ratios=(2.6, 1), hspace=0.0)
    ax = fig.add_subplot(left[0])
    colour = "C0"
    _draw_fit(ax, fig.add_subplot(left[1], sharex=ax), r, True, units, colour, None, {})
    ax.legend(loc="best")
    if r.model.type in _STRAIN_AXES:
        ff(r, ax=fig.add_subplot(grid[0, 1]), units=units, color=colour).legend(loc="best")
    pair = ("Ko", "Kp") if {"Ko", "Kp"} <= set(r.names) else tuple(r.names[:2])
    if len(pair) == 2:
        ellipse(r, *pair, ax=fig.add_subplot(grid[1, 1]), units=units, color=colour).legend(loc="best")
    title = label if label is not None else (r.file.rsplit("/", 1)[-1] if r.file else f"{r.model.eos} fit")
    fig.suptitle(title)
    return fig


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

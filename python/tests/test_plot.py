"""eoscore.plot on the Agg backend, checked through the artists it draws, and
the figure files."""

import xml.etree.ElementTree as ElementTree

import numpy as np
import pytest

eoscore = pytest.importorskip("eoscore")
matplotlib = pytest.importorskip("matplotlib")
matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402
from matplotlib.collections import PolyCollection  # noqa: E402
from matplotlib.colors import to_rgba  # noqa: E402

EXCLUDED = [3]


@pytest.fixture(scope="module")
def r(examples):
    return eoscore.fit(eoscore.read_data(examples / "stishovite_nishihara2005_300K.csv"), exclude=EXCLUDED)


@pytest.fixture(scope="module")
def corundum(examples):
    """53 points without sigmas: unit weights."""
    return eoscore.fit(eoscore.read_data(examples / "corundum_dewaele2013.csv"), eos="vinet")


@pytest.fixture(autouse=True)
def close_figures():
    yield
    plt.close("all")


def labelled(ax):
    return [line for line in ax.get_lines() if not line.get_label().startswith("_")]


def marker_lines(ax):
    """The data markers: (filled, hollow)."""
    markers = [line for line in ax.get_lines() if line.get_marker() == "o" and len(line.get_xdata())]
    filled = [line for line in markers if line.get_markerfacecolor() != "none"]
    hollow = [line for line in markers if line.get_markerfacecolor() == "none"]
    return filled, hollow


def band_half_width(ax, x):
    (band,) = [c for c in ax.collections if isinstance(c, PolyCollection)]
    vertices = band.get_paths()[0].vertices
    return np.array([np.ptp(vertices[np.isclose(vertices[:, 0], p, rtol=0, atol=1e-12), 1]) / 2 for p in x])


def propagated(r, quantity, x, step=1e-6):
    """The sigma of a model quantity at x, by central differences of our own
    models over the refined parameters and the covariance."""
    free = {k: v for k, v in r.params.items() if k not in r.model.implied}
    gradient = []
    for name in r.names:
        up, down = dict(free), dict(free)
        h = step * abs(free[name])
        up[name] += h
        down[name] -= h
        gradient.append((getattr(eoscore.Model(r.model.eos, **up), quantity)(x)
                         - getattr(eoscore.Model(r.model.eos, **down), quantity)(x)) / (2 * h))
    g = np.array(gradient)
    return np.sqrt(np.einsum("in,ij,jn->n", g, r.covariance, g))


def test_fit_plot_draws_the_model_its_band_the_data_and_the_residuals(r):
    ax, rax = eoscore.plot.fit(r, units=("GPa", "Å³"))
    (curve,) = labelled(ax)
    assert curve.get_label() == "bm3 fit"
    P, V = curve.get_xdata(), curve.get_ydata()
    np.testing.assert_allclose(r.model.pressure(V), P, rtol=1e-12, atol=1e-9)
    sample = P[::40]
    np.testing.assert_allclose(band_half_width(ax, sample), propagated(r, "volume", sample), rtol=1e-4)

    excluded = r.points["excluded"]
    filled, hollow = marker_lines(ax)
    np.testing.assert_array_equal(filled[0].get_xydata(), np.c_[r.points["P"], r.points["V"]][~excluded])
    np.testing.assert_array_equal(hollow[0].get_xydata(), np.c_[r.points["P"], r.points["V"]][excluded])

    # Weighted from sigma V: the residuals are (P - Pcalc) sqrt(w); the
    # excluded point is there too, hollow, where it has a value.
    filled, hollow = marker_lines(rax)
    scaled = r.points["residual"] * np.sqrt(r.points["weight"])
    np.testing.assert_allclose(filled[0].get_ydata(), scaled[~excluded], rtol=1e-15)
    assert rax.get_shared_x_axes().joined(ax, rax)
    assert ax.get_ylabel() == "V (Å³)" and rax.get_xlabel() == "P (GPa)"


def test_fit_plot_splits_the_given_axes_and_can_leave_out_the_residuals(r):
    figure, ax = plt.subplots()
    main, rax = eoscore.plot.fit(r, ax=ax, residuals="pressure")
    assert main is ax and len(figure.axes) == 2 and rax.get_ylabel() == "P − Pcalc"
    filled, hollow = marker_lines(rax)
    np.testing.assert_array_equal(filled[0].get_ydata(), r.points["residual"][~r.points["excluded"]])
    np.testing.assert_array_equal(hollow[0].get_ydata(), r.points["residual"][r.points["excluded"]])
    only, none = eoscore.plot.fit(r, residuals=False)
    assert none is None and len(only.figure.axes) == 1
    with pytest.raises(ValueError, match="residuals"):
        eoscore.plot.fit(r, residuals="percent")


def test_two_fits_on_one_axes_get_two_colours_and_one_legend_entry_each(r, corundum):
    figure, ax = plt.subplots()
    eoscore.plot.fit(r, ax=ax, residuals=False)
    eoscore.plot.fit(corundum, ax=ax, residuals=False, label="corundum", lw=3)
    legend = ax.legend()
    assert [t.get_text() for t in legend.get_texts()] == ["bm3 fit", "corundum"]
    first, second = labelled(ax)
    assert to_rgba(first.get_color()) != to_rgba(second.get_color()) and second.get_linewidth() == 3
    # Each fit's data take the colour of its curve.
    for curve in (first, second):
        assert any(to_rgba(m.get_color()) == to_rgba(curve.get_color()) for m in marker_lines(ax)[0])
    ax2 = eoscore.plot.ff(r, color="red")
    assert to_rgba(labelled(ax2)[0].get_color()) == to_rgba("red")


def test_cell_edge_fits_label_their_axis_with_a_length(r, tmp_path):
    path = tmp_path / "edges.csv"
    path.write_text("P (GPa),a (Å)\n" + "".join(f"{p!r},{a!r}\n" for p, a in zip(r.points["P"],
                                                                                 np.cbrt(r.points["V"]))))
    edges = eoscore.fit(eoscore.read_data(path), weights="unit")
    assert edges.units == ("GPa", "Å")
    ax, rax = eoscore.plot.fit(edges)
    assert ax.get_ylabel() == "a (Å)" and rax.get_xlabel() == "P (GPa)"
    ax, _ = eoscore.plot.fit(edges, units=("GPa", "Å³"))
    assert ax.get_ylabel() == "a (Å)"
    assert eoscore.plot.ellipse(edges, "ao", "Ko").get_xlabel() == "$a_0$ (Å)"


def test_ff_plot_draws_points_the_line_and_its_band(r):
    ax = eoscore.plot.ff(r, units=("GPa", "Å³"))
    ff = r.ff()
    (line,) = labelled(ax)
    np.testing.assert_array_equal(line.get_ydata(), r.model.normalised_pressure(line.get_xdata()))
    x = line.get_xdata()[::20]
    np.testing.assert_allclose(band_half_width(ax, x), propagated(r, "normalised_pressure", x), rtol=1e-4)
    filled, hollow = marker_lines(ax)
    f, sigma_f = ff["f"], ff["sigma_f"]
    determining = ~r.points["excluded"] & (r.points["P"] != 0) & (sigma_f <= np.abs(f))
    assert sorted(filled[0].get_xdata()) == sorted(f[determining])
    # The point near P = 0 whose sigma f exceeds |f| is hollow, without a bar,
    # and outside the limits' reckoning; the excluded one hollow too.
    loose = ~r.points["excluded"] & (r.points["P"] != 0) & (sigma_f > np.abs(f))
    hollow_x = np.concatenate([h.get_xdata() for h in hollow])
    assert set(f[loose]) | set(f[r.points["excluded"]]) <= set(hollow_x)
    low, high = ax.get_ylim()
    F = ff["F"][determining]
    assert low <= F.min() and F.max() <= high and (high - low) < 4 * (np.ptp(F) + 2 * ff["sigma_F"].max())
    assert ax.get_xlabel() == "Eulerian strain f" and ax.get_ylabel() == "normalised pressure F (GPa)"


def test_ff_plot_of_vinet_data_without_sigmas(corundum):
    ax = eoscore.plot.ff(corundum, units=("GPa", "Å³"))
    assert ax.get_xlabel() == "(V/V$_0$)$^{1/3}$" and ax.get_ylabel() == "ln(H/GPa)"
    # Without sigmas of their own, the points' sigmas would be the ESD of Vo
    # alone, fully correlated: no error bars (the band shows them).
    assert not [c for c in ax.collections if c.__class__.__name__ == "LineCollection" and len(c.get_segments())]
    (line,) = labelled(ax)
    np.testing.assert_allclose(line.get_ydata(), corundum.model.normalised_pressure(line.get_xdata()))


def test_ellipse_plot_draws_closed_ellipses_at_each_level(r):
    ax = eoscore.plot.ellipse(r, "Ko", "Kp", levels=(0.683, 0.954))
    lines = [line for line in ax.get_lines() if line.get_marker() in ("None", None, "")]
    for line, level in zip(lines, (0.683, 0.954)):
        x, y = line.get_xdata(), line.get_ydata()
        assert (x[0], y[0]) == (x[-1], y[-1])
        want_x, want_y = r.ellipse("Ko", "Kp", level=level)
        np.testing.assert_array_equal(x, want_x)
        np.testing.assert_array_equal(y, want_y)
    assert [line.get_label() for line in labelled(ax)] == ["bm3 fit, 68.3 %"]
    (centre,) = [line for line in ax.get_lines() if line.get_marker() == "+"]
    assert (centre.get_xdata()[0], centre.get_ydata()[0]) == (r.params["Ko"], r.params["Kp"])


def overlapping(boxes):
    return any(a.overlaps(b) for i, a in enumerate(boxes) for b in boxes[i + 1:])


def test_summary_keeps_tick_labels_and_legends_apart_from_each_other_and_the_data(examples):
    # Fixing Kp gives a narrow Vo-Ko ellipse (Vo within a few hundredths):
    # long tick labels that ran together.
    r = eoscore.fit(eoscore.read_data(examples / "stishovite_andrault2003.csv"), fix={"Kp": 4.59})
    figure = eoscore.plot.summary(r)
    figure.canvas.draw()
    renderer = figure.canvas.get_renderer()
    for ax in figure.axes:
        labels = [t for t in ax.get_xticklabels() if t.get_visible() and t.get_text()]
        assert not overlapping([t.get_window_extent(renderer) for t in labels]), ax.get_xlabel()
        legend = ax.get_legend()
        if legend is None:
            continue
        box = legend.get_window_extent(renderer)
        for line in ax.get_lines():
            if line.get_marker() == "o":
                xy = ax.transData.transform(np.c_[line.get_xdata(), line.get_ydata()])
                assert not any(box.contains(x, y) for x, y in xy), ax.get_xlabel()
    assert figure._suptitle.get_text() == "stishovite_andrault2003.csv"


def test_summary_in_a_given_figure_has_a_constrained_layout_and_the_label_as_title(r):
    figure = plt.figure(figsize=(9, 5))
    assert eoscore.plot.summary(r, fig=figure, label="run 7") is figure
    assert figure.get_layout_engine().__class__.__name__ == "ConstrainedLayoutEngine"
    assert figure._suptitle.get_text() == "run 7"
    not_converged = eoscore.fit(P=r.points["P"], V=r.points["V"], weights="unit", start={"Vo": 46.0})
    title = eoscore.plot.summary(not_converged)._suptitle.get_text()
    assert title == "bm3 fit" and not_converged.status not in title


@pytest.mark.parametrize("suffix", ["png", "svg"])
def test_summary_figure_saves_as_png_and_svg(r, tmp_path, suffix):
    figure = eoscore.plot.summary(r, units=("GPa", "Å³"))
    assert len(figure.axes) == 4  # fit, residuals, F-f, ellipses
    path = tmp_path / f"fit.{suffix}"
    figure.savefig(path)
    if suffix == "png":
        assert path.read_bytes()[:8] == b"\x89PNG\r\n\x1a\n"
    else:
        assert ElementTree.parse(path).getroot().tag.endswith("svg")


def test_units_of_the_column_names_travel_with_the_fit_and_its_json(r, tmp_path):
    path = tmp_path / "units.csv"
    path.write_text("P (GPa),V (Å³),sig(V)\n" + "".join(
        f"{p!r},{v!r},0.02\n" for p, v in zip(r.points["P"], r.points["V"])))
    fit = eoscore.fit(eoscore.read_data(path))
    fit.save(tmp_path / "fit.json")
    loaded = eoscore.load_fit(tmp_path / "fit.json")
    assert fit.units == loaded.units == ("GPa", "Å³")
    ax, rax = eoscore.plot.fit(loaded)
    assert ax.get_ylabel() == "V (Å³)" and rax.get_xlabel() == "P (GPa)"
    assert eoscore.plot.ellipse(loaded).get_xlabel() == "$K_0$ (GPa)"

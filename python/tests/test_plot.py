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

EXCLUDED = [3]


@pytest.fixture(scope="module")
def r(examples):
    return eoscore.fit(eoscore.read_data(examples / "stishovite_nishihara2005_300K.csv"), exclude=EXCLUDED)


@pytest.fixture(autouse=True)
def close_figures():
    yield
    plt.close("all")


def line_labelled(ax, label):
    (line,) = [line for line in ax.get_lines() if line.get_label() == label]
    return line


def marker_lines(ax):
    """The data markers of the error bars: (filled, hollow)."""
    markers = [line for line in ax.get_lines() if line.get_marker() == "o"]
    filled = [line for line in markers if line.get_markerfacecolor() != "none"]
    hollow = [line for line in markers if line.get_markerfacecolor() == "none"]
    return filled, hollow


def sigma_of_volume(r, P, step=1e-6):
    """The propagated sigma of V(P), by central differences of our own models."""
    free = {k: v for k, v in r.params.items() if k not in r.model.implied}
    gradient = []
    for name in r.names:
        up, down = dict(free), dict(free)
        h = step * abs(free[name])
        up[name] += h
        down[name] -= h
        gradient.append((eoscore.Model(r.model.eos, **up).volume(P)
                         - eoscore.Model(r.model.eos, **down).volume(P)) / (2 * h))
    g = np.array(gradient)
    return np.sqrt(np.einsum("in,ij,jn->n", g, r.covariance, g))


def test_fit_plot_draws_the_model_its_band_the_data_and_the_residuals(r):
    ax, rax = eoscore.plot.fit(r, units=("GPa", "Å³"))
    curve = line_labelled(ax, "bm3 fit")
    P, V = curve.get_xdata(), curve.get_ydata()
    np.testing.assert_allclose(r.model.pressure(V), P, rtol=1e-12, atol=1e-9)

    (band,) = [c for c in ax.collections if isinstance(c, PolyCollection)]
    vertices = band.get_paths()[0].vertices
    sample = P[::40]
    half_width = np.array([np.ptp(vertices[np.isclose(vertices[:, 0], p, rtol=0, atol=1e-12), 1]) / 2
                           for p in sample])
    np.testing.assert_allclose(half_width, sigma_of_volume(r, sample), rtol=1e-4)

    excluded = r.points["excluded"]
    filled, hollow = marker_lines(ax)
    np.testing.assert_array_equal(filled[0].get_xydata(), np.c_[r.points["P"], r.points["V"]][~excluded])
    np.testing.assert_array_equal(hollow[0].get_xydata(), np.c_[r.points["P"], r.points["V"]][excluded])

    # Weighted from sigma V: the residuals are (P - Pcalc)/sigma.
    filled, hollow = marker_lines(rax)
    scaled = r.points["residual"] * np.sqrt(r.points["weight"])
    np.testing.assert_allclose(filled[0].get_ydata(), scaled[~excluded], rtol=1e-15)
    assert len(hollow) == 0 or np.isnan(hollow[0].get_ydata()).all()
    assert rax.get_shared_x_axes().joined(ax, rax)
    assert ax.get_ylabel() == "V (Å³)" and rax.get_xlabel() == "P (GPa)"


def test_fit_plot_splits_the_given_axes_and_can_leave_out_the_residuals(r):
    figure, ax = plt.subplots()
    main, rax = eoscore.plot.fit(r, ax=ax, residuals="pressure")
    assert main is ax and len(figure.axes) == 2 and rax.get_ylabel() == "P − Pcalc"
    filled, _ = marker_lines(rax)
    np.testing.assert_array_equal(filled[0].get_ydata(), r.points["residual"][~r.points["excluded"]])
    only, none = eoscore.plot.fit(r, residuals=False)
    assert none is None and len(only.figure.axes) == 1
    with pytest.raises(ValueError, match="residuals"):
        eoscore.plot.fit(r, residuals="percent")


def test_ff_plot_draws_the_points_and_the_model_line(r):
    ax = eoscore.plot.ff(r)
    ff = r.ff()
    filled, hollow = marker_lines(ax)
    kept = ~r.points["excluded"] & (r.points["P"] != 0)  # F at P = 0 says nothing: not drawn
    np.testing.assert_array_equal(filled[0].get_xydata(), np.c_[ff["f"], ff["F"]][kept])
    assert len(hollow[0].get_xdata()) == len(EXCLUDED)
    line = line_labelled(ax, "bm3 fit")
    np.testing.assert_array_equal(line.get_ydata(), r.model.normalised_pressure(line.get_xdata()))
    assert ax.get_xlabel() == "Eulerian strain f"


def test_ellipse_plot_draws_closed_ellipses_at_each_level(r):
    ax = eoscore.plot.ellipse(r, "Ko", "Kp", levels=(0.683, 0.954))
    for label, level in [("68.3 %", 0.683), ("95.4 %", 0.954)]:
        line = line_labelled(ax, label)
        x, y = line.get_xdata(), line.get_ydata()
        assert (x[0], y[0]) == (x[-1], y[-1])
        want_x, want_y = r.ellipse("Ko", "Kp", level=level)
        np.testing.assert_array_equal(x, want_x)
        np.testing.assert_array_equal(y, want_y)
    centre = line_labelled(ax, "fit")
    assert (centre.get_xdata()[0], centre.get_ydata()[0]) == (r.params["Ko"], r.params["Kp"])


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

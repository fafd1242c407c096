"""eoscore.fit: the published fits, the options talvor fit shares, the
propagated uncertainties against independent computations, saving and
loading, and requests that cannot be fitted."""

import json

import numpy as np
import pytest

eoscore = pytest.importorskip("eoscore")
stats = pytest.importorskip("scipy.stats")

NISHIHARA = "stishovite_nishihara2005_300K.csv"
CORUNDUM = "corundum_dewaele2013.csv"
ANDRAULT = "stishovite_andrault2003.csv"


@pytest.fixture(scope="module")
def stishovite(examples):
    return eoscore.read_data(examples / NISHIHARA)


@pytest.fixture(scope="module")
def unit_fit(stishovite):
    return eoscore.fit(stishovite, eos="bm3", weights="unit")


def printed(value, esd, decimals):
    """A value and its ESD as a paper prints them with `decimals` decimals."""
    return round(value, decimals), round(esd, decimals)


# The published fits (the files' notes), to the digits they were printed with.
@pytest.mark.parametrize("name, eos, weights, published", [
    # Nishihara et al. 2005: V0 46.56(1), K0 296(5), K' 4.2(4)
    (NISHIHARA, "bm3", "unit", {"Vo": (46.56, 0.01, 2), "Ko": (296, 5, 0), "Kp": (4.2, 0.4, 1)}),
    # Andrault et al. 2003 with both sigmas: the notes' own refit, 46.503(16), 317.5(6.5), 4.02(34)
    (ANDRAULT, "bm3", "both", {"Vo": (46.503, 0.016, 3), "Ko": (317.5, 6.5, 1), "Kp": (4.02, 0.34, 2)}),
])
def test_published_fits_are_reproduced(examples, name, eos, weights, published):
    r = eoscore.fit(eoscore.read_data(examples / name), eos=eos, weights=weights)
    assert r.converged and r.status == "converged"
    for parameter, (value, esd, decimals) in published.items():
        assert printed(r.params[parameter], r.esd[parameter], decimals) == (value, esd), parameter


def test_corundum_vinet_fit_gives_the_published_95_percent_intervals(examples):
    # Dewaele & Torrent 2013: V0 255.45(52), K0 254.1(7.6), K' 4.00(15), errors as 95 % intervals.
    r = eoscore.fit(eoscore.read_data(examples / CORUNDUM), eos="vinet")
    assert r.converged and r.weighting == "unit" and r.rescaled
    for name, value, half_width in [("Vo", 255.45, 0.52), ("Ko", 254.1, 7.6), ("Kp", 4.00, 0.15)]:
        assert abs(r.params[name] - value) < half_width
        assert 1.96 * r.esd[name] == pytest.approx(half_width, rel=0.05)


@pytest.mark.parametrize("name, weighting", [(NISHIHARA, "v"), (CORUNDUM, "unit"), (ANDRAULT, "both")])
def test_auto_weights_follow_the_sigmas_of_the_file(examples, name, weighting):
    r = eoscore.fit(eoscore.read_data(examples / name))
    assert r.converged and r.weighting == weighting and r.model.eos == "bm3"


def test_auto_weights_fall_back_to_unit_weights_when_a_sigma_is_missing_on_some_rows(stishovite):
    sigma_V = stishovite.sigma_V.copy()
    sigma_V[[0, 4]] = np.nan  # not given
    r = eoscore.fit(P=stishovite.P, V=stishovite.V, sigma_V=sigma_V)
    assert r.weighting == "unit" and "1" in r.note and "5" in r.note


def test_arrays_and_file_give_the_same_bits(stishovite):
    from_file = eoscore.fit(stishovite)
    from_arrays = eoscore.fit(P=list(stishovite.P), V=stishovite.V, sigma_V=stishovite.sigma_V)
    assert from_arrays.params == from_file.params and from_arrays.esd == from_file.esd
    np.testing.assert_array_equal(from_arrays.covariance, from_file.covariance)


def test_excluded_points_are_left_out_and_kept_marked(stishovite):
    mask = np.zeros(len(stishovite), dtype=bool)
    mask[[0, 9]] = True
    by_index = eoscore.fit(stishovite, weights="unit", exclude=[0, -1])
    by_mask = eoscore.fit(stishovite, weights="unit", exclude=mask)
    kept = eoscore.fit(P=stishovite.P[1:9], V=stishovite.V[1:9], weights="unit")
    assert by_index.params == by_mask.params == kept.params
    points = by_index.points
    np.testing.assert_array_equal(points["excluded"], mask)
    np.testing.assert_array_equal(points["row"], np.arange(1, 11))
    assert np.isnan(points["weight"][mask]).all() and not np.isnan(points["weight"][~mask]).any()
    # Excluded points get Pcalc from the final model.
    np.testing.assert_array_equal(points["Pcalc"][mask], by_index.model.pressure(points["V"][mask]))


def test_fixed_and_started_parameters(stishovite, unit_fit):
    fixed = eoscore.fit(stishovite, weights="unit", fix={"V0": 46.56})
    assert fixed.names == ["Ko", "Kp"] and fixed.covariance.shape == (2, 2)
    assert fixed.params["Vo"] == 46.56 and np.isnan(fixed.esd["Vo"])
    started = eoscore.fit(stishovite, weights="unit", start={"Ko": 250.0, "K'": 6.0})
    for name in ("Vo", "Ko", "Kp"):
        assert started.params[name] == pytest.approx(unit_fit.params[name], rel=1e-6)
    # The implied K'' carries an ESD through the refined Ko and Kp.
    assert unit_fit.esd["Kpp"] > 0 and list(unit_fit.params) == ["Vo", "Ko", "Kp", "Kpp"]


def test_cell_edges_fitted_by_a_linear_eos(stishovite, unit_fit, tmp_path):
    edges = np.cbrt(stishovite.V)
    r = eoscore.fit(P=stishovite.P, V=edges, weights="unit", linear=True)
    assert r.model.linear and r.names == ["ao", "Ko", "Kp"] and "Vo" not in r.params
    assert r.params["ao"] ** 3 == pytest.approx(unit_fit.params["Vo"], rel=1e-9)
    assert r.params["Ko"] == pytest.approx(unit_fit.params["Ko"], rel=1e-7)
    a, sigma_a = r.volume(0.0, sigma=True)
    assert a == pytest.approx(r.params["ao"], rel=1e-15) and sigma_a == pytest.approx(r.esd["ao"], rel=1e-6)
    # A start value of ao makes the fit linear, as in talvor fit.
    started = eoscore.fit(P=stishovite.P, V=edges, weights="unit", start={"ao": 3.6})
    # From another start the minimiser reaches the same minimum, within what
    # its convergence test leaves (about 1e-8 of each value here).
    assert started.model.linear and started.params == pytest.approx(r.params, rel=1e-7)
    # linear=True reads a column named V as cell edges, and says so.
    path = tmp_path / "edges.csv"
    path.write_text("P,V\n" + "".join(f"{p!r},{a!r}\n" for p, a in zip(stishovite.P, edges)))
    named_v = eoscore.fit(eoscore.read_data(str(path)), weights="unit", linear=True)
    assert named_v.params == r.params and "column V read as cell edges" in str(named_v)


def test_exact_data_converge_on_their_model():
    # Every residual is 0 to rounding: the minimum is the model itself.
    m = eoscore.Model("bm3", Vo=100.0, Ko=160.0, Kp=4.0)
    V = np.linspace(100.0, 85.0, 8)
    r = eoscore.fit(P=m.pressure(V), V=V, weights="unit", start={"Vo": 100.0, "Ko": 160.0, "Kp": 4.0})
    assert r.converged and r.status == "converged" and r.status_detail == ""
    # (The module's model computes P with the console's arithmetic, 1e-8 from the fit's.)
    assert [r.params[k] for k in ("Vo", "Ko", "Kp")] == pytest.approx([100.0, 160.0, 4.0], rel=1e-7)


def test_a_fit_that_does_not_converge_is_returned_with_its_status():
    # Two distinct volumes cannot give three parameters.
    r = eoscore.fit(P=[0.0, 5.0, 5.0, 5.0], V=[46.5, 45.6, 45.6, 45.6], weights="unit", eos="bm3")
    assert not r.converged and r.status == "not determined"
    assert "cannot" in r.status_detail


def finite_difference_sigma(r, quantity, x, step=1e-6):
    """sqrt(g C g) with the gradient g of quantity(model, x) over the refined
    parameters by central differences of models of our own."""
    gradient = []
    for name in r.names:
        values = {k: v for k, v in r.params.items() if k not in r.model.implied}
        h = step * abs(values[name])
        up, down = dict(values), dict(values)
        up[name] += h
        down[name] -= h
        plus = quantity(eoscore.Model(r.model.eos, **up), x)
        minus = quantity(eoscore.Model(r.model.eos, **down), x)
        gradient.append((plus - minus) / (2 * h))
    g = np.array(gradient)
    return np.sqrt(np.einsum("i...,ij,j...->...", g, r.covariance, g))


@pytest.mark.parametrize("method, quantity, x", [
    ("volume", lambda m, P: m.volume(P), np.array([0.0, 5.0, 15.0, 30.0])),
    ("pressure", lambda m, V: m.pressure(V), np.array([46.56, 45.0, 43.0])),
    ("bulk_modulus_at_pressure", lambda m, P: m.bulk_modulus(m.volume(P)), np.array([0.0, 10.0, 25.0])),
])
def test_propagated_sigmas_against_finite_differences(unit_fit, method, quantity, x):
    value, sigma = getattr(unit_fit, method)(x, sigma=True)
    np.testing.assert_array_equal(value, quantity(unit_fit.model, x))
    np.testing.assert_allclose(sigma, finite_difference_sigma(unit_fit, quantity, x), rtol=1e-4)


def test_sigma_of_V_at_zero_pressure_is_the_esd_of_Vo(unit_fit):
    V, sigma = unit_fit.volume(0.0, sigma=True)
    assert V == unit_fit.params["Vo"] and sigma == pytest.approx(unit_fit.esd["Vo"], rel=1e-12)


def test_fit_methods_keep_the_shape_and_give_nan_where_no_volume(unit_fit):
    P = np.array([[0.0, 10.0], [-1000.0, np.nan]])  # -1000: beyond the pressure minimum
    V, sigma = unit_fit.volume(P, sigma=True)
    assert V.shape == sigma.shape == (2, 2)
    assert np.isnan(V[1]).all() and np.isnan(sigma[1]).all() and np.isfinite(V[0]).all()
    assert isinstance(unit_fit.volume(10.0), float)
    K, sigma_K = unit_fit.bulk_modulus_at_pressure([-1000.0], sigma=True)
    assert np.isnan(K).all() and np.isnan(sigma_K).all()


@pytest.mark.parametrize("linear, names, level", [
    (False, ("Ko", "Kp"), 0.683),
    (False, ("Vo", "Kp"), 0.954),
    (True, ("ao", "Ko"), 0.9),  # in the cell-edge terms of the result
])
def test_ellipse_is_closed_and_lies_on_its_chi2_contour(stishovite, linear, names, level):
    V = np.cbrt(stishovite.V) if linear else stishovite.V
    r = eoscore.fit(P=stishovite.P, V=V, weights="unit", linear=linear)
    x, y = r.ellipse(*names, level=level, n=101)
    assert x.shape == y.shape == (101,) and (x[0], y[0]) == (x[-1], y[-1])
    i, j = r.names.index(names[0]), r.names.index(names[1])
    block = r.covariance[np.ix_([i, j], [i, j])]
    d = np.stack([x - r.params[names[0]], y - r.params[names[1]]])
    distance = np.einsum("in,ij,jn->n", d, np.linalg.inv(block), d)
    np.testing.assert_allclose(distance, stats.chi2.ppf(level, 2), rtol=1e-6)


def test_strain_and_normalised_pressure_of_the_points(unit_fit):
    ff = unit_fit.ff()
    P, V, Vo = unit_fit.points["P"], unit_fit.points["V"], unit_fit.params["Vo"]
    f = ((V / Vo) ** (-2 / 3) - 1) / 2  # Eulerian strain, written here
    with np.errstate(divide="ignore", invalid="ignore"):
        F = P / (3 * f * (1 + 2 * f) ** 2.5)
    np.testing.assert_allclose(ff["f"], f, rtol=1e-6)
    finite = np.isfinite(ff["F"])
    np.testing.assert_allclose(ff["F"][finite], F[finite], rtol=1e-5)
    assert (ff["sigma_f"] > 0).all() and (ff["sigma_F"][P != 0] > 0).all() and ff["sigma_F"][P == 0] == 0
    # Vinet's are eta = (V/Vo)^(1/3) and ln H, H = P eta^2 / (3 (1 - eta)), named so.
    vinet = eoscore.fit(P=P, V=V, eos="vinet", weights="unit")
    eta = (V / vinet.params["Vo"]) ** (1 / 3)
    with np.errstate(divide="ignore", invalid="ignore"):
        lnH = np.log(P * eta ** 2 / (3 * (1 - eta)))
    ff = vinet.ff()
    assert list(ff) == ["eta", "sigma_eta", "lnH", "sigma_lnH"] and "eta" in vinet.points
    np.testing.assert_allclose(ff["eta"], eta, rtol=1e-8)  # the strain's exponent is single precision
    finite = np.isfinite(lnH) & np.isfinite(ff["lnH"])
    assert finite.sum() >= 8
    np.testing.assert_allclose(ff["lnH"][finite], lnH[finite], rtol=1e-7)
    with pytest.raises(ValueError, match="ff"):
        eoscore.fit(P=unit_fit.points["P"], V=unit_fit.points["V"], eos="murnaghan").ff()


def test_save_and_load_give_back_the_same_fit(tmp_path, stishovite):
    r = eoscore.fit(stishovite, exclude=[2])
    path = tmp_path / "fit.json"
    r.save(path)
    keys = set(json.loads(path.read_text()))
    assert {"eos", "parameters", "covariance", "correlation", "weighting", "rescaled", "chi2w", "dof",
            "aic", "bic", "cycles", "status", "points"} <= keys
    back = eoscore.load_fit(str(path))
    assert repr(back) == repr(r) and back.names == r.names and back.weighting == r.weighting
    np.testing.assert_array_equal(back.covariance, r.covariance)
    for key, column in r.points.items():
        np.testing.assert_array_equal(back.points[key], column, err_msg=key)
    P = np.linspace(0.0, 30.0, 7)
    for a, b in zip(back.volume(P, sigma=True), r.volume(P, sigma=True)):
        np.testing.assert_array_equal(a, b)
    with pytest.raises(FileNotFoundError):
        eoscore.load_fit(tmp_path / "missing.json")
    (tmp_path / "bad.json").write_text("{\"eos\": 3}")
    with pytest.raises(ValueError):
        eoscore.load_fit(tmp_path / "bad.json")
    # A file that cannot be written leaves nothing behind.
    (tmp_path / "folder").mkdir()
    before = sorted(p.name for p in tmp_path.iterdir())
    with pytest.raises(OSError):
        r.save(tmp_path / "folder")
    assert sorted(p.name for p in tmp_path.iterdir()) == before


@pytest.mark.parametrize("arguments, error, words", [
    (dict(), TypeError, "fit\\(\\) needs data"),
    (dict(data=42), TypeError, "^data "),
    (dict(P=[0.0, 1.0, 2.0, 3.0], V=[46.5, 46.4, 46.3]), ValueError, "^V "),
    (dict(P=[[0.0, 1.0]], V=[[46.5, 46.4]]), ValueError, "^P "),
    (dict(P=["0", "1", "2", "3"], V=[46.5, 46.4, 46.3, 46.2]), TypeError, "^P "),
    (dict(P=[0.0, np.nan, 2.0, 3.0], V=[46.5, 46.4, 46.3, 46.2]), ValueError, "^P\\[1\\]"),
    (dict(sigma_V=[-0.1, 0.1, 0.1, 0.1]), ValueError, "^sigma_V\\[0\\]"),
    (dict(sigma_P=[0.1, 0.1]), ValueError, "^sigma_P "),
    (dict(eos="bm5"), ValueError, "^eos"),
    (dict(eos=3), TypeError, "^eos "),
    (dict(weights=None), TypeError, "^weights "),
    (dict(weights="sigma"), ValueError, "^weights"),
    (dict(weights="p"), ValueError, "^weights: .*sigma of P"),
    (dict(fix={"Kq": 1.0}), ValueError, "^fix"),
    (dict(fix={"Kpp": 0.01}), ValueError, "^fix: Kpp"),
    (dict(start={"k''": 0.01}), ValueError, "^start: Kpp"),
    (dict(fix="Vo=46.5"), TypeError, "^fix"),
    (dict(start={"Ko": "300"}), TypeError, "^start\\[Ko\\]"),
    (dict(fix={"Ko": 300.0}, start={"K0": 290.0}), ValueError, "Ko"),
    (dict(linear=True, fix={"Vo": 70.0}), ValueError, "^fix: a linear fit takes ao"),
    (dict(exclude=[4]), ValueError, "^exclude"),
    (dict(exclude=[0.5]), TypeError, "^exclude"),
    (dict(exclude=[True, False]), ValueError, "^exclude"),
    (dict(exclude=[0, 1, 2]), ValueError, "data rows"),
    # 2**64-1 as an unsigned index wrapped to -1, the last row.
    (dict(exclude=np.array([2**64 - 1], dtype=np.uint64)), ValueError, "^exclude: index 18446744073709551615"),
    # Volumes the file reader refuses fitted to Vo = -46.53, "converged".
    (dict(P=[0.0, 5.0, 10.0, 15.0], V=[-46.56, -45.75, -45.0, -44.3]), ValueError, "^V\\[0\\] must be above 0"),
])
def test_requests_that_cannot_be_fitted_raise_naming_the_argument(arguments, error, words):
    data = dict(P=[0.0, 5.0, 10.0, 15.0], V=[46.56, 45.75, 45.0, 44.3])
    if {"data", "P"} & set(arguments) or not arguments:
        data = {}
    with pytest.raises(error, match=words):
        eoscore.fit(**(data | arguments))


@pytest.mark.parametrize("weights", ["unit", "p", "both"])
def test_normalised_residuals_leverage_and_cooks_distance(examples, weights):
    data = eoscore.read_data(examples / "stishovite_andrault2003.csv")
    r = eoscore.fit(data, weights=weights, exclude=[4])
    pts = r.points
    kept = ~pts["excluded"]
    w = pts["weight"][kept]
    np.testing.assert_allclose(pts["normalised_residual"][kept], pts["residual"][kept] * np.sqrt(w), rtol=1e-15)
    # The hat matrix of the weighted linearised problem, from a Jacobian by
    # central differences of the fitted model, weights held at the minimum.
    free = {k: v for k, v in r.params.items() if k not in r.model.implied}
    V = pts["V"][kept]
    J = []
    for name in r.names:
        h = 1e-6 * abs(free[name])
        up, down = dict(free, **{name: free[name] + h}), dict(free, **{name: free[name] - h})
        J.append((eoscore.Model(r.model.eos, **up).pressure(V) - eoscore.Model(r.model.eos, **down).pressure(V))
                 / (2 * h))
    J = np.array(J).T
    A = J.T @ (w[:, None] * J)
    hat = np.einsum("ij,jk,ik->i", J, np.linalg.inv(A), J) * w
    np.testing.assert_allclose(pts["leverage"][kept], hat, rtol=1e-6)
    assert pts["leverage"][kept].sum() == pytest.approx(len(r.names), rel=1e-9)
    k, e = len(r.names), pts["residual"][kept]
    s2 = np.sum(w * e ** 2) / (kept.sum() - k)
    cook = w * e ** 2 / (k * s2) * hat / (1 - hat) ** 2
    np.testing.assert_allclose(pts["cooks_distance"][kept], cook, rtol=1e-6)
    assert np.isnan(pts["leverage"][4]) and np.isnan(pts["cooks_distance"][4])
    # The excluded row's normalised residual takes the weight its sigmas give
    # at the final model.
    sigma_P, sigma_V = data.sigma_P[4], data.sigma_V[4]
    dP = {"unit": 0.0, "p": 0.0, "both": r.model.pressure(data.V[4] + sigma_V) - r.model.pressure(data.V[4])}[weights]
    s = {"unit": 1.0, "p": sigma_P, "both": np.hypot(dP, sigma_P)}[weights]
    assert pts["normalised_residual"][4] == pytest.approx(pts["residual"][4] / s, rel=1e-6)

"""Choosing a model and adding what the data do not hold: the comparison's
AICc and F-test against their formulas and scipy, priors counted as
observations, sigmas given for every row, and joint fits against a fit of
the same rows by other means."""

import math

import numpy as np
import pytest
from scipy import stats
from scipy.optimize import least_squares

eoscore = pytest.importorskip("eoscore")

from test_minimum import pressure  # noqa: E402  (the EoS written out in numpy)


@pytest.fixture(scope="module")
def andrault(examples):
    return eoscore.read_data(str(examples / "stishovite_andrault2003.csv"))


@pytest.fixture(scope="module")
def nishihara(examples):
    return eoscore.read_data(str(examples / "stishovite_nishihara2005_300K.csv"))


def test_comparison_ranks_by_aicc_with_the_f_test_of_nested_orders(andrault):
    c = eoscore.compare(andrault, eos=["bm2", "bm3", "bm4", "vinet", "ns3"], weights="unit")
    fits = {r["eos"]: c.fits[r["fit"]] for r in c.rows}
    n = len(andrault.P)
    least = min(r["aicc"] for r in c.rows)
    for r in c.rows:
        f = fits[r["eos"]]
        k = r["k"]
        wss = f.wss
        aic = n * math.log(wss / n) + 2 * k
        assert r["n"] == n and r["aic"] == pytest.approx(aic, rel=1e-12)
        assert r["aicc"] == pytest.approx(aic + 2 * k * (k + 1) / (n - k - 1), rel=1e-12)
        assert r["bic"] == pytest.approx(n * math.log(wss / n) + k * math.log(n), rel=1e-12)
        assert r["delta_aicc"] == pytest.approx(r["aicc"] - least, abs=1e-12)
    assert [r["aicc"] for r in c.rows] == sorted(r["aicc"] for r in c.rows)
    nested = {r["eos"]: r for r in c.rows}
    for small, large in (("bm2", "bm3"), ("bm3", "bm4")):
        r = nested[large]
        ws, wl = fits[small].wss, fits[large].wss
        F = (ws - wl) / ((wl) / (n - r["k"]))
        assert r["nested_in"] == small and r["F"] == pytest.approx(F, rel=1e-12)
        assert r["p_value"] == pytest.approx(stats.f.sf(F, 1, n - r["k"]), rel=1e-10)
    # ns3 without ns2 in the list, and vinet, have no test.
    assert nested["ns3"]["nested_in"] is None and nested["vinet"]["nested_in"] is None
    assert c.best is c.fits[c.rows[0]["fit"]]


def test_aicc_is_undefined_where_n_minus_k_minus_1_is_not_positive():
    m = eoscore.Model("bm3", Vo=46.5, Ko=300.0, Kp=4.0)
    V = np.array([46.5, 46.0, 45.5, 45.0])
    r = eoscore.fit(P=m.pressure(V) + [0.01, -0.02, 0.015, -0.01], V=V, eos="bm3", weights="unit")
    assert math.isnan(r.aicc) and math.isfinite(r.aic)
    assert "AICc undefined" in str(r)


def test_a_prior_is_one_more_observation(nishihara):
    free = eoscore.fit(nishihara, eos="bm3", weights="unit")
    value, sigma = 46.557, 0.002
    r = eoscore.fit(nishihara, eos="bm3", weights="unit", prior={"Vo": (value, sigma)})
    n = len(nishihara.P)
    assert r.dof == free.dof + 1 == n + 1 - 3
    # The same minimum by scipy: the data's residuals and (Vo - value)/sigma.
    def residuals(p):
        return np.append(nishihara.P - pressure("bm3", 3, p, nishihara.V), (p[0] - value) / sigma)
    s = least_squares(residuals, [46.5, 300.0, 4.0], method="lm", xtol=1e-15, ftol=1e-15, gtol=1e-15)
    for k, want in zip(("Vo", "Ko", "Kp"), s.x):
        assert r.params[k] == pytest.approx(want, abs=1e-6 * r.esd[k])
    assert r.wss == pytest.approx(2 * s.cost, rel=1e-9)
    assert r.chi2w == pytest.approx(2 * s.cost / (n + 1 - 3), rel=1e-9)
    # The prior's sigma reaches Ko's ESD: tighter than with Vo free.
    assert r.esd["Ko"] < free.esd["Ko"]
    with pytest.raises(ValueError, match="prior"):
        eoscore.fit(nishihara, eos="bm3", prior={"Kpp": (0.0, 1.0)})
    with pytest.raises(ValueError, match="prior"):
        eoscore.fit(nishihara, eos="bm3", prior={"Vo": (46.5, 0.0)})


@pytest.mark.parametrize("sigma,want", [(0.05, lambda P: np.full_like(P, 0.05)),
                                        ("2%", lambda P: 0.02 * np.abs(P)),
                                        ("2%,0.1", lambda P: np.maximum(0.02 * np.abs(P), 0.1))])
def test_one_sigma_for_every_row_replaces_the_column(andrault, sigma, want):
    r = eoscore.fit(andrault, eos="bm3", weights="p", sigma_P=sigma)
    column = want(np.asarray(andrault.P))
    if np.any(column <= 0):  # 2% of P = 0 is no sigma: the row is named
        return
    same = eoscore.fit(P=andrault.P, V=andrault.V, sigma_P=column, eos="bm3", weights="p")
    assert r.wss == pytest.approx(same.wss, rel=1e-10)
    assert np.asarray(r.points["sigma_P"]) == pytest.approx(column)


def test_a_percentage_of_zero_pressure_names_that_row(nishihara):
    with pytest.raises(ValueError, match="row 1 has none"):
        eoscore.fit(nishihara, eos="bm3", weights="p", sigma_P="2%")
    # With a floor every row has its sigma.
    assert eoscore.fit(nishihara, eos="bm3", weights="p", sigma_P="2%,0.05").converged


def test_joint_fit_is_the_fit_of_the_rows_together(andrault, nishihara):
    joint = eoscore.fit([andrault, nishihara], joint=True, eos="bm3", weights="unit")
    P = np.concatenate([andrault.P, nishihara.P])
    V = np.concatenate([andrault.V, nishihara.V])
    together = eoscore.fit(P=P, V=V, eos="bm3", weights="unit")
    assert joint.converged and together.converged
    assert [joint.params[k] for k in ("Vo", "Ko", "Kp")] == pytest.approx(
        [together.params[k] for k in ("Vo", "Ko", "Kp")], rel=1e-8)
    assert joint.wss == pytest.approx(together.wss, rel=1e-10)
    assert list(joint.points["file"]) == [0] * len(andrault.P) + [1] * len(nishihara.P)


def test_joint_fit_with_a_vo_of_each_file(andrault, nishihara):
    r = eoscore.fit([andrault, nishihara], joint=True, per_file=["Vo"], eos="bm3", weights="unit")
    n1 = len(andrault.P)
    P = np.concatenate([andrault.P, nishihara.P])
    V = np.concatenate([andrault.V, nishihara.V])

    def residuals(q):
        vo1, vo2, Ko, Kp = q
        return np.concatenate([P[:n1] - pressure("bm3", 3, [vo1, Ko, Kp], V[:n1]),
                               P[n1:] - pressure("bm3", 3, [vo2, Ko, Kp], V[n1:])])

    s = least_squares(residuals, [46.5, 46.5, 300.0, 4.0], method="lm", xtol=1e-15, ftol=1e-15, gtol=1e-15)
    assert r.converged and r.dof == len(P) - 4
    (vo1, e1), (vo2, e2) = r.per_file["Vo"]
    # Both at the minimum: within a millionth of each ESD.
    esd = [e1, e2, r.esd["Ko"], r.esd["Kp"]]
    for got, want, e in zip([vo1, vo2, r.params["Ko"], r.params["Kp"]], s.x, esd):
        assert got == pytest.approx(want, abs=1e-6 * e)
    assert r.wss == pytest.approx(2 * s.cost, rel=1e-9)
    # ESDs from the undamped normal matrix, rescaled by chi2w (unit weights).
    J = s.jac
    cov = np.linalg.inv(J.T @ J) * (2 * s.cost / (len(P) - 4))
    assert [e1, e2, r.esd["Ko"]] == pytest.approx(np.sqrt(np.diag(cov))[:3], rel=1e-5)
    with pytest.raises(ValueError, match="per_file"):
        eoscore.fit(andrault, per_file=["Vo"])

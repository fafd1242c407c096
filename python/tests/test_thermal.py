"""Thermal models and fits in Python: the published P-V-T fits with the bits
of talvor fit --thermal, broadcasting of V or P with T, the arguments a
thermal model needs, saving and loading, and the plots of thermal fits."""

import json
import subprocess

import numpy as np
import pytest

eoscore = pytest.importorskip("eoscore")

MGO = dict(thermal="mgd", tref=300, natoms=2, z=4, fix={"Vo": 74.71, "Ko": 161, "Kp": 3.94, "theta0": 800,
                                                          "gamma0": 1.45})
PUBLISHED = [
    ("jadeite_zhao1997.csv", dict(thermal="expansion", tref=300, weights="unit", fix={"Vo": 403.0, "Kp": 5},
                                  start={"alpha1": 0}),
     ["--thermal", "expansion", "--tref", "300", "--weights", "unit", "--fix", "Vo=403.0,Kp=5", "--start", "alpha1=0"]),
    ("mgo_dewaele2000_heated.csv", MGO,
     ["--thermal", "mgd", "--tref", "300", "--natoms", "2", "--z", "4", "--fix",
      "Vo=74.71,Ko=161,Kp=3.94,theta0=800,gamma0=1.45"]),
    ("cf_mgal2o4_sueda2009.csv", dict(thermal="mgd", tref=300, natoms=7, z=4, weights="unit",
                                      fix={"Vo": 240.1, "Ko": 205, "Kp": 4.1}, start={"theta0": 1000}),
     ["--thermal", "mgd", "--tref", "300", "--natoms", "7", "--z", "4", "--weights", "unit", "--fix",
      "Vo=240.1,Ko=205,Kp=4.1", "--start", "theta0=1000"]),
]


@pytest.mark.parametrize("name, keywords, options", PUBLISHED)
def test_published_fits_have_the_bits_of_talvor(examples, talvor, name, keywords, options):
    path = str(examples / name)
    r = eoscore.fit(path, **keywords)
    assert r.converged
    shown = subprocess.run([str(talvor), "fit", path, "--format", "json", *options], capture_output=True, text=True,
                           check=True).stdout
    assert r.to_json() == shown
    assert json.loads(shown)["thermal"]["family"] == keywords["thermal"]


def test_arrays_fit_as_the_file_does(examples):
    data = eoscore.read_data(examples / "mgo_dewaele2000_heated.csv")
    from_file = eoscore.fit(data, **MGO)
    from_arrays = eoscore.fit(P=data.P, V=data.V, T=data.T, sigma_P=data.sigma_P, sigma_V=data.sigma_V,
                              sigma_T=data.sigma_T, **MGO)
    assert from_arrays.params == from_file.params
    np.testing.assert_array_equal(from_arrays.points["weight"], from_file.points["weight"])


def test_methods_broadcast_v_or_p_with_t():
    m = eoscore.Model("bm3", Vo=74.71, Ko=161, Kp=3.94, thermal="mgd", theta0=800, gamma0=1.45, q=0.8, natoms=2, z=4,
                      tref=300)
    P = np.array([0.0, 20.0, 50.0])
    T = np.array([300.0, 2000.0])
    V = m.volume(P[:, None], T[None, :])
    assert V.shape == (3, 2)
    assert isinstance(m.volume(20.0, 2000.0), float)
    assert V[1, 1] == m.volume(20.0, 2000.0)
    np.testing.assert_allclose(m.pressure(V, T[None, :]), np.broadcast_to(P[:, None], (3, 2)), atol=1e-12)
    assert m.volume(0.0, 300.0) == 74.71
    assert np.isnan(m.volume(-100.0, 2000.0))
    # alpha against a central difference of V(P, T) in T.
    h = 1e-2
    alpha = (np.log(m.volume(20.0, 1500.0 + h)) - np.log(m.volume(20.0, 1500.0 - h))) / (2 * h)
    assert m.thermal_expansion(20.0, 1500.0) == pytest.approx(alpha, rel=1e-7)


def test_fit_methods_give_sigmas(examples):
    r = eoscore.fit(examples / "mgo_dewaele2000_heated.csv", **MGO)
    V, sigma = r.volume([30.0, 40.0], 2000.0, sigma=True)
    assert V.shape == sigma.shape == (2,)
    np.testing.assert_array_equal(V, r.model.volume([30.0, 40.0], 2000.0))
    # Only q is refined: sigma_V = |dV/dq| ESD(q), dV/dq by a central difference.
    h = 1e-4
    params = dict(r.params, natoms=2, z=4, tref=300)
    del params["Kpp"]
    up = eoscore.Model("bm3", thermal="mgd", **dict(params, q=r.params["q"] + h)).volume(30.0, 2000.0)
    down = eoscore.Model("bm3", thermal="mgd", **dict(params, q=r.params["q"] - h)).volume(30.0, 2000.0)
    assert sigma[0] == pytest.approx(abs(up - down) / (2 * h) * r.esd["q"], rel=1e-6)
    K, sigma_K = r.bulk_modulus_at_pressure(30.0, 2000.0, sigma=True)
    alpha, sigma_alpha = r.thermal_expansion(30.0, 2000.0, sigma=True)
    assert K > 0 and sigma_K > 0 and alpha > 0 and sigma_alpha > 0


@pytest.mark.parametrize("call, error, words", [
    (lambda: eoscore.Model("bm3", Vo=74.71, Ko=161, Kp=4, thermal="mgd", theta0=800, gamma0=1.5, q=1, z=4),
     TypeError, "natoms"),
    (lambda: eoscore.Model("bm3", Vo=74.71, Ko=161, Kp=4, thermal="mgd", theta0=800, gamma0=1.5, q=1, natoms=2),
     TypeError, "z"),
    (lambda: eoscore.Model("bm3", Vo=74.71, Ko=161, Kp=4, thermal="expansion", alpha0=3e-5, q=1), ValueError, "q"),
    (lambda: eoscore.Model("bm3", Vo=74.71, Ko=161, Kp=4, tref=300), TypeError, "tref"),
    (lambda: eoscore.Model("bm3", Vo=74.71, Ko=161, Kp=4, thermal="hot", alpha0=3e-5), ValueError, "thermal"),
    (lambda: eoscore.fit(P=[1, 2], V=[70, 69], T=[300, 400]), TypeError, "T"),
])
def test_models_say_what_they_need(call, error, words):
    with pytest.raises(error, match=words):
        call()


@pytest.mark.parametrize("keywords, words", [
    (dict(MGO, fix={"Vo": 74.71}), "theta0"),
    (dict(MGO, start={"alpha0": 1e-5}), "alpha0 is a parameter of the expansion family"),
    (dict(MGO, tref=0), "tref"),
])
def test_thermal_fits_refuse_what_talvor_refuses(examples, keywords, words):
    with pytest.raises(ValueError, match=words):
        eoscore.fit(examples / "mgo_dewaele2000_heated.csv", **keywords)


def test_isothermal_fit_of_varying_temperatures_is_refused(examples):
    with pytest.raises(ValueError, match="temperatures range from 300 to 1280 K"):
        eoscore.fit(examples / "jadeite_zhao1997.csv")


def test_save_and_load_give_the_same_fit(examples, tmp_path):
    r = eoscore.fit(examples / "cf_mgal2o4_sueda2009.csv", thermal="expansion", tref=300,
                    fix={"Vo": 240.1, "Ko": 205, "Kp": 4.1})
    r.save(tmp_path / "fit.json")
    back = eoscore.load_fit(tmp_path / "fit.json")
    assert isinstance(back, eoscore.ThermalFitResult)
    assert back.to_json() == r.to_json()
    assert back.volume(10.0, 1500.0, sigma=True) == r.volume(10.0, 1500.0, sigma=True)


def test_plots_of_a_thermal_fit(examples):
    plot = pytest.importorskip("eoscore.plot")
    r = eoscore.fit(examples / "jadeite_zhao1997.csv", thermal="expansion", tref=300)
    ax, rax = plot.isotherms(r, units=("GPa", "Å³"))
    # One isotherm per temperature rounded to 10 K (300-1280 K scatter by a few K).
    assert len(ax.lines) == len(np.unique(np.round(r.points["T"] / 10) * 10))
    assert any(a.get_ylabel() == "T (K)" for a in ax.figure.axes)
    assert rax.get_ylabel() == "(P − Pcalc)/σ"
    figure = plot.summary(r)
    labels = {a.get_xlabel() for a in figure.axes} | {a.get_ylabel() for a in figure.axes}
    assert r"$\partial K/\partial T$" in labels and "$K_0$" in labels
    with pytest.raises(ValueError, match="thermal"):
        plot.isotherms(eoscore.fit(examples / "stishovite_nishihara2005_300K.csv"))

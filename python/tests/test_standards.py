"""Pressure standards and gauges: shapes and broadcasting, values against
independent mpmath evaluations, sigmas against finite differences, rescale
round trips, the errors, load_standards, and the same numbers as talvor."""

import json
import subprocess

import mpmath as mp
import numpy as np
import pytest

eoscore = pytest.importorskip("eoscore")

mp.mp.dps = 30


def fei_gold(V, T):
    """Au-Fei2007 from its publication's formulas (Vinet, MGD with theta = theta0 x^-gamma)."""
    V, T = mp.mpf(V), mp.mpf(T)
    V0, K0, Kp, theta0, gamma0, q = mp.mpf("67.85"), 167, 6, 170, mp.mpf("2.97"), mp.mpf("0.6")
    x = V / V0
    eta = x ** (mp.mpf(1) / 3)
    P = 3 * K0 * (1 - eta) / eta**2 * mp.exp(mp.mpf(1.5) * (Kp - 1) * (1 - eta))
    gamma = gamma0 * x**q
    theta = theta0 * x ** (-gamma)
    R, Vm = mp.mpf("8.314462618"), V * mp.mpf("6.02214076e23") * mp.mpf("1e-24") / 4

    def energy(t):
        u = theta / t
        return 9 * R * t * mp.quad(lambda s: s**3 / mp.expm1(s), [0, u]) / u**3

    return P + gamma / Vm * (energy(T) - energy(300)) / 1000


def test_every_scale_is_listed_with_its_metadata():
    listed = {d["id"]: d for d in eoscore.standards()}
    assert len(listed) == 37
    assert listed["Au-Fei2007"]["Tref"] == 300 and listed["Au-Dorogokupets2007"]["Tref"] == 298.15
    assert listed["ruby-Shen2020"]["kind"] == "gauge" and listed["ruby-Shen2020"]["line0"] == 694.25
    assert listed["Re-Anzellini2014"]["V0"] == pytest.approx(29.4666, abs=5e-5)


def test_pressure_broadcasts_and_matches_the_formula():
    au = eoscore.standard("au-FEI2007")
    assert isinstance(au.pressure(60.0, 1500.0), float)
    grid = au.pressure([60.0, 55.0], [[300.0], [1500.0], [2000.0]])
    assert grid.shape == (3, 2)
    for i, T in enumerate([300.0, 1500.0, 2000.0]):
        for k, V in enumerate([60.0, 55.0]):
            assert grid[i, k] == pytest.approx(float(fei_gold(V, T)), rel=1e-13)
    assert au.pressure(60.0) == au.pressure(60.0, 300.0)


def test_sigma_from_the_derivatives():
    au = eoscore.standard("Au-Fei2007")
    P, sigma = au.pressure(60.0, 1500.0, sigma_V=0.02, sigma_T=30.0)
    h = 1e-4
    dPdV = (au.pressure(60.0 + h, 1500.0) - au.pressure(60.0 - h, 1500.0)) / (2 * h)
    dPdT = (au.pressure(60.0, 1500.0 + h) - au.pressure(60.0, 1500.0 - h)) / (2 * h)
    assert sigma == pytest.approx(np.hypot(dPdV * 0.02, dPdT * 30.0), rel=1e-7)
    _, only_T = au.pressure(60.0, 1500.0, sigma_T=30.0)
    assert only_T == pytest.approx(abs(dPdT) * 30.0, rel=1e-7)


def test_volume_inverts_pressure_in_each_unit():
    re = eoscore.standard("Re-Anzellini2014")
    V = re.volume([10.0, 100.0])
    np.testing.assert_allclose(re.pressure(V), [10.0, 100.0], rtol=1e-13)
    # cm^3/mol of Re atoms: the cell holds two.
    np.testing.assert_allclose(re.volume(10.0, volume_unit="cm3/mol"), V[0] * 0.602214076 / 2, rtol=1e-14)
    mgo = eoscore.standard("MgO-Tange2009")
    assert mgo.pressure(mgo.volume(50.0, 2000.0), 2000.0) == pytest.approx(50.0, rel=1e-13)


@pytest.mark.parametrize("source, target, T, absolute", [
    ("ruby-Mao1986", "ruby-Shen2020", None, False),
    ("ruby-Dewaele2004", "ruby-Holzapfel2005", None, True),
    ("ruby-Dorogokupets2007", "ruby-Mao1978", None, False),
    ("Au-Fei2007", "Au-Dorogokupets2007", 1500.0, False),
    ("MgO-Tange2009", "MgO-Speziale2001", 2000.0, False),
    ("Au-Dewaele2004", "Au-Dorfman2012", None, False),
])
def test_rescale_round_trips(source, target, T, absolute):
    P = np.array([5.0, 40.0, 90.0])
    there = eoscore.rescale(P, from_=source, to=target, T=T, absolute_wavelength=absolute)
    back = eoscore.rescale(there, from_=target, to=source, T=T, absolute_wavelength=absolute)
    np.testing.assert_allclose(back, P, rtol=1e-12)


def test_rescale_between_ruby_scales_both_ways():
    assert eoscore.rescale(100.0, from_="ruby-Mao1986", to="ruby-Shen2020") == pytest.approx(105.82, abs=0.005)
    assert eoscore.rescale(100.0, from_="ruby-Mao1986", to="ruby-Shen2020",
                           absolute_wavelength=True) == pytest.approx(105.78, abs=0.005)
    P, sigma = eoscore.rescale(100.0, from_="ruby-Mao1986", to="ruby-Shen2020", sigma_P=1.0)
    h = 1e-5
    slope = (eoscore.rescale(100.0 + h, from_="ruby-Mao1986", to="ruby-Shen2020")
             - eoscore.rescale(100.0 - h, from_="ruby-Mao1986", to="ruby-Shen2020")) / (2 * h)
    assert sigma == pytest.approx(slope, rel=1e-7)


@pytest.mark.parametrize("call, message", [
    (lambda: eoscore.standard("Au-Fei2008"), "close: Au-Fei2007"),
    (lambda: eoscore.gauge("ruby-shen2021"), "close: ruby-Shen2020"),
    (lambda: eoscore.standard("Au-Dewaele2004").pressure(60.0, 1500.0), "Tref = 298 K"),
    (lambda: eoscore.gauge("ruby-Shen2020").pressure(690.0), "below the reference 694.25"),
    (lambda: eoscore.rescale(10.0, from_="Au-Fei2007", to="Pt-Fei2007"), "different materials"),
    (lambda: eoscore.rescale(10.0, from_="ruby-Mao1986", to="ruby-Shen2020", T=300.0), "no temperature"),
    (lambda: eoscore.standard("Au-Fei2007").pressure(60.0, volume_unit="nm3"), "volume_unit"),
])
def test_errors_name_what_is_wrong(call, message):
    with pytest.raises(ValueError, match=message):
        call()


def test_outside_the_validity_is_computed_with_a_warning():
    with pytest.warns(RuntimeWarning, match=r"P 0 to 125 GPa, T 300 to 2330 K"):
        P = eoscore.standard("Au-Fei2007").pressure(50.0, 3000.0)
    assert np.isfinite(P)


def test_load_standards_adds_and_replaces(tmp_path):
    record = {"id": "Au-Mine2027", "material": "Au", "structure": "fcc",
              "isotherm": {"type": "vinet", "V0": 16.9625, "V0_unit": "A3/atom", "K0": 167, "Kp": 6},
              "Z": 4, "n": 1, "Tref": 300, "thermal": {"model": "linear", "alphaK": 0.007}}
    path = tmp_path / "mine.json"
    path.write_text(json.dumps({"standards": [record]}))
    assert eoscore.load_standards(str(path)) == ["Au-Mine2027"]
    mine = eoscore.standard("au-mine2027")
    assert mine.pressure(67.85, 1300.0) == pytest.approx(7.0, rel=1e-12)
    path.write_text("{")
    with pytest.raises(ValueError, match="not a json file of standards"):
        eoscore.load_standards(str(path))


def test_same_numbers_as_talvor(talvor):
    out = subprocess.run([str(talvor), "pressure", "--standard", "Au-Fei2007", "--volume", "60,55",
                          "--temperature", "300,1500", "--format", "json"], capture_output=True, text=True, check=True)
    rows = json.loads(out.stdout)
    for row in rows:
        assert row["P"] == eoscore.standard("Au-Fei2007").pressure(row["V"], row["T"])

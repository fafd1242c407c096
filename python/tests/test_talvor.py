"""The module against talvor eval and talvor fit on the same inputs, bit for
bit: talvor writes every number in its shortest round-trip form, so the
values read back are its doubles."""

import csv
import io
import json
import math
import subprocess

import numpy as np
import pytest

eoscore = pytest.importorskip("eoscore")


def talvor_csv(talvor, *arguments):
    """talvor's csv output as a dict of float columns (NaN for empty cells)."""
    done = subprocess.run([str(talvor), *arguments], capture_output=True, text=True)
    assert done.returncode == 0, done.stderr
    rows = list(csv.DictReader(io.StringIO(done.stdout)))
    return {key: np.array([float(row[key]) if row[key] else math.nan for row in rows]) for key in rows[0]}


def talvor_json(talvor, *arguments):
    done = subprocess.run([str(talvor), *arguments, "--format", "json"], capture_output=True, text=True)
    assert done.returncode in (0, 3), done.stderr
    return json.loads(done.stdout)


def same(got, want, what):
    np.testing.assert_array_equal(np.asarray(got, dtype=float), np.asarray(want, dtype=float), err_msg=what)


PRESSURES = "-30,-5,0,0.1,2.5,10,33.3,150,1e6"
VOLUMES = "46.9,46.56,45,41.123,30"

MODELS = [
    ("murnaghan", dict(Vo=46.56, Ko=296.0, Kp=4.2)),
    ("bm2", dict(Vo=46.56, Ko=296.0)),
    ("bm3", dict(Vo=46.56, Ko=296.0, Kp=4.2)),
    ("bm3", dict(Vo=100.0, Ko=100.0, Kp=-2.0)),  # a pressure maximum near 11: "no volume" beyond
    ("bm4", dict(Vo=46.56, Ko=296.0, Kp=4.2, Kpp=-0.02)),
    ("vinet", dict(Vo=46.56, Ko=296.0, Kp=4.2)),
    ("ns2", dict(Vo=46.56, Ko=296.0)),
    ("ns3", dict(Vo=46.56, Ko=296.0, Kp=4.9)),
    ("ns4", dict(Vo=46.56, Ko=296.0, Kp=4.9, Kpp=-0.03)),
]


def param_list(parameters):
    return ",".join(f"{name}={value!r}" for name, value in parameters.items())


@pytest.mark.parametrize("eos, parameters", MODELS, ids=[f"{e}-{i}" for i, (e, _) in enumerate(MODELS)])
def test_model_agrees_with_talvor_eval(talvor, eos, parameters):
    m = eoscore.Model(eos, **parameters)
    strain = eos != "murnaghan"
    at_P = talvor_csv(talvor, "eval", "--eos", eos, "--param", param_list(parameters),
                      f"--pressure={PRESSURES}", "--format", "csv")
    V = m.volume(at_P["P"])
    same(V, at_P["V"], "V")
    same(m.bulk_modulus(V), at_P["K"], "K")
    same(m.bulk_modulus_derivative(V), at_P["Kp"], "Kp")
    if strain:
        f, F = ("eta", "lnH") if eos == "vinet" else ("f", "F")
        same(m.strain(V), at_P[f], f)
        same(m.normalised_pressure(m.strain(V)), at_P[F], F)
    at_V = talvor_csv(talvor, "eval", "--eos", eos, "--param", param_list(parameters),
                      "--volume", VOLUMES, "--format", "csv")
    same(m.pressure(at_V["V"]), at_V["P"], "P")
    same(m.bulk_modulus(at_V["V"]), at_V["K"], "K at V")


def test_linear_model_agrees_with_talvor_eval(talvor):
    m = eoscore.Model("bm3", ao=3.5986, Ko=300.0, Kp=4.1)
    at_P = talvor_csv(talvor, "eval", "--linear", "--eos", "bm3", "--param", "ao=3.5986,Ko=300,Kp=4.1",
                      "--pressure", "0:40:7.5", "--format", "csv")
    same(m.volume(at_P["P"]), at_P["a"], "a")
    # talvor's K is at the volume it found, whose cube root is a: a^3 may
    # differ from that volume in its last place.
    np.testing.assert_allclose(m.bulk_modulus(at_P["a"]), at_P["K"], rtol=1e-14)
    at_a = talvor_csv(talvor, "eval", "--linear", "--eos", "bm3", "--param", "ao=3.5986,Ko=300,Kp=4.1",
                      "--volume", "3.6,3.55,3.5", "--format", "csv")
    same(m.pressure(at_a["a"]), at_a["P"], "P")


FITS = [
    ("stishovite_nishihara2005_300K.csv", [], {}),
    ("stishovite_nishihara2005_300K.csv", ["--weights", "unit", "--eos", "bm2"], dict(weights="unit", eos="bm2")),
    ("stishovite_nishihara2005_300K.csv", ["--exclude", "1,4-5", "--fix", "Kp=4.5"],
     dict(exclude=[0, 3, 4], fix={"Kp": 4.5})),
    ("stishovite_andrault2003.csv", ["--eos", "vinet", "--weights", "p"], dict(eos="vinet", weights="p")),
    ("stishovite_andrault2003.csv", ["--eos", "ns3", "--start", "Ko=250"], dict(eos="ns3", start={"Ko": 250.0})),
    ("corundum_dewaele2013.csv", ["--eos", "vinet"], dict(eos="vinet")),
    ("corundum_dewaele2013.csv", ["--eos", "bm4"], dict(eos="bm4")),
]


@pytest.mark.parametrize("name, options, keywords", FITS,
                         ids=[f"{n.split('_')[0]}-{i}" for i, (n, _, _) in enumerate(FITS)])
def test_fit_agrees_with_talvor_fit(talvor, examples, name, options, keywords):
    want = talvor_json(talvor, "fit", str(examples / name), *options)
    r = eoscore.fit(eoscore.read_data(examples / name), **keywords)
    assert r.status == want["status"] and r.cycles == want["cycles"] and r.weighting == want["weighting"]
    for key, entry in want["parameters"].items():
        same(r.params[key], entry["value"], key)
        same(r.esd[key], math.nan if entry["esd"] is None else entry["esd"], f"esd of {key}")
    assert r.names == want["covariance"]["names"]
    same(r.covariance, want["covariance"]["matrix"], "covariance")
    same(r.correlation, want["correlation"]["matrix"], "correlation")
    for key in ("chi2w", "aic", "bic"):
        same(getattr(r, key), want[key], key)
    for key, column in r.points.items():
        json_key = key.replace("sigma_", "sig")  # the json's spelling
        same(column, [math.nan if p[json_key] is None else p[json_key] for p in want["points"]], key)


def test_fit_of_cell_edges_agrees_with_talvor_fit(talvor, examples, tmp_path):
    data = eoscore.read_data(examples / "stishovite_nishihara2005_300K.csv")
    edges = tmp_path / "edges.csv"
    edges.write_text("P,a,sig_a\n" + "".join(f"{p!r},{a!r},{s!r}\n" for p, a, s in
                                             zip(data.P, np.cbrt(data.V), data.sigma_V / 3)))
    want = talvor_json(talvor, "fit", str(edges))
    r = eoscore.fit(eoscore.read_data(edges))
    assert r.model.linear and want["eos"]["linear"]
    for key, entry in want["parameters"].items():
        same(r.params[key], entry["value"], key)
        same(r.esd[key], math.nan if entry["esd"] is None else entry["esd"], f"esd of {key}")
    same(r.covariance, want["covariance"]["matrix"], "covariance")
    for key, column in r.points.items():
        json_key = key.replace("sigma_", "sig")
        same(column, [math.nan if p[json_key] is None else p[json_key] for p in want["points"]], key)


def test_uncertainties_agree_with_talvor_eval_of_the_same_fit(talvor, examples, tmp_path):
    path = tmp_path / "fit.json"
    done = subprocess.run([str(talvor), "fit", str(examples / "stishovite_andrault2003.csv"), "--format", "json",
                           "-o", str(path)], capture_output=True, text=True)
    assert done.returncode == 0, done.stderr
    r = eoscore.load_fit(path)
    at_P = talvor_csv(talvor, "eval", "--model", str(path), f"--pressure={PRESSURES}", "--format", "csv")
    V, sigma_V = r.volume(at_P["P"], sigma=True)
    same(V, at_P["V"], "V")
    same(sigma_V, at_P["sigma_V"], "sigma_V")
    K, sigma_K = r.bulk_modulus_at_pressure(at_P["P"], sigma=True)
    same(K, at_P["K"], "K")
    same(sigma_K, at_P["sigma_K"], "sigma_K")
    at_V = talvor_csv(talvor, "eval", "--model", str(path), "--volume", VOLUMES, "--format", "csv")
    P, sigma_P = r.pressure(at_V["V"], sigma=True)
    same(P, at_V["P"], "P")
    same(sigma_P, at_V["sigma_P"], "sigma_P")
    # The module's own json of the same fit is the one talvor wrote.
    mine = eoscore.fit(eoscore.read_data(examples / "stishovite_andrault2003.csv"))
    assert json.loads(mine.to_json()) == json.loads(path.read_text())

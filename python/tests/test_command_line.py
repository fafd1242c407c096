"""python3 -m eoscore fit, and the example script of examples/."""

import os
import pathlib
import subprocess
import sys
import xml.etree.ElementTree as ElementTree

import pytest

pytest.importorskip("eoscore")


def run_python(*arguments, cwd=None):
    env = dict(os.environ, MPLBACKEND="Agg")
    # The module's path as seen from any folder the program runs in.
    env["PYTHONPATH"] = os.pathsep.join(os.path.abspath(p) for p in env.get("PYTHONPATH", "").split(os.pathsep) if p)
    return subprocess.run([sys.executable, *arguments], capture_output=True, text=True, env=env, cwd=cwd)


def test_command_line_fits_a_file_and_writes_the_figure(examples, tmp_path):
    figure = tmp_path / "fit.svg"
    done = run_python("-m", "eoscore", "fit", str(examples / "corundum_dewaele2013.csv"), "--eos", "vinet",
                      "-o", str(figure))
    assert done.returncode == 0, done.stderr
    assert "vinet" in done.stdout and "converged" in done.stdout
    assert ElementTree.parse(figure).getroot().tag.endswith("svg")


@pytest.mark.parametrize("arguments, status, words", [
    (["fit", "missing.csv"], 1, "missing.csv"),
    (["fit", "{data}", "--eos", "bm5"], 2, "eos"),
    (["fit"], 2, "FILE"),
])
def test_command_line_errors_exit_as_talvor_fit_does(examples, arguments, status, words):
    data = str(examples / "stishovite_nishihara2005_300K.csv")
    done = run_python("-m", "eoscore", *[a.replace("{data}", data) for a in arguments])
    assert done.returncode == status and words in done.stderr


def test_example_script_prints_the_published_fit_and_draws_the_figure(examples, tmp_path):
    figure = tmp_path / "example.png"
    done = run_python(str(pathlib.Path(examples) / "python_fit.py"), str(figure))
    assert done.returncode == 0, done.stderr
    assert "Vo     46.5566 +- 0.0113" in done.stdout and figure.stat().st_size > 10000


def test_command_line_takes_the_options_of_talvor_fit_and_labels_axes_with_units(examples, tmp_path):
    import matplotlib
    matplotlib.use("Agg")
    import eoscore

    data = examples / "stishovite_andrault2003.csv"
    figure = tmp_path / "fit.svg"
    done = run_python("-m", "eoscore", "fit", str(data), "--eos", "bm2", "--weights", "p", "--exclude", "1-2",
                      "--fix", "Vo=46.51", "--units", "GPa,Å³", "-o", str(figure))
    assert done.returncode == 0, done.stderr
    want = eoscore.fit(eoscore.read_data(data), eos="bm2", weights="p", exclude=[0, 1], fix={"Vo": 46.51})
    assert str(want) in done.stdout
    svg = figure.read_text()
    for label in ("P (GPa)", "V (Å³)", "normalised pressure F (GPa)"):
        assert label in svg, label
    started = run_python("-m", "eoscore", "fit", str(data), "--start", "Ko=300,Kp=4", "--sigma-p", "0.05",
                         "-o", str(tmp_path / "b.png"))
    assert started.returncode == 0 and "weighting both" in started.stdout, started.stderr
    prior = run_python("-m", "eoscore", "fit", str(data), "--prior", "Kp=4:0.1", "--sigma-p", "2%,0.05",
                       "-o", str(tmp_path / "c.png"))
    want = eoscore.fit(eoscore.read_data(data), prior={"Kp": (4.0, 0.1)}, sigma_P="2%,0.05")
    assert prior.returncode == 0 and str(want) in prior.stdout, prior.stderr
    # Units from the column names when --units is not given.
    named = tmp_path / "named.csv"
    named.write_text("P (kbar),V (cm3/mol),run\n" + "".join(f"{10 * p!r},{v!r},300\n" for p, v in
                                                         zip(want.points["P"], want.points["V"])))
    done = run_python("-m", "eoscore", "fit", str(named), "--weights", "unit", "-o", str(figure))
    assert done.returncode == 0 and "column not read: run" in done.stderr, done.stderr
    svg = figure.read_text()
    assert "P (kbar)" in svg and "V (cm3/mol)" in svg
    bad = run_python("-m", "eoscore", "fit", str(data), "--fix", "Vo")
    assert bad.returncode == 2 and "--fix: 'Vo' is not NAME=VALUE" in bad.stderr
    implied = run_python("-m", "eoscore", "fit", str(data), "--fix", "Kpp=0")
    assert implied.returncode == 2 and "fix" in implied.stderr


def test_example_script_writes_its_figure_to_the_current_folder_by_default(examples, tmp_path):
    committed = pathlib.Path(examples) / "stishovite_fit.png"
    before = committed.stat().st_mtime_ns if committed.exists() else None
    done = run_python(str(pathlib.Path(examples) / "python_fit.py"), cwd=tmp_path)
    assert done.returncode == 0, done.stderr
    assert (tmp_path / "stishovite_fit.png").stat().st_size > 10000
    assert (committed.stat().st_mtime_ns if committed.exists() else None) == before
    into = tmp_path / "figures"
    into.mkdir()
    assert run_python(str(pathlib.Path(examples) / "python_fit.py"), str(into)).returncode == 0
    assert (into / "stishovite_fit.png").exists()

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

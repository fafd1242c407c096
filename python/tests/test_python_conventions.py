"""The module as Python users expect it: signatures, stubs, version,
pickling, equality, read-only arrays, locale-free text, reprs, and the
ImportErrors of a wrong path or interpreter."""

import inspect
import os
import pathlib
import pickle
import shutil
import subprocess
import sys

import numpy as np
import pytest

eoscore = pytest.importorskip("eoscore")

REPOSITORY = pathlib.Path(__file__).resolve().parents[2]


@pytest.fixture(scope="module")
def r(examples):
    return eoscore.fit(eoscore.read_data(examples / "stishovite_nishihara2005_300K.csv"), weights="unit",
                       exclude=[2])


@pytest.mark.parametrize("callable_, parameters", [
    (lambda: eoscore.Model, ["eos", "linear", "thermal", "tref", "natoms", "z", "volume_unit", "parameters"]),
    (lambda: eoscore.Model("bm3", Vo=1.0, Ko=1.0, Kp=4.0).volume, ["P"]),
    (lambda: eoscore.FitResult.ellipse, ["self", "x", "y", "level", "n"]),
    (lambda: eoscore.FitResult.normalised_pressure, ["self", "f", "sigma"]),
    (lambda: eoscore.fit, ["data", "P", "V", "sigma_P", "sigma_V", "eos", "weights", "fix", "start", "exclude",
                           "linear", "prior", "joint", "per_file", "thermal", "T", "sigma_T", "tref", "natoms", "z",
                           "volume_unit"]),
    (lambda: eoscore.read_data, ["path"]),
    (lambda: eoscore.plot.summary, ["r", "fig", "units", "label", "figure"]),
])
def test_signatures_are_there_for_inspect_and_help(callable_, parameters):
    f = callable_()
    assert list(inspect.signature(f).parameters) == parameters
    doc = inspect.getdoc(f)
    assert doc and "\n--\n" not in "\n" + doc  # the signature line is not left in the text


def test_docstrings_are_numpydoc():
    for f in (eoscore.fit, eoscore.FitResult.volume, eoscore.Model.strain, eoscore.plot.ff):
        doc = inspect.getdoc(f)
        assert "Parameters\n----------" in doc and "Returns\n-------" in doc, f


def test_stubs_and_version_ship_with_the_module():
    folder = pathlib.Path(eoscore.__file__).parent
    assert (folder / "py.typed").exists() and (folder / "_eoscore.pyi").exists()
    stub = (folder / "_eoscore.pyi").read_text()
    # Every public name of the compiled part is in its stub.
    for cls in (eoscore.Model, eoscore.Data, eoscore.FitResult):
        section = stub.split(f"class {cls.__name__}:", 1)[1].split("\nclass ", 1)[0]
        for name in dir(cls):
            if not name.startswith("_"):
                assert f"def {name}(" in section, f"{cls.__name__}.{name}"
    for name in dir(eoscore._eoscore):
        if not name.startswith("_") and callable(getattr(eoscore._eoscore, name)) and name[0].islower():
            assert f"\ndef {name}(" in stub, name
    assert eoscore.__version__ == "5.0"


def test_results_data_and_models_pickle(r, examples):
    again = pickle.loads(pickle.dumps(r))
    assert again.to_json() == r.to_json() and repr(again) == repr(r) and again.units == r.units
    for key, column in r.points.items():
        np.testing.assert_array_equal(again.points[key], column)
    data = eoscore.read_data(examples / "stishovite_andrault2003.csv")
    copy = pickle.loads(pickle.dumps(data))
    for name in ("P", "V", "sigma_P", "sigma_V", "lines"):
        np.testing.assert_array_equal(getattr(copy, name), getattr(data, name))
    assert (copy.file, copy.ignored_columns, copy.units) == (data.file, data.ignored_columns, data.units)
    assert eoscore.fit(copy).to_json() == eoscore.fit(data).to_json()
    m = eoscore.Model("bm3", ao=4.1766, Ko=300.0, Kp=4.0)
    assert pickle.loads(pickle.dumps(m)) == m and hash(pickle.loads(pickle.dumps(m))) == hash(m)


def test_models_compare_by_type_order_and_parameters():
    m = eoscore.Model("bm3", Vo=46.56, Ko=296.0, Kp=4.2)
    assert m == eoscore.Model("BM3", V0=46.56, K0=296.0, Kp=4.2)
    assert m != eoscore.Model("bm3", Vo=46.56, Ko=296.0, Kp=4.3)
    assert m != eoscore.Model("vinet", Vo=46.56, Ko=296.0, Kp=4.2)
    assert m != "bm3" and len({m, eoscore.Model("bm3", Vo=46.56, Ko=296.0, Kp=4.2)}) == 1


def test_points_and_data_arrays_are_read_only(r, examples):
    with pytest.raises(ValueError, match="read-only"):
        r.points["P"][0] = 999.0
    r.points["P"] = None  # a new dict each time: later results are untouched
    assert r.points["P"][0] == 0.0
    data = eoscore.read_data(examples / "stishovite_nishihara2005_300K.csv")
    for name in ("P", "V", "sigma_P", "sigma_V", "lines"):
        with pytest.raises(ValueError, match="read-only"):
            getattr(data, name)[0] = 1


def test_text_does_not_depend_on_the_locale(examples, tmp_path):
    # A German LC_NUMERIC writes a decimal comma in printf's numbers.
    made = subprocess.run(["localedef", "-i", "de_DE", "-f", "UTF-8", str(tmp_path / "de_DE.UTF-8")],
                          capture_output=True) if shutil.which("localedef") else None
    if made is None or made.returncode not in (0, 1) or not (tmp_path / "de_DE.UTF-8").exists():
        pytest.skip("no de_DE locale can be made here")
    script = ("import locale, sys, eoscore\n"
              "r = eoscore.fit(eoscore.read_data(sys.argv[1]), weights='unit')\n"
              "before = str(r), repr(r)\n"
              "locale.setlocale(locale.LC_NUMERIC, 'de_DE.UTF-8')\n"
              "assert locale.localeconv()['decimal_point'] == ','\n"
              "assert (str(r), repr(r)) == before, str(r)\n"
              "print(str(r))\n")
    done = run([sys.executable, "-c", script, str(examples / "stishovite_nishihara2005_300K.csv")], tmp_path,
               {"LOCPATH": str(tmp_path)})
    assert done.returncode == 0, done.stderr
    assert "46.55657" in done.stdout


def test_short_repr_and_html_table(r):
    text = repr(r)
    assert text.startswith("<FitResult bm3 of ") and text.endswith(">") and "\n" not in text
    assert "Vo 46.55" in text and "Ko 29" in text and len(text) < 200
    html = r._repr_html_()
    assert html.startswith("<table>") and html.count("<tr>") == 1 + len(r.params)
    assert "implied" in html and "converged" in html


def run(arguments, cwd, env=None):
    environment = dict(os.environ, **(env or {}))
    # PYTHONPATH as seen from any folder the program runs in.
    environment["PYTHONPATH"] = os.pathsep.join(
        os.path.abspath(p) for p in environment.get("PYTHONPATH", "").split(os.pathsep) if p)
    return subprocess.run(arguments, capture_output=True, text=True, cwd=cwd, env=environment)


def test_import_from_the_top_of_the_repository(tmp_path):
    # The C++ library's folder is also named eoscore: from the top of the
    # repository it is found first. With the built module on the path the
    # module is loaded in its place; without, the error says what to run.
    built = str(pathlib.Path(eoscore.__file__).parent.parent)
    found = run([sys.executable, "-c", "import eoscore; print(eoscore.Model)"], REPOSITORY, {"PYTHONPATH": built})
    assert found.returncode == 0 and "Model" in found.stdout, found.stderr
    lost = run([sys.executable, "-c", "import eoscore"], REPOSITORY, {"PYTHONPATH": ""})
    assert lost.returncode == 1
    assert "ImportError" in lost.stderr and "holds the C++ library's sources" in lost.stderr
    assert "PYTHONPATH=" in lost.stderr and "/usr/bin/python3" in lost.stderr


def test_import_by_another_interpreter_names_the_one_to_use(tmp_path):
    # A copy of the package without its compiled part stands for one whose
    # compiled part this interpreter cannot load.
    folder = pathlib.Path(eoscore.__file__).parent
    copy = tmp_path / "eoscore"
    copy.mkdir()
    for f in folder.glob("*.py"):
        (copy / f.name).write_text(f.read_text())
    done = run([sys.executable, "-c", "import eoscore"], tmp_path, {"PYTHONPATH": str(tmp_path)})
    assert done.returncode == 1 and "was built for /usr/bin/python3" in done.stderr
    assert sys.executable in done.stderr

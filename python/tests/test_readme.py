"""The README's Python section shows what the module prints."""

import pathlib
import re

import pytest

eoscore = pytest.importorskip("eoscore")

README = pathlib.Path(__file__).resolve().parents[2] / "README.md"


def test_readme_shows_the_numbers_the_module_prints(examples):
    section = README.read_text().split("\n## Python\n", 1)[1]
    r = eoscore.fit(eoscore.read_data(examples / "stishovite_nishihara2005_300K.csv"), eos="bm3", weights="unit")
    # The block after print(r), with the file named as the README names it.
    shown = section.split("print(r)\n```\n\n```\n", 1)[1].split("\n```", 1)[0]
    assert shown == str(r).replace(str(examples / "stishovite_nishihara2005_300K.csv"),
                                   "examples/stishovite_nishihara2005_300K.csv")
    comment = re.search(r'r\.params\["Ko"\], r\.esd\["Ko"\] +# (\S+), (\S+)', section)
    assert (float(comment[1]), float(comment[2])) == (r.params["Ko"], r.esd["Ko"])
    assert repr((r.params["Ko"], r.esd["Ko"])) == f"({comment[1]}, {comment[2]})"

"""Batches of fits: a manifest of per-file choices, and the tables of a paper."""

import shutil
import subprocess

import numpy as np
import pytest

eoscore = pytest.importorskip("eoscore")


@pytest.fixture()
def manifest(examples, tmp_path):
    for name in ("stishovite_nishihara2005_300K.csv", "corundum_dewaele2013.csv"):
        (tmp_path / name).write_text((examples / name).read_text())
    path = tmp_path / "runs.csv"
    path.write_text("file,eos,weights,fix,exclude,linear\n"
                    "stishovite_nishihara2005_300K.csv,bm3,unit,,,\n"
                    "corundum_dewaele2013.csv,vinet,,Vo=255.45,\"1;3\",\n"
                    "missing.csv,,,,,\n")
    return path


def test_fit_manifest_fits_each_file_with_its_choices_and_keeps_every_row(manifest, tmp_path):
    results = eoscore.fit_manifest(manifest)
    assert [r.status for r in results] == ["converged", "converged", "unreadable"]
    stishovite, corundum, missing = results
    assert stishovite.to_json() == eoscore.fit(eoscore.read_data(tmp_path / "stishovite_nishihara2005_300K.csv"),
                                               weights="unit").to_json()
    want = eoscore.fit(eoscore.read_data(tmp_path / "corundum_dewaele2013.csv"), eos="vinet", fix={"Vo": 255.45},
                       exclude=[0, 2])
    assert corundum.to_json() == want.to_json()
    assert not missing.converged and "missing.csv" in missing.message and np.isnan(missing.params["Vo"])
    # The defaults fill the empty cells.
    again = eoscore.fit_manifest(manifest, weights="unit")
    assert again[1].weighting == "unit"


def test_fit_manifest_names_the_line_and_column_of_a_bad_cell(tmp_path):
    path = tmp_path / "bad.csv"
    path.write_text("file,fix\na.csv,Vo\n")
    with pytest.raises(ValueError, match=r"bad.csv:2: column fix: 'Vo' is not NAME=VALUE"):
        eoscore.fit_manifest(path)
    path.write_text("file,eos\na.csv,bm9\n")
    (tmp_path / "a.csv").write_text("P,V\n0,46.56\n4.76,45.82\n7.51,45.46\n10.7,45.03\n13.55,44.64\n")
    with pytest.raises(ValueError, match=r"bad.csv:2: eos: unknown EoS type 'bm9'"):
        eoscore.fit_manifest(path)


def test_tables_of_fits(manifest):
    results = eoscore.fit_manifest(manifest)
    latex = eoscore.table(results, format="latex", esd_level=95)
    assert latex.startswith("\\begin{table}") and latex.endswith("\\end{table}\n")
    assert "95~\\%" in latex and "missing.csv (unreadable)" in latex
    assert "255.45 (fixed)" in latex
    assert results[0].to_latex() == eoscore.table(results[:1])
    markdown = eoscore.table(results, format="markdown")
    assert markdown.count("\n| ") == 3  # a row per file
    csv = eoscore.table(results, format="csv").splitlines()
    assert len(csv) == 4 and csv[0].startswith("file,eos,linear,weighting,status,n,dof,chi2w")
    with pytest.raises(ValueError, match="format"):
        eoscore.table(results, format="html")
    with pytest.raises(ValueError, match="esd_level"):
        eoscore.table(results, esd_level=100)


def test_latex_table_compiles_in_a_plain_article(manifest, tmp_path):
    latex = eoscore.table(eoscore.fit_manifest(manifest), format="latex")
    document = "\\documentclass{article}\n\\begin{document}\n" + latex + "\\end{document}\n"
    if shutil.which("pdflatex") is None:
        # No TeX here: the text holds only what a plain article knows.
        assert latex.count("{") == latex.count("}") and "\\usepackage" not in latex
        for command in ("\\begin{table}", "\\centering", "\\caption{", "\\begin{tabular}", "\\hline",
                        "\\end{tabular}", "\\end{table}"):
            assert command in latex
        assert "\\_" in latex and "runs.csv" not in latex  # file names escaped
        return
    (tmp_path / "t.tex").write_text(document)
    done = subprocess.run(["pdflatex", "-interaction=nonstopmode", "-halt-on-error", "t.tex"], cwd=tmp_path,
                          capture_output=True, text=True)
    assert done.returncode == 0, done.stdout[-2000:]
    assert (tmp_path / "t.pdf").stat().st_size > 1000


def test_fit_manifest_takes_priors_and_sigmas(examples, tmp_path):
    (tmp_path / "s.csv").write_text((examples / "stishovite_andrault2003.csv").read_text())
    path = tmp_path / "runs.csv"
    path.write_text('file,prior,sigma_p,weights\ns.csv,Kp=4:0.1;Vo=46.5:0.01,,\ns.csv,,"1%,0.05",p\n')
    with_prior, with_sigma = eoscore.fit_manifest(path)
    data = eoscore.read_data(tmp_path / "s.csv")
    assert with_prior.to_json() == eoscore.fit(data, prior={"Kp": (4, 0.1), "Vo": (46.5, 0.01)}).to_json()
    assert with_sigma.to_json() == eoscore.fit(data, sigma_P="1%,0.05", weights="p").to_json()
    path.write_text("file,prior\ns.csv,Kp=4\n")
    with pytest.raises(ValueError, match="runs.csv:2: column prior: 'Kp=4' is not NAME=VALUE:SIGMA"):
        eoscore.fit_manifest(path)

"""eoscore.read_data: the published data sets as talvor fit reads them, and
the errors of files that cannot be read."""

import numpy as np
import pytest

eoscore = pytest.importorskip("eoscore")


@pytest.mark.parametrize("name, rows, has_sigma_P, has_sigma_V, first", [
    ("stishovite_nishihara2005_300K.csv", 10, False, True, (0.0, 0.0, 46.56, 0.02)),
    ("corundum_dewaele2013.csv", 53, False, False, (22.7, 0.0, 235.94, 0.0)),
    ("stishovite_andrault2003.csv", 27, True, True, (0.0001, 0.00001, 46.5126, 0.0061)),
])
def test_published_data_read_as_they_are(examples, name, rows, has_sigma_P, has_sigma_V, first):
    data = eoscore.read_data(examples / name)
    assert len(data) == rows and data.P.shape == data.V.shape == (rows,)
    assert (data.has_sigma_P, data.has_sigma_V, data.cell_edge) == (has_sigma_P, has_sigma_V, False)
    assert (data.P[0], data.sigma_P[0], data.V[0], data.sigma_V[0]) == first
    assert data.lines[0] == 2  # after the line of names
    assert data.file == str(examples / name)


def test_cell_edges_and_ignored_columns(tmp_path):
    path = tmp_path / "edges.tsv"
    path.write_text("# quartz\nP (GPa)\ta [A]\tsig_a\trun\n0\t4.9134\t0.0002\t1\n2.5\t4.8640\t\t2\n")
    data = eoscore.read_data(str(path))
    assert data.cell_edge and data.ignored_columns == ["run"]
    np.testing.assert_array_equal(data.V, [4.9134, 4.8640])
    np.testing.assert_array_equal(data.sigma_V, [0.0002, 0.0])  # an empty cell: not given
    np.testing.assert_array_equal(data.lines, [3, 4])


def test_files_that_cannot_be_read(tmp_path):
    with pytest.raises(FileNotFoundError, match="missing.csv"):
        eoscore.read_data(tmp_path / "missing.csv")
    with pytest.raises(IsADirectoryError):
        eoscore.read_data(tmp_path)
    bad = tmp_path / "q.csv"
    bad.write_text("P,V\n1.0,45.1\n2.0,12.3.4\n")
    with pytest.raises(ValueError) as error:
        eoscore.read_data(bad)
    assert str(error.value) == f"{bad}:3: column V: cannot read '12.3.4' as a number"
    with pytest.raises(TypeError, match="^path "):
        eoscore.read_data(3)


def test_names_with_a_nul_character_are_refused(tmp_path):
    # The characters before the NUL named another file, which was read.
    good = tmp_path / "good.csv"
    good.write_text("P,V\n0,46.5\n5,45.7\n10,45.0\n15,44.3\n20,43.7\n")
    fit = eoscore.fit(good)
    fit.save(tmp_path / "fit.json")
    with pytest.raises(ValueError, match="^path: embedded null byte"):
        eoscore.read_data(f"{good}\0.txt")
    with pytest.raises(ValueError, match="embedded null byte"):
        eoscore.load_fit(f"{tmp_path / 'fit.json'}\0.bak")
    with pytest.raises(ValueError, match="embedded null byte"):
        fit.save(f"{tmp_path / 'new.json'}\0.bak")
    assert sorted(p.name for p in tmp_path.iterdir()) == ["fit.json", "good.csv"]

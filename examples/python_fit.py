"""Fits the room-temperature stishovite data of Nishihara et al. (2005) with a
third-order Birch-Murnaghan EoS and draws the figure of the README: the data
with the fitted curve, its one-sigma band and the residuals, F against f, and
the joint confidence ellipses of Ko and K'.

    PYTHONPATH=build/python /usr/bin/python3 examples/python_fit.py [FIGURE]

FIGURE is the file to write (.png, .svg, .pdf), or a folder to write
stishovite_fit.png into; by default stishovite_fit.png in the current
folder, so that the committed figure beside this script is never
overwritten by running it. The README's figure is made from the top of the
repository by

    PYTHONPATH=build/python /usr/bin/python3 examples/python_fit.py examples/stishovite_fit.png
"""

import pathlib
import sys

import matplotlib

matplotlib.use("Agg")  # draw to a file; no window needed

import eoscore  # noqa: E402  (after the backend is chosen)

here = pathlib.Path(__file__).resolve().parent
figure_file = pathlib.Path(sys.argv[1]) if len(sys.argv) > 1 else pathlib.Path.cwd()
if figure_file.is_dir():
    figure_file = figure_file / "stishovite_fit.png"

data = eoscore.read_data(here / "stishovite_nishihara2005_300K.csv")
# The publication's fit is reproduced with unit weights.
r = eoscore.fit(data, eos="bm3", weights="unit")

print(f"{r.model.eos}, {r.status} after {r.cycles} cycle(s), chi2w {r.chi2w:.4f}")
for name in r.names:
    print(f"  {name:3s} {r.params[name]:10.4f} +- {r.esd[name]:.4f}")
V, sigma_V = r.volume(10.0, sigma=True)
print(f"  V(10 GPa) = {V:.4f} +- {sigma_V:.4f}")

figure = eoscore.plot.summary(r, units=("GPa", "Å³"),
                              label="Stishovite, 300 K (Nishihara et al. 2005): third-order Birch-Murnaghan")
figure.savefig(figure_file, dpi=110)
print(f"figure written to {figure_file}")

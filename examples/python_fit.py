"""Fits the room-temperature stishovite data of Nishihara et al. (2005) with a
third-order Birch-Murnaghan EoS and draws the figure of the README: the data
with the fitted curve, its one-sigma band and the residuals, F against f, and
the joint confidence ellipses of Ko and K'.

    PYTHONPATH=build/python /usr/bin/python3 examples/python_fit.py [FIGURE]

FIGURE defaults to examples/stishovite_fit.png.
"""

import pathlib
import sys

import matplotlib

matplotlib.use("Agg")  # draw to a file; no window needed

import eoscore  # noqa: E402  (after the backend is chosen)

here = pathlib.Path(__file__).resolve().parent
figure_file = sys.argv[1] if len(sys.argv) > 1 else here / "stishovite_fit.png"

data = eoscore.read_data(here / "stishovite_nishihara2005_300K.csv")
# The publication's fit is reproduced with unit weights.
r = eoscore.fit(data, eos="bm3", weights="unit")

print(f"{r.model.eos}, {r.status} after {r.cycles} cycle(s), chi2w {r.chi2w:.4f}")
for name in r.names:
    print(f"  {name:3s} {r.params[name]:10.4f} +- {r.esd[name]:.4f}")
V, sigma_V = r.volume(10.0, sigma=True)
print(f"  V(10 GPa) = {V:.4f} +- {sigma_V:.4f}")

figure = eoscore.plot.summary(r, units=("GPa", "Å³"))
figure.suptitle("Stishovite, 300 K (Nishihara et al. 2005): third-order Birch-Murnaghan")
figure.savefig(figure_file, dpi=110)
print(f"figure written to {figure_file}")

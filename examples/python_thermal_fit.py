"""A thermal fit of published P-V-T data with the Python module, and its figure.

The CaFe2O4-type MgAl2O4 data of Sueda et al. (2009), fitted as the
publication fitted them: a Mie-Grueneisen-Debye thermal pressure on a
third-order Birch-Murnaghan cold curve, V0 240.1 A^3, K0 205 GPa and K' 4.1
held at their 300 K values, theta0, gamma0 and q refined, unit weights
(published: theta0 1546(104) K, gamma0 1.73(7), q 2.03(37)). Writes
thermal_fit.png beside this file: the data coloured by temperature with the
isotherm at each temperature of the data, and the residuals.

    PYTHONPATH=build/python /usr/bin/python3 examples/python_thermal_fit.py
"""

import pathlib

import eoscore
import eoscore.plot

here = pathlib.Path(__file__).resolve().parent
r = eoscore.fit(here / "cf_mgal2o4_sueda2009.csv", eos="bm3", thermal="mgd", tref=300, natoms=7, z=4,
                weights="unit", fix={"Vo": 240.1, "Ko": 205, "Kp": 4.1}, start={"theta0": 1000})
print(r)
for name in ("theta0", "gamma0", "q"):
    print(f"  {name:7s} {r.params[name]:.4g} +- {r.esd[name]:.2g}")
V, sigma_V = r.volume(25.0, [300, 1500, 2000], sigma=True)
print("  V at 25 GPa, 300/1500/2000 K:", V, "+-", sigma_V)
ax, rax = eoscore.plot.isotherms(r, units=("GPa", "Å³"))
ax.figure.set_size_inches(7.0, 5.5)
ax.figure.savefig(here / "thermal_fit.png", dpi=100)

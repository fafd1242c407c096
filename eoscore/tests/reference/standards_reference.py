"""Pressures of the standards' forms at 40 digits, for standards_test.cpp.

Each form is written here from its formula, independently of the C++ code:
the Debye energy by quadrature, theta by the integral of gamma dln(x) where
a law is the integral of gamma (so that the closed forms are checked too),
Ei by mpmath. Run with Debian's python3: /usr/bin/python3 standards_reference.py
"""
import mpmath as mp

mp.mp.dps = 40
R = mp.mpf("8.314462618")
NA = mp.mpf("6.02214076e23")


def vinet(V0, K0, Kp, V):
    x = (mp.mpf(V) / V0) ** (mp.mpf(1) / 3)
    return 3 * K0 * (1 - x) / x**2 * mp.exp(mp.mpf(3) / 2 * (Kp - 1) * (1 - x))


def bm3(V0, K0, Kp, V):
    f = ((mp.mpf(V0) / V) ** (mp.mpf(2) / 3) - 1) / 2
    return 3 * K0 * f * (1 + 2 * f) ** mp.mpf(2.5) * (1 + mp.mpf(3) / 2 * (Kp - 4) * f)


def debye_energy(n, T, theta):
    x = mp.mpf(theta) / T
    integral = mp.quad(lambda t: t**3 / mp.expm1(t), [0, x])
    return 9 * n * R * T * integral / x**3


def gamma_of(law, p, x):
    if law in ("powerlaw", "fei"):
        return p["gamma0"] * x ** p["q"]
    if law == "tange":
        return p["gamma0"] * (1 + p["a"] * (x ** p["b"] - 1))
    if law == "speziale":
        return p["gamma0"] * mp.exp(p["q0"] / p["q1"] * (x ** p["q1"] - 1))
    if law == "altshuler":
        return p["gammaInf"] + (p["gamma0"] - p["gammaInf"]) * x ** p["beta"]


def theta_of(law, p, x):
    if law == "fei":
        return p["theta0"] * x ** (-gamma_of(law, p, x))
    # theta = theta0 exp(-integral from 1 to x of gamma(s)/s ds)
    return p["theta0"] * mp.exp(-mp.quad(lambda s: gamma_of(law, p, s) / s, [1, x]))


def mgd(iso, V0, K0, Kp, Z, n, Tref, law, p, V, T, scale=1):
    V, T = mp.mpf(V), mp.mpf(T)
    x = V / V0
    Vm = V * NA * mp.mpf("1e-24") / Z
    g, th = gamma_of(law, p, x), theta_of(law, p, x)
    P = iso(V0, K0, Kp, V) + scale * g / Vm * (debye_energy(n, T, th) - debye_energy(n, Tref, th)) / 1000
    if law == "altshuler":
        for c, e in ((p.get("a0", 0), p.get("m", 0)), (p.get("e0", 0), p.get("g", 0))):
            P += mp.mpf(3) / 2 * n * R * c * e * x**e * (T**2 - Tref**2) / Vm / 1000
    return P


def mp_(v):
    return mp.mpf(str(v))


CASES = [
    # name, isotherm, V0, K0, Kp, Z, n, Tref, law, parameters, V, T
    ("Fei", vinet, 67.85, 167, 6, 4, 1, 300, "fei", dict(theta0=170, gamma0=2.97, q=0.6), 55.0, 2000),
    ("PowerLaw", bm3, 67.847, 166.65, 5.4833, 4, 1, 300, "powerlaw", dict(theta0=170, gamma0=2.95, q=1.7), 50.0, 3000),
    ("Tange", vinet, 74.698, 160.63, 4.367, 4, 2, 300, "tange", dict(theta0=761, gamma0=1.442, a=0.138, b=5.4), 52.0, 2500),
    ("Speziale", bm3, 74.71, 160.2, 3.99, 4, 2, 300, "speziale", dict(theta0=773, gamma0=1.524, q0=1.65, q1=11.8), 58.0, 1800),
    ("Altshuler", vinet, 60.38, 277.3, 5.12, 4, 1, 298.15, "altshuler",
     dict(theta0=220, gamma0=2.82, gammaInf=1.83, beta=8.11, a0=-166.9e-6, m=4.32, e0=260e-6, g=2.4), 48.0, 2200),
    ("BelowTref", vinet, 88.967, 1.16, 8.23, 4, 1, 300, "fei", dict(theta0=75.1, gamma0=2.05, q=0.6), 40.0, 100),
    ("Expanded", vinet, 74.698, 160.63, 4.367, 4, 2, 300, "tange", dict(theta0=761, gamma0=1.442, a=0.138, b=5.4), 80.0, 1500),
]

for name, iso, V0, K0, Kp, Z, n, Tref, law, p, V, T in CASES:
    pm = {k: mp_(v) for k, v in p.items()}
    P = mgd(iso, mp_(V0), mp_(K0), mp_(Kp), Z, n, mp_(Tref), law, pm, mp_(V), mp_(T))
    print(f'{{"{name}", {mp.nstr(P, 20)}}},')

# Optical gauges, P(line) from each published form.
GAUGES = [
    ("PowerLaw", lambda L, L0: mp_(1904) / mp_(7.665) * ((L / L0) ** mp_(7.665) - 1), 694.24, 710.5),
    ("Quadratic", lambda L, L0: mp_(1870) * (L - L0) / L0 * (1 + mp_(5.63) * (L - L0) / L0), 694.25, 730.1),
    ("Holzapfel", lambda L, L0: mp_(1845) / (mp_(14.7) + mp_(7.5))
     * (mp.exp((mp_(14.7) + mp_(7.5)) / mp_(7.5) * (1 - (L0 / L) ** mp_(7.5))) - 1), 694.24, 720.0),
    ("Rational", lambda L, L0: mp_(4.032) * (L - L0) * (1 + mp_(0.00929) * (L - L0)) / (1 + mp_(0.0232) * (L - L0)),
     685.41, 700.0),
    ("Edge", lambda L, L0: mp_(547) * (L - L0) / L0 * (1 + (mp_(3.75) - 1) / 2 * (L - L0) / L0), 1334, 1800.0),
]
for name, f, L0, L in GAUGES:
    print(f'{{"{name}", {mp.nstr(f(mp_(L), mp_(L0)), 20)}}},')

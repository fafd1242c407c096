"""Thermal fits and volumes of the Python module beside scipy, side by side
in one run on the same data.

The Mie-Grueneisen-Debye fit of 200 P-V-T points (third-order
Birch-Murnaghan cold curve; Vo, Ko, Kp, gamma0 and q refined, theta0 held;
unit weights): eoscore.fit(thermal="mgd") from the starting model it
estimates from the data, against scipy.optimize.least_squares of the same
model written in numpy, with the Debye integral either by
scipy.integrate.quad at each point or by 32-point Gauss-Legendre quadrature
vectorised over the points, started at the true parameters moved by a few
percent. Then V(P, T) at 10^5 (P, T) pairs: Model.volume against a Python
loop of scipy.optimize.brentq (xtol 1e-12) on the same numpy model, timed on
a slice of the pairs and given per pair. The calls take turns, round after
round; it prints the best time of each and the ratios.

    PYTHONPATH=build/python /usr/bin/python3 bench/python_thermal_bench.py
"""

import math
import time

import numpy as np
from scipy import integrate, optimize

import eoscore

R = 8.314462618
NA = 6.02214076e23
TRUE = dict(Vo=74.71, Ko=161.0, Kp=3.94, gamma0=1.45, q=0.8)
THETA0, NATOMS, Z, TREF = 800.0, 2.0, 4.0, 300.0
NODES, WEIGHTS = np.polynomial.legendre.leggauss(32)


def debye_integral(x):
    """The integral from 0 to x of t^3/(e^t - 1) dt, for arrays x > 0."""
    x = np.asarray(x, dtype=float)[..., None]
    t = 0.5 * x * (NODES + 1.0)
    return 0.5 * x[..., 0] * np.sum(WEIGHTS * t ** 3 / np.expm1(t), axis=-1)


def debye_integral_quad(x):
    """The same by scipy.integrate.quad, point by point."""
    return np.vectorize(lambda y: integrate.quad(lambda t: t ** 3 / math.expm1(t), 0.0, y)[0])(x)


def debye_energy(T, theta, integral=debye_integral):
    return 9.0 * NATOMS * R * T * (T / theta) ** 3 * integral(theta / T)


def pressure(V, T, Vo, Ko, Kp, gamma0, q, integral=debye_integral):
    """P(V, T) of the MGD model with a BM3 cold curve, in numpy."""
    x = (Vo / V) ** (2.0 / 3.0)
    cold = 1.5 * Ko * (x ** 3.5 - x ** 2.5) * (1.0 + 0.75 * (Kp - 4.0) * (x - 1.0))
    gamma = gamma0 * (V / Vo) ** q
    theta = THETA0 * np.exp((gamma0 - gamma) / q)
    molar = V * NA * 1e-24 / Z
    thermal = debye_energy(T, theta, integral) - debye_energy(TREF, theta, integral)
    return cold + 1e-3 * gamma * thermal / molar


def synthetic_data(n=200, seed=3):
    rng = np.random.default_rng(seed)
    T = rng.uniform(300.0, 2500.0, n)
    V = TRUE["Vo"] * rng.uniform(0.82, 1.0, n)
    P = pressure(V, T, **TRUE) + rng.normal(0.0, 0.1, n)
    return P, V, T


def best_times(runs, rounds):
    best = {name: math.inf for name, _, _ in runs}
    results = {}
    for _ in range(rounds):
        for name, run, calls in runs:
            start = time.perf_counter()
            for _ in range(calls):
                results[name] = run()
            best[name] = min(best[name], (time.perf_counter() - start) / calls)
    return best, results


def fit_eoscore(P, V, T):
    return eoscore.fit(P=P, V=V, T=T, eos="bm3", thermal="mgd", tref=TREF, natoms=NATOMS, z=Z, weights="unit",
                       fix={"theta0": THETA0})


START = np.array([TRUE[k] for k in ("Vo", "Ko", "Kp", "gamma0", "q")]) * np.array([1.01, 0.95, 1.05, 1.1, 1.2])


def fit_least_squares(P, V, T, integral=debye_integral):
    result = optimize.least_squares(lambda p: pressure(V, T, *p, integral=integral) - P, START, x_scale="jac")
    return result.x


def volumes_brentq(P, T, params):
    out = np.empty_like(P)
    Vo = params["Vo"]
    for i, (p, t) in enumerate(zip(P, T)):
        out[i] = optimize.brentq(lambda v: pressure(v, t, **params) - p, 0.6 * Vo, 1.3 * Vo, xtol=1e-12)
    return out


def main():
    P, V, T = synthetic_data()
    ours_name = "eoscore.fit(thermal='mgd')"
    theirs_names = ("least_squares, vectorised quadrature", "least_squares, quad at each point")
    runs = [(ours_name, lambda: fit_eoscore(P, V, T), 5),
            (theirs_names[0], lambda: fit_least_squares(P, V, T), 1),
            (theirs_names[1], lambda: fit_least_squares(P, V, T, debye_integral_quad), 1)]
    times, results = best_times(runs, rounds=3)
    ours = results[ours_name]
    print(f"MGD fits of {len(P)} P-V-T points (Vo, Ko, Kp, gamma0, q), the same data:")
    names = ("Vo", "Ko", "Kp", "gamma0", "q")
    print(f"  {ours_name:38s} {times[ours_name] * 1e3:9.3f} ms   " +
          " ".join(f"{k} {ours.params[k]:.5g}" for k in names) + f"  ({ours.status})")
    for name in theirs_names:
        print(f"  {name:38s} {times[name] * 1e3:9.3f} ms   " +
              " ".join(f"{k} {v:.5g}" for k, v in zip(names, results[name])))
    for name in theirs_names:
        print(f"  {name} / eoscore: {times[name] / times[ours_name]:.1f}")

    m = eoscore.Model("bm3", thermal="mgd", theta0=THETA0, natoms=NATOMS, z=Z, tref=TREF, **TRUE)
    rng = np.random.default_rng(5)
    pressures = rng.uniform(0.0, 60.0, 100_000)
    temperatures = rng.uniform(300.0, 2500.0, 100_000)
    part = 2_000
    times, results = best_times([
        ("ours", lambda: m.volume(pressures, temperatures), 2),
        ("brentq", lambda: volumes_brentq(pressures[:part], temperatures[:part], TRUE), 1)], rounds=3)
    ours_per_pair = times["ours"] / len(pressures)
    theirs_per_pair = times["brentq"] / part
    largest = np.max(np.abs(results["ours"][:part] - results["brentq"]) / results["brentq"])
    print(f"V(P, T) at {len(pressures)} pairs:")
    print(f"  Model.volume                   {ours_per_pair * 1e9:9.1f} ns a pair")
    print(f"  brentq loop (xtol 1e-12)       {theirs_per_pair * 1e9:9.1f} ns a pair (on {part} pairs), "
          f"largest relative difference {largest:.1e}")
    print(f"  brentq / Model.volume: {theirs_per_pair / ours_per_pair:.1f}")


if __name__ == "__main__":
    main()

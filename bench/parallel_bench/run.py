"""Threads and vector lanes, side by side in one run.

  talvor fit over 1000 files of 100 points (csv and json): on every core,
      with -j1, and a Python loop of scipy's curve_fit over the same sets;
  talvor fit of one table of 10^6 points with -j1 and on every core;
  with --reference TALVOR, another build's talvor (an earlier commit's)
      beside each talvor fit;
  Model.pressure on 10^6 volumes against the numpy expression of the same
      formula; Model.volume on 10^5 pressures against a vectorised numpy
      Newton iteration and a loop of scipy's brentq;
  eoscore.fit of 100 points against curve_fit; eoscore.fit_many of 1000
      sets against a curve_fit loop;
  Model.pressure(float) and Model.pressure(numpy.float64) against
      pybind11's floor for a method call (call_floor: a method that takes
      one argument and returns a float).

Each contender takes turns with the others, round after round; the best
round of each is printed with the ratios.

    PYTHONPATH=build/python:build/bench/python /usr/bin/python3 \\
        bench/parallel_bench/run.py --talvor build/bin/talvor [--reference OTHER_TALVOR]
"""

import argparse
import math
import os
import pathlib
import subprocess
import sys
import tempfile
import time

import numpy as np
from scipy import optimize

import call_floor
import eoscore

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[1]))
from python_fit_bench import bm3_pressure  # noqa: E402  (numpy arrays and floats alike)

VO, KO, KP = 46.56, 296.0, 4.2


def bm3_slope(V, Vo, Ko, Kp):
    """dP/dV of the same, with numpy."""
    x = (Vo / V) ** (2.0 / 3.0)
    a = 0.75 * (Kp - 4.0)
    dP_dx = 1.5 * Ko * ((3.5 * x ** 2.5 - 2.5 * x ** 1.5) * (1.0 + a * (x - 1.0)) + (x ** 3.5 - x ** 2.5) * a)
    return dP_dx * (-2.0 / 3.0) * x / V


def numpy_volume(P, Vo, Ko, Kp):
    """V at each P by Newton steps on all of them at once, from Murnaghan's
    volume, until every step is below 1e-13 V."""
    V = Vo * (1.0 + Kp * P / Ko) ** (-1.0 / Kp)
    for _ in range(50):
        step = (bm3_pressure(V, Vo, Ko, Kp) - P) / bm3_slope(V, Vo, Ko, Kp)
        V = V - step
        if np.max(np.abs(step) / V) < 1e-13:
            break
    return V


def synthetic_set(rng, n=100):
    V_true = np.linspace(VO, 0.88 * VO, n)
    P_true = bm3_pressure(V_true, VO, KO, KP)
    sigma_P = 0.05 + 0.01 * P_true
    P = P_true + rng.normal(0.0, sigma_P)
    V = V_true + rng.normal(0.0, 0.01, n)
    return P, V, sigma_P, np.full(n, 0.01)


def write_csv(path, P, V, sigma_P, sigma_V):
    with open(path, "w") as out:
        out.write("P,V,sigP,sigV\n")
        for row in zip(P, V, sigma_P, sigma_V):
            out.write(",".join(repr(float(x)) for x in row) + "\n")


def curve_fit_one(P, V, sigma_P):
    return optimize.curve_fit(bm3_pressure, V, P, p0=(V.max(), 250.0, 4.0), sigma=sigma_P, absolute_sigma=True)


def race(contenders, rounds):
    """The best time of each contender, the contenders taking turns."""
    best = {name: math.inf for name in contenders}
    for _ in range(rounds):
        for name, run in contenders.items():
            start = time.perf_counter()
            run()
            best[name] = min(best[name], time.perf_counter() - start)
    return best


def report(title, best, unit=1.0, unit_name="s", against=None, as_time=False):
    """Each time, and its ratio to `against`: how many times faster than it
    (or, as_time, how many times its time)."""
    print(title)
    base = best[against] if against else None
    for name, t in best.items():
        ratio = ""
        if base and name != against:
            ratio = f"   {t / base:7.2f}x the time of {against}" if as_time else f"   {base / t:7.2f}x {against}"
        print(f"  {name:42s} {t / unit:12.4g} {unit_name}{ratio}")
    print()


def run_talvor(program, *arguments):
    done = subprocess.run([str(program), "fit", *arguments], capture_output=True)
    assert done.returncode in (0, 3), done.stderr.decode()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--talvor", required=True)
    parser.add_argument("--reference", help="another build's talvor (an earlier commit's) to time beside")
    parser.add_argument("--rounds", type=int, default=3)
    args = parser.parse_args()
    cores = os.cpu_count()
    rng = np.random.default_rng(1)
    print(f"{cores} cores; array functions in {eoscore._eoscore.__name__}")
    print()

    with tempfile.TemporaryDirectory() as folder:
        folder = pathlib.Path(folder)
        sets = [synthetic_set(rng) for _ in range(1000)]
        names = []
        for i, s in enumerate(sets):
            name = folder / f"set{i:04d}.csv"
            write_csv(name, *s)
            names.append(str(name))
        out = str(folder / "out.csv")
        for form in ("csv", "json"):
            contenders = {
                f"talvor fit (all {cores} cores)": lambda: run_talvor(args.talvor, *names, "--format", form, "-o", out),
                "talvor fit -j1": lambda: run_talvor(args.talvor, *names, "--format", form, "-o", out, "-j1"),
            }
            if args.reference:
                contenders["reference talvor"] = lambda: run_talvor(args.reference, *names, "--format", form,
                                                                    "-o", out)
            if form == "csv":
                contenders["curve_fit loop (sigma P)"] = lambda: [curve_fit_one(P, V, sP) for P, V, sP, _ in sets]
            report(f"talvor fit over 1000 files of 100 points (--format {form})", race(contenders, args.rounds),
                   against="reference talvor" if args.reference else "talvor fit -j1")

        big = folder / "big.csv"
        P, V, sP, sV = synthetic_set(rng, 10 ** 6)
        write_csv(big, P, V, sP, sV)
        contenders = {
            "talvor fit -j1": lambda: run_talvor(args.talvor, str(big), "--format", "csv", "-o", out, "-j1"),
            f"talvor fit -j{cores}": lambda: run_talvor(args.talvor, str(big), "--format", "csv", "-o", out,
                                                       f"-j{cores}"),
        }
        if args.reference:
            contenders["reference talvor"] = lambda: run_talvor(args.reference, str(big), "--format", "csv",
                                                                "-o", out)
        report("talvor fit of 10^6 points (weights from both sigmas)", race(contenders, args.rounds),
               against="reference talvor" if args.reference else "talvor fit -j1")

    m = eoscore.Model("bm3", Vo=VO, Ko=KO, Kp=KP)
    volumes = np.linspace(0.7 * VO, 1.02 * VO, 10 ** 6)
    report("P at 10^6 volumes", race({
        "Model.pressure": lambda: m.pressure(volumes),
        "numpy expression": lambda: bm3_pressure(volumes, VO, KO, KP),
    }, 5 * args.rounds), unit=1e-9 * volumes.size, unit_name="ns a value", against="numpy expression")

    pressures = np.linspace(0.0, 100.0, 10 ** 5)
    best = race({
        "Model.volume": lambda: m.volume(pressures),
        "numpy Newton (vectorised)": lambda: numpy_volume(pressures, VO, KO, KP),
    }, 5 * args.rounds)
    # The brentq loop on every 100th pressure, its time scaled to all of them.
    brent = pressures[::100]
    loop = race({"brentq loop (xtol 1e-12)": lambda: [
        optimize.brentq(lambda v: bm3_pressure(v, VO, KO, KP) - p, 0.5 * VO, 1.1 * VO, xtol=1e-12) for p in brent]},
        args.rounds)
    best["brentq loop (xtol 1e-12)"] = loop["brentq loop (xtol 1e-12)"] * pressures.size / brent.size
    report("V at 10^5 pressures (the brentq loop timed on 10^3 of them)", best, unit=1e-9 * pressures.size,
           unit_name="ns a value", against="Model.volume", as_time=True)

    P, V, sP, sV = synthetic_set(rng)
    report("A fit of 100 points", race({
        "eoscore.fit (weights from both sigmas)": lambda: eoscore.fit(P=P, V=V, sigma_P=sP, sigma_V=sV),
        "eoscore.fit (weights from sigma P)": lambda: eoscore.fit(P=P, V=V, sigma_P=sP, weights="p"),
        "curve_fit (sigma P)": lambda: curve_fit_one(P, V, sP),
    }, 20 * args.rounds), unit=1e-6, unit_name="us", against="curve_fit (sigma P)")

    data = [dict(P=P, V=V, sigma_P=sP) for P, V, sP, _ in sets]
    report("1000 fits of 100 points (weights from sigma P)", race({
        "eoscore.fit_many": lambda: eoscore.fit_many(data, weights="p"),
        "eoscore.fit loop": lambda: [eoscore.fit(**d, weights="p") for d in data],
        "curve_fit loop": lambda: [curve_fit_one(d["P"], d["V"], d["sigma_P"]) for d in data],
    }, args.rounds), against="curve_fit loop")

    floor = call_floor.Floor()
    x, x64 = 45.0, np.float64(45.0)
    calls = 10 ** 5

    def loop(f, value):
        return lambda: [f(value) for _ in range(calls)]

    report("Scalar calls", race({
        "Model.pressure(float)": loop(m.pressure, x),
        "Model.pressure(numpy.float64)": loop(m.pressure, x64),
        "pybind11 floor (float)": loop(floor.same, x),
        "pybind11 floor (numpy.float64)": loop(floor.same, x64),
    }, 5 * args.rounds), unit=1e-9 * calls, unit_name="ns a call", against="pybind11 floor (float)", as_time=True)


if __name__ == "__main__":
    main()

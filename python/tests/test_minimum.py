"""The fit reaches the minimum: against an independent multi-start search.

For every P-V data set (the examples and, where present, the shared
published sets), every type and order and every weighting the file's sigmas
allow, a search of our own (the EoS written here in numpy, scipy's
least-squares from many starting points, the weights of v and both held
within a solve and renewed after it until they settle) gives the lowest
weighted sum it can find. A fit that says converged must be no worse than
that (to 1e-8 relative); where the search's minimum has a well-conditioned
normal matrix, the fit from the starting model of the data must say
converged there.
"""

import math
import pathlib

import numpy as np
import pytest
from scipy.optimize import least_squares

eoscore = pytest.importorskip("eoscore")

SHARED = pathlib.Path("/work/shared/data")
MODELS = [("murnaghan", 3), ("bm2", 2), ("bm3", 3), ("bm4", 4), ("vinet2", 2), ("vinet", 3), ("ns2", 2),
          ("ns3", 3), ("ns4", 4)]
STARTS = 12
RELATIVE = 1e-8
# Reciprocal condition numbers of the unit-diagonal normal matrix above this
# count as well conditioned (the fit's own limit, 1e-12, with a margin).
WELL_CONDITIONED = 1e-9


def pressure(eos, order, p, V):
    """P(V) written out from the textbook forms, implied parameters in place."""
    Vo, Ko = p[0], p[1]
    Kp = p[2] if len(p) > 2 else {"bm": 4.0, "vinet": 1.0, "ns": 2.0}.get(family(eos), 4.0)
    if eos == "murnaghan":
        return Ko / Kp * ((Vo / V) ** Kp - 1.0)
    if family(eos) == "bm":
        f = ((Vo / V) ** (2.0 / 3.0) - 1.0) / 2.0
        b = 1.5 * (Ko * p[3] + (Kp - 4.0) * (Kp - 3.0) + 35.0 / 9.0) if order == 4 else 0.0
        return 3.0 * Ko * f * (1.0 + 2.0 * f) ** 2.5 * (1.0 + 1.5 * (Kp - 4.0) * f + b * f * f)
    if family(eos) == "ns":
        f = np.log(Vo / V) / 3.0
        b = 1.5 * (Ko * p[3] + (Kp - 2.0) ** 2 + (Kp - 2.0) + 1.0) if order == 4 else 0.0
        return 3.0 * Ko * (Vo / V) * f * (1.0 + 1.5 * (Kp - 2.0) * f + b * f * f)
    x = (V / Vo) ** (1.0 / 3.0)
    return 3.0 * Ko * (1.0 - x) / (x * x) * np.exp(1.5 * (Kp - 1.0) * (1.0 - x))


def family(eos):
    return "bm" if eos.startswith("bm") else "ns" if eos.startswith("ns") else eos.rstrip("2")


def free(eos, order):
    return 3 if eos == "murnaghan" else order


def weights_at(eos, order, p, d, scheme):
    if scheme == "unit":
        return np.ones_like(d["P"])
    s2 = np.zeros_like(d["P"])
    if scheme in ("v", "both"):
        s2 += (pressure(eos, order, p, d["V"] + d["sigV"]) - pressure(eos, order, p, d["V"])) ** 2
    if scheme in ("p", "both"):
        s2 += d["sigP"] ** 2
    return 1.0 / s2


def jacobian(eos, order, p, V):
    """Central differences of P in each parameter (step 1e-6 relative)."""
    J = np.empty((V.size, p.size))
    for j in range(p.size):
        h = 1e-6 * max(abs(p[j]), 1e-3)
        up, down = p.copy(), p.copy()
        up[j] += h
        down[j] -= h
        J[:, j] = (pressure(eos, order, up, V) - pressure(eos, order, down, V)) / (2.0 * h)
    return J


def gauss_newton(eos, order, d, scheme, p):
    """Undamped steps with the weights renewed after each, until the shifts
    vanish: the fixed point located by the gradient, not by the sum (which
    is flat to rounding over about 1e-8 of each parameter)."""
    for _ in range(200):
        w = weights_at(eos, order, p, d, scheme)
        r = d["P"] - pressure(eos, order, p, d["V"])
        J = jacobian(eos, order, p, d["V"])
        A = (J * w[:, None]).T @ J
        g = (J * w[:, None]).T @ r
        dg = np.sqrt(np.diag(A))
        step = np.linalg.solve(A / np.outer(dg, dg), g / dg) / dg
        p = p + step
        if np.all(np.abs(step) <= 1e-14 * np.maximum(np.abs(p), 1.0)):
            return p, True
    return p, False


def solve(eos, order, d, scheme, p0, refine=False):
    """The fixed point of the reweighting from p0: (p, wss, rcond) or None;
    refined by Gauss-Newton steps when `refine`."""
    p = np.array(p0, dtype=float)
    with np.errstate(all="ignore"):
        for _ in range(15):
            w = weights_at(eos, order, p, d, scheme)
            if not np.all(np.isfinite(w)):
                return None
            sw = np.sqrt(w)

            def residual(q):
                r = sw * (d["P"] - pressure(eos, order, q, d["V"]))
                return np.where(np.isfinite(r), r, 1e150)

            try:
                s = least_squares(residual, p, method="lm", x_scale="jac", xtol=1e-15, ftol=1e-15, gtol=1e-15,
                                  max_nfev=4000)
            except ValueError:
                return None
            moved = np.max(np.abs(s.x - p) / np.maximum(np.abs(s.x), 1e-3))
            p = s.x
            if scheme in ("unit", "p") or moved < 1e-10:
                break
        # (the Gauss-Newton steps of `refine` finish the reweighting)
        if not np.all(np.isfinite(p)) or p[0] <= 0 or p[1] <= 0:
            return None
        settled = True
        if refine:
            try:
                p, settled = gauss_newton(eos, order, d, scheme, p)
            except np.linalg.LinAlgError:
                return None
        # Only fixed points count: elsewhere the sum with the weights of the
        # same parameters can be lower, but it is not a fit's answer.
        if not settled or not np.all(np.isfinite(p)) or p[0] <= 0 or p[1] <= 0:
            return None
        w = weights_at(eos, order, p, d, scheme)
        r = d["P"] - pressure(eos, order, p, d["V"])
        if not (np.all(np.isfinite(r)) and np.all(np.isfinite(w))):
            return None
        J = jacobian(eos, order, p, d["V"])
        A = (J * w[:, None]).T @ J
        dg = np.sqrt(np.diag(A))
        scaled = A / np.outer(dg, dg)
        if not np.all(np.isfinite(scaled)):
            return None
        try:
            eig = np.linalg.eigvalsh(scaled)
        except np.linalg.LinAlgError:
            return None
        return p, float(np.sum(w * r * r)), float(max(eig[0], 0.0) / eig[-1])


def search(eos, order, d, scheme, fit):
    """The lowest fixed point of many starts around the data's scale."""
    rng = np.random.default_rng(20270102)
    k = free(eos, order)
    Vmax = float(np.max(d["V"]))
    Kscale = float(fit.params["Ko"]) if math.isfinite(fit.params["Ko"]) and fit.params["Ko"] > 0 else 100.0
    found = []
    for i in range(STARTS):
        p0 = [Vmax * rng.uniform(0.97, 1.06), Kscale * math.exp(rng.uniform(-1.0, 1.0)), rng.uniform(1.5, 7.0),
              -rng.uniform(0.0, 0.1) * 4.0 / Kscale * 10][:k]
        if i == 0:  # the fit's own answer is one of the starts
            p0 = [fit.params.get(n, 0.0) for n in ("Vo", "Ko", "Kp", "Kpp")][:k]
        one = solve(eos, order, d, scheme, p0)
        if one is not None:
            found.append(one)
    # The lowest few located precisely.
    best = None
    for p, _, _ in sorted(found, key=lambda f: f[1])[:3]:
        one = solve(eos, order, d, scheme, p, refine=True)
        if one is not None and (best is None or one[1] < best[1]):
            best = one
    return best


def datasets():
    root = pathlib.Path(__file__).resolve().parents[2] / "examples"
    files = sorted(root.glob("*.csv"))
    if SHARED.is_dir():
        files += [f for f in sorted(SHARED.glob("*.csv")) if "table1" not in f.name]
    # P-V-T sets are a thermal fit's data, not an isotherm's.
    return [f for f in files if not _temperatures_vary(f)]


def _temperatures_vary(path):
    T = eoscore.read_data(path).T
    return T is not None and np.ptp(T) > 0


def schemes(data, d):
    """The weightings the file allows: each sigma on every row."""
    out = ["unit"]
    if data.has_sigma_P and np.all(d["sigP"] >= 1e-9):
        out.append("p")
    if data.has_sigma_V and np.all(d["sigV"] > 0):
        out.append("v")
    if data.has_sigma_P and data.has_sigma_V and np.all(np.maximum(d["sigP"], d["sigV"]) > 0):
        out.append("both")
    return out


CASES = [(f, eos, order) for f in datasets() for eos, order in MODELS]


@pytest.mark.parametrize("path,eos,order", CASES)
def test_converged_fits_are_the_lowest_minimum(path, eos, order):
    data = eoscore.read_data(str(path))
    d = {"P": np.asarray(data.P, float), "V": np.asarray(data.V, float)}
    d["sigP"] = np.nan_to_num(np.asarray(data.sigma_P, float)) if data.has_sigma_P else np.zeros_like(d["P"])
    d["sigV"] = np.nan_to_num(np.asarray(data.sigma_V, float)) if data.has_sigma_V else np.zeros_like(d["P"])
    for scheme in schemes(data, d):
        # Second-order Vinet is Vinet with K' held at 1.
        fit = (eoscore.fit(data, eos="vinet", weights=scheme, fix={"Kp": 1.0}) if eos == "vinet2"
               else eoscore.fit(data, eos=eos, weights=scheme))
        best = search(eos, order, d, scheme, fit)
        label = f"{path.name} {eos} {scheme}: {fit.status}, wss {fit.wss!r}, search {best and best[1]!r}"
        tolerance = RELATIVE
        if fit.converged:
            assert best is None or fit.wss <= best[1] * (1 + tolerance), label
        if best is not None and best[2] > WELL_CONDITIONED:
            assert fit.converged, label
            assert fit.wss == pytest.approx(best[1], rel=tolerance), label

# Reference values of thermal models at 40 digits, printed as C++ table rows
# for eoscore/tests/thermal_test.cpp: P(V, T) written out from the formulas
# (the Debye integral by mpmath's quadrature, not by series), K = -V dP/dV,
# K' = (dK/dV)/(dP/dV) and dP/dT by mpmath's numerical differentiation.
# Run with Debian's python3 (python3-mpmath).
import mpmath as mp

mp.mp.dps = 40
R = mp.mpf("8.314462618")
NA = mp.mpf("6.02214076e23")


def bm3(V, Vo, Ko, Kp):
    x = V / Vo
    return mp.mpf(3) / 2 * Ko * (x ** (mp.mpf(-7) / 3) - x ** (mp.mpf(-5) / 3)) * (
        1 + mp.mpf(3) / 4 * (Kp - 4) * (x ** (mp.mpf(-2) / 3) - 1))


def vinet(V, Vo, Ko, Kp):
    eta = (V / Vo) ** (mp.mpf(1) / 3)
    return 3 * Ko * (1 - eta) / eta ** 2 * mp.exp(mp.mpf(3) / 2 * (Kp - 1) * (1 - eta))


def debye_energy(n, T, theta):
    x = theta / T
    D = mp.quad(lambda t: t ** 3 / mp.expm1(t), [0, x])
    return 9 * n * R * T * (T / theta) ** 3 * D


def expansion(iso, Vo, Ko, Kp, a0, a1, a2, dKdT, Tref):
    def P(V, T):
        I = mp.quad(lambda t: a0 + a1 * t + a2 / t ** 2, [Tref, T])
        return iso(V, Vo * mp.exp(I), Ko + dKdT * (T - Tref), Kp)
    return P


def mgd(iso, Vo, Ko, Kp, theta0, gamma0, q, n, Z, Tref):
    def P(V, T):
        x = V / Vo
        gamma = gamma0 * x ** q
        theta = theta0 * mp.exp((gamma0 - gamma) / q) if q != 0 else theta0 * x ** (-gamma0)
        Vm = V * NA * mp.mpf("1e-24") / Z if Z else V
        return iso(V, Vo, Ko, Kp) + mp.mpf("1e-3") * gamma * (debye_energy(n, T, theta) - debye_energy(n, Tref, theta)) / Vm
    return P


m = mp.mpf
cases = [
    ("JadeiteExpansionBm3", expansion(bm3, m("403.0"), m("124.5"), m(5), m("2.56e-5"), m("2.6e-9"), m("-0.5"), m("-0.0165"), m(300)),
     [("395", "1000"), ("388.5", "1280"), ("403.0", "300"), ("410", "600")]),
    ("StishoviteExpansionVinet", expansion(vinet, m("46.56"), m(296), m("4.2"), m("1.5e-5"), m("8e-9"), m("-0.4"), m("-0.02"), m("298.15")),
     [("44", "1500"), ("46.9", "700")]),
    ("PericlaseMgdBm3", mgd(bm3, m("74.71"), m(161), m("3.94"), m(800), m("1.45"), m("0.8"), m(2), m(4), m(300)),
     [("70.8", "2015"), ("74.0", "300.5"), ("66", "2400"), ("76", "1000"), ("74.71", "50")]),
    ("MolarMgdBm3ConstantGamma", mgd(bm3, m("11.25"), m(161), m("3.94"), m(800), m("1.45"), m(0), m(2), None, m(300)),
     [("10.8", "2000")]),
    ("SpinelMgdVinet", mgd(vinet, m("240.1"), m(205), m("4.1"), m(1546), m("1.73"), m("2.03"), m(7), m(4), m(300)),
     [("218.9", "1800"), ("239", "600")]),
]
for name, P, points in cases:
    for Vs, Ts in points:
        V, T = m(Vs), m(Ts)
        p = P(V, T)
        dPdV = mp.diff(lambda v: P(v, T), V)
        d2PdV2 = mp.diff(lambda v: P(v, T), V, 2)
        K = -V * dPdV
        Kp = (-dPdV - V * d2PdV2) / dPdV
        dPdT = mp.diff(lambda t: P(V, t), T)
        print('    {"%s", %s, %s, %s, %s, %s, %s},' % (name, Vs, Ts, mp.nstr(p, 20), mp.nstr(K, 20), mp.nstr(Kp, 20),
                                                     mp.nstr(dPdT, 20)))

# Reference values of the integral from 0 to x of t^3/(e^t - 1) dt, by
# mpmath's quadrature at 40 digits, printed as C++ table rows for
# eoscore/tests/debye_test.cpp. Run with Debian's python3 (python3-mpmath).
import mpmath as mp

mp.mp.dps = 40
xs = ["1e-8", "1e-3", "0.1", "0.5", "1", "1.5", "2.5", "2.999", "3", "3.001", "4", "6", "10", "20", "40", "100"]
for s in xs:
    x = mp.mpf(s)
    v = mp.quad(lambda t: t**3 / mp.expm1(t), [0, x])
    print('    {%s, %s},' % (s, mp.nstr(v, 25, min_fixed=-1000, max_fixed=1000) if v > 1e-6 else mp.nstr(v, 25)))

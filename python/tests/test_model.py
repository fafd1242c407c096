"""eoscore.Model: shapes of the vectorised calls, NaN where there is no value,
bad input, and the numbers against independent computations."""

import math

import numpy as np
import pytest

eoscore = pytest.importorskip("eoscore")

BM3 = dict(eos="bm3", Vo=46.56, Ko=296.0, Kp=4.2)


@pytest.fixture
def bm3():
    return eoscore.Model(**BM3)


METHODS = ["pressure", "volume", "bulk_modulus", "bulk_modulus_derivative", "strain",
           "normalised_pressure", "volume_integral"]


@pytest.mark.parametrize("method", METHODS)
@pytest.mark.parametrize("shape", [(), (0,), (5,), (2, 3), (3, 1, 2)])
def test_result_has_the_shape_of_the_argument(bm3, method, shape):
    x = np.full(shape, 45.0)
    result = getattr(bm3, method)(x)
    assert np.shape(result) == shape
    if shape == ():
        assert isinstance(result, float)
    else:
        assert isinstance(result, np.ndarray) and result.dtype == np.float64


@pytest.mark.parametrize("method", METHODS)
def test_elements_are_the_scalar_results_whatever_the_layout(bm3, method):
    # Integers, a list, a strided view, a Fortran-ordered block and an array
    # long enough to run without the GIL all give the scalar call's bits.
    f = getattr(bm3, method)
    base = np.linspace(44.0, 46.5, 5000).reshape(50, 100)
    for x in ([44, 45, 46], base[:, ::7], np.asfortranarray(base[:4, :6]), base):
        got = f(x)
        want = np.array([f(float(v)) for v in np.asarray(x, dtype=float).ravel()]).reshape(np.shape(x))
        np.testing.assert_array_equal(got, want)


def test_volume_is_nan_where_no_volume_has_the_pressure():
    # Pressure maximum near 11 at about 0.84 Vo: 30 is out of reach, 5 is not.
    m = eoscore.Model("bm3", Vo=100.0, Ko=100.0, Kp=-2.0)
    V = m.volume([5.0, 30.0, np.nan])
    assert 84.0 < V[0] < 100.0 and math.isclose(m.pressure(V[0]), 5.0, rel_tol=1e-14)
    assert np.isnan(V[1]) and np.isnan(V[2])
    assert np.isnan(m.volume(30.0))


@pytest.mark.parametrize("model", [
    dict(eos="murnaghan", Vo=100.0, Ko=100.0, Kp=4.0),
    dict(eos="bm2", Vo=74.1, Ko=160.0),
    dict(eos="bm4", Vo=46.56, Ko=296.0, Kp=4.2, Kpp=-0.02),
    dict(eos="vinet", Vo=255.4, Ko=253.9, Kp=4.0),
    dict(eos="ns3", Vo=162.5, Ko=125.0, Kp=4.5),
    dict(eos="ns4", Vo=162.5, Ko=125.0, Kp=4.5, Kpp=-0.04),
], ids=lambda d: d["eos"])
def test_volume_inverts_pressure_and_K_is_minus_V_dP_dV(model):
    m = eoscore.Model(**model)
    P = np.array([-5.0, 0.0, 1.0, 20.0, 150.0])
    V = m.volume(P)
    np.testing.assert_allclose(m.pressure(V), P, rtol=1e-13, atol=1e-12 * m.Ko)
    assert V[1] == m.Vo
    # K against a central difference of P(V) of our own, and K' = dK/dP.
    h = V * 1e-6
    K = -V * (m.pressure(V + h) - m.pressure(V - h)) / (2 * h)
    np.testing.assert_allclose(m.bulk_modulus(V), K, rtol=1e-6)
    dK = (m.bulk_modulus(V - h) - m.bulk_modulus(V + h)) / (m.pressure(V - h) - m.pressure(V + h))
    np.testing.assert_allclose(m.bulk_modulus_derivative(V), dK, rtol=1e-3)


def test_linear_model_works_in_cell_edges():
    edge = eoscore.Model("bm3", ao=4.1766, Ko=300.0, Kp=4.0)
    cube = eoscore.Model("bm3", Vo=4.1766 * (4.1766 * 4.1766), Ko=300.0, Kp=4.0)
    assert edge.linear and edge.ao == 4.1766 and edge.Vo == cube.Vo
    assert edge.params["ao"] == 4.1766 and "Vo" not in edge.params
    a = np.array([4.17, 4.1, 4.0])
    np.testing.assert_array_equal(edge.pressure(a), cube.pressure(a * (a * a)))
    # The module takes the cube root with the C library's cbrt; numpy has cbrt
    # code of its own (SIMD where the CPU has AVX-512), and each is within an
    # ulp of the true root, so they may differ in the last bit.
    np.testing.assert_array_max_ulp(edge.volume([0.0, 20.0]), np.cbrt(cube.volume([0.0, 20.0])), maxulp=2)
    np.testing.assert_array_equal(edge.bulk_modulus(a), cube.bulk_modulus(a * (a * a)))


def test_model_names_and_implied_parameters():
    m = eoscore.Model("BM3", **{"V0": 46.56, "k0": 296.0, "K'": 4.2})
    assert (m.eos, m.type, m.order, m.linear) == ("bm3", "birch-murnaghan", 3, False)
    assert m.implied == ("Kpp",)
    # The implied K'' of a third-order Birch-Murnaghan model, 35/9 in double precision.
    assert m.Kpp == -((4.2 - 3) * (4.2 - 4) + 35 / 9) / 296.0
    assert list(m.params) == ["Vo", "Ko", "Kp", "Kpp"]
    assert repr(m) == "Model('bm3', Vo=46.56, Ko=296.0, Kp=4.2)"
    assert eoscore.Model("bm2", Vo=1.0, Ko=2.0).params["Kp"] == 4.0
    assert eoscore.Model("vinet", Vo=1.0, Ko=2.0, Kp=5).implied == ("Kpp",)


@pytest.mark.parametrize("args, error, words", [
    (dict(eos="bm5", Vo=1.0, Ko=1.0), ValueError, "eos"),
    (dict(eos="bm3", Vo=46.5, Ko=296.0), TypeError, "Kp"),
    (dict(eos="bm3", Vo=46.5, Ko=296.0, Kp=4.0, Kpp=0.1), ValueError, "Kpp is implied"),
    (dict(eos="bm2", Vo=46.5, Ko=296.0, Kp=4.0), ValueError, "Kp is implied"),
    (dict(eos="bm3", Vo=46.5, V0=46.5, Ko=296.0, Kp=4.0), TypeError, "Vo"),
    (dict(eos="bm3", Vo=46.5, Ko=296.0, Kq=4.0), TypeError, "Kq"),
    (dict(eos="bm3", Vo="46.5", Ko=296.0, Kp=4.0), TypeError, "Vo"),
    (dict(eos="bm3", Vo=[46.5], Ko=296.0, Kp=4.0), TypeError, "Vo"),
    (dict(eos="bm3", Vo=46.5, Ko=float("nan"), Kp=4.0), ValueError, "Ko"),
    (dict(eos="bm3", Vo=46.5, Ko=0.0, Kp=4.0), ValueError, "Ko"),
    (dict(eos="bm3", Vo=46.5, Ko=296.0, Kp=4.0, linear=True), ValueError, "ao"),
    (dict(eos="bm3", ao=3.5, Ko=296.0, Kp=4.0, linear=False), ValueError, "ao"),
])
def test_bad_model_arguments_raise_naming_the_argument(args, error, words):
    with pytest.raises(error, match=words):
        eoscore.Model(**args)


@pytest.mark.parametrize("value", ["45", None, [45.0, "x"], [[1.0, 2.0], [3.0]], 1 + 2j,
                                   np.array([1 + 1j]), {"V": 1}])
def test_values_that_are_not_numbers_raise_type_error_naming_the_argument(bm3, value):
    with pytest.raises(TypeError, match="^V "):
        bm3.pressure(value)
    with pytest.raises(TypeError, match="^P "):
        bm3.volume(value)


def test_operations_a_model_does_not_have_raise():
    murnaghan = eoscore.Model("murnaghan", Vo=100.0, Ko=100.0, Kp=4.0)
    with pytest.raises(ValueError, match="strain"):
        murnaghan.strain(90.0)
    with pytest.raises(ValueError, match="normalised_pressure"):
        murnaghan.normalised_pressure(0.01)
    with pytest.raises(ValueError, match="volume models"):
        eoscore.Model("bm3", ao=3.5, Ko=300.0, Kp=4.0).volume_integral(10.0)


def test_volume_integral_against_the_murnaghan_closed_form():
    m = eoscore.Model("murnaghan", Vo=100.0, Ko=100.0, Kp=4.0)
    P = np.array([0.5, 10.0, 50.0])
    closed = 100.0 * ((1 + 4.0 * P / 100.0) ** (1 - 1 / 4.0) - 1) / ((4.0 - 1) / 100.0)
    np.testing.assert_allclose(m.volume_integral(P), closed, rtol=1e-14)


def _mp_pressure(eos, Vo, Ko, Kp=None, Kpp=None):
    """The textbook P(V) of each type at mpmath's precision."""
    import mpmath as mp
    Vo, Ko = mp.mpf(Vo), mp.mpf(Ko)
    third = mp.mpf(1) / 3
    if eos == "murnaghan":
        return lambda V: Ko / Kp * ((Vo / V) ** Kp - 1)
    if eos.startswith("bm"):
        kp = mp.mpf(Kp) if Kp is not None else 4
        b = 3 * (Ko * Kpp + (kp - 3) * (kp - 4) + mp.mpf(35) / 9) / 8 if Kpp is not None else 0
        def P(V):
            y = (Vo / V) ** (2 * third) - 1
            return 3 * Ko / 2 * ((Vo / V) ** (7 * third) - (Vo / V) ** (5 * third)) * (1 + 3 * (kp - 4) / 4 * y + b * y * y)
        return P
    if eos == "vinet":
        return lambda V: 3 * Ko * (1 - (V / Vo) ** third) / (V / Vo) ** (2 * third) * mp.exp(
            3 * (mp.mpf(Kp) - 1) / 2 * (1 - (V / Vo) ** third))
    kp = mp.mpf(Kp) if Kp is not None else 2
    c = (1 + Ko * Kpp + (kp - 2) + (kp - 2) ** 2) / 6 if Kpp is not None else 0
    return lambda V: Ko * (Vo / V) * (mp.log(Vo / V) + (kp - 2) / 2 * mp.log(Vo / V) ** 2 + c * mp.log(Vo / V) ** 3)


@pytest.mark.parametrize("eos, parameters", [
    ("murnaghan", dict(Kp=4.2)), ("bm2", {}), ("bm3", dict(Kp=4.2)), ("bm4", dict(Kp=4.2, Kpp=-0.02)),
    ("vinet", dict(Kp=4.2)), ("ns2", {}), ("ns3", dict(Kp=4.9)), ("ns4", dict(Kp=4.9, Kpp=-0.03))])
def test_values_agree_with_high_precision_formulas(eos, parameters):
    """P, K, K', V(P) and the integral of V dP against 50-digit mpmath values
    of the textbook forms (K and K' by mpmath's derivatives), over V/Vo 0.6-1.1."""
    mp = pytest.importorskip("mpmath")
    mp.mp.dps = 50
    m = eoscore.Model(eos, Vo=46.56, Ko=296.0, **parameters)
    P = _mp_pressure(eos, 46.56, 296.0, **parameters)
    for V in (0.6 * 46.56, 0.9 * 46.56, 1.1 * 46.56):
        Vm = mp.mpf(V)
        d1, d2 = mp.diff(P, Vm), mp.diff(P, Vm, 2)
        want = [P(Vm), -Vm * d1, -1 - Vm * d2 / d1]
        got = [m.pressure(V), m.bulk_modulus(V), m.bulk_modulus_derivative(V)]
        for g, w, rtol in zip(got, want, (1e-14, 1e-14, 1e-12)):
            assert abs(g - w) <= rtol * abs(w), (V, g, w)
        p = float(want[0])
        Vp = mp.findroot(lambda v: P(v) - p, Vm)
        assert abs(m.volume(p) - Vp) <= 1e-14 * Vp
        integral = p * Vp + mp.quad(P, [Vp, mp.mpf(46.56)])
        assert abs(m.volume_integral(p) - integral) <= 1e-12 * abs(integral)


def test_every_public_name_has_a_docstring():
    import inspect

    import eoscore.plot

    names = [eoscore, eoscore.plot] + [getattr(eoscore, n) for n in eoscore.__all__]
    names += [getattr(eoscore.plot, n) for n in eoscore.plot.__all__]
    for cls in (eoscore.Model, eoscore.FitResult, eoscore.Data):
        names += [member for name, member in inspect.getmembers(cls) if not name.startswith("_")]
    missing = [getattr(n, "__qualname__", repr(n)) for n in names if len((n.__doc__ or "").strip()) < 10]
    assert missing == []

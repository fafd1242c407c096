"""Isothermal equations of state of solids: evaluate, fit, plot.

The C++ library of the talvor and tesmira programs, on numbers and numpy
arrays, with the same results bit for bit:

    import eoscore
    m = eoscore.Model("bm3", Vo=46.56, Ko=296.0, Kp=4.2)
    m.volume([0.0, 10.0, 20.0])                # full-precision V(P), NaN where none
    r = eoscore.fit(eoscore.read_data("stishovite.csv"), eos="bm3")
    r.volume(10.0, sigma=True)                 # V at 10 and its propagated sigma
    eoscore.plot.summary(r)                    # the figures of a fit (matplotlib)

Model, read_data, fit (its FitResult) and load_fit are described in their
own help. Every function takes numbers or any array-like of numbers and
returns a float or a numpy array of the same shape.
"""

from . import _eoscore
from ._eoscore import Data, FitResult, ThermalFitResult, ThermalModel

__all__ = ["Data", "FitResult", "Model", "ThermalFitResult", "ThermalModel", "fit", "load_fit", "read_data",
           "plot"]


def _described_by(compiled):
    """Gives a Python function the docstring of the compiled one it calls,
    whose first lines (its signature) the Python signature replaces."""
    def decorate(function):
        function.__doc__ = compiled.__doc__.split("\n\n", 1)[1]
        return function
    return decorate


@_described_by(_eoscore.read_data)
def read_data(path):
    return _eoscore.read_data(path)


def Model(eos="bm3", *, linear=None, thermal=None, tref=None, natoms=None, z=None, volume_unit=None,
          **parameters):
    if thermal is None:
        for name, value in (("tref", tref), ("natoms", natoms), ("z", z), ("volume_unit", volume_unit)):
            if value is not None:
                raise TypeError(f"{name} belongs to a thermal model: give thermal='expansion' or 'mgd'")
        return _eoscore.Model(eos, linear=linear, **parameters)
    if not isinstance(thermal, str):
        raise TypeError(f"thermal must be 'expansion' or 'mgd', not {type(thermal).__name__}")
    if linear:
        raise ValueError("a thermal model takes volumes, not cell edges: leave out linear")
    return _eoscore.ThermalModel(eos, thermal=thermal, tref=tref, natoms=natoms, z=z, volume_unit=volume_unit,
                                 **parameters)


Model.__doc__ = _eoscore.Model.__doc__ + """
A thermal model: Model(eos, thermal="expansion" | "mgd", tref=298.15, ...)
with the isothermal parameters at Tref and those of the family, by name:
  expansion  alpha0, alpha1, alpha2 (alpha = alpha0 + alpha1 T + alpha2/T^2,
             T absolute; alpha1, alpha2 default 0), dKdT (default 0);
  mgd        theta0, gamma0, q, with natoms (atoms per formula unit) and
             z (formula units per cell of cubic-angstrom volumes) or
             volume_unit="cm3/mol"; pressures in GPa.
Its methods take T (kelvin) beside V or P, broadcast as numpy does:
pressure(V, T), volume(P, T), bulk_modulus(V, T), thermal_expansion(P, T).

    m = eoscore.Model("bm3", Vo=74.71, Ko=161, Kp=3.94, thermal="mgd", theta0=800,
                      gamma0=1.45, q=0.8, natoms=2, z=4, tref=300)
    m.volume(30.0, [300, 1000, 2000])
"""


@_described_by(_eoscore.fit)
def fit(data=None, *, P=None, V=None, sigma_P=None, sigma_V=None, eos="bm3", weights="auto", fix=None,
        start=None, exclude=None, linear=False, thermal=None, T=None, sigma_T=None, tref=None, natoms=None,
        z=None, volume_unit=None, priors=None):
    for name, value in (("eos", eos), ("weights", weights)):
        if not isinstance(value, str):
            raise TypeError(f"{name} must be a name such as {'bm3' if name == 'eos' else 'auto'!r}, "
                            f"not {type(value).__name__}")
    if thermal is None:
        for name, value in (("T", T), ("sigma_T", sigma_T), ("tref", tref), ("natoms", natoms), ("z", z),
                            ("volume_unit", volume_unit), ("priors", priors)):
            if value is not None:
                raise TypeError(f"{name} belongs to a thermal fit: give thermal='expansion' or 'mgd'")
        return _eoscore.fit(data, P=P, V=V, sigma_P=sigma_P, sigma_V=sigma_V, eos=eos, weights=weights, fix=fix,
                            start=start, exclude=exclude, linear=linear)
    if not isinstance(thermal, str):
        raise TypeError(f"thermal must be 'expansion' or 'mgd', not {type(thermal).__name__}")
    if linear:
        raise ValueError("linear: a thermal fit takes volumes, not cell edges")
    return _eoscore.fit_thermal(data, P=P, V=V, T=T, sigma_P=sigma_P, sigma_V=sigma_V, sigma_T=sigma_T, eos=eos,
                                thermal=thermal, tref=tref, natoms=natoms, z=z, volume_unit=volume_unit,
                                weights=weights, fix=fix, start=start, exclude=exclude, priors=priors)


fit.__doc__ += """
A thermal fit of P-V-T data: thermal="expansion" or "mgd", the temperatures
from the data's T column or T= (with sigma_T=), tref (default 298.15),
for mgd natoms and z or volume_unit="cm3/mol", and theta0 in fix (held) or
start (refined). fix and start also name alpha0, alpha1, alpha2, dKdT,
theta0, gamma0, q; priors={name: (value, sigma)}. Refined by default: the
isothermal parameters, alpha0 and dKdT (alpha1, alpha2 when started), or
gamma0 and q. Returns a ThermalFitResult, the same bits as talvor fit
--thermal.
"""


@_described_by(_eoscore.load_fit)
def load_fit(path):
    if _eoscore.is_thermal_fit_file(path):
        return _eoscore.load_thermal_fit(path)
    return _eoscore.load_fit(path)


def __getattr__(name):
    # matplotlib is imported only when the plots are first used.
    if name == "plot":
        import importlib

        return importlib.import_module(".plot", __name__)
    raise AttributeError(f"module 'eoscore' has no attribute {name!r}")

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
own help; so are the pressure standards and gauges:

    eoscore.standard("Au-Fei2007").pressure(60.0, 1500.0)     # P of gold's cell volume at 1500 K
    eoscore.gauge("ruby-Shen2020").pressure(700.0)            # P of a ruby R1 line (nm)
    eoscore.rescale(100.0, from_="ruby-Mao1986", to="ruby-Shen2020")
 Every function takes numbers or any array-like of numbers and
returns a float or a numpy array of the same shape.
"""

from . import _eoscore
from ._eoscore import Data, FitResult, Gauge, Model, Standard, gauge, load_standards, rescale, standard, standards

__all__ = ["Data", "FitResult", "Gauge", "Model", "Standard", "fit", "gauge", "load_fit", "load_standards", "read_data",
           "rescale", "standard", "standards", "plot"]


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


@_described_by(_eoscore.fit)
def fit(data=None, *, P=None, V=None, sigma_P=None, sigma_V=None, eos="bm3", weights="auto", fix=None,
        start=None, exclude=None, linear=False):
    for name, value in (("eos", eos), ("weights", weights)):
        if not isinstance(value, str):
            raise TypeError(f"{name} must be a name such as {'bm3' if name == 'eos' else 'auto'!r}, "
                            f"not {type(value).__name__}")
    return _eoscore.fit(data, P=P, V=V, sigma_P=sigma_P, sigma_V=sigma_V, eos=eos, weights=weights, fix=fix,
                        start=start, exclude=exclude, linear=linear)


@_described_by(_eoscore.load_fit)
def load_fit(path):
    return _eoscore.load_fit(path)


def __getattr__(name):
    # matplotlib is imported only when the plots are first used.
    if name == "plot":
        import importlib

        return importlib.import_module(".plot", __name__)
    raise AttributeError(f"module 'eoscore' has no attribute {name!r}")

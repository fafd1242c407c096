"""Isothermal equations of state of solids: evaluate, fit, plot.

The same C++ library as the talvor and tesmira programs, on numpy arrays:

>>> import eoscore
>>> m = eoscore.Model("bm3", Vo=46.56, Ko=296.0, Kp=4.2)
>>> m.volume([0.0, 10.0, 20.0])          # full-precision V(P), NaN where none

Every function takes numbers or any array-like of numbers and returns numpy
arrays of the same shape. The plots are in eoscore.plot (matplotlib).
"""

from ._eoscore import Data, FitResult, Model, fit, load_fit, read_data

__all__ = ["Data", "FitResult", "Model", "fit", "load_fit", "read_data", "plot"]


def __getattr__(name):
    # matplotlib is imported only when the plots are first used.
    if name == "plot":
        import importlib

        return importlib.import_module(".plot", __name__)
    raise AttributeError(f"module 'eoscore' has no attribute {name!r}")

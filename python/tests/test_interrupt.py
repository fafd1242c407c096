"""Ctrl-C during a long call: KeyboardInterrupt raised from inside the call,
where it came only once the call had returned (2.6 s into a fit of 10**7
points)."""
import os
import signal
import sys
import threading

import numpy as np
import pytest

import eoscore

MODEL = eoscore.Model("bm3", Vo=46.5, Ko=300.0, Kp=4.0)
V = np.linspace(46.5, 40.0, 3_000_000)
P = MODEL.pressure(V) + np.random.default_rng(1).normal(0.0, 0.01, V.size)
MANY_P = np.tile(P, 4)


def interrupted_inside(call, name):
    """Sends SIGINT while `call` runs; True when the signal's handler ran
    before the C++ function `name` returned (seen by the profile hook)."""
    state = {"inside": False, "seen_inside": None}

    def profile(frame, event, arg):
        if getattr(arg, "__name__", None) == name:
            state["inside"] = event == "c_call"

    def handler(signum, frame):
        state["seen_inside"] = state["inside"]
        raise KeyboardInterrupt

    previous = signal.signal(signal.SIGINT, handler)
    timer = threading.Timer(0.05, os.kill, (os.getpid(), signal.SIGINT))
    sys.setprofile(profile)
    timer.start()
    try:
        with pytest.raises(KeyboardInterrupt):
            call()
    finally:
        sys.setprofile(None)
        timer.cancel()
        signal.signal(signal.SIGINT, previous)
    return state["seen_inside"]


@pytest.mark.parametrize("name, call", [
    ("fit", lambda: eoscore.fit(P=P, V=V, weights="unit")),
    # Repeated, so that the signal lands inside a call however many cores
    # share the work out (one call takes a few tens of milliseconds on 15).
    ("volume", lambda: [MODEL.volume(MANY_P) for _ in range(100)]),
])
def test_ctrl_c_stops_a_long_call_inside_it(name, call):
    assert interrupted_inside(call, name) is True

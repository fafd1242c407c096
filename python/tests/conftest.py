"""Shared set-up of the module's tests: where talvor and the example data are."""

import os
import pathlib

import pytest

REPOSITORY = pathlib.Path(__file__).resolve().parents[2]


def pytest_configure(config):
    # Run from CTest, the module was built: failing to import it is a fault,
    # not a reason to skip.
    if os.environ.get("EOSCORE_MODULE_REQUIRED"):
        import eoscore  # noqa: F401


@pytest.fixture(scope="session")
def examples():
    """The folder of published example data."""
    return pathlib.Path(os.environ.get("EOSCORE_EXAMPLES", REPOSITORY / "examples"))


@pytest.fixture(scope="session")
def talvor():
    """The talvor program the module is compared with."""
    path = pathlib.Path(os.environ.get("TALVOR", REPOSITORY / "build" / "bin" / "talvor"))
    if not path.exists():
        pytest.skip(f"talvor not built at {path}")
    return path

"""This folder holds the sources of the C++ library eoscore, not the Python
module of the same name. Python finds it first when it runs from the top of
the repository; the module built from python/ is then loaded in its place
when it is on the path (PYTHONPATH=build/python), and otherwise the import
fails with the command to use."""

import importlib.util as _util
import os as _os
import sys as _sys

_top = _os.path.dirname(_os.path.dirname(_os.path.abspath(__file__)))


def _built_module():
    for entry in _sys.path:
        folder = _os.path.abspath(entry or _os.curdir)
        if folder == _top:
            continue
        candidate = _os.path.join(folder, "eoscore", "__init__.py")
        if _os.path.isfile(candidate):
            return candidate
    return None


_found = _built_module()
if _found is None:
    raise ImportError(
        f"{_os.path.join(_top, 'eoscore')} holds the C++ library's sources, not the Python module: "
        f"build the module (bash scripts/test.sh) and run Debian's interpreter with it on the path, "
        f"PYTHONPATH={_os.path.join(_top, 'build', 'python')} /usr/bin/python3")
_spec = _util.spec_from_file_location(__name__, _found,
                                      submodule_search_locations=[_os.path.dirname(_found)])
_module = _util.module_from_spec(_spec)
_sys.modules[__name__] = _module
_spec.loader.exec_module(_module)

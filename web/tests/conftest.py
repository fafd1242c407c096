"""The page's tests run in headless Chromium (Debian's chromium and
chromium-driver through selenium) against the built page (build-web/, or
EOS_WEB_DIR) and compare it with the native talvor (build/bin/talvor, or
TALVOR). Screenshots go to EOS_WEB_ARTEFACTS (build-web/test-artefacts)."""

import functools
import http.server
import json
import os
import pathlib
import shutil
import subprocess
import threading

import pytest
from selenium import webdriver
from selenium.webdriver.chrome.options import Options
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.support.ui import WebDriverWait

TOP = pathlib.Path(__file__).resolve().parents[2]
WEB = pathlib.Path(os.environ.get("EOS_WEB_DIR", TOP / "build-web"))
TALVOR = pathlib.Path(os.environ.get("TALVOR", TOP / "build" / "bin" / "talvor"))
ARTEFACTS = pathlib.Path(os.environ.get("EOS_WEB_ARTEFACTS", WEB / "test-artefacts"))


def data_files():
    """The published P-V sets of examples/, and those of EOS_DATA_DIRS (folders
    separated by ':'), each once by name."""
    folders = [TOP / "examples"] + [pathlib.Path(p) for p in os.environ.get("EOS_DATA_DIRS", "").split(":") if p]
    files = {}
    for folder in folders:
        for path in sorted(folder.glob("*.csv")):
            files.setdefault(path.name, path)
    return sorted(files.values(), key=lambda p: p.name)


def talvor(*args, cwd=None):
    """talvor's exit status, standard output and standard error."""
    r = subprocess.run([str(TALVOR), *map(str, args)], capture_output=True, text=True, cwd=cwd)
    return r.returncode, r.stdout, r.stderr


def talvor_fit(path, *options):
    """talvor fit's json of a file (run beside it, so that messages name it
    as the page does), or None with its first message."""
    status, out, err = talvor("fit", path.name, "--format", "json", *options, cwd=path.parent)
    if out.strip():
        return json.loads(out), err
    return None, err.splitlines()[0] if err else ""


@pytest.fixture(scope="session")
def server():
    """A static server of the built page on a free local port."""
    class Quiet(http.server.SimpleHTTPRequestHandler):
        def log_message(self, *args):
            pass

    handler = functools.partial(Quiet, directory=str(WEB))
    httpd = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
    thread = threading.Thread(target=httpd.serve_forever, daemon=True)
    thread.start()
    yield f"http://127.0.0.1:{httpd.server_address[1]}"
    httpd.shutdown()


def new_browser(width=1280, height=1000, scheme=None):
    options = Options()
    options.binary_location = shutil.which("chromium") or "/usr/bin/chromium"
    for a in ["--headless=new", "--no-sandbox", "--disable-gpu", "--disable-dev-shm-usage",
              f"--window-size={width},{height}", "--hide-scrollbars"]:
        options.add_argument(a)
    if scheme:
        options.add_argument(f"--force-prefers-color-scheme={scheme}")
    options.set_capability("goog:loggingPrefs", {"browser": "ALL"})
    driver = webdriver.Chrome(service=Service(shutil.which("chromedriver") or "/usr/bin/chromedriver"),
                              options=options)
    driver.set_script_timeout(60)
    # Chromium's windows are at least 500 px wide: narrower viewports (a
    # phone's) are emulated.
    set_viewport(driver, width, height)
    return driver


def set_viewport(driver, width, height):
    driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride",
                           {"width": width, "height": height, "deviceScaleFactor": 1, "mobile": width < 600})


class Page:
    """One browser on the page, with helpers to call window.eos."""

    def __init__(self, driver, url):
        self.driver = driver
        self.url = url
        self.open()

    def open(self):
        self.driver.get(self.url)
        WebDriverWait(self.driver, 30).until(
            lambda d: d.execute_script("return document.body.dataset.ready === 'true'"))

    def call(self, expression, *args):
        """Runs `expression` (a Promise using args[0], args[1], ...) and gives
        {"ok": value} or {"error": message}."""
        script = ("const done = arguments[arguments.length - 1];"
                  "const args = Array.from(arguments).slice(0, -1);"
                  f"Promise.resolve().then(() => {expression})"
                  ".then(v => done({ok: JSON.stringify(v === undefined ? null : v)}),"
                  " e => done({error: String(e && e.message)}));")
        r = self.driver.execute_async_script(script, *args)
        if "ok" in r:
            return {"ok": json.loads(r["ok"])}
        return r

    def js(self, script, *args):
        return self.driver.execute_script(script, *args)


@pytest.fixture(scope="session")
def browser():
    driver = new_browser()
    yield driver
    driver.quit()


@pytest.fixture(scope="session")
def page(browser):
    return Page(browser, (WEB / "eos.html").resolve().as_uri())

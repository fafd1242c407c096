"""The web page's figures, measured side by side in one run:
- its size, gzip-compressed (eos.html, and index.html with its files);
- the time from the start of loading eos.html (file://) in headless
  Chromium to the first fit shown by eos.fit;
- a 100-point fit in the page (eos.fit of the session benchmark's data)
  against the same text read, fitted and written natively (fit-text-bench),
  rounds of each taking turns so that a changing load weighs on both.

    /usr/bin/python3 bench/web_page_bench.py [--build build] [--web build-web] [--rounds 5]
"""

import argparse
import gzip
import json
import pathlib
import statistics
import subprocess
import sys

TOP = pathlib.Path(__file__).resolve().parents[1]
sys.path.insert(0, str(TOP / "web" / "tests"))
from conftest import Page, new_browser  # noqa: E402


def csv_text():
    lines = ["P,V,sigP,sigV"]
    for line in (TOP / "bench" / "session_bench" / "pv100.dat").read_text().splitlines():
        line = line.ljust(40)
        lines.append(",".join(str(float(line[10 * k:10 * k + 10])) for k in range(4)))
    return "\n".join(lines) + "\n"


def gz(path):
    return len(gzip.compress(path.read_bytes(), 9))


def native_seconds(build):
    out = subprocess.run([str(build / "bin" / "fit-text-bench"), "--benchmark_format=json",
                          "--benchmark_min_time=1"], capture_output=True, text=True, check=True).stdout
    b = json.loads(out)["benchmarks"][0]
    return b["real_time"] * {"ns": 1e-9, "us": 1e-6, "ms": 1e-3}[b["time_unit"]]


def page_seconds(page, text, count=400):
    r = page.call("""(async () => {
        for (let i = 0; i < 20; ++i) await eos.fit(args[0]);
        const t0 = performance.now();
        for (let i = 0; i < args[1]; ++i) await eos.fit(args[0]);
        return (performance.now() - t0) / args[1] / 1000; })()""", text, count)
    return r["ok"]


def first_fit_ms(driver, url, text):
    """From navigation start to the first eos.fit's result, in ms."""
    driver.get("about:blank")
    driver.get(url)
    r = driver.execute_async_script("""const done = arguments[arguments.length - 1];
        eos.fit(arguments[0]).then(() => done(performance.now()), e => done(-1));""", text)
    return r


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", default=str(TOP / "build"))
    parser.add_argument("--web", default=str(TOP / "build-web"))
    parser.add_argument("--rounds", type=int, default=5)
    a = parser.parse_args()
    build, web = pathlib.Path(a.build), pathlib.Path(a.web)
    split = ["index.html", "eos.js", "eos.wasm", "eos.css", "eos-api.js", "app.js", "plotly-basic.min.js"]
    print(f"eos.html: {(web / 'eos.html').stat().st_size / 1e6:.2f} MB, gzip {gz(web / 'eos.html') / 1e3:.0f} kB")
    print(f"index.html and its files: {sum((web / f).stat().st_size for f in split) / 1e6:.2f} MB, "
          f"gzip {sum(gz(web / f) for f in split) / 1e3:.0f} kB "
          f"(module {gz(web / 'eos.wasm') / 1e3:.0f} kB + {gz(web / 'eos.js') / 1e3:.0f} kB, "
          f"plotting library {gz(web / 'plotly-basic.min.js') / 1e3:.0f} kB)")
    text = csv_text()
    url = (web / "eos.html").resolve().as_uri()
    driver = new_browser()
    try:
        loads = [first_fit_ms(driver, url, text) for _ in range(a.rounds)]
        print(f"load of eos.html to the first fit: median {statistics.median(loads):.0f} ms "
              f"(runs {', '.join(f'{x:.0f}' for x in loads)})")
        page = Page(driver, url)
        ratios = []
        for _ in range(a.rounds):
            n = native_seconds(build)
            w = page_seconds(page, text)
            ratios.append(w / n)
            print(f"  100-point fit: page {w * 1e6:.0f} us, native {n * 1e6:.0f} us, ratio {w / n:.2f}")
        print(f"100-point fit, page / native: median {statistics.median(ratios):.2f}")
    finally:
        driver.quit()


if __name__ == "__main__":
    main()

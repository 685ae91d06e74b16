#!/usr/bin/env bash
# Time from start to the first page on screen, for HTML pages of about
# 100 KB and 1 MB served on 127.0.0.1: tabiro (the whole road: netgrab,
# tagsift, moji, first draw) side by side with w3m opening the same URL,
# both in a tmux pane of 80 x 25, polled with capture-pane. Median of RUNS
# runs (default 5) and the ratio to w3m.
#
#   bench/pageload.sh [SIZES]    SIZES: any of 100k 1m (default both)
# Needs tmux, python3 and w3m (apt-get install w3m; for this bench only).
# TABIRO_BIN names the directory of the programs (default: a release build
# made in build-bench/).
set -euo pipefail
cd "$(dirname "$0")/.."
sizes=${*:-100k 1m}
for tool in tmux python3 w3m; do
  command -v $tool >/dev/null || { echo "bench: $tool is missing (apt-get install $tool)"; exit 1; }
done
if [ -z "${TABIRO_BIN:-}" ]; then
  cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DTABIRO_TESTS=OFF >/dev/null
  cmake --build build-bench -j"$(nproc)" --target tabiro tagsift moji netgrab tbcmd dist_files >/dev/null
  TABIRO_BIN=build-bench/bin
fi
TABIRO_BIN=$(cd "$TABIRO_BIN" && pwd)
export TABIRO_BIN RUNS=${RUNS:-5}
exec python3 - $sizes <<'PY'
import os, shutil, statistics, subprocess, sys, tempfile, time
sys.path.insert(0, "bench")
import benchlib

BIN = os.environ["TABIRO_BIN"]
RUNS = int(os.environ["RUNS"])
work = tempfile.mkdtemp(prefix="tabiro-pageload-")

os.makedirs(os.path.join(work, "www"))
httpd, port = benchlib.serve(os.path.join(work, "www"))

def first_page(argv, env):
    """Seconds from starting the pane to the marker on its screen."""
    sock = "pageload-%d" % os.getpid()
    base = ["tmux", "-L", sock, "-f", "/dev/null"]
    full = dict(os.environ, LANG="C.UTF-8", LC_ALL="C.UTF-8", TERM="screen", **env)
    start = time.monotonic()
    subprocess.run(base + ["new-session", "-d", "-x", "80", "-y", "25"] + argv, env=full, check=True)
    try:
        while time.monotonic() - start < 60:
            shown = subprocess.run(base + ["capture-pane", "-p"], capture_output=True, text=True).stdout
            if "PAGELOAD FIRST SCREEN" in shown:
                return time.monotonic() - start
            time.sleep(0.005)
        raise SystemExit("bench: %s never showed the page" % argv[0])
    finally:
        subprocess.run(base + ["kill-server"], capture_output=True)

def tabiro(url):
    tmp = tempfile.mkdtemp(dir=work)
    try:
        return first_page([os.path.join(BIN, "tabiro"), url],
                          {"TMP": tmp, "PATH": BIN + ":/usr/bin:/bin"})
    finally:
        time.sleep(0.2)  # the hung-up browser removes its work directory
        shutil.rmtree(tmp, ignore_errors=True)

def w3m(url):
    home = tempfile.mkdtemp(dir=work)
    try:
        return first_page(["w3m", "-no-cookie", url], {"HOME": home})
    finally:
        shutil.rmtree(home, ignore_errors=True)

try:
    print("time to the first page on screen, median of %d runs (80 x 25 tmux pane)" % RUNS)
    print("%-6s %10s %10s %10s %8s" % ("page", "bytes", "tabiro", "w3m", "ratio"))
    for name in sys.argv[1:]:
        limit = {"100k": 100000, "1m": 1000000}[name]
        body = benchlib.page(limit)
        with open(os.path.join(work, "www", name + ".html"), "wb") as f:
            f.write(body)
        url = "http://127.0.0.1:%d/%s.html" % (port, name)
        tabiro(url)  # warm the caches of both once
        w3m(url)
        t = statistics.median(tabiro(url) for _ in range(RUNS))
        w = statistics.median(w3m(url) for _ in range(RUNS))
        print("%-6s %10d %9.3fs %9.3fs %7.2fx" % (name, len(body), t, w, t / w))
finally:
    httpd.shutdown()
    shutil.rmtree(work, ignore_errors=True)
PY

#!/usr/bin/env bash
# Back against w3m's Back: each run opens page A from 127.0.0.1, goes to
# page B by its typed URL, then presses Back and times the keypress to A's
# marker on screen (tabiro: LEFT, w3m: B), in a tmux pane of 80 x 25 polled
# with capture-pane. Runs alternate tabiro and w3m; medians with min-max
# and the median of the pairs' ratios, per page size.
#
#   RUNS=7 bench/back.sh [SIZES]    SIZES: any of 100k 1m (default both)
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
export TABIRO_BIN RUNS=${RUNS:-7}
exec python3 - $sizes <<'PY'
import os, shutil, statistics, subprocess, sys, tempfile, time
sys.path.insert(0, "bench")
import benchlib

BIN = os.environ["TABIRO_BIN"]
RUNS = int(os.environ["RUNS"])
work = tempfile.mkdtemp(prefix="tabiro-backbench-")

os.makedirs(os.path.join(work, "www"))
httpd, port = benchlib.serve(os.path.join(work, "www"))

class Pane:
    def __init__(self, argv, env):
        self.base = ["tmux", "-L", "backbench-%d" % os.getpid(), "-f", "/dev/null"]
        full = dict(os.environ, LANG="C.UTF-8", LC_ALL="C.UTF-8", TERM="screen", **env)
        for attempt in range(5):  # the last run's server may still be going away
            if subprocess.run(self.base + ["new-session", "-d", "-x", "80", "-y", "25"] + argv,
                              env=full, capture_output=True).returncode == 0:
                return
            subprocess.run(self.base + ["kill-server"], capture_output=True)
            time.sleep(0.2)
        raise SystemExit("bench: tmux would not start %s" % argv[0])
    def shows(self, text):
        return text in subprocess.run(self.base + ["capture-pane", "-p"], capture_output=True,
                                      text=True).stdout
    def wait(self, text, what):
        start = time.monotonic()
        while time.monotonic() - start < 60:
            if self.shows(text):
                return time.monotonic() - start
            time.sleep(0.002)
        raise SystemExit("bench: never showed %s" % what)
    def keys(self, *keys, literal=False):
        subprocess.run(self.base + ["send-keys"] + (["-l"] if literal else []) + list(keys),
                       check=True)
    def close(self):
        subprocess.run(self.base + ["kill-server"], capture_output=True)

def back_time(argv, env, url_b, go_keys, back_key):
    """Seconds from the Back key to page A's marker on screen."""
    pane = Pane(argv, env)
    try:
        pane.wait("BACK BENCH PAGE A", "page A")
        for k in go_keys:
            pane.keys(*k[1:], literal=k[0])
            time.sleep(0.1)
        pane.keys(url_b, literal=True)
        pane.keys("Enter")
        pane.wait("BACK BENCH PAGE B", "page B")
        time.sleep(0.2)  # settled
        start = time.monotonic()
        pane.keys(back_key)
        while time.monotonic() - start < 60:
            if pane.shows("BACK BENCH PAGE A"):
                return time.monotonic() - start
            time.sleep(0.002)
        raise SystemExit("bench: Back never showed page A")
    finally:
        pane.close()

def tabiro(url_a, url_b):
    tmp = tempfile.mkdtemp(dir=work)
    try:
        return back_time([os.path.join(BIN, "tabiro"), url_a],
                         {"TMP": tmp, "PATH": BIN + ":/usr/bin:/bin"}, url_b,
                         [(False, "g"), (False, "C-x")], "Left")
    finally:
        time.sleep(0.2)  # the hung-up browser removes its work directory
        shutil.rmtree(tmp, ignore_errors=True)

def w3m(url_a, url_b):
    home = tempfile.mkdtemp(dir=work)
    try:
        # U: the URL prompt, its default text cleared with C-a C-k.
        return back_time(["w3m", "-no-cookie", url_a], {"HOME": home}, url_b,
                         [(False, "U"), (False, "C-a"), (False, "C-k")], "B")
    finally:
        shutil.rmtree(home, ignore_errors=True)

def spread(xs):
    return "%.3f (%.3f-%.3f)" % (statistics.median(xs), min(xs), max(xs))

try:
    print("Back to the page before: keypress to its first screen, %d alternating runs" % RUNS)
    print("seconds, median (min-max); ratio = median of tabiro/w3m pairs (80 x 25 tmux pane)")
    print("%-6s %10s %24s %24s %8s" % ("page", "bytes", "tabiro", "w3m", "ratio"))
    for name in sys.argv[1:]:
        limit = {"100k": 100000, "1m": 1000000}[name]
        for tag in "AB":
            with open(os.path.join(work, "www", "%s-%s.html" % (name, tag)), "wb") as f:
                f.write(benchlib.page(limit, "BACK BENCH PAGE " + tag, seed=limit))
        url_a = "http://127.0.0.1:%d/%s-A.html" % (port, name)
        url_b = "http://127.0.0.1:%d/%s-B.html" % (port, name)
        tabiro(url_a, url_b)  # warm both once
        w3m(url_a, url_b)
        ts, ws = [], []
        for _ in range(RUNS):
            ts.append(tabiro(url_a, url_b))
            ws.append(w3m(url_a, url_b))
        ratio = statistics.median(t / w for t, w in zip(ts, ws))
        size = os.path.getsize(os.path.join(work, "www", "%s-A.html" % name))
        print("%-6s %10d %24s %24s %7.2fx" % (name, size, spread(ts), spread(ws), ratio))
finally:
    httpd.shutdown()
    shutil.rmtree(work, ignore_errors=True)
PY

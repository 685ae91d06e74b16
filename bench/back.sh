#!/usr/bin/env bash
# Back against w3m's Back: each run opens page A from 127.0.0.1, goes to
# page B by its typed URL, then presses Back and times the keypress to A's
# marker on screen (tabiro: LEFT, w3m: B), in a tmux pane of 80 x 25 polled
# with capture-pane. Runs alternate tabiro, w3m and the harness's floor (a
# key's round trip through tmux to a program that answers at once,
# bench/floor_program.sh); medians with min-max, the figures above the
# floor (each run less the floor's median), and the medians of the pairs'
# ratios, raw and above the floor.
#
#   RUNS=7 bench/back.sh [SIZES]    SIZES: any of 100k 1m (default both)
# Needs tmux, python3 and w3m (apt-get install w3m; for this bench only).
# TABIRO_BIN names the directory of the programs (default: a release build
# made in build-bench/).
#
# A run here (RUNS=7; ms, median (min-max)): 100k tabiro 4.4 (3.6-10.5),
# w3m 3.6 (3.3-3.9), floor 3.5, tabiro 0.9 above it; 1m tabiro 3.9
# (3.7-4.6), w3m 14.7 (13.2-17.1), floor 3.8, tabiro 0.2 above it.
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

def back_time(argv, env, url_b, go_keys, back_key):
    """Seconds from the Back key to page A's marker on screen."""
    pane = benchlib.Pane(argv, env, "backbench")
    try:
        pane.wait("BACK BENCH PAGE A", "page A")
        for k in go_keys:
            pane.keys(*k[1:], literal=k[0])
            time.sleep(0.1)
        pane.keys(url_b, literal=True)
        pane.keys("Enter")
        pane.wait("BACK BENCH PAGE B", "page B")
        time.sleep(0.2)  # settled
        return pane.timed_key(back_key, "BACK BENCH PAGE A", "page A after Back")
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

try:
    print("Back to the page before: keypress to its first screen, %d alternating runs of" % RUNS)
    print("tabiro, w3m and the harness floor (a key's round trip through tmux to a program that")
    print("answers at once); median (min-max), then each run less the floor's median; ratios are")
    print("the medians of the tabiro/w3m pairs, raw and above the floor (80 x 25 tmux pane)")
    for name in sys.argv[1:]:
        limit = {"100k": 100000, "1m": 1000000}[name]
        for tag in "AB":
            with open(os.path.join(work, "www", "%s-%s.html" % (name, tag)), "wb") as f:
                f.write(benchlib.page(limit, "BACK BENCH PAGE " + tag, seed=limit))
        url_a = "http://127.0.0.1:%d/%s-A.html" % (port, name)
        url_b = "http://127.0.0.1:%d/%s-B.html" % (port, name)
        tabiro(url_a, url_b)  # warm both once
        w3m(url_a, url_b)
        ts, ws, fs = [], [], []
        for _ in range(RUNS):
            ts.append(tabiro(url_a, url_b))
            ws.append(w3m(url_a, url_b))
            fs.append(benchlib.floor_run("backbench")[1])
        size = os.path.getsize(os.path.join(work, "www", "%s-A.html" % name))
        raw, net = benchlib.pair_ratio(ts, ws), benchlib.pair_ratio(ts, ws, fs)
        print("%-5s %8d  tabiro %-24s w3m %-24s floor %s" % (
            name, size, benchlib.spread(ts), benchlib.spread(ws), benchlib.spread(fs)))
        print("%-5s %8s  above the floor: tabiro %-24s w3m %s" % (
            "", "", benchlib.spread(benchlib.above(ts, fs)), benchlib.spread(benchlib.above(ws, fs))))
        print("%-5s %8s  ratio tabiro/w3m: raw %.2fx, above the floor %s" % (
            "", "", raw, "%.2fx" % net if net is not None else "-"))
finally:
    httpd.shutdown()
    shutil.rmtree(work, ignore_errors=True)
PY

#!/usr/bin/env bash
# Key to first screen by page size: the time from RETURN on a typed URL to
# the page's first screen drawn in an 80 x 25 tmux pane (capture-pane
# polled), for generated pages of about 100 KB, 1 MB, 5 MB and 20 MB over
# http from 127.0.0.1; then, on the same run, END pressed at once and the
# time until the page's last row is on the screen (the whole layout, which
# a large page gets after its first screen). The sizes and the harness's
# floor (a key's round trip through tmux to a program that answers at
# once, bench/floor_program.sh) alternate run by run; medians with
# min-max, raw and above the floor (each run less the floor's median).
#
#   RUNS=7 bench/first_screen.sh [SIZES]   SIZES: any of 100k 1m 5m 20m
#                                          (default all)
# TABIRO_BIN names the directory of the programs (default: a release
# build made in build-bench/).
set -euo pipefail
cd "$(dirname "$0")/.."
sizes=${*:-100k 1m 5m 20m}
command -v tmux >/dev/null || { echo "bench: tmux is missing (apt-get install tmux)"; exit 1; }
if [ -z "${TABIRO_BIN:-}" ]; then
  cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DTABIRO_TESTS=OFF >/dev/null
  cmake --build build-bench -j"$(nproc)" --target tabiro tagsift moji netgrab tbcmd dist_files >/dev/null
  TABIRO_BIN=build-bench/bin
fi
TABIRO_BIN=$(cd "$TABIRO_BIN" && pwd)
export TABIRO_BIN RUNS=${RUNS:-7}
exec python3 - $sizes <<'PY'
import os, shutil, statistics, sys, tempfile, time
sys.path.insert(0, "bench")
import benchlib

BIN = os.environ["TABIRO_BIN"]
RUNS = int(os.environ["RUNS"])
MARK = "FIRST SCREEN TIMED PAGE"
LAST = "THE PAGE'S LAST ROW"
SIZES = {"100k": 100000, "1m": 1000000, "5m": 5000000, "20m": 20000000}

work = tempfile.mkdtemp(prefix="tabiro-first-screen-")
www = os.path.join(work, "www")
os.makedirs(www)
http, port = benchlib.serve(www)
names = [n for n in sys.argv[1:] if n in SIZES]
for name in ["start"] + names:
    body = (b"<html><body><h1>FIRST SCREEN START</h1></body></html>\n" if name == "start" else
            benchlib.page(SIZES[name], MARK).replace(b"</body>", b"<p>%s</p></body>" % LAST.encode()))
    with open(os.path.join(www, name + ".html"), "wb") as f:
        f.write(body)


def run(name):
    """Seconds from RETURN to the first screen, and from END (sent as soon
    as the first screen is there) to the last row."""
    tmp = tempfile.mkdtemp(dir=work)
    pane = benchlib.Pane([os.path.join(BIN, "tabiro"), "http://127.0.0.1:%d/start.html" % port],
                         {"TMP": tmp, "HOME": tmp, "XDG_DATA_HOME": tmp,
                          "PATH": BIN + ":/usr/bin:/bin"}, "first-screen")
    try:
        pane.wait("FIRST SCREEN START", "the start page")
        time.sleep(0.2)
        pane.type_url("http://127.0.0.1:%d/%s.html" % (port, name))
        first = pane.timed_key("Enter", MARK, "the first screen")
        last = pane.timed_key("End", LAST, "the last row")
        return first, last
    finally:
        pane.close()
        time.sleep(0.2)  # the hung-up browser removes its work directory
        shutil.rmtree(tmp, ignore_errors=True)


first = {n: [] for n in names}
last = {n: [] for n in names}
floor = []
try:
    for _ in range(RUNS):
        for n in names:
            a, b = run(n)
            first[n].append(a)
            last[n].append(b)
        floor.append(benchlib.floor_run("first-screen")[1])
finally:
    http.shutdown()
    shutil.rmtree(work, ignore_errors=True)
print("Key to first screen (RETURN on a typed URL to the page's first screen) and END")
print("then to the last row, 80 x 25 tmux pane, %d alternating runs; medians (min-max)" % RUNS)
print("the harness's floor (a key's round trip through tmux): %s" % benchlib.spread(floor))
for n in names:
    print("%-5s first screen %-26s above the floor %s" % (
        n, benchlib.spread(first[n]), benchlib.spread(benchlib.above(first[n], floor))))
    print("%-5s END to last row %-23s above the floor %s" % (
        "", benchlib.spread(last[n]), benchlib.spread(benchlib.above(last[n], floor))))
if "100k" in names:
    base = statistics.median(benchlib.above(first["100k"], floor))
    for n in names:
        if n != "100k" and base > 0:
            print("%-5s first screen / 100k's, above the floor: %.2fx" % (
                n, statistics.median(benchlib.above(first[n], floor)) / base))
PY

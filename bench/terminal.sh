#!/usr/bin/env bash
# Page-load time against the terminal's round trip: tabiro and w3m open the
# same 100 KB page from 127.0.0.1 inside a pty of 80 x 25 that this script
# owns and relays. Every cursor-position query the program writes is
# answered after DELAYS (milliseconds; "never" gives no answer), so the
# figures show what a slow link (ssh) or a terminal that never answers
# costs a page load. Runs alternate tabiro and w3m; medians with min-max
# and the median of the pairs' ratios are printed per delay.
#
#   RUNS=7 DELAYS="0 50 never" bench/terminal.sh
# Needs python3 and w3m (apt-get install w3m; for this bench only).
# TABIRO_BIN names the directory of the programs (default: a release build
# made in build-bench/).
set -euo pipefail
cd "$(dirname "$0")/.."
for tool in python3 w3m; do
  command -v $tool >/dev/null || { echo "bench: $tool is missing (apt-get install $tool)"; exit 1; }
done
if [ -z "${TABIRO_BIN:-}" ]; then
  cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DTABIRO_TESTS=OFF >/dev/null
  cmake --build build-bench -j"$(nproc)" --target tabiro tagsift moji netgrab tbcmd dist_files >/dev/null
  TABIRO_BIN=build-bench/bin
fi
TABIRO_BIN=$(cd "$TABIRO_BIN" && pwd)
export TABIRO_BIN RUNS=${RUNS:-7} DELAYS=${DELAYS:-0 50 never}
exec python3 - <<'PY'
import fcntl, os, pty, select, shutil, signal, statistics, struct
import sys, tempfile, termios, time
sys.path.insert(0, "bench")
import benchlib

BIN = os.environ["TABIRO_BIN"]
RUNS = int(os.environ["RUNS"])
DELAYS = os.environ["DELAYS"].split()
MARKER = b"PAGELOAD FIRST SCREEN"
QUERY = b"\x1b[6n"
work = tempfile.mkdtemp(prefix="tabiro-termbench-")

os.makedirs(os.path.join(work, "www"))
with open(os.path.join(work, "www", "p.html"), "wb") as f:
    f.write(benchlib.page(100000, tables=False))
httpd, port = benchlib.serve(os.path.join(work, "www"))
url = "http://127.0.0.1:%d/p.html" % port

def relay(argv, env, delay):
    """Seconds from the start to the page's marker in the output; queries are
    answered after delay seconds (None: never)."""
    start = time.monotonic()
    pid, master = pty.fork()
    if pid == 0:
        os.execvpe(argv[0], argv, env)
    fcntl.ioctl(master, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
    seen, due = b"", []
    try:
        while time.monotonic() - start < 60:
            wait = max(0.0, min(due) - time.monotonic()) if due else 0.05
            ready, _, _ = select.select([master], [], [], wait)
            now = time.monotonic()
            for t in [t for t in due if t <= now]:
                due.remove(t)
                os.write(master, b"\x1b[1;1R")
            if not ready:
                continue
            try:
                chunk = os.read(master, 65536)
            except OSError:
                break
            if not chunk:
                break
            seen = seen[-64:] + chunk
            asked = seen.count(QUERY)  # each taken out once counted
            seen = seen.replace(QUERY, b"")
            if delay is not None:
                due += [now + delay] * asked
            if MARKER in seen:
                return now - start
        raise SystemExit("bench: %s never showed the page" % argv[0])
    finally:
        os.kill(pid, signal.SIGTERM)
        os.waitpid(pid, 0)
        os.close(master)

def tabiro(delay):
    tmp = tempfile.mkdtemp(dir=work)
    env = dict(os.environ, LANG="C.UTF-8", LC_ALL="C.UTF-8", TERM="xterm", TMP=tmp,
               TABIRO_AMBIGUOUS_WIDTH="2", PATH=BIN + ":/usr/bin:/bin")
    try:
        return relay([os.path.join(BIN, "tabiro"), url], env, delay)
    finally:
        shutil.rmtree(tmp, ignore_errors=True)

def w3m(delay):
    home = tempfile.mkdtemp(dir=work)
    env = dict(os.environ, LANG="C.UTF-8", LC_ALL="C.UTF-8", TERM="xterm", HOME=home)
    try:
        return relay(["w3m", "-no-cookie", url], env, delay)
    finally:
        shutil.rmtree(home, ignore_errors=True)

def spread(xs):
    return "%.3f (%.3f-%.3f)" % (statistics.median(xs), min(xs), max(xs))

try:
    print("page load (100 KB, 127.0.0.1) in a relayed pty, cursor queries answered after the delay")
    print("%d alternating runs each; seconds, median (min-max); ratio = median of tabiro/w3m pairs"
          % RUNS)
    print("%-8s %24s %24s %8s" % ("answer", "tabiro", "w3m", "ratio"))
    tabiro(0.0)  # warm both once
    w3m(0.0)
    for d in DELAYS:
        delay = None if d == "never" else int(d) / 1000.0
        ts, ws = [], []
        for _ in range(RUNS):
            ts.append(tabiro(delay))
            ws.append(w3m(delay))
        ratio = statistics.median(t / w for t, w in zip(ts, ws))
        label = d if d == "never" else d + " ms"
        print("%-8s %24s %24s %7.2fx" % (label, spread(ts), spread(ws), ratio))
finally:
    httpd.shutdown()
    shutil.rmtree(work, ignore_errors=True)
PY

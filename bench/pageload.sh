#!/usr/bin/env bash
# A page load as the user sees it: the time from RETURN on a typed URL to
# the page's first screen drawn, tabiro (the whole road: netgrab, tagsift,
# moji, the first draw) against w3m opening the same URL, both in a tmux
# pane of 80 x 25 polled with capture-pane. Each run starts the browser on
# a small start page from the same server, then loads the page timed, so
# that is the second page of the run (tabiro's netgrab then stays from the
# first). Pages: a tiny one, about 100 KB and about 1 MB over http, and the
# tiny one over https as the second page from the same host (the server
# counts the TLS handshakes each timed load makes). tabiro, w3m and the
# harness's floor (a key's round trip through tmux to a program that
# answers at once, bench/floor_program.sh) alternate run by run; medians
# with min-max, the figures above the floor (each run less the floor's
# median), and the medians of the pairs' ratios, raw and above the floor.
#
#   RUNS=7 bench/pageload.sh [PAGES]    PAGES: any of tiny 100k 1m https
#                                      (default all)
# Needs tmux, python3, openssl (the https row) and w3m, which it installs
# with apt-get when missing (this bench only). TABIRO_BIN names the
# directory of the programs (default: a release build made in
# build-bench/).
#
# A run here (RUNS=9, 15 cores shared with other work; ms, median (min-max)):
#   tiny   tabiro 7.7 (7.3-11.2)   w3m 4.3 (3.5-5.1)   floor 3.6   1.76x raw
#   https  tabiro 7.8 (7.1-11.3)   w3m 8.5 (7.3-11.2)  floor 3.5   0.95x raw,
#          TLS handshakes a page: tabiro 0, w3m 1
#   100k   tabiro 17.6 (16.0-41.5) w3m 30.1 (24.7-45.7)            0.58x raw
#   1m     tabiro 75.9 (74.0-79.8) w3m 202.9 (199.2-217.0)         0.37x raw
# and with netgrab run per order (the revision before it stayed): tiny
# 15.9 (14.7-18.6) against w3m's 4.1, 3.74x; https 67.9 (60.8-100.1), a
# handshake a page. On a loaded machine tabiro's figures spread far more
# than w3m's (three processes a page to wake, not one).
set -euo pipefail
cd "$(dirname "$0")/.."
pages=${*:-tiny 100k 1m https}
if ! command -v w3m >/dev/null; then
  echo "bench: installing w3m (apt-get) to compare with" >&2
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq w3m >/dev/null ||
    { echo "bench: w3m is missing and could not be installed (apt-get install w3m)"; exit 1; }
fi
for tool in tmux python3 w3m openssl; do
  command -v $tool >/dev/null || { echo "bench: $tool is missing (apt-get install $tool)"; exit 1; }
done
if [ -z "${TABIRO_BIN:-}" ]; then
  cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DTABIRO_TESTS=OFF >/dev/null
  cmake --build build-bench -j"$(nproc)" --target tabiro tagsift moji netgrab tbcmd dist_files >/dev/null
  TABIRO_BIN=build-bench/bin
fi
TABIRO_BIN=$(cd "$TABIRO_BIN" && pwd)
export TABIRO_BIN RUNS=${RUNS:-7}
exec python3 - $pages <<'PY'
import os, shutil, statistics, subprocess, sys, tempfile, time
sys.path.insert(0, "bench")
sys.path.insert(0, "tests/e2e")
import benchlib
from servers import Servers

BIN = os.environ["TABIRO_BIN"]
RUNS = int(os.environ["RUNS"])
MARK = "PAGELOAD TIMED PAGE"
TRUST_QUESTION = "\u4eca\u56de\u3060\u3051\u4fe1\u7528"  # tabiro's "trust for this run"

work = tempfile.mkdtemp(prefix="tabiro-pageload-")
servers = Servers()
www = os.path.join(work, "www")
os.makedirs(www)
http, port = benchlib.serve(www)
bodies = {"start": b"<html><body><h1>PAGELOAD START</h1></body></html>\n",
          "tiny": b"<html><head><title>Tiny</title></head><body><h1>%s</h1>"
                  b"<p>A tiny page, <a href=\"a.html\">one link</a>.</p></body></html>\n" % MARK.encode(),
          "100k": benchlib.page(100000, MARK), "1m": benchlib.page(1000000, MARK)}
for name, body in bodies.items():
    with open(os.path.join(www, name + ".html"), "wb") as f:
        f.write(body)


def file_route(name):
    def route(h):
        data = bodies[name]
        h.send_response(200)
        h.send_header("Content-Type", "text/html")
        h.send_header("Content-Length", str(len(data)))
        h.end_headers()
        h.wfile.write(data)
    return route


# A key for 127.0.0.1 that nobody trusts: tabiro asks once a run (the
# start page), w3m is told not to verify; named by its IP address alone,
# which w3m takes for the host's name.
cert, key = os.path.join(work, "cert.pem"), os.path.join(work, "key.pem")
subprocess.run(["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", key,
                "-out", cert, "-days", "2", "-subj", "/CN=127.0.0.1",
                "-addext", "subjectAltName=IP:127.0.0.1"], check=True, capture_output=True)
tls = servers.counting_https({"/start.html": file_route("start"), "/tiny.html": file_route("tiny")},
                             cert, key)


def url(page, name):
    if page == "https":
        return "https://127.0.0.1:%d/%s.html" % (tls.port, name)
    return "http://127.0.0.1:%d/%s.html" % (port, name)


def timed_load(pane, page, open_prompt):
    """The start page, then the timed page by its typed URL: seconds from
    RETURN to its marker on screen, and the TLS handshakes it made."""
    time.sleep(0.2)  # settled
    for k in open_prompt:
        pane.keys(*k[1:], literal=k[0])
        time.sleep(0.1)
    pane.keys(url(page, page if page != "https" else "tiny"), literal=True)
    time.sleep(0.1)
    before = tls.counts()["handshakes"]
    seconds = pane.timed_key("Enter", MARK, "the timed page")
    return seconds, tls.counts()["handshakes"] - before


def tabiro(page):
    tmp = tempfile.mkdtemp(dir=work)
    pane = benchlib.Pane([os.path.join(BIN, "tabiro"), url(page, "start")],
                         {"TMP": tmp, "HOME": tmp, "XDG_DATA_HOME": tmp,
                          "PATH": BIN + ":/usr/bin:/bin"}, "pageload")
    try:
        if page == "https":
            pane.wait(TRUST_QUESTION, "the certificate question")
            pane.keys("y")
        pane.wait("PAGELOAD START", "the start page")
        return timed_load(pane, page, [(False, "g"), (False, "C-x")])
    finally:
        pane.close()
        time.sleep(0.2)  # the hung-up browser removes its work directory
        shutil.rmtree(tmp, ignore_errors=True)


def w3m(page):
    home = tempfile.mkdtemp(dir=work)
    # U: the URL prompt, its default text cleared with C-a C-k.
    pane = benchlib.Pane(["w3m", "-no-cookie", "-o", "ssl_verify_server=0", url(page, "start")],
                         {"HOME": home}, "pageload")
    try:
        pane.wait("PAGELOAD START", "the start page")
        return timed_load(pane, page, [(False, "U"), (False, "C-a"), (False, "C-k")])
    finally:
        pane.close()
        shutil.rmtree(home, ignore_errors=True)


def row(name, size, ts, ws, fs, hs_t, hs_w):
    raw = benchlib.pair_ratio(ts, ws)
    net = benchlib.pair_ratio(ts, ws, fs)
    print("%-6s %8d  tabiro %-24s w3m %-24s floor %s" % (name, size, benchlib.spread(ts),
                                                         benchlib.spread(ws), benchlib.spread(fs)))
    print("%-6s %8s  above the floor: tabiro %-24s w3m %-24s" % (
        "", "", benchlib.spread(benchlib.above(ts, fs)), benchlib.spread(benchlib.above(ws, fs))))
    print("%-6s %8s  ratio tabiro/w3m: raw %.2fx, above the floor %s" % (
        "", "", raw, "%.2fx" % net if net is not None else "-"))
    if name == "https":
        print("%-6s %8s  TLS handshakes per timed page: tabiro %s, w3m %s" % (
            "", "", sorted(set(hs_t)), sorted(set(hs_w))))


try:
    print("key to page drawn: RETURN on the typed URL of the second page of a run to its first")
    print("screen, 80 x 25 tmux pane; %d alternating runs of tabiro, w3m and the harness floor" % RUNS)
    print("(a key's round trip to a program that answers at once); median (min-max); ratios are")
    print("the medians of the runs' pairs, raw and each run less the floor's median")
    for page in sys.argv[1:]:
        size = len(bodies["tiny" if page == "https" else page])
        tabiro(page)  # warm the caches of both once
        w3m(page)
        ts, ws, fs, hs_t, hs_w = [], [], [], [], []
        for _ in range(RUNS):
            t, h = tabiro(page)
            ts.append(t)
            hs_t.append(h)
            w, h = w3m(page)
            ws.append(w)
            hs_w.append(h)
            fs.append(benchlib.floor_run("pageload")[1])
        row(page, size, ts, ws, fs, hs_t, hs_w)
finally:
    http.shutdown()
    servers.close()
    shutil.rmtree(work, ignore_errors=True)
PY

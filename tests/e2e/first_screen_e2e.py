"""A large page's first screen first, end to end: the real browser in tmux
against a server of our own on 127.0.0.1, its converter behind a gate of
the test's (a script that runs the real converter at once on a prefix but
holds the whole page's pass until the gate file is there). The first
screen of a 1 MB page shows while the whole pass is held; with the gate
open the whole rendering takes its place at the same top row, the last
link's number typed at the first screen names the link of the link
extractor's whole-page list (the keys typed meanwhile kept as typed) and
the last row is reached with End."""
import os
import shutil
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from servers import Servers  # noqa: E402
from tmuxlib import Tmux  # noqa: E402
from checks import check, step, finish  # noqa: E402

BIN = os.path.abspath(os.environ.get("TABIRO_BIN_DIR", "build/bin"))
SECTIONS = 12000  # about 1 MB, past the size laid out whole at once
WHOLE_PASS_BYTES = 256 * 1024  # a page the converter gets over this is the whole one

GATED_CONVERTER = """#!/bin/sh
for page; do :; done
if [ "$(wc -c <"$page")" -gt {limit} ]; then
  while [ ! -e '{gate}' ]; do sleep 0.05; done
fi
exec '{moji}' "$@"
"""


def page():
    rows = "".join("<h2>Section %d</h2>\n<p>Words of section %d and <a href=\"/p%d\">link %d</a>.</p>\n"
                   % (i, i, i, i) for i in range(1, SECTIONS + 1))
    return "<html><body><h1>BIG PAGE TOP</h1>\n%s<p>BIG PAGE END</p></body></html>\n" % rows


def answer(text):
    data = text.encode("utf-8")

    def route(h):
        h.send_response(200)
        h.send_header("Content-Type", "text/html; charset=utf-8")
        h.send_header("Content-Length", str(len(data)))
        h.end_headers()
        h.wfile.write(data)
    return route


def prepare(root):
    """A program directory with the browser, its files and the gated
    converter (found there before the real one along PATH)."""
    progdir = os.path.join(root, "prog")
    os.makedirs(progdir)
    for name in ("tabiro", "TABIRO.DEF", "MYHOME.HTM", "TBHELP.TXT", "BOOKMARK.HTM"):
        shutil.copy2(os.path.join(BIN, name), progdir)
    gate = os.path.join(root, "gate")
    converter = os.path.join(progdir, "moji")
    with open(converter, "w") as f:
        f.write(GATED_CONVERTER.format(limit=WHOLE_PASS_BYTES, gate=gate,
                                       moji=os.path.join(BIN, "moji")))
    os.chmod(converter, 0o755)
    work = os.path.join(root, "tmp")
    os.makedirs(work)
    return progdir, gate, work


def main():
    root = tempfile.mkdtemp(prefix="tabiro-first-screen-e2e-")
    try:
        with Servers() as s, Tmux() as t:
            last = "/p%d" % SECTIONS
            web = s.python_http({"/big.html": answer(page()),
                                 last: answer("<html><body><p>LAST TARGET</p></body></html>")})
            progdir, gate, work = prepare(root)
            env = {"PATH": BIN + ":/usr/bin:/bin", "TMP": work, "HOME": root}
            t.start("%s %s; exec sleep 60" % (os.path.join(progdir, "tabiro"), web.url("/big.html")), env)
            first = step(t, "the first screen while the whole pass is held", [], "Section 3")
            check("BIG PAGE TOP" in first, "the page's top is shown first:\n" + first)
            # The last link's number typed at the first screen: the keys wait
            # for the whole pass as typed. The link extractor numbers the
            # links from 0 in the page's order.
            number = str(SECTIONS - 1)
            for key in list(number) + ["Enter"]:
                t.send(key)
            open(gate, "w").close()
            whole = step(t, "the last link looked up after the whole pass", [],
                         "%s %s" % (number, web.url(last)))
            check(whole.splitlines()[:-1] == first.splitlines()[:-1],
                  "the whole rendering is shown at the same top row:\n%s\nwas:\n%s" % (whole, first))
            step(t, "the last link followed", ["Enter"], "LAST TARGET")
            step(t, "back to the page", ["Left"], "BIG PAGE TOP")
            step(t, "End reaches the page's last row", ["End"], "BIG PAGE END")
            t.send("q")
    finally:
        shutil.rmtree(root, ignore_errors=True)
    finish("first screen e2e")


if __name__ == "__main__":
    main()

"""A large local text that needs converting shows its first screen first,
end to end: the real browser in tmux on a UTF-8 terminal opens a 6 MB
EUC-JP text by file:, its converter behind a gate of the test's (a script
that runs the real converter at once on the text's prefix but holds the
whole text's pass until the gate file is there). The first screen shows
the text's first lines while the whole pass is held; END typed then waits
as typed, and with the gate open it reaches the whole text's last line
(not the prefix's), the rows above it those of the whole text; the top
again is the first screen's."""
import os
import shutil
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from tmuxlib import Tmux  # noqa: E402
from checks import check, step, finish  # noqa: E402

BIN = os.path.abspath(os.environ.get("TABIRO_BIN_DIR", "build/bin"))
LINES = 140000  # about 6 MB of EUC-JP, past the size converted whole at once
LINE = "%07d 日本語の文章が続きます。 text %07d"
LAST = "EUC TEXT LAST LINE"
WHOLE_PASS_BYTES = 2 << 20  # a text the converter gets over this is the whole one

GATED_CONVERTER = """#!/bin/sh
for text; do :; done
if [ "$(wc -c <"$text")" -gt {limit} ]; then
  : > '{held}'
  while [ ! -e '{gate}' ]; do sleep 0.05; done
fi
exec '{moji}' "$@"
"""


def lines():
    return [LINE % (i, i) for i in range(LINES)] + [LAST]


def prepare(root):
    """A program directory with the browser, its files and the gated
    converter (found there before the real one along PATH)."""
    progdir = os.path.join(root, "prog")
    os.makedirs(progdir)
    for name in ("tabiro", "TABIRO.DEF", "MYHOME.HTM", "TBHELP.TXT", "BOOKMARK.HTM"):
        shutil.copy2(os.path.join(BIN, name), progdir)
    gate, held = os.path.join(root, "gate"), os.path.join(root, "held")
    converter = os.path.join(progdir, "moji")
    with open(converter, "w") as f:
        f.write(GATED_CONVERTER.format(limit=WHOLE_PASS_BYTES, gate=gate, held=held,
                                       moji=os.path.join(BIN, "moji")))
    os.chmod(converter, 0o755)
    work = os.path.join(root, "tmp")
    os.makedirs(work)
    return progdir, gate, held, work


def rows(screen):
    return [r.rstrip() for r in screen.splitlines()]


def main():
    root = tempfile.mkdtemp(prefix="tabiro-text-first-screen-e2e-")
    try:
        text = os.path.join(root, "big.txt")
        expected = lines()
        with open(text, "wb") as f:
            f.write("".join(line + "\n" for line in expected).encode("euc-jp"))
        check(os.path.getsize(text) > 4 << 20, "the text is past the size converted whole")
        progdir, gate, held, work = prepare(root)
        with Tmux() as t:
            env = {"PATH": BIN + ":/usr/bin:/bin", "TMP": work, "HOME": root,
                   "LANG": "C.UTF-8", "LC_ALL": "C.UTF-8"}
            t.start("%s file://%s; exec sleep 60" % (os.path.join(progdir, "tabiro"), text), env)
            first = rows(step(t, "the first screen while the whole pass is held", [], expected[20]))
            # The whole pass starts after the first screen and waits at the gate.
            deadline = time.time() + 10
            while not os.path.exists(held) and time.time() < deadline:
                time.sleep(0.05)
            check(os.path.exists(held), "the whole pass starts after the first screen")
            check(first[:21] == expected[:21], "the text's first lines, converted:\n%s" % "\n".join(first))
            # END at the first screen waits as typed for the whole pass.
            t.send("End")
            time.sleep(0.5)
            check(rows(t.capture())[:21] == first[:21], "the first screen stays while the pass is held")
            open(gate, "w").close()
            last = rows(step(t, "END after the whole pass", [], LAST))
            at = last.index(LAST) if LAST in last else 0
            check(at > 10 and last[:at + 1] == expected[-(at + 1):],
                  "END reaches the whole text's last line:\n%s" % "\n".join(last))
            top = rows(step(t, "back to the top", ["Home"], expected[0]))
            check(top[:21] == first[:21], "the whole text's top is the first screen:\n%s" % "\n".join(top))
            t.send("q")
    finally:
        shutil.rmtree(root, ignore_errors=True)
    finish("text first screen e2e")


if __name__ == "__main__":
    main()

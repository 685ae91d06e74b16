"""A page of many table cells in the real browser in tmux, from a server
of our own on 127.0.0.1, with and without a small free-memory setting
(TABIRO_FREE_MEMORY, which bounds moji too): under 16 MB the page shows
its first rows and ends with the note of a page shown in part; without
the setting it is shown whole, to its last row.
"""
import os
import shutil
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from servers import Servers  # noqa: E402
from tmuxlib import Tmux  # noqa: E402
from checks import check, finish, step  # noqa: E402

BIN = os.path.abspath(os.environ.get("TABIRO_BIN_DIR", "build/bin"))
CELLS = ("<html><body><p>FIRST ROW NEXT</p><table>" + "<tr><td>cell<td>cell" * 100000 +
         "<tr><td>LAST<td>ROW</table></body></html>")
NOTE = "[ページが大きすぎるので、メモリの上限 (16 MB) に収まるここまでを表示しました]"


def cells(h):
    data = CELLS.encode()
    h.send_response(200)
    h.send_header("Content-Type", "text/html; charset=utf-8")
    h.send_header("Content-Length", str(len(data)))
    h.end_headers()
    h.wfile.write(data)


# (what, TABIRO_FREE_MEMORY or None, the page's end as shown, what it must not show)
CASES = [
    ("under 16 MB: the start and the note", "16777216", NOTE, "LAST"),
    ("without the setting: whole", None, "LAST", NOTE),
]


def main():
    root = tempfile.mkdtemp(prefix="tabiro-bound-e2e-")
    try:
        with Servers() as s:
            web = s.python_http({"/cells.html": cells})
            for what, memory, end, absent in CASES:
                with Tmux() as t:
                    env = {"PATH": BIN + ":/usr/bin:/bin", "COMSPEC": os.path.join(BIN, "tbcmd"),
                           "TMP": root, "HOME": root}
                    if memory:
                        env["TABIRO_FREE_MEMORY"] = memory
                    t.start("%s %s; exec sleep 60" % (os.path.join(BIN, "tabiro"), web.url("/cells.html")),
                            env)
                    step(t, what + ": the first rows", [], "FIRST ROW NEXT", timeout=60)
                    screen = step(t, what + ": the end", ["End"], end, timeout=30)
                    check(absent not in screen, "%s: %r is not shown:\n%s" % (what, absent, screen))
                    t.send("q")
    finally:
        shutil.rmtree(root, ignore_errors=True)
    finish("memory bound e2e")


if __name__ == "__main__":
    main()

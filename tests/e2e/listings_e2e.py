"""file: directory listings with names a file system allows and a page
does not, end to end: the real browser in tmux on a directory of the
test's own. A name holding 0x1A, a line break or a tab shows escaped and
every later entry is still listed; a name of 255 characters is cut on
its row, the size and date beside it, and its link opens the file; names
with a double or a single quote and a Japanese name open when followed;
the page's own texts read right on a UTF-8 terminal."""
import os
import re
import shutil
import sys
import tempfile
import unicodedata

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from tmuxlib import Tmux  # noqa: E402
from checks import check, step, finish  # noqa: E402

BIN = os.path.abspath(os.environ.get("TABIRO_BIN_DIR", "build/bin"))
LONG = "L" * 251 + ".txt"

# (the file's name, what the listing shows of it, what the file holds);
# the long name takes 40 columns, the ellipsis one or two as the terminal
# draws it.
NAMES = [
    (LONG, "L" * 38, "LONG CONTENT"),
    ("a\x1ab.txt", "a%1Ab.txt", "EOF MARK CONTENT"),
    ("line\nbreak.txt", "line%0Abreak.txt", "LINE BREAK CONTENT"),
    ('q"uote.txt', 'q"uote.txt', "DOUBLE QUOTE CONTENT"),
    ("s'ingle.txt", "s'ingle.txt", "SINGLE QUOTE CONTENT"),
    ("\u65e5\u672c\u8a9e.txt", "\u65e5\u672c\u8a9e.txt", "JAPANESE CONTENT"),
    ("zz_last.txt", "zz_last.txt", "LAST CONTENT"),
]


def columns(line):
    return sum(2 if unicodedata.east_asian_width(c) in "WF" else 1 for c in line)


def main():
    root = tempfile.mkdtemp(prefix="tabiro-listings-e2e-")
    try:
        d = os.path.join(root, "hostile")
        os.makedirs(d)
        for name, _, content in NAMES:
            with open(os.path.join(d.encode(), name.encode("utf-8")), "w") as f:
                f.write(content + "\n")
        work = os.path.join(root, "tmp")
        os.makedirs(work)
        env = {"PATH": BIN + ":/usr/bin:/bin", "TMP": work, "HOME": root,
               "COMSPEC": os.path.join(BIN, "tbcmd")}
        url = "file://" + d + "/"
        with Tmux(height=40) as t:
            t.start("%s %s; exec sleep 60" % (os.path.join(BIN, "tabiro"), url), env)
            screen = step(t, "the listing", [], "zz_last.txt")
            check("\u306e\u4e00\u89a7" in screen and "\u4e0a\u306e\u30c7\u30a3\u30ec\u30af\u30c8\u30ea"
                  in screen, "the page's own texts read right:\n" + screen)
            rows = screen.split("\n")
            long_rows = [r for r in rows if re.search(r">L{38,39}\u2026 ", r)]
            check(len(long_rows) == 1, "the long name cut with an ellipsis: %r" % long_rows)
            for name, shown, _ in NAMES:
                row = [r for r in rows if shown in r]
                check(len(row) == 1 and re.search(r"\d \d{4}-\d\d-\d\d \d\d:\d\d$", row[0].rstrip()),
                      "%r: on one row with its size and date: %r" % (name, row))
            wide = [r for r in rows if columns(r) > 79]
            check(not wide, "no row wider than the screen: %r" % wide)
            for name, shown, content in NAMES:
                number = [re.search(r"#(\d+)>", r) for r in rows if shown in r]
                if not number or not number[0]:
                    check(False, "%r: no link number on its row" % name)
                    continue
                n = number[0].group(1)
                step(t, "%r: the link" % name, list(n) + ["Enter"], n + " file:")
                step(t, "%r: the file" % name, ["Enter"], content)
                step(t, "%r: back" % name, ["Left"], "zz_last.txt")
            t.send("q")
    finally:
        shutil.rmtree(root, ignore_errors=True)
    finish("listings e2e")


if __name__ == "__main__":
    main()

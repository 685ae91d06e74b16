"""Local texts read where they lie, in the real browser in tmux:

- a 1 GB sparse text by file: shows its first page and leaves nothing of
  its size in the work directory (the file is paged in place, not copied);
- a text cut shorter while it is shown (the user edits it): the browser
  goes on, shows what is left and says so on the bottom line; a move down
  then stops at the new last line.
"""
import os
import shutil
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from tmuxlib import Tmux  # noqa: E402
from checks import check, failures, step  # noqa: E402

BIN = os.path.abspath(os.environ.get("TABIRO_BIN_DIR", "build/bin"))
CUT_NOTE = "\u8868\u793a\u4e2d\u306b\u30d5\u30a1\u30a4\u30eb\u304c\u77ed\u304f\u306a\u308a\u307e\u3057\u305f"
GB = 1 << 30
# A line of the texts: its number, then filler to 70 bytes (one row), so a
# page of the file (4 KB) holds some 58 of them.
LINE = "LINE %05d " + "x" * 58 + "\n"


def go(t, url):
    step(t, "URL prompt", ["g"], "URL>")
    t.send("C-x")
    t.send_literal(url)
    t.send("Enter")


def tree_bytes(path):
    """The disk blocks in use under path, in bytes (du's count)."""
    total = 0
    for top, _, names in os.walk(path):
        for name in names:
            try:
                total += os.lstat(os.path.join(top, name)).st_blocks * 512
            except FileNotFoundError:
                pass
    return total


def sparse_gigabyte(t, big, work):
    step(t, "the 1 GB text's first page", [], "FIRST LINE OF THE BIG TEXT")
    used = tree_bytes(work)
    check(used < 16 << 20, "the work directory holds %d bytes after a 1 GB text" % used)
    check(os.path.getsize(big) == GB and os.stat(big).st_blocks * 512 < 16 << 20,
          "the user's file stays as it was")


def cut_while_shown(t, root):
    text = os.path.join(root, "cut.txt")
    with open(text, "w") as f:
        f.write("".join(LINE % i for i in range(3000)))
    go(t, "file://" + text)
    step(t, "the text", [], "LINE 00000")
    for _ in range(20):
        t.send("Space")
    step(t, "far into it", [], "LINE 00483")  # 20 moves of the 24 text rows less one
    with open(text, "r+") as f:
        f.truncate(len(LINE % 0) * 100)  # 100 lines left, pages behind the view
    screen = step(t, "a move after the cut", ["Space"], CUT_NOTE)
    check("LINE 00099" in screen and "LINE 00100" not in screen and "^@" not in screen,
          "what is left, to its last line:\n" + screen)
    step(t, "the browser goes on", ["Space", "b"], "LINE 0007")


def main():
    root = tempfile.mkdtemp(prefix="tabiro-paging-e2e-")
    work = os.path.join(root, "tmp")
    os.mkdir(work)
    big = os.path.join(root, "big.txt")
    with open(big, "w") as f:
        # A head of real text (the sniffers read the first megabyte), then
        # a hole up to 1 GB.
        f.write("FIRST LINE OF THE BIG TEXT\n")
        f.write("".join(LINE % i for i in range(20000)))
        f.truncate(GB)
    try:
        with Tmux() as t:
            t.start("%s %s; exec sleep 60" % (os.path.join(BIN, "tabiro"), "file://" + big),
                    {"PATH": BIN + ":/usr/bin:/bin", "TMP": work, "TMPDIR": work, "HOME": root,
                     "LANG": "C.UTF-8"})
            sparse_gigabyte(t, big, work)
            cut_while_shown(t, root)
            t.send("q")
    finally:
        shutil.rmtree(root, ignore_errors=True)
    if failures:
        print("%d failure(s)" % len(failures))
        sys.exit(1)
    print("local paging e2e: all checks passed")


if __name__ == "__main__":
    main()

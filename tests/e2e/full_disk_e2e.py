"""A full work disk named at each step, end to end: the real browser in
tmux with its work directory on a small tmpfs of the test's own (mounted
as root; without root or tmpfs the script says why and skips). The room
left on it is set before each step, and each says that the disk is full
instead of "file not found" or a child's exit status: the listing of a
directory, the fetch of a page (netgrab), the link extractor on a large
local page (tagsift), the converter whose rendering finds no room (moji),
and the copy of a saved response (the command processor)."""
import os
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from servers import Servers  # noqa: E402
from tmuxlib import Tmux  # noqa: E402
from checks import check, step, finish  # noqa: E402

BIN = os.path.abspath(os.environ.get("TABIRO_BIN_DIR", "build/bin"))
DISK = 4 << 20  # the tmpfs: room for the browser's own files and the pages
FULL = "\u30c7\u30a3\u30b9\u30af\u304c\u3044\u3063\u3071\u3044"  # the disk is full
KB = 1024


def mount(path):
    """Mounts a tmpfs at path: None, or why it cannot be."""
    if os.geteuid() != 0:
        return "not root: a tmpfs cannot be mounted"
    p = subprocess.run(["mount", "-t", "tmpfs", "-o", "size=%d" % DISK, "tmpfs", path],
                       capture_output=True, text=True)
    return None if p.returncode == 0 else "mount failed: " + p.stderr.strip()


def leave(disk, free):
    """Sizes the filler file on the disk so that about free bytes stay."""
    filler = os.path.join(disk, "filler")
    have = os.path.getsize(filler) if os.path.exists(filler) else 0
    st = os.statvfs(disk)
    want = max(0, have + st.f_bavail * st.f_frsize - free)
    if want < have:
        os.truncate(filler, want)
        return
    with open(filler, "ab") as f:
        chunk = b"\0" * (64 * KB)
        left = want - have
        while left > 0:
            try:
                f.write(chunk[:min(left, len(chunk))])
                f.flush()
            except OSError:
                break
            left -= min(left, len(chunk))


def go(t, url):
    step(t, "URL prompt", ["g"], "URL>")
    t.send("C-x")
    t.send_literal(url)
    t.send("Enter")


def big_page(path, size, pre=False):
    body = ("<pre>" + "text of the page, a line of it\n" * (size // 32) + "</pre>") if pre else \
        "".join("<p><a href=\"p%d.html\">link %d</a> words and words</p>\n" % (i, i)
                for i in range(size // 48))
    with open(path, "w") as f:
        f.write("<html><head><title>Big</title></head><body>%s</body></html>\n" % body)


def main():
    root = tempfile.mkdtemp(prefix="tabiro-full-disk-e2e-")
    disk = os.path.join(root, "tmp")
    os.makedirs(disk)
    why = mount(disk)
    if why:
        shutil.rmtree(root, ignore_errors=True)
        print("SKIPPED: %s" % why)
        return
    try:
        pages = os.path.join(root, "pages")
        os.makedirs(os.path.join(pages, "listed"))
        big_page(os.path.join(pages, "links.html"), 600 * KB)
        big_page(os.path.join(pages, "text.html"), 400 * KB, pre=True)
        with open(os.path.join(pages, "saved.bin"), "wb") as f:
            f.write(b"x" * (300 * KB))
        with open(os.path.join(pages, "saved.hed"), "w") as f:
            f.write("HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\n")
        large = b"<html><body>" + b"<p>fetched words</p>\n" * (50 * KB) + b"</body></html>"

        def page(body):
            def route(h):
                h.send_response(200)
                h.send_header("Content-Type", "text/html")
                h.send_header("Content-Length", str(len(body)))
                h.end_headers()
                h.wfile.write(body)
            return route

        # (what, the URL, the room left, what the screen must say)
        cases = [
            ("a directory's listing", "file://" + pages + "/listed/", 0,
             "\u4f5c\u696d\u30c7\u30a3\u30ec\u30af\u30c8\u30ea\u306e" + FULL),
            ("a fetch", None, 64 * KB, FULL + "\u3067\u66f8\u304d\u8fbc\u3081\u307e\u305b\u3093"),
            ("the link extractor", "file://" + pages + "/links.html", 200 * KB,
             "\u30ea\u30f3\u30af\u62bd\u51fa"),
            ("the converter", "file://" + pages + "/text.html", 600 * KB,
             "\u30c6\u30ad\u30b9\u30c8\u3078\u306e\u5909\u63db"),
            ("a saved response's copy", "ngres://%s/saved.bin?%s/saved.hed" % (pages, pages), 100 * KB,
             "\u4f5c\u696d\u30c7\u30a3\u30ec\u30af\u30c8\u30ea\u306e" + FULL),
        ]
        with Servers() as s, Tmux() as t:
            web = s.python_http({"/big.html": page(large),
                                 "/start.html": page(b"<html><p>START</p></html>\n")})
            env = {"PATH": BIN + ":/usr/bin:/bin", "TMP": disk, "HOME": root,
                   "COMSPEC": os.path.join(BIN, "tbcmd")}
            t.start("%s %s; exec sleep 60" % (os.path.join(BIN, "tabiro"), web.url("/start.html")), env)
            step(t, "start page", [], "START")
            for what, url, free, said in cases:
                leave(disk, free)
                go(t, url or web.url("/big.html"))
                screen = step(t, what, [], said)
                check(FULL in screen, "%s: the disk named full:\n%s" % (what, screen))
                leave(disk, DISK)
            t.send("q")
    finally:
        subprocess.run(["umount", disk], capture_output=True)
        shutil.rmtree(root, ignore_errors=True)
    finish("full disk e2e")


if __name__ == "__main__":
    main()

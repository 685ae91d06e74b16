"""Documents compressed by name in the real browser in tmux, by file: and
from a server of our own on 127.0.0.1 that counts its requests:

- a real changelog.Debian.gz of the machine and an index.html.gz read
  unpacked by file:, the page's link followed;
- the same over http, sent as application/gzip and as bytes; a page sent
  with Content-Encoding: gzip is the transfer's (netgrab decodes it), not
  unpacked twice;
- SaveSrc offers the bytes as they came (the default, under the .gz name)
  and the text (under the name without .gz); both files are checked;
- with the cache on, a second visit to the page is read from the cache
  (no request) and is still the page, unpacked;
- -dump writes the changelog's text, -source its bytes as they came.
"""
import glob
import gzip
import os
import shutil
import subprocess
import sys
import tempfile
import threading

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from servers import Servers  # noqa: E402
from tmuxlib import Tmux, shellquote  # noqa: E402
from checks import check, finish, step  # noqa: E402

BIN = os.path.abspath(os.environ.get("TABIRO_BIN_DIR", "build/bin"))
PAGE = ("<html><head><title>Packed page</title></head><body><h1>INSIDE THE PACK</h1>"
        '<p><a href="next.html">Next</a></p></body></html>')
NEXT = "<html><body><p>NEXT PAGE</p></body></html>"
ENCODED = "<html><body><p>ENCODED PAGE</p></body></html>"


def real_changelog():
    """A changelog.Debian.gz of the machine (UTF-8, as Debian writes them)
    with its first line, or None."""
    for path in sorted(glob.glob("/usr/share/doc/*/changelog.Debian.gz")):
        try:
            with gzip.open(path, "rt", encoding="utf-8") as f:
                first = f.readline().strip()
                f.read()
        except (OSError, UnicodeDecodeError):
            continue
        if first and first.isascii():
            return path, first
    return None


class Site:
    def __init__(self, servers, changelog):
        self.counts = {}
        self.lock = threading.Lock()
        with open(changelog, "rb") as f:
            log = f.read()
        packed = gzip.compress(PAGE.encode())
        self.routes = {
            "/doc/changelog.Debian.gz": (log, [("Content-Type", "application/gzip")]),
            "/site/index.html.gz": (packed, [("Content-Type", "application/octet-stream"),
                                             ("Cache-Control", "max-age=600")]),
            "/site/next.html": (NEXT.encode(), [("Content-Type", "text/html")]),
            "/site/encoded.html.gz": (gzip.compress(ENCODED.encode()),
                                      [("Content-Type", "text/html"), ("Content-Encoding", "gzip")]),
        }
        self.server = servers.python_http({p: self.route(p) for p in self.routes})

    def route(self, path):
        def answer(h):
            with self.lock:
                self.counts[path] = self.counts.get(path, 0) + 1
            body, headers = self.routes[path]
            h.send_response(200)
            for k, v in headers:
                h.send_header(k, v)
            h.send_header("Content-Length", str(len(body)))
            h.end_headers()
            h.wfile.write(body)
        return answer

    def count(self, path):
        with self.lock:
            return self.counts.get(path, 0)

    def url(self, path):
        return self.server.url(path)


def definition(path):
    """The shipped TABIRO.DEF with the cache on."""
    with open(os.path.join(BIN, "TABIRO.DEF"), encoding="cp932", newline="") as f:
        text = f.read()
    text = text.replace(";312 'tbcache'", "312 'tbcache'", 1).replace(";313 ''", "313 ''", 1)
    with open(path, "w", encoding="cp932", newline="") as f:
        f.write(text)


def go(t, url, text, what):
    step(t, what + ": URL prompt", ["g"], "URL>")
    t.send("C-x")
    t.send_literal(url)
    t.send("Enter")
    return step(t, what, [], text)


def save(t, format_number, offered, path, then):
    """SaveSrc in the format given, the offered name checked and replaced."""
    screen = step(t, "save: formats", ["s"], "\u30d5\u30a1\u30a4\u30eb\u5f62\u5f0f>")
    t.send_literal(str(format_number))
    screen = step(t, "save: the name offered", ["Enter"], "\u30d5\u30a1\u30a4\u30eb\u540d>" + offered)
    t.send("C-x")
    t.send_literal(path)
    step(t, "save: back to the page", ["Enter"], then)
    return screen


def read_bytes(path):
    try:
        with open(path, "rb") as f:
            return f.read()
    except OSError as e:
        check(False, "%s: %s" % (path, e))
        return b""


def scenario(t, site, root, changelog, first_line):
    # By file: the machine's own changelog, then a page of ours and its link.
    step(t, "a changelog.Debian.gz by file:", [], first_line)
    local = os.path.join(root, "site")
    go(t, "file://%s/index.html.gz" % local, "INSIDE THE PACK", "an index.html.gz by file:")
    screen = t.capture()
    check("#0>Next" in screen, "the page's link is numbered:\n" + screen)
    step(t, "its link followed", ["0", "Enter", "Enter"], "NEXT PAGE")

    # Over http: sent as gzip, sent as bytes, sent encoded.
    screen = go(t, site.url("/doc/changelog.Debian.gz"), first_line, "a changelog over http")
    saved = os.path.join(root, "saved")
    screen = save(t, 0, "changelog.Debian.gz", saved + ".gz", first_line)
    check("[0] \u5727\u7e2e\u30d5\u30a1\u30a4\u30eb (\u53d7\u3051\u53d6\u3063\u305f\u307e\u307e)" in screen
          and "[1] \u30c6\u30ad\u30b9\u30c8\u30d5\u30a1\u30a4\u30eb" in screen,
          "the bytes as they came, then the text:\n" + screen)
    check(read_bytes(saved + ".gz") == read_bytes(changelog), "the saved .gz is the bytes as they came")
    save(t, 1, "changelog.Debian", saved + ".txt", first_line)
    with gzip.open(changelog, "rb") as f:
        text = f.read()
    check(read_bytes(saved + ".txt") == text, "the saved text is the changelog unpacked")

    go(t, site.url("/site/index.html.gz"), "INSIDE THE PACK", "an index.html.gz over http")
    step(t, "its link followed over http", ["0", "Enter", "Enter"], "NEXT PAGE")
    go(t, site.url("/site/encoded.html.gz"), "ENCODED PAGE", "a page sent encoded")
    before = site.count("/site/index.html.gz")
    go(t, site.url("/site/index.html.gz"), "INSIDE THE PACK", "the packed page again")
    check(site.count("/site/index.html.gz") == before, "the second visit came from the cache")
    t.send("q")


def written_out(site, root, changelog, first_line):
    """-dump writes the changelog as its text, -source as the bytes came."""
    env = dict(os.environ, LANG="C.UTF-8", LC_ALL="C.UTF-8", HOME=root, TMPDIR=root)
    url = site.url("/doc/changelog.Debian.gz")
    dump = subprocess.run([os.path.join(BIN, "tabiro"), "-dump", url], capture_output=True, env=env)
    check(dump.returncode == 0 and dump.stdout.decode("utf-8", "replace").startswith(first_line),
          "-dump writes the text: %r" % dump.stdout[:200])
    source = subprocess.run([os.path.join(BIN, "tabiro"), "-source", url], capture_output=True, env=env)
    check(source.returncode == 0 and source.stdout == read_bytes(changelog), "-source writes the bytes as they came")


def main():
    found = real_changelog()
    if found is None:
        print("no readable changelog.Debian.gz on this machine")
        sys.exit(1)
    changelog, first_line = found
    root = tempfile.mkdtemp(prefix="tabiro-compressed-e2e-")
    try:
        site_dir = os.path.join(root, "site")
        os.makedirs(site_dir)
        with open(os.path.join(site_dir, "index.html.gz"), "wb") as f:
            f.write(gzip.compress(PAGE.encode()))
        with open(os.path.join(site_dir, "next.html"), "w") as f:
            f.write(NEXT)
        runtime = os.path.join(root, "run")
        os.mkdir(runtime, 0o700)
        deffile = os.path.join(root, "TEST.DEF")
        definition(deffile)
        with Servers() as s, Tmux() as t:
            site = Site(s, changelog)
            command = "%s /C%s %s; exec sleep 60" % (os.path.join(BIN, "tabiro"), shellquote(deffile),
                                                     shellquote("file://" + changelog))
            # A UTF-8 terminal pages a UTF-8 changelog as it is, so the
            # text saved is the changelog's own bytes unpacked.
            t.start(command, {"XDG_RUNTIME_DIR": runtime, "HOME": root, "TMPDIR": root,
                              "XDG_CACHE_HOME": os.path.join(root, "cache"),
                              "LANG": "C.UTF-8", "LC_ALL": "C.UTF-8"})
            scenario(t, site, root, changelog, first_line)
            written_out(site, root, changelog, first_line)
    finally:
        shutil.rmtree(root, ignore_errors=True)
    finish("compressed e2e")


if __name__ == "__main__":
    main()

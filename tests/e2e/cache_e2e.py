"""The cache path end to end: the real browser in tmux, the real tbcache
beside it, pages from a local HTTP server that counts its requests.

- with setting 312 set to tbcache: a second visit (typed: Back shows the
  page kept in the work directory and asks no one) is read from the cache
  (no request), Reload fetches again and adds no history entry, quitting
  prints "machtype = %x" and leaves no resident process or socket;
- without setting 312: nothing is loaded, every visit is fetched, no
  "machtype" line;
- a tbcache that cannot start: the start-up message, also on the bottom
  line of the first page, and the browser goes on without a cache;
- the browser killed with SIGKILL: its tbcache ends by itself, and the next
  start on the same directories loads the cache;
- a stopped tbcache (SIGSTOP): a page waits a few seconds once, the bottom
  line says the run goes on without the cache, and later pages do not
  wait;
- answers to be asked for again each time (Cache-Control: no-cache or
  max-age=0, Vary: Cookie) are fetched again on the next visit, one of
  max-age=600 comes from the cache.
"""
import os
import re
import shutil
import signal
import tempfile
import threading
import time

from servers import Servers
from tmuxlib import Tmux, shellquote
from checks import check, finish  # noqa: E402

BIN = os.environ.get("TABIRO_BIN_DIR", "build/bin")
TABIRO = os.path.join(BIN, "tabiro")
LOAD_FAILED = "[キャッシュプログラムをロードできません。]"
LOAD_FAILED_NOTE = "[キャッシュプログラムをロードできません。キャッシュなしで続けます]"
STUCK_NOTE = "[キャッシュが応答しません。この回はキャッシュなしで続けます]"

PAGES = {
    "/a.htm": "<html><head><title>Page A</title></head><body><p>Alpha page</p>"
              '<a href="/b.htm">to b</a></body></html>',
    "/b.htm": "<html><head><title>Page B</title></head><body><p>Beta page</p></body></html>",
}
# (what, path, header, asked again on the next visit)
ASK_AGAIN = [
    ("no-cache", "/no-cache.htm", ("Cache-Control", "no-cache"), True),
    ("max-age=0", "/max-age-0.htm", ("Cache-Control", "public, max-age=0"), True),
    ("Vary: Cookie", "/vary.htm", ("Vary", "Accept-Encoding, Cookie"), True),
    ("max-age=600", "/kept.htm", ("Cache-Control", "max-age=600"), False),
]
HEADERS = {}
for _what, _path, _header, _again in ASK_AGAIN:
    PAGES[_path] = "<html><body><p>%s page</p></body></html>" % _what
    HEADERS[_path] = _header


class Site:
    """The two pages, with a count of the requests for each."""

    def __init__(self, servers):
        self.counts = {path: 0 for path in PAGES}
        self.lock = threading.Lock()
        self.server = servers.python_http({path: self.route(path) for path in PAGES})

    def route(self, path):
        def answer(handler):
            with self.lock:
                self.counts[path] += 1
            body = PAGES[path].encode()
            handler.send_response(200)
            handler.send_header("Content-Type", "text/html")
            if path in HEADERS:
                handler.send_header(*HEADERS[path])
            handler.send_header("Content-Length", str(len(body)))
            handler.end_headers()
            handler.wfile.write(body)
        return answer

    def count(self, path):
        with self.lock:
            return self.counts[path]

    def url(self, path):
        return self.server.url(path)


def definition(path, options=None):
    """The shipped TABIRO.DEF; with options (a text) setting 312 names
    tbcache and setting 313 carries the options."""
    with open(os.path.join(BIN, "TABIRO.DEF"), encoding="cp932", newline="") as f:
        text = f.read()
    if options is not None:
        text = text.replace(";312 'tbcache'", "312 'tbcache'", 1)
        text = text.replace(";313 ''", "313 '%s'" % options, 1)
    with open(path, "w", encoding="cp932", newline="") as f:
        f.write(text)


def resident_with(marker):
    """Process ids of live tbcache processes whose command line holds marker."""
    found = []
    for name in os.listdir("/proc"):
        if not name.isdigit():
            continue
        try:
            with open("/proc/%s/cmdline" % name, "rb") as f:
                cmdline = f.read()
            with open("/proc/%s/stat" % name) as f:
                state = f.read().rsplit(")", 1)[1].split()[0]
        except OSError:
            continue
        program = os.path.basename(cmdline.split(b"\0")[0])
        if program == b"tbcache" and marker.encode() in cmdline and state != "Z":
            found.append(int(name))
    return found


def browsers_with(marker):
    """Process ids of live browsers whose environment holds marker."""
    found = []
    for name in os.listdir("/proc"):
        if not name.isdigit():
            continue
        try:
            with open("/proc/%s/cmdline" % name, "rb") as f:
                program = os.path.basename(f.read().split(b"\0")[0])
            with open("/proc/%s/environ" % name, "rb") as f:
                environ = f.read()
        except OSError:
            continue
        if program == b"tabiro" and marker.encode() in environ:
            found.append(int(name))
    return found


def wait_until(test, what, timeout=10.0):
    end = time.time() + timeout
    while time.time() < end:
        if test():
            return True
        time.sleep(0.05)
    check(False, what)
    return False


class Run:
    """One browser run in its own tmux, work directory and runtime directory."""

    def __init__(self, site, options):
        self.site = site
        self.root = tempfile.mkdtemp(prefix="tabiro-cache-e2e-")
        self.runtime = os.path.join(self.root, "run")
        self.cache = os.path.join(self.root, "cache")
        os.mkdir(self.runtime, 0o700)
        self.deffile = os.path.join(self.root, "TEST.DEF")
        definition(self.deffile, options(self) if options else None)
        self.tmux = Tmux()

    def start(self, first_text="Alpha page"):
        command = "sh -c %s" % shellquote("%s /C%s %s; echo EXIT=$?; exec sleep 60" % (
            TABIRO, self.deffile, self.site.url("/a.htm")))
        self.tmux.start(command, {"XDG_RUNTIME_DIR": self.runtime, "HOME": self.root,
                                  "TMPDIR": self.root})
        return self.tmux.wait_for(first_text)

    def restart(self):
        """A new terminal and browser on the same cache and runtime directories."""
        self.tmux.close()
        self.tmux = Tmux()
        return self.start()

    def follow_link(self):
        self.tmux.send("0")
        self.tmux.send("Enter")  # the link's URL on the bottom line, then go
        self.tmux.wait_for("0 " + self.site.url("/b.htm"))
        self.tmux.send("Enter")
        self.tmux.wait_for("Beta page")

    def visit(self, path, text):
        """Types the page's URL at the URL prompt: a new visit, not Back."""
        self.tmux.send("g")
        self.tmux.wait_for("URL>")
        self.tmux.send("C-x")
        self.tmux.send_literal(self.site.url(path))
        self.tmux.send("Enter")
        self.tmux.wait_for(text)

    def key_to(self, key, text):
        self.tmux.send(key)
        self.tmux.wait_for(text)

    def quit(self):
        self.tmux.send("q")
        return self.tmux.wait_for("EXIT=", timeout=15)

    def close(self):
        for pid in resident_with(self.root):  # only after a failure above
            os.kill(pid, 15)
        self.tmux.close()
        shutil.rmtree(self.root, ignore_errors=True)


def cache_on(site):
    run = Run(site, lambda r: "-d %s -s 1M" % r.cache)
    try:
        run.start()
        check(site.count("/a.htm") == 1, "first visit fetched a.htm once")
        check(len(resident_with(run.root)) == 1, "one tbcache resident while browsing")
        run.follow_link()
        run.visit("/a.htm", "Alpha page")  # a second visit
        check(site.count("/a.htm") == 1,
              "second visit came from the cache: %d requests" % site.count("/a.htm"))
        run.tmux.send("r")  # Reload bypasses the cache
        wait_until(lambda: site.count("/a.htm") == 2, "Reload fetched a.htm again")
        run.tmux.wait_for("Alpha page")
        # Had Reload entered a.htm in the history, Back would show it again.
        run.key_to("Left", "Beta page")
        run.visit("/b.htm", "Beta page")
        time.sleep(0.3)  # the page on display already says so: a fetch would be logged by now
        check(site.count("/b.htm") == 1, "b.htm came from the cache after Reload")
        screen = run.quit()
        check(re.search(r"^machtype = [0-9a-f]+$", screen, re.M) is not None,
              "quitting printed the machtype line:\n" + screen)
        check("EXIT=0" in screen, "the browser ended with status 0")
        wait_until(lambda: not resident_with(run.root), "no tbcache left after quitting")
        check(not os.listdir(run.runtime), "socket left: %r" % os.listdir(run.runtime))
        check(any(n.endswith(".e") for n in os.listdir(run.cache)),
              "the entries stay in the cache directory")
    finally:
        run.close()


def cache_off(site, before):
    run = Run(site, None)
    try:
        run.start()
        run.follow_link()
        run.visit("/a.htm", "Alpha page")
        check(site.count("/a.htm") == before + 2, "without a cache every visit is fetched")
        check(not resident_with(run.root), "no tbcache without setting 312")
        screen = run.quit()
        check("machtype" not in screen, "no machtype line without setting 312:\n" + screen)
        check(LOAD_FAILED not in screen, "no load message without setting 312")
        check(not os.listdir(run.runtime), "nothing in the runtime directory")
        check(not os.path.exists(os.path.join(run.root, ".cache")), "no cache directory made")
    finally:
        run.close()


def cannot_start(site, before):
    # The cache directory named is a plain file: tbcache refuses and exits 1.
    run = Run(site, lambda r: "-d %s" % r.deffile)
    try:
        screen = run.start(LOAD_FAILED_NOTE)
        check("Alpha page" in screen, "the first page under the note:\n" + screen)
        run.follow_link()
        run.visit("/a.htm", "Alpha page")
        check(site.count("/a.htm") == before + 2, "without a cache every visit is fetched")
        screen = run.quit()
        check(LOAD_FAILED in screen, "the load message was printed:\n" + screen)
        check("tbcache: " in screen, "tbcache said why:\n" + screen)
        check("machtype" not in screen, "no machtype line when tbcache never loaded")
        check("EXIT=0" in screen, "the browser went on and ended with status 0")
        check(not resident_with(run.root), "no tbcache left")
    finally:
        run.close()


def killed_then_started_again(site):
    run = Run(site, lambda r: "-d %s -s 1M" % r.cache)
    try:
        run.start()
        servers = resident_with(run.root)
        check(len(servers) == 1, "one tbcache while browsing: %r" % servers)
        for pid in browsers_with(run.root):
            os.kill(pid, signal.SIGKILL)
        wait_until(lambda: not resident_with(run.root), "tbcache outlived its killed browser")
        before = site.count("/a.htm")
        screen = run.restart()
        time.sleep(0.3)  # the page on display: a fetch would be logged by now
        check(LOAD_FAILED_NOTE not in screen, "the next start could not load:\n" + screen)
        check(len(resident_with(run.root)) == 1, "the next start has its tbcache")
        check(site.count("/a.htm") == before, "the first page came from the cache after the restart")
        screen = run.quit()
        check("EXIT=0" in screen, "the second browser ended with status 0")
    finally:
        run.close()


def stopped_server(site):
    run = Run(site, lambda r: "-d %s -s 1M" % r.cache)
    stopped = []
    try:
        run.start()
        stopped = resident_with(run.root)
        for pid in stopped:
            os.kill(pid, signal.SIGSTOP)
        run.tmux.send("0")
        run.tmux.send("Enter")
        run.tmux.wait_for("0 " + site.url("/b.htm"))
        run.tmux.send("Enter")
        # Before, each page took two 30-second timeouts.
        screen = run.tmux.wait_for(STUCK_NOTE, timeout=12)
        check("Beta page" in screen, "the page came without the cache:\n" + screen)
        run.visit("/a.htm", "Alpha page")  # would wait on the cache again, were it asked
        check(STUCK_NOTE not in run.tmux.capture(), "said once, not on every page")
        for pid in stopped:
            os.kill(pid, signal.SIGCONT)
        screen = run.quit()
        check("EXIT=0" in screen, "the browser ended with status 0")
        wait_until(lambda: not resident_with(run.root), "the woken tbcache outlived its browser")
    finally:
        for pid in stopped:
            os.kill(pid, signal.SIGCONT)
        run.close()


def asked_again(site):
    run = Run(site, lambda r: "-d %s -s 1M" % r.cache)
    try:
        run.start()
        for what, path, header, again in ASK_AGAIN:
            run.visit(path, "%s page" % what)
            run.visit("/b.htm", "Beta page")
            run.visit(path, "%s page" % what)
            time.sleep(0.3)  # the page on display already: a fetch would be logged by now
            want = 2 if again else 1
            check(site.count(path) == want, "%s: %d requests on two visits, not %d"
                  % (what, site.count(path), want))
        screen = run.quit()
        check("EXIT=0" in screen, "the browser ended with status 0")
    finally:
        run.close()


with Servers() as servers:
    site = Site(servers)
    cache_on(site)
    cache_off(site, site.count("/a.htm"))
    cannot_start(site, site.count("/a.htm"))
    killed_then_started_again(site)
    stopped_server(site)
    asked_again(site)
finish("cache end to end")

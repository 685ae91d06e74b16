"""Hostile input against the real browser in tmux, with the real companions
and the tests' own HTTP servers on 127.0.0.1:

- a start URL with line breaks that spell order fields (a body path, a
  proxy) fetches the URL it names: no file appears where the fields point,
  the proxy gets no request, nothing is written outside the work
  directory;
- file:///dev/zero and a FIFO give message 2 at once;
- a converter that is missing gives a page naming the step, not a blank one;
- a body cut at netgrab's size limit shows the part that came, with a note
  on the bottom line;
- every signal that ends the browser (SIGTERM, SIGHUP and the fault
  signals sent by kill) while a slow fetch runs: the fetch program ends
  too, the terminal is restored and the work directory is gone.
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

BIN = os.path.abspath(os.environ.get("TABIRO_BIN_DIR", "build/bin"))
TABIRO = os.path.join(BIN, "tabiro")
NOT_FOUND = "ファイルが見つかりません。"


def wait_until(test, timeout=10.0):
    end = time.time() + timeout
    while time.time() < end:
        if test():
            return True
        time.sleep(0.05)
    return False


def processes(program, marker):
    """Live processes of program whose command line or environment holds marker."""
    found = []
    for name in os.listdir("/proc"):
        if not name.isdigit():
            continue
        try:
            with open("/proc/%s/cmdline" % name, "rb") as f:
                cmdline = f.read()
            with open("/proc/%s/environ" % name, "rb") as f:
                environ = f.read()
            with open("/proc/%s/stat" % name) as f:
                state = f.read().rsplit(")", 1)[1].split()[0]
        except OSError:
            continue
        if (os.path.basename(cmdline.split(b"\0")[0]) == program.encode()
                and (marker.encode() in cmdline or marker.encode() in environ) and state != "Z"):
            found.append(int(name))
    return found


def definition(path, settings):
    """The shipped TABIRO.DEF with the commented settings of settings (pairs
    of the commented line and its replacement) turned on."""
    with open(os.path.join(BIN, "TABIRO.DEF"), encoding="cp932", newline="") as f:
        text = f.read()
    for old, new in settings:
        text = text.replace(old, new, 1)
    with open(path, "w", encoding="cp932", newline="") as f:
        f.write(text)


class Run:
    """One browser in its own tmux with a private TMP; the script writes the
    start argument byte for byte (it may hold line breaks)."""

    def __init__(self, argument, settings=()):
        self.root = tempfile.mkdtemp(prefix="tabiro-hostile-e2e-")
        self.work = os.path.join(self.root, "work")
        os.mkdir(self.work, 0o700)
        self.tmux = Tmux()
        start = os.path.join(self.root, "start")
        with open(start, "wb") as f:
            f.write(argument.encode())
        self.deffile = os.path.join(self.root, "TEST.DEF")
        definition(self.deffile, settings)
        self.line = ("ulimit -c 0; %s /C%s \"$(cat %s)\"; echo EXIT=$?; "
                     "stty -a | tr \" ;\" \"\\n\\n\" | grep -E \"^-?(icanon|echo|isig)$\" "
                     "| tr \"\\n\" \" \"; echo END; exec sleep 60" % (TABIRO, self.deffile, start))

    def start(self, text, timeout=15):
        self.tmux.start("sh -c %s" % shellquote(self.line),
                        {"PATH": BIN + ":/usr/bin:/bin", "COMSPEC": os.path.join(BIN, "tbcmd"),
                         "TMP": self.work, "HOME": self.root, "XDG_RUNTIME_DIR": self.root})
        try:
            return self.tmux.wait_for(text, timeout)
        except AssertionError as e:
            check(False, str(e))
            return self.tmux.capture()

    def restored(self, how, screen):
        modes = re.search(r"EXIT=\d+\s*\n?(.*)END", screen, re.S)
        words = sorted(modes.group(1).split()) if modes else []
        check(words == ["echo", "icanon", "isig"], "%s: terminal modes %r" % (how, words))
        check(self.tmux.display("#{alternate_on}") == "0", "%s: alternate screen left on" % how)
        check(os.listdir(self.work) == [], "%s: work directory left: %r" % (how, os.listdir(self.work)))

    def quit(self, how):
        self.tmux.send("q")
        self.restored(how, self.tmux.wait_for("END", 15))

    def close(self):
        self.tmux.close()
        shutil.rmtree(self.root, ignore_errors=True)


def page(handler, body, status=200):
    data = body.encode()
    handler.send_response(status)
    handler.send_header("Content-Type", "text/html")
    handler.send_header("Content-Length", str(len(data)))
    handler.end_headers()
    handler.wfile.write(data)


class Recording(dict):
    """Routes that answer every path with a small page and keep the paths."""

    def __init__(self):
        super().__init__()
        self.hits = []

    def get(self, path, default=None):
        self.hits.append(path)
        return lambda handler: page(handler, "<p>PAGE OF %s</p>" % path.split("%")[0])


def line_breaks_in_the_start_url(servers):
    web_routes, proxy_routes = Recording(), Recording()
    web = servers.python_http(web_routes)
    proxy = servers.python_http(proxy_routes)
    target = tempfile.mkdtemp(prefix="tabiro-hostile-target-")
    pwned = os.path.join(target, "PWNED")
    argument = "%s\nResponse-Entity-Body: %s\nProxy: 127.0.0.1\nProxy-Port: %d" % (
        web.url("/x"), pwned, proxy.port)
    run = Run(argument)
    try:
        run.start("PAGE OF /x")
        check(len(web_routes.hits) == 1 and web_routes.hits[0].startswith("/x%0AResponse-Entity-Body"),
              "the server was asked for the URL as given: %r" % web_routes.hits)
        check(proxy_routes.hits == [], "the URL named a proxy: %r" % proxy_routes.hits)
        check(not os.path.exists(pwned), "the URL named the body file")
        run.quit("line breaks")
        check(os.listdir(target) == [], "files where the URL pointed: %r" % os.listdir(target))
        check(sorted(os.listdir(run.root)) == ["TEST.DEF", "start", "work"],
              "the browser wrote outside its work directory: %r" % os.listdir(run.root))
    finally:
        run.close()
        shutil.rmtree(target, ignore_errors=True)


def no_regular_file():
    root = tempfile.mkdtemp(prefix="tabiro-hostile-fifo-")
    fifo = os.path.join(root, "pipe.htm")
    os.mkfifo(fifo)
    try:
        for url in ("file:///dev/zero", "file://" + fifo):
            run = Run(url)
            try:
                run.start(NOT_FOUND, timeout=10)
                run.quit(url)
            finally:
                run.close()
    finally:
        shutil.rmtree(root, ignore_errors=True)


# The signals that end the browser, each sent while a fetch runs.
FATAL_SIGNALS = (signal.SIGTERM, signal.SIGHUP, signal.SIGQUIT, signal.SIGSEGV, signal.SIGABRT,
                 signal.SIGBUS, signal.SIGFPE, signal.SIGILL)


def fatal_signal_during_a_slow_fetch(servers):
    stop = threading.Event()

    def slow(handler):
        handler.send_response(200)
        handler.send_header("Content-Type", "text/html")
        handler.end_headers()
        handler.wfile.write(b"<p>")
        while not stop.is_set():
            handler.wfile.write(b"x" * 64)
            handler.wfile.flush()
            time.sleep(0.1)

    web = servers.python_http({"/slow": slow})
    try:
        for sig in FATAL_SIGNALS:
            one_signal_during_a_fetch(web, sig)
    finally:
        stop.set()


def one_signal_during_a_fetch(web, sig):
    name = signal.Signals(sig).name
    run = Run(web.url("/slow"))
    try:
        run.tmux.start("sh -c %s" % shellquote(run.line),
                       {"PATH": BIN + ":/usr/bin:/bin", "COMSPEC": os.path.join(BIN, "tbcmd"),
                        "TMP": run.work, "HOME": run.root, "XDG_RUNTIME_DIR": run.root})
        fetching = lambda: processes("netgrab.exe", run.work)  # noqa: E731
        if not check(wait_until(fetching), "%s: the slow fetch never started" % name):
            return
        fetchers = fetching()
        browsers = processes("tabiro", run.work)
        check(len(browsers) == 1, "%s: one browser: %r" % (name, browsers))
        for pid in browsers:
            os.kill(pid, sig)
        screen = run.tmux.wait_for("END", 15)
        check("EXIT=%d" % (128 + sig) in screen, "%s ended the browser:\n%s" % (name, screen))
        gone = lambda: not any(os.path.exists("/proc/%d" % p) for p in fetchers)  # noqa: E731
        check(wait_until(gone, 5), "%s: netgrab %r still runs after the browser ended" % (name, fetchers))
        run.restored("%s during a fetch" % name, screen)
    finally:
        for pid in processes("netgrab.exe", run.work):
            os.kill(pid, signal.SIGKILL)
        run.close()


def body_cut_at_the_limit(servers):
    big = "<html><body><p>CUT PAGE START</p>" + "<p>filler line</p>\n" * 60000 + "<p>NEVER SEEN</p>"
    web = servers.python_http({"/big": lambda handler: page(handler, big)})
    run = Run(web.url("/big"), [("315 '-j %D/cookies.txt'", "315 '-q -m 64K'")])
    try:
        screen = run.start("CUT PAGE START")
        check("取得の上限で途中までです" in run.tmux.wait_for("取得の上限", 5),
              "the cut page says it is cut:\n" + screen)
        run.quit("a cut page")
    finally:
        run.close()


def converter_missing(servers):
    web = servers.python_http({"/p.html": lambda handler: page(handler, "<p>SOME PAGE</p>")})
    run = Run(web.url("/p.html"), [(";310 'MOJI'", "310 'nosuchconverter'")])
    try:
        screen = run.start("このページを表示できません")
        check("HTMLからテキストへの変換 (nosuchconverter)" in screen
              and "プログラムが見つからないか" in screen, "the page names the step:\n" + screen)
        run.quit("a page without its converter")
    finally:
        run.close()


with Servers() as servers:
    line_breaks_in_the_start_url(servers)
    converter_missing(servers)
    body_cut_at_the_limit(servers)
    no_regular_file()
    fatal_signal_during_a_slow_fetch(servers)
finish("hostile end to end")

"""Honest outcomes where a user meets them, in a real tmux pane against the
tests' own HTTP server: bookmarks of hostile titles stay links of their own
on the bookmark page, and an untitled page's shows its URL without the
password its link keeps; a save says why it failed, asks before it replaces a
file, takes ~/ and long names, and a copy CTRL+C ends is no save; a failed
fetch shows netgrab's reason; a viewer gets the exact URL of the page; with
the cache on, a 404 is not kept, so the page once made is shown; a page
whose Content-Type comes after 40 other headers is still HTML.

The browser runs from the build with a data directory of the test's own."""
import base64
import os
import shutil
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from servers import Servers, answer_html, free_port  # noqa: E402
from tmuxlib import Tmux, shellquote  # noqa: E402
from checks import check, step, finish  # noqa: E402

BIN = os.path.abspath(os.environ.get("TABIRO_BIN_DIR", "build/bin"))


def page(title, body):
    def answer(handler):
        answer_html(handler, ("<html><head><title>%s</title></head><body><p>%s</p></body></html>"
                              % (title, body)).encode())
    return answer


def environment(root, program_dir=None):
    work = os.path.join(root, "tmp")
    os.makedirs(work, exist_ok=True)
    return {"PATH": BIN + ":/usr/bin:/bin", "COMSPEC": os.path.join(BIN, "tbcmd"),
            "TMP": work, "XDG_DATA_HOME": os.path.join(root, "data"),
            "HOME": os.path.join(root, "home")}


def start(t, root, url, program=None):
    # The shell outlives a CTRL+C meant for a child of the browser.
    t.start("sh -c 'trap : INT; %s %s; echo EXIT=$?; exec sleep 60'"
            % (program or os.path.join(BIN, "tabiro"), url), environment(root))


def go(t, url, text, what):
    t.send("g")
    t.wait_for("URL>")
    t.send("C-e")
    for _ in range(80):
        t.send("BSpace")
    t.send_literal(url)
    return step(t, what, ["Enter"], text)


# Titles that would end the link or plant one of their own if written as
# they stand; the bookmark after them must still be a link of its own.
HOSTILE = [
    ("/script", "A &lt;script&gt; primer", "SCRIPT PAGE", "A <script> primer"),
    ("/plant", "Hi&lt;/A&gt;&lt;A HREF=&quot;file:///etc/passwd&quot;&gt;Click me",
     "PLANT PAGE", 'Hi</A><A HREF="file:///etc/passwd">Click me'),
    ("/next", "Next one", "NEXT PAGE", "Next one"),
]


# A page without a title, reached with a user name and password in its
# URL: the server tells whether a request carried them as a login.
UNTITLED = "<html><body><p>UNTITLED PAGE</p></body></html>"
LOGIN = "Basic " + base64.b64encode(b"user:secret").decode()


def untitled(logins):
    def answer(handler):
        logins.append(handler.headers.get("Authorization"))
        answer_html(handler, UNTITLED.encode())
    return answer


def bookmarks(root):
    routes = {path: page(title, body) for path, title, body, _ in HOSTILE}
    logins = []
    routes["/untitled"] = untitled(logins)
    with Servers() as s, Tmux() as t:
        web = s.python_http(routes)
        start(t, root, web.url(HOSTILE[0][0]))
        for i, (path, _, body, _) in enumerate(HOSTILE):
            if i:
                go(t, web.url(path), body, "open " + path)
            else:
                step(t, "first page", [], body)
            step(t, "bookmark " + path, ["a"], "ブックマークに追加しました")
        # The last page's title already reads "Next one": wait for its link.
        screen = step(t, "show bookmarks", ["v"], "#%d>%s" % (len(HOSTILE) - 1, HOSTILE[-1][3]))
        for i, (_, _, _, shown) in enumerate(HOSTILE):
            check("#%d>%s" % (i, shown) in screen,
                  "bookmark %d reads %r as its own link:\n%s" % (i, shown, screen))
        check("passwd" not in screen.split("Click me")[-1],
              "no planted link after the title:\n" + screen)
        step(t, "follow the last bookmark", ["2", "Enter", "Enter"], "NEXT PAGE")
        path = os.path.join(root, "data", "tabiro", "BOOKMARK.HTM")

        # An untitled page is listed by its URL as it is shown: the
        # password is nowhere in the page's text, while the link keeps it
        # and still logs in.
        secret = "http://user:secret@127.0.0.1:%d/untitled" % web.port
        go(t, secret, "UNTITLED PAGE", "open the untitled page")
        step(t, "bookmark the untitled page", ["a"], "ブックマークに追加しました")
        shown = "http://… @127.0.0.1:%d/untitled" % web.port
        screen = step(t, "show bookmarks again", ["v"], "#3>" + shown)
        check("secret" not in screen, "no password on the bookmark page:\n" + screen)
        with open(path, "rb") as f:
            line = f.read().split(b"\r\n")[-2]
        check(line == ('<A HREF="%s">http://\x81\x63@127.0.0.1:%d/untitled</A><BR>' % (secret, web.port)).encode("latin-1"),
              "the link whole, its text without the password: %r" % line)
        step(t, "follow the untitled bookmark", ["3", "Enter", "Enter"], "UNTITLED PAGE")
        check(logins == [LOGIN, LOGIN], "both visits logged in: %r" % logins)
        check(oct(os.stat(path).st_mode & 0o777) == "0o600", "bookmark file is 0600")
        check(oct(os.stat(os.path.dirname(path)).st_mode & 0o777) == "0o700",
              "bookmark folder is 0700")
        step(t, "quit", ["q"], "EXIT=")


SAVED = "<html><head><title>Save me</title></head><body><p>SAVE ME</p></body></html>"


def save_as(t, name, then, what):
    """SaveSrc with the default format, the name typed over the default."""
    step(t, what + ": format", ["s"], "ファイル形式>")
    step(t, what + ": name", ["Enter"], "ファイル名>page.html")
    t.send("C-x")  # clears the prompt
    t.send_literal(name)
    return step(t, what, ["Enter"], then)


def copying_into(path):
    """True while a tbcmd copies into path."""
    for pid in os.listdir("/proc"):
        if not pid.isdigit():
            continue
        try:
            with open("/proc/%s/cmdline" % pid, "rb") as f:
                words = f.read().split(b"\0")
        except OSError:
            continue
        if words and words[0].endswith(b"tbcmd") and any(path.encode() in w for w in words):
            return True
    return False


def saving(root):
    home = os.path.join(root, "home")
    os.makedirs(home)
    with Servers() as s, Tmux() as t:
        def answer(handler):
            data = SAVED.encode()
            handler.send_response(200)
            handler.send_header("Content-Type", "text/html")
            handler.end_headers()
            handler.wfile.write(data)
        web = s.python_http({"/page.html": answer})
        start(t, root, web.url("/page.html"))
        step(t, "page to save", [], "SAVE ME")

        missing = os.path.join(root, "no", "such", "page.html")
        save_as(t, missing, "保存できませんでした: ファイルまたはディレクトリがありません",
                "missing directory")
        step(t, "back from the failure", ["Enter"], "SAVE ME")
        check(not os.path.exists(os.path.join(root, "no")), "nothing made for a missing directory")

        old = os.path.join(root, "old.html")
        with open(old, "w") as f:
            f.write("OLD")
        save_as(t, old, "上書きしますか? (Y/N)>", "over a file")
        step(t, "keep the old file", ["n", "Enter"], "SAVE ME")
        check(open(old).read() == "OLD", "answering n keeps the file")
        save_as(t, old, "上書きしますか? (Y/N)>", "over a file again")
        step(t, "replace it", ["y", "Enter"], "SAVE ME")
        check(open(old).read() == SAVED, "answering y replaces the file")

        save_as(t, "~/from-home.html", "SAVE ME", "with ~/")
        check(os.path.exists(os.path.join(home, "from-home.html")), "~/ is the home directory")

        long_name = os.path.join(root, "L" * 150 + ".html")
        save_as(t, long_name, "SAVE ME", "150-byte name")
        check(os.path.exists(long_name), "a 150-byte name is saved whole")

        # A copy that cannot end (its destination a FIFO nobody reads),
        # ended by CTRL+C: told, and not taken for a save.
        fifo = os.path.join(root, "fifo")
        os.mkfifo(fifo)
        save_as(t, fifo, "上書きしますか? (Y/N)>", "into a FIFO")
        t.send("y")
        t.send("Enter")
        # CTRL+C once the copy is running, so that it reaches the copy.
        deadline = time.time() + 15
        while not copying_into(fifo) and time.time() < deadline:
            time.sleep(0.05)
        check(copying_into(fifo), "the copy into the FIFO runs")
        step(t, "CTRL+C ends the copy", ["C-c"], "保存できませんでした: 中断されました")
        step(t, "the browser goes on", ["Enter"], "SAVE ME")
        step(t, "quit", ["q"], "EXIT=0")


def fetch_errors(root):
    with Servers() as s, Tmux() as t:
        cert = s.self_signed()
        www = s.path("www")
        os.makedirs(www)
        with open(os.path.join(www, "index.html"), "w") as f:
            f.write("<p>TLS PAGE</p>")
        refused = "http://127.0.0.1:%d/" % free_port()
        start(t, root, refused)
        screen = step(t, "refused", [], "接続を拒否されました。")
        check(refused in screen, "the URL is on the page:\n" + screen)
        lines = [l for l in screen.split("\n") if l.strip()]
        at = [i for i, l in enumerate(lines) if refused in l]
        check(bool(at) and at[0] + 1 < len(lines) and lines[at[0] + 1].strip() != "",
              "netgrab's reason follows the URL:\n" + screen)
        if cert:
            tls = s.nginx(www, ssl_cert=cert[0], ssl_key=cert[1])
            go(t, tls.url("/index.html", scheme="https"), "今回だけ信用", "self-signed TLS")
            step(t, "refuse the certificate", ["Enter"],
                 "TLS の接続または証明書の確認に失敗しました。")
            screen = t.capture()
            check("certificate" in screen or "証明書" in screen.split("\n", 3)[-1],
                  "the TLS reason line:\n" + screen)
        step(t, "quit", ["q"], "EXIT=0")


# The viewer writes its first argument as it got it.
VIEWER_TYPE = """
[mediatype application/x-tabiro-test]
301 'TEST DATA'
310 'ARGUMENT VIEWER'
312 'printf %%s %U > {marker}'
"""


def viewer_url(root):
    marker = os.path.join(root, "viewer.seen")
    progdir = os.path.join(root, "prog")
    os.makedirs(progdir)
    for name in ("tabiro", "MYHOME.HTM", "TBHELP.TXT", "BOOKMARK.HTM"):
        shutil.copy2(os.path.join(BIN, name), progdir)
    with open(os.path.join(BIN, "TABIRO.DEF"), "rb") as f:
        definition = f.read()
    definition += VIEWER_TYPE.format(marker=marker).replace("\n", "\r\n").encode("ascii")
    with open(os.path.join(progdir, "TABIRO.DEF"), "wb") as f:
        f.write(definition)

    def thing(handler):
        handler.send_response(200)
        handler.send_header("Content-Type", "application/x-tabiro-test")
        handler.end_headers()
        handler.wfile.write(b"\x00thing")
    with Servers() as s, Tmux() as t:
        web = s.python_http({"/thing.tbt": thing})
        url = web.url("/thing.tbt") + "?a=1&b=2;c=$(touch%20x)'q'=()"
        t.start("sh -c 'trap : INT; %s \"$0\"; echo EXIT=$?; exec sleep 60' %s"
                % (os.path.join(progdir, "tabiro"), shellquote(url)), environment(root))
        step(t, "the menu", [], "ARGUMENT VIEWER")
        t.send("1")
        deadline = time.time() + 10
        while not os.path.exists(marker) and time.time() < deadline:
            time.sleep(0.05)
        time.sleep(0.2)
        try:
            with open(marker, "rb") as f:
                got = f.read().decode("latin-1")
            check(got == url, "the viewer got %r, not %r" % (got, url))
        except OSError:
            check(False, "the viewer wrote nothing:\n" + t.capture())
        check(not os.path.exists(os.path.join(root, "x")), "nothing of the URL ran")
        step(t, "quit", ["q"], "EXIT=0")


def cache_after_404(root):
    os.makedirs(root)
    state = {"made": False, "late": 0}
    deffile = os.path.join(root, "CACHE.DEF")
    with open(os.path.join(BIN, "TABIRO.DEF"), encoding="cp932", newline="") as f:
        text = f.read()
    text = text.replace(";312 'tbcache'", "312 'tbcache'", 1)
    text = text.replace(";313 ''", "313 '-d %s'" % os.path.join(root, "cache"), 1)
    with open(deffile, "w", encoding="cp932", newline="") as f:
        f.write(text)

    def late(handler):
        state["late"] += 1
        made = state["made"]
        data = (b"<html><body><p>CREATED PAGE</p></body></html>" if made
                else b"<html><body><p>NOT YET 404</p></body></html>")
        handler.send_response(200 if made else 404)
        handler.send_header("Content-Type", "text/html")
        handler.send_header("Content-Length", str(len(data)))
        handler.end_headers()
        handler.wfile.write(data)
    with Servers() as s, Tmux() as t:
        web = s.python_http({"/late.htm": late, "/other.htm": page("Other", "OTHER PAGE")})
        runtime = os.path.join(root, "run")
        os.mkdir(runtime, 0o700)
        env = environment(root)
        env["XDG_RUNTIME_DIR"] = runtime
        t.start("sh -c 'trap : INT; %s /C%s %s; echo EXIT=$?; exec sleep 60'"
                % (os.path.join(BIN, "tabiro"), deffile, web.url("/late.htm")), env)
        step(t, "the 404 page", [], "NOT YET 404")
        state["made"] = True
        go(t, web.url("/other.htm"), "OTHER PAGE", "another page")
        go(t, web.url("/late.htm"), "CREATED PAGE", "the page once made")
        check(state["late"] == 2, "the 404 was not served from the cache (%d fetches)" % state["late"])
        go(t, web.url("/other.htm"), "OTHER PAGE", "another page again")
        go(t, web.url("/late.htm"), "CREATED PAGE", "the made page from the cache")
        check(state["late"] == 2, "a 200 is served from the cache (%d fetches)" % state["late"])
        step(t, "quit", ["q"], "EXIT=0")


def many_headers(root):
    def many(handler):
        data = b"<html><body><p>MANY HEADERS</p><p><a href='x'>a link</a></p></body></html>"
        handler.send_response(200)
        for i in range(40):
            handler.send_header("X-Filler-%02d" % i, "v" * 20)
        handler.send_header("Content-Type", "text/html")
        handler.send_header("Content-Length", str(len(data)))
        handler.end_headers()
        handler.wfile.write(data)
    with Servers() as s, Tmux() as t:
        web = s.python_http({"/many": many})
        start(t, root, web.url("/many"))
        screen = step(t, "the page behind 40 headers", [], "MANY HEADERS")
        check("#0>a link" in screen, "shown as HTML, its link marked:\n" + screen)
        step(t, "quit", ["q"], "EXIT=0")


def main():
    root = tempfile.mkdtemp(prefix="tabiro-honest-e2e-")
    try:
        bookmarks(os.path.join(root, "bookmarks"))
        saving(os.path.join(root, "saving"))
        fetch_errors(os.path.join(root, "errors"))
        viewer_url(os.path.join(root, "viewer"))
        cache_after_404(os.path.join(root, "cache"))
        many_headers(os.path.join(root, "many"))
    finally:
        shutil.rmtree(root, ignore_errors=True)
    finish("honest end to end")


main()

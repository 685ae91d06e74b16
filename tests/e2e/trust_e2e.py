"""Who gets what, in the real browser in tmux against logging servers of
the test's own on 127.0.0.1: a login asked for after a redirect to another
host goes to the host that asked (named on the prompt) and never to the one
that redirected; the Referer follows the policy browsers keep by default
(never the login or the fragment, the origin only to another origin,
nothing from https to http, judged again at each redirect); the cookie jar
of the shipped definition file works under a data folder with a blank or
a tab in its name, and a jar netgrab cannot use (a planted layout) leaves
every page loading, with one note."""
import base64
import http.server
import os
import shutil
import ssl
import subprocess
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from servers import Servers  # noqa: E402
from tmuxlib import Tmux  # noqa: E402
from checks import check, failures, step  # noqa: E402

BIN = os.path.abspath(os.environ.get("TABIRO_BIN_DIR", "build/bin"))

USER_PROMPT = "\u306e\u30e6\u30fc\u30b6\u30fc\u540d>"  # "のユーザー名>"
PASSWORD_PROMPT = "\u30d1\u30b9\u30ef\u30fc\u30c9>"
TRUST_QUESTION = "\u4eca\u56de\u3060\u3051\u4fe1\u7528"


class Log:
    """What one server was sent: (path with query, header value or None)."""

    def __init__(self, header):
        self.header = header
        self.rows = []
        self.lock = threading.Lock()

    def add(self, handler):
        with self.lock:
            self.rows.append((handler.path, handler.headers.get(self.header)))

    def since(self, mark):
        with self.lock:
            return self.rows[mark:]

    def mark(self):
        with self.lock:
            return len(self.rows)


def send(h, status, body, headers=()):
    data = body.encode()
    h.send_response(status)
    h.send_header("Content-Type", "text/html")
    for k, v in headers:
        h.send_header(k, v)
    h.send_header("Content-Length", str(len(data)))
    h.end_headers()
    h.wfile.write(data)


def page(log, body):
    def route(h):
        log.add(h)
        send(h, 200, "<html><body>%s</body></html>" % body)
    return route


def redirect(log, to):
    def route(h):
        log.add(h)
        send(h, 302, "", [("Location", to())])
    return route


def basic(user_password):
    return "Basic " + base64.b64encode(user_password.encode()).decode()


def vault(log, realm, text):
    """401 with realm until taro:pw comes."""
    def route(h):
        log.add(h)
        if h.headers.get("Authorization") == basic("taro:pw"):
            send(h, 200, "<p>%s</p>" % text)
        else:
            send(h, 401, "<p>PLEASE LOG IN</p>",
                 [("WWW-Authenticate", 'Basic realm="%s"' % realm)])
    return route


def https_server(cert, key, routes):
    class Handler(http.server.BaseHTTPRequestHandler):
        def do_GET(self):
            routes[self.path.split("?")[0]](self)

        def log_message(self, *args):
            pass

    httpd = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(cert, key)
    httpd.socket = context.wrap_socket(httpd.socket, server_side=True)
    httpd.daemon_threads = True
    threading.Thread(target=httpd.serve_forever, daemon=True).start()
    return httpd


def start(t, root, url):
    work = os.path.join(root, "tmp")
    os.makedirs(work, exist_ok=True)
    t.start("%s '%s'; exec sleep 60" % (os.path.join(BIN, "tabiro"), url),
            {"PATH": BIN + ":/usr/bin:/bin", "TMP": work, "HOME": root,
             "XDG_DATA_HOME": os.path.join(root, "data")})


def go(t, url, text, what):
    step(t, what + ": URL prompt", ["g"], "URL>")
    t.send("C-x")
    t.send_literal(url)
    return step(t, what, ["Enter"], text)


def follow(t, number, shown, text, what):
    """Link number, then RETURN on the confirmation that names it."""
    t.wait_idle()
    t.send_literal(str(number))
    step(t, what + ": confirmation", ["Enter"], shown)
    return step(t, what, ["Enter"], text)


# -- a login after a redirect to another host --------------------------------

def logins(root):
    """A (127.0.0.1) sends B (localhost, another port) the user; B asks.
    Each row: the URL, the prompt expected (None: none), what is typed
    (None: ESC), the page, then what A and B were sent: (path, Authorization)."""
    here, there = Log("Authorization"), Log("Authorization")
    with Servers() as s, Tmux() as t:
        b = s.python_http({"/vault": vault(there, "Bank of B", "VAULT OPEN"),
                           "/next": redirect(there, lambda: "/vault")})
        b_url = "http://localhost:%d" % b.port
        a = s.python_http({"/go": redirect(here, lambda: b_url + "/vault"),
                           "/twice": redirect(here, lambda: b_url + "/next"),
                           "/own": vault(here, "Club A", "CLUB A"),
                           "/home": page(here, "<p>HOME A</p>")})
        ok = basic("taro:pw")
        b_asks = "localhost:%d\u300cBank of B\u300d%s" % (b.port, USER_PROMPT)
        rows = [
            ("cross-host redirect: B asks, B alone gets the login", a.url("/go"), b_asks,
             "pw", "VAULT OPEN", [("/go", None)], [("/vault", None), ("/vault", ok)]),
            ("the kept login goes to B again, never to A", a.url("/go?again"), None, "",
             "VAULT OPEN", [("/go?again", None)], [("/vault", None), ("/vault", ok)]),
            ("two redirects: still only B", a.url("/twice"), None, "", "VAULT OPEN",
             [("/twice", None)], [("/next", None), ("/vault", None), ("/vault", ok)]),
            ("A's own 401 names A; ESC shows its page", a.url("/own"),
             "127.0.0.1:%d\u300cClub A\u300d%s" % (a.port, USER_PROMPT), None, "PLEASE LOG IN",
             [("/own", None)], []),
        ]
        start(t, root, a.url("/home"))
        step(t, "home page", [], "HOME A")
        for what, url, prompt, password, text, want_a, want_b in rows:
            ma, mb = here.mark(), there.mark()
            if prompt:
                screen = go(t, url, prompt, what + ": the prompt names the host")
                if password is None:
                    t.send("Escape")
                else:
                    t.send_literal("taro")
                    step(t, what + ": password", ["Enter"], PASSWORD_PROMPT)
                    t.send_literal(password)
                    t.send("Enter")
                step(t, what, [], text)
            else:
                screen = go(t, url, text, what)
                check(USER_PROMPT not in screen, what + ": asked nothing:\n" + screen)
            t.wait_idle()
            check(here.since(ma) == want_a, "%s: A got %r" % (what, here.since(ma)))
            check(there.since(mb) == want_b, "%s: B got %r" % (what, there.since(mb)))
        t.send("q")


# -- the Referer ---------------------------------------------------------------

def referers(root):
    """Links followed from pages on three servers; each row: the page the
    link is on, its number and the text it leads to, then the (server log,
    path, Referer) rows the link's requests left."""
    plain, other, tls_log = Log("Referer"), Log("Referer"), Log("Referer")
    with Servers() as s, Tmux() as t:
        cert = s.self_signed()
        if cert is None:
            check(False, "openssl is missing")
            return
        o = s.python_http({"/cross": page(other, "<p>CROSS PAGE</p>"),
                           "/landed": page(other, "<p>LANDED PAGE</p>")})
        links = ('<a href="/next">same</a> <a href="%s">cross</a> <a href="/hop">hop</a>'
                 % o.url("/cross"))
        a = s.python_http({"/secret": page(plain, "<p>SECRET PAGE</p>" + links),
                           "/next": page(plain, "<p>NEXT PAGE</p>"),
                           "/hop": redirect(plain, lambda: o.url("/landed")),
                           "/from-https": page(plain, "<p>PLAIN PAGE</p>")})
        routes = {}
        tls = https_server(cert[0], cert[1], routes)
        tls_base = "https://127.0.0.1:%d" % tls.server_address[1]
        routes.update({
            "/page": page(tls_log, '<p>TLS PAGE</p><a href="%s">down</a> <a href="/same">same</a>'
                          % a.url("/from-https")),
            "/same": page(tls_log, "<p>TLS SAME</p>")})
        try:
            secret = "http://user:secret@127.0.0.1:%d/secret?token=abc" % a.port
            start(t, root, secret + "#part")
            step(t, "the page with a password in its URL", [], "SECRET PAGE")
            whole = a.url("/secret?token=abc")
            origin = "http://127.0.0.1:%d/" % a.port
            rows = [
                ("same origin: the URL without the login", 0, "/next", "NEXT PAGE",
                 [(plain, "/next", whole)]),
                ("another origin: its origin only", 1, "/cross", "CROSS PAGE",
                 [(other, "/cross", origin)]),
                ("a redirect to another origin: judged again", 2, "/hop", "LANDED PAGE",
                 [(plain, "/hop", whole), (other, "/landed", origin)]),
            ]
            for what, number, shown, text, want in rows:
                marks = {id(plain): plain.mark(), id(other): other.mark()}
                follow(t, number, shown, text, what)
                step(t, what + ": back", ["Left"], "SECRET PAGE")
                got = [(log, p, r) for log in (plain, other) for p, r in log.since(marks[id(log)])]
                check([(p, r) for _, p, r in got] == [(p, r) for _, p, r in want] and
                      [l for l, _, _ in got] == [l for l, _, _ in want],
                      "%s: %r" % (what, [(p, r) for _, p, r in got]))
            go(t, tls_base + "/page", TRUST_QUESTION, "the https page")
            step(t, "trusted for the run", ["y"], "TLS PAGE")
            tls_rows = [
                ("https to https, same origin: the URL", 1, "/same", "TLS SAME",
                 tls_log, "/same", tls_base + "/page"),
                ("https to http: no Referer", 0, "/from-https", "PLAIN PAGE",
                 plain, "/from-https", None),
            ]
            for what, number, shown, text, log, path, referer in tls_rows:
                mark = log.mark()
                follow(t, number, shown, text, what)
                check(log.since(mark) == [(path, referer)], "%s: %r" % (what, log.since(mark)))
                step(t, what + ": back", ["Left"], "TLS PAGE")
            t.send("q")
        finally:
            tls.shutdown()


# -- the data folder and the cookie jar ------------------------------------

COOKIE_NOTE = "[\u30af\u30c3\u30ad\u30fc\u3092\u4fdd\u5b58\u3057\u307e\u305b\u3093"


def make_unwritable(folder):
    """Makes folder refuse new files, even to root (immutable); False when
    this machine cannot."""
    os.chmod(folder, 0o500)
    if os.geteuid() == 0:
        subprocess.run(["chattr", "+i", folder], capture_output=True)
    probe = os.path.join(folder, "probe")
    try:
        open(probe, "w").close()
    except OSError:
        return True
    os.unlink(probe)
    return False


def undo_unwritable(folder):
    if os.geteuid() == 0:
        subprocess.run(["chattr", "-i", folder], capture_output=True)
    os.chmod(folder, 0o700)


def planted(kind):
    """Lays out data/tabiro as kind says under the data folder given."""
    def lay(data):
        folder = os.path.join(data, "tabiro")
        os.makedirs(data, exist_ok=True)
        if kind == "file":
            with open(folder, "w") as f:
                f.write("not a folder\n")
            return True
        os.mkdir(folder, 0o755 if kind == "mode" else 0o700)
        os.chmod(folder, 0o755 if kind == "mode" else 0o700)
        jar = os.path.join(folder, "cookies.txt")
        if kind == "dir":
            os.mkdir(jar)
        elif kind == "fifo":
            os.mkfifo(jar)
        elif kind == "unwritable":
            return make_unwritable(folder)
        return True
    return lay


def cookie_jars(root):
    """Each row: the data folder's name, how it is laid out beforehand, and
    whether the jar is used (cookies kept on disk, no note). Two pages in a
    row: both load, the note (when one is due) stands under the first only."""
    log = Log("Cookie")

    def first(h):
        log.add(h)
        send(h, 200, "<p>PAGE ONE</p>", [("Set-Cookie", "keep=k1; Max-Age=3600; Path=/")])

    rows = [
        ("a blank in XDG_DATA_HOME", "my data", None, True),
        ("a tab in XDG_DATA_HOME", "tab\there", None, True),
        ("the data folder is a file", "data", planted("file"), False),
        ("the data folder is open to others", "data", planted("mode"), False),
        ("cookies.txt is a directory", "data", planted("dir"), False),
        ("cookies.txt is a FIFO", "data", planted("fifo"), False),
        ("the data folder takes no new file", "data", planted("unwritable"), False),
    ]
    with Servers() as s:
        web = s.python_http({"/one": first, "/two": page(log, "<p>PAGE TWO</p>")})
        for what, name, lay, kept in rows:
            base = os.path.join(root, what.replace(" ", "_"))
            data = os.path.join(base, name)
            os.makedirs(base)
            if lay and not lay(data):
                print("skipped (this machine cannot make a folder unwritable):", what)
                undo_unwritable(os.path.join(data, "tabiro"))
                continue
            mark = log.mark()
            try:
                with Tmux() as t:
                    work = os.path.join(base, "tmp")
                    os.makedirs(work)
                    t.start("%s '%s'; exec sleep 60" % (os.path.join(BIN, "tabiro"), web.url("/one")),
                            {"PATH": BIN + ":/usr/bin:/bin", "TMP": work, "HOME": base,
                             "XDG_DATA_HOME": data})
                    screen = step(t, what + ": the first page", [], "PAGE ONE")
                    if not kept:
                        screen = step(t, what + ": the note", [], COOKIE_NOTE)
                    t.wait_idle()
                    screen = t.capture()
                    check((COOKIE_NOTE in screen) != kept,
                          "%s: a note %s:\n%s" % (what, "never" if kept else "once", screen))
                    screen = go(t, web.url("/two"), "PAGE TWO", what + ": the second page")
                    t.wait_idle()
                    screen = t.capture()
                    check(COOKIE_NOTE not in screen, "%s: no second note:\n%s" % (what, screen))
                    t.send("q")
                    check(log.since(mark) == [("/one", None), ("/two", "keep=k1" if kept else None)],
                          "%s: cookies sent %r" % (what, log.since(mark)))
                jar = os.path.join(data, "tabiro", "cookies.txt")
                if kept:
                    for _ in range(100):
                        if os.path.exists(jar):
                            break
                        time.sleep(0.05)
                    check(os.path.isfile(jar) and "\tkeep\tk1" in open(jar).read(),
                          "%s: the cookie kept in %s" % (what, jar))
            finally:
                if lay:
                    folder = os.path.join(data, "tabiro")
                    if os.path.isdir(folder):
                        undo_unwritable(folder)


def main():
    root = tempfile.mkdtemp(prefix="tabiro-trust-e2e-")
    try:
        for group in (logins, referers, cookie_jars):
            shutil.rmtree(root, ignore_errors=True)
            os.makedirs(root)
            group(root)
    finally:
        shutil.rmtree(root, ignore_errors=True)
    if failures:
        print("%d failure(s)" % len(failures))
        sys.exit(1)
    print("trust e2e: all checks passed")


if __name__ == "__main__":
    main()

"""The fetch program that stays between pages, in the real browser in tmux
against servers of the test's own on 127.0.0.1: two pages and a form POST
from one https host go over one connection with one TLS handshake (the
server counts them), the cookie of the first page going with the POST;
during a slow fetch its progress line shows, and CTRL+C ends that netgrab,
the next page coming from a fresh one that stays in turn; a netgrab killed
between pages is replaced by the next page; and none is left once the
browser quits, or is killed between pages or during a fetch."""
import os
import shutil
import signal
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from servers import Servers  # noqa: E402
from tmuxlib import Tmux, ended, resident_fetchers, waits_for_an_order  # noqa: E402
from checks import check, step, finish  # noqa: E402

BIN = os.path.abspath(os.environ.get("TABIRO_BIN_DIR", "build/bin"))

TRUST_QUESTION = "\u4eca\u56de\u3060\u3051\u4fe1\u7528"  # "今回だけ信用"
STOPPED = "\u53d6\u5f97\u3092\u4e2d\u6b62\u3057\u307e\u3057\u305f"  # "取得を中止しました"
FORM_NUMBER = "\u30d5\u30a9\u30fc\u30e0\u756a\u53f7>"  # "フォーム番号>"


def send(h, body, headers=()):
    data = ("<html><body>%s</body></html>" % body).encode()
    h.send_response(200)
    h.send_header("Content-Type", "text/html")
    for k, v in headers:
        h.send_header(k, v)
    h.send_header("Content-Length", str(len(data)))
    h.end_headers()
    h.wfile.write(data)


def start(t, root, url):
    work = os.path.join(root, "tmp")
    os.makedirs(work, exist_ok=True)
    t.start("%s '%s'; echo EXIT=$?; exec sleep 60" % (os.path.join(BIN, "tabiro"), url),
            {"PATH": BIN + ":/usr/bin:/bin", "TMP": work, "HOME": root,
             "XDG_DATA_HOME": os.path.join(root, "data")})


def go(t, url, text, what):
    t.wait_idle()
    step(t, what + ": URL prompt", ["g"], "URL>")
    t.send("C-x")
    t.send_literal(url)
    return step(t, what, ["Enter"], text)


def gone(pid, timeout=5.0, reaped=True):
    """True once pid has ended, and when reaped says so, been reaped (by
    the browser, or by init once the browser is gone)."""
    deadline = time.time() + timeout
    while time.time() < deadline:
        if not os.path.exists("/proc/%d" % pid) or (not reaped and ended(pid)):
            return True
        time.sleep(0.05)
    return False


def staying_fetcher(t, what):
    """The one netgrab the idle browser keeps, waiting for an order; None
    (and a failed check) when there is not exactly one."""
    t.wait_idle()
    browser = t.pid()
    fetchers = resident_fetchers(browser) if browser else []
    idle = [pid for pid in fetchers if waits_for_an_order(pid)]
    if not check(len(fetchers) == 1 and idle == fetchers,
                 "%s: one netgrab stays, waiting: %r (waiting %r)" % (what, fetchers, idle)):
        return None
    return fetchers[0]


def one_connection_for_two_pages_and_a_post(root):
    posts = []
    routes = {
        "/a": lambda h: send(h, "<p>PAGE A</p>", [("Set-Cookie", "sid=s1; Path=/")]),
        "/b": lambda h: send(h, "<p>PAGE B</p><form action=/post method=post>"
                               "Word: <input name=w></form>"),
    }

    def post(h):
        body = h.rfile.read(int(h.headers.get("Content-Length") or 0))
        posts.append((h.command, body, h.headers.get("Cookie")))
        send(h, "<p>POSTED</p>")
    routes["/post"] = post

    with Servers() as s, Tmux() as t:
        cert = s.self_signed()
        if not check(cert is not None, "openssl makes the test certificate"):
            return
        web = s.counting_https(routes, *cert)
        start(t, root, web.url("/a", scheme="https"))
        step(t, "the certificate question", [], TRUST_QUESTION)
        step(t, "trusted for the run", ["y"], "PAGE A")
        fetcher = staying_fetcher(t, "after the first page")
        before = web.counts()
        go(t, web.url("/b", scheme="https"), "PAGE B", "the second page")
        step(t, "the form number", ["i"], FORM_NUMBER)
        t.send_literal("0")
        step(t, "the field", ["Enter"], "{0}>")
        t.send_literal("hello")
        step(t, "the POST answer", ["Enter"], "POSTED")
        after = web.counts()
        check(after["connections"] == before["connections"] and
              after["handshakes"] == before["handshakes"],
              "no new connection or handshake after the first page: %r then %r" % (before, after))
        check(posts == [("POST", b"w=hello", "sid=s1")],
              "the POST went with its body and the first page's cookie: %r" % posts)
        check(fetcher is not None and staying_fetcher(t, "after the POST") == fetcher,
              "the same netgrab served the three pages")
        step(t, "quit", ["q"], "EXIT=0")
        check(fetcher is None or gone(fetcher), "no netgrab is left after the browser quits")


def stopped_killed_and_ended(root):
    arrived, release = threading.Event(), threading.Event()

    def slow(h):
        h.send_response(200)
        h.send_header("Content-Type", "text/html")
        h.end_headers()
        h.wfile.write(b"<p>")
        arrived.set()
        while not release.is_set():
            h.wfile.write(b"x" * 64)
            h.wfile.flush()
            time.sleep(0.1)

    def page(text):
        return lambda h: send(h, "<p>%s</p>" % text)

    with Servers() as s:
        web = s.python_http({"/p": page("PAGE P"), "/q": page("PAGE Q"), "/slow": slow})
        try:
            with Tmux() as t:
                start(t, root, web.url("/p"))
                step(t, "the first page", [], "PAGE P")
                first = staying_fetcher(t, "after the first page")
                # CTRL+C during a slow fetch: that netgrab ends; the next
                # page comes from a new one, which stays.
                t.wait_idle()
                step(t, "URL prompt", ["g"], "URL>")
                t.send("C-x")
                t.send_literal(web.url("/slow"))
                t.send("Enter")
                check(arrived.wait(15), "the slow page was asked for")
                # The netgrab that stays draws its progress line on the terminal.
                step(t, "the progress line", [], "B/s")
                step(t, "CTRL+C during the fetch", ["C-c"], STOPPED)
                check(first is not None and gone(first), "the stopped netgrab has ended")
                go(t, web.url("/q"), "PAGE Q", "a page after CTRL+C")
                second = staying_fetcher(t, "after CTRL+C")
                check(second is not None and second != first, "a fresh netgrab stays")
                # Killed between pages: the next page starts another.
                if second:
                    os.kill(second, signal.SIGKILL)
                    check(gone(second, reaped=False), "the killed netgrab has ended")
                go(t, web.url("/p"), "PAGE P", "a page after the kill")
                third = staying_fetcher(t, "after the kill")
                check(third is not None and third not in (first, second), "another netgrab stays")
                # The browser killed between pages takes its netgrab along.
                browser = t.pid()
                os.kill(browser, signal.SIGKILL)
                check(third is None or gone(third), "no netgrab is left after the browser is killed")

            arrived.clear()
            with Tmux() as t:
                start(t, root, web.url("/p"))
                step(t, "the first page", [], "PAGE P")
                fetcher = staying_fetcher(t, "before the slow page")
                t.wait_idle()
                step(t, "URL prompt", ["g"], "URL>")
                t.send("C-x")
                t.send_literal(web.url("/slow"))
                t.send("Enter")
                check(arrived.wait(15), "the slow page was asked for")
                os.kill(t.pid(), signal.SIGKILL)
                check(fetcher is None or gone(fetcher),
                      "no netgrab is left after the browser is killed during a fetch")
        finally:
            release.set()


def main():
    root = tempfile.mkdtemp(prefix="tabiro-resident-e2e-")
    try:
        for group in (one_connection_for_two_pages_and_a_post, stopped_killed_and_ended):
            shutil.rmtree(root, ignore_errors=True)
            os.makedirs(root)
            group(root)
    finally:
        shutil.rmtree(root, ignore_errors=True)
    finish("resident fetch e2e")


if __name__ == "__main__":
    main()

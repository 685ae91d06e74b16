"""Long links and many links, end to end: the real browser in tmux against
a logging server of our own on 127.0.0.1. A link whose URL is 2 KB, one of
7 KB and link number 40,000 of a page of 40,001 links are followed by
number: each reaches the server whole (the old URL line held 1 KB, the
entry stopped past 32,767); a link longer than a URL line says so instead
of "wrong number". The URL prompt keeps a 2 KB URL whole."""
import os
import shutil
import sys
import tempfile
import threading

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from servers import Servers  # noqa: E402
from tmuxlib import Tmux  # noqa: E402
from checks import check, step, finish  # noqa: E402

BIN = os.path.abspath(os.environ.get("TABIRO_BIN_DIR", "build/bin"))
URL_LINE = 8192  # the browser's URL line (platform/limits.h)

seen = []
lock = threading.Lock()

QUERY_2K = "q=" + "a" * 2000
QUERY_7K = "q=" + "b" * 7000
QUERY_TOO_LONG = "q=" + "c" * URL_LINE
LINKS = 40001


def answer(h, text):
    data = text.encode("utf-8")
    h.send_response(200)
    h.send_header("Content-Type", "text/html; charset=utf-8")
    h.send_header("Content-Length", str(len(data)))
    h.end_headers()
    h.wfile.write(data)


def logged(text):
    def route(h):
        with lock:
            seen.append(h.path)
        answer(h, text)
    return route


def paths():
    with lock:
        return list(seen)


def long_page():
    return ("<html><body><p>LONG LINKS</p>"
            "<a href=\"/long?%s\">two</a> <a href=\"/long?%s\">seven</a> "
            "<a href=\"/long?%s\">too long</a></body></html>" % (QUERY_2K, QUERY_7K, QUERY_TOO_LONG))


def many_page():
    return ("<html><body><p>MANY LINKS</p>%s</body></html>"
            % "".join("<a href=\"/n%d\">%d</a>\n" % (i, i) for i in range(LINKS)))


def follow(t, number, what):
    step(t, "%s: the number typed" % what, list(str(number)), str(number))
    screen = step(t, "%s: looked up" % what, ["Enter"], "%d http" % number)
    t.send("Enter")
    return screen


# (link number on the long page, what the server must get)
LONG_CASES = [
    (0, "/long?" + QUERY_2K),
    (1, "/long?" + QUERY_7K),
]


def main():
    root = tempfile.mkdtemp(prefix="tabiro-long-links-e2e-")
    try:
        with Servers() as s, Tmux() as t:
            web = s.python_http({"/long.html": logged(long_page()), "/many.html": logged(many_page()),
                                 "/long": logged("<html><body><p>LONG TARGET</p></body></html>"),
                                 "/n40000": logged("<html><body><p>TARGET 40000</p></body></html>"),
                                 "/n32768": logged("<html><body><p>TARGET 32768</p></body></html>")})
            work = os.path.join(root, "tmp")
            os.makedirs(work)
            env = {"PATH": BIN + ":/usr/bin:/bin", "TMP": work, "HOME": root,
                   "COMSPEC": os.path.join(BIN, "tbcmd")}
            t.start("%s %s; exec sleep 60" % (os.path.join(BIN, "tabiro"), web.url("/long.html")), env)
            step(t, "long page", [], "LONG LINKS")
            for number, want in LONG_CASES:
                before = len(paths())
                follow(t, number, "link %d" % number)
                step(t, "link %d: its page" % number, [], "LONG TARGET")
                check(paths()[before:] == [want],
                      "link %d reached the server whole: %r" % (number, [p[:60] for p in paths()[before:]]))
                step(t, "back", ["Left"], "LONG LINKS")
            step(t, "the link too long", ["2", "Enter"], "\u9577\u3059\u304e\u3066")

            # The URL prompt holds the 2 KB URL whole.
            follow(t, 0, "link 0 again")
            step(t, "the 2 KB page again", [], "LONG TARGET")
            before = len(paths())
            # The prompt's line runs over the screen's rows: its end shows.
            t.send("g")
            t.wait_idle()
            t.send("BSpace")
            t.send("Enter")
            step(t, "the prompt's URL loaded", [], "LONG TARGET")
            check(paths()[before:] == ["/long?" + QUERY_2K[:-1]],
                  "the prompt kept 2 KB: %r" % [(len(p), p[:40]) for p in paths()[before:]])

            t.send("g")
            t.wait_idle()
            t.send("C-x")
            t.send_literal(web.url("/many.html"))
            t.send("Enter")
            step(t, "many links", [], "MANY LINKS", timeout=60)
            for number in (40000, 32768):
                before = len(paths())
                follow(t, number, "link %d" % number)
                step(t, "link %d: its page" % number, [], "TARGET %d" % number)
                check(paths()[before:] == ["/n%d" % number], "link %d followed: %r"
                      % (number, paths()[before:]))
                step(t, "back", ["Left"], "MANY LINKS")
            t.send("q")
    finally:
        shutil.rmtree(root, ignore_errors=True)
    finish("long links e2e")


if __name__ == "__main__":
    main()

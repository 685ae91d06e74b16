"""A refresh in the body, in the real browser in tmux against a server of
our own on 127.0.0.1 that counts its requests.

Pages put <meta http-equiv=refresh> in the body as often as in the head
(generated redirect pages have no head at all): after the text, in a
table cell, alone with a line of text, each is followed. The limits of a
refresh in the head hold there too: one of more than five seconds, one to
the page itself and one from the network to a local file are not
followed, and the page stays.
"""
import os
import shutil
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from servers import Servers  # noqa: E402
from tmuxlib import Tmux  # noqa: E402
from checks import check, finish, step  # noqa: E402

BIN = os.path.abspath(os.environ.get("TABIRO_BIN_DIR", "build/bin"))
LOCAL_REFUSED = "ネットのページからはローカルのファイルを開けません"
# Longer than a refresh of a second or two takes to be followed.
QUIET = 2.0

lock = threading.Lock()
counts = {}


def page(text):
    def route(h):
        with lock:
            counts[h.path] = counts.get(h.path, 0) + 1
        data = text.encode("utf-8")
        h.send_response(200)
        h.send_header("Content-Type", "text/html; charset=utf-8")
        h.send_header("Content-Length", str(len(data)))
        h.end_headers()
        h.wfile.write(data)
    return route


def count(path):
    with lock:
        return counts.get(path, 0)


# (what, path, page, text the page shows, target path and its text or None)
CASES = [
    ("after the text", "/after",
     '<html><body><p>AFTER PAGE</p><meta http-equiv=refresh content="0; url=/t-after"></body></html>',
     "AFTER PAGE", ("/t-after", "TARGET AFTER")),
    ("in a table cell", "/cell",
     "<html><body><table><tr><td>CELL PAGE<meta http-equiv=\"Refresh\" content=\"1;URL='/t-cell'\">"
     "</td></tr></table></body></html>", "CELL PAGE", ("/t-cell", "TARGET CELL")),
    ("a generated redirect page", "/generated",
     'Moved: GENERATED PAGE<meta http-equiv=refresh content="0;url=/t-generated">',
     "GENERATED PAGE", ("/t-generated", "TARGET GENERATED")),
    ("thirty seconds: shown, not followed", "/slow",
     '<html><body><p>SLOW PAGE</p><meta http-equiv=refresh content="30; url=/t-slow"></body></html>',
     "SLOW PAGE", None),
    ("to the page itself", "/self",
     '<html><body><p>SELF PAGE</p><meta http-equiv=refresh content="0; url=/self"></body></html>',
     "SELF PAGE", None),
    ("to a local file", "/local",
     '<html><body><p>LOCAL PAGE</p><meta http-equiv=refresh content="0; url=file:///etc/hostname">'
     "</body></html>", LOCAL_REFUSED, None),
]


def go(t, url):
    step(t, "URL prompt", ["g"], "URL>")
    t.send("C-x")
    t.send_literal(url)
    t.send("Enter")


def main():
    root = tempfile.mkdtemp(prefix="tabiro-refresh-e2e-")
    try:
        routes = {}
        for what, path, text, shown, target in CASES:
            routes[path] = page(text)
            if target:
                routes[target[0]] = page("<html><body><p>%s</p></body></html>" % target[1])
        routes["/start"] = page("<html><body><p>START PAGE</p></body></html>")
        with Servers() as s, Tmux() as t:
            web = s.python_http(routes)
            env = {"PATH": BIN + ":/usr/bin:/bin", "COMSPEC": os.path.join(BIN, "tbcmd"),
                   "TMP": root, "HOME": root}
            t.start("%s %s; exec sleep 60" % (os.path.join(BIN, "tabiro"), web.url("/start")), env)
            step(t, "start page", [], "START PAGE")
            for what, path, text, shown, target in CASES:
                go(t, web.url(path))
                if target:
                    step(t, what + ": followed", [], target[1], timeout=10)
                    check(count(target[0]) == 1, "%s: the target fetched once: %d"
                          % (what, count(target[0])))
                    continue
                screen = step(t, what + ": shown", [], shown)
                time.sleep(QUIET)
                screen = t.capture()
                check(shown in screen, "%s: the page stays:\n%s" % (what, screen))
                check(count(path) == 1, "%s: no refresh followed: %d requests of %s"
                      % (what, count(path), path))
            check(count("/t-slow") == 0, "a refresh of thirty seconds waits for no one")
            t.send("q")
    finally:
        shutil.rmtree(root, ignore_errors=True)
    finish("refresh e2e")


if __name__ == "__main__":
    main()

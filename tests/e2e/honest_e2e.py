"""Honest outcomes where a user meets them, in a real tmux pane against the
tests' own HTTP server: bookmarks of hostile titles stay links of their own
on the bookmark page.

The browser runs from the build with a data directory of the test's own."""
import os
import shutil
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from servers import Servers  # noqa: E402
from tmuxlib import Tmux  # noqa: E402

BIN = os.path.abspath(os.environ.get("TABIRO_BIN_DIR", "build/bin"))

failures = []


def check(ok, what):
    if not ok:
        failures.append(what)
        print("FAIL:", what)
    return ok


def step(t, what, keys, text, timeout=15):
    """Sends the keys, then waits for text on the screen."""
    for k in keys:
        t.send(k)
    try:
        return t.wait_for(text, timeout)
    except AssertionError as e:
        check(False, "%s: %s" % (what, e))
        return t.capture()


def page(title, body):
    def answer(handler):
        data = ("<html><head><title>%s</title></head><body><p>%s</p></body></html>"
                % (title, body)).encode()
        handler.send_response(200)
        handler.send_header("Content-Type", "text/html")
        handler.send_header("Content-Length", str(len(data)))
        handler.end_headers()
        handler.wfile.write(data)
    return answer


def environment(root):
    work = os.path.join(root, "tmp")
    os.makedirs(work, exist_ok=True)
    return {"PATH": BIN + ":/usr/bin:/bin", "COMSPEC": os.path.join(BIN, "tbcmd"),
            "TMP": work, "XDG_DATA_HOME": os.path.join(root, "data"),
            "HOME": os.path.join(root, "home")}


def start(t, root, url, program=None):
    t.start("sh -c '%s %s; echo EXIT=$?; exec sleep 60'"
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


def bookmarks(root):
    routes = {path: page(title, body) for path, title, body, _ in HOSTILE}
    with Servers() as s, Tmux() as t:
        web = s.python_http(routes)
        start(t, root, web.url(HOSTILE[0][0]))
        for i, (path, _, body, _) in enumerate(HOSTILE):
            if i:
                go(t, web.url(path), body, "open " + path)
            else:
                step(t, "first page", [], body)
            step(t, "bookmark " + path, ["a"], "ブックマークに追加しました")
        screen = step(t, "show bookmarks", ["v"], "Next one")
        for i, (_, _, _, shown) in enumerate(HOSTILE):
            check("#%d>%s" % (i, shown) in screen,
                  "bookmark %d reads %r as its own link:\n%s" % (i, shown, screen))
        check("passwd" not in screen.split("Click me")[-1],
              "no planted link after the title:\n" + screen)
        step(t, "follow the last bookmark", ["2", "Enter", "Enter"], "NEXT PAGE")
        path = os.path.join(root, "data", "tabiro", "BOOKMARK.HTM")
        check(oct(os.stat(path).st_mode & 0o777) == "0o600", "bookmark file is 0600")
        check(oct(os.stat(os.path.dirname(path)).st_mode & 0o777) == "0o700",
              "bookmark folder is 0700")
        step(t, "quit", ["q"], "EXIT=")


def main():
    root = tempfile.mkdtemp(prefix="tabiro-honest-e2e-")
    try:
        bookmarks(os.path.join(root, "bookmarks"))
    finally:
        shutil.rmtree(root, ignore_errors=True)
    if failures:
        sys.exit(1)
    print("honest end to end: all checks passed")


main()

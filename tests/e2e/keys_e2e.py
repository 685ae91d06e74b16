"""Keys that do what users expect, in a real tmux pane against a server
on 127.0.0.1 with the shipped TABIRO.DEF: End goes to the bottom; SPACE
moves the screen's rows less one at 25 and at 40 rows; "12" then "g"
opens the URL prompt at once; a mailto: link and CTRL+C on a slow page
leave the page on display with a note and no history entry; LEFT on the
first page says why nothing moved."""
import os
import shutil
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from servers import Servers  # noqa: E402
from tmuxlib import Tmux  # noqa: E402
from checks import check, step, finish  # noqa: E402

BIN = os.path.abspath(os.environ.get("TABIRO_BIN_DIR", "build/bin"))

LINES = "\n".join("line %03d" % i for i in range(1, 201)) + "\n"
LINKS = "".join('<p><a href="/p%d.html">link %d</a></p>' % (i, i) for i in range(13))
INDEX = ("<html><head><title>Keys</title></head><body><p>KEYS PAGE</p>"
         '<p><a href="mailto:someone@example.com">write to us</a></p>'
         '<p><a href="/slow">the slow page</a></p>%s</body></html>' % LINKS)


def rows(t):
    return t.capture().split("\n")


def settle(t, pause=0.3):
    """The screen once it has stopped changing."""
    time.sleep(pause)
    last = t.capture()
    for _ in range(40):
        time.sleep(0.05)
        now = t.capture()
        if now == last:
            return now
        last = now
    return last


def start(t, web, path, root):
    work = os.path.join(root, "tmp")
    os.makedirs(work, exist_ok=True)
    # CTRL+C reaches the whole foreground group: the shell around the
    # browser outlives it, as a user's own shell does.
    t.start("sh -c 'trap : INT; %s %s; echo EXIT=$?; exec sleep 60'"
            % (os.path.join(BIN, "tabiro"), web.url(path)),
            {"PATH": BIN + ":/usr/bin:/bin", "TMP": work, "XDG_DATA_HOME": os.path.join(root, "data")})


def page_moves(web, root, height):
    """The text takes the rows above the bottom line: SPACE moves them less
    one (the last row stays in view at the top), b moves back, End shows
    the last row above the bottom line, which says where the reader is."""
    rows = height - 1
    with Tmux(height=height) as t:
        start(t, web, "/lines.txt", root)
        step(t, "%d rows: the text" % height, [], "line 001")
        t.wait_idle()
        screen = step(t, "%d rows: SPACE" % height, ["Space"], "line %03d" % (2 * rows - 1))
        top = screen.split("\n")[0].strip()
        check(top == "line %03d" % rows, "%d rows: SPACE puts the last row at the top: %r"
              % (height, top))
        screen = step(t, "%d rows: b" % height, ["b"], "行 1-")
        check(screen.split("\n")[0].strip() == "line 001", "%d rows: b goes back:\n%s" % (height, screen))
        screen = step(t, "%d rows: End" % height, ["End"], "(100%)")
        last = screen.rstrip("\n").split("\n")
        check(len(last) == height and last[-2].strip() == "line 200"
              and last[0].strip() == "line %03d" % (201 - rows)
              and last[-1].strip() == "行 %d-200/200 (100%%)" % (201 - rows),
              "%d rows: End shows the end on the last row of the text:\n%s" % (height, screen))
        step(t, "%d rows: quit" % height, ["q"], "EXIT=0")


def keys_and_notes(web, root, arrived, release):
    with Tmux() as t:
        start(t, web, "/", root)
        step(t, "the page", [], "KEYS PAGE")
        t.wait_idle()
        page = settle(t)

        # The key after the digits does its own command at once.
        step(t, "12 then g", ["1", "2", "g"], "URL>" + web.url("/"))
        t.send("Escape")
        check(settle(t).split("\n")[:24] == page.split("\n")[:24], "ESC leaves the prompt")

        # LEFT on the first page says why.
        screen = step(t, "LEFT at the first page", ["Left"], "これより前のページはありません")
        check(screen.split("\n")[:24] == page.split("\n")[:24], "the page stays:\n" + screen)

        # A mailto: link: a note naming the scheme, the page and its history kept.
        screen = step(t, "a mailto: link", ["0", "Enter", "Enter"], "mailto: の URL は開けません")
        check(screen.split("\n")[:24] == page.split("\n")[:24], "the page stays under the note:\n" + screen)

        # CTRL+C on a slow page: the page stays, with a note.
        for k in ("1", "Enter", "Enter"):
            t.send(k)
        check(arrived.wait(30), "the slow page was never asked for")
        time.sleep(0.3)
        t.send("C-c")
        screen = step(t, "CTRL+C on the slow page", [], "取得を中止しました")
        check(screen.split("\n")[:24] == page.split("\n")[:24], "the page is back under the note:\n" + screen)
        release.set()
        t.wait_idle()
        # Neither added an entry: LEFT is still at the first page.
        step(t, "no entry was added", ["Left"], "これより前のページはありません")
        step(t, "quit", ["q"], "EXIT=0")


def main():
    root = tempfile.mkdtemp(prefix="tabiro-keys-e2e-")
    arrived, release = threading.Event(), threading.Event()

    def answer(body, kind):
        def route(handler):
            data = body.encode()
            handler.send_response(200)
            handler.send_header("Content-Type", kind)
            handler.send_header("Content-Length", str(len(data)))
            handler.end_headers()
            handler.wfile.write(data)
        return route

    def slow(handler):
        arrived.set()
        release.wait(30)
        answer("<html><body><p>SLOW PAGE</p></body></html>", "text/html")(handler)

    try:
        with Servers() as s:
            web = s.python_http({"/": answer(INDEX, "text/html"), "/slow": slow,
                                 "/lines.txt": answer(LINES, "text/plain")})
            page_moves(web, root, 25)
            page_moves(web, root, 40)
            keys_and_notes(web, root, arrived, release)
    finally:
        release.set()
        shutil.rmtree(root, ignore_errors=True)
    finish("keys e2e")


if __name__ == "__main__":
    main()

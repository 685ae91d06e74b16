"""The commands users reach for, in a real tmux pane against a server on
127.0.0.1 with the shipped TABIRO.DEF: the history list after five pages,
choosing the third (kept, at its row, nothing fetched); the link list of a
page with a fragment link and a long URL, choosing each; the source of a
Shift_JIS page and of a UTF-8 page; the screen list with three screens;
CTRL+Z in a real shell, then fg, the page drawn again; and each list of an
untitled page reached with a password shows its URLs without it, the link
list's link keeping it and still logging in."""
import base64
import os
import re
import shutil
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from servers import Servers  # noqa: E402
from tmuxlib import Tmux, shellquote  # noqa: E402
from checks import check, step, finish  # noqa: E402

BIN = os.path.abspath(os.environ.get("TABIRO_BIN_DIR", "build/bin"))

LONG = "/" + "d" * 150 + "/end.html?a=1&b=2"


def numbered(n):
    rows = "".join("<p>row %d.%02d</p>" % (n, i) for i in range(1, 41))
    return ('<html><head><title>Page %d</title></head><body><p>PAGE %d</p>'
            '<p><a href="/p%d.html">next</a></p>%s</body></html>' % (n, n, n + 1, rows))


LINKS = ('<html><head><title>Links</title></head><body><p>LINKS PAGE</p>'
         '<p><a href="#sec">to the section</a> <a href="%s">a long one</a></p>%s'
         '<h2 id="sec">Section</h2><p>AT THE ANCHOR</p></body></html>'
         % (LONG.replace("&", "&amp;"), "".join("<p>filler %d</p>" % i for i in range(40))))
TEXT = "<title>日本語</title><p>本文です</p>"
SJIS = ('<meta charset="Shift_JIS">' + TEXT + "\n<p>second row\n").encode("cp932")
UTF8 = ('<meta charset="UTF-8">' + TEXT + "\n<p>second row\n").encode("utf-8")


# An untitled page reached with a user name and password, linking to a
# page beside it (its URL takes them from the base); the server notes each
# request's login.
LOCKED = '<html><body><p>LOCKED PAGE</p><p><a href="inner.html">in</a></p></body></html>'
LOGIN = "Basic " + base64.b64encode(b"user:secret").decode()


def routes(log, logins):
    def answer(body, kind="text/html"):
        data = body if isinstance(body, bytes) else body.encode()

        def route(handler):
            log.append(handler.path)
            logins.append((handler.path, handler.headers.get("Authorization")))
            handler.send_response(200)
            handler.send_header("Content-Type", kind)
            handler.send_header("Content-Length", str(len(data)))
            handler.end_headers()
            handler.wfile.write(data)
        return route
    table = {"/p%d.html" % n: answer(numbered(n)) for n in range(1, 7)}
    table.update({"/links.html": answer(LINKS), "/sjis.html": answer(SJIS),
                  "/utf8.html": answer(UTF8), LONG.split("?")[0]: answer("<p>THE LONG ONE</p>")})
    table.update({"/locked.html": answer(LOCKED), "/inner.html": answer("<p>INNER PAGE</p>")})
    return table


def rows(screen):
    return screen.split("\n")


def env(root):
    work = os.path.join(root, "tmp")
    os.makedirs(work, exist_ok=True)
    return {"PATH": BIN + ":/usr/bin:/bin", "TMP": work, "XDG_DATA_HOME": os.path.join(root, "data")}


def start(t, web, path, root):
    t.start("sh -c 'trap : INT; %s %s; echo EXIT=$?; exec sleep 60'"
            % (os.path.join(BIN, "tabiro"), web.url(path)), env(root))


def follow(t, number, text):
    for k in str(number):
        t.send(k)
    t.send("Enter")
    return step(t, "link %d" % number, ["Enter"], text)


def history_list(web, root, log):
    with Tmux() as t:
        start(t, web, "/p1.html", root)
        step(t, "page 1", [], "PAGE 1")
        for n in range(2, 6):
            follow(t, 0, "PAGE %d" % n)
            if n == 3:
                for _ in range(4):
                    t.send("j")
                step(t, "page 3 read down", [], "row 3.02")
                t.wait_idle()
                third = t.capture()
        t.wait_idle()
        screen = step(t, "the history list", ["H"], "(今のページ)")
        check(re.search(r"#0>.*/p5\.html \(今のページ\)", screen) and re.search(r"#2>.*/p3\.html", screen)
              and re.search(r"#4>.*/p1\.html", screen), "newest first, the current marked:\n" + screen)
        asked = len(log)
        screen = follow(t, 2, rows(third)[0].strip())
        check(rows(screen)[:24] == rows(third)[:24], "the third page at its row:\n" + screen)
        time.sleep(0.3)
        check(len(log) == asked, "nothing fetched: %r" % log[asked:])
        # The entries ahead stay: RIGHT goes to the fourth, kept too.
        step(t, "forward from the third", ["Right"], "PAGE 4")
        check(len(log) == asked, "the fourth is kept: %r" % log[asked:])
        step(t, "quit", ["q"], "EXIT=0")


def link_list(web, root, log):
    with Tmux() as t:
        start(t, web, "/links.html", root)
        step(t, "the links page", [], "LINKS PAGE")
        t.wait_idle()
        screen = step(t, "the link list", ["l"], "リンクは 2 個")
        check("#0>to the section" in screen and "/links.html#sec" in screen, "the fragment link:\n" + screen)
        joined = "".join(r.strip() for r in rows(screen))
        check(web.url(LONG) in joined, "the long URL whole:\n" + screen)
        asked = len(log)
        screen = follow(t, 0, "AT THE ANCHOR")
        check(rows(screen)[0].strip() == "Section", "at the anchor:\n" + screen)
        check(len(log) == asked, "no fetch for the fragment: %r" % log[asked:])
        step(t, "the list again", ["l"], "リンクは 2 個")
        follow(t, 1, "THE LONG ONE")
        check(log[-1] == LONG, "the long URL fetched whole: %r" % log[-1])
        step(t, "quit", ["q"], "EXIT=0")


def sources(web, root):
    with Tmux() as t:
        start(t, web, "/sjis.html", root)
        for name in ("sjis", "utf8"):
            if name == "utf8":
                t.send("g")
                t.wait_for("URL>")
                t.send("C-x")
                t.send_literal(web.url("/utf8.html"))
                t.send("Enter")
            step(t, name + " page", [], "本文です")
            t.wait_idle()
            page = t.capture()
            screen = step(t, name + " source", ["V"], "<meta charset")
            charset = "Shift_JIS" if name == "sjis" else "UTF-8"
            check(rows(screen)[0].strip() == '<meta charset="%s">%s' % (charset, TEXT),
                  "the %s source in the page's charset:\n%s" % (name, screen))
            screen = step(t, name + ": back to the page", ["Left"], "本文です")
            check(rows(screen)[:24] == rows(page)[:24], "the page again:\n" + screen)
        step(t, "quit", ["q"], "EXIT=0")


def screen_list(web, root):
    with Tmux() as t:
        start(t, web, "/p1.html", root)
        step(t, "page 1", [], "PAGE 1")
        for n in (2, 3):
            t.send("0")
            t.send("Enter")
            t.send("S-Enter")  # into a new screen
            step(t, "screen %d" % n, [], "PAGE %d" % n)
        t.wait_idle()
        screen = step(t, "the screen list", ["T"], "(今の画面)")
        check(re.search(r"画面 1: #0>Page 1", screen) and re.search(r"画面 2: #1>Page 2", screen)
              and re.search(r"画面 3: #2>Page 3 \(今の画面\)", screen), "three screens:\n" + screen)
        follow(t, 0, "PAGE 1")
        screen = step(t, "the first screen", [], "画面 1/3")
        check("PAGE 1" in screen, "the first screen on display:\n" + screen)
        step(t, "quit", ["q"], "EXIT=0")


def lists_without_password(web, root, logins):
    locked = "http://user:secret@127.0.0.1:%d/locked.html" % web.port
    shown = "http://… @127.0.0.1:%d/" % web.port  # the mark is two columns wide
    with Tmux() as t:
        t.start("sh -c 'trap : INT; %s %s; echo EXIT=$?; exec sleep 60'"
                % (os.path.join(BIN, "tabiro"), locked), env(root))
        step(t, "the locked page", [], "LOCKED PAGE")
        t.wait_idle()
        screen = step(t, "its history list", ["H"], "(今のページ)")
        check("#0>%slocked.html (今のページ)" % shown in screen and "secret" not in screen,
              "the history without the password:\n" + screen)
        step(t, "back from the history", ["Left"], "LOCKED PAGE")
        t.wait_idle()
        screen = step(t, "its screen list", ["T"], "(今の画面)")
        check("画面 1: #0>%slocked.html (今の画面)" % shown in screen and "secret" not in screen,
              "the untitled screen by its URL, without the password:\n" + screen)
        step(t, "back from the screens", ["Left"], "LOCKED PAGE")
        t.wait_idle()
        screen = step(t, "its link list", ["l"], "リンクは 1 個")
        check("#0>in" in screen and shown + "inner.html" in screen and "secret" not in screen,
              "the link without the password:\n" + screen)
        follow(t, 0, "INNER PAGE")
        check(logins[-1] == ("/inner.html", LOGIN), "the link followed with the login: %r" % logins)
        step(t, "quit", ["q"], "EXIT=0")


def suspend(web, root):
    """CTRL+Z gives the shell its terminal back; fg draws the page again."""
    with Tmux() as t:
        environ = env(root)
        environ["PS1"] = "PROMPT$ "
        t.start("bash --norc --noprofile -i", environ)
        t.wait_for("PROMPT$")
        t.send_literal("%s %s" % (shellquote(os.path.join(BIN, "tabiro")), web.url("/p1.html")))
        t.send("Enter")
        step(t, "the page", [], "PAGE 1")
        t.send("j")
        t.wait_idle()
        page = t.capture()
        screen = step(t, "CTRL+Z", ["C-z"], "Stopped")
        check("PAGE 1" not in screen, "the shell's own screen is back:\n" + screen)
        t.send_literal("fg")
        screen = step(t, "fg", ["Enter"], "PAGE 1")
        time.sleep(0.5)
        screen = t.capture()
        check(rows(screen)[:24] == rows(page)[:24], "drawn again as it was:\n" + screen)
        step(t, "the keys work again", ["j"], "row 1.01")
        t.send("q")
        screen = step(t, "quit", [], "PROMPT$")
        t.send_literal("echo EXIT=$?")
        step(t, "exit status", ["Enter"], "EXIT=0")


def main():
    root = tempfile.mkdtemp(prefix="tabiro-lists-e2e-")
    log = []
    logins = []
    try:
        with Servers() as s:
            web = s.python_http(routes(log, logins))
            history_list(web, root, log)
            link_list(web, root, log)
            sources(web, root)
            screen_list(web, root)
            suspend(web, root)
            lists_without_password(web, root, logins)
    finally:
        shutil.rmtree(root, ignore_errors=True)
    finish("lists e2e")


if __name__ == "__main__":
    main()

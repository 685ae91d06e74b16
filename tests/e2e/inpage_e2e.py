"""Inside one page, in a real tmux pane against nginx on 127.0.0.1: "/"
finds a word three pages down and N the next one, both ways round the
ends; PageInfo shows the URL asked for and the one redirected to; a link
of 200 characters is cut on the bottom line and leaves the page intact;
the search prompt takes 74 letters on the 80-column console; ESC leaves
the search prompt, the URL prompt and both save questions
without searching, loading or saving; RETURN on the unchanged URL loads
nothing; CTRL+L paints the page again."""
import os
import re
import shutil
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from servers import Servers  # noqa: E402
from tmuxlib import Tmux  # noqa: E402
from checks import check, step, finish  # noqa: E402

BIN = os.environ.get("TABIRO_BIN_DIR", "build/bin")

LONG_LINK = "/" + "d" * 180 + "/end-of-link.html"
PARAS = "\n".join(
    "<p>para %03d%s</p>" % (i, " the Needle" if i == 70 else " one needle" if i == 95 else "")
    for i in range(1, 121))
PAGE = """<html><head><title>Long Page</title></head><body>
<p><a href="%s">a very long link</a></p>
%s
</body></html>
""" % (LONG_LINK, PARAS)


def rows(screen):
    return screen.split("\n")


def top(screen):
    return rows(screen)[0].strip()


def bottom(screen):
    return rows(screen)[24].rstrip()


def settle(t, pause=0.4):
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


def moved_from(t, old_top, timeout=15):
    """The settled screen once its top row is no longer old_top."""
    deadline = time.time() + timeout
    while time.time() < deadline:
        if top(t.capture()) != old_top:
            return settle(t)
        time.sleep(0.05)
    return t.capture()


def gets(web):
    return len(re.findall(r"GET /", web.log()))


def scenario(t, web, root):
    work = os.path.join(root, "tmp")
    os.makedirs(work)
    env = {"PATH": os.path.abspath(BIN) + ":/usr/bin:/bin",
           "COMSPEC": os.path.join(os.path.abspath(BIN), "tbcmd"), "TMP": work,
           "XDG_DATA_HOME": os.path.join(root, "data")}
    t.start("sh -c 'cd %s && %s %s; echo EXIT=$?; exec sleep 60'"
            % (root, os.path.join(os.path.abspath(BIN), "tabiro"), web.url("/old.html")), env)
    step(t, "start page", [], "para 001")

    # Search: three pages down, the next, then round the end and back.
    screen = step(t, "search prompt", ["/"], "検索>")
    check(bottom(screen) == "検索>", "the prompt is alone on the bottom line: %r" % bottom(screen))
    t.send_literal("needle")
    screen = step(t, "first match", ["Enter"], "para 070 the Needle")
    check(top(screen) == "para 070 the Needle", "the match's row at the top:\n" + screen)
    screen = step(t, "next match", ["n"], "para 095 one needle")
    check(top(screen) == "para 095 one needle", "the next match at the top:\n" + screen)
    screen = step(t, "past the end", ["n"], "先頭から検索しました")
    check(top(screen) == "para 070 the Needle", "wrapped to the first match:\n" + screen)
    screen = step(t, "backward past the start", ["N"], "末尾から検索しました")
    check(top(screen) == "para 095 one needle", "wrapped back to the last:\n" + screen)
    screen = step(t, "nothing found", ["/"], "検索>")
    t.send_literal("haystack")
    screen = step(t, "not found note", ["Enter"], "見つかりません: haystack")
    check(top(screen) == "para 095 one needle", "a miss leaves the page:\n" + screen)

    # The 80-column Shift_JIS console's prompt takes the row after it,
    # 74 columns, as it always has: the 75th letter is refused.
    step(t, "search prompt to fill", ["/"], "検索>")
    t.send_literal("z" * 80)
    screen = step(t, "the prompt filled", [], "検索>" + "z" * 74)
    check(bottom(screen) == "検索>" + "z" * 74, "74 letters on the bottom row: %r" % bottom(screen))
    t.send("Escape")

    # ESC on the search prompt searches nothing.
    before = settle(t)
    t.send("j")  # the note goes with the next key
    # "para 096" was on screen before the key: wait for the top row to move.
    moved = moved_from(t, top(before))
    check(top(moved) != top(before), "j moves one row on:\n" + moved)
    step(t, "search prompt again", ["/"], "検索>")
    t.send_literal("para 001")
    t.send("Escape")
    after = settle(t)
    check(after == settle(t, 0) and top(after) == top(moved), "ESC on the search prompt:\n" + after)
    check("検索>" not in after, "the prompt went away:\n" + after)

    # CTRL+L: the same page again.
    t.send("C-l")
    check(settle(t) == after, "Redraw keeps the page as it was")

    # PageInfo: the URL asked for and where the server sent it.
    screen = step(t, "page info", ["="], "[このページの情報]")
    check("URL        : " + web.url("/old.html") in screen, "the asked URL:\n" + screen)
    check("実際の URL : " + web.url("/long.html") in screen, "the real URL:\n" + screen)
    check("タイトル   : Long Page" in screen, "the title:\n" + screen)
    check("画面       : 1/1" in screen, "the screen number:\n" + screen)
    t.send("Escape")
    check(settle(t) == after, "ESC returns to the page where it was")

    # A 200-character link URL: cut in the middle, the page left whole.
    step(t, "to the top", ["Home"], "Long Page")
    page = settle(t)
    t.send("0")
    t.send("Enter")
    time.sleep(0.3)
    shown = settle(t)
    line = bottom(shown)
    check(line.startswith("0 " + web.url("/d")) and "…" in line
          and line.endswith("/end-of-link.html"), "the cut link URL: %r" % line)
    check(rows(shown)[:24] == rows(page)[:24], "the page above the bottom line is intact:\n" + shown)
    t.send("Escape")
    check(settle(t) == page, "ESC gives the bottom line back")
    t.send("j")
    screen = settle(t)
    check(rows(screen)[:23] == rows(page)[1:24], "one row on after the link:\n" + screen)

    # The URL prompt: ESC loads nothing, the unchanged URL loads nothing.
    count = gets(web)
    step(t, "URL prompt", ["g"], "URL>" + web.url("/old.html"))
    t.send_literal("x")
    t.send("Escape")
    left = settle(t)
    check(rows(left)[:24] == rows(screen)[:24], "ESC on the URL prompt:\n" + left)
    step(t, "URL prompt again", ["g"], "URL>" + web.url("/old.html"))
    t.send("Enter")
    same = settle(t)
    check(rows(same)[:24] == rows(screen)[:24], "RETURN on the same URL:\n" + same)
    time.sleep(0.3)
    check(gets(web) == count, "no request from either prompt: %d then %d" % (count, gets(web)))

    # The save dialog: ESC on the format, then on the name.
    step(t, "save: format", ["s"], "ファイル形式>")
    t.send("Escape")
    step(t, "save left at the format", [], "para 011")
    step(t, "save: format again", ["s"], "ファイル形式>")
    step(t, "save: name", ["Enter"], "ファイル名>")
    t.send("Escape")
    step(t, "save left at the name", [], "para 011")
    check(not os.path.exists(os.path.join(root, "long.html")), "ESC saved nothing")

    screen = step(t, "quit", ["q"], "EXIT=")
    check("EXIT=0" in screen, "exit status 0:\n" + screen)


def main():
    root = tempfile.mkdtemp(prefix="tabiro-inpage-e2e-")
    try:
        with Servers() as s, Tmux() as t:
            www = s.path("www")
            os.makedirs(www)
            with open(os.path.join(www, "long.html"), "w") as f:
                f.write(PAGE)
            web = s.nginx(www, extra="location = /old.html { return 301 /long.html; }")
            scenario(t, web, root)
    finally:
        shutil.rmtree(root, ignore_errors=True)
    finish("inpage e2e")


if __name__ == "__main__":
    main()

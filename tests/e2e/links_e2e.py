"""Links as the web means them, end to end: the real browser in tmux against
nginx on 127.0.0.1 and on local files.

Over http: a query link written with &amp; reaches the server with &; a
table-of-contents link and a footnote link move within the page with no
new request in the server's log, and Back returns to where the reader was;
an unknown fragment opens at the top with a note; a fragment link to
another page opens at its heading and the fragment is never sent; Reload
keeps the row; an HTTP:// link works; a URL typed without a scheme is
http. Locally: `tabiro ./page.html` opens the file, a file: directory
lists its entries, a file: link with #frag opens at its anchor."""
import os
import shutil
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from servers import Servers  # noqa: E402
from tmuxlib import Tmux, shellquote  # noqa: E402
from checks import check, step, finish, requests, wait_requests  # noqa: E402

BIN = os.path.abspath(os.environ.get("TABIRO_BIN_DIR", "build/bin"))

FILLER = "".join("<p>filler line %d</p>\n" % i for i in range(60))

TOC = """<html><head><title>Toc</title></head><body>
<h1>TOC PAGE</h1>
<p><a href="#sec3">Section three</a></p>
<p><a href="#ftn.1">[1]</a></p>
<p><a href="#nowhere">nowhere</a></p>
<p><a href="search.html?q=tabiro&amp;page=2">search</a></p>
<p><a href="other.html#target">other target</a></p>
<p><a href="HTTP://127.0.0.1:{port}/upper.html">upper</a></p>
""" + FILLER + """<h2 id="sec3">SECTION THREE HEADING</h2>
""" + FILLER + """<p id="ftn.1">FOOTNOTE ONE TEXT</p>
""" + FILLER + "</body></html>\n"

OTHER = ("<html><body><h1>OTHER PAGE</h1>\n" + FILLER +
         '<h2 id="target">OTHER TARGET HEADING</h2>\n' + FILLER + "</body></html>\n")
SEARCH = "<html><body><p>SEARCH RESULT PAGE</p></body></html>\n"
UPPER = "<html><body><p>UPPER SCHEME PAGE</p></body></html>\n"

LOCAL = """<html><body><h1>LOCAL PAGE</h1>
<p><a href="deep.html#deep">deep anchor</a></p></body></html>
"""
DEEP = ("<html><body><h1>DEEP PAGE</h1>\n" + FILLER +
        '<h2 id="deep">DEEP HEADING</h2>\n' + FILLER + "</body></html>\n")


def top_row(screen):
    return screen.split("\n", 1)[0]


def wait_top(t, what, text, timeout=15):
    """Waits until the first row of the screen holds text."""
    deadline = time.time() + timeout
    screen = t.capture()
    while time.time() < deadline:
        screen = t.capture()
        if text in top_row(screen):
            return screen
        time.sleep(0.05)
    check(False, "%s: %r not on the top row; the screen was:\n%s" % (what, text, screen))
    return screen


def follow(t, number):
    t.send(str(number))
    t.send("Enter")
    time.sleep(0.2)
    t.send("Enter")


def env_for(work):
    return {"PATH": BIN + ":/usr/bin:/bin", "COMSPEC": os.path.join(BIN, "tbcmd"), "TMP": work}


def over_http(t, web, work):
    t.start("%s %s; exec sleep 60" % (os.path.join(BIN, "tabiro"), web.url("/toc.html")), env_for(work))
    step(t, "start page", [], "TOC PAGE")
    check(requests(web, "/toc.html") == 1, "one request for the page")

    # The reader scrolls a little, then follows the table of contents.
    for _ in range(3):
        t.send("Down")
    left_at = wait_top(t, "scrolled", "━━━━")
    follow(t, 0)
    wait_top(t, "TOC link", "SECTION THREE HEADING")
    # Reload keeps the row, and does fetch.
    t.send("r")
    check(wait_requests(web, "/toc.html", 2) == 2, "reload fetched the page")
    wait_top(t, "reload keeps the row", "SECTION THREE HEADING")
    check(requests(web, "/toc.html") == 2, "the TOC link made no request of its own")
    step(t, "back to the TOC", ["Left"], "Section three")
    check(top_row(t.capture()) == top_row(left_at),
          "Back returns to where the reader was:\n" + t.capture())
    step(t, "forward to the section", ["Right"], "SECTION THREE HEADING")
    wait_top(t, "forward", "SECTION THREE HEADING")
    step(t, "back again", ["Left"], "Section three")

    # The footnote: the same page, no request.
    follow(t, 1)
    wait_top(t, "footnote link", "FOOTNOTE ONE TEXT")
    step(t, "back from the footnote", ["Left"], "Section three")

    # A fragment the page has no anchor for: the top, and a note.
    follow(t, 2)
    screen = step(t, "unknown fragment", [], "このページに #nowhere はありません")
    check("TITLE : Toc" in top_row(screen), "an unknown fragment opens at the top:\n" + screen)
    time.sleep(0.3)
    check(requests(web, "/toc.html") == 2, "no request for any in-page link:\n" + web.log())

    # The query link reaches the server with "&".
    step(t, "query link", [], "TOC PAGE")
    follow(t, 3)
    step(t, "query page", [], "SEARCH RESULT PAGE")
    check(wait_requests(web, "/search.html?q=tabiro&page=2", 1) == 1,
          "the query arrives decoded:\n" + web.log())
    step(t, "back from the query", ["Left"], "TOC PAGE")

    # Another page's fragment: loaded, opened at the heading, never sent.
    follow(t, 4)
    wait_top(t, "fragment on another page", "OTHER TARGET HEADING")
    check(wait_requests(web, "/other.html", 1) == 1, "the other page fetched without its fragment:\n" + web.log())
    check("#target" not in web.log(), "the fragment never reaches the server")
    step(t, "back to the toc", ["Left"], "TOC PAGE")

    # An upper-case scheme.
    follow(t, 5)
    step(t, "HTTP:// link", [], "UPPER SCHEME PAGE")

    # Typed without a scheme: http.
    t.send("g")
    t.wait_for("URL>")
    t.send("C-x")
    t.send_literal("127.0.0.1:%d/search.html" % web.port)
    step(t, "typed without a scheme", ["Enter"], "SEARCH RESULT PAGE")
    t.send("q")


def locally(t, www, work):
    line = "cd %s && %s ./local.html; exec sleep 60" % (shellquote(www), os.path.join(BIN, "tabiro"))
    t.start("sh -c %s" % shellquote(line), env_for(work))
    step(t, "tabiro ./local.html", [], "LOCAL PAGE")
    follow(t, 0)
    wait_top(t, "file: link with #frag", "DEEP HEADING")
    # The directory of the pages: a listing with a link per entry.
    t.send("g")
    t.wait_for("URL>")
    t.send("C-x")
    t.send_literal("file://" + www)
    screen = step(t, "file: directory", ["Enter"], "local.html")
    for name in ("sub/", "deep.html", "toc.html"):
        check(name in screen, "the listing names %s:\n%s" % (name, screen))
    check(screen.index("sub/") < screen.index("deep.html"), "directories first:\n" + screen)
    t.send("q")


def main():
    root = tempfile.mkdtemp(prefix="tabiro-links-e2e-")
    try:
        with Servers() as s:
            www = os.path.realpath(s.path("www"))
            os.makedirs(os.path.join(www, "sub"))
            web = s.nginx(www)
            pages = {"toc.html": TOC.format(port=web.port), "other.html": OTHER,
                     "search.html": SEARCH, "upper.html": UPPER, "local.html": LOCAL, "deep.html": DEEP}
            for name, text in pages.items():
                with open(os.path.join(www, name), "w") as f:
                    f.write(text)
            for scenario in (lambda t: over_http(t, web, work), lambda t: locally(t, www, work)):
                work = os.path.join(root, "tmp%d" % len(os.listdir(root)))
                os.makedirs(work)
                with Tmux() as t:
                    scenario(t)
    finally:
        shutil.rmtree(root, ignore_errors=True)
    finish("links e2e")


if __name__ == "__main__":
    main()

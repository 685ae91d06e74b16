"""The whole browser in a real tmux pane against nginx on 127.0.0.1: a link
followed by number, back, a link into a new screen with SHIFT+RETURN,
rotating screens, saving, bookmarks, reload, the URL prompt, a 404 page,
an unknown media type's menu running a viewer, quit; then the terminal is
restored and the work directory is gone.

The browser runs from a private copy of its directory, with a data
directory of the test's own (where the bookmark file is made); the
companion programs come from the build through PATH."""
import os
import re
import shutil
import subprocess
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from servers import Servers  # noqa: E402
from tmuxlib import Tmux  # noqa: E402
from checks import check, step, finish, requests, wait_requests  # noqa: E402

BIN = os.environ.get("TABIRO_BIN_DIR", "build/bin")

INDEX = """<html><head><title>E2E index</title></head><body>
<h1>E2E INDEX</h1>
<p><a href="page2.html">second page</a></p>
<p><a href="missing.html">a page that is not there</a></p>
<p><a href="thing.tbt">a thing of an unknown type</a></p>
<p><a href="page3.html">third page</a></p>
</body></html>
"""
PAGE2 = """<html><head><title>Page Two</title></head><body>
<p>PAGE TWO BODY</p>
<p><a href="index.html">back to the index</a></p>
</body></html>
"""
PAGE3 = """<html><head><title>Page Three</title></head><body>
<p>PAGE THREE BODY</p></body></html>
"""
THING = b"\x00\x01binary thing\xff\xfe\n"

# Our media type and its one viewer: a copy of the content file, made on
# the terminal's alternate screen, which the viewer leaves as it ends (as a
# pager does).
MEDIA = """
[mediatype application/x-tabiro-test]
301 'TEST DATA'
310 'COPY VIEWER'
312 '{viewer} %F'
"""
VIEWER = """#!/bin/sh
printf '\\033[?1049hVIEWER SCREEN'
cp "$1" '{marker}'
sleep 0.2
printf '\\033[?1049l'
"""


WORK_BASE_LENGTH = 60
INSTALL_PREFIX_LENGTH = 150


def private_directory_in(work):
    """True when the running browser's private directory is inside work."""
    return any(name.startswith("tabiro-") for name in os.listdir(work))


def prepare(root, port):
    progdir = os.path.join(root, "prog")
    os.makedirs(progdir)
    shutil.copy2(os.path.join(BIN, "tabiro"), progdir)
    for name in ("MYHOME.HTM", "TBHELP.TXT", "BOOKMARK.HTM"):
        shutil.copy2(os.path.join(BIN, name), progdir)
    marker = os.path.join(root, "marker")
    viewer = os.path.join(root, "viewer")
    with open(viewer, "w") as f:
        f.write(VIEWER.format(marker=marker))
    os.chmod(viewer, 0o755)
    with open(os.path.join(BIN, "TABIRO.DEF"), "rb") as f:
        definition = f.read()
    definition += MEDIA.format(viewer=viewer).replace("\n", "\r\n").encode("ascii")
    with open(os.path.join(progdir, "TABIRO.DEF"), "wb") as f:
        f.write(definition)
    # A TMP of 60 characters, an ordinary host path: the base itself.
    work = os.path.join(root, "t" * (WORK_BASE_LENGTH - len(root) - 1))
    os.makedirs(work)
    return progdir, marker, work


def main():
    root = tempfile.mkdtemp(prefix="tabiro-browser-e2e-")
    try:
        with Servers() as s, Tmux() as t:
            www = s.path("www")
            os.makedirs(www)
            for name, data in (("index.html", INDEX), ("page2.html", PAGE2),
                               ("page3.html", PAGE3)):
                with open(os.path.join(www, name), "w") as f:
                    f.write(data)
            with open(os.path.join(www, "thing.tbt"), "wb") as f:
                f.write(THING)
            web = s.nginx(www, extra="location = /thing.tbt { types { } "
                                     "default_type application/x-tabiro-test; }")
            progdir, marker, work = prepare(root, web.port)
            scenario(t, web, progdir, marker, work, root)
    finally:
        shutil.rmtree(root, ignore_errors=True)


def scenario(t, web, progdir, marker, work, root):
    env = {"PATH": os.path.abspath(BIN) + ":/usr/bin:/bin",
           "COMSPEC": os.path.join(os.path.abspath(BIN), "tbcmd"), "TMP": work,
           "XDG_DATA_HOME": os.path.join(root, "data")}
    command = ("sh -c 'echo BEFORE THE BROWSER; %s %s; echo EXIT=$?; "
               "stty -a | tr \" ;\" \"\\n\\n\" | grep -E \"^-?(icanon|echo|isig)$\" | tr \"\\n\" \" \"; "
               "echo END; exec sleep 60'" % (os.path.join(progdir, "tabiro"), web.url("/")))
    t.start(command, env)
    index = web.url("/")
    screen = step(t, "start page", [], "E2E INDEX")
    check(len(work) == WORK_BASE_LENGTH and private_directory_in(work),
          "the %d-character TMP is the work base: %r" % (len(work), os.listdir(work)))
    check(t.display("#{alternate_on}") == "1", "the browser draws on the alternate screen")
    check("#0>second page" in screen, "link marks on the index:\n" + screen)

    # Link 0 by number: the URL on the bottom line, then the page.
    screen = step(t, "link number", ["0", "Enter"], "0 " + web.url("/page2.html"))
    step(t, "follow the link", ["Enter"], "PAGE TWO BODY")
    step(t, "back", ["Left"], "E2E INDEX")
    step(t, "forward", ["Right"], "PAGE TWO BODY")
    step(t, "back again", ["BSpace"], "E2E INDEX")

    # SHIFT+RETURN opens the link in a second screen; TAB rotates.
    step(t, "link number for a new screen", ["3", "Enter"], web.url("/page3.html"))
    step(t, "new screen", ["S-Enter"], "PAGE THREE BODY")
    step(t, "rotate to the first screen", ["Tab"], "E2E INDEX")
    step(t, "rotate back", ["Tab"], "PAGE THREE BODY")
    step(t, "close the second screen", ["c"], "E2E INDEX")

    # Save the HTML page under a name of our own and compare.
    step(t, "to page two", ["0", "Enter", "Enter"], "PAGE TWO BODY")
    saved = os.path.join(root, "saved.html")
    screen = step(t, "save: format question", ["s"], "ファイル形式>")
    check("[0] HTMLファイル (デフォルト)" in screen, "save formats:\n" + screen)
    screen = step(t, "save: file name", ["Enter"], "ファイル名>page2.html")
    t.send("C-x")  # clears the prompt
    t.send_literal(saved)
    step(t, "save: back to the page", ["Enter"], "PAGE TWO BODY")
    try:
        with open(saved) as f:
            check(f.read() == PAGE2, "the saved file is the page as served")
    except OSError as e:
        check(False, "saved file: %s" % e)

    # Bookmark page two, then show the bookmarks and follow the new one.
    step(t, "add a bookmark", ["a"], "ブックマークに追加しました")
    # Wait for the bookmark page's own text: "Page Two" is on screen already.
    screen = step(t, "show bookmarks", ["v"], "A キーで今のページをここに追加します。")
    check("#0>Page Two" in screen, "the bookmark page lists the page:\n" + screen)
    with open(os.path.join(root, "data", "tabiro", "BOOKMARK.HTM"), "rb") as f:
        line = '<A HREF="%s">Page Two</A><BR>\r\n' % web.url("/page2.html")
        check(f.read().endswith(line.encode()), "bookmark line appended")
    step(t, "follow the bookmark", ["0", "Enter", "Enter"], "PAGE TWO BODY")

    # Reload fetches again and adds no history entry.
    before = requests(web, "/page2.html")
    step(t, "reload", ["r"], "PAGE TWO BODY")
    check(wait_requests(web, "/page2.html", before + 1) == before + 1, "reload fetched the page again")
    t.wait_idle()  # the page is on screen already: keys typed before its end are dropped

    # The URL prompt starts with the page's URL.
    screen = step(t, "URL prompt", ["g"], "URL>" + web.url("/page2.html"))
    t.send("C-x")  # clears the prompt
    t.send_literal(web.url("/page3.html"))
    step(t, "URL prompt goes there", ["Enter"], "PAGE THREE BODY")
    step(t, "history after the prompt", ["Left"], "PAGE TWO BODY")

    # A 404 page is shown like any page.
    t.send("g")
    t.wait_for("URL>")
    t.send("C-x")  # clears the prompt
    t.send_literal(web.url("/missing.html"))
    step(t, "404 page", ["Enter"], "404 Not Found")

    # An unknown media type: its menu, and the viewer run from it.
    step(t, "home of the test", ["Left"], "PAGE TWO BODY")
    t.send("g")
    t.wait_for("URL>")
    t.send("C-x")  # clears the prompt
    t.send_literal(index)
    step(t, "index again", ["Enter"], "E2E INDEX")
    screen = step(t, "menu of the unknown type", ["2", "Enter", "Enter"], "COPY VIEWER")
    check("TEST DATA" in screen and "[0] ディスクに保存" in screen
          and "[1] COPY VIEWER" in screen, "the menu:\n" + screen)
    step(t, "run the viewer", ["1"], "COPY VIEWER")
    deadline = time.time() + 5
    while not os.path.exists(marker) and time.time() < deadline:
        time.sleep(0.05)
    try:
        with open(marker, "rb") as f:
            check(f.read() == THING, "the viewer was given the content file")
    except OSError:
        check(False, "the viewer wrote no marker file")
    deadline = time.time() + 15
    while time.time() < deadline and ("VIEWER SCREEN" in t.capture()
                                      or "COPY VIEWER" not in t.capture()):
        time.sleep(0.05)
    check("COPY VIEWER" in t.capture(), "the menu after the viewer:\n" + t.capture())
    check(t.display("#{alternate_on}") == "1",
          "the browser draws on the alternate screen after a viewer that left it")

    # Quit: status 0, the terminal as it was, no work directory left.
    screen = step(t, "quit", ["q"], "END")
    check("EXIT=0" in screen, "exit status 0:\n" + screen)
    modes = re.search(r"EXIT=\d+\s*\n?(.*)END", screen, re.S)
    words = sorted(modes.group(1).split()) if modes else []
    check(words == ["echo", "icanon", "isig"], "terminal modes after quit %r" % words)
    check(t.display("#{alternate_on}") == "0", "alternate screen given back")
    check("BEFORE THE BROWSER" in screen and "COPY VIEWER" not in screen
          and "E2E INDEX" not in screen, "the user's own screen given back:\n" + screen)
    check(os.listdir(work) == [], "work directory left behind: %r" % os.listdir(work))


def home_pages_after_install():
    """The installed layout: PREFIX/bin/tabiro is a link into PREFIX/lib/tabiro,
    where the companions and the fixed pages live; the home page's links
    reach the help and the bookmarks from there. The prefix is a long host
    path, and so are the program directory and the work directory in it."""
    base = tempfile.mkdtemp(prefix="tabiro-install-e2e-")
    prefix = os.path.join(base, "p" * (INSTALL_PREFIX_LENGTH - len(base) - 1))
    try:
        build = os.path.dirname(os.path.abspath(BIN))
        done = subprocess.run(["cmake", "--install", build, "--prefix", prefix],
                              capture_output=True, text=True)
        if not check(done.returncode == 0, "install: %s" % done.stderr[-2000:]):
            return
        work = os.path.join(prefix, "tmp")
        os.makedirs(work)
        with Tmux() as t:
            t.start("sh -c '%s; echo EXIT=$?; exec sleep 60'"
                    % os.path.join(prefix, "bin", "tabiro"),
                    {"PATH": "/usr/bin:/bin", "TMP": work,
                     "XDG_DATA_HOME": os.path.join(prefix, "data")})
            step(t, "installed home page", [], "TABIRO へようこそ")
            check(len(prefix) == INSTALL_PREFIX_LENGTH and private_directory_in(work),
                  "the work directory under the %d-character prefix: %r"
                  % (len(prefix), os.listdir(work)))
            step(t, "help from the home page", ["PageDown", "0", "Enter", "Enter"],
                 "TABIRO 操作説明")
            # A taller terminal: the page is drawn again over all its rows.
            t.tmux("resize-window", "-t", "0", "-x", "80", "-y", "40")
            deadline = time.time() + 10
            rows = []
            while time.time() < deadline:
                rows = t.capture().split("\n")
                if len(rows) >= 40 and rows[38].strip():
                    break
                time.sleep(0.05)
            check(len(rows) >= 40 and rows[38].strip() and "TABIRO 操作説明" in rows[0],
                  "redrawn at 40 rows:\n" + "\n".join(rows))
            step(t, "home again", ["h"], "TABIRO へようこそ")
            step(t, "bookmarks from the home page", ["PageDown", "1", "Enter", "Enter"],
                 "A キーで今のページをここに追加します。")
            screen = step(t, "quit the installed browser", ["q"], "EXIT=")
            check("EXIT=0" in screen, "installed exit status:\n" + screen)
            check(os.listdir(work) == [], "installed run left work files")
    finally:
        shutil.rmtree(base, ignore_errors=True)


def keys_typed_during_a_fetch():
    """Keys typed while a slow fetch runs went to the fetch's terminal: the
    page that comes after is shown from its top and the browser goes on."""
    arrived, release = threading.Event(), threading.Event()

    def slow(handler):
        arrived.set()
        release.wait(30)
        data = ("<html><body><h1>SLOW PAGE</h1>%s</body></html>"
                % "".join("<p>row %d</p>" % i for i in range(60))).encode()
        handler.send_response(200)
        handler.send_header("Content-Type", "text/html")
        handler.send_header("Content-Length", str(len(data)))
        handler.end_headers()
        handler.wfile.write(data)

    def first(handler):
        data = b'<html><body><p>FIRST PAGE</p><p><a href="/slow">slow</a></p></body></html>'
        handler.send_response(200)
        handler.send_header("Content-Type", "text/html")
        handler.end_headers()
        handler.wfile.write(data)

    root = tempfile.mkdtemp(prefix="tabiro-typeahead-e2e-")
    try:
        with Servers() as s, Tmux() as t:
            web = s.python_http({"/": first, "/slow": slow})
            work = os.path.join(root, "tmp")
            os.makedirs(work)
            t.start("sh -c '%s %s; echo EXIT=$?; exec sleep 60'"
                    % (os.path.abspath(os.path.join(BIN, "tabiro")), web.url("/")),
                    {"PATH": os.path.abspath(BIN) + ":/usr/bin:/bin", "TMP": work,
                     "XDG_DATA_HOME": os.path.join(root, "data")})
            step(t, "the first page", [], "FIRST PAGE")
            for k in ("0", "Enter", "Enter"):
                t.send(k)
            check(arrived.wait(30), "the slow page was never asked for")
            for k in ("j", "j", "j", "Space", "Space", "q"):
                t.send(k)
            time.sleep(0.3)  # into the terminal before the answer comes
            release.set()
            step(t, "the slow page", [], "SLOW PAGE")
            time.sleep(1)
            screen = t.capture()
            check("EXIT=" not in screen and "SLOW PAGE" in screen.split("\n")[0],
                  "the keys typed during the fetch were run:\n" + screen)
            step(t, "quit", ["q"], "EXIT=0")
    finally:
        shutil.rmtree(root, ignore_errors=True)


main()
home_pages_after_install()
keys_typed_during_a_fetch()
finish("browser end to end")

"""Planted files against the real browser in tmux, with the real companions
and the tests' own HTTP server on 127.0.0.1:

- the user's data folder: a BOOKMARK.HTM that is a symbolic link or a FIFO,
  a folder open to others (0777) or one that is a symbolic link. A writes
  nothing through them and does not hang; the bottom line says what is
  wrong; V shows the shipped page, saying the same.
- the files kept for Back replaced: the text a FIFO, deleted, a link to
  another file; the link list a FIFO. Back fetches the page again (the
  server sees a second request) and shows it, instead of hanging, showing
  a blank page or the link's target.
"""
import os
import shutil
import tempfile

from servers import Servers
from tmuxlib import Tmux, shellquote
from checks import check, finish, step  # noqa: E402

BIN = os.path.abspath(os.environ.get("TABIRO_BIN_DIR", "build/bin"))
TABIRO = os.path.join(BIN, "tabiro")
SHIPPED_BOOKMARKS = "A キーで今のページをここに追加します。"
NOT_SHOWN = "自分のブックマークを開けません: "
NOT_ADDED = "ブックマークに追加できませんでした: "


class Run:
    """One browser in its own tmux, with a root of its own for the work
    directory, the data folder and whatever the test plants."""

    def __init__(self):
        self.root = tempfile.mkdtemp(prefix="tabiro-planted-e2e-")
        self.work = os.path.join(self.root, "work")
        os.mkdir(self.work, 0o700)
        self.data = os.path.join(self.root, "data")
        os.mkdir(self.data, 0o700)
        self.tmux = Tmux()

    def start(self, url, text):
        line = "%s %s; echo EXIT=$?; exec sleep 60" % (TABIRO, shellquote(url))
        self.tmux.start("sh -c %s" % shellquote(line),
                        {"PATH": BIN + ":/usr/bin:/bin", "COMSPEC": os.path.join(BIN, "tbcmd"),
                         "TMP": self.work, "HOME": self.root, "XDG_DATA_HOME": self.data})
        return step(self.tmux, "start " + url, [], text)

    def quit(self, how):
        screen = step(self.tmux, how + ": q", ["q"], "EXIT=")
        check("EXIT=0" in screen, "%s: the browser ended well:\n%s" % (how, screen))

    def close(self):
        self.tmux.close()
        shutil.rmtree(self.root, ignore_errors=True)


# The data folder's layouts: (what, plant(run) -> the folder A must leave as
# it was, the note's reason). plant makes the folder data/tabiro.

def bookmark_link(run):
    folder = os.path.join(run.data, "tabiro")
    os.mkdir(folder, 0o700)
    outside = os.path.join(run.root, "outside")
    os.mkdir(outside, 0o700)
    with open(os.path.join(outside, "target"), "w") as f:
        f.write("TARGET\n")
    os.symlink(os.path.join(outside, "target"), os.path.join(folder, "BOOKMARK.HTM"))
    return outside


def bookmark_fifo(run):
    folder = os.path.join(run.data, "tabiro")
    os.mkdir(folder, 0o700)
    os.mkfifo(os.path.join(folder, "BOOKMARK.HTM"), 0o600)
    return folder


def folder_open(run):
    folder = os.path.join(run.data, "tabiro")
    os.mkdir(folder)
    os.chmod(folder, 0o777)
    return folder


def folder_link(run):
    elsewhere = os.path.join(run.root, "elsewhere")
    os.mkdir(elsewhere, 0o700)
    os.symlink(elsewhere, os.path.join(run.data, "tabiro"))
    return elsewhere


DATA_LAYOUTS = (
    ("BOOKMARK.HTM a symbolic link", bookmark_link, "BOOKMARK.HTM がシンボリックリンクです"),
    ("BOOKMARK.HTM a FIFO", bookmark_fifo, "BOOKMARK.HTM が通常のファイルではありません"),
    ("the folder open to others", folder_open, "データフォルダが他人にも開いています (0777)"),
    ("the folder a symbolic link", folder_link, "データフォルダがシンボリックリンクです"),
)


def snapshot(folder):
    """Every file below folder with its bytes (a FIFO as a mark, never read)."""
    found = {}
    for top, dirs, files in os.walk(folder):
        for name in files:
            path = os.path.join(top, name)
            if os.path.islink(path) or not os.path.isfile(path):
                found[path] = "not a regular file"
                continue
            with open(path, "rb") as f:
                found[path] = f.read()
    return found


def planted_data_folder():
    for what, plant, reason in DATA_LAYOUTS:
        run = Run()
        try:
            page = os.path.join(run.root, "page.html")
            with open(page, "w") as f:
                f.write("<html><head><title>Planted</title></head><body><h1>PLANTED PAGE</h1></body></html>\n")
            guarded = plant(run)
            before = snapshot(guarded)
            run.start("file://" + page, "PLANTED PAGE")
            screen = step(run.tmux, what + ": A", ["a"], NOT_ADDED + reason, timeout=10)
            check("ブックマークに追加しました" not in screen, "%s: A said it added:\n%s" % (what, screen))
            check(snapshot(guarded) == before, "%s: A wrote through: %r" % (what, snapshot(guarded)))
            screen = step(run.tmux, what + ": V", ["v"], SHIPPED_BOOKMARKS, timeout=10)
            step(run.tmux, what + ": V's note", [], NOT_SHOWN + reason, timeout=5)
            run.quit(what)
            check(snapshot(guarded) == before, "%s: written through: %r" % (what, snapshot(guarded)))
        finally:
            run.close()


# The files kept for Back: (what, is_the_file(bytes), replace(path, run)).

def text_rendering(data):
    return b"FIRST PAGE" in data and b"<" not in data


def link_list(data):
    """The first page's one link, a line of its own."""
    line = data.rstrip()
    return line.endswith(b"/second.html") and b"\n" not in line


def by_fifo(path, run):
    os.unlink(path)
    os.mkfifo(path, 0o600)


def by_nothing(path, run):
    os.unlink(path)


def by_link(path, run):
    other = os.path.join(run.root, "other.txt")
    with open(other, "w") as f:
        f.write("SOMEONE ELSES TEXT\n")
    os.unlink(path)
    os.symlink(other, path)


KEPT_REPLACEMENTS = (
    ("the kept text a FIFO", text_rendering, by_fifo),
    ("the kept text deleted", text_rendering, by_nothing),
    ("the kept text a link to another file", text_rendering, by_link),
    ("the kept link list a FIFO", link_list, by_fifo),
)

FIRST = ("<html><head><title>First</title></head><body><h1>FIRST PAGE</h1>"
         "<p><a href=\"second.html\">to the second</a></p></body></html>\n")
SECOND = "<html><head><title>Second</title></head><body><h1>SECOND PAGE</h1></body></html>\n"


class Logged(dict):
    """Routes that serve the two pages and count the requests of each."""

    def __init__(self):
        super().__init__()
        self.hits = []
        self.pages = {"/first.html": FIRST, "/second.html": SECOND}

    def get(self, path, default=None):
        if path not in self.pages:
            return default
        self.hits.append(path)
        body = self.pages[path].encode()

        def answer(handler):
            handler.send_response(200)
            handler.send_header("Content-Type", "text/html")
            handler.send_header("Content-Length", str(len(body)))
            handler.end_headers()
            handler.wfile.write(body)
        return answer


def kept_file(work, is_the_file):
    """The one work file is_the_file picks, or None."""
    found = []
    for top, dirs, files in os.walk(work):
        for name in files:
            path = os.path.join(top, name)
            with open(path, "rb") as f:
                if is_the_file(f.read()):
                    found.append(path)
    return found[0] if len(found) == 1 else None


def replaced_kept_files(servers):
    for what, is_the_file, replace in KEPT_REPLACEMENTS:
        routes = Logged()
        web = servers.python_http(routes)
        run = Run()
        try:
            run.start(web.url("/first.html"), "FIRST PAGE")
            step(run.tmux, what + ": the link", ["0", "Enter"], "second.html")
            step(run.tmux, what + ": the second page", ["Enter"], "SECOND PAGE")
            run.tmux.wait_idle()
            path = kept_file(run.work, is_the_file)
            if not check(path is not None, "%s: the kept file is there" % what):
                continue
            replace(path, run)
            screen = step(run.tmux, what + ": Back", ["Left"], "FIRST PAGE", timeout=10)
            check("SOMEONE ELSES" not in screen, "%s: the link's target shown:\n%s" % (what, screen))
            check(routes.hits.count("/first.html") == 2,
                  "%s: Back fetched the page again: %r" % (what, routes.hits))
            run.quit(what)
        finally:
            run.close()


planted_data_folder()
with Servers() as servers:
    replaced_kept_files(servers)
finish("planted end to end")

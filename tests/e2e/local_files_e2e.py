"""A web page and the user's local files, in the real browser in tmux
against a logging server of our own on 127.0.0.1:

- uploads: a file control's page value is never sent; a name the user
  types is shown in the control, then sent; a directory, a FIFO,
  /dev/zero or a missing file gives a note at once (no hang), and a file
  that became a FIFO after it was named gives the note when the form is
  sent, with nothing sent;
- local files from a page of the network: its refresh and its GET and
  POST forms to file: or ngres: leave the page with a note and no local
  file shown; a link it offers to file: asks first (RETURN is no, y
  follows, also into a new screen); a typed file: URL and a link of a
  local page open at once.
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
from checks import check, failures, step  # noqa: E402

BIN = os.path.abspath(os.environ.get("TABIRO_BIN_DIR", "build/bin"))
FORM_NUMBER = "\u30d5\u30a9\u30fc\u30e0\u756a\u53f7>"
FILE_PROMPT = "\u9001\u308b\u30d5\u30a1\u30a4\u30eb>"
NO_FILE = "{0}[\u30d5\u30a1\u30a4\u30eb...]"
NOT_SENT = "\u9001\u308c\u307e\u305b\u3093\u3002"
NOT_REGULAR = NOT_SENT + "\u666e\u901a\u306e\u30d5\u30a1\u30a4\u30eb\u3067\u306f\u3042\u308a\u307e\u305b\u3093"
IS_DIRECTORY = NOT_SENT + "\u30c7\u30a3\u30ec\u30af\u30c8\u30ea\u3067\u3059"
MISSING = NOT_SENT + "\u30d5\u30a1\u30a4\u30eb\u307e\u305f\u306f\u30c7\u30a3\u30ec\u30af\u30c8\u30ea\u304c\u3042\u308a\u307e\u305b\u3093"
SECRET = b"TOP SECRET KEY"

lock = threading.Lock()
posts = []  # the bodies of every POST


def answer(h, text):
    data = text.encode("utf-8")
    h.send_response(200)
    h.send_header("Content-Type", "text/html; charset=utf-8")
    h.send_header("Content-Length", str(len(data)))
    h.end_headers()
    h.wfile.write(data)


def upload(h):
    length = int(h.headers.get("Content-Length") or 0)
    body = h.rfile.read(length) if length else b""
    with lock:
        posts.append(body)
    answer(h, "<p>RECEIVED %d</p>" % len(posts))


def posts_so_far():
    with lock:
        return list(posts)


def go(t, url):
    step(t, "URL prompt", ["g"], "URL>")
    t.send("C-x")
    t.send_literal(url)
    t.send("Enter")


def form_field(t, number):
    step(t, "form number prompt", ["i"], FORM_NUMBER)
    t.send_literal(str(number))
    t.send("Enter")


def uploads(t, web, root):
    """Each row: the name typed for the file control (None: none), what the
    screen then shows, and what the server gets on submit (None: nothing
    is sent, the note stands instead)."""
    regular = os.path.join(root, "up.txt")
    with open(regular, "wb") as f:
        f.write(b"USER CHOSE THIS")
    fifo = os.path.join(root, "pipe")
    os.mkfifo(fifo)
    later_fifo = os.path.join(root, "later")
    with open(later_fifo, "wb") as f:
        f.write(b"BECOMES A FIFO")

    def to_fifo():
        os.remove(later_fifo)
        os.mkfifo(later_fifo)

    empty_part = b'name="f"; filename=""\r\nContent-Type: application/octet-stream\r\n\r\n\r\n'
    rows = [
        ("the page's value is not sent", None, NO_FILE, None, empty_part),
        ("a typed name is shown, then sent", regular, "{0}[%s]" % regular, None,
         b'filename="up.txt"\r\nContent-Type: application/octet-stream\r\n\r\nUSER CHOSE THIS\r\n'),
        ("a FIFO", fifo, NOT_REGULAR, None, empty_part),
        ("a device", "/dev/zero", NOT_REGULAR, None, empty_part),
        ("a directory", root, IS_DIRECTORY, None, empty_part),
        ("a missing file", os.path.join(root, "gone"), MISSING, None, empty_part),
        ("a file that became a FIFO", later_fifo, "{0}[%s]" % later_fifo, to_fifo, None),
    ]
    for what, name, shown, before_submit, sent in rows:
        go(t, web.url("/upload.html"))
        screen = step(t, what + ": upload page", [], "{1}[Go]")
        check(NO_FILE in screen and "secret" not in screen,
              what + ": the control shows no file of the page's:\n" + screen)
        if name is not None:
            form_field(t, 0)
            step(t, what + ": file prompt", [], FILE_PROMPT)
            t.send_literal(name)
            t.send("Enter")
            screen = step(t, what + ": after the name", [], shown)
            if shown.startswith(NOT_SENT):
                check(NO_FILE in screen, what + ": the refused name is not taken:\n" + screen)
        if before_submit:
            before_submit()
        count = len(posts_so_far())
        form_field(t, 1)
        if sent is None:
            step(t, what + ": the note at submit", [], NOT_REGULAR)
            check(len(posts_so_far()) == count, what + ": nothing sent")
            continue
        step(t, what + ": the answer", [], "RECEIVED %d" % (count + 1))
        body = posts_so_far()[-1]
        check(sent in body and SECRET not in body, "%s: the body sent:\n%r" % (what, body))


LOCAL = "LOCAL SECRET TEXT"
REFUSED = ("\u30cd\u30c3\u30c8\u306e\u30da\u30fc\u30b8\u304b\u3089\u306f\u30ed\u30fc\u30ab\u30eb"
           "\u306e\u30d5\u30a1\u30a4\u30eb\u3092\u958b\u3051\u307e\u305b\u3093")
ASK = "\u30ed\u30fc\u30ab\u30eb\u306e\u30d5\u30a1\u30a4\u30eb\u3092\u958b\u304d\u307e\u3059\u304b? (y/N) "


def remote_pages(root):
    """The pages of the network that aim at the planted local file."""
    local = "file://" + os.path.join(root, "local.txt")
    saved = "ngres://%s?%s" % (os.path.join(root, "local.txt"), os.path.join(root, "local.head"))
    refresh = '<html><head><meta http-equiv=refresh content="0; url=%s"></head><body><p>%s</p></body></html>'
    form = ('<html><body><p>%s</p><form action="%s" method=%s><input name=q value=x>'
            '<input type=submit value=Go></form></body></html>')
    return {
        "/refresh-file.html": refresh % (local, "REFRESH TO FILE"),
        "/refresh-dir.html": refresh % ("file://" + root + "/", "REFRESH TO DIR"),
        "/refresh-saved.html": refresh % (saved, "REFRESH TO SAVED"),
        "/get-form.html": form % ("GET FORM", local, "get"),
        "/post-form.html": form % ("POST FORM", local, "post"),
        "/link.html": '<html><body><p>LINK PAGE</p><a href="%s">local</a></body></html>' % local,
    }


def local_files_from_the_network(t, web, root):
    with open(os.path.join(root, "local.txt"), "w") as f:
        f.write(LOCAL + "\n")
    with open(os.path.join(root, "local.head"), "wb") as f:
        f.write(b"HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\n\r\n")
    with open(os.path.join(root, "links.htm"), "w") as f:
        f.write('<html><body><p>LOCAL LINKS</p><a href="local.txt">local</a></body></html>')
    # Each row: the page, its text, the keys that make the move, and what
    # the local file (or the directory's listing) would show; the note
    # stands after the move and the page stays.
    refused = [
        ("a refresh to a file", "/refresh-file.html", "REFRESH TO FILE", [], LOCAL),
        ("a refresh to a directory", "/refresh-dir.html", "REFRESH TO DIR", [], "links.htm"),
        ("a refresh to a saved response", "/refresh-saved.html", "REFRESH TO SAVED", [], LOCAL),
        ("a GET form", "/get-form.html", "GET FORM", ["i", "1", "Enter"], LOCAL),
        ("a POST form", "/post-form.html", "POST FORM", ["i", "1", "Enter"], LOCAL),
    ]
    for what, path, text, keys, local_text in refused:
        go(t, web.url(path))
        step(t, what + ": the page", [], text)
        step(t, what + ": the note", keys, REFUSED)
        time.sleep(0.5)  # a refresh of 0 seconds would have gone by now
        screen = t.capture()
        check(text in screen and local_text not in screen,
              what + ": the page stays, nothing local shown:\n" + screen)
    # A followed link asks; the default is no, y follows, into a new
    # screen too (SHIFT+RETURN).
    go(t, web.url("/link.html"))
    step(t, "link page", [], "LINK PAGE")
    screen = step(t, "a link to a file asks", ["0", "Enter", "Enter"], ASK)
    bottom = [r for r in screen.split("\n") if ASK in r][0].rstrip()
    check(bottom.endswith("/local.txt") and LOCAL not in screen,
          "the file's name in view, nothing read before the answer:\n" + screen)
    t.send("Enter")
    time.sleep(0.5)
    screen = t.capture()
    check("LINK PAGE" in screen and LOCAL not in screen, "RETURN keeps the page:\n" + screen)
    step(t, "asked again", ["0", "Enter", "Enter"], ASK)
    step(t, "y follows", ["y"], LOCAL)
    go(t, web.url("/link.html"))
    step(t, "link page again", [], "LINK PAGE")
    step(t, "a new screen asks too", ["0", "Enter", "S-Enter"], ASK)
    step(t, "y opens it", ["y"], LOCAL)
    t.send("c")  # that screen closes; the link page is back
    step(t, "link page back", [], "LINK PAGE")
    # The user's own moves and a local page's links are not asked about.
    go(t, "file://" + os.path.join(root, "local.txt"))
    screen = step(t, "a typed file: URL", [], LOCAL)
    check(ASK not in screen, "a typed URL is not asked about:\n" + screen)
    go(t, "file://" + os.path.join(root, "links.htm"))
    step(t, "a local page", [], "LOCAL LINKS")
    screen = step(t, "its link opens at once", ["0", "Enter", "Enter"], LOCAL)
    check(ASK not in screen, "a local page's link is not asked about:\n" + screen)


def main():
    root = tempfile.mkdtemp(prefix="tabiro-local-e2e-")
    secret = os.path.join(root, "secret")
    with open(secret, "wb") as f:
        f.write(SECRET)
    page = ('<html><body><form action=/upload method=post enctype="multipart/form-data">'
            '<input type=file name=f value="%s"> <input type=submit name=go value=Go>'
            '</form></body></html>' % secret)
    work = os.path.join(root, "tmp")
    os.mkdir(work)
    try:
        with Servers() as s, Tmux() as t:
            routes = {"/upload.html": lambda h: answer(h, page), "/upload": upload}
            for path, text in remote_pages(root).items():
                routes[path] = lambda h, text=text: answer(h, text)
            web = s.python_http(routes)
            t.start("%s %s; exec sleep 60" % (os.path.join(BIN, "tabiro"), web.url("/upload.html")),
                    {"PATH": BIN + ":/usr/bin:/bin", "TMP": work, "HOME": root})
            uploads(t, web, root)
            local_files_from_the_network(t, web, root)
            t.send("q")
    finally:
        shutil.rmtree(root, ignore_errors=True)
    if failures:
        print("%d failure(s)" % len(failures))
        sys.exit(1)
    print("local files e2e: all checks passed")


if __name__ == "__main__":
    main()

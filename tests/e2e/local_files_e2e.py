"""A web page and the user's local files, in the real browser in tmux
against a logging server of our own on 127.0.0.1:

- uploads: a file control's page value is never sent; a name the user
  types is shown in the control, then sent; a directory, a FIFO,
  /dev/zero or a missing file gives a note at once (no hang), and a file
  that became a FIFO after it was named gives the note when the form is
  sent, with nothing sent.
"""
import os
import shutil
import sys
import tempfile
import threading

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
            web = s.python_http({"/upload.html": lambda h: answer(h, page), "/upload": upload})
            t.start("%s %s; exec sleep 60" % (os.path.join(BIN, "tabiro"), web.url("/upload.html")),
                    {"PATH": BIN + ":/usr/bin:/bin", "TMP": work, "HOME": root})
            uploads(t, web, root)
            t.send("q")
    finally:
        shutil.rmtree(root, ignore_errors=True)
    if failures:
        print("%d failure(s)" % len(failures))
        sys.exit(1)
    print("local files e2e: all checks passed")


if __name__ == "__main__":
    main()

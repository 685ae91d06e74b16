"""The host a shown URL goes to, in a real tmux pane against the tests' own
server on 127.0.0.1: a link whose user-info spells a bank and runs past
the row shows the real host (127.0.0.1) on the bottom line when its
number is typed, with the user-info as a mark, and the second RETURN goes
to that host; page information and the selection menu show a user-info
part as the mark too, the password nowhere, and so does the "goto" line
that stands while the first page loads, on one row, and the link
extractor's progress line the console shows while the page is prepared."""
import os
import re
import shutil
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from servers import Servers  # noqa: E402
from tmuxlib import Tmux  # noqa: E402
from checks import check, failures, step  # noqa: E402

BIN = os.path.abspath(os.environ.get("TABIRO_BIN_DIR", "build/bin"))

FAKE_HOST = "http://www.bank.example" + "x" * 40
LONG_PATH = "/" + "p" * 200
PAGE = """<html><head><title>Links</title></head><body>
<p><a href="{fake}@127.0.0.1:{port}{path}">your bank</a></p>
<p><a href="http://user:secret@127.0.0.1:{port}/file.bin">a file</a></p>
</body></html>
"""
# The mark for a user-info part, as the console draws it: "…" takes two
# columns, and the terminal draws it in one and a pad.
MARK = "… "
REAL = b"<html><body><p>REAL HOST PAGE</p></body></html>\n"


# Long enough for the line a load writes to be read on the screen.
SLOW = 1.5


def answer(body, kind, asked, path, delay=0):
    def route(handler):
        asked.append(path)
        time.sleep(delay)
        handler.send_response(200)
        handler.send_header("Content-Type", kind)
        handler.send_header("Content-Length", str(len(body())))
        handler.end_headers()
        handler.wfile.write(body())
    return route


def bottom(t, starts, timeout=10):
    """The bottom row once it starts with starts (else what it holds)."""
    deadline = time.time() + timeout
    line = ""
    while time.time() < deadline:
        line = t.capture().split("\n")[24].rstrip()
        if line.startswith(starts):
            return line
        time.sleep(0.05)
    return line


def goto_line(t, timeout=10):
    """The screen's row that starts with "goto " while a page loads, and
    the row under it ("" for none)."""
    deadline = time.time() + timeout
    while time.time() < deadline:
        rows = t.capture().split("\n")
        for i, row in enumerate(rows):
            if row.startswith("goto "):
                return row.rstrip(), rows[i + 1].rstrip() if i + 1 < len(rows) else ""
        time.sleep(0.05)
    return "", ""


def main():
    root = tempfile.mkdtemp(prefix="tabiro-shown-host-e2e-")
    asked = []
    port = []
    page = lambda: PAGE.format(fake=FAKE_HOST, port=port[0], path=LONG_PATH).encode()  # noqa: E731
    try:
        with Servers() as s, Tmux() as t:
            web = s.python_http({
                "/": answer(page, "text/html", asked, "/", SLOW),
                LONG_PATH: answer(lambda: REAL, "text/html", asked, LONG_PATH, SLOW),
                "/file.bin": answer(lambda: b"\x00\x01binary", "application/x-e2e-thing", asked, "/file.bin")})
            port.append(web.port)
            real = "http://%s@127.0.0.1:%d/" % (MARK, web.port)
            # The line a load writes stands while the first page comes:
            # its URL as the bottom line shows a link, on one row.
            with Tmux() as first:
                first.start("%s '%s@127.0.0.1:%d%s'; exec sleep 60" % (os.path.join(BIN, "tabiro"), FAKE_HOST,
                                                                        web.port, LONG_PATH),
                            {"PATH": BIN + ":/usr/bin:/bin", "TMP": root})
                line, under = goto_line(first)
                check(line.startswith("goto " + real + "ppp") and line.endswith("ppp") and "…" in line[len(real):]
                      and "bank" not in line, "the goto line marks the user-info and cuts the path: %r" % line)
                check(not under.startswith("p"), "the goto line keeps to one row: %r then %r" % (line, under))
                step(first, "the first page", [], "REAL HOST PAGE")
                first.send("q")
            del asked[:]
            t.start("%s %s; exec sleep 60" % (os.path.join(BIN, "tabiro"),
                                             "http://user:secret@127.0.0.1:%d/" % web.port),
                    {"PATH": BIN + ":/usr/bin:/bin", "TMP": root})
            # The page comes after SLOW: the record starts well before the
            # extractor runs.
            record = os.path.join(root, "pane.out")
            t.record(record)
            line, _ = goto_line(t)
            check(line == "goto " + real, "the goto line leaves the password out: %r" % line)
            step(t, "the page of links", [], "your bank")
            with open(record, "rb") as f:
                written = f.read().decode("utf-8", "replace")
            bases = re.findall(r"\[BaseURI\] ([^\r\n]*)", written)
            # The console pads the two-column mark where the terminal
            # draws it in one, as it does on the screen.
            shown = r"http://… ?@127\.0\.0\.1:%d/" % web.port
            check(len(bases) == 1 and re.fullmatch(shown, bases[0]),
                  "the extractor's progress line marks the user-info: %r" % bases)

            t.send("0")
            t.send("Enter")
            line = bottom(t, "0 http")
            check(line.startswith("0 " + real + "ppp") and line.endswith("ppp") and "…" in line[len(real):],
                  "the bottom line shows the real host, the path cut: %r" % line)
            check("bank" not in line, "the user-info never passes for the host: %r" % line)
            step(t, "the link goes to the host shown", ["Enter"], "REAL HOST PAGE")
            check(asked.count(LONG_PATH) == 1, "the server on 127.0.0.1 was asked: %r" % asked)

            screen = step(t, "page information", ["="], "[このページの情報]")
            check("URL        : " + real + "ppp" in screen and "bank" not in screen,
                  "page information marks the user-info:\n" + screen)
            t.send("Escape")
            step(t, "back to the links", ["Left"], "your bank")

            screen = step(t, "the menu of a file", ["1", "Enter", "Enter"], "[0] ディスクに保存")
            first = screen.split("\n")[0].rstrip()
            check(first == real + "file.bin", "the menu's URL: %r" % first)
            check("secret" not in screen, "no password on the screen:\n" + screen)
            t.send("q")
    finally:
        shutil.rmtree(root, ignore_errors=True)
    if failures:
        print("%d failure(s)" % len(failures))
        sys.exit(1)
    print("shown host e2e passed")


if __name__ == "__main__":
    main()

"""Text documents end to end: the real browser in tmux against the tests'
own HTTP server on 127.0.0.1 and on local files.

A UTF-8 text, an EUC-JP text with its charset header, a UTF-16 text
with its mark and without, and UTF-32 texts with their mark and without
read as Japanese; a TSV lines its columns up at the stops of
8; a text holding ESC[2J, OSC 52 and a C1 CSI shows them as ^[ and the
geta mark, the browser's screen stays, and the bytes that reach the
terminal (tmux pipe-pane records them) hold none of them; text/markdown, a
local README.md, GPL-3 (no rule names it) and ch01.ja.html (two dots) by
file: read as text or HTML; in a 60-column window a page is laid out at 59
columns and a text wraps there, and a resize to 100 lays the page out at
79 again, the same part of it on the screen."""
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
TABIRO = os.path.join(BIN, "tabiro")
GPL = "/usr/share/common-licenses/GPL-3"

JAPANESE = "日本語のテキストです。文字コードを正しく判定できるように、ある程度の長さの文を書きます。"
EVIL = ("EVIL TEXT START\n"
        "clear \x1b[2JFAKE SCREEN\n"
        "clip \x1b]52;c;ZWNobyBvd25lZA==\x07 after\n"
        "csi \u009b2J c1 after\n"
        "EVIL TEXT END\n")
LONG_PARA = " ".join("word%03d" % i for i in range(400))
NARROW_PAGE = ("<html><head><title>Narrow</title></head><body><h1>NARROW PAGE</h1>\n" +
               "".join("<p>para %d %s</p>\n" % (i, LONG_PARA[:300]) for i in range(40)) +
               "</body></html>\n")


# UTF-16 and UTF-32 texts, with their mark and without: (path, the text's
# first word, its codec, whether the mark is written)
WIDE_TEXTS = [("/utf16le-bare.txt", "UTF16LE", "utf-16-le", False),
              ("/utf16be-bare.txt", "UTF16BE", "utf-16-be", False),
              ("/utf32le.txt", "UTF32LE", "utf-32-le", True),
              ("/utf32be-bare.txt", "UTF32BE", "utf-32-be", False)]


def wide_text(label, codec, marked):
    return (("\ufeff" if marked else "") + label + " " + JAPANESE + "\nline two\n").encode(codec)


def answer(content_type, body):
    def route(h):
        h.send_response(200)
        h.send_header("Content-Type", content_type)
        h.send_header("Content-Length", str(len(body)))
        h.end_headers()
        h.wfile.write(body)
    return route


def env_for(work):
    return {"PATH": BIN + ":/usr/bin:/bin", "COMSPEC": os.path.join(BIN, "tbcmd"), "TMP": work}


def jump(t, url):
    t.send("g")
    t.wait_for("URL>")
    t.send("C-x")
    t.send_literal(url)
    t.send("Enter")


def over_http(t, web, record):
    t.start("%s %s; exec sleep 60" % (TABIRO, web.url("/utf8.txt")), env)
    step(t, "UTF-8 text", [], JAPANESE[:10])
    jump(t, web.url("/euc.txt"))
    step(t, "EUC-JP text with its charset", [], "EUC " + JAPANESE[:8])
    jump(t, web.url("/utf16.txt"))
    step(t, "UTF-16 text with its mark", [], "UTF16 " + JAPANESE[:8])
    for path, label, codec, marked in WIDE_TEXTS:
        jump(t, web.url(path))
        step(t, "%s text%s" % (label, " with its mark" if marked else ""), [], label + " " + JAPANESE[:8])
    jump(t, web.url("/data.tsv"))
    screen = step(t, "TSV", [], "name    size    kind")
    check("a       12      text" in screen and "longer  3456    binary" in screen,
          "the TSV columns stand at the stops of 8:\n" + screen)
    jump(t, web.url("/style.css"))
    step(t, "text/css", [], "body { color: red; }")
    jump(t, web.url("/notes"))
    step(t, "text/markdown", [], "# Notes heading")
    jump(t, web.url("/data.json"))
    step(t, "application/json", [], '{"key": "value"}')

    t.tmux("pipe-pane", "-o", "-t", "0", "cat >> %s" % shellquote(record))
    time.sleep(0.3)
    jump(t, web.url("/evil.txt"))
    screen = step(t, "the text with controls", [], "EVIL TEXT END")
    check("clear ^[[2JFAKE SCREEN" in screen, "ESC[2J shown as ^[:\n" + screen)
    check("clip ^[]52;c;ZWNobyBvd25lZA==^G after" in screen, "OSC 52 shown:\n" + screen)
    check("csi 〓2J c1 after" in screen, "the C1 CSI shown as the geta mark:\n" + screen)
    check(screen.split("\n")[0].startswith("EVIL TEXT START"), "the page is still on screen:\n" + screen)
    time.sleep(0.5)
    t.tmux("pipe-pane", "-t", "0")
    with open(record, "rb") as f:
        sent = f.read()
    check(len(sent) > 0, "pipe-pane recorded the terminal's bytes")
    check(b"\x1b]" not in sent, "no OSC reached the terminal: %r" % sent[:400])
    check(b"\x1b[2JFAKE" not in sent, "the text's ESC[2J never reached the terminal")
    check(b"\xc2\x9b" not in sent and b"\x9b" not in sent, "no C1 CSI reached the terminal")
    print("reached the terminal while the text was shown: %d bytes, escapes %s" %
          (len(sent), sorted(set(re.findall(rb"\x1b\[[0-9;>?]*[A-Za-z]|\x1b[^\[]", sent)))))
    t.send("q")


def locally(t, www, work):
    t.start("%s %s; exec sleep 60" % (TABIRO, "file://" + os.path.join(www, "README.md")), env_for(work))
    step(t, "README.md by file:", [], "README HEADING")
    jump(t, "file://" + GPL)
    step(t, "GPL-3: no rule names it, it reads as text", [], "GNU GENERAL PUBLIC LICENSE")
    jump(t, "file://" + os.path.join(www, "ch01.ja.html"))
    screen = step(t, "ch01.ja.html", [], "CHAPTER ONE")
    check("<h1>" not in screen, "ch01.ja.html is laid out as HTML:\n" + screen)
    jump(t, "file://" + os.path.join(www, "blob"))
    step(t, "a binary file keeps the menu", [], "不明")
    t.send("q")


def narrow(t, web, work):
    t.start("%s %s; exec sleep 60" % (TABIRO, web.url("/narrow.html")), env_for(work))
    screen = step(t, "page in 60 columns", [], "NARROW PAGE")
    widest = max(len(line.rstrip()) for line in screen.split("\n"))
    check(widest <= 60, "the page fits 60 columns (widest %d):\n%s" % (widest, screen))
    check(any(len(line.rstrip()) > 50 for line in screen.split("\n")), "the page uses the width:\n" + screen)
    for _ in range(30):
        t.send("Down")
    time.sleep(1.0)
    before = t.capture()
    para = re.search(r"para (\d+)", before)
    t.tmux("resize-window", "-t", "0", "-x", "100", "-y", "25")
    deadline = time.time() + 15
    after = t.capture()
    def widest_words(screen):
        return max([len(line.rstrip()) for line in screen.split("\n") if "word" in line] or [0])
    while time.time() < deadline:
        after = t.capture()
        if widest_words(after) > 60:
            break
        time.sleep(0.1)
    widest = widest_words(after)
    check(60 < widest <= 80, "at 100 columns the page is laid out at 79 (widest %d):\n%s" % (widest, after))
    seen = [int(n) for n in re.findall(r"para (\d+)", after)]
    check(para is not None and seen and min(abs(n - int(para.group(1))) for n in seen) <= 3,
          "the resize keeps the reading position (before %s, after %s):\n%s\n%s" %
          (para and para.group(1), seen, before, after))
    jump(t, web.url("/long.txt"))
    t.tmux("resize-window", "-t", "0", "-x", "60", "-y", "25")
    screen = step(t, "a long text line wraps at 59", [], "word000")
    # The text is drawn again once it is wrapped at the new width.
    def wrapped(screen):
        return any(line.rstrip().startswith("word") and 55 <= len(line.rstrip()) <= 59
                   for line in screen.split("\n"))
    deadline = time.time() + 15
    while not wrapped(screen) and time.time() < deadline:
        time.sleep(0.1)
        screen = t.capture()
    check(wrapped(screen) and all(len(line.rstrip()) <= 59 for line in screen.split("\n")),
          "text rows wrap one column short of 60:\n" + screen)
    t.send("q")


def main():
    global env
    root = tempfile.mkdtemp(prefix="tabiro-text-e2e-")
    try:
        with Servers() as s:
            www = os.path.realpath(s.path("www"))
            os.makedirs(www, exist_ok=True)
            files = {
                "README.md": "README HEADING\n\n* a list item\n\tan indented line\n",
                "ch01.ja.html": "<html><body><h1>CHAPTER ONE</h1><p>" + JAPANESE + "</p></body></html>\n",
            }
            for name, text in files.items():
                with open(os.path.join(www, name), "w") as f:
                    f.write(text)
            with open(os.path.join(www, "blob"), "wb") as f:
                f.write(bytes(range(256)) * 8)
            tsv = "name\tsize\tkind\na\t12\ttext\nlonger\t3456\tbinary\n"
            routes = {
                "/utf8.txt": answer("text/plain", (JAPANESE + "\n").encode()),
                "/euc.txt": answer("text/plain; charset=EUC-JP", ("EUC " + JAPANESE + "\n").encode("euc_jp")),
                "/utf16.txt": answer("text/plain", ("\ufeffUTF16 " + JAPANESE + "\n").encode("utf-16-le")),
                "/data.tsv": answer("text/tab-separated-values", tsv.encode()),
                **{w[0]: answer("text/plain", wide_text(*w[1:])) for w in WIDE_TEXTS},
                "/style.css": answer("text/css", b"body { color: red; }\n"),
                "/notes": answer("text/markdown; charset=utf-8", b"# Notes heading\n"),
                "/data.json": answer("application/json", b'{"key": "value"}\n'),
                "/evil.txt": answer("text/plain; charset=utf-8", EVIL.encode()),
                "/narrow.html": answer("text/html", NARROW_PAGE.encode()),
                "/long.txt": answer("text/plain", (LONG_PARA + "\n").encode()),
            }
            web = s.python_http(routes)
            for i, (width, scenario) in enumerate([
                    (80, lambda t, w: over_http(t, web, os.path.join(w, "..", "record%d" % i))),
                    (80, lambda t, w: locally(t, www, w)),
                    (60, lambda t, w: narrow(t, web, w))]):
                work = os.path.join(root, "tmp%d" % i)
                os.makedirs(work)
                env = env_for(work)
                with Tmux(width=width) as t:
                    scenario(t, work)
    finally:
        shutil.rmtree(root, ignore_errors=True)
    finish("text e2e")


if __name__ == "__main__":
    main()

"""Every script on the terminal the user has, end to end: the real browser
in tmux against the tests' own HTTP server on 127.0.0.1.

On a UTF-8 terminal (C.UTF-8) a page in French, German, Chinese, Korean,
Russian and Greek with emoji and curly quotes shows each word as written,
with no blank added and no geta mark; a typed cafe-with-accent URL and a
typed form value reach the server as percent-encoded UTF-8; a search for a
Hangul word finds it; a UTF-8 text shows its Hangul and emoji; SaveText
writes UTF-8; a 120-column window lays the page out at 119 columns, and
at 120 and 200 columns the search prompt takes a word as wide as its row. On an
EUC-JP terminal (a locale made with localedef) the terminal gets Japanese
in EUC-JP, and under the C locale it gets today's bytes: the Shift_JIS
rendering converted to UTF-8 (tmux pipe-pane records what reached it)."""
import os
import shutil
import subprocess
import sys
import tempfile
import time
import unicodedata
import urllib.parse

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from servers import Servers  # noqa: E402
from tmuxlib import Tmux, shellquote  # noqa: E402
from checks import check, step, finish  # noqa: E402

BIN = os.path.abspath(os.environ.get("TABIRO_BIN_DIR", "build/bin"))
TABIRO = os.path.join(BIN, "tabiro")
UTF8 = {"LANG": "C.UTF-8", "LC_ALL": "C.UTF-8"}

WORDS = ["café", "naïve", "Straße", "Größe", "简体中文", "한국어", "Русский", "Ελλάδα",
         "😀", "“quoted”", "It’s", "± 0.5 °C", "©"]
INTL = ("<html><head><meta charset=utf-8><title>Intl</title></head><body>\n"
        "<p>French: café naïve</p><p>German: Straße Größe</p><p>Chinese: 简体中文</p>\n"
        "<p>Korean: 한국어 문장</p><p>Russian: Русский язык</p><p>Greek: Ελλάδα</p>\n"
        "<p>Emoji: 😀 done</p><p>Quotes: “quoted” It’s ± 0.5 °C ©</p>\n"
        "<p><a href=\"/form.html\">to the form</a></p></body></html>\n")
FORM = ("<html><head><meta charset=utf-8></head><body><form action=\"/find\">"
        "Query: <input name=q value=old> <input type=submit name=go value=Go></form></body></html>\n")
TEXT = "TEXT START\n한국어 텍스트 😀 끝\nTEXT END\n"
LONG = ("<html><body><p>" + " ".join("w%03d" % i for i in range(300)) + "</p></body></html>\n")
JAPANESE = "日本語の文章です"
# A title and a search word longer than 75 bytes of Hangul hold (24
# characters), and a decoy row sharing the word's first 24 characters.
HANGUL_WORD = "".join("한국어문장" for _ in range(6))
HANGUL_TITLE = "".join("제목" for _ in range(20))
HANGUL = ("<html><head><meta charset=utf-8><title>" + HANGUL_TITLE + "</title></head><body>\n"
          "<p>decoy " + HANGUL_WORD[:24] + "x</p>" + "".join("<p>row %d</p>" % i for i in range(40)) +
          "<p>whole " + HANGUL_WORD + "</p></body></html>\n")
# A search word of one-column letters of four bytes (U+1D400 on) as wide
# as a wide terminal's prompt row less a few columns, and a decoy row
# sharing its first 74 letters (the prompt's room at 80 columns).
def wide_word(width):
    return "".join(chr(0x1D400 + i % 26) for i in range(width - 10))


def wide_page(width):
    word = wide_word(width)
    return ("<html><head><meta charset=utf-8></head><body><p>top</p>\n<p>decoy " + word[:74] + "x</p>" +
            "".join("<p>row %d</p>" % i for i in range(40)) + "<p>whole " + word + "</p></body></html>\n")


JA_PAGE = ("<html><head><meta charset=utf-8></head><body><p>JA " + JAPANESE + "</p></body></html>\n")

seen = []  # path with query of every request
bodies = []  # (path with query, body) of every request to /sent

# Text typed on a UTF-8 terminal into a form of a page in another set goes
# out in that set, a character it lacks as a character reference.
TYPED = "naïve Ελλάδα 한 日本"
FORM_SETS = [("shift_jis", "cp932", "get"), ("euc-jp", "euc_jp", "post"),
             ("iso-8859-1", "cp1252", "post"), ("utf-8", "utf-8", "post")]


def answer(content_type, body):
    def route(h):
        seen.append(h.path)
        h.send_response(200)
        h.send_header("Content-Type", content_type)
        h.send_header("Content-Length", str(len(body)))
        h.end_headers()
        h.wfile.write(body)
    return route


def record_sent(h):
    length = int(h.headers.get("Content-Length") or 0)
    bodies.append((h.path, h.rfile.read(length) if length else b""))
    answer("text/html", b"<p>SENT</p>")(h)


def set_form(label, codec, method):
    html = ("<html><head><meta charset=%s></head><body><p>SET %s</p><form action=\"/sent\" method=%s>"
            "<input name=q value=old> <input type=submit name=go value=Go></form></body></html>\n"
            % (label, label, method))
    return answer("text/html; charset=" + label, html.encode(codec))


def env_for(work, locale):
    env = {"PATH": BIN + ":/usr/bin:/bin", "COMSPEC": os.path.join(BIN, "tbcmd"), "TMP": work}
    env.update(locale)
    return env


def jump(t, url):
    t.send("g")
    t.wait_for("URL>")
    t.send("C-x")
    t.send_literal(url)
    t.send("Enter")


def record_start(t, path):
    t.tmux("pipe-pane", "-o", "-t", "0", "cat >> %s" % shellquote(path))
    time.sleep(0.3)


def record_end(t, path):
    time.sleep(0.5)
    t.tmux("pipe-pane", "-t", "0")
    with open(path, "rb") as f:
        return f.read()


def every_script(t, web, work):
    t.start("%s %s; exec sleep 60" % (TABIRO, web.url("/intl.html")), env_for(work, UTF8))
    screen = step(t, "the page of every script", [], "Quotes:")
    for word in WORDS:
        check(word in screen, "%r shown as written:\n%s" % (word, screen))
    check("〓" not in screen, "no geta mark:\n" + screen)
    check("Р у с" not in screen and "“ quoted" not in screen and "It’ s" not in screen,
          "no blank added after a character:\n" + screen)

    # A search for a Hangul word finds its row.
    step(t, "search prompt", ["/"], "検索>")
    t.send_literal("문장")
    screen = step(t, "Hangul found", ["Enter"], "Korean: 한국어 문장")
    check(screen.split("\n")[0].startswith("Korean: 한국어 문장"), "the match's row at the top:\n" + screen)
    check("見つかりません" not in screen, "the search did not fail:\n" + screen)

    # A typed URL with an accent goes out as percent-encoded UTF-8.
    jump(t, web.url("/café"))
    step(t, "the accented path", [], "CAFE PAGE")
    check("/caf%C3%A9" in seen, "the server was asked /caf%%C3%%A9: %r" % seen)

    # A typed form value reaches the server in the page's UTF-8.
    jump(t, web.url("/form.html"))
    step(t, "form page", [], "Query:")
    step(t, "FormField prompt", ["i"], "フォーム番号>")
    t.send_literal("0")
    t.send("Enter")
    step(t, "field prompt", [], "{0}>old")
    t.send("C-x")
    t.send_literal("naïve Ελλάδα 한")
    t.send("Enter")
    step(t, "the value on the page", [], "{0}[naïve Ελλάδα 한")
    step(t, "FormField prompt", ["i"], "フォーム番号>")
    t.send_literal("1")
    t.send("Enter")
    step(t, "the answer", [], "FOUND")
    query = [p for p in seen if p.startswith("/find?")]
    want = "q=" + urllib.parse.quote_plus("naïve Ελλάδα 한")
    check(query and query[-1].startswith("/find?" + want), "the query in UTF-8 (%s): %r" % (want, query))

    # A UTF-8 text file, then SaveText of it.
    jump(t, web.url("/text.txt"))
    screen = step(t, "UTF-8 text", [], "TEXT END")
    check("한국어 텍스트 😀 끝" in screen, "the text's Hangul and emoji:\n" + screen)
    jump(t, web.url("/intl.html"))
    step(t, "back to the page", [], "Quotes:")
    saved = os.path.join(work, "saved.txt")
    step(t, "save: format", ["s"], "ファイル形式>")
    t.send_literal("1")
    step(t, "save: name", ["Enter"], "ファイル名>")
    t.send("C-x")
    t.send_literal(saved)
    step(t, "saved", ["Enter"], "Quotes:")
    time.sleep(0.3)
    try:
        with open(saved, "rb") as f:
            text = f.read().decode("utf-8")
        check(all(w in text for w in WORDS), "SaveText wrote UTF-8 with every word:\n" + text)
    except (OSError, UnicodeDecodeError) as e:
        check(False, "the saved text is UTF-8: %s" % e)
    t.send("q")


def long_hangul(t, web, work):
    t.start("%s %s; exec sleep 60" % (TABIRO, web.url("/hangul.html")), env_for(work, UTF8))
    step(t, "the Hangul page", [], "decoy")
    # The search prompt takes a row of Hangul: 30 characters find the
    # whole word, not the decoy's first 24.
    step(t, "search prompt", ["/"], "検索>")
    t.send_literal(HANGUL_WORD)
    screen = step(t, "the whole word found", ["Enter"], "whole " + HANGUL_WORD)
    check(screen.split("\n")[0].startswith("whole " + HANGUL_WORD), "the whole word's row at the top:\n" + screen)
    # The title keeps the columns of its line, 35 Hangul characters, not
    # the 23 of 79 bytes.
    screen = step(t, "page information", ["="], "タイトル")
    shown = [line for line in screen.split("\n") if "タイトル" in line]
    check(shown and HANGUL_TITLE[:33] in shown[0], "the title's 35 characters shown as fit:\n" + screen)
    t.send("Escape")
    t.send("q")


def wide_search(t, web, work, width):
    # On a wide terminal the search prompt takes the row after it: the
    # word is shown whole on the bottom line and found whole, not the
    # decoy sharing the 74 letters of an 80-column row.
    t.start("%s %s; exec sleep 60" % (TABIRO, web.url("/wide%d.html" % width)), env_for(work, UTF8))
    step(t, "the wide page", [], "decoy")
    word = wide_word(width)
    step(t, "search prompt", ["/"], "検索>")
    t.send_literal(word)
    screen = step(t, "the word typed whole", [], "検索>" + word)
    check(screen.split("\n")[24].rstrip() == "検索>" + word, "at %d columns the prompt holds the word:\n%s" % (width, screen))
    screen = step(t, "the whole word found", ["Enter"], "whole " + word)
    check(screen.split("\n")[0].rstrip() == "whole " + word, "at %d the whole word's row at the top:\n%s" % (width, screen))
    t.send("q")


def form_sets(t, web, work):
    t.start("%s %s; exec sleep 60" % (TABIRO, web.url("/intl.html")), env_for(work, UTF8))
    step(t, "the first page", [], "Quotes:")
    for label, codec, method in FORM_SETS:
        jump(t, web.url("/set-%s.html" % label))
        step(t, label + " form", [], "SET " + label)
        step(t, "FormField prompt", ["i"], "フォーム番号>")
        t.send_literal("0")
        step(t, "field prompt", ["Enter"], "{0}>old")
        t.send("C-x")
        t.send_literal(TYPED)
        step(t, "the value on the page", ["Enter"], "{0}[" + TYPED)
        step(t, "FormField prompt", ["i"], "フォーム番号>")
        t.send_literal("1")
        step(t, label + " sent", ["Enter"], "SENT")
        want = "q=" + urllib.parse.quote_plus(TYPED.encode(codec, errors="xmlcharrefreplace")) + "&go=Go"
        got = bodies[-1][1].decode("ascii") if method == "post" else bodies[-1][0].partition("?")[2]
        check(got == want, "%s: the form's set, references for the rest:\n%s\n%s" % (label, got, want))
    t.send("q")


# Paragraphs of Hangul that wrap at 80 columns and at 120.
PARAGRAPHS = ("<html><head><meta charset=utf-8></head><body>" + "".join(
    "<p>para %03d " % i + " ".join("한국어%04d" % (i * 12 + j) for j in range(12)) + "</p>"
    for i in range(200)) + "</body></html>\n")


def columns(text):
    return sum(2 if unicodedata.east_asian_width(c) in "WF" else 1 for c in text)


def resized(t, web, work):
    # A resize lays the page out again where the reader was: the word at
    # the top, inside a paragraph's second row, stays on the top row at
    # 120 columns, and that row's first word at 80 again.
    t.start("%s %s; exec sleep 60" % (TABIRO, web.url("/paragraphs.html")), env_for(work, UTF8))
    step(t, "the paragraphs", [], "para 000")
    for _ in range(15):
        t.send("Space")
    t.send("Down")
    time.sleep(0.5)
    t.wait_idle()
    before = t.capture().split("\n")[0]
    check(before.startswith("한국어") and "para" not in before, "a paragraph's second row at the top: " + before)
    for width in (120, 80):
        word = before.split()[0]
        t.tmux("resize-window", "-t", "0", "-x", str(width))
        time.sleep(1.0)
        t.wait_idle()
        top = t.capture().split("\n")[0]
        widest = max(columns(line.rstrip()) for line in t.capture().split("\n"))
        check(word in top.split(), "at %d columns %s stays on the top row: %s" % (width, word, top))
        check(widest > 100 if width == 120 else widest < 80, "laid out at %d columns (%d)" % (width, widest))
        before = top
    # Keys typed while the page is laid out again wait as typed: the RETURN
    # of a URL typed at once still opens it.
    t.tmux("resize-window", "-t", "0", "-x", "100")
    t.send("g")
    t.send("C-x")
    t.send_literal(web.url("/long.html"))
    t.send("Enter")
    step(t, "its RETURN opened it", [], "w000")
    t.send("q")


def wide(t, web, work):
    t.start("%s %s; exec sleep 60" % (TABIRO, web.url("/long.html")), env_for(work, UTF8))
    screen = step(t, "a long paragraph at 120 columns", [], "w000")
    widest = max(len(line.rstrip()) for line in screen.split("\n"))
    check(100 < widest <= 119, "the page uses the 120 columns less one (widest %d):\n%s" % (widest, screen))
    t.send("q")


def capped(t, web, work, config):
    env = env_for(work, UTF8)
    env["XDG_CONFIG_HOME"] = config
    t.start("%s %s; exec sleep 60" % (TABIRO, web.url("/long.html")), env)
    screen = step(t, "a long paragraph capped at 80 columns", [], "w000")
    widest = max(len(line.rstrip()) for line in screen.split("\n"))
    check(60 < widest <= 79, "setting 105 caps the console at 80 (widest %d):\n%s" % (widest, screen))
    t.send("q")


def make_locale(root, name, charmap):
    """A locale of the ja_JP source in charmap, in a folder of the test's
    own; None when the machine cannot make it."""
    path = os.path.join(root, "locales")
    os.makedirs(path, exist_ok=True)
    done = subprocess.run(["localedef", "-c", "--no-warnings=ascii", "-f", charmap, "-i", "ja_JP",
                           os.path.join(path, name)], capture_output=True)
    return path if os.path.isdir(os.path.join(path, name)) or done.returncode == 0 else None


def japanese_bytes(t, web, work, locale, record):
    # The browser starts after a second, once the recording runs.
    line = "sleep 1; %s %s; exec sleep 60" % (TABIRO, web.url("/ja.html"))
    t.start("sh -c %s" % shellquote(line), env_for(work, locale))
    record_start(t, record)
    time.sleep(1.0)
    t.wait_idle()
    sent = record_end(t, record)
    t.send("q")
    return sent


def euc_save_name(t, web, work, euc, root):
    # SaveText under a name typed in EUC-JP: the file system gets the
    # name in EUC-JP, the locale's code, as the terminal typed it.
    t.start("%s %s; exec sleep 60" % (TABIRO, web.url("/ja.html")), env_for(work, euc))
    time.sleep(1.5)
    t.wait_idle()
    t.send("s")
    time.sleep(0.5)
    t.send_literal("1")
    t.send("Enter")
    time.sleep(0.5)
    t.send("C-x")
    t.send_literal(work + "/")
    t.tmux("send-keys", "-t", "0", "-H", *("%02x" % b for b in "日本.txt".encode("euc_jp")))
    t.send("Enter")
    time.sleep(1.0)
    t.wait_idle()
    names = os.listdir(work.encode())
    check("日本.txt".encode("euc_jp") in names, "the save name in EUC-JP: %r" % names)
    t.send("q")


def companions_in(env):
    """What each companion's usage prints to a pipe under env."""
    out = {}
    for name in ("tagsift", "tbcmd"):  # tbcache's usage is ASCII
        done = subprocess.run([os.path.join(BIN, name), "--help"], capture_output=True, env=env)
        out[name] = done.stdout + done.stderr
    return out


def main():
    root = tempfile.mkdtemp(prefix="tabiro-intl-e2e-")
    try:
        with Servers() as s:
            routes = {"/set-%s.html" % label: set_form(label, codec, method) for label, codec, method in FORM_SETS}
            web = s.python_http({**routes,
                "/intl.html": answer("text/html", INTL.encode()),
                "/caf%C3%A9": answer("text/html", b"<p>CAFE PAGE</p>"),
                "/form.html": answer("text/html", FORM.encode()),
                "/find": answer("text/html", b"<p>FOUND</p>"),
                "/text.txt": answer("text/plain", TEXT.encode()),
                "/long.html": answer("text/html", LONG.encode()),
                "/ja.html": answer("text/html", JA_PAGE.encode()),
                "/hangul.html": answer("text/html", HANGUL.encode()),
                "/sent": record_sent,
                "/paragraphs.html": answer("text/html", PARAGRAPHS.encode()),
                "/wide120.html": answer("text/html", wide_page(120).encode()),
                "/wide200.html": answer("text/html", wide_page(200).encode()),
            })
            config = os.path.join(root, "config")
            os.makedirs(os.path.join(config, "tabiro"))
            with open(os.path.join(config, "tabiro", "TABIRO.DEF"), "wb") as f:
                f.write(b"[general]\r\n105 80\r\n")
            runs = [(80, lambda t, w: every_script(t, web, w)), (80, lambda t, w: long_hangul(t, web, w)),
                    (80, lambda t, w: form_sets(t, web, w)), (80, lambda t, w: resized(t, web, w)),
                    (120, lambda t, w: wide(t, web, w)),
                    (120, lambda t, w: capped(t, web, w, config)),
                    (120, lambda t, w: wide_search(t, web, w, 120)),
                    (200, lambda t, w: wide_search(t, web, w, 200))]
            for i, (width, scenario) in enumerate(runs):
                work = os.path.join(root, "tmp%d" % i)
                os.makedirs(work)
                with Tmux(width=width) as t:
                    scenario(t, work)

            # The Shift_JIS path under C: the rendering's Shift_JIS reaches
            # the terminal converted to UTF-8, as ever.
            work = os.path.join(root, "c")
            os.makedirs(work)
            with Tmux() as t:
                sent = japanese_bytes(t, web, work, {"LANG": "C", "LC_ALL": "C"}, os.path.join(root, "c.rec"))
                check(JAPANESE.encode("utf-8") in sent, "under C the terminal gets UTF-8: %r" % sent[:300])

            locales = make_locale(root, "ja_JP.EUC-JP", "EUC-JP")
            if not check(locales is not None, "localedef made ja_JP.EUC-JP"):
                return
            work = os.path.join(root, "euc")
            os.makedirs(work)
            with Tmux() as t:
                # glibc keeps the list of a LOCPATH it loaded a locale from
                # for the life of the process: no leak of ours to report.
                euc = {"LANG": "ja_JP.EUC-JP", "LC_ALL": "ja_JP.EUC-JP", "LOCPATH": locales,
                       "ASAN_OPTIONS": "detect_leaks=0"}
                sent = japanese_bytes(t, web, work, euc, os.path.join(root, "euc.rec"))
                check(JAPANESE.encode("euc_jp") in sent, "an EUC-JP terminal gets EUC-JP: %r" % sent[:300])
                check(JAPANESE.encode("utf-8") not in sent, "and no UTF-8 of it")
            with Tmux() as t:
                work = os.path.join(root, "euc-save")
                os.makedirs(work)
                euc_save_name(t, web, work, euc, root)
            # The companions' usage, redirected, in EUC-JP: the UTF-8
            # locale's text in the other code.
            utf8 = companions_in({**os.environ, **UTF8})
            for name, text in companions_in({**os.environ, **euc}).items():
                want = utf8[name].decode("utf-8").encode("euc_jp")
                check(text == want and want.decode("ascii", "replace") != want.decode("euc_jp"),
                      "%s's usage in EUC-JP: %r" % (name, text[:120]))

            if make_locale(root, "ja_JP.SJIS", "SHIFT_JIS"):
                work = os.path.join(root, "sjis")
                os.makedirs(work)
                with Tmux() as t:
                    sjis = {"LANG": "ja_JP.SJIS", "LC_ALL": "ja_JP.SJIS", "LOCPATH": locales,
                            "ASAN_OPTIONS": "detect_leaks=0"}
                    sent = japanese_bytes(t, web, work, sjis, os.path.join(root, "sjis.rec"))
                    check(JAPANESE.encode("cp932") in sent, "a Shift_JIS terminal gets the bytes: %r" % sent[:300])
            else:
                print("localedef could not make ja_JP.SJIS: the Shift_JIS locale run is left out")
    finally:
        shutil.rmtree(root, ignore_errors=True)
    finish("intl e2e")


if __name__ == "__main__":
    main()

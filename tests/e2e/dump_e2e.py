"""The dump and the command line outside the full screen, end to end:
the real programs with no terminal attached (standard input the null
device or a pipe, output into pipes) against the tests' own HTTP server
on 127.0.0.1.

tabiro -dump writes a page as laid out, then its numbered links, in the
locale's code (UTF-8 under C.UTF-8; Shift_JIS under a Shift_JIS locale,
made with localedef when the machine has none, and under C); a 404 is a
page (status 0), and so is a 401 (no login is asked for, even with a
terminal on standard input); a refused port gives a reason on standard error and a
status that is not 0; -source writes the body byte for byte; standard
input is a page with -T; -cols 40 keeps every row of the page within 40
columns; -nolist leaves the links out; a file without an extension renders
as a mailcap entry asks (-dump -T text/html FILE); a text is written as
text and an image is refused by name. No run leaves a work directory or
starts the cache program a definition file names. Every one of the six
programs answers --help and -h with its usage and --version with the
project's version (status 0), and names an unknown option."""
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time
import unicodedata

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from servers import Servers  # noqa: E402
from checks import check, finish  # noqa: E402

BIN = os.path.abspath(os.environ.get("TABIRO_BIN_DIR", "build/bin"))
SOURCE = os.path.abspath(os.environ.get("TABIRO_SOURCE_DIR", "."))
TABIRO = os.path.join(BIN, "tabiro")

JAPANESE = "日本語の段落です。"
LONG = " ".join("word%02d" % i for i in range(60))
PAGE = ("<html><head><title>Dump page</title></head><body><h1>DUMP HEADING</h1>"
        "<p>%s <a href=\"/a.html\">first link</a> and "
        "<a href=\"http://example.org/b.html#part\">second</a></p><p>%s</p></body></html>"
        % (JAPANESE, LONG)).encode("utf-8")
MISSING = b"<html><body><h1>NOT HERE 404</h1><p>gone</p></body></html>"
TEXT = "plain line one\n  indented <b>two</b>\n".encode("utf-8")
BYTES = bytes(range(256)) + b"\r\n\x81\x40\x1a tail"


def answer(status, content_type, body):
    def route(h):
        h.send_response(status)
        h.send_header("Content-Type", content_type)
        h.send_header("Content-Length", str(len(body)))
        h.end_headers()
        h.wfile.write(body)
    return route


def login_wanted(h):
    body = b"<p>LOGIN WANTED 401</p>"
    h.send_response(401)
    h.send_header("WWW-Authenticate", 'Basic realm="dump"')
    h.send_header("Content-Type", "text/html")
    h.send_header("Content-Length", str(len(body)))
    h.end_headers()
    h.wfile.write(body)


class Runner:
    """Runs the programs with a private work base, home and runtime
    directory, and checks after each run that nothing was left there."""

    def __init__(self, root):
        self.root = root
        self.work = os.path.join(root, "work")
        self.runtime = os.path.join(root, "run")
        self.locales = None
        self.suppressions = os.path.join(root, "lsan.supp")
        with open(self.suppressions, "w") as f:
            f.write("leak:__argz_add_sep\n")
        for d in (self.work, self.runtime, os.path.join(root, "home")):
            os.makedirs(d, mode=0o700)

    def env(self, locale):
        env = {"PATH": BIN + ":/usr/bin:/bin", "TMP": self.work, "HOME": os.path.join(self.root, "home"),
               "XDG_RUNTIME_DIR": self.runtime, "LC_ALL": locale,
               "ASAN_OPTIONS": os.environ.get("ASAN_OPTIONS", "")}
        if self.locales and locale.startswith("ja_JP"):
            env["LOCPATH"] = self.locales
            # glibc keeps the LOCPATH list it splits (argz) for the whole run.
            env["LSAN_OPTIONS"] = "suppressions=" + self.suppressions
        return env

    def run(self, args, locale="C.UTF-8", stdin=None, program=TABIRO):
        p = subprocess.run([program] + args, input=stdin,
                           stdin=None if stdin is not None else subprocess.DEVNULL,
                           stdout=subprocess.PIPE, stderr=subprocess.PIPE, cwd=self.root,
                           env=self.env(locale), timeout=60)
        left = os.listdir(self.work)
        check(not left, "%s: work files left: %r" % (args, left))
        return p


def shift_jis_locale(runner):
    """The name of a Shift_JIS locale, made with localedef under the
    runner's root when the machine has none (None when it cannot be)."""
    have = subprocess.run(["locale", "-a"], capture_output=True, text=True).stdout.split()
    for name in have:
        if re.search(r"sjis|shift_?jis", name, re.I):
            return name
    if not shutil.which("localedef"):
        return None
    runner.locales = os.path.join(runner.root, "locales")
    os.makedirs(runner.locales)
    # localedef warns that SHIFT_JIS is not ASCII-compatible and exits 1.
    subprocess.run(["localedef", "-c", "-i", "ja_JP", "-f", "SHIFT_JIS",
                    os.path.join(runner.locales, "ja_JP.SJIS")], capture_output=True)
    if not os.path.isdir(os.path.join(runner.locales, "ja_JP.SJIS")):
        runner.locales = None
        return None
    return "ja_JP.SJIS"


def columns(line):
    return sum(2 if unicodedata.east_asian_width(c) in "WF" else 1 for c in line)


def page_rows(text):
    """The rows of a dump before its link list."""
    return text.split("\nリンク一覧\n")[0].split("\n")


def dump_pages(r, web):
    page = web.url("/page.html")
    p = r.run(["-dump", page])
    out = p.stdout.decode("utf-8", "replace")
    check(p.returncode == 0, "a page: status 0, got %d: %r" % (p.returncode, p.stderr))
    check("DUMP HEADING" in out and JAPANESE in out, "the page laid out in UTF-8:\n" + out)
    check(p.stderr == b"", "nothing on standard error: %r" % p.stderr)
    links = re.findall(r"^#(\d+) (\S+)$", out, re.M)
    check(links == [("0", web.url("/a.html")), ("1", "http://example.org/b.html#part")],
          "the numbered links after the page: %r" % links)
    check("#0>first link" in out, "the marks in the text match the list:\n" + out)
    check(max(columns(x) for x in page_rows(out)) > 40, "the 80-column page has long rows")

    p = r.run(["-dump", "-nolist", page])
    check(p.returncode == 0 and "リンク一覧" not in p.stdout.decode() and b"DUMP HEADING" in p.stdout,
          "-nolist leaves the links out")

    p = r.run(["-dump", "-cols", "40", page])
    rows = page_rows(p.stdout.decode("utf-8", "replace"))
    wide = [x for x in rows if columns(x) > 40]
    check(p.returncode == 0 and len(rows) > 5 and not wide, "-cols 40: rows past 40: %r" % wide)

    p = r.run(["-dump", web.url("/missing")])
    check(p.returncode == 0 and b"NOT HERE 404" in p.stdout, "a 404 is a page: %d %r" % (p.returncode, p.stdout))

    p = r.run(["-dump", web.url("/notes.txt")])
    check(p.returncode == 0 and p.stdout == TEXT, "a text as it is: %r" % p.stdout)

    p = r.run(["-dump", web.url("/picture.png")])
    check(p.returncode != 0 and p.stdout == b"" and "image/png" in p.stderr.decode("utf-8", "replace"),
          "an image cannot be dumped: %d %r" % (p.returncode, p.stderr))


def asks_nothing(r, web):
    """A page that wants a login is written as the 401 it is, even on a
    terminal (standard input and output) that a prompt could use."""
    import pty
    import select
    master, slave = pty.openpty()
    proc = subprocess.Popen([TABIRO, "-dump", web.url("/login")], stdin=slave, stdout=slave,
                            stderr=subprocess.PIPE, cwd=r.root, env=r.env("C.UTF-8"))
    os.close(slave)
    shown = b""
    deadline = time.monotonic() + 20
    while time.monotonic() < deadline and proc.poll() is None or select.select([master], [], [], 0)[0]:
        if select.select([master], [], [], 0.2)[0]:
            try:
                shown += os.read(master, 4096)
            except OSError:
                break
    if proc.poll() is None:
        proc.kill()
    status = proc.wait()
    os.close(master)
    check(status == 0 and b"LOGIN WANTED 401" in shown,
          "a 401 is dumped on a terminal without a question: %d %r" % (status, shown[-300:]))


def dump_failures(r, web):
    import socket
    with socket.socket() as s:  # a port that was free a moment ago: nobody listens there
        s.bind(("127.0.0.1", 0))
        port = s.getsockname()[1]
    p = r.run(["-dump", "http://127.0.0.1:%d/" % port])
    err = p.stderr.decode("utf-8", "replace")
    check(p.returncode != 0 and p.stdout == b"", "a refused port fails: %d %r" % (p.returncode, p.stdout))
    check(err.startswith("tabiro: 接続を拒否されました。") and "127.0.0.1:%d" % port in err,
          "the reason on standard error in UTF-8: %r" % err)
    p = r.run(["-source", "http://127.0.0.1:%d/" % port])
    check(p.returncode != 0 and p.stdout == b"", "-source of a refused port fails too")


def sources_and_input(r, web):
    p = r.run(["-source", web.url("/bytes.bin")])
    check(p.returncode == 0 and p.stdout == BYTES, "-source writes the body byte for byte")
    p = r.run(["-source", web.url("/page.html")])
    check(p.stdout == PAGE, "-source of a page is its HTML as it came")

    html = "<p>FROM STDIN %s <a href=\"next.html\">n</a></p>" % JAPANESE
    p = r.run(["-dump", "-T", "text/html", "-"], stdin=html.encode("utf-8"))
    out = p.stdout.decode("utf-8", "replace")
    check(p.returncode == 0 and "FROM STDIN " + JAPANESE in out and "<p>" not in out,
          "standard input with -T text/html:\n" + out)
    check("#0 file://%s/next.html" % os.path.realpath(r.root) in out,
          "its links resolve against the current directory:\n" + out)
    p = r.run(["-dump", "-T", "text/plain", "-"], stdin=b"<p>kept as text</p>\n")
    check(p.stdout == b"<p>kept as text</p>\n", "-T text/plain writes standard input as text: %r" % p.stdout)
    p = r.run(["-dump", "-T", "image/png", "-"], stdin=b"\x89PNG\r\n\x1a\n")
    err = p.stderr.decode("utf-8", "replace")
    check(p.returncode != 0 and "標準入力 のデータ" in err and "file:" not in err,
          "data on standard input that is no text is named as standard input: %r" % err)

    # A mail reader's mailcap entry: text/html; tabiro -dump -T text/html %s; copiousoutput
    mail = os.path.join(r.root, "mutt-part-0001")
    with open(mail, "wb") as f:
        f.write("<html><body><p>MAIL <b>PART</b> %s</p></body></html>".encode("cp932"))
    p = r.run(["-dump", "-T", "text/html", mail])
    out = p.stdout.decode("utf-8", "replace")
    check(p.returncode == 0 and "MAIL PART" in out and "<b>" not in out, "the mailcap form renders:\n" + out)


def locales(r, web):
    page = web.url("/page.html")
    utf8 = r.run(["-dump", page]).stdout.decode("utf-8")
    c = r.run(["-dump", page], locale="C").stdout
    # The same page, but for the heading's rule: as wide as the heading in
    # each, its character one column in the UTF-8 layout (the terminal's
    # ambiguous width) and two in Shift_JIS.
    def unruled(text):
        return [line for line in text.split("\n") if not line or set(line) != {"━"}]
    sjis = c.decode("cp932")
    check(unruled(sjis) == unruled(utf8), "under C the same page in Shift_JIS bytes")
    check("\n" + "━" * 12 + "\n" in utf8 and "\n" + "━" * 6 + "\n" in sjis,
          "the heading's rule fits the heading in either code:\n%s\n%s" % (utf8, sjis))
    name = shift_jis_locale(r)
    if not check(name is not None, "a Shift_JIS locale (localedef)"):
        return
    p = r.run(["-dump", page], locale=name)
    check(p.stdout == c, "under %s the Shift_JIS bytes" % name)
    p = r.run(["-dump", "http://127.0.0.1:1/"], locale=name)
    check("接続を拒否されました".encode("cp932") in p.stderr, "the reason in Shift_JIS: %r" % p.stderr)


def no_cache_program(r, web):
    definition = os.path.join(r.root, "cache.def")
    with open(definition, "w") as f:
        f.write("[general]\n312 'tbcache'\n313 '-d %s'\n" % os.path.join(r.root, "cache"))
    p = r.run(["-dump", "/C" + definition, web.url("/page.html")])
    check(p.returncode == 0 and b"DUMP HEADING" in p.stdout, "a dump with a cache program set")
    check(b"machtype" not in p.stdout and not os.listdir(r.runtime),
          "no cache program ran: %r %r" % (p.stdout[-40:], os.listdir(r.runtime)))


def project_version():
    with open(os.path.join(SOURCE, "CMakeLists.txt")) as f:
        return re.search(r"project\(\w+ VERSION ([0-9.]+)", f.read()).group(1)


def six_programs(r):
    version = project_version()
    for name in ("tabiro", "tagsift", "netgrab", "moji", "tbcmd", "tbcache"):
        program = os.path.join(BIN, name)
        for word in ("--help", "-h"):
            p = r.run([word], program=program)
            check(p.returncode == 0 and len(p.stdout) > 20 and p.stderr == b"",
                  "%s %s: the usage on standard output, status 0 (%d)" % (name, word, p.returncode))
        p = r.run(["--version"], program=program)
        check(p.returncode == 0 and p.stdout == ("%s %s\n" % (name, version)).encode(),
              "%s --version: %r %d" % (name, p.stdout, p.returncode))
        p = r.run(["--no-such-option"], program=program)
        check(p.returncode != 0 and b"--no-such-option" in p.stderr,
              "%s names an unknown option: %d %r" % (name, p.returncode, p.stderr))


def main():
    root = tempfile.mkdtemp(prefix="dump-e2e-")
    try:
        r = Runner(root)
        with Servers() as s:
            web = s.python_http({
                "/page.html": answer(200, "text/html; charset=utf-8", PAGE),
                "/missing": answer(404, "text/html", MISSING),
                "/notes.txt": answer(200, "text/plain", TEXT),
                "/picture.png": answer(200, "image/png", b"\x89PNG\r\n\x1a\n"),
                "/bytes.bin": answer(200, "application/octet-stream", BYTES),
                "/login": login_wanted,
            })
            dump_pages(r, web)
            asks_nothing(r, web)
            dump_failures(r, web)
            sources_and_input(r, web)
            locales(r, web)
            no_cache_program(r, web)
        six_programs(r)
    finally:
        shutil.rmtree(root, ignore_errors=True)
    finish("dump_e2e")


if __name__ == "__main__":
    main()

"""What the page benches share: a generated page of Japanese prose, links
and tables, and a quiet HTTP server on 127.0.0.1 (the benches driven in
tmux); a tmux pane polled with capture-pane and the harness's own floor
measured through it; the real pages of the Japanese Debian reference,
marked as the link extractor marks them (the converter's benches)."""
import http.server
import os
import random
import re
import statistics
import subprocess
import threading
import time

DEBIAN_REFERENCE = "/usr/share/debian-reference"

WORDS = ["日本語の文章", "テキスト", "ブラウザ", "表示", "example", "network", "漢字", "かな"]


def page(limit, marker="PAGELOAD FIRST SCREEN", seed=7, tables=True):
    """About limit bytes of HTML whose first screen opens with marker, a
    heading both browsers show at the top; the same bytes for one seed."""
    random.seed(seed)
    out = ['<html><head><meta charset="utf-8"><title>Bench</title></head><body>\n',
           "<h1>%s</h1>\n" % marker]
    size, i = 0, 0
    while size < limit:
        i += 1
        p = "<h2>Section %d</h2>\n<p>" % i + "。".join(
            " ".join(random.choice(WORDS) for _ in range(8)) for _ in range(4))
        p += ' <a href="page%d.html">link %d</a>.</p>\n' % (i, i)
        if tables:
            p += '<table border="1">' + "".join(
                "<tr><td>%d-%d</td><td><a href=\"r%d.html\">%s</a></td></tr>\n"
                % (i, r, r, random.choice(WORDS)) for r in range(4)) + "</table>\n"
        out.append(p)
        size += len(p.encode())
    out.append("</body></html>\n")
    return "".join(out).encode()


def serve(directory):
    """Serves directory on a free loopback port in a thread, logging
    nothing: (server, port). server.shutdown() stops it."""
    class Quiet(http.server.SimpleHTTPRequestHandler):
        def __init__(self, *a, **k):
            super().__init__(*a, directory=directory, **k)

        def log_message(self, *a):
            pass

    httpd = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Quiet)
    threading.Thread(target=httpd.serve_forever, daemon=True).start()
    return httpd, httpd.server_address[1]


_LINK_TAG = re.compile(rb'<(a|img|frame|area)\b([^>]*)>', re.I)


def mark(page):
    """The page with "#N&gt;" before each link tag and "[N]" before each
    image, numbered in page order, as the link extractor writes them."""
    n = [0]

    def rep(m):
        attr = b'src' if m.group(1).lower() in (b'img', b'frame') else b'href'
        if not re.search(rb'\s' + attr + rb'\s*=', m.group(2), re.I):
            return m.group(0)
        s = (b'[%d]' if m.group(1).lower() == b'img' else b'#%d&gt;') % n[0]
        n[0] += 1
        return s + m.group(0)
    return _LINK_TAG.sub(rep, page)


def real_page(limit, docs=DEBIAN_REFERENCE):
    """About limit bytes of the Japanese Debian reference: one chapter
    below 200 KB, else its chapters one after the other."""
    names = sorted(f for f in os.listdir(docs) if f.endswith('.ja.html'))
    if limit < 200000:
        return open(os.path.join(docs, 'ch05.ja.html'), 'rb').read()
    out = b''
    while len(out) < limit:
        for f in names:
            out += open(os.path.join(docs, f), 'rb').read()
            if len(out) >= limit:
                break
    return out


class Pane:
    """One tmux server with one 80 x 25 pane running argv, read with
    capture-pane every couple of milliseconds."""

    def __init__(self, argv, env, name="bench"):
        self.base = ["tmux", "-L", "%s-%d" % (name, os.getpid()), "-f", "/dev/null"]
        full = dict(os.environ, LANG="C.UTF-8", LC_ALL="C.UTF-8", TERM="screen")
        full.update(env)  # a bench may name another locale
        self.started = time.monotonic()
        for attempt in range(5):  # the last run's server may still be going away
            if subprocess.run(self.base + ["new-session", "-d", "-x", "80", "-y", "25"] + argv,
                              env=full, capture_output=True).returncode == 0:
                return
            subprocess.run(self.base + ["kill-server"], capture_output=True)
            time.sleep(0.2)
            self.started = time.monotonic()
        raise SystemExit("bench: tmux would not start %s" % argv[0])

    def shows(self, text):
        return text in subprocess.run(self.base + ["capture-pane", "-p"], capture_output=True,
                                      text=True).stdout

    def wait(self, text, what, since=None):
        """Seconds from since (default: now) until text is on the screen."""
        start = time.monotonic() if since is None else since
        while time.monotonic() - start < 60:
            if self.shows(text):
                return time.monotonic() - start
            time.sleep(0.002)
        raise SystemExit("bench: never showed %s" % what)

    def keys(self, *keys, literal=False):
        subprocess.run(self.base + ["send-keys"] + (["-l"] if literal else []) + list(keys),
                       check=True)

    def type_url(self, url):
        """The browser's goto prompt opened, cleared and url typed, not
        yet entered."""
        for key in ("g", "C-x"):
            self.keys(key)
            time.sleep(0.1)
        self.keys(url, literal=True)
        time.sleep(0.1)

    def timed_key(self, key, text, what):
        """Seconds from sending key until text is on the screen."""
        start = time.monotonic()
        self.keys(key)
        return self.wait(text, what, start)

    def close(self):
        subprocess.run(self.base + ["kill-server"], capture_output=True)


FLOOR_PROGRAM = os.path.join(os.path.dirname(os.path.abspath(__file__)), "floor_program.sh")


def floor_run(name="bench"):
    """The harness on a program that does nothing: (seconds from starting
    the pane to its first text, seconds from a key to its answer). What a
    bench times holds these as well; a figure above them is the program's."""
    pane = Pane([FLOOR_PROGRAM, "FLOOR READY", "FLOOR KEY"], {}, name)
    try:
        start = pane.wait("FLOOR READY", "the floor program's first text", pane.started)
        time.sleep(0.05)
        key = pane.timed_key("x", "FLOOR KEY 1", "the floor program's answer")
        return start, key
    finally:
        pane.close()


def spread(xs, scale=1000.0, unit="ms"):
    """ "median (min-max)" of xs, in unit (scale per second)."""
    return "%.1f %s (%.1f-%.1f)" % (statistics.median(xs) * scale, unit, min(xs) * scale,
                                     max(xs) * scale)


def pair_ratio(ours, theirs, floor=None):
    """The median of the per-round ratios ours/theirs; with floor (the
    rounds' floor runs), each run less the floor's median first, the rounds
    where theirs is not above it left out; None when no round is left."""
    f = statistics.median(floor) if floor else 0.0
    pairs = [(a - f) / (b - f) for a, b in zip(ours, theirs) if b - f > 0]
    return statistics.median(pairs) if pairs else None


def above(xs, floor):
    """Each run less the median of the floor runs (one floor run a round
    is noisy on a busy machine; its median is not)."""
    f = statistics.median(floor)
    return [x - f for x in xs]

"""What the page benches share: a generated page of Japanese prose, links
and tables, and a quiet HTTP server on 127.0.0.1 (the benches driven in
tmux); the real pages of the Japanese Debian reference, marked as the link
extractor marks them (the converter's benches)."""
import http.server
import os
import random
import re
import threading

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

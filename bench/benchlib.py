"""What the page benches driven in tmux share: a generated page of
Japanese prose, links and tables, and a quiet HTTP server on 127.0.0.1."""
import http.server
import random
import threading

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

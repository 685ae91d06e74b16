"""What a form sends, end to end: the real browser in tmux against a
logging server of our own on 127.0.0.1.

- charsets: a form whose accept-charset (or page) names UTF-16, UTF-32 or
  UTF-7 sends UTF-8, as the HTML standard says: no byte-order mark, no
  NULs, no UTF-7 runs, by GET and by POST."""
import os
import shutil
import sys
import tempfile
import threading

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from servers import Servers  # noqa: E402
from tmuxlib import Tmux  # noqa: E402
from checks import check, step, finish  # noqa: E402

BIN = os.path.abspath(os.environ.get("TABIRO_BIN_DIR", "build/bin"))
NIHON_UTF8 = "%E6%97%A5%E6%9C%AC"

seen = []  # (method, path with query, body) of every request
lock = threading.Lock()


def answer(h, body, status=200, headers=()):
    data = body if isinstance(body, bytes) else body.encode("utf-8")
    h.send_response(status)
    if not any(k.lower() == "content-type" for k, _ in headers):
        h.send_header("Content-Type", "text/html" if isinstance(body, bytes) else
                      "text/html; charset=utf-8")
    for k, v in headers:
        h.send_header(k, v)
    h.send_header("Content-Length", str(len(data)))
    h.end_headers()
    h.wfile.write(data)


def record(h):
    length = int(h.headers.get("Content-Length") or 0)
    body = h.rfile.read(length) if length else b""
    with lock:
        seen.append((h.command, h.path, body))
    return body


def page(text):
    return lambda h: (record(h), answer(h, text))


def got(h):
    record(h)
    answer(h, "<html><body><p>GOT %s</p></body></html>" % h.command)


def requests_for(prefix):
    with lock:
        return [s for s in seen if s[1].startswith(prefix)]


def form_field(t, number):
    step(t, "FormField prompt", ["i"], "\u30d5\u30a9\u30fc\u30e0\u756a\u53f7>")
    t.send_literal(str(number))
    t.send("Enter")


def go(t, url):
    step(t, "URL prompt", ["g"], "URL>")
    t.send("C-x")
    t.send_literal(url)
    t.send("Enter")


def charset_form(method, accept, page_charset):
    """A form with one filled field and its button; the page in its set."""
    html = ('<html><head><meta charset="%s"><title>Set</title></head><body>'
            '<form action="/got" method=%s accept-charset="%s">'
            'Field: <input name=q value="\u65e5\u672c"> <input type=submit name=go value=Go>'
            '</form></body></html>' % (page_charset, method, accept))
    return html.encode("cp932" if page_charset == "Shift_JIS" else "utf-8")


# (route, method, accept-charset, the page's set)
CHARSET_FORMS = [
    ("/utf16.html", "get", "UTF-16", "UTF-8"),
    ("/utf16le.html", "post", "utf-16le", "Shift_JIS"),
    ("/utf32.html", "get", "UTF-32", "Shift_JIS"),
    ("/utf7.html", "get", "UTF-7", "Shift_JIS"),
    ("/utf7post.html", "post", "unicode-1-1-utf-7", "UTF-8"),
]


def charsets(t, web):
    for route, method, accept, _ in CHARSET_FORMS:
        before = len(requests_for("/got"))
        go(t, web.url(route))
        step(t, "%s: the form" % route, [], "{1}[Go]")
        form_field(t, 1)
        step(t, "%s: the answer" % route, [], "GOT %s" % method.upper())
        sent = requests_for("/got")[before:]
        want = "q=%s&go=Go" % NIHON_UTF8
        if method == "get":
            ok = len(sent) == 1 and sent[0][1] == "/got?" + want
        else:
            ok = len(sent) == 1 and sent[0][2] == want.encode()
        check(ok, "%s (%s): UTF-8 sent: %r" % (route, accept, sent))


def main():
    root = tempfile.mkdtemp(prefix="tabiro-form-requests-e2e-")
    try:
        routes = {"/got": got, "/start.html": page("<html><body><p>START</p></body></html>")}
        for route, method, accept, page_charset in CHARSET_FORMS:
            routes[route] = page(charset_form(method, accept, page_charset))
        with Servers() as s, Tmux() as t:
            web = s.python_http(routes)
            work = os.path.join(root, "tmp")
            os.makedirs(work)
            env = {"PATH": BIN + ":/usr/bin:/bin", "TMP": work, "HOME": root,
                   "COMSPEC": os.path.join(BIN, "tbcmd")}
            t.start("%s %s; exec sleep 60" % (os.path.join(BIN, "tabiro"), web.url("/start.html")),
                    env)
            step(t, "first page", [], "START")
            charsets(t, web)
            t.send("q")
    finally:
        shutil.rmtree(root, ignore_errors=True)
    finish("form requests e2e")


if __name__ == "__main__":
    main()

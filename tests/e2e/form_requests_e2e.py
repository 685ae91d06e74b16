"""What a form sends, end to end: the real browser in tmux against a
logging server of our own on 127.0.0.1.

- charsets: a form whose accept-charset (or page) names UTF-16, UTF-32 or
  UTF-7 sends UTF-8, as the HTML standard says: no byte-order mark, no
  NULs, no UTF-7 runs, by GET and by POST;
- Back to a form's answer: a login form posted to its own URL shows its
  answer again, never the form the GET of that URL got; y sends the POST
  again and shows the new answer, n shows the answer kept; a POST
  answered by 303 is the GET it led to, and Back asks nothing; a POST
  that got no answer (the server was down) says so on n, and the next
  Back goes past it instead of asking again;
- a GET form of 140 KB (past the 128 KB the kernel lets one argument of
  a child be) is sent whole and its answer shown: the converter is given
  the page's URL in a file."""
import os
import shutil
import sys
import tempfile
import http.server
import threading

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from servers import Servers, answer_html as answer, free_port  # noqa: E402
from tmuxlib import Tmux  # noqa: E402
from checks import check, step, finish  # noqa: E402

BIN = os.path.abspath(os.environ.get("TABIRO_BIN_DIR", "build/bin"))
NIHON_UTF8 = "%E6%97%A5%E6%9C%AC"

seen = []  # (method, path with query, body) of every request
lock = threading.Lock()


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


REPOST = "\u518d\u9001\u4fe1"  # the question: send the form again?
DECLINED = "\u9001\u308a\u76f4\u3057\u307e\u305b\u3093"  # not sent again: no answer kept


def form_page(title, action):
    return ("<html><body><p>%s</p><form action=\"%s\" method=post>"
            "Password: <input name=pw value=wrong> <input type=submit value=Send></form>"
            "</body></html>" % (title, action))


def login(h):
    """The form by GET; by POST its own answer, numbered, as a login form
    that posts to itself answers."""
    record(h)
    if h.command == "POST":
        answer(h, "<html><body><p>WRONG PASSWORD %d</p></body></html>"
               % len([r for r in requests_for("/login") if r[0] == "POST"]))
    else:
        answer(h, form_page("LOGIN FORM", "/login"))


def signin(h):
    record(h)
    h.send_response(303)
    h.send_header("Location", "/account")
    h.send_header("Content-Length", "0")
    h.end_headers()


def count(method, path):
    return len([r for r in requests_for(path) if r[0] == method and r[1] == path])


def no_question(t, what):
    screen = t.capture()
    check(REPOST not in screen, "%s: nothing asked:\n%s" % (what, screen))


def back_to_answers(t, web):
    # Posted to its own URL: Back shows the answer, by the request.
    go(t, web.url("/login"))
    step(t, "login form", [], "LOGIN FORM")
    form_field(t, 1)
    step(t, "the answer", [], "WRONG PASSWORD 1")
    go(t, web.url("/other"))
    step(t, "another page", [], "OTHER PAGE")
    screen = step(t, "back: asked", ["Left"], REPOST)
    check("OTHER PAGE" in screen, "asked over the page on display:\n" + screen)
    step(t, "y: the POST sent again", ["y"], "WRONG PASSWORD 2")
    check(count("POST", "/login") == 2 and count("GET", "/login") == 1,
          "y sent the POST again, and only that: %r" % requests_for("/login"))
    step(t, "forward", ["Right"], "OTHER PAGE")
    step(t, "back: asked again", ["Left"], REPOST)
    t.send("Enter")
    step(t, "n: the answer kept", [], "WRONG PASSWORD 2")
    t.wait_idle()
    check(count("POST", "/login") == 2, "n sent nothing: %r" % requests_for("/login"))
    step(t, "back to the form, a GET", ["Left"], "LOGIN FORM")
    no_question(t, "back to the form")
    check(count("GET", "/login") == 1, "the form was kept: %r" % requests_for("/login"))

    # Answered by 303: the GET it led to, asked for no more.
    go(t, web.url("/signin-form"))
    step(t, "sign-in form", [], "SIGN IN")
    form_field(t, 1)
    step(t, "after the redirect", [], "ACCOUNT PAGE")
    go(t, web.url("/other"))
    step(t, "another page", [], "OTHER PAGE")
    step(t, "back to the account", ["Left"], "ACCOUNT PAGE")
    no_question(t, "back to the account")
    t.wait_idle()
    check(count("POST", "/signin") == 1 and count("GET", "/account") == 1,
          "Back sent nothing: %r" % (requests_for("/signin") + requests_for("/account")))
    step(t, "back to the sign-in form", ["Left"], "SIGN IN")

    # No answer came: n says so, and the next Back goes past the entry.
    go(t, web.url("/down-form"))
    step(t, "form of a server that is down", [], "DOWN FORM")
    form_field(t, 1)
    t.wait_idle()
    go(t, web.url("/other"))
    step(t, "another page", [], "OTHER PAGE")
    step(t, "back: asked", ["Left"], REPOST)
    t.send("Enter")
    screen = step(t, "n: no answer kept, said", [], DECLINED)
    check("OTHER PAGE" in screen, "the page stays:\n" + screen)
    step(t, "back again: past it", ["Left"], "DOWN FORM")
    no_question(t, "past the POST")


LONG_VALUE = "v" * (140 * 1024)


class LongLines(http.server.BaseHTTPRequestHandler):
    """Takes a request line of any length (http.server stops at 64 KB, as
    most servers stop far earlier) and answers with its length."""
    def handle_one_request(self):
        self.raw_requestline = self.rfile.readline(1 << 22)
        if not self.raw_requestline or not self.parse_request():
            self.close_connection = True
            return
        if self.path.startswith("/long?"):
            record(self)
            answer(self, "<html><body><p>LONG ANSWER %d</p><form action=/again>"
                   "<input name=more></form></body></html>" % len(self.path))
        else:
            answer(self, "<html><body><p>LONG FORM</p><form action=/long>"
                   "<textarea name=t>%s</textarea><input type=submit name=go value=Go>"
                   "</form></body></html>" % LONG_VALUE)

    def log_message(self, *args):
        pass


def long_get_form(t):
    httpd = http.server.ThreadingHTTPServer(("127.0.0.1", 0), LongLines)
    httpd.daemon_threads = True
    threading.Thread(target=httpd.serve_forever, daemon=True).start()
    try:
        go(t, "http://127.0.0.1:%d/longform.html" % httpd.server_address[1])
        step(t, "the long form", [], "LONG FORM", timeout=30)
        form_field(t, 1)
        want = "/long?t=%s&go=Go" % LONG_VALUE
        step(t, "its answer", [], "LONG ANSWER %d" % len(want), timeout=30)
        sent = requests_for("/long?")
        check(len(sent) == 1 and sent[0][1] == want,
              "the form sent whole: %r" % [len(r[1]) for r in sent])
    finally:
        httpd.shutdown()
        httpd.server_close()


def main():
    root = tempfile.mkdtemp(prefix="tabiro-form-requests-e2e-")
    try:
        down = "http://127.0.0.1:%d/down" % free_port()  # nothing listens there
        routes = {"/got": got, "/start.html": page("<html><body><p>START</p></body></html>"),
                  "/login": login, "/signin": signin,
                  "/signin-form": page(form_page("SIGN IN", "/signin")),
                  "/account": page("<html><body><p>ACCOUNT PAGE</p></body></html>"),
                  "/down-form": page(form_page("DOWN FORM", down)),
                  "/other": page("<html><body><p>OTHER PAGE</p></body></html>")}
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
            back_to_answers(t, web)
            long_get_form(t)
            t.send("q")
    finally:
        shutil.rmtree(root, ignore_errors=True)
    finish("form requests e2e")


if __name__ == "__main__":
    main()

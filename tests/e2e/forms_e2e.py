"""Forms in the real browser in tmux against a small form server of our
own on 127.0.0.1: a GET search form edited with FormField (a text field,
a check box, a radio group and a select changed, then submitted), the same
search from a Shift_JIS page (the query goes out in Shift_JIS), a POST
login whose session cookie opens a page that answers only to it, a
multipart form with a local file, a Basic
login asked for on the bottom line, a self-signed https server refused and
then trusted for the run, and meta refreshes (one of 0 seconds followed,
one to the page itself not followed), a select of 60 options paged to its
last and a multiple select showing and sending every chosen value."""
import base64
import http.server
import os
import re
import ssl
import shutil
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from servers import Servers, answer_html as answer, key_pin  # noqa: E402
from tmuxlib import Tmux  # noqa: E402
from checks import check, step, finish  # noqa: E402

BIN = os.environ.get("TABIRO_BIN_DIR", "build/bin")

SEARCH = """<html><head><title>Search</title></head><body>
<form action="/find" method=get>
Query: <input name=q value="old"> <input type=checkbox name=safe value=on>
<input type=radio name=r value=a checked><input type=radio name=r value=b>
<select name=lang><option value=ja>Japanese<option value=en selected>English</select>
<input type=submit name=go value=Go></form></body></html>
"""
# One text field and no button: RETURN in it submits.
SJIS_SEARCH = ("<html><head><meta charset=Shift_JIS><title>SJIS</title></head><body>"
               "<form action=/find>\u691c\u7d22: <input name=q></form></body></html>"
               ).encode("cp932")
LOGIN = """<html><head><title>Login</title></head><body>
<form action="/login" method=post>User: <input name=user> Pass: <input type=password name=pw>
<input type=submit value=Login></form></body></html>
"""

UPLOAD = """<html><head><title>Upload</title></head><body>
<form action="/upload" method=post enctype="multipart/form-data">Note: <input name=note>
File: <input type=file name=doc> <input type=submit name=send value=Send></form></body></html>
"""

# A form below a screenful of text, reached by paging down.
LONG = ("<html><head><title>Long</title></head><body>%s<form action=/find>"
        "<select name=s><option>Alpha<option selected>Beta<option>Gamma</select></form>"
        "</body></html>" % "".join("<p>Filler %02d</p>" % i for i in range(1, 25)))

# Controls that cannot act: FormField says why on the bottom line.
DEAD = """<html><head><title>Dead</title></head><body><form action=/find>
<input name=a value=off disabled> <input name=b value=fixed readonly>
<input type=button value=Script></form></body></html>
"""

# A select of 60 options, more than the screen's rows, and a multiple
# select with two chosen.
MANY = ("<html><head><title>Many</title></head><body><form action=/find>"
        "<select name=n>%s</select> <select name=m multiple><option>one<option selected>two"
        "<option selected>three</select> <input type=submit name=go value=Go></form></body></html>"
        % "".join("<option>Option %02d" % i for i in range(60)))

seen = []  # (method, path with query, body) of every request
logins = []  # (path, Authorization or None, status) of the protected pages
lock = threading.Lock()


def record(h):
    length = int(h.headers.get("Content-Length") or 0)
    body = h.rfile.read(length) if length else b""
    with lock:
        seen.append((h.command, h.path, body))
    return body


def find(h):
    record(h)
    answer(h, "<html><body><p>FOUND %s</p></body></html>" % h.path.replace("&", " "))


def login(h):
    body = record(h)
    if h.command == "POST" and body == b"user=taro&pw=s%26cret":
        answer(h, "<html><body><p>WELCOME</p><a href=/secret>secret</a></body></html>",
               headers=[("Set-Cookie", "sid=xyz; Path=/")])
    else:
        answer(h, "<html><body><p>BAD LOGIN</p></body></html>", 403)


def secret(h):
    record(h)
    if "sid=xyz" in (h.headers.get("Cookie") or ""):
        answer(h, "<html><body><p>SECRET CONTENT</p></body></html>")
    else:
        answer(h, "<html><body><p>NOT LOGGED IN</p></body></html>", 403)


def basic(user_password):
    return "Basic " + base64.b64encode(user_password.encode()).decode()


def private(realm, answer_text):
    def route(h):
        record(h)
        sent = h.headers.get("Authorization")
        ok = sent == basic("taro:pa:ss")
        with lock:
            logins.append((h.path, sent, 200 if ok else 401))
        if ok:
            answer(h, "<html><body><p>%s</p></body></html>" % answer_text)
        else:
            answer(h, "<html><body><p>PLEASE LOG IN</p></body></html>", 401,
                   headers=[("WWW-Authenticate", 'Basic realm="%s"' % realm)])
    return route


def logins_for(path):
    """(Authorization sent, status) of every request of path, in order."""
    with lock:
        return [(a, st) for p, a, st in logins if p == path]


def https_server(servers, cert, key):
    """A self-signed https server of this process, answering every path."""
    class Handler(http.server.BaseHTTPRequestHandler):
        def do_GET(self):
            answer(self, "<html><body><p>TLS PAGE %s</p></body></html>" % self.path)

        def log_message(self, *args):
            pass

    httpd = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(cert, key)
    httpd.socket = context.wrap_socket(httpd.socket, server_side=True)
    httpd.daemon_threads = True
    threading.Thread(target=httpd.serve_forever, daemon=True).start()
    return httpd


def upload(h):
    body = record(h)
    ok = (b'name="note"\r\n\r\n\xe3\x83\xa1\xe3\x83\xa2\r\n' in body and
          b'name="doc"; filename="up.bin"' in body and b"\x00BYTES\xff" in body and
          h.headers.get("Content-Type", "").startswith("multipart/form-data; boundary="))
    answer(h, "<html><body><p>%s</p></body></html>" % ("UPLOADED" if ok else "BAD UPLOAD"))


def page(text):
    return lambda h: (record(h), answer(h, text))


def requests_for(prefix):
    with lock:
        return [s for s in seen if s[1].startswith(prefix)]


def prepare(root):
    progdir = os.path.join(root, "prog")
    os.makedirs(progdir)
    shutil.copy2(os.path.join(BIN, "tabiro"), progdir)
    for name in ("MYHOME.HTM", "TBHELP.TXT", "BOOKMARK.HTM"):
        shutil.copy2(os.path.join(BIN, name), progdir)
    with open(os.path.join(BIN, "TABIRO.DEF"), "rb") as f:
        definition = f.read()
    with open(os.path.join(progdir, "TABIRO.DEF"), "wb") as f:
        f.write(definition)
    work = os.path.join(root, "tmp")
    os.makedirs(work)
    return progdir, work


def form_field(t, number, page_text=None):
    """FormField on control number; page_text, when given, must stay on
    screen under the prompt (the numbers are read off the page)."""
    screen = step(t, "FormField prompt", ["i"], "\u30d5\u30a9\u30fc\u30e0\u756a\u53f7>")
    if page_text:
        check(page_text in screen, "the page stays under the form number prompt:\n" + screen)
    t.send_literal(str(number))
    t.send("Enter")


def top_row(t):
    return t.capture().split("\n")[0]


def option_menu_over_a_scrolled_page(t, web):
    """The option menu draws over the page's lower rows; the page comes
    back at the row it was read at, with the new choice."""
    go(t, web.url("/long.html"))
    step(t, "long page", [], "Filler 01")
    for _ in range(5):
        t.send("Space")
        time.sleep(0.2)
        screen = t.capture()
        if "{0}[Beta" in screen:
            break
    top = top_row(t)
    check("Filler 01" not in screen, "the long page moved on:\n" + screen)
    form_field(t, 0, top)
    screen = step(t, "option menu over the page", [], "[2] Gamma")
    check(top_row(t) == top, "the page stays above the option menu:\n" + screen)
    t.send_literal("2")
    t.send("Enter")
    screen = step(t, "option chosen", [], "{0}[Gamma")
    check(top_row(t) == top, "the page comes back at the same row:\n" + screen)


def controls_that_cannot_act(t, web):
    """A disabled field, a read-only one and a script's button say why they
    do nothing; the page stays as it was."""
    go(t, web.url("/dead.html"))
    page = step(t, "the page of dead controls", [], "{2}[Script]")
    for number, note in ((0, "\u3053\u306e\u90e8\u54c1\u306f\u4f7f\u3048\u307e\u305b\u3093 (disabled)"),
                         (1, "\u3053\u306e\u90e8\u54c1\u306f\u66f8\u304d\u63db\u3048\u3089\u308c\u307e\u305b\u3093 (readonly)"),
                         (2, "\u3053\u306e\u30dc\u30bf\u30f3\u306f\u30b9\u30af\u30ea\u30d7\u30c8\u7528")):
        form_field(t, number)
        screen = step(t, "control %d says why" % number, [], note)
        check(screen.split("\n")[:24] == page.split("\n")[:24], "the page stays:\n" + screen)
    check(not requests_for("/find?a"), "nothing was sent")


def long_and_multiple_selects(t, web):
    """Page Down turns the option menu's pages to its last option, the
    prompt saying which part is on screen; a multiple select shows every
    chosen value in its control and sends each."""
    go(t, web.url("/many.html"))
    step(t, "the page of selects", [], "{1}[two, three")
    form_field(t, 0)
    screen = step(t, "the first page of options", [], "[0] Option 00")
    check(re.search(r"0-\d+/60 ROLLUP/ROLLDOWN", screen), "the part shown:\n" + screen)
    check("Option 59" not in screen, "the last option waits:\n" + screen)
    for _ in range(5):
        t.send("NPage")
        time.sleep(0.2)
        if "[59] Option 59" in t.capture():
            break
    screen = step(t, "the last page of options", [], "[59] Option 59")
    check(re.search(r"\d+-59/60 ROLLUP/ROLLDOWN", screen), "the last part:\n" + screen)
    t.send("PPage")
    for _ in range(50):
        screen = t.capture()
        if "[59] Option 59" not in screen:
            break
        time.sleep(0.1)
    part = re.search(r"(\d+)-(\d+)/60 ROLLUP/ROLLDOWN", screen)
    check(part and int(part.group(2)) < 59 and "[%s] Option %s" % (part.group(2), part.group(2)) in screen,
          "a page back from the end:\n" + screen)
    step(t, "the end again", ["NPage"], "[59] Option 59")
    t.send_literal("59")
    t.send("Enter")
    step(t, "the last option chosen", [], "{0}[Option 59")
    form_field(t, 1)
    screen = step(t, "the multiple select's menu", [], "*[2] three")
    check("*[1] two" in screen and " [0] one" in screen, "the chosen marked:\n" + screen)
    t.send_literal("0")
    t.send("Enter")
    step(t, "one more chosen", [], "{1}[one, two, three")
    form_field(t, 1)
    step(t, "the menu again", [], "*[0] one")
    t.send_literal("2")
    t.send("Enter")
    step(t, "one no longer chosen", [], "{1}[one, two \u25bc")
    form_field(t, 2)
    step(t, "the selects sent", [], "FOUND")
    got = requests_for("/find?n=")
    check(got and got[-1][1] == "/find?n=Option+59&m=one&m=two&go=Go", "every chosen value sent: %r" % got)


def go(t, url):
    step(t, "URL prompt", ["g"], "URL>")
    t.send("C-x")
    t.send_literal(url)
    t.send("Enter")


def logins_certificates_and_refresh(t, web, tls_port, pin):
    # Basic: asked on the bottom line, the password not shown; a wrong one
    # is told before the name is asked again. The challenge was Basic, so
    # each login costs one request. The login is kept for the realm, so a
    # second page of it asks nothing.
    go(t, web.url("/private"))
    asks = "127.0.0.1:%d\u300c%s\u300d\u306e\u30e6\u30fc\u30b6\u30fc\u540d>"
    step(t, "user name prompt", [], asks % (web.port, "Club"))
    t.send_literal("taro")
    t.send("Enter")
    step(t, "password prompt", [], "\u30d1\u30b9\u30ef\u30fc\u30c9>")
    t.send_literal("wrong")
    t.send("Enter")
    step(t, "a refused login is told", [],
         "\u30ed\u30b0\u30a4\u30f3\u3067\u304d\u307e\u305b\u3093\u3067\u3057\u305f\u3002"
         + asks % (web.port, "Club"))
    t.send_literal("taro")
    t.send("Enter")
    step(t, "password asked again", [], "\u30d1\u30b9\u30ef\u30fc\u30c9>")
    t.send_literal("pa:ss")
    screen = t.capture()
    check("pa:ss" not in screen, "the password is not echoed:\n" + screen)
    t.send("Enter")
    step(t, "logged in by Basic", [], "PRIVATE CONTENT")
    check(logins_for("/private") == [(None, 401), (basic("taro:wrong"), 401),
                                     (basic("taro:pa:ss"), 200)],
          "one request per login tried: %r" % logins_for("/private"))
    go(t, web.url("/private2"))
    screen = step(t, "same realm, no question", [], "MORE PRIVATE")
    check(logins_for("/private2") == [(None, 401), (basic("taro:pa:ss"), 200)],
          "the kept login answers at once: %r" % logins_for("/private2"))
    # Another realm asks again; ESC shows the server's 401 page.
    go(t, web.url("/other"))
    step(t, "other realm asks", [], asks % (web.port, "Other"))
    t.send("Escape")
    step(t, "ESC shows the 401 page", [], "PLEASE LOG IN")

    # A self-signed certificate: refused by default, then trusted once.
    tls = "https://127.0.0.1:%d/one" % tls_port
    go(t, tls)
    screen = step(t, "trust question", [], "\u4eca\u56de\u3060\u3051\u4fe1\u7528")
    # The reason once and whole, then names, dates and the key to check.
    rows = [r.rstrip() for r in screen.split("\n")]
    question = next(i for i, r in enumerate(rows) if "\u4eca\u56de\u3060\u3051\u4fe1\u7528" in r)
    check(screen.count("\u8a3c\u660e\u66f8\u306e\u78ba\u8a8d\u306b\u5931\u6557") == 1
          and screen.count("self-signed certificate") == 1, "the reason once:\n" + screen)
    check(rows[question - 1] == "Pinned-Key: " + pin and
          "Subject: CN = localhost" in rows[:question] and
          any(r.startswith("Expire-Date: ") for r in rows[:question]),
          "the key, the subject and the dates before the question (%s):\n%s" % (pin, screen))
    t.send("Enter")  # the default refuses
    step(t, "refused: the failure page", [], "\u8a3c\u660e\u66f8\u306e\u78ba\u8a8d\u306b\u5931\u6557\u3057\u307e\u3057\u305f\u3002")
    check("TLS PAGE" not in t.capture(), "a refused certificate shows no page")
    step(t, "asked again on Reload", ["r"], "\u4eca\u56de\u3060\u3051\u4fe1\u7528")
    t.send_literal("y")
    step(t, "trusted page", [], "TLS PAGE /one")
    go(t, "https://127.0.0.1:%d/two" % tls_port)
    step(t, "trusted for the run", [], "TLS PAGE /two")

    # Refresh: 0 seconds is followed; one to the page itself is not.
    go(t, web.url("/refresh0"))
    step(t, "refresh followed", [], "REFRESH TARGET")
    go(t, web.url("/self"))
    step(t, "self refresh shown", [], "SELF PAGE")
    time.sleep(1.5)
    check(len(requests_for("/self")) == 1, "a refresh to the page itself is not followed: %r"
          % requests_for("/self"))


def trust_question_in_a_narrow_window(progdir, work, root, tls_port, pin):
    """At 60 columns the reason breaks at a blank and the key stands alone,
    whole, as a cut key could not be checked."""
    with Tmux(width=60) as t:
        t.start("%s https://127.0.0.1:%d/narrow; exec sleep 60" % (
            os.path.join(progdir, "tabiro"), tls_port),
            {"PATH": os.path.abspath(BIN) + ":/usr/bin:/bin", "TMP": work, "HOME": root})
        screen = step(t, "narrow trust question", [], "\u4eca\u56de\u3060\u3051\u4fe1\u7528")
        rows = [r.rstrip() for r in screen.split("\n")]
        check(pin in rows and any(r.endswith("self-signed certificate") for r in rows),
              "whole words and the whole key at 60 columns (%s):\n%s" % (pin, screen))
        t.send("Enter")
        step(t, "narrow: refused", [], "\u8a3c\u660e\u66f8\u306e\u78ba\u8a8d\u306b\u5931\u6557")


def scenario(t, web, progdir, work, root, tls_port, pin):
    data = os.path.join(root, "data")
    env = {"PATH": os.path.abspath(BIN) + ":/usr/bin:/bin", "TMP": work,
           "XDG_DATA_HOME": data, "HOME": root}
    t.start("%s %s; exec sleep 60" % (os.path.join(progdir, "tabiro"), web.url("/search.html")),
            env)
    screen = step(t, "search page", [], "Query:")
    check("{0}[old" in screen and "{5}[Go]" in screen, "numbered controls:\n" + screen)

    # The text field on the bottom line over the page: cleared, typed, taken.
    form_field(t, 0, "{5}[Go]")
    screen = step(t, "field prompt", [], "{0}>old")
    check("Query:" in screen and "{5}[Go]" in screen, "the page stays while a field is edited:\n"
          + screen)
    t.send("C-x")
    t.send_literal("\u65e5\u672c a")
    t.send("Enter")
    step(t, "the new value on the page", [], "{0}[\u65e5\u672c a")
    form_field(t, 1)
    step(t, "check box on", [], "{1}[x]")
    form_field(t, 3)
    screen = step(t, "radio b chosen", [], "{3}(*)")
    check("{2}( )" in screen, "radio a cleared:\n" + screen)
    form_field(t, 4)
    screen = step(t, "option menu", [], "[0] Japanese")
    check("Query:" in screen, "the page stays above the option menu:\n" + screen)
    t.send_literal("0")
    t.send("Enter")
    step(t, "option chosen", [], "{4}[Japanese")
    form_field(t, 5)
    step(t, "search answer", [], "FOUND")
    got = requests_for("/find")
    check(got and got[-1][1] == "/find?q=%E6%97%A5%E6%9C%AC+a&safe=on&r=b&lang=ja&go=Go",
          "the GET query in UTF-8: %r" % got)

    # A Shift_JIS page sends Shift_JIS; RETURN in its only field submits.
    step(t, "URL prompt", ["g"], "URL>")
    t.send("C-x")
    t.send_literal(web.url("/sjis.html"))
    t.send("Enter")
    step(t, "Shift_JIS page", [], "{0}[")
    form_field(t, 0)
    step(t, "field prompt", [], "{0}>")
    t.send_literal("\u65e5\u672c")
    t.send("Enter")
    step(t, "implicit submission", [], "FOUND")
    got = requests_for("/find")
    check(got and got[-1][1] == "/find?q=%93%FA%96%7B", "the query in Shift_JIS: %r" % got)

    # POST login; the session cookie opens the secret page.
    step(t, "URL prompt", ["g"], "URL>")
    t.send("C-x")
    t.send_literal(web.url("/login.html"))
    t.send("Enter")
    step(t, "login page", [], "User:")
    form_field(t, 0)
    step(t, "user prompt", [], "{0}>")
    t.send_literal("taro")
    t.send("Enter")
    form_field(t, 1)
    step(t, "password prompt", [], "{1}>")
    t.send_literal("s&cret")
    screen = t.capture()
    check("s&cret" not in screen, "the password is not echoed:\n" + screen)
    t.send("Enter")
    form_field(t, 2)
    step(t, "logged in", [], "WELCOME")
    posts = [s for s in requests_for("/login") if s[0] == "POST"]
    check(len(posts) == 1, "one POST: %r" % posts)
    step(t, "secret page", ["0", "Enter", "Enter"], "SECRET CONTENT")
    # Back to the POST answer asks first; the default sends nothing and
    # shows the answer kept from before.
    screen = step(t, "back to the POST answer", ["Left"], "\u518d\u9001\u4fe1")
    check("SECRET CONTENT" in screen, "the page stays under the repost question:\n" + screen)
    t.send("Enter")
    step(t, "the kept answer", [], "WELCOME")
    check(len([s for s in requests_for("/login") if s[0] == "POST"]) == 1,
          "no POST sent again without a yes")
    step(t, "forward to the secret page", ["Right"], "SECRET CONTENT")
    step(t, "back again", ["Left"], "\u518d\u9001\u4fe1")
    step(t, "sent again with y", ["y"], "WELCOME")
    check(len([s for s in requests_for("/login") if s[0] == "POST"]) == 2,
          "the POST sent again after a yes")
    # multipart/form-data with a local file named on the bottom line.
    local = os.path.join(root, "up.bin")
    with open(local, "wb") as f:
        f.write(b"\x00BYTES\xff")
    go(t, web.url("/upload.html"))
    step(t, "upload page", [], "Note:")
    form_field(t, 0)
    step(t, "note prompt", [], "{0}>")
    t.send_literal("\u30e1\u30e2")
    t.send("Enter")
    form_field(t, 1)
    step(t, "file name prompt", [], "\u9001\u308b\u30d5\u30a1\u30a4\u30eb>")
    t.send_literal(local)
    t.send("Enter")
    form_field(t, 2)
    step(t, "multipart sent", [], "UPLOADED")

    option_menu_over_a_scrolled_page(t, web)
    controls_that_cannot_act(t, web)
    long_and_multiple_selects(t, web)
    logins_certificates_and_refresh(t, web, tls_port, pin)
    t.send("q")
    # The per-user jar of the shipped definition file: made private, and
    # the session cookie never written to it.
    jar = os.path.join(data, "tabiro", "cookies.txt")
    for _ in range(100):
        if os.path.exists(jar):
            break
        time.sleep(0.05)
    check(os.path.exists(jar) and (os.stat(jar).st_mode & 0o777) == 0o600,
          "the cookie jar is made 0600 under XDG_DATA_HOME")
    check(os.path.exists(jar) and "xyz" not in open(jar).read(), "no session cookie on disk")


def main():
    root = tempfile.mkdtemp(prefix="tabiro-forms-e2e-")
    try:
        with Servers() as s, Tmux() as t:
            web = s.python_http({
                "/search.html": page(SEARCH), "/find": find,
                "/sjis.html": page(SJIS_SEARCH), "/login.html": page(LOGIN),
                "/login": login, "/secret": secret,
                "/upload.html": page(UPLOAD), "/upload": upload, "/long.html": page(LONG),
                "/dead.html": page(DEAD), "/many.html": page(MANY),
                "/private": private("Club", "PRIVATE CONTENT"),
                "/private2": private("Club", "MORE PRIVATE"),
                "/other": private("Other", "OTHER CONTENT"),
                "/refresh0": page('<html><head><meta http-equiv=refresh content="0; url=/target">'
                                  '</head><body>Redirecting...</body></html>'),
                "/target": page("<html><body><p>REFRESH TARGET</p></body></html>"),
                "/self": page('<html><head><meta http-equiv=refresh content="0; url=/self">'
                              '</head><body><p>SELF PAGE</p></body></html>')})
            cert = s.self_signed()
            if cert is None:
                print("openssl is missing")
                sys.exit(1)
            tls = https_server(s, *cert)
            progdir, work = prepare(root)
            try:
                pin = key_pin(cert[0]).decode()
                scenario(t, web, progdir, work, root, tls.server_address[1], pin)
                trust_question_in_a_narrow_window(progdir, work, root, tls.server_address[1], pin)
            finally:
                tls.shutdown()
    finally:
        shutil.rmtree(root, ignore_errors=True)
    finish("forms e2e")


if __name__ == "__main__":
    main()

"""netgrab against real servers on 127.0.0.1: nginx (redirects, 404, gzip,
a rate-limited large body, an untrusted certificate), a slow python server,
tinyproxy for http and squid for ftp to a local vsftpd."""

import base64
import gzip
import os
import resource
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from servers import Servers, free_port, key_pin  # noqa: E402
from tmuxlib import Tmux, shellquote  # noqa: E402

BIN = os.environ.get("TABIRO_BIN_DIR", os.path.join(os.getcwd(), "bin"))
NETGRAB = os.path.join(BIN, "netgrab")

INDEX = b"<html><title>index</title><p>hello</p></html>\n"
TEXT = b"".join(b"line %05d of a text that compresses well\n" % i for i in range(2000))
BIG = bytes(range(256)) * (6 * 1024)  # 1.5 MB, sent at 1 MB/s below
SJIS_NAME = b"\x83\x65\x83\x58\x83\x67 a.txt"  # "テスト a.txt"
MB = 1024 * 1024
BOMB_SIZE = 100 * MB
BOMB = gzip.compress(b"\0" * BOMB_SIZE, 1)  # about 450 KB
WORDS = b"".join(b"line %06d of a page\n" % i for i in range(200000))  # 3.8 MB, 1:8 or so
WORDS_GZ = gzip.compress(WORDS)


def sjis(text):
    return text.encode("cp932")


class NetgrabE2E(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.servers = Servers()
        s = cls.servers
        www = s.path("www")
        os.makedirs(www)
        files = {"index.html": INDEX, "text.txt": TEXT, "big.bin": BIG}
        for name, data in files.items():
            with open(os.path.join(www, name), "wb") as f:
                f.write(data)
        with open(os.path.join(os.fsencode(www), SJIS_NAME), "wb") as f:
            f.write(b"sjis named\n")
        cls.web = s.nginx(www, extra="""
            location = /old { return 302 /index.html; }
            location = /chain { return 301 /old; }
            location = /to-file { return 302 file:///etc/passwd; }
            location = /big.bin { limit_rate 1m; }
        """)
        cls.received = []
        routes = {"/slow": cls.slow_answer, "/echo": cls.echo_headers,
                  "/many-headers": cls.many_headers, "/seen": cls.record,
                  "/set-cookies": cls.set_cookies, "/login": cls.set_cookies,
                  "/cookies": cls.show_cookies, "/basic": cls.basic_login,
                  "/storm": cls.cookie_storm,
                  "/bomb": cls.bomb, "/endless": cls.endless, "/trickle": cls.endless,
                  "/slow-gzip": cls.slow_gzip}
        for code in (301, 302, 303, 307, 308):
            routes["/moved-%d" % code] = cls.redirect_to_seen(code)
        cls.slow = s.python_http(routes)
        cls.tinyproxy = s.tinyproxy()
        ftproot = s.path("ftp")
        os.makedirs(ftproot)
        with open(os.path.join(ftproot, "readme.txt"), "wb") as f:
            f.write(b"ftp file\r\nwith CR LF\r\n")
        cls.ftp = s.vsftpd(ftproot)
        cls.squid = s.squid()

    @classmethod
    def tearDownClass(cls):
        cls.servers.close()

    @staticmethod
    def slow_answer(handler):
        handler.send_response(200)
        handler.send_header("Content-Type", "text/plain")
        handler.end_headers()
        handler.wfile.write(b"first bytes\n")
        handler.wfile.flush()
        time.sleep(20)

    @staticmethod
    def echo_headers(handler):
        body = str(handler.headers).encode("latin-1")
        handler.send_response(200)
        handler.send_header("Content-Length", str(len(body)))
        handler.end_headers()
        handler.wfile.write(body)

    @classmethod
    def record(cls, handler):
        """Keeps what reached the server (method, type, body) and says ok."""
        length = int(handler.headers.get("Content-Length") or 0)
        cls.received.append((handler.command, handler.headers.get("Content-Type"),
                             handler.rfile.read(length)))
        handler.send_response(200)
        handler.send_header("Content-Type", "text/plain")
        handler.end_headers()
        handler.wfile.write(b"recorded\n")

    @staticmethod
    def redirect_to_seen(code):
        def answer(handler):
            handler.rfile.read(int(handler.headers.get("Content-Length") or 0))
            handler.send_response(code)
            handler.send_header("Location", "/seen")
            handler.send_header("Content-Length", "0")
            handler.end_headers()
        return answer

    @staticmethod
    def set_cookies(handler):
        """A session cookie and one that lasts an hour; /login then sends
        the browser on to /cookies, as a login form does."""
        handler.rfile.read(int(handler.headers.get("Content-Length") or 0))
        login = handler.path == "/login"
        handler.send_response(303 if login else 200)
        handler.send_header("Set-Cookie", "sid=s1; Path=/; HttpOnly")
        handler.send_header("Set-Cookie", "keep=k1; Max-Age=3600; Path=/")
        if login:
            handler.send_header("Location", "/cookies")
        handler.send_header("Content-Length", "0")
        handler.end_headers()

    @staticmethod
    def cookie_storm(handler):
        """Fifty cookies named after the round (/storm?r=N), lasting an hour,
        or for the session with &s; small enough for one request to send all."""
        query = handler.path.partition("?")[2]
        round_ = query.split("&")[0].partition("=")[2]
        lasting = "" if query.endswith("&s") else "; Max-Age=3600"
        handler.send_response(200)
        for i in range(50):
            handler.send_header("Set-Cookie", "r%s_%02d=%s%s; Path=/" % (round_, i, "v" * 64, lasting))
        handler.send_header("Content-Length", "0")
        handler.end_headers()

    @staticmethod
    def show_cookies(handler):
        body = (handler.headers.get("Cookie") or "(none)").encode()
        handler.send_response(200)
        handler.send_header("Content-Length", str(len(body)))
        handler.end_headers()
        handler.wfile.write(body)

    @staticmethod
    def basic_login(handler):
        good = "Basic " + base64.b64encode(b"alice:s3cr:et").decode()
        posted = handler.rfile.read(int(handler.headers.get("Content-Length") or 0))
        if handler.headers.get("Authorization") == good:
            handler.send_response(200)
            handler.send_header("Content-Length", str(8 + len(posted)))
            handler.end_headers()
            handler.wfile.write(b"welcome\n" + posted)
            return
        handler.send_response(401)
        handler.send_header("WWW-Authenticate", 'Basic realm="members"')
        handler.send_header("Content-Length", "7")
        handler.end_headers()
        handler.wfile.write(b"denied\n")

    @staticmethod
    def bomb(handler):
        handler.send_response(200)
        handler.send_header("Content-Encoding", "gzip")
        handler.send_header("Content-Length", str(len(BOMB)))
        handler.end_headers()
        handler.wfile.write(BOMB)

    @staticmethod
    def endless(handler):
        """A chunked body that never ends; /trickle sends it slowly."""
        slow = handler.path == "/trickle"
        handler.wfile.write(b"HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\n"
                            b"Transfer-Encoding: chunked\r\n\r\n")
        chunk = b"endless line of text\n" * (10 if slow else 3000)
        while True:
            handler.wfile.write(b"%x\r\n%s\r\n" % (len(chunk), chunk))
            if slow:
                handler.wfile.flush()
                time.sleep(0.1)

    @staticmethod
    def slow_gzip(handler):
        """A compressed body sent over about two seconds."""
        handler.send_response(200)
        handler.send_header("Content-Encoding", "gzip")
        handler.send_header("Content-Length", str(len(WORDS_GZ)))
        handler.end_headers()
        step = len(WORDS_GZ) // 20 + 1
        for i in range(0, len(WORDS_GZ), step):
            handler.wfile.write(WORDS_GZ[i:i + step])
            handler.wfile.flush()
            time.sleep(0.1)

    @staticmethod
    def many_headers(handler):
        handler.send_response(200)
        for i in range(40):
            handler.send_header("X-Filler-%02d" % i, "v")
        handler.send_header("Content-Type", "text/html")
        handler.end_headers()
        handler.wfile.write(INDEX)

    def setUp(self):
        self.work = tempfile.mkdtemp(prefix="netgrab_e2e_", dir=self.servers.dir)

    def grab(self, url, options=" ", proxy=None, request_headers=None, order=None,
             more=(), stdin=None, environment=None, file_size=None):
        """Runs netgrab as the browser does; returns (status, stderr, head, body).
        more holds extra order lines (bytes), stdin what netgrab reads,
        environment the proxy variables it gets (none by default), file_size
        the bytes a file it writes may hold (a full disk's refusal)."""
        body = os.path.join(self.work, "_TB_AA.AAA")
        head = os.path.join(self.work, "__RES___")
        path = os.path.join(self.work, "__ORDER_")
        if order is None:
            lines = [b"URI: " + (url if isinstance(url, bytes) else url.encode()),
                     b"Response-Entity-Body: " + body.encode(),
                     b"Response-Header: " + head.encode()]
            if proxy:
                lines += [b"Proxy: 127.0.0.1", b"Proxy-Port: %d" % proxy.port]
            if request_headers is not None:
                req = os.path.join(self.work, "__REQ___.HED")
                with open(req, "wb") as f:
                    f.write(request_headers)
                lines.append(b"Request-Header: " + req.encode())
            lines += list(more)
            order = b"".join(line + b"\r\n" for line in lines)
        with open(path, "wb") as f:
            f.write(order)
        env = dict(os.environ)
        for name in ("http_proxy", "https_proxy", "ftp_proxy", "all_proxy",
                     "HTTP_PROXY", "HTTPS_PROXY", "ALL_PROXY", "no_proxy", "NO_PROXY"):
            env.pop(name, None)
        env["LC_ALL"] = "C"  # its messages in the old Shift_JIS, whatever the locale here
        env.update(environment or {})
        def limit():
            signal.signal(signal.SIGXFSZ, signal.SIG_IGN)  # a write past it fails instead
            resource.setrlimit(resource.RLIMIT_FSIZE, (file_size, file_size))
        proc = subprocess.run([NETGRAB, options, "@" + path], capture_output=True,
                              env=env, timeout=120, input=stdin,
                              stdin=None if stdin is not None else subprocess.DEVNULL,
                              preexec_fn=limit if file_size else None)
        return proc.returncode, proc.stderr, self.read(head), self.read(body)

    @staticmethod
    def read(path):
        try:
            with open(path, "rb") as f:
                return f.read()
        except OSError:
            return None

    # -- direct http ----------------------------------------------------

    def test_redirect_chain_ends_at_the_final_url(self):
        rc, err, head, body = self.grab(self.web.url("/chain"))
        self.assertEqual(rc, 0, err)
        self.assertEqual(body, INDEX)
        self.assertTrue(head.startswith(b"HTTP/1.1 200 OK\r\nX-Real-URI: "
                                        + self.web.url("/index.html").encode() + b"\r\n"), head)
        self.assertIn(b"\r\nContent-Type: text/html\r\n", head)
        self.assertEqual(err, b"")

    def test_redirect_to_file_is_not_followed(self):
        rc, err, head, body = self.grab(self.web.url("/to-file"))
        self.assertEqual(rc, 1)
        self.assertTrue(head.startswith(b"HTTP/1.1 302 "), head)
        self.assertIn(b"file:///etc/passwd", err)
        self.assertNotIn(b"root:", body)

    def test_404_keeps_the_servers_page(self):
        rc, err, head, body = self.grab(self.web.url("/nothing-here"))
        self.assertEqual(rc, 1)
        self.assertTrue(head.startswith(b"HTTP/1.1 404 Not Found\r\n"), head)
        self.assertIn(b"404 Not Found", body)

    def test_gzip_is_decoded_and_its_headers_dropped(self):
        rc, err, head, body = self.grab(self.web.url("/text.txt"))
        self.assertEqual(rc, 0, err)
        self.assertEqual(body, TEXT)
        self.assertNotIn(b"Content-Encoding", head)
        self.assertNotIn(b"Content-Length", head)
        # The server really compressed it.
        line = [l for l in self.web.log().splitlines() if "GET /text.txt" in l][-1]
        self.assertNotIn("gzip=-", line)

    def test_large_body_shows_progress_and_arrives_whole(self):
        rc, err, head, body = self.grab(self.web.url("/big.bin"))
        self.assertEqual(rc, 0, err)
        self.assertEqual(body, BIG)
        lines = [l for l in err.split(b"\n") if l]
        self.assertTrue(lines, "no progress line")
        self.assertTrue(all(l.startswith(b"netgrab: ") for l in lines), err)
        self.assertIn(b" / 1.5 MB (", lines[0])
        self.assertIn(b"/s", lines[0])

    def test_progress_on_a_terminal_is_one_line_rewritten(self):
        if not shutil.which("tmux"):
            self.skipTest("tmux missing")
        order = os.path.join(self.work, "__ORDER_")
        with open(order, "wb") as f:
            f.write(("URI: %s\r\nResponse-Entity-Body: %s/b\r\nResponse-Header: %s/h\r\n"
                     % (self.web.url("/big.bin"), self.work, self.work)).encode())
        done = os.path.join(self.work, "done")
        command = "%s ' ' @%s; echo status=$? > %s; sleep 30" % (NETGRAB, order, done)
        with Tmux(width=100, height=10) as tmux:
            tmux.start("sh -c %s" % shellquote(command))
            end = time.monotonic() + 60
            while not os.path.exists(done) and time.monotonic() < end:
                time.sleep(0.1)
            screen = tmux.capture()
        rows = [r.rstrip() for r in screen.split("\n") if r.strip()]
        self.assertEqual(len(rows), 1, screen)
        self.assertRegex(rows[0], r"^netgrab: 1\.5 MB / 1\.5 MB \(100%\)  [0-9.]+ [KM]B/s$")
        with open(done) as f:
            self.assertEqual(f.read(), "status=0\n")

    def test_quiet_and_max_body(self):
        rc, err, head, body = self.grab(self.web.url("/big.bin"), options="-q -m 100K")
        self.assertEqual(rc, 8)
        self.assertEqual(body, BIG[:100 * 1024])
        self.assertEqual(err.count(b"\n"), 1, err)  # the reason, no progress
        self.assertIn(sjis("本文が上限を超えたので切り詰めました"), err)
        self.assertTrue(head.startswith(b"HTTP/1.1 200 OK\r\n"))

    def test_slow_server_hits_the_stall_timeout(self):
        rc, err, head, body = self.grab(self.slow.url("/slow"), options="-q -t 1")
        self.assertEqual(rc, 5)
        self.assertTrue(err.startswith(b"netgrab: " + sjis("時間切れです")), err)
        self.assertEqual(err.count(b"\n"), 1, err)

    def test_refused_connection(self):
        # The reason in the locale's code: the old Shift_JIS under C, UTF-8
        # under a UTF-8 locale (the browser shows it as it is).
        for locale, coded in (("C", sjis), ("C.UTF-8", lambda t: t.encode("utf-8"))):
            with self.subTest(locale=locale):
                rc, err, head, body = self.grab("http://127.0.0.1:%d/" % free_port(),
                                                environment={"LC_ALL": locale})
                self.assertEqual(rc, 4)
                self.assertTrue(err.startswith(b"netgrab: " + coded("接続できません")), err)

    def test_request_header_file_is_sent(self):
        # A Referer of the same origin goes whole (another one's would be cut).
        referer = self.slow.url("/from?x").encode()
        rc, err, head, body = self.grab(self.slow.url("/echo"), options="-A Tabiro Test/1",
                                        request_headers=b"Referer: " + referer + b"\r\n")
        self.assertEqual(rc, 0, err)
        self.assertIn(b"Referer: " + referer + b"\n", body)
        self.assertIn(b"User-Agent: Tabiro Test/1\n", body)

    def test_url_with_blank_and_shift_jis_bytes(self):
        rc, err, head, body = self.grab(self.web.url("/").encode() + SJIS_NAME)
        self.assertEqual(rc, 0, err)
        self.assertEqual(body, b"sjis named\n")
        self.assertIn(b"X-Real-URI: " + self.web.url("/%83e%83X%83g%20a.txt").encode(), head)

    def https_site(self, cert, key):
        tls = Servers()
        self.addCleanup(tls.close)
        return tls.nginx(self.servers.path("www"), ssl_cert=cert, ssl_key=key)

    @staticmethod
    def openssl_pin(cert):
        """The key pin as the openssl program computes it."""
        return key_pin(cert)

    def test_untrusted_certificate_is_refused_then_trusted_by_its_pin(self):
        pair = self.servers.self_signed()
        if pair is None:
            self.skipTest("openssl program missing")
        url = self.https_site(*pair).url("/index.html", scheme="https")
        report = os.path.join(self.work, "__CERT__")
        rc, err, head, body = self.grab(url, more=[b"Certificate-Output: " + report.encode()])
        self.assertEqual(rc, 6, err)
        self.assertTrue(err.startswith(b"netgrab: " + sjis("TLS")), err)
        self.assertIn(b"self-signed certificate", err)
        with open(report, "rb") as f:
            lines = f.read().split(b"\r\n")
        pin = self.openssl_pin(pair[0])
        self.assertEqual(lines[0], b"Pinned-Key: " + pin)
        self.assertIn(b"Subject: CN = localhost", lines)
        self.assertTrue([l for l in lines if l.startswith(b"Expire-Date: ")], lines)

        rc, err, head, body = self.grab(url, more=[b"Pinned-Key: " + pin])
        self.assertEqual(rc, 0, err)
        self.assertEqual(body, INDEX)
        other = b"sha256//" + base64.b64encode(b"\0" * 32)
        rc, err, head, body = self.grab(url, more=[b"Pinned-Key: " + other])
        self.assertEqual(rc, 6, err)

    def test_certificate_for_another_name_gives_nothing_to_trust(self):
        if not shutil.which("openssl"):
            self.skipTest("openssl program missing")
        cert, key = os.path.join(self.work, "c.pem"), os.path.join(self.work, "k.pem")
        subprocess.run(["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes",
                        "-keyout", key, "-out", cert, "-days", "2", "-subj", "/CN=other.example",
                        "-addext", "subjectAltName=DNS:other.example"],
                       check=True, capture_output=True)
        url = self.https_site(cert, key).url("/index.html", scheme="https")
        report = os.path.join(self.work, "__CERT__")
        rc, err, head, body = self.grab(url, more=[b"Certificate-Output: " + report.encode()])
        self.assertEqual(rc, 6, err)
        self.assertFalse(os.path.exists(report))
        rc, err, head, body = self.grab(url, more=[b"Pinned-Key: " + self.openssl_pin(cert)])
        self.assertEqual(rc, 6, err)
        self.assertIn(b"127.0.0.1", err)

    def test_type_comes_first_however_many_headers_precede_it(self):
        rc, err, head, body = self.grab(self.slow.url("/many-headers"))
        self.assertEqual(rc, 0, err)
        lines = head.split(b"\r\n")
        self.assertEqual(lines[1], b"X-Real-URI: " + self.slow.url("/many-headers").encode())
        self.assertEqual(lines[2], b"Content-Type: text/html")
        self.assertEqual(sum(l.startswith(b"X-Filler-") for l in lines), 40)

    # -- POST -----------------------------------------------------------

    def post(self, url, body, content_type=None, options="-q"):
        path = os.path.join(self.work, "__POST__")
        with open(path, "wb") as f:
            f.write(body)
        more = [b"Request-Method: POST", b"Request-Body: " + path.encode()]
        if content_type:
            more.append(b"Request-Content-Type: " + content_type)
        del self.received[:]
        return self.grab(url, options=options, more=more)

    def test_post_bodies_reach_the_server_byte_for_byte(self):
        boundary = b"----tabiro7d1a"
        multipart = (b"--" + boundary + b"\r\nContent-Disposition: form-data; name=\"q\"\r\n\r\n"
                     + sjis("検索") + b"\r\n--" + boundary + b"\r\nContent-Disposition: form-data;"
                     b" name=\"f\"; filename=\"a.bin\"\r\nContent-Type: application/octet-stream"
                     b"\r\n\r\n" + bytes(range(256)) + b"\x1a\r\n\r\n--" + boundary + b"--\r\n")
        cases = [
            (b"q=%83e%83X%83g&x=a+b", None, "application/x-www-form-urlencoded"),
            (b"q=1", b"application/x-www-form-urlencoded; charset=Shift_JIS",
             "application/x-www-form-urlencoded; charset=Shift_JIS"),
            (multipart, b"multipart/form-data; boundary=" + boundary,
             "multipart/form-data; boundary=" + boundary.decode()),
            (b"", None, "application/x-www-form-urlencoded"),
        ]
        for body, given, sent in cases:
            with self.subTest(sent=sent, size=len(body)):
                rc, err, head, got = self.post(self.slow.url("/seen"), body, given)
                self.assertEqual(rc, 0, err)
                self.assertEqual(got, b"recorded\n")
                self.assertEqual(self.received, [("POST", sent, body)])

    def test_redirect_after_post_is_a_get_except_307_and_308(self):
        body = b"user=a&pass=b"
        for code, method, kept in ((301, "GET", b""), (302, "GET", b""), (303, "GET", b""),
                                   (307, "POST", body), (308, "POST", body)):
            with self.subTest(code=code):
                rc, err, head, got = self.post(self.slow.url("/moved-%d" % code), body)
                self.assertEqual(rc, 0, err)
                self.assertIn(b"X-Real-URI: " + self.slow.url("/seen").encode() +
                              b"\r\nX-Real-Method: " + method.encode() + b"\r\n", head)
                self.assertEqual([(m, b) for m, t, b in self.received], [(method, kept)])

    def test_post_body_that_cannot_be_read_is_a_bad_order(self):
        missing = os.path.join(self.work, "none")
        for path in (missing, "/dev/zero"):
            with self.subTest(path=path):
                rc, err, head, got = self.grab(self.slow.url("/seen"), options="-q", more=[
                    b"Request-Method: POST", b"Request-Body: " + path.encode()])
                self.assertEqual(rc, 2)
                self.assertIn(sjis("リクエスト本文ファイルを読めません") + b": " + path.encode(), err)

    # -- cookies --------------------------------------------------------

    def cookie_run(self, path, jar=None, session=None):
        options = "-q" + (" -j " + jar if jar else "")
        more = [b"Session-Cookie-Jar: " + session.encode()] if session else []
        rc, err, head, body = self.grab(self.slow.url(path), options=options, more=more)
        self.assertLess(rc, 2, err)
        return sorted(body.split(b"; "))

    def test_cookies_persist_in_the_jar_and_sessions_in_the_session_jar(self):
        jar = os.path.join(self.work, "data", "tabiro", "cookies.txt")
        session = os.path.join(self.work, "__COOKIE")
        self.cookie_run("/set-cookies", jar, session)
        self.assertEqual(self.cookie_run("/cookies", jar, session), [b"keep=k1", b"sid=s1"])
        for d in (os.path.dirname(jar), os.path.dirname(os.path.dirname(jar))):
            self.assertEqual(os.stat(d).st_mode & 0o777, 0o700, d)
        self.assertEqual(os.stat(jar).st_mode & 0o777, 0o600)
        self.assertEqual(os.stat(session).st_mode & 0o777, 0o600)
        with open(jar, "rb") as f:
            kept = f.read()
        with open(session, "rb") as f:
            sessions = f.read()
        self.assertIn(b"\tkeep\tk1\n", kept)
        self.assertNotIn(b"sid", kept)
        self.assertIn(b"\tsid\ts1\n", sessions)
        self.assertNotIn(b"keep", sessions)
        # A new browser run has a new session jar: only the lasting cookie.
        fresh = os.path.join(self.work, "__COOKIE2")
        self.assertEqual(self.cookie_run("/cookies", jar, fresh), [b"keep=k1"])
        self.assertEqual(self.cookie_run("/cookies", jar), [b"keep=k1"])

    def test_login_cookie_follows_the_redirect_of_the_same_fetch(self):
        jar = os.path.join(self.work, "cookies.txt")
        os.chmod(self.work, 0o700)
        rc, err, head, body = self.post(self.slow.url("/login"), b"user=a",
                                        options="-q -j " + jar)
        self.assertEqual(rc, 0, err)
        self.assertEqual(sorted(body.split(b"; ")), [b"keep=k1", b"sid=s1"])

    def test_without_a_jar_no_cookie_is_kept(self):
        self.cookie_run("/set-cookies")
        self.assertEqual(self.cookie_run("/cookies"), [b"(none)"])
        self.assertFalse([n for n in os.listdir(self.work) if "ookie" in n])

    def test_a_jar_that_cannot_be_used_is_left_out_with_a_note(self):
        """The page comes without cookies, its status as ever; the note says
        why, in Note-Output when the order names one, else on standard error."""
        shared = os.path.join(self.work, "shared")
        os.mkdir(shared)
        os.chmod(shared, 0o755)
        private = os.path.join(self.work, "private")
        os.mkdir(private, 0o700)
        os.mkdir(os.path.join(private, "dir-jar"))
        os.mkfifo(os.path.join(private, "fifo-jar"))
        with open(os.path.join(self.work, "a-file"), "w") as f:
            f.write("not a folder\n")
        cases = [
            ("folder open to others", os.path.join(shared, "cookies.txt"),
             "クッキーファイルのディレクトリ"),
            ("jar is a directory", os.path.join(private, "dir-jar"), "クッキーファイルを読み書き"),
            ("jar is a FIFO", os.path.join(private, "fifo-jar"), "クッキーファイルを読み書き"),
            ("folder is a file", os.path.join(self.work, "a-file", "cookies.txt"),
             "クッキーファイルのディレクトリ"),
        ]
        note = os.path.join(self.work, "__NOTE__")
        for what, jar, text in cases:
            for named in (False, True):
                with self.subTest(what=what, note_output=named):
                    if os.path.exists(note):
                        os.unlink(note)
                    more = [b"Note-Output: " + note.encode()] if named else []
                    rc, err, head, body = self.grab(self.slow.url("/cookies"),
                                                    options="-q -j " + jar, more=more)
                    self.assertEqual((rc, body), (0, b"(none)"), err)
                    said = self.read(note) if named else err
                    self.assertIn(sjis(text), said or b"")
                    self.assertIn(jar.encode(), said or b"")
                    if named:
                        self.assertNotIn(sjis(text), err)
        self.assertFalse(os.path.exists(os.path.join(shared, "cookies.txt")))

    def jar_names(self, jar):
        """The cookie names of a jar, in its order."""
        with open(jar, "rb") as f:
            return [line.split(b"\t")[5] for line in f.read().split(b"\n")
                    if line.count(b"\t") >= 6 and not line.startswith(b"# ")]

    def test_the_jar_is_bounded_and_the_oldest_go(self):
        """At most 50 cookies for a host, sessions counted with the rest, and
        3,000 in all: past them the oldest go, first from a full jar,
        whichever host they belong to."""
        storm = lambda r: ["r%s_%02d" % (r, i) for i in range(50)]
        seeded = [b"h%03d.example\tFALSE\t/\tFALSE\t4102444800\tseed%04d\tx" % (i // 10, i)
                  for i in range(2990)]
        cases = [
            ("three storms: the last one's", [], ["0", "1", "2"], storm("2")),
            ("sessions count with the rest", [], ["0", "1&s"], storm("1")),
            ("a full jar loses its oldest", seeded, ["0"],
             ["seed%04d" % i for i in range(40, 2990)] + storm("0")),
        ]
        for n, (what, seed, rounds, kept) in enumerate(cases):
            with self.subTest(what):
                jar = os.path.join(self.work, "jar%d" % n, "cookies.txt")
                session = jar + ".session"
                os.makedirs(os.path.dirname(jar), 0o700)
                os.chmod(os.path.dirname(os.path.dirname(jar)), 0o700)
                with open(jar, "wb") as f:
                    f.write(b"# Netscape HTTP Cookie File\n" + b"".join(l + b"\n" for l in seed))
                for r in rounds:
                    self.cookie_run("/storm?r=" + r, jar, session)
                names = [n.decode() for n in self.jar_names(jar) + self.jar_names(session)]
                self.assertEqual(sorted(names), sorted(kept))
                self.assertEqual([n for n in self.jar_names(jar) if n.startswith(b"seed")],
                                 [n.encode() for n in kept if n.startswith("seed")])
                if not seed:
                    sent = self.cookie_run("/cookies", jar, session)
                    self.assertEqual(sorted(c.split(b"=")[0].decode() for c in sent), sorted(kept))

    def test_a_jar_that_cannot_be_written_is_said(self):
        """A write that fails (here, past the file size a full disk would
        allow) leaves the jar as it was, no temporary file, and a note."""
        jar = os.path.join(self.work, "private", "cookies.txt")
        os.makedirs(os.path.dirname(jar), 0o700)
        os.chmod(self.work, 0o700)
        before = b"# Netscape HTTP Cookie File\n" + b"".join(
            b"127.0.0.1\tFALSE\t/\tFALSE\t4102444800\told%02d\t%s\n" % (i, b"o" * 1000)
            for i in range(40))
        with open(jar, "wb") as f:
            f.write(before)
        note = os.path.join(self.work, "__NOTE__")
        rc, err, head, body = self.grab(self.slow.url("/set-cookies"), options="-q -j " + jar,
                                        more=[b"Note-Output: " + note.encode()],
                                        file_size=len(before) - 1)
        self.assertEqual(rc, 0, err)
        self.assertIn(sjis("クッキーファイルに書き込めません") + b"", self.read(note) or b"")
        self.assertIn(jar.encode(), self.read(note) or b"")
        self.assertEqual(self.read(jar), before)
        self.assertEqual(os.listdir(os.path.dirname(jar)), ["cookies.txt"])

    # -- logins ---------------------------------------------------------

    def test_basic_login_through_standard_input(self):
        cases = [
            ("no login: the 401 and its page", "-q", None, 1, b"denied\n"),
            ("right password", "-q -u", b"alice:s3cr:et\n", 0, b"welcome\n"),
            ("wrong password", "-q -u", b"alice:wrong\n", 1, b"denied\n"),
        ]
        posted = os.path.join(self.work, "__POST__")
        with open(posted, "wb") as f:
            f.write(b"note=sent+twice")
        cases.append(("POST: the body goes again with the login", "-q -u",
                      b"alice:s3cr:et\n", 0, b"welcome\nnote=sent+twice"))
        for name, options, stdin, status, page in cases:
            with self.subTest(name):
                more = [b"Request-Method: POST", b"Request-Body: " + posted.encode()] \
                    if name.startswith("POST") else []
                rc, err, head, body = self.grab(self.slow.url("/basic"), options=options,
                                                stdin=stdin, more=more)
                self.assertEqual(rc, status, err)
                self.assertEqual(body, page)
                if status:
                    self.assertIn(b'\r\nWWW-Authenticate: Basic realm="members"\r\n', head)
        for name in os.listdir(self.work):
            with open(os.path.join(self.work, name), "rb") as f:
                self.assertNotIn(b"s3cr", f.read(), name)

    def test_login_option_without_a_line_is_refused(self):
        rc, err, head, body = self.grab(self.slow.url("/basic"), options="-q -u", stdin=b"")
        self.assertEqual(rc, 2)
        self.assertIn(sjis("ユーザー名:パスワード"), err)
        self.assertIsNone(head)

    # -- bounds ---------------------------------------------------------

    def test_hostile_bodies_are_cut_with_their_reason(self):
        cases = [
            ("gzip bomb", "/bomb", "-q", "展開後の本文", 4 * MB, 5 * MB),
            ("endless body, default size limit", "/endless", "-q", "本文が上限", 64 * MB, 64 * MB),
            ("endless body, lower limit", "/endless", "-q -m 1M", "本文が上限", MB, MB),
            ("endless trickle, time limit", "/trickle", "-q -T 2", "時間の上限", 1, 64 * 1024),
        ]
        for name, path, options, reason, least, most in cases:
            with self.subTest(name):
                start = time.monotonic()
                rc, err, head, body = self.grab(self.slow.url(path), options=options)
                took = time.monotonic() - start
                self.assertEqual(rc, 8, err)
                self.assertIn(sjis(reason), err)
                self.assertEqual(err.count(b"\n"), 1, err)
                self.assertTrue(least <= len(body) <= most, len(body))
                self.assertTrue(head.startswith(b"HTTP/1."), head)
                self.assertLess(took, 60)

    def test_limits_can_be_raised(self):
        rc, err, head, body = self.grab(self.slow.url("/bomb"), options="-q -r 0 -m 128M")
        self.assertEqual(rc, 0, err)
        self.assertEqual(len(body), BOMB_SIZE)
        os.unlink(os.path.join(self.work, "_TB_AA.AAA"))

    def test_progress_of_a_compressed_body_counts_decoded_bytes(self):
        rc, err, head, body = self.grab(self.slow.url("/slow-gzip"))
        self.assertEqual(rc, 0, err)
        self.assertEqual(body, WORDS)
        lines = [l for l in err.split(b"\n") if l]
        self.assertTrue(lines, "no progress line")
        for line in lines:
            self.assertRegex(line, rb"^netgrab: [0-9.]+ (B|KB|MB)  [0-9.]+ (B|KB|MB)/s *$")
        last = lines[-1].split()[1:3]
        shown = float(last[0]) * {b"B": 1, b"KB": 1024, b"MB": MB}[last[1]]
        self.assertGreater(shown, 2 * len(WORDS_GZ), lines[-1])

    def test_bad_order_file(self):
        rc, err, head, body = self.grab(None, order=b"URI: http://127.0.0.1/\r\n")
        self.assertEqual(rc, 2)
        self.assertEqual(err.count(b"\n"), 1, err)
        self.assertIn(sjis("オーダーファイルに必要な項目がありません"), err)

    # -- through proxies ------------------------------------------------

    def test_http_through_tinyproxy(self):
        rc, err, head, body = self.grab(self.web.url("/index.html"), "-L", proxy=self.tinyproxy,
                                        request_headers=b"Pragma: no-cache\r\n")
        self.assertEqual(rc, 0, err)
        self.assertEqual(body, INDEX)
        self.assertIn("GET " + self.web.url("/index.html"), self.tinyproxy.log())

    def test_ftp_through_squid(self):
        url = self.ftp.url("/readme.txt", scheme="ftp")
        rc, err, head, body = self.grab(url, "-L", proxy=self.squid)
        self.assertEqual(rc, 0, err + self.squid.log().encode())
        self.assertEqual(body, b"ftp file\r\nwith CR LF\r\n")
        self.assertTrue(head.startswith(b"HTTP/1.1 200 "), head)
        self.assertIn(b"\r\nX-Real-URI: " + url.encode() + b"\r\n", head)
        self.assertIn(url, self.squid.log())

    def test_proxies_from_the_environment(self):
        """The servers here are all on this machine, which goes straight
        unless -L asks for the proxy: without it http_proxy is passed by."""
        proxy = "http://127.0.0.1:%d" % self.tinyproxy.port
        cases = [
            ("http_proxy, no -L", " ", {"http_proxy": proxy}, False),
            ("http_proxy, -L", "-L", {"http_proxy": proxy}, True),
            ("all_proxy, -L", "-L", {"all_proxy": proxy}, True),
            ("no_proxy naming the host", "-L", {"http_proxy": proxy, "no_proxy": "127.0.0.1"},
             False),
            ("no_proxy naming another", "-L", {"http_proxy": proxy, "no_proxy": "example.org"},
             True),
        ]
        for i, (name, options, environment, via_proxy) in enumerate(cases):
            with self.subTest(name):
                url = self.web.url("/index.html?environment=%d" % i)
                rc, err, head, body = self.grab(url, options, environment=environment)
                self.assertEqual((rc, body), (0, INDEX), err)
                self.assertEqual(("GET " + url) in self.tinyproxy.log(), via_proxy)

    def test_no_proxy_applies_to_the_orders_proxy(self):
        url = self.web.url("/index.html?order-proxy")
        rc, err, head, body = self.grab(url, "-L", proxy=self.tinyproxy,
                                        environment={"no_proxy": "127.0.0.1"})
        self.assertEqual((rc, body), (0, INDEX), err)
        self.assertNotIn(url, self.tinyproxy.log())
        self.assertIn("GET /index.html?order-proxy ", self.web.log())

    def test_ftp_without_proxy_is_refused(self):
        rc, err, head, body = self.grab(self.ftp.url("/readme.txt", scheme="ftp"))
        self.assertEqual(rc, 2)
        self.assertIn(sjis("ftp はプロキシ経由でのみ取得できます"), err)
        self.assertIsNone(head)


if __name__ == "__main__":
    unittest.main(verbosity=2)

"""Real servers on 127.0.0.1 for the end-to-end tests.

Every server runs in the foreground as a child of the test (service start
is blocked on the test machines), on a free loopback port, with its config
and logs in one private directory. Use it as a context manager:

    with Servers() as s:
        web = s.nginx(root, extra="location = /old { return 302 /new; }")
        proxy = s.tinyproxy()
        ...  # web.port, proxy.port, web.url("/index.html"), web.log()

Leaving the block stops every server (SIGTERM, then SIGKILL) and removes
the directory. Nothing here listens anywhere but 127.0.0.1.
"""

import base64
import http.server
import os
import pwd
import shutil
import socket
import ssl
import subprocess
import sys
import tempfile
import threading
import time

HOST = "127.0.0.1"
START_TIMEOUT = 20.0  # squid takes a few seconds on a loaded 2-core machine
START_ATTEMPTS = 3  # a free port can be taken by a parallel test before we bind it


def answer_html(h, body, status=200, headers=()):
    """Answers a request of the handler h with body: bytes as text/html,
    a str as UTF-8 text/html, unless headers name a Content-Type."""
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


def key_pin(cert):
    """The sha256// pin of a PEM certificate's key as the openssl program
    computes it (bytes)."""
    key = subprocess.run(["openssl", "x509", "-in", cert, "-pubkey", "-noout"],
                         check=True, capture_output=True).stdout
    der = subprocess.run(["openssl", "pkey", "-pubin", "-outform", "der"], input=key,
                         check=True, capture_output=True).stdout
    digest = subprocess.run(["openssl", "dgst", "-sha256", "-binary"], input=der,
                            check=True, capture_output=True).stdout
    return b"sha256//" + base64.b64encode(digest)


def free_port():
    """A port that was free a moment ago (bind to port 0 and read it back)."""
    with socket.socket(socket.AF_INET, socket.SOCK_STREAM) as s:
        s.bind((HOST, 0))
        return s.getsockname()[1]


def _listening_inodes(port):
    """Socket inodes listening on HOST:port, or None when /proc cannot say."""
    # /proc shows the address as the raw 32-bit word in host order.
    want = "%08X:%04X" % (int.from_bytes(socket.inet_aton(HOST), sys.byteorder), port)
    try:
        with open("/proc/net/tcp") as f:
            rows = [line.split() for line in f.readlines()[1:]]
    except OSError:
        return None
    return {r[9] for r in rows if len(r) > 9 and r[1] == want and r[3] == "0A"}


def _process_tree(pid):
    pids, i = [pid], 0
    while i < len(pids):
        try:
            for task in os.listdir("/proc/%d/task" % pids[i]):
                with open("/proc/%d/task/%s/children" % (pids[i], task)) as f:
                    pids += [int(c) for c in f.read().split()]
        except OSError:
            pass
        i += 1
    return pids


def owns_port(pid, port):
    """True when the listener on port belongs to pid or its children (or
    when /proc cannot tell)."""
    inodes = _listening_inodes(port)
    if inodes is None:
        return True
    for p in _process_tree(pid):
        try:
            fds = os.listdir("/proc/%d/fd" % p)
        except OSError:
            continue
        for fd in fds:
            try:
                link = os.readlink("/proc/%d/fd/%s" % (p, fd))
            except OSError:
                continue
            if link.startswith("socket:[") and link[8:-1] in inodes:
                return True
    return False


def wait_listening(port, alive, timeout=START_TIMEOUT):
    """True once something accepts on port; False if alive() turns false
    or the time runs out."""
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        if not alive():
            return False
        try:
            with socket.create_connection((HOST, port), timeout=0.5):
                return True
        except OSError:
            time.sleep(0.05)
    return False


class Server:
    """One running server: its port, its log files, and how to stop it."""

    def __init__(self, name, port, proc=None, logs=(), stopper=None):
        self.name = name
        self.port = port
        self.proc = proc
        self.logs = list(logs)
        self._stopper = stopper

    def url(self, path="/", scheme="http"):
        return "%s://%s:%d%s" % (scheme, HOST, self.port, path)

    def log(self):
        """Everything the server has logged so far, as text."""
        out = []
        for path in self.logs:
            try:
                with open(path, "rb") as f:
                    out.append(f.read().decode("utf-8", "replace"))
            except OSError:
                pass
        return "\n".join(out)

    def stop(self):
        if self._stopper:
            self._stopper()
            self._stopper = None
        if self.proc and self.proc.poll() is None:
            self.proc.terminate()
            try:
                self.proc.wait(5)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait(5)


class Servers:
    def __init__(self):
        self.dir = tempfile.mkdtemp(prefix="tabiro_e2e_")
        self._servers = []
        self._last_log = ""
        self._root = os.geteuid() == 0
        if self._root:
            # Daemons that drop to their own user must reach their files.
            os.chmod(self.dir, 0o711)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    def close(self):
        for server in reversed(self._servers):
            server.stop()
        self._servers = []
        shutil.rmtree(self.dir, ignore_errors=True)

    # -- helpers ---------------------------------------------------------

    def path(self, *names):
        return os.path.join(self.dir, *names)

    def _subdir(self, name, owner=None, mode=0o700):
        d = self.path(name)
        os.makedirs(d, exist_ok=True)
        os.chmod(d, mode)
        if owner and self._root:
            entry = pwd.getpwnam(owner)
            os.chown(d, entry.pw_uid, entry.pw_gid)
        return d

    def _write(self, name, text):
        with open(name, "w") as f:
            f.write(text)
        return name

    def _start(self, name, launch, cwd=None):
        """Runs the daemon that launch(port) describes, as (argv, logs), on
        a free port. When the port was taken between the probe and the
        daemon's bind (it exits, or someone else answers), a fresh port is
        tried."""
        for attempt in range(1, START_ATTEMPTS + 1):
            port = free_port()
            argv, logs = launch(port)
            server, why = self._try_start(name, argv, port, logs, cwd)
            if server:
                return server
            if why == "timeout" or attempt == START_ATTEMPTS:
                raise RuntimeError("%s did not start on port %d (%s, attempt %d):\n%s"
                                   % (name, port, why, attempt, self._last_log[-3000:]))

    def _try_start(self, name, argv, port, logs, cwd):
        out = open(os.path.join(self.dir, name + ".out"), "wb")
        proc = subprocess.Popen(argv, stdin=subprocess.DEVNULL, stdout=out,
                                stderr=subprocess.STDOUT, cwd=cwd or self.dir)
        out.close()
        server = Server(name, port, proc, [out.name] + list(logs))
        self._servers.append(server)
        alive = lambda: proc.poll() is None  # noqa: E731
        why = None
        if not wait_listening(port, alive):
            why = "timeout" if alive() else "exited"
        elif not owns_port(proc.pid, port):
            why = "port taken"
        if why is None:
            return server, None
        self._last_log = server.log()
        server.stop()
        self._servers.remove(server)
        return None, why

    # -- the servers -----------------------------------------------------

    def nginx(self, root, extra="", ssl_cert=None, ssl_key=None):
        """nginx serving root. extra goes inside the server block (locations,
        return 302, limit_rate). gzip is on for text. With a certificate and
        key the server speaks https instead."""
        d = self._subdir("nginx")
        for sub in ("body", "proxy", "fastcgi", "uwsgi", "scgi"):
            os.makedirs(os.path.join(d, sub), exist_ok=True)
        return self._start("nginx", lambda port: self._nginx_conf(
            port, d, root, extra, ssl_cert, ssl_key))

    def _nginx_conf(self, port, d, root, extra, ssl_cert, ssl_key):
        listen = "%s:%d" % (HOST, port)
        tls = ""
        if ssl_cert:
            listen += " ssl"
            tls = "ssl_certificate %s; ssl_certificate_key %s;" % (ssl_cert, ssl_key)
        conf = self._write(os.path.join(d, "nginx.conf"), """
daemon off;
master_process off;
worker_processes 1;
pid {d}/nginx.pid;
error_log {d}/error.log info;
events {{ worker_connections 64; }}
http {{
  log_format t '$request $status $bytes_sent gzip=$gzip_ratio';
  access_log {d}/access.log t;
  client_body_temp_path {d}/body;
  proxy_temp_path {d}/proxy;
  fastcgi_temp_path {d}/fastcgi;
  uwsgi_temp_path {d}/uwsgi;
  scgi_temp_path {d}/scgi;
  types {{ text/html html htm; text/plain txt; application/octet-stream bin; }}
  default_type application/octet-stream;
  gzip on;
  gzip_min_length 1;
  gzip_http_version 1.0;
  gzip_types text/plain;
  server {{
    listen {listen};
    server_name localhost;
    root {root};
    {tls}
    {extra}
  }}
}}
""".format(d=d, listen=listen, root=root, tls=tls, extra=extra))
        return (["nginx", "-e", d + "/error.log", "-p", d, "-c", conf],
                [d + "/error.log", d + "/access.log"])

    def tinyproxy(self):
        """An http proxy: plain requests, and CONNECT to any port."""
        d = self._subdir("tinyproxy", owner="nobody" if self._root else None)
        return self._start("tinyproxy", lambda port: self._tinyproxy_conf(port, d))

    def _tinyproxy_conf(self, port, d):
        user = "User nobody\nGroup nogroup\n" if self._root else ""
        conf = self._write(os.path.join(d, "tinyproxy.conf"), """
Port {port}
Listen {host}
Timeout 30
MaxClients 20
LogFile "{d}/tinyproxy.log"
LogLevel Info
PidFile "{d}/tinyproxy.pid"
Allow {host}
{user}""".format(port=port, host=HOST, d=d, user=user))
        return ["tinyproxy", "-d", "-c", conf], [d + "/tinyproxy.log"]

    def squid(self):
        """A caching proxy that also fetches ftp:// URLs for its clients."""
        owner = "proxy" if self._root else None
        d = self._subdir("squid", owner=owner)
        return self._start("squid", lambda port: self._squid_conf(port, d))

    def _squid_conf(self, port, d):
        user = "cache_effective_user proxy\n" if self._root else ""
        conf = self._write(os.path.join(d, "squid.conf"), """
http_port {host}:{port}
pid_filename {d}/squid.pid
cache_log {d}/cache.log
access_log stdio:{d}/access.log
cache_store_log none
coredump_dir {d}
netdb_filename none
cache deny all
cache_mem 8 MB
visible_hostname localhost
shutdown_lifetime 1 seconds
dns_v4_first on
acl local_client src 127.0.0.1/32
http_access allow local_client
http_access deny all
ftp_passive on
{user}""".format(host=HOST, port=port, d=d, user=user))
        return ["squid", "-N", "-f", conf], [d + "/cache.log", d + "/access.log"]

    def vsftpd(self, root):
        """Anonymous, read-only ftp serving root (made world-readable)."""
        d = self._subdir("vsftpd")
        empty = "/var/run/vsftpd/empty"
        try:
            os.makedirs(empty, exist_ok=True)
        except OSError:
            empty = self._subdir("vsftpd_empty", mode=0o755)
        os.chmod(root, 0o755)
        return self._start("vsftpd", lambda port: self._vsftpd_conf(port, d, root, empty))

    def _vsftpd_conf(self, port, d, root, empty):
        launching = "" if self._root else "run_as_launching_user=YES\n"
        conf = self._write(os.path.join(d, "vsftpd.conf"), """
listen=YES
listen_ipv6=NO
listen_address={host}
listen_port={port}
background=NO
seccomp_sandbox=NO
anonymous_enable=YES
no_anon_password=YES
anon_root={root}
local_enable=NO
write_enable=NO
pasv_enable=YES
pasv_address={host}
secure_chroot_dir={empty}
xferlog_enable=YES
vsftpd_log_file={d}/vsftpd.log
dual_log_enable=NO
{launching}""".format(host=HOST, port=port, root=root, empty=empty, d=d,
                      launching=launching))
        return ["vsftpd", conf], [d + "/vsftpd.log"]

    def python_http(self, routes):
        """A tiny HTTP/1.0 server in this process. routes maps a path to a
        function(handler) that writes the whole answer (status, headers,
        body) and may sleep to play a slow server; GET and POST both reach
        it (handler.command says which). Unknown paths get 404."""
        class Handler(http.server.BaseHTTPRequestHandler):
            def do_GET(self):
                route = routes.get(self.path.split("?")[0])
                if route is None:
                    self.send_error(404)
                    return
                try:
                    route(self)
                except (BrokenPipeError, ConnectionResetError):
                    pass

            do_POST = do_GET

            def log_message(self, *args):
                pass

        httpd = http.server.ThreadingHTTPServer((HOST, 0), Handler)
        httpd.daemon_threads = True
        thread = threading.Thread(target=httpd.serve_forever, daemon=True)
        thread.start()

        def stop():
            httpd.shutdown()
            httpd.server_close()

        server = Server("python_http", httpd.server_address[1], stopper=stop)
        self._servers.append(server)
        return server

    def counting_https(self, routes, cert, key):
        """An HTTP/1.1 server over TLS in this process that keeps each
        connection open for the next request and counts what it took:
        server.counts() is {"connections": TCP connections accepted,
        "handshakes": TLS handshakes completed, "resumed": of those, the
        ones that resumed a session}. routes as python_http's; each answer
        must say its Content-Length, so the connection can carry the next
        request."""
        counts = {"connections": 0, "handshakes": 0, "resumed": 0}
        lock = threading.Lock()
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(cert, key)

        def add(name):
            with lock:
                counts[name] += 1

        class Handler(http.server.BaseHTTPRequestHandler):
            protocol_version = "HTTP/1.1"
            timeout = 60  # an idle connection the client keeps, dropped at last

            def setup(self):
                self.request.do_handshake()  # a client that refuses the key ends it here
                add("handshakes")
                if self.request.session_reused:
                    add("resumed")
                super().setup()

            def do_GET(self):
                route = routes.get(self.path.split("?")[0])
                if route is None:
                    self.send_error(404)
                    return
                route(self)

            do_POST = do_GET

            def log_message(self, *args):
                pass

        class Counting(http.server.ThreadingHTTPServer):
            daemon_threads = True

            def get_request(self):
                sock, address = self.socket.accept()
                add("connections")
                return context.wrap_socket(sock, server_side=True,
                                           do_handshake_on_connect=False), address

            def handle_error(self, request, address):
                pass  # a refused handshake or a dropped connection

        httpd = Counting((HOST, 0), Handler)
        threading.Thread(target=httpd.serve_forever, daemon=True).start()

        def stop():
            httpd.shutdown()
            httpd.server_close()

        server = Server("counting_https", httpd.server_address[1], stopper=stop)
        server.counts = lambda: dict(counts)
        self._servers.append(server)
        return server

    def self_signed(self, name="localhost"):
        """A certificate and key for 127.0.0.1 that nobody trusts, or None
        when the openssl program is missing."""
        if not shutil.which("openssl"):
            return None
        d = self._subdir("tls")
        cert, key = os.path.join(d, "cert.pem"), os.path.join(d, "key.pem")
        subprocess.run(["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes",
                        "-keyout", key, "-out", cert, "-days", "2",
                        "-subj", "/CN=" + name,
                        "-addext", "subjectAltName=IP:127.0.0.1,DNS:localhost"],
                       check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        return cert, key

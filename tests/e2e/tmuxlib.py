"""A small tmux driver for the end-to-end tests.

Each Tmux runs its own server (a unique -L socket) with its own config
(extended keys on before the pane starts), sends one key per call, polls
capture-pane for text with a timeout, and kills the server on close.
"""
import os
import shutil
import subprocess
import tempfile
import time
import uuid

CONFIG = """\
set -g extended-keys on
set -s escape-time 10
set -g status off
set -g remain-on-exit on
set -g default-terminal screen
"""


class Tmux:
    def __init__(self, width=80, height=25):
        self.socket = "tabiro-%d-%s" % (os.getpid(), uuid.uuid4().hex[:8])
        self.dir = tempfile.mkdtemp(prefix="tabiro-tmux-")
        self.config = os.path.join(self.dir, "tmux.conf")
        with open(self.config, "w") as f:
            f.write(CONFIG)
        self.width, self.height = width, height
        self.started = False

    def tmux(self, *args, check=True):
        return subprocess.run(["tmux", "-L", self.socket, "-f", self.config] + list(args),
                              capture_output=True, text=True, check=check)

    def start(self, command, env=None):
        """Starts the pane running command (a shell line)."""
        # The user's data (bookmarks, the cookie jar) and own settings are
        # this pane's own directories unless the test names others: a test
        # never writes the real ~/.local/share nor reads ~/.config.
        # The pane's locale is C unless the test names one: the browser
        # keeps the Shift_JIS of the old console inside (tmux still gets
        # UTF-8 from the console filter), so the tests written against it
        # pin that path; a test of a UTF-8 terminal asks for C.UTF-8.
        environ = {"LANG": "C", "LC_ALL": "C", "TERM": "screen",
                   "XDG_DATA_HOME": os.path.join(self.dir, "data"),
                   "XDG_CONFIG_HOME": os.path.join(self.dir, "config")}
        environ.update(env or {})
        exports = " ".join("%s=%s" % (k, shellquote(v)) for k, v in environ.items())
        self.tmux("new-session", "-d", "-x", str(self.width), "-y", str(self.height),
                  "env %s %s" % (exports, command))
        self.started = True

    def send(self, key):
        """One key, by its tmux name ("a", "S-Enter", "C-a", "F1")."""
        self.tmux("send-keys", "-t", "0", key)

    def send_literal(self, text):
        self.tmux("send-keys", "-t", "0", "-l", text)

    def record(self, path):
        """Copies everything the pane writes from now on into path, so a
        line the screen is drawn over (a companion's progress line) can
        still be read."""
        self.tmux("pipe-pane", "-t", "0", "cat >> " + shellquote(path))

    def capture(self):
        return self.tmux("capture-pane", "-p", "-t", "0").stdout

    def display(self, fmt):
        return self.tmux("display-message", "-p", "-t", "0", fmt).stdout.strip()

    def wait_for(self, text, timeout=10.0):
        """Polls the screen until text shows; returns the screen or raises."""
        deadline = time.time() + timeout
        screen = ""
        while time.time() < deadline:
            screen = self.capture()
            if text in screen:
                return screen
            time.sleep(0.05)
        raise AssertionError("%r never showed; the screen was:\n%s" % (text, screen))

    def pid(self, name="tabiro"):
        """The process of that name in the pane (the first found), or None."""
        return _descendant(int(self.display("#{pane_pid}")), name)

    def wait_idle(self, name="tabiro", timeout=15.0):
        """Waits until the program of that name in the pane runs no child and
        sleeps in its key poll: keys typed while a child runs are dropped.
        A fetch program that stays between pages, waiting for an order, runs
        nothing, nor does one that ended and waits to be reaped (at the next
        page)."""
        deadline = time.time() + timeout
        quiet = 0
        while time.time() < deadline and quiet < IDLE_SAMPLES:
            pid = _descendant(int(self.display("#{pane_pid}")), name)
            busy = [c for c in _children(pid) if not waits_for_an_order(c) and not ended(c)] \
                if pid else None
            quiet = quiet + 1 if pid and not busy and "poll" in _wchan(pid) else 0
            time.sleep(0.02)
        if quiet < IDLE_SAMPLES:
            raise AssertionError("%s never went idle" % name)

    def close(self):
        if self.started:
            self.tmux("kill-server", check=False)
        shutil.rmtree(self.dir, ignore_errors=True)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()


IDLE_SAMPLES = 5  # in a row, 20 ms apart


def _stat(pid):
    try:
        with open("/proc/%d/stat" % pid) as f:
            text = f.read()
    except OSError:
        return None, None
    name = text[text.index("(") + 1:text.rindex(")")]
    return name, int(text[text.rindex(")") + 2:].split()[1])


def _children(pid):
    return [int(d) for d in os.listdir("/proc") if d.isdigit() and _stat(int(d))[1] == pid]


def _descendant(pid, name):
    for child in _children(pid):
        if _stat(child)[0] == name:
            return child
        found = _descendant(child, name)
        if found:
            return found
    return None


def ended(pid):
    """True once pid is gone or has ended and waits to be reaped."""
    try:
        with open("/proc/%d/stat" % pid) as f:
            text = f.read()
    except OSError:
        return True
    return text[text.rindex(")") + 2:].split()[0] == "Z"


def waits_for_an_order(pid):
    """True for a netgrab that stays between pages, idle on its socket."""
    return _stat(pid)[0] == "netgrab" and "unix_stream_read" in _wchan(pid)


def resident_fetchers(pid):
    """The netgrab processes among pid's children that have not ended."""
    return [c for c in _children(pid) if _stat(c)[0] == "netgrab" and not ended(c)]


def _wchan(pid):
    try:
        with open("/proc/%d/wchan" % pid) as f:
            return f.read()
    except OSError:
        return ""


def shellquote(s):
    return "'" + s.replace("'", "'\\''") + "'"

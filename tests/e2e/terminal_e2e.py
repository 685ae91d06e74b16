"""The terminal end to end: a real tmux pane runs the key-echo driver (the
console's own services over the host terminal), keys go in one per call,
and the screen shows what arrived; the terminal is restored after q and
after every signal that ends the process."""
import os
import re
import signal

from tmuxlib import Tmux
from checks import check, finish  # noqa: E402

BIN = os.environ.get("TABIRO_BIN_DIR", "build/bin")
DRIVER = os.path.join(os.path.dirname(BIN), "tests", "console_test")
COMMAND = ("sh -c 'ulimit -c 0; %s --gtest_filter=KeyEcho.* --gtest_brief=1; echo EXIT=$?; "
           "stty -a | tr \" ;\" \"\\n\\n\" | grep -E \"^-?(icanon|echo|isig|opost)$\" | tr \"\\n\" \" \"; "
           "echo END; exec sleep 60'" % DRIVER)

# tmux key name -> what the driver shows (key number normalised, modifiers, character)
KEYS = [
    ("a", "key=1D shift=00 ch=0061"),
    ("A", "key=1D shift=01 ch=0041"),
    ("7", "key=07 shift=00 ch=0037"),
    ("Enter", "key=1C shift=00 ch=000D"),
    ("S-Enter", "key=1C shift=01 ch=000D"),
    ("C-Enter", "key=1C shift=10 ch=000D"),
    ("C-a", "key=1D shift=10 ch=0001"),
    ("C-c", "key=2B shift=10 ch=0003"),
    ("M-x", "key=2A shift=08 ch=0078"),
    ("Up", "key=3A shift=00 ch=0000"),
    ("Down", "key=3D shift=00 ch=0000"),
    ("Left", "key=3B shift=00 ch=0000"),
    ("Right", "key=3C shift=00 ch=0000"),
    ("S-Up", "key=3A shift=01 ch=0000"),
    ("PageUp", "key=37 shift=00 ch=0000"),
    ("PageDown", "key=36 shift=00 ch=0000"),
    ("S-PageDown", "key=36 shift=01 ch=0000"),
    ("Home", "key=3E shift=00 ch=0000"),
    ("End", "key=3F shift=00 ch=0000"),
    ("IC", "key=38 shift=00 ch=0000"),
    ("DC", "key=39 shift=00 ch=007F"),
    ("BSpace", "key=0E shift=00 ch=0008"),
    ("Tab", "key=0F shift=00 ch=0009"),
    ("BTab", "key=0F shift=01 ch=0009"),
    ("Space", "key=34 shift=00 ch=0020"),
    ("F1", "key=62 shift=00 ch=0000"),
    ("F5", "key=66 shift=00 ch=0000"),
    ("F10", "key=6B shift=00 ch=0000"),
    ("F11", "key=52 shift=00 ch=0000"),
    ("F12", "key=53 shift=00 ch=0000"),
    ("S-F1", "key=62 shift=01 ch=0000"),
    ("C-F3", "key=64 shift=10 ch=0000"),
    ("Escape", "key=00 shift=00 ch=001B"),
]


def restored(t, how):
    screen = t.wait_for("END")
    modes = re.search(r"EXIT=\d+\s*\n?(.*)END", screen, re.S)
    words = modes.group(1).split() if modes else []
    check(sorted(words) == ["echo", "icanon", "isig", "opost"],
          "%s: terminal modes after exit %r" % (how, words))
    check(t.display("#{alternate_on}") == "0", "%s: alternate screen left on" % how)
    check(t.display("#{cursor_flag}") == "1", "%s: cursor left hidden" % how)


def start(t):
    t.start(COMMAND, {"TABIRO_KEY_ECHO": "1"})
    screen = t.wait_for("ready")
    return int(re.search(r"pid=(\d+)", screen).group(1)), screen


def keys_and_quit():
    with Tmux() as t:
        _, screen = start(t)
        check(t.display("#{alternate_on}") == "1", "draws on the alternate screen")
        rows = screen.split("\n")
        check(rows[1].rstrip() == "┌───┐ あ① |", "box row %r" % rows[1])
        check(rows[2].rstrip() == "│   │ 漢字|", "column row %r" % rows[2])
        n = 0
        for key, shown in KEYS:
            t.send(key)
            n += 1
            try:
                t.wait_for("n=%d %s" % (n, shown), timeout=5)
            except AssertionError:
                check(False, "%s arrives as %s; saw %r" % (key, shown, t.capture().split("\n")[3]))
                n = int(re.search(r"n=(\d+)", t.capture()).group(1))
        t.send_literal("あ")  # text: lead and trail bytes without a key number
        n += 2
        t.wait_for("n=%d key=FF shift=00 ch=00A0" % n)
        t.send("e")
        n += 1
        t.wait_for("URL>")
        for c in "ab":
            t.send(c)
        t.send("S-Enter")
        n += 3
        t.wait_for("edit=[ab] shift=01")
        t.send("q")
        restored(t, "q")


def signalled(sig):
    with Tmux() as t:
        pid, _ = start(t)
        os.kill(pid, sig)
        restored(t, signal.Signals(sig).name)


keys_and_quit()
# Each way out by a signal; the ones that dump a core are included (the
# pane's shell allows no core file).
for sig in (signal.SIGTERM, signal.SIGHUP, signal.SIGQUIT, signal.SIGSEGV, signal.SIGABRT,
            signal.SIGBUS, signal.SIGFPE, signal.SIGILL, signal.SIGUSR1, signal.SIGALRM,
            signal.SIGPIPE):
    signalled(sig)
finish("terminal end to end")

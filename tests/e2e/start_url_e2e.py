"""A start URL with nothing in it, end to end: the real browser in a tmux
pane and in a pipe. `tabiro ''` (or blanks only, or after -dump or --)
says that the URL is empty and ends with status 1, before any fetch:
no netgrab runs, so no "http://" error page, and no work directory is
left."""
import os
import subprocess
import sys
import tempfile
import shutil

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from tmuxlib import Tmux, shellquote  # noqa: E402
from checks import check, finish  # noqa: E402

BIN = os.path.abspath(os.environ.get("TABIRO_BIN_DIR", "build/bin"))
TABIRO = os.path.join(BIN, "tabiro")
SAID = "URL が空です"

# (the arguments, on a terminal)
CASES = [
    ([""], True),
    (["  "], True),
    (["--", ""], True),
    (["-dump", ""], False),
    (["-source", "\t"], False),
]


def env(work):
    return {"PATH": BIN + ":/usr/bin:/bin", "TMP": work, "COMSPEC": os.path.join(BIN, "tbcmd")}


def on_terminal(args, work):
    with Tmux() as t:
        words = " ".join(shellquote(a) for a in args)
        t.start("sh -c %s" % shellquote("%s %s; echo STATUS=$?; exec sleep 60" % (TABIRO, words)),
                env(work))
        try:
            screen = t.wait_for("STATUS=")
        except AssertionError as e:
            check(False, "%r: the run never ended: %s" % (args, e))
            return
        check(SAID in screen and "STATUS=1" in screen,
              "%r: the empty URL said, status 1:\n%s" % (args, screen))
        check("http://" not in screen, "%r: nothing fetched:\n%s" % (args, screen))


def in_pipe(args, work):
    p = subprocess.run([TABIRO] + args, stdin=subprocess.DEVNULL, capture_output=True,
                       env=dict(env(work), LC_ALL="C.UTF-8"), timeout=60)
    err = p.stderr.decode("utf-8", "replace")
    check(p.returncode == 1 and SAID in err and p.stdout == b"",
          "%r: status %d, said %r, wrote %r" % (args, p.returncode, err, p.stdout[:200]))


def main():
    root = tempfile.mkdtemp(prefix="tabiro-start-url-e2e-")
    try:
        work = os.path.join(root, "tmp")
        os.makedirs(work)
        for args, terminal in CASES:
            (on_terminal if terminal else in_pipe)(args, work)
            left = os.listdir(work)
            check(not left, "%r: work files left: %r" % (args, left))
    finally:
        shutil.rmtree(root, ignore_errors=True)
    finish("start url e2e")


if __name__ == "__main__":
    main()

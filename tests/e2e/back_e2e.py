"""Back and Forward end to end: the real browser in tmux against nginx on
127.0.0.1. A page left is kept prepared, so Back and Forward show it again
with no new request in the server's log; Reload always asks the server."""
import os
import shutil
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from servers import Servers  # noqa: E402
from tmuxlib import Tmux  # noqa: E402
from checks import check, step, finish, requests, wait_requests  # noqa: E402

BIN = os.path.abspath(os.environ.get("TABIRO_BIN_DIR", "build/bin"))

FIRST = """<html><head><title>First</title></head><body>
<h1>FIRST PAGE</h1><p><a href="second.html">to the second</a></p></body></html>
"""
SECOND = "<html><head><title>Second</title></head><body><h1>SECOND PAGE</h1></body></html>\n"


def back_and_forth(t, web, work):
    env = {"PATH": BIN + ":/usr/bin:/bin", "COMSPEC": os.path.join(BIN, "tbcmd"), "TMP": work}
    t.start("%s %s; exec sleep 60" % (os.path.join(BIN, "tabiro"), web.url("/first.html")), env)
    step(t, "start page", [], "FIRST PAGE")
    step(t, "the link", ["0", "Enter"], "second.html")
    step(t, "the second page", ["Enter"], "SECOND PAGE")
    check(wait_requests(web, "/second.html", 1) == 1, "the second page fetched:\n" + web.log())
    step(t, "Back", ["Left"], "FIRST PAGE")
    step(t, "Forward", ["Right"], "SECOND PAGE")
    step(t, "Back again", ["Left"], "FIRST PAGE")
    time.sleep(0.3)  # a request made late would reach the log by now
    check(requests(web, "/first.html") == 1, "Back asked nothing of the server:\n" + web.log())
    check(requests(web, "/second.html") == 1, "Forward asked nothing of the server:\n" + web.log())
    t.send("r")
    check(wait_requests(web, "/first.html", 2) == 2, "Reload fetched anew:\n" + web.log())
    step(t, "after the reload", [], "FIRST PAGE")
    t.send("q")


def main():
    root = tempfile.mkdtemp(prefix="tabiro-back-e2e-")
    try:
        with Servers() as s:
            www = os.path.realpath(s.path("www"))
            os.makedirs(www)
            for name, text in {"first.html": FIRST, "second.html": SECOND}.items():
                with open(os.path.join(www, name), "w") as f:
                    f.write(text)
            web = s.nginx(www)
            work = os.path.join(root, "tmp")
            os.makedirs(work)
            with Tmux() as t:
                back_and_forth(t, web, work)
    finally:
        shutil.rmtree(root, ignore_errors=True)
    finish("back e2e")


if __name__ == "__main__":
    main()

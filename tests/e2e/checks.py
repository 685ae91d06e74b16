"""What the end-to-end scripts share: a failed check is printed at once
and kept, so one run reports every failure, and the script ends by
failing when any was kept (finish); step sends keys and waits for a
text; requests counts a server log's GETs of a path."""

import re
import sys
import time

failures = []


def check(ok, what):
    if not ok:
        failures.append(what)
        print("FAIL:", what)
    return ok


def step(t, what, keys, text, timeout=15):
    """Sends the keys, then waits for text on the screen (a failed check
    and the screen as it is when the text does not come)."""
    for k in keys:
        t.send(k)
    try:
        return t.wait_for(text, timeout)
    except AssertionError as e:
        check(False, "%s: %s" % (what, e))
        return t.capture()


def requests(web, path):
    """The GET requests of path in the server's log."""
    return len(re.findall(r"GET %s HTTP" % re.escape(path), web.log()))


def wait_requests(web, path, count, timeout=5):
    """Waits for the log to hold count requests of path; the number seen."""
    deadline = time.time() + timeout
    while requests(web, path) < count and time.time() < deadline:
        time.sleep(0.05)
    return requests(web, path)


def finish(name):
    """Ends the script: status 1 with the number of failed checks, else
    a line that says it passed."""
    if failures:
        print("%d failure(s)" % len(failures))
        sys.exit(1)
    print("%s: all checks passed" % name)

"""What the end-to-end scripts share: a failed check is printed at once
and kept, so one run reports every failure, and the script ends by
failing when any was kept; step sends keys and waits for a text."""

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

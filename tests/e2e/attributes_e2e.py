"""Screen attributes end to end: the real browser in tmux on a local page
with a link, a heading, bold, emphasis, code, a form control, deleted
text and a preformatted row cut at the edge, read back with capture-pane
-e: each carries its attribute (links underlined and cyan, headings and
bold bold, emphasis underlined, code green, the control yellow, deleted
text dim, the cut row's mark in reverse), and the text is the same as
the page laid out without them; typing a link's number puts it in
reverse; NO_COLOR and TERM=dumb take the colours away and keep the rest."""
import os
import re
import shutil
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from tmuxlib import Tmux  # noqa: E402
from checks import check, step, finish  # noqa: E402

BIN = os.path.abspath(os.environ.get("TABIRO_BIN_DIR", "build/bin"))
TABIRO = os.path.join(BIN, "tabiro")

PAGE = """<html><head><title>Kinds</title></head><body>
<h2>Heading Two</h2>
<p>Plain then <a href="next.htm">the link</a> and <b>bold words</b> and <em>emphasis</em>.</p>
<p>Then <code>code_here</code> and <del>deleted</del> and a <a href="two.htm">second link</a>.</p>
<form><p>Field <input name="q" value="typed" size="8"></p></form>
<pre>pre row that runs on past the edge of an eighty column screen, so that it is cut there with a mark</pre>
</body></html>
"""

SGR = re.compile(r"\x1b\[([0-9;]*)m")


def looks(line):
    """The characters of a captured row with the attributes they are drawn
    in: a list of (character, set of attribute names)."""
    state = set()
    out = []
    pos = 0
    for m in SGR.finditer(line):
        out += [(c, frozenset(state)) for c in line[pos:m.start()]]
        codes = [int(c) if c else 0 for c in m.group(1).split(";")]
        for c in codes:
            if c == 0:
                state = set()
            elif c in (1, 2, 4, 7):
                state.add({1: "bold", 2: "dim", 4: "underline", 7: "reverse"}[c])
            elif c in (22,):
                state -= {"bold", "dim"}
            elif c == 24:
                state.discard("underline")
            elif c == 27:
                state.discard("reverse")
            elif 30 <= c <= 37 or c == 39:
                state = {s for s in state if not s.startswith("colour")}
                if 31 <= c <= 36:
                    state.add("colour%d" % (c - 30))
        pos = m.end()
    out += [(c, frozenset(state)) for c in line[pos:]]
    return out


def look_of(screen, word):
    """The attributes every character of word is drawn in, or None when the
    word is not on the screen or its characters differ."""
    for line in screen.split("\n"):
        cells = looks(line)
        text = "".join(c for c, _ in cells)
        at = text.find(word)
        if at < 0:
            continue
        kinds = {a for _, a in cells[at:at + len(word)]}
        return next(iter(kinds)) if len(kinds) == 1 else ("mixed", tuple(kinds))
    return None


def plain_of(screen, word):
    """The attributes of the character just after word (the plain text
    around a run)."""
    for line in screen.split("\n"):
        cells = looks(line)
        text = "".join(c for c, _ in cells)
        at = text.find(word)
        if at >= 0 and at + len(word) < len(cells):
            return cells[at + len(word)][1]
    return None


def colours_of(screen):
    return {a for line in screen.split("\n") for _, s in looks(line) for a in s if a.startswith("colour")}


def env_for(work, extra=None):
    env = {"PATH": BIN + ":/usr/bin:/bin", "COMSPEC": os.path.join(BIN, "tbcmd"), "TMP": work}
    env.update(extra or {})
    return env


def capture(t):
    return t.tmux("capture-pane", "-p", "-e", "-t", "0").stdout


def wait_look(t, word, attributes, timeout=10):
    """Polls the screen until word is drawn in attributes; the look seen."""
    deadline = time.time() + timeout
    got = None
    while time.time() < deadline:
        got = look_of(capture(t), word)
        if got == attributes:
            break
        time.sleep(0.05)
    return got


def with_colours(t, page):
    step(t, "the page", [], "Heading Two")
    screen = capture(t)
    expected = {
        "#0>the link": {"underline", "colour6"},
        "Heading Two": {"bold"},
        "bold words": {"bold"},
        "emphasis": {"underline"},
        "code_here": {"colour2"},
        "deleted": {"dim"},
    }
    for word, attributes in expected.items():
        got = look_of(screen, word)
        check(got == attributes, "%s is drawn %s, not %s" % (word, attributes, got))
    field = look_of(screen, "[typed___]")
    check(field == {"colour3"}, "the field is yellow: %s" % (field,))
    check(plain_of(screen, "#0>the link") == frozenset(), "the text after a link is plain")
    pre = [line for line in t.capture().split("\n") if line.startswith("pre row")]
    check(len(pre) == 1 and len(pre[0]) == 79 and pre[0].endswith(">"),
          "the cut pre row ends with its mark in column 79: %r" % pre)
    mark = [looks(line)[-1] for line in screen.split("\n") if "pre row" in line]
    check(mark and mark[0] == (">", frozenset({"reverse"})), "the mark is in reverse: %s" % mark)
    # The screen's text is the page laid out without attributes.
    plain = t.capture()
    for row in ["Plain then #0>the link and bold words and emphasis.",
                "Then code_here and deleted and a #1>second link."]:
        check(row in plain, "the row reads as it did: %r\n%s" % (row, plain))
    # The link whose number is typed stands in reverse, until the entry ends.
    t.send("1")
    typed = wait_look(t, "#1>second link", {"underline", "colour6", "reverse"})
    check(typed == {"underline", "colour6", "reverse"}, "link 1 in reverse while its number is typed: %s" % (typed,))
    check(look_of(capture(t), "#0>the link") == {"underline", "colour6"}, "link 0 is not")
    t.send("Escape")
    after = wait_look(t, "#1>second link", {"underline", "colour6"})
    check(after == {"underline", "colour6"}, "the reverse goes with the entry: %s" % (after,))


def without_colours(t, what):
    step(t, "the page " + what, [], "Heading Two")
    screen = capture(t)
    check(colours_of(screen) == set(), "%s: no colours (%s)" % (what, colours_of(screen)))
    check(look_of(screen, "#0>the link") == {"underline"}, "%s: the link underlined" % what)
    check(look_of(screen, "bold words") == {"bold"}, "%s: bold stays" % what)
    check(look_of(screen, "[typed___]") == {"reverse"}, "%s: the field in reverse" % what)
    check(look_of(screen, "code_here") == frozenset(), "%s: code plain" % what)


def main():
    root = tempfile.mkdtemp(prefix="tabiro-attributes-e2e-")
    try:
        page = os.path.join(root, "kinds.htm")
        with open(page, "w") as f:
            f.write(PAGE)
        for i, (extra, scenario) in enumerate([
                ({}, lambda t: with_colours(t, page)),
                ({"NO_COLOR": "1"}, lambda t: without_colours(t, "with NO_COLOR")),
                ({"TERM": "dumb"}, lambda t: without_colours(t, "on a dumb terminal"))]):
            work = os.path.join(root, "tmp%d" % i)
            os.makedirs(work)
            with Tmux() as t:
                t.start("%s %s; exec sleep 60" % (TABIRO, "file://" + page), env_for(work, extra))
                scenario(t)
    finally:
        shutil.rmtree(root, ignore_errors=True)
    finish("attributes e2e")


if __name__ == "__main__":
    main()

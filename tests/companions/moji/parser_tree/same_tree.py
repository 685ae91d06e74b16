"""moji's build of the HTML parser against the system's: the trees (every
node, attribute, position and flag) and the error lists must be the same
for pages made at random from the markup that steers the parser, for a
few shapes such pages seldom reach, for the test pages and for any real
pages installed.

    same_tree.py OURS SYSTEM FIXTURES_DIR"""
import os
import random
import subprocess
import sys
import tempfile

TAGS = ("html head body p div span table caption colgroup col tbody thead tfoot tr td th form "
        "input select option optgroup textarea title script style xmp iframe noembed noframes "
        "noscript plaintext pre listing a b i u s em strong font nobr code big small li ul ol dl "
        "dt dd h1 h2 h3 h4 h5 h6 svg math mi mo mtext foreignObject desc annotation-xml template "
        "frameset frame image isindex button marquee object applet br hr img area embed keygen "
        "ruby rb rt rp rtc menuitem center address blockquote section main label meta base link "
        "param wbr basefont bgsound tt strike sarcasm x-custom").split()
ATTRS = ["href", "type", "value", "name", "id", "class", "charset", "content", "http-equiv",
         "encoding", "color", "face", "size", "xlink:href", "definitionURL", "viewBox", "HREF"]
VALUES = ["", "x", "hidden", "text/html", "a b", "&amp;", "&notin;", "&noti", "utf-8", "é日本",
          "\"q\"", "'s'", "1\r\n2", "#1&gt;"]
TEXTS = ["text", " ", "\n", "\t", "\r\n", "\r", "\f", "日本語の文章", "é", "\x00", "\x01", "\x0b",
         "\x7f", "\x9f", "\ufdd0", "\ufffe", "&amp;", "&lt;", "&#x41;", "&#0;", "&#128;",
         "&#xD800;", "&notin;", "&noti", "&ampx", "&", "<", "</", "</>", "<3", "#12&gt;", "[3]",
         "a" * 70, "  leading", "x  \n  y"]
OTHER = ["<!-- c -->", "<!---->", "<!-->", "<!--->", "<!-- -- -->", "<! bogus>", "<?pi x?>",
         "<!DOCTYPE html>", "<!doctype html PUBLIC \"-//W3C//DTD HTML 4.01//EN\">",
         "<!DOCTYPE html SYSTEM \"about:legacy-compat\">", "<![CDATA[ x ]]>", "</br>", "</p>",
         "<p/>", "<br/>", "<a/b>", "<a =x>", "<a b=c d>"]
RAW_BYTES = [b"\xff", b"\xe6\x97", b"\xc0\x80", b"\xed\xa0\x80", b"\xf4\x90\x80\x80"]
# Enough made pages that each tag of the table meets the others in many
# orders and insertion modes, in a few seconds of the sanitized build.
MADE_PAGES = 3000
# Shapes the made pages seldom reach, each leaning on one of the
# parser's tag sets: an LI's end inside a list within it (the list item
# scope, where OL and UL stop the search).
SHAPES = [b"<li><ol></li>x", b"<li><ul></li>x"]
# Real pages of each installed folder: their shapes repeat from page to
# page, and all of them would add some 15 s of the sanitized parse.
REAL_PAGES_PER_FOLDER = 40


def tag(rng):
    name = rng.choice(TAGS)
    if rng.random() < 0.3:
        name = name.upper()
    if rng.random() < 0.35:
        return "</%s>" % name
    attrs = ""
    for _ in range(rng.choice((0, 0, 1, 2, 3))):
        a, v = rng.choice(ATTRS), rng.choice(VALUES)
        attrs += rng.choice((" %s" % a, " %s=%s" % (a, v.replace(" ", "")),
                             ' %s="%s"' % (a, v.replace('"', "")),
                             " %s='%s'" % (a, v.replace("'", ""))))
    return "<%s%s%s>" % (name, attrs, rng.choice(("", "", " /")))


def page(rng):
    parts = []
    for _ in range(rng.randint(1, 60)):
        r = rng.random()
        if r < 0.45:
            parts.append(tag(rng).encode())
        elif r < 0.85:
            parts.append(rng.choice(TEXTS).encode())
        elif r < 0.95:
            parts.append(rng.choice(OTHER).encode())
        else:
            parts.append(rng.choice(RAW_BYTES))
    return b"".join(parts)


def real_pages(fixtures):
    found = []
    for top, _, names in os.walk(fixtures):
        found += [os.path.join(top, n) for n in sorted(names) if n.endswith((".htm", ".html"))]
    for folder in ("/usr/share/debian-reference", "/usr/share/doc/python3.11/html/library"):
        if os.path.isdir(folder):
            listed = sorted(os.listdir(folder))[:REAL_PAGES_PER_FOLDER]
            found += [os.path.join(folder, n) for n in listed if n.endswith(".html")]
    return found


def dump(program, files):
    return subprocess.run([program] + files, capture_output=True, check=True).stdout


def first_difference(a, b):
    page_name = None
    for x, y in zip(a.split(b"\n"), b.split(b"\n")):
        if x.startswith(b"== "):
            page_name = x[3:].decode()
        if x != y:
            return page_name, x, y
    return page_name, b"(one dump ends early)", b""


def main():
    ours, system, fixtures = sys.argv[1:4]
    rng = random.Random(20270103)
    with tempfile.TemporaryDirectory() as work:
        files = []
        for i in range(MADE_PAGES):
            path = os.path.join(work, "made%04d.html" % i)
            with open(path, "wb") as f:
                f.write(page(rng))
            files.append(path)
        for i, shape in enumerate(SHAPES):
            path = os.path.join(work, "shape%02d.html" % i)
            with open(path, "wb") as f:
                f.write(shape)
            files.append(path)
        files += real_pages(fixtures)
        a, b = dump(ours, files), dump(system, files)
        if a != b:
            name, x, y = first_difference(a, b)
            print("the trees differ for %s\n ours:   %r\n system: %r" % (name, x[:300], y[:300]))
            if name and name.startswith(work):
                print("page: %r" % open(name, "rb").read())
            return 1
        print("same trees and errors for %d pages" % len(files))
        return 0


sys.exit(main())

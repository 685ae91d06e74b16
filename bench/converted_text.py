#!/usr/bin/env python3
"""Key to first screen of a local text that needs converting: EUC-JP texts
of 10 MB and 100 MB opened by file: on a UTF-8 terminal, and for the cost
of the prefix where nothing is converted, a 100 MB Shift_JIS text on a
Shift_JIS console (the C locale: paged as it is), each in an 80 x 25 tmux
pane: the time from RETURN on the typed URL to the text's first line on
the screen, then from END (sent as soon as it is there) to the text's
last line. Two builds take turns run by run: "before", a tree of the
commit BEFORE (default: the parent of the commit that brought the text's
prefix, which converted a text whole before its first screen), and
"after", this tree; the harness's floor (a key's round trip through tmux
to a program that answers at once, bench/floor_program.sh) takes its turn
too. Medians with min-max, raw and above the floor (each run less the
floor's median), and after / before.
    RUNS=7 [BEFORE=commit] [ONLY=SJIS] bench/converted_text.py
ONLY keeps the cases whose name holds it."""
import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import benchlib  # noqa: E402

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
FIRST = "0000000 FIRST LINE of the converted text"
LAST = "THE CONVERTED TEXT'S LAST LINE"
LINE = "%07d 日本語の文章が続きます。表と図も含みます。 text and more text here\n"


def git(*args):
    return subprocess.run(["git", "-C", ROOT] + list(args), check=True, capture_output=True,
                          text=True).stdout.strip()


def before_commit():
    if os.environ.get("BEFORE"):
        return git("rev-parse", os.environ["BEFORE"])
    brought = git("log", "--format=%H", "-S", "writeTextPrefix", "--",
                  "tabiro/core/page/first_screen.h").split()
    return git("rev-parse", (brought[-1] if brought else "HEAD") + "^")


def build(source, out):
    subprocess.run(["cmake", "-S", source, "-B", out, "-DCMAKE_BUILD_TYPE=Release",
                    "-DTABIRO_TESTS=OFF"], check=True, capture_output=True)
    subprocess.run(["cmake", "--build", out, "-j%d" % os.cpu_count(), "--target", "tabiro",
                    "tagsift", "moji", "tbcmd", "dist_files"], check=True, capture_output=True)
    return os.path.join(out, "bin")


def before_tree(commit, into):
    """The source of commit, unpacked into a folder of its own (kept for
    the next run of the same commit, so its build is kept too)."""
    stamp = os.path.join(into, ".commit")
    if os.path.exists(stamp) and open(stamp).read() == commit:
        return into
    shutil.rmtree(into, ignore_errors=True)
    os.makedirs(into)
    archive = subprocess.run(["git", "-C", ROOT, "archive", commit], check=True,
                             capture_output=True).stdout
    subprocess.run(["tar", "-x", "-C", into], input=archive, check=True)
    with open(stamp, "w") as f:
        f.write(commit)
    return into


# (name, megabytes, the text's code, the terminal's locale)
CASES = [("10 MB EUC-JP", 10, "euc-jp", "C.UTF-8"), ("100 MB EUC-JP", 100, "euc-jp", "C.UTF-8"),
         ("100 MB SJIS as is", 100, "cp932", "C")]
CASES = [c for c in CASES if os.environ.get("ONLY", "") in c[0]]


def write_text(path, megabytes, code):
    block = "".join(LINE % i for i in range(1, 1001)).encode(code)
    with open(path, "wb") as f:
        f.write((FIRST + "\n").encode())
        written = 0
        while written < megabytes << 20:
            f.write(block)
            written += len(block)
        f.write((LAST + "\n").encode())


def run(bin_dir, start, text, locale, work):
    """Seconds from RETURN to the first line, and from END to the last."""
    tmp = tempfile.mkdtemp(dir=work)
    pane = benchlib.Pane([os.path.join(bin_dir, "tabiro"), "file://" + start],
                         {"TMP": tmp, "HOME": tmp, "XDG_DATA_HOME": tmp, "LANG": locale,
                          "LC_ALL": locale, "PATH": bin_dir + ":/usr/bin:/bin"}, "converted-text")
    try:
        pane.wait("CONVERTED TEXT START", "the start page")
        time.sleep(0.2)
        pane.type_url("file://" + text)
        first = pane.timed_key("Enter", FIRST, "the first screen")
        last = pane.timed_key("End", LAST, "the last line")
        return first, last
    finally:
        pane.close()
        time.sleep(0.2)  # the hung-up browser removes its work directory
        shutil.rmtree(tmp, ignore_errors=True)


def main():
    runs = int(os.environ.get("RUNS", "7"))
    commit = before_commit()
    work = tempfile.mkdtemp(prefix="converted-text-bench-")
    try:
        before = os.path.join(ROOT, "build-converted-before")
        builds = {"before": build(before_tree(commit, os.path.join(before, "src")),
                                  os.path.join(before, "build")),
                  "after": build(ROOT, os.path.join(ROOT, "build-converted-after"))}
        start = os.path.join(work, "start.html")
        with open(start, "w") as f:
            f.write("<html><body><h1>CONVERTED TEXT START</h1></body></html>\n")
        texts = {}
        for name, mb, code, _ in CASES:
            texts[name] = os.path.join(work, "text%d.%s.txt" % (mb, code))
            write_text(texts[name], mb, code)
        first = {(b, c[0]): [] for b in builds for c in CASES}
        last = {(b, c[0]): [] for b in builds for c in CASES}
        floor = []
        for _ in range(runs):
            for name, _, _, locale in CASES:
                for build_name, bin_dir in builds.items():
                    a, b = run(bin_dir, start, texts[name], locale, work)
                    first[build_name, name].append(a)
                    last[build_name, name].append(b)
            floor.append(benchlib.floor_run("converted-text")[1])
        print("Key to first screen of a local text (RETURN on the typed file: URL to its first")
        print("line), then END to its last line; EUC-JP on a UTF-8 terminal, Shift_JIS on a")
        print("Shift_JIS console; 80 x 25 tmux pane, %d alternating runs; medians (min-max)." % runs)
        print("before = %s" % commit[:10])
        print("the harness's floor (a key's round trip through tmux): %s" % benchlib.spread(floor))
        for name, _, _, _ in CASES:
            for build_name in builds:
                xs, ys = first[build_name, name], last[build_name, name]
                print("%-17s %-6s first screen %-24s above the floor %s" % (
                    name, build_name, benchlib.spread(xs), benchlib.spread(benchlib.above(xs, floor))))
                print("%-17s %-6s END to last line %-20s above the floor %s" % (
                    "", "", benchlib.spread(ys), benchlib.spread(benchlib.above(ys, floor))))
            ratio = benchlib.pair_ratio(first["after", name], first["before", name], floor)
            print("%-17s first screen after / before, above the floor: %s" % (
                name, "%.3fx" % ratio if ratio else "?"))
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()

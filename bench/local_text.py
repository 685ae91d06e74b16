#!/usr/bin/env python3
"""Local texts by file:, read where they lie: the first page of a 1 MB
text, of a 1 GB sparse text (a real head, then a hole) and of a 100 MB
text, against less on the 100 MB text; each round also runs the harness's
floor (tmux start to a program's first text) and every figure is given
above it too. After each tabiro run the work directory's disk use is
measured: a copy would show there. Alternating run by run; medians with
min-max, the 1 GB figure's ratio to the 1 MB one and the 100 MB one's to
less (pairs, floor taken out). UTF-8 texts on a UTF-8 terminal: paged as
they are. Builds a release tabiro in build-local-rel; needs tmux, less.
    RUNS=7 bench/local_text.py"""
import fcntl
import os
import pty
import select
import shutil
import signal
import struct
import termios
import time
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import benchlib  # noqa: E402

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
MARKER = "FIRST LINE of the bench text"
LINE = "%07d 日本語の文章が続きます。表と図も含みます。 text and more text here\n"


def build():
    out = os.path.join(ROOT, "build-local-rel")
    subprocess.run(["cmake", "-S", ROOT, "-B", out, "-DCMAKE_BUILD_TYPE=Release",
                    "-DTABIRO_TESTS=OFF"], check=True, capture_output=True)
    subprocess.run(["cmake", "--build", out, "-j%d" % os.cpu_count(), "--target", "tabiro",
                    "tbcmd", "moji", "dist_files"], check=True, capture_output=True)
    return os.path.join(out, "bin")


def write_text(path, size, hole_to=None):
    block = "".join(LINE % i for i in range(1000)).encode()
    with open(path, "wb") as f:
        f.write((MARKER + "\n").encode())
        written = 0
        while written < size:
            f.write(block)
            written += len(block)
        if hole_to:
            f.truncate(hole_to)


def disk_use(folder):
    total = 0
    for top, _, names in os.walk(folder):
        for n in names:
            try:
                total += os.lstat(os.path.join(top, n)).st_blocks * 512
            except FileNotFoundError:
                pass
    return total


def first_page(argv, env):
    pane = benchlib.Pane(argv, env, "local-text")
    try:
        return pane.wait(MARKER, argv[-1], pane.started)
    finally:
        pane.close()


def pty_first_page(argv, env):
    """Seconds from the program's start on a pseudo terminal of 80 x 25 to
    the marker among the bytes it writes: no polling of a pane, so a
    figure well under tmux's capture step still shows. The cursor query is
    answered as a terminal answers it."""
    full = dict(os.environ, LANG="C.UTF-8", LC_ALL="C.UTF-8", TERM="screen", **env)
    start = time.monotonic()
    pid, fd = pty.fork()
    if pid == 0:
        fcntl.ioctl(0, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
        os.execvpe(argv[0], argv, full)
    seen = b""
    try:
        while time.monotonic() - start < 60:
            ready, _, _ = select.select([fd], [], [], 1)
            if not ready:
                continue
            try:
                got = os.read(fd, 65536)
            except OSError:
                break
            # A terminal answers the cursor query (tabiro asks at start).
            for _ in range(got.count(b"\x1b[6n")):
                os.write(fd, b"\x1b[1;2R")
            seen = (seen + got)[-4096:]
            if MARKER.encode() in seen:
                return time.monotonic() - start
        raise SystemExit("bench: %s never showed its first page" % argv)
    finally:
        os.kill(pid, signal.SIGKILL)
        os.waitpid(pid, 0)
        os.close(fd)


def main():
    runs = int(os.environ.get("RUNS", "7"))
    bin_dir = build()
    tmp = tempfile.mkdtemp(prefix="local-text-bench-")
    try:
        texts = {"1 MB": os.path.join(tmp, "one.txt"), "1 GB sparse": os.path.join(tmp, "gig.txt"),
                 "100 MB": os.path.join(tmp, "hundred.txt")}
        write_text(texts["1 MB"], 1 << 20)
        write_text(texts["1 GB sparse"], 1 << 20, hole_to=1 << 30)
        write_text(texts["100 MB"], 100 << 20)
        work = os.path.join(tmp, "work")
        home = os.path.join(tmp, "home")
        os.mkdir(home)
        env = {"PATH": bin_dir + ":/usr/bin:/bin", "HOME": home, "TMPDIR": work, "TMP": work}
        results = {k: [] for k in ["floor", "1 MB", "1 GB sparse", "100 MB", "less 100 MB"]}
        most_used = 0
        for _ in range(runs):
            results["floor"].append(benchlib.floor_run("local-text")[0])
            for name, path in texts.items():
                os.makedirs(work, exist_ok=True)
                pane = benchlib.Pane([os.path.join(bin_dir, "tabiro"), "file://" + path], env,
                                     "local-text")
                try:
                    results[name].append(pane.wait(MARKER, name, pane.started))
                    most_used = max(most_used, disk_use(work))
                finally:
                    pane.close()
                shutil.rmtree(work, ignore_errors=True)
            results["less 100 MB"].append(first_page(["less", "-f", texts["100 MB"]], {}))
        # The same first pages on a bare pseudo terminal, alternating too.
        bare = {k: [] for k in ["1 MB", "1 GB sparse", "100 MB", "less 100 MB"]}
        for _ in range(runs):
            for name, path in texts.items():
                os.makedirs(work, exist_ok=True)
                bare[name].append(pty_first_page([os.path.join(bin_dir, "tabiro"), "file://" + path], env))
                most_used = max(most_used, disk_use(work))
                shutil.rmtree(work, ignore_errors=True)
            bare["less 100 MB"].append(pty_first_page(["less", "-f", texts["100 MB"]], {}))
        print("first page on a bare pseudo terminal (start to the marker written), %d rounds" % runs)
        for name, xs in bare.items():
            print("  %-12s %s" % (name, benchlib.spread(xs)))
        print("  1 GB / 1 MB: %.2fx" % benchlib.pair_ratio(bare["1 GB sparse"], bare["1 MB"]))
        print("  100 MB tabiro / less: %.2fx" % benchlib.pair_ratio(bare["100 MB"], bare["less 100 MB"]))
        floor = results["floor"]
        print("first page, %d alternating rounds, floor = tmux start to a program's first text" % runs)
        for name, xs in results.items():
            line = "  %-12s %s" % (name, benchlib.spread(xs))
            if name != "floor":
                line += "   above the floor %s" % benchlib.spread(benchlib.above(xs, floor))
            print(line)
        big = benchlib.pair_ratio(results["1 GB sparse"], results["1 MB"], floor)
        less = benchlib.pair_ratio(results["100 MB"], results["less 100 MB"], floor)
        print("  1 GB / 1 MB (floor out): %s" % ("%.2fx" % big if big else "?"))
        print("  100 MB tabiro / less (floor out): %s" % ("%.2fx" % less if less else "?"))
        print("  work directory's most disk use after a first page: %d KB" % (most_used // 1024))
    finally:
        shutil.rmtree(tmp, ignore_errors=True)


if __name__ == "__main__":
    main()

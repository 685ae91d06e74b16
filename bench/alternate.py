#!/usr/bin/env python3
"""Runs commands round by round, each once per round in the order given,
so that a change of the machine's speed falls on all of them alike; then
prints, per command, the median wall time with its min-max and the median
peak memory, and for each command after the first the median of its
per-round ratios to the first (the ratio of pairs).

    bench/alternate.py PLAN.json

PLAN: {"runs": N, "timeout": S, "title": "...", "commands":
       [{"name": ..., "argv": [...], "cwd": ..., "stdout": path-or-null}]}
A command that fails or passes the timeout is left out of later rounds
and shown as such. The first command is ours; its ratio column compares
every other one with it. --json OUT also writes the figures."""
import json
import os
import statistics
import subprocess
import sys
import time


def run_once(cmd, timeout):
    out = open(cmd["stdout"], "wb") if cmd.get("stdout") else subprocess.DEVNULL
    start = time.perf_counter()
    try:
        proc = subprocess.Popen(cmd["argv"], cwd=cmd.get("cwd"), stdout=out,
                                stderr=subprocess.DEVNULL, stdin=subprocess.DEVNULL)
    except OSError:
        return None
    deadline = start + timeout
    while True:
        pid, status, usage = os.wait4(proc.pid, os.WNOHANG)
        if pid:
            break
        if time.perf_counter() > deadline:
            proc.kill()
            os.wait4(proc.pid, 0)
            return "timeout"
        time.sleep(0.0005)
    seconds = time.perf_counter() - start
    if out is not subprocess.DEVNULL:
        out.close()
    if not os.WIFEXITED(status) or os.WEXITSTATUS(status) != 0:
        return "failed"
    return seconds


def measure(plan):
    cmds = plan["commands"]
    results = [[] for _ in cmds]
    state = [None] * len(cmds)  # None, or why a command was left out
    for _ in range(plan["runs"]):
        for i, cmd in enumerate(cmds):
            if state[i]:
                continue
            r = run_once(cmd, plan.get("timeout", 300))
            if isinstance(r, str):
                state[i] = r
            else:
                results[i].append(r)
    return results, state


def peak_kb(cmd, timeout):
    """The peak resident memory of one run, in KB, or None."""
    log = "/tmp/alternate-peak-%d" % os.getpid()
    argv = ["/usr/bin/time", "-f", "%M", "-o", log] + cmd["argv"]
    try:
        subprocess.run(argv, cwd=cmd.get("cwd"), stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, stdin=subprocess.DEVNULL, timeout=timeout)
        return float(open(log).read().split()[-1])
    except (subprocess.TimeoutExpired, OSError, ValueError, IndexError):
        return None
    finally:
        if os.path.exists(log):
            os.unlink(log)


def summary(plan, results, state):
    rows = []
    ours = results[0]
    for i, cmd in enumerate(plan["commands"]):
        times = results[i]
        row = {"name": cmd["name"], "runs": len(times), "state": state[i]}
        if times:
            row.update(median=statistics.median(times), min=min(times), max=max(times),
                       peak_kb=peak_kb(cmd, plan.get("timeout", 300)))
        pairs = [a / b for a, b in zip(ours, results[i])]
        if i > 0 and pairs:
            row["pair_ratio"] = statistics.median(pairs)
        rows.append(row)
    return rows


def show(plan, rows):
    if plan.get("title"):
        print(plan["title"])
    for row in rows:
        if "median" not in row:
            print("  %-14s %s" % (row["name"], row["state"] or "no run"))
            continue
        note = "" if not row["state"] else "  (%s after %d runs)" % (row["state"], row["runs"])
        ratio = "" if "pair_ratio" not in row else "  ours/this %.2fx" % row["pair_ratio"]
        peak = "     -" if row["peak_kb"] is None else "%7.1f MB" % (row["peak_kb"] / 1024)
        print("  %-14s %8.4fs (%.4f-%.4f, %d runs) peak %s%s%s" % (
            row["name"], row["median"], row["min"], row["max"], row["runs"], peak, ratio, note))


def main():
    args = sys.argv[1:]
    out = None
    if len(args) >= 2 and args[0] == "--json":
        out, args = args[1], args[2:]
    if len(args) != 1:
        print(__doc__, file=sys.stderr)
        return 2
    plan = json.load(open(args[0]))
    results, state = measure(plan)
    rows = summary(plan, results, state)
    show(plan, rows)
    if out:
        json.dump(rows, open(out, "w"))
    return 0


if __name__ == "__main__":
    sys.exit(main())

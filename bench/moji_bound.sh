#!/usr/bin/env bash
# moji under its memory bound: time and peak memory of generated pages of
# the shapes that take the most memory for their size (a million tiny
# table cells, rows of cells spanning 256 columns, tags with many
# attributes, Shift_JIS text, a pre of blank lines) and the 64 MB page of
# 13.4 million cells, each with the default bound (1 GiB) and with
# TABIRO_FREE_MEMORY at 256 MB, 64 MB and 16 MB, run by run alternately
# (bench/alternate.py, medians); then how much of each page was shown (the
# rendering's lines, and whether it ends with the note of a page shown in
# part). The peak of every run stays under its bound.
#
#   bench/moji_bound.sh [SHAPES]   SHAPES: any of cells wide attributes
#                                  sjis blank huge (default all)
# RUNS (default 3) rounds; MOJI names the binary (default: a release build
# made in build-bench/).
set -euo pipefail
cd "$(dirname "$0")/.."
source bench/moji_build.sh
shapes=${*:-cells wide attributes sjis blank huge}
moji_binary
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

python3 - "$work" $shapes <<'PY'
import random, sys
work, shapes = sys.argv[1], sys.argv[2:]
def page(body, charset="utf-8"):
    return ('<html><head><meta charset="%s"><title>bound</title></head><body>' % charset).encode() + body + b"</body></html>"
def cells(n):
    return b"<table>" + b"".join(b"<tr>" + b"<td>x" * 10 for _ in range(n // 10)) + b"</table>"
made = {
    "cells": lambda: page(cells(1000000)),
    "wide": lambda: page(b"<table>" + b"<tr><td colspan=256>x</td></tr>" * 200000 + b"</table>"),
    "attributes": lambda: page(b"<br a b c d e f g h>" * 300000),
    "sjis": lambda: page(b"".join(("<p>" + "".join(random.choice(["日本語の文章", "テキスト", "表示", "漢字"])
                                                   for _ in range(800)) + "\n").encode("cp932")
                                  for _ in range(4000)), "shift_jis"),
    "blank": lambda: page(b"<pre>" + b"\n" * 10000000 + b"</pre>"),
    "huge": lambda: page(cells(13400000)),
}
random.seed(1)
for s in shapes:
    with open("%s/%s.htm" % (work, s), "wb") as f:
        f.write(made[s]())
PY

for shape in $shapes; do
  size=$(stat -c %s "$work/$shape.htm")
  runs=${RUNS:-3}
  [ "$shape" = huge ] && runs=1
  python3 - "$work" "$shape" "$MOJI" "$runs" "$size" >"$work/plan.json" <<'PY'
import json, sys
work, shape, moji, runs, size = sys.argv[1:]
bounds = [("1 GiB (default)", None), ("256 MB", 256 << 20), ("64 MB", 64 << 20), ("16 MB", 16 << 20)]
commands = []
for name, b in bounds:
    env = ["env", "-u", "TABIRO_FREE_MEMORY"] if b is None else ["env", "TABIRO_FREE_MEMORY=%d" % b]
    commands.append({"name": name, "argv": env + [moji, "/O0 /G3 /Q1", "%s/%s.htm" % (work, shape)], "cwd": work})
print(json.dumps({"runs": int(runs), "timeout": 600, "commands": commands,
                  "title": "%s (%.1f MB)" % (shape, int(size) / 1e6)}))
PY
  python3 bench/alternate.py "$work/plan.json"
  for bound in "" $((256 << 20)) $((64 << 20)) $((16 << 20)); do
    rm -f "$work/__HTML__.TXT"
    if [ -n "$bound" ]; then TABIRO_FREE_MEMORY=$bound "$MOJI" "/O0 /G3 /Q1" "$work/$shape.htm" 2>/dev/null || true
    else env -u TABIRO_FREE_MEMORY "$MOJI" "/O0 /G3 /Q1" "$work/$shape.htm" 2>/dev/null || true; fi
    lines=$(wc -l <"$work/__HTML__.TXT" 2>/dev/null || echo 0)
    last=$(tail -1 "$work/__HTML__.TXT" 2>/dev/null | iconv -f CP932 -t UTF-8 2>/dev/null || true)
    case "$last" in "[ページが大きすぎる"*) cut="shown in part, with the note" ;; *) cut="shown whole" ;; esac
    echo "  bound ${bound:-default}: $lines lines, $cut"
  done
  echo
done

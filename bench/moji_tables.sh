#!/usr/bin/env bash
# moji's tables: this tree's moji against a base build of it (BASE, a git
# revision, built here) and against links2 -dump, on marked pages of
# about 100 KB and 1 MB of the Japanese Debian reference, its chapter 9
# (the real page with the most tables), and a generated page of about
# 1 MB that is tables through and through (nested ones, cells that wrap,
# links, Japanese and Latin text). moji runs with the browser's options
# (/O0 /G3 /Q1); /O2 with OUTPUT=2. The programs take turns run by run
# (bench/alternate.py): medians with min-max, peak memory, the median of
# the per-run ratios; then each moji's instructions on each page under
# callgrind (one run: the count does not vary), and whether the two
# renderings are the same bytes.
#
#   BASE=main~1 bench/moji_tables.sh [PAGES]   PAGES: any of 100k 1m ch09 tables
# RUNS (default 11) rounds per page. MOJI names the binary to measure
# (default: this tree's, a release build made in build-bench/). Installs
# links2 and debian-reference-ja when missing; valgrind is needed for the
# counts.
#
# Figures of one run (RUNS=11, a shared 8-core machine; medians with
# min-max, instructions as callgrind counts them). Cells measured once
# (the build of that change against the one before it; the renderings
# the same bytes):
#   100k  6.5 ms (6.1-7.1) vs 6.5 ms (6.5-7.2)     53.6 M vs 54.3 M instructions (0.988x)
#   1m    54.5 ms (53.2-56.4) vs 55.4 ms (53.5-57.4)  592 M vs 598 M (0.990x)
#   ch09  22.6 ms (21.3-34.2) vs 22.7 ms (22.0-24.4)  226 M vs 228 M (0.992x)
#   tables 128 ms (122-134) vs 128 ms (122-132)    1469 M vs 1473 M (0.998x)
# Most cells of these pages wrap in their columns, so they are laid out
# a second time; the parse is 69% of the instructions at 1 MB. Words kept
# whole (this tree against the build above; the renderings differ where
# tables used to cut words):
#   100k  6.5 ms vs 6.6 ms  (0.976x instructions)   links2 11.8 ms
#   1m    54.1 ms vs 55.1 ms (0.995x)               links2 34.3 ms
#   ch09  22.0 ms vs 22.0 ms (1.000x)               links2 19.7 ms
#   tables 97.3 ms vs 128 ms (0.729x; tables shown row by row draw no grid)
#                                                   links2 117 ms
set -euo pipefail
cd "$(dirname "$0")/.."
pages=${*:-100k 1m ch09 tables}
runs=${RUNS:-11}
output=${OUTPUT:-0}
docs=/usr/share/debian-reference
missing=()
command -v links2 >/dev/null || missing+=(links2)
[ -f $docs/ch09.ja.html ] || missing+=(debian-reference-ja)
if [ ${#missing[@]} -gt 0 ]; then
  echo "bench: installing ${missing[*]}" >&2
  apt-get install -y "${missing[@]}" >/dev/null 2>&1 ||
    { apt-get update >/dev/null 2>&1 && apt-get install -y "${missing[@]}" >/dev/null 2>&1; } ||
    { echo "bench: cannot install ${missing[*]}"; exit 1; }
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

release() {  # release moji of the tree in $1 built in $2
  cmake -S "$1" -B "$2" -DCMAKE_BUILD_TYPE=Release -DTABIRO_TESTS=OFF >/dev/null 2>&1
  cmake --build "$2" -j"$(nproc)" --target moji >/dev/null 2>&1
}
if [ -z "${MOJI:-}" ]; then
  release . build-bench
  MOJI=build-bench/bin/moji
fi
moji=$(cd "$(dirname "$MOJI")" && pwd)/$(basename "$MOJI")
base=
if [ -n "${BASE:-}" ]; then
  mkdir "$work/base-src"
  git archive "$BASE" | tar -x -C "$work/base-src"
  release "$work/base-src" "$work/base-build"
  base=$work/base-build/bin/moji
fi

python3 - "$work" "$docs" $pages <<'PY'
import os, random, sys
work, docs, pages = sys.argv[1], sys.argv[2], sys.argv[3:]
sys.path.insert(0, 'bench')
from benchlib import mark, real_page
def tables(limit):
    random.seed(3)
    words = ['日本語の文章', 'テキスト', '表示', 'example', 'network', 'configuration',
             '漢字', 'パッケージ', 'description', 'a', 'of', 'the']
    text = lambda n: ' '.join(random.choice(words) for _ in range(n))
    def cell(depth):
        k = random.randrange(6)
        if k == 0 and depth < 2:
            return table(depth + 1, 2, 3)
        if k == 1:
            return '<a href="c%d.html">%s</a>' % (random.randrange(999), text(2))
        return text(random.choice([1, 2, 3, 12]))
    def table(depth, rows, cols):
        return ('<table border="1">' + ''.join(
            '<tr>' + ''.join('<td>%s</td>' % cell(depth) for _ in range(cols)) + '</tr>\n'
            for _ in range(rows)) + '</table>\n')
    out = ['<html><head><meta charset="utf-8"><title>Tables</title></head><body>\n']
    size = 0
    while size < limit:
        t = '<h2>%s</h2>\n' % text(3) + table(0, random.randint(3, 12), random.randint(2, 6))
        out.append(t)
        size += len(t.encode())
    out.append('</body></html>\n')
    return ''.join(out).encode()
for p in pages:
    if p == '100k': page = real_page(100000, docs)
    elif p == '1m': page = real_page(1000000, docs)
    elif p == 'ch09': page = open(os.path.join(docs, 'ch09.ja.html'), 'rb').read()
    elif p == 'tables': page = tables(1000000)
    else: sys.exit('bench: no page ' + p)
    os.makedirs(os.path.join(work, p))
    open(os.path.join(work, p, '__HTML__.HTM'), 'wb').write(mark(page))
PY

count() {  # instructions of one run of moji $1 on page $2, as callgrind counts them
  valgrind --tool=callgrind --callgrind-out-file=/dev/null "$1" /O$output /G3 /Q1 "$2" 2>&1 >/dev/null |
    sed -n 's/.*Collected : *\([0-9]*\).*/\1/p'
}

for p in $pages; do
  d=$work/$p
  page=$d/__HTML__.HTM
  bytes=$(stat -c %s "$page")
  mkdir -p "$d/base"
  cp "$page" "$d/base/"
  python3 - "$d" "$p" "$bytes" "$runs" "$moji" "$base" "$output" <<'PY'
import json, sys
d, p, size, runs, moji, base, output = sys.argv[1:]
opts = ["/O" + output, "/G3", "/Q1"]
cmds = [{"name": "moji", "argv": [moji] + opts + [d + "/__HTML__.HTM"]}]
if base:
    cmds.append({"name": "moji-base", "argv": [base] + opts + [d + "/base/__HTML__.HTM"]})
cmds.append({"name": "links2", "argv": ["links2", "-dump", "-width", "79", "-codepage", "utf-8",
                                        d + "/__HTML__.HTM"]})
json.dump({"runs": int(runs), "timeout": 120, "commands": cmds,
           "title": "%s (%s bytes)" % (p, size)}, open(d + "/plan.json", "w"))
PY
  python3 bench/alternate.py "$d/plan.json"
  if command -v valgrind >/dev/null; then
    ours=$(count "$moji" "$page")
    line="  instructions: moji $ours"
    if [ -n "$base" ]; then
      theirs=$(count "$base" "$d/base/__HTML__.HTM")
      line="$line, moji-base $theirs ($(python3 -c "print('%.3f' % ($ours / $theirs))")x)"
      cmp -s "$d/__HTML__.TXT" "$d/base/__HTML__.TXT" && same=same || same=different
      line="$line; renderings $same"
    fi
    echo "$line"
  fi
done

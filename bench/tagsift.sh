#!/usr/bin/env bash
# tagsift against its floor (cp) and a peer (lynx -dump -listonly) on
# generated pages of about 1, 20 and 100 MB with many links, tables and
# some ISO-2022-JP text. Prints wall time (median of a few warm runs), peak
# memory and the ratios. Needs lynx (apt-get install lynx); builds a
# release tagsift in build-tagsift-rel (BUILD names another).
#   BUILD=build-x  SIZES="1 20 100"  LYNX_TIMEOUT=300  RUNS=7  bench/tagsift.sh
set -euo pipefail
cd "$(dirname "$0")/.."
sizes=${SIZES:-"1 20 100"}
runs=${RUNS:-7}
lynx_timeout=${LYNX_TIMEOUT:-300}

build=${BUILD:-build-tagsift-rel}
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DTABIRO_TESTS=OFF >/dev/null
cmake --build "$build" -j"$(nproc)" --target tagsift >/dev/null
tagsift=$PWD/$build/bin/tagsift
command -v lynx >/dev/null || { echo "bench: lynx is missing (apt-get install lynx)" >&2; exit 1; }
[ -x /usr/bin/time ] || { echo "bench: GNU time is missing (apt-get install time)" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# A page of SIZE megabytes: table rows of links of every kind, images,
# comments and paragraphs of ISO-2022-JP text.
generate() {
  python3 - "$1" "$2" <<'PY'
import sys
mb, path = int(sys.argv[1]), sys.argv[2]
# Shaped like a long reference page: about one tag per 50 bytes and one
# link per 200, in tables and running text, with Japanese sentences in
# JIS X 0208 between ESC $ B and ESC ( B.
jis = b"\x1b$BF|K\\8l$NJ8>O$G$9!#\"I=$H\"<$b4^$_$^$9!#\x1b(B"
words = b"the quick survey of the text and its many parts runs on for a while here, "
def row(i):
    return (b'<tr><td><a href="/wiki/Article_%d" title="Article %d">Article %d</a></td>'
            b'<td>%s</td><td align="right">%d.%02d</td></tr>\r\n'
            % (i, i, i, words[: 40 + i % 35], i * 7, i % 100))
def para(i):
    return (b'<p>Paragraph %d: ' % i + words * 3 + b'<a href="../topic/page%d.html#s%d">'
            b'a topic</a> ' % (i, i) + words * 2 + jis + b' <b>' + words[:30] + b'</b> '
            + words * 2 + b'<a href="http://www.example.org/ext/%d?q=a&amp;r=b">' % i
            + jis + b'</a>. ' + words + b'</p>\r\n')
block = (b'<h2 id="s">Section</h2>\r\n<table class="wikitable" border=1>\r\n'
         + b''.join(row(i) for i in range(30)) + b'</table>\r\n'
         + b''.join(para(i) for i in range(8))
         + b'<div class="thumb"><img src="/img/figure.png" width="220" height="140" alt="">'
         b'</div>\r\n<!-- navigation: <a href="hidden.html">not a link</a> -->\r\n')
target = mb * 1000 * 1000
with open(path, "wb") as f:
    f.write(b"<html><head><title>bench</title></head><body>\r\n")
    written = 0
    while written < target:
        f.write(block)
        written += len(block)
    f.write(b"</body></html>\r\n")
PY
}

# Peak resident memory (KB) of one run, from GNU time: its own small
# footprint is what the child starts from.
peak_kb() {
  /usr/bin/time -f %M "$@" 2>&1 >/dev/null | tail -1
}

# Median wall time (s) of RUNS runs of a command; each overwrites its
# output, as the browser does with every page. The machine may be shared:
# the median keeps one slow or lucky run from deciding.
measure() {
  python3 - "$runs" "$@" <<'PY'
import statistics, subprocess, sys, time
runs, cmd = int(sys.argv[1]), sys.argv[2:]
times = []
for _ in range(runs):
    start = time.perf_counter()
    status = subprocess.call(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    times.append(time.perf_counter() - start)
    if status != 0:
        print("FAIL"); sys.exit(0)
print("%.4f" % statistics.median(times))
PY
}

printf '%-6s %10s %10s %10s %8s %12s %10s %12s %8s\n' size cp_s tagsift_s ratio ms/MB peak_MB +file_MB lynx_s lynx/ts
for mb in $sizes; do
  page=$work/page$mb.htm
  generate "$mb" "$page"
  bytes=$(stat -c %s "$page")
  cat "$page" >/dev/null  # warm cache
  base=http://www.example.org/dir/index.html
  cp_s=$(measure cp "$page" "$work/copy.htm")
  ts_s=$(cd "$work" && measure "$tagsift" "$page" "$base")
  ts_kb=$(cd "$work" && peak_kb "$tagsift" "$page" "$base")
  links=$(wc -l <"$work/__LINK__")
  tags=$(tr -cd '<' <"$page" | wc -c)
  lynx_s=$(python3 - "$lynx_timeout" "$page" <<'PY'
import subprocess, sys, time
limit, page = float(sys.argv[1]), sys.argv[2]
start = time.perf_counter()
try:
    subprocess.run(["lynx", "-dump", "-listonly", "-force_html", page], stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL, timeout=limit)
    print("%.2f" % (time.perf_counter() - start))
except subprocess.TimeoutExpired:
    print(">%g" % limit)
PY
)
  awk -v mb="$mb" -v cp="$cp_s" -v ts="$ts_s" -v kb="$ts_kb" -v bytes="$bytes" -v ly="$lynx_s" 'BEGIN {
    over = kb / 1024 - bytes / 1048576
    l = ly; sub(/^>/, "", l); lr = sprintf("%s%.0fx", (ly ~ /^>/ ? ">" : ""), l / ts)
    printf "%-6s %10.3f %10.3f %9.2fx %8.2f %12.1f %10.1f %12s %8s\n",
           mb "MB", cp, ts, ts / cp, ts * 1000 / (bytes / 1e6), kb / 1024, over, ly "s", lr }'
  echo "       ($links links, $tags tags)"
done
echo "targets: tagsift within 2x of cp on 20 and 100 MB; peak at most file + 16 MB; ms/MB flat"

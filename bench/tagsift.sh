#!/usr/bin/env bash
# tagsift against its floor (cp) and a peer (lynx -dump -listonly, at 1 MB
# only: it takes minutes beyond) on generated pages of about 1, 20 and 100
# MB with many links, tables and some ISO-2022-JP text. The programs take
# turns run by run (bench/alternate.py), so a change of the machine's speed
# falls on both alike: medians with min-max, peak memory and the median of
# the per-run ratios. Installs lynx when missing; builds a release tagsift
# in build-tagsift-rel (BUILD names another).
#   BUILD=build-x  SIZES="1 20 100"  LYNX_TIMEOUT=300  RUNS=9  bench/tagsift.sh
set -euo pipefail
cd "$(dirname "$0")/.."
sizes=${SIZES:-"1 20 100"}
runs=${RUNS:-9}
lynx_timeout=${LYNX_TIMEOUT:-300}

build=${BUILD:-build-tagsift-rel}
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DTABIRO_TESTS=OFF >/dev/null
cmake --build "$build" -j"$(nproc)" --target tagsift >/dev/null
tagsift=$PWD/$build/bin/tagsift
command -v lynx >/dev/null || apt-get install -y lynx >/dev/null 2>&1 ||
  { apt-get update >/dev/null 2>&1 && apt-get install -y lynx >/dev/null 2>&1; } ||
  { echo "bench: cannot install lynx" >&2; exit 1; }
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

printf 'tagsift, cp (its floor) and lynx -dump -listonly take turns run by run\n'
for mb in $sizes; do
  page=$work/page$mb.htm
  generate "$mb" "$page"
  bytes=$(stat -c %s "$page")
  cat "$page" >/dev/null  # warm cache
  base=http://www.example.org/dir/index.html
  # Each run overwrites its output, as the browser does with every page.
  python3 - "$work" "$page" "$base" "$tagsift" "$runs" "$lynx_timeout" "$mb" "$bytes" <<'PY'
import json, sys
work, page, base, tagsift, runs, timeout, mb, size = sys.argv[1:]
cmds = [{"name": "tagsift", "argv": [tagsift, page, base], "cwd": work},
        {"name": "cp", "argv": ["cp", page, work + "/copy.htm"]}]
if int(mb) < 20:
    cmds.append({"name": "lynx", "argv": ["lynx", "-dump", "-listonly", "-force_html", page]})
json.dump({"runs": int(runs), "timeout": float(timeout), "commands": cmds,
           "title": "%s MB (%s bytes)" % (mb, size)}, open(work + "/plan.json", "w"))
PY
  python3 bench/alternate.py --json "$work/rows.json" "$work/plan.json"
  links=$(wc -l <"$work/__LINK__")
  tags=$(tr -cd '<' <"$page" | wc -c)
  python3 - "$work/rows.json" "$bytes" "$links" "$tags" <<'PY'
import json, sys
rows = {r["name"]: r for r in json.load(open(sys.argv[1]))}
size, links, tags = int(sys.argv[2]), sys.argv[3], sys.argv[4]
t, c = rows["tagsift"], rows["cp"]
over = (t["peak_kb"] / 1024 - size / 1048576) if t.get("peak_kb") else float("nan")
print("  tagsift/cp %.2fx (pairs), %.2f ms/MB, peak over the file %.1f MB (%s links, %s tags)" % (
    c["pair_ratio"], t["median"] * 1000 / (size / 1e6), over, links, tags))
PY
done
echo "targets: tagsift within 2x of cp on 20 and 100 MB; peak at most file + 16 MB; ms/MB flat"

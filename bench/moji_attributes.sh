#!/usr/bin/env bash
# What the screen attributes cost moji: the rendering as the browser asks
# for it (/A /F /S: anchors, forms and the attributes file) against the
# same without /S, on marked pages of about 100 KB, 1 MB and 5 MB of the
# Japanese Debian reference, in Shift_JIS (/O0) and UTF-8 (/O2). The two
# take turns run by run (bench/alternate.py); each line shows the median
# with its min-max and the peak, and the /S line the median of the
# per-run ratios to the run without it.
#
#   bench/moji_attributes.sh [SIZES]   SIZES: any of 100k 1m 5m (default all)
# RUNS (default 11) rounds per size and code. MOJI names the binary
# (default: a release build made in build-bench/). Installs
# debian-reference-ja when missing.
#
# Figures of one run (RUNS=11, a shared 8-core machine under load; median
# with min-max, peak, /S against without it, median of per-run ratios):
#   100k /O0  /S 7.9 ms (7.1-8.7)  4.9 MB    without 7.2 ms (6.5-9.8)  4.9 MB   1.06x
#   100k /O2  /S 7.7 ms (7.1-11.3) 4.9 MB    without 7.1 ms (6.8-7.7)  4.9 MB   1.09x
#   1m   /O0  /S 62.7 ms (60.3-65.3) 15.9 MB without 56.5 ms (54.2-58.8) 15.5 MB 1.12x
#   1m   /O2  /S 63.4 ms (60.9-65.3) 16.2 MB without 63.0 ms (58.4-91.6) 15.7 MB 1.03x
#   5m   /O0  /S 291 ms (283-304)  61.7 MB   without 278 ms (273-287)  58.8 MB  1.06x
#   5m   /O2  /S 297 ms (286-302)  62.4 MB   without 279 ms (270-285)  59.5 MB  1.07x
set -euo pipefail
cd "$(dirname "$0")/.."
source bench/moji_build.sh
sizes=${*:-100k 1m 5m}
docs=/usr/share/debian-reference
need_debian_reference $docs
moji_binary
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

python3 - "$work" "$docs" $sizes <<'PY'
import os, sys
work, docs, sizes = sys.argv[1], sys.argv[2], sys.argv[3:]
sys.path.insert(0, 'bench')
from benchlib import mark, real_page
plan = {'100k': 100000, '1m': 1000000, '5m': 5000000}
for s in sizes:
    page = mark(real_page(plan[s], docs))
    d = os.path.join(work, s)
    os.makedirs(d)
    open(os.path.join(d, '__HTML__.HTM'), 'wb').write(page)
    open(os.path.join(d, 'info'), 'w').write('%s %d\n' % (s, len(page)))
PY

for s in $sizes; do
  d=$work/$s
  read -r _ bytes <"$d/info"
  for code in /O0 /O2; do
    python3 - "$d" "$s" "$bytes" "${RUNS:-11}" "$MOJI" "$code" <<'PY'
import json, sys
d, s, size, runs, moji, code = sys.argv[1:]
page = d + "/__HTML__.HTM"
base = [moji, code, "/G3", "/Q1", "/A", "/F", "/Bhttp://example.test/page.html"]
cmds = [{"name": "moji %s /S" % code, "argv": base + ["/S", page]},
        {"name": "moji %s" % code, "argv": base + [page]}]
json.dump({"runs": int(runs), "timeout": 120, "commands": cmds,
           "title": "%s %s (%s bytes)" % (s, code, size)}, open(d + "/plan.json", "w"))
PY
    python3 bench/alternate.py "$d/plan.json"
  done
done

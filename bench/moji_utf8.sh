#!/usr/bin/env bash
# moji's UTF-8 rendering (/O2, for a UTF-8 terminal) against its Shift_JIS
# rendering (/O0, the default) of the same page: time and peak memory on
# marked pages of about 100 KB, 1 MB and 5 MB of the Japanese Debian
# reference, and on a generated page of about 1 MB in many scripts
# (Latin with accents, Cyrillic, Greek, Chinese, Korean, emoji, tables),
# where Shift_JIS has to find substitutes. The two take turns run by run
# (bench/alternate.py); each line shows the median with its min-max and
# the peak, and the UTF-8 line the median of the per-run ratios of UTF-8
# to Shift_JIS (the goal: 1.05x at most, the same peak).
#
#   bench/moji_utf8.sh [SIZES]   SIZES: any of 100k 1m 5m intl (default all)
# RUNS (default 11) rounds per size. MOJI names the binary (default: a
# release build made in build-bench/). Installs debian-reference-ja when
# missing.
#
# Figures of one run (RUNS=21, a shared 8-core machine under load; median
# with min-max, peak, UTF-8/Shift_JIS median of per-run ratios):
#   100k  /O2 6.5 ms (6.5-6.8)  4.8 MB   /O0 6.5 ms (5.9-7.1)  4.7 MB   1.00x
#   1m    /O2 54.7 ms (52.8-58.0) 15.4 MB /O0 54.8 ms (52.7-57.2) 15.2 MB 1.01x
#   5m    /O2 268 ms (256-283)  59.0 MB  /O0 263 ms (255-274)  58.5 MB  1.01x
#   intl  /O2 59.1 ms (57.3-62.0) 16.1 MB /O0 58.6 ms (56.8-61.2) 15.9 MB 1.01x
# The UTF-8 peak is a few hundred KB more: its lines hold three bytes for
# a kana or kanji where Shift_JIS holds two.
set -euo pipefail
cd "$(dirname "$0")/.."
source bench/moji_build.sh
sizes=${*:-100k 1m 5m intl}
docs=/usr/share/debian-reference
need_debian_reference $docs
moji_binary
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

python3 - "$work" "$docs" $sizes <<'PY'
import os, random, sys
work, docs, sizes = sys.argv[1], sys.argv[2], sys.argv[3:]
sys.path.insert(0, 'bench')
from benchlib import mark, real_page
WORDS = ['café', 'Straße', 'naïve', '“quoted”', 'Русский', 'язык', 'Ελληνικά', '简体中文',
         '繁體', '한국어', '문장', '日本語', 'テキスト', '😀', 'ASCII', 'word', '±0.5°C']
def intl(limit):
    random.seed(3)
    parts = [b'<html><head><meta charset="utf-8"><title>Intl</title></head><body>\n']
    size, i = 0, 0
    while size < limit:
        i += 1
        p = '<h2>Section %d</h2>\n<p>' % i + ' '.join(random.choice(WORDS) for _ in range(40))
        p += ' <a href="p%d.html">link %d</a>.</p>\n<table border="1">' % (i, i)
        p += ''.join('<tr><td>%s</td><td>%s</td></tr>\n' % (random.choice(WORDS), random.choice(WORDS))
                     for _ in range(4)) + '</table>\n'
        b = p.encode()
        parts.append(b)
        size += len(b)
    parts.append(b'</body></html>\n')
    return b''.join(parts)
plan = {'100k': 100000, '1m': 1000000, '5m': 5000000, 'intl': 1000000}
for s in sizes:
    page = mark(intl(plan[s]) if s == 'intl' else real_page(plan[s], docs))
    d = os.path.join(work, s)
    os.makedirs(d)
    open(os.path.join(d, '__HTML__.HTM'), 'wb').write(page)
    open(os.path.join(d, 'info'), 'w').write('%s %d\n' % (s, len(page)))
PY

for s in $sizes; do
  d=$work/$s
  read -r _ bytes <"$d/info"
  python3 - "$d" "$s" "$bytes" "${RUNS:-11}" "$MOJI" <<'PY'
import json, sys
d, s, size, runs, moji = sys.argv[1:]
page = d + "/__HTML__.HTM"
cmds = [{"name": "moji /O2", "argv": [moji, "/O2", "/G3", "/Q1", page]},
        {"name": "moji /O0", "argv": [moji, "/O0", "/G3", "/Q1", page]}]
json.dump({"runs": int(runs), "timeout": 120, "commands": cmds,
           "title": "%s (%s bytes)" % (s, size)}, open(d + "/plan.json", "w"))
PY
  python3 bench/alternate.py "$d/plan.json"
done

#!/usr/bin/env bash
# moji against the text browsers and against its floor, the HTML parser
# alone on the same page (bench/gumbo_alone.c): time and peak memory on
# marked pages of about 100 KB, 1 MB and 5 MB (real pages from the
# Japanese Debian reference) and 20 MB and 100 MB (generated pages with
# tables and many links), and the named real pages: the Debian
# reference's ch09, and the Python 3.11 documentation's stdtypes.html
# (707 KB) and contents.html (2.6 MB). moji runs with the browser's options
# (/O0 /G3 /Q1). The programs take turns run by run, so a change of the
# machine's speed falls on all alike; each line shows the median with its
# min-max, the peak, and the median of the per-run ratios of moji to that
# program; lynx sits out from 20 MB up, where one run takes minutes. Then
# moji's own steps (MOJI_PHASES), and the share of the words of w3m's
# rendering that moji's rendering also holds.
#
#   bench/moji.sh [SIZES]      SIZES: any of 100k 1m 5m 20m 100m ch09 stdtypes
#                              contents (default all)
# Installs its peers when missing (w3m lynx elinks links2, and the
# debian-reference-ja and python3.11-doc packages) with apt-get. RUNS (default 7; 3 from 20 MB
# up) rounds per size; PEER_TIMEOUT (seconds, default 200) bounds each run,
# and a program past it sits out the later rounds. MOJI names the binary
# (default: a release build made in build-bench/).
set -euo pipefail
cd "$(dirname "$0")/.."
source bench/moji_build.sh
sizes=${*:-100k 1m 5m 20m 100m ch09 stdtypes contents}
timeout_s=${PEER_TIMEOUT:-200}
docs=/usr/share/debian-reference
missing=()
for tool in w3m lynx elinks links2; do command -v $tool >/dev/null || missing+=("$tool"); done
[ -f $docs/ch05.ja.html ] || missing+=(debian-reference-ja)
pydocs=/usr/share/doc/python3.11/html
[ -f $pydocs/contents.html ] || missing+=(python3.11-doc)
if [ ${#missing[@]} -gt 0 ]; then
  echo "bench: installing ${missing[*]}" >&2
  apt-get install -y "${missing[@]}" >/dev/null 2>&1 ||
    { apt-get update >/dev/null 2>&1 && apt-get install -y "${missing[@]}" >/dev/null 2>&1; } ||
    { echo "bench: cannot install ${missing[*]}"; exit 1; }
fi
command -v python3 >/dev/null || { echo "bench: python3 is missing"; exit 1; }
moji_binary
# The peers lay out every page whole: so does moji, its memory bound
# (TABIRO_FREE_MEMORY, 1 GiB by default) raised past what the 100 MB page
# takes unless one is given (bench/moji_bound.sh measures the bound).
export TABIRO_FREE_MEMORY=${TABIRO_FREE_MEMORY:-$((16 << 30))}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The floor, built here: it is no part of the product.
# The parser is moji's own build of it (third_party/gumbo), made as a
# release build makes it.
cc -O3 -DNDEBUG -flto=auto -w -Ithird_party/gumbo/src third_party/gumbo/src/*.c bench/gumbo_alone.c \
  -o "$work/gumbo_alone"

# Pages, marked the way the link extractor marks them.
python3 - "$work" "$docs" "$pydocs" $sizes <<'PY'
import os, sys, random
work, docs, pydocs, sizes = sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4:]
sys.path.insert(0, 'bench')
from benchlib import mark, real_page
def real(limit):
    return real_page(limit, docs)
def generated(limit):
    random.seed(1)
    words = ['日本語の文章', 'テキスト', 'ブラウザ', '表示', 'example', 'network', '漢字', 'かな', 'リンク', 'table']
    parts = [b'<html><head><meta charset="utf-8"><title>Generated</title></head><body>\n']
    size, i = 0, 0
    while size < limit:
        i += 1
        p = '<h2>Section %d</h2>\n<p>' % i + '。'.join(' '.join(random.choice(words) for _ in range(8)) for _ in range(4))
        p += ' <a href="page%d.html">link %d</a> and <a href="other%d.html">another</a>.</p>\n' % (i, i, i)
        p += '<table border="1"><tr><th>key</th><th>value</th><th>note</th></tr>\n'
        for r in range(5):
            p += '<tr><td>%d-%d</td><td><a href="r%d.html">%s</a></td><td>%s</td></tr>\n' % (
                i, r, r, random.choice(words), ' '.join(random.choice(words) for _ in range(6)))
        p += '</table>\n<ul>' + ''.join('<li><a href="l%d.html">item %d</a> %s' % (k, k, random.choice(words)) for k in range(5)) + '</ul>\n'
        b = p.encode()
        parts.append(b)
        size += len(b)
    parts.append(b'</body></html>\n')
    return b''.join(parts)
plan = {'100k': ('real', 100000), '1m': ('real', 1000000), '5m': ('real', 5000000),
        '20m': ('generated', 20000000), '100m': ('generated', 100000000),
        'ch09': ('named', os.path.join(docs, 'ch09.ja.html')),
        'stdtypes': ('named', os.path.join(pydocs, 'library/stdtypes.html')),
        'contents': ('named', os.path.join(pydocs, 'contents.html'))}
for s in sizes:
    kind, what = plan[s]
    if kind == 'named':
        body = open(what, 'rb').read()
    else:
        body = real(what) if kind == 'real' else generated(what)
    page = mark(body)
    d = os.path.join(work, s)
    os.makedirs(d)
    open(os.path.join(d, '__HTML__.HTM'), 'wb').write(page)
    print('%s %s %d' % (s, kind, len(page)), file=open(os.path.join(d, 'info'), 'w'))
PY

# One size: the programs round by round, then moji's steps.
for s in $sizes; do
  d=$work/$s
  read -r _ kind bytes <"$d/info"
  runs=${RUNS:-7}
  case $s in 20m|100m) runs=${RUNS:-3} ;; esac
  python3 - "$d" "$s" "$kind" "$bytes" "$runs" "$timeout_s" "$MOJI" "$work/gumbo_alone" <<'PY'
import json, sys
d, s, kind, size, runs, timeout, moji, floor = sys.argv[1:]
page = d + "/__HTML__.HTM"
cmds = [
    {"name": "moji", "argv": [moji, "/O0", "/G3", "/Q1", page]},
    {"name": "gumbo-alone", "argv": [floor, page]},
    {"name": "links2", "argv": ["links2", "-dump", "-width", "79", "-codepage", "utf-8", page]},
    {"name": "w3m", "argv": ["w3m", "-dump", "-cols", "79", "-T", "text/html", "-O", "UTF-8", page],
     "stdout": d + "/w3m.txt"},
    {"name": "elinks", "argv": ["elinks", "-dump", "-dump-width", "79", "-dump-charset", "utf-8", page]},
]
if s not in ("20m", "100m"):  # lynx takes minutes there (past 120 s at 20 MB)
    cmds.append({"name": "lynx", "argv": ["lynx", "-dump", "-width=79", "-force_html",
                                          "-display_charset=utf-8", page]})
json.dump({"runs": int(runs), "timeout": float(timeout), "commands": cmds,
           "title": "%s (%s, %s bytes)" % (s, kind, size)}, open(d + "/plan.json", "w"))
PY
  python3 bench/alternate.py --json "$d/rows.json" "$d/plan.json"
  cp "$d/__HTML__.TXT" "$d/moji.txt" 2>/dev/null || true
  for ((i = 0; i < 3; i++)); do
    MOJI_PHASES=1 "$MOJI" /O0 /G3 /Q1 "$d/__HTML__.HTM" 2>>"$d/phases" >/dev/null
  done
  python3 - "$d" "$bytes" <<'PY'
import collections, json, statistics, sys
d, size = sys.argv[1], int(sys.argv[2])
rows = {r["name"]: r for r in json.load(open(d + "/rows.json"))}
m = rows["moji"]
peers = [r for n, r in rows.items() if n not in ("moji", "gumbo-alone") and "median" in r]
best = min(peers, key=lambda r: r["median"]) if peers else None
parts = ["  moji/gumbo-alone %.2fx" % rows["gumbo-alone"]["pair_ratio"]] if "pair_ratio" in rows["gumbo-alone"] else []
if best:
    parts.append("moji/fastest peer (%s) %.2fx" % (best["name"], best["pair_ratio"]))
if m.get("peak_kb"): parts.append("moji peak/input %.1fx" % (m["peak_kb"] * 1024 / size))
print(", ".join(parts))
steps, peaks = collections.OrderedDict(), collections.OrderedDict()
for line in open(d + "/phases"):
    _, name, ms, kb = line.split()
    steps.setdefault(name, []).append(float(ms))
    peaks.setdefault(name, []).append(float(kb) / 1024)
print("  moji steps (ms, median of 3): " + " ".join("%s %.1f" % (n, statistics.median(v)) for n, v in steps.items()))
print("  moji peak after each (MB):    " + " ".join("%s %.0f" % (n, statistics.median(v)) for n, v in peaks.items()))
PY
done

# Coverage: the share of w3m's words (ASCII words and single Japanese
# characters, counted with repeats) that moji's rendering also holds.
python3 - "$work" $sizes <<'PY'
import os, re, sys, collections
work, sizes = sys.argv[1], sys.argv[2:]
token = re.compile(r'[A-Za-z0-9]+|[\u3040-\u30ff\u3400-\u9fff]')
for s in sizes:
    d = os.path.join(work, s)
    try:
        w = open(os.path.join(d, 'w3m.txt'), encoding='utf-8', errors='replace').read()
        m = open(os.path.join(d, 'moji.txt'), encoding='cp932', errors='replace').read()
    except OSError:
        continue
    cw, cm = collections.Counter(token.findall(w)), collections.Counter(token.findall(m))
    total = sum(cw.values())
    kept = sum(min(n, cm[t]) for t, n in cw.items())
    if total:
        print('coverage %-5s %6.2f%% of %d w3m words' % (s, 100.0 * kept / total, total))
PY

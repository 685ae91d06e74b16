#!/usr/bin/env bash
# moji against the text browsers: time and peak memory on marked pages of
# about 100 KB, 1 MB, 20 MB and 100 MB (real pages from the Japanese Debian
# reference, generated pages with tables and many links), side by side,
# with the ratios to w3m and to the fastest peer; then the share of the
# words of w3m's rendering that moji's rendering also holds.
#
#   bench/moji.sh [SIZES]      SIZES: any of 100k 1m 20m 100m (default all)
# Needs w3m, lynx and elinks (apt-get install w3m lynx elinks) and the
# debian-reference-ja package. PEER_TIMEOUT (seconds, default 200) bounds
# each peer run. RUNS (default 3) runs of each program per size; the
# table shows the median time and the median peak. MOJI names the binary
# (default: a release build made in build-bench/).
set -euo pipefail
cd "$(dirname "$0")/.."
sizes=${*:-100k 1m 20m 100m}
timeout_s=${PEER_TIMEOUT:-200}
runs=${RUNS:-3}
docs=/usr/share/debian-reference
for tool in w3m lynx elinks python3; do
  command -v $tool >/dev/null || { echo "bench: $tool is missing (apt-get install w3m lynx elinks)"; exit 1; }
done
[ -f $docs/ch05.ja.html ] || { echo "bench: install debian-reference-ja"; exit 1; }
if [ -z "${MOJI:-}" ]; then
  cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DTABIRO_TESTS=OFF >/dev/null 2>&1
  cmake --build build-bench -j"$(nproc)" --target moji >/dev/null 2>&1
  MOJI=build-bench/bin/moji
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Pages, marked the way the link extractor marks them.
python3 - "$work" "$docs" $sizes <<'PY'
import os, re, sys, random
work, docs, sizes = sys.argv[1], sys.argv[2], sys.argv[3:]
tag = re.compile(rb'<(a|img|frame|area)\b([^>]*)>', re.I)
def mark(page):
    n = [0]
    def rep(m):
        attr = b'src' if m.group(1).lower() in (b'img', b'frame') else b'href'
        if not re.search(rb'\s' + attr + rb'\s*=', m.group(2), re.I):
            return m.group(0)
        s = (b'[%d]' if m.group(1).lower() == b'img' else b'#%d&gt;') % n[0]
        n[0] += 1
        return s + m.group(0)
    return tag.sub(rep, page)
def real(limit):
    names = sorted(f for f in os.listdir(docs) if f.endswith('.ja.html'))
    if limit < 200000:
        return open(os.path.join(docs, 'ch05.ja.html'), 'rb').read()
    out = b''
    while len(out) < limit:
        for f in names:
            out += open(os.path.join(docs, f), 'rb').read()
            if len(out) >= limit: break
    return out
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
plan = {'100k': ('real', 100000), '1m': ('real', 1000000), '20m': ('generated', 20000000), '100m': ('generated', 100000000)}
for s in sizes:
    kind, limit = plan[s]
    page = mark(real(limit) if kind == 'real' else generated(limit))
    d = os.path.join(work, s)
    os.makedirs(d)
    open(os.path.join(d, '__HTML__.HTM'), 'wb').write(page)
    print('%s %s %d' % (s, kind, len(page)), file=open(os.path.join(d, 'info'), 'w'))
PY

# RUNS runs: prints the median "seconds peak_kb", or "timeout" when the
# first run does not finish.
measure() {
  local out=$1; shift
  local t="$work/time" all=()
  for ((i = 0; i < runs; i++)); do
    if timeout "$timeout_s" /usr/bin/time -f '%e %M' -o "$t" "$@" >"$out" 2>/dev/null; then
      all+=("$(cat "$t")")
    else
      [ ${#all[@]} -gt 0 ] || { echo timeout; return; }
    fi
  done
  printf '%s\n' "${all[@]}" | python3 -c '
import sys, statistics
rows = [tuple(map(float, l.split())) for l in sys.stdin if l.strip()]
print(statistics.median(r[0] for r in rows), statistics.median(r[1] for r in rows))'
}
printf '%-5s %-9s %9s | %-16s %-16s %-16s %-16s | %8s %8s\n' size kind bytes moji w3m lynx elinks vs_w3m vs_best
for s in $sizes; do
  d=$work/$s
  read -r _ kind bytes <"$d/info"
  m=$(measure /dev/null "$MOJI" "/O2" "$d/__HTML__.HTM")
  cp "$d/__HTML__.TXT" "$d/moji.txt" 2>/dev/null || true
  w=$(measure "$d/w3m.txt" w3m -dump -cols 79 -T text/html -O UTF-8 "$d/__HTML__.HTM")
  l=$(measure /dev/null lynx -dump -width=79 -force_html -display_charset=utf-8 "$d/__HTML__.HTM")
  e=$(measure /dev/null elinks -dump -dump-width 79 -dump-charset utf-8 "$d/__HTML__.HTM")
  python3 - "$s" "$kind" "$bytes" "$m" "$w" "$l" "$e" <<'PY'
import sys
s, kind, size, m, w, l, e = sys.argv[1:]
def parse(x):
    return None if x == 'timeout' else tuple(float(v) for v in x.split())
def show(x):
    return 'timeout' if x is None else '%.3fs %5.0fMB' % (x[0], x[1] / 1024)
pm, pw, pl, pe = map(parse, (m, w, l, e))
peers = [p for p in (pw, pl, pe) if p]
best = min(p[0] for p in peers) if peers else None
ratio = lambda a, b: '%.2fx' % (a / b) if a and b else '-'
print('%-5s %-9s %9s | %-16s %-16s %-16s %-16s | %8s %8s  mem/input %.1fx' % (
    s, kind, size, show(pm), show(pw), show(pl), show(pe),
    ratio(pm and pm[0], pw and pw[0]), ratio(pm and pm[0], best),
    (pm[1] * 1024 / int(size)) if pm else 0))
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
        m = open(os.path.join(d, 'moji.txt'), encoding='utf-8', errors='replace').read()
    except OSError:
        continue
    cw, cm = collections.Counter(token.findall(w)), collections.Counter(token.findall(m))
    total = sum(cw.values())
    kept = sum(min(n, cm[t]) for t, n in cw.items())
    if total:
        print('coverage %-5s %6.2f%% of %d w3m words' % (s, 100.0 * kept / total, total))
PY

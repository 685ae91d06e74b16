#!/usr/bin/env bash
# The UTF-8 path against the Shift_JIS path, run by run alternately in tmux:
#  - the first page of a 100 MB text: UTF-8 under C.UTF-8 (paged as it is)
#    against Shift_JIS under C (moji says it is Shift_JIS; paged as it is);
#  - a page load of a 1 MB HTML page of Japanese and Latin text by file:
#    under C.UTF-8 (moji /O2 /M1) against C (moji's Shift_JIS).
# Medians with min-max and the median of the pair ratios (UTF-8 / Shift_JIS),
# then both again above the harness's floor (bench/floor.sh: the tmux start
# and the polling for a first screen, on a program that shows its first
# line at once, timed each round beside them).
#   SIZE_MB=100  RUNS=5  bench/utf8_path.sh
set -euo pipefail
cd "$(dirname "$0")/.."
source bench/floor.sh
size_mb=${SIZE_MB:-100}
runs=${RUNS:-5}
command -v tmux >/dev/null || { echo "bench: tmux is missing" >&2; exit 1; }
cmake -S . -B build-text-rel -DCMAKE_BUILD_TYPE=Release -DTABIRO_TESTS=OFF >/dev/null
cmake --build build-text-rel -j"${JOBS:-6}" --target tabiro tbcmd moji tagsift dist_files >/dev/null
bin=$PWD/build-text-rel/bin
work=$(mktemp -d)
socket="utf8-bench-$$"
trap 'tmux -L "$socket" kill-server 2>/dev/null || true; rm -rf "$work"' EXIT

python3 bench/bench_texts.py "$size_mb" "$work"
python3 - "$work" <<'PY'
import sys
d = sys.argv[1]
jp = "日本語の文章が続きます。表と図も含みます。"
with open("%s/page.htm" % d, "wb") as f:
    body = "".join("<p>%05d %s café naïve text <a href=\"/l%d\">link %d</a></p>\n" % (i, jp, i, i)
                   for i in range(12000))
    f.write(("<html><head><meta charset=utf-8><title>B</title></head><body>"
             "<h1>FIRST LINE</h1>" + body + "</body></html>").encode("utf-8"))
PY

now() { date +%s%N; }
wait_for() {
  local start=$1 screen
  for _ in $(seq 1 40000); do
    screen=$(tmux -L "$socket" capture-pane -p -t bench 2>/dev/null) || { echo "exited"; return; }
    if grep -q "FIRST LINE" <<<"$screen"; then ms_since "$start"; return; fi
    sleep 0.005
  done
  echo "timeout"
}
first_page() {  # locale, target[, program]
  tmux -L "$socket" kill-server 2>/dev/null || true
  local t0; t0=$(now)
  tmux -L "$socket" -f /dev/null new-session -d -s bench -x 80 -y 25 \
    "exec env LANG=$1 LC_ALL=$1 TMPDIR=$work PATH=$bin:/usr/bin:/bin TABIRO_AMBIGUOUS_WIDTH=1 ${3:-$bin/tabiro} $2"
  wait_for "$t0"
  tmux -L "$socket" kill-server 2>/dev/null || true
}
spread() {
  sort -n | awk '{ v[NR] = $1 } END { m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
    printf "%g ms (%g-%g)", m, v[1], v[NR] }'
}
ratio() {
  paste -d' ' "$1" "$2" | awk '$2 > 0 { print $1 / $2 }' | sort -n | awk '{ v[NR] = $1 } END {
    m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2; printf "%.2fx", m }'
}
for what in text page; do
  : >"$work/u" ; : >"$work/s"; : >"$work/f"
  for _ in $(seq 1 "$runs"); do
    first_page C.UTF-8 "'FIRST LINE'" "$FLOOR_PROGRAM" >>"$work/f"
    if [ "$what" = text ]; then
      first_page C.UTF-8 "$work/utf8.txt" >>"$work/u"; first_page C "$work/sjis.txt" >>"$work/s"
    else
      first_page C.UTF-8 "file://$work/page.htm" >>"$work/u"; first_page C "file://$work/page.htm" >>"$work/s"
    fi
  done
  echo "$what: UTF-8 $(spread <"$work/u")  Shift_JIS $(spread <"$work/s")  ratio $(ratio "$work/u" "$work/s")"
  f=$(floor_median "$work/f")
  echo "  above the floor of $(spread <"$work/f"): UTF-8 $(above_floor "$work/u" 1 "$f") ms" \
    " Shift_JIS $(above_floor "$work/s" 1 "$f") ms  ratio $(ratio_above_floor "$work/u" "$work/s" 1 "$f")"
done
